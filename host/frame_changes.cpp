// Changed bands of page 0 and its RGBA bytes.
#include "host/frame_changes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace krav {

int changedBands(const std::uint8_t* before, const std::uint8_t* after, ScreenRect* bands, int maxBands) {
  // Up to this many unchanged rows between two changed ones cost less to
  // scale again than a separate rectangle costs the window system.
  constexpr int kJoinGap = 4;
  constexpr int kWords = kScreenWidth / 8;
  if (maxBands <= 0) return 0;
  // Copying the bytes out lets a row start at any address. The words are only compared for
  // equality, so byte order plays no part.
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
    // This skip has to come before the backward scan, which has no bound of its own and stops only
    // because a changed word exists.
    if (first == kWords) continue;
    while (word(a, last) == word(b, last)) --last;
    // x1 is one past the last changed pixel. A lone change at pixel 13 gives 8 and 16 here, then
    // 13 and 14.
    int x0 = 8 * first, x1 = 8 * last + 8;
    while (a[x0] == b[x0]) ++x0;
    while (a[x1 - 1] == b[x1 - 1]) --x1;
    ScreenRect* band = n > 0 ? &bands[n - 1] : nullptr;
    // A band ending before row 11 takes in a change in row 15 (gap 4), while row 16 starts a new
    // band unless all are taken.
    if (band != nullptr && (y - (band->y + band->h) <= kJoinGap || n == maxBands)) {
      const int left = std::min(band->x, x0), right = std::max(band->x + band->w, x1);
      *band = {left, band->y, right - left, y + 1 - band->y};
    } else {
      bands[n++] = {x0, y, x1 - x0, 1};
    }
  }
  return n;
}

void frameToRgba(const Frame& frame, std::uint8_t* out, ScreenRect part) {
  const std::array<std::uint32_t, 16> palette = shownPalette(frame.backgroundColour);
  std::array<std::array<std::uint8_t, 4>, 16> shown{};
  for (std::size_t i = 0; i < shown.size(); ++i)
    shown[i] = {static_cast<std::uint8_t>(palette[i] >> 16), static_cast<std::uint8_t>(palette[i] >> 8),
                static_cast<std::uint8_t>(palette[i]), 255};
  // The right edge is never left of x0, so a part outside the picture converts nothing; x = -10
  // with w = 30 gives columns 0 to 19.
  const int x0 = std::clamp(part.x, 0, kScreenWidth), x1 = std::clamp(part.x + std::max(part.w, 0), x0, kScreenWidth);
  const int y0 = std::clamp(part.y, 0, kScreenHeight), y1 = std::clamp(part.y + std::max(part.h, 0), y0, kScreenHeight);
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* in = frame.pixels + static_cast<std::size_t>(y) * kScreenWidth;
    // The offset counts from the whole picture's first pixel, so bytes outside the part stay
    // untouched.
    std::uint8_t* row = out + (static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x0)) * 4;
    for (int x = x0; x < x1; ++x, row += 4) std::memcpy(row, shown[in[x] & 15].data(), 4);
  }
}

}  // namespace krav
