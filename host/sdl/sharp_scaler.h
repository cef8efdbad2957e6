// The window's two steps done on the CPU in one pass, for renderers that draw
// in software. No SDL here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "host/sdl/view_math.h"
#include "platform/platform.h"

namespace krav {

// The 320 x 200 picture (0xAARRGGBB) as if enlarged k times with hard edges
// and then brought to w x h with linear filtering. Each pixel mixes at most
// two neighbouring columns and two neighbouring rows of the picture, so edges
// stay sharp and all rows come out the same height.
//
// It keeps the widened rows between calls, so after a whole scale a later
// call can refresh only what depends on a changed part of the picture.
class SharpScaler {
 public:
  void resize(int w, int h, int k);
  void scale(const std::uint32_t* picture, std::uint32_t* out, std::size_t pitch);
  // Refreshes every output pixel that depends on `part` of the picture and
  // returns the output rectangle it wrote. The rest of `out` must hold this
  // scaler's output of the picture as it was.
  ViewRect scale(const std::uint32_t* picture, std::uint32_t* out, std::size_t pitch, ScreenRect part);

 private:
  struct Tap {
    int first, second, weight;  // weight of `second`, 0 to 256
  };
  static std::vector<Tap> taps(int from, int to, int k);
  // The outputs [first, end) that sample any of the picture's [from, to).
  static std::pair<int, int> reach(const std::vector<Tap>& taps, int from, int to);
  int w_ = 0, h_ = 0, k_ = 0;
  std::vector<Tap> columns_, rows_;
  std::vector<int> nearest_;  // each column's first picture column
  std::vector<int> blended_;  // the columns that mix two, left to right
  std::vector<std::uint32_t> widened_;  // the picture's rows at width w
};

}  // namespace krav
