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

}  // namespace krav
