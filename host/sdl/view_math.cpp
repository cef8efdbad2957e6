// The window's picture arithmetic: where the 4:3 picture sits in a window,
// the window's first size, the sharp upscale's factor and the bands of page 0
// that changed between two frames. No SDL here.
#include "host/sdl/view_math.h"

#include <algorithm>
#include <cstring>

namespace krav {

ViewRect computeViewport(int windowW, int windowH) {
  if (windowW <= 0 || windowH <= 0) return {};
  ViewRect r;
  if (static_cast<long long>(windowW) * 3 > static_cast<long long>(windowH) * 4) {
    r.h = windowH;  // a wide window: bars left and right
    r.w = static_cast<int>(static_cast<long long>(windowH) * 4 / 3);
  } else {
    r.w = windowW;  // a tall window: bars above and below
    r.h = static_cast<int>(static_cast<long long>(windowW) * 3 / 4);
  }
  r.x = (windowW - r.w) / 2;
  r.y = (windowH - r.h) / 2;
  return r;
}

int chooseWindowScale(int usableW, int usableH) {
  const long long byW = static_cast<long long>(usableW) * 85 / (100 * kScreenWidth);
  const long long byH = static_cast<long long>(usableH) * 85 / (100 * kShownHeight);
  return static_cast<int>(std::max(1LL, std::min(byW, byH)));
}

Nanos pictureDue(Nanos origin, Nanos last, Nanos refresh) {
  const Nanos since = last - origin;
  const Nanos slot = since >= 0 ? since / refresh + 1 : -((-since) / refresh);
  Nanos due = origin + slot * refresh;
  if (due - last < refresh / 2) due += refresh;
  return due;
}

int upscaleFactor(int viewW, int viewH, int maxTextureW, int maxTextureH) {
  int k = std::max({1, (viewW + kScreenWidth - 1) / kScreenWidth, (viewH + kScreenHeight - 1) / kScreenHeight});
  const int limit = std::max(1, std::min(maxTextureW / kScreenWidth, maxTextureH / kScreenHeight));
  return std::min(k, limit);
}

int changedBands(const std::uint8_t* before, const std::uint8_t* after, ScreenRect* bands, int maxBands) {
  // Up to this many unchanged rows between two changed ones cost less to
  // scale again than a separate rectangle costs the window system.
  constexpr int kJoinGap = 4;
  constexpr int kWords = kScreenWidth / 8;
  if (maxBands <= 0) return 0;
  auto word = [](const std::uint8_t* row, int i) {
    std::uint64_t w;
    std::memcpy(&w, row + 8 * i, sizeof w);
    return w;
  };
  int n = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* a = before + static_cast<std::size_t>(y) * kScreenWidth;
    const std::uint8_t* b = after + static_cast<std::size_t>(y) * kScreenWidth;
    // Eight pixels at a time to the first and last changed ones.
    int first = 0, last = kWords - 1;
    while (first < kWords && word(a, first) == word(b, first)) ++first;
    if (first == kWords) continue;
    while (word(a, last) == word(b, last)) --last;
    int x0 = 8 * first, x1 = 8 * last + 8;
    while (a[x0] == b[x0]) ++x0;
    while (a[x1 - 1] == b[x1 - 1]) --x1;
    ScreenRect* band = n > 0 ? &bands[n - 1] : nullptr;
    if (band != nullptr && (y - (band->y + band->h) <= kJoinGap || n == maxBands)) {
      const int left = std::min(band->x, x0), right = std::max(band->x + band->w, x1);
      *band = {left, band->y, right - left, y + 1 - band->y};
    } else {
      bands[n++] = {x0, y, x1 - x0, 1};
    }
  }
  return n;
}

}  // namespace krav
