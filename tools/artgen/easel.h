// The drawing surface of the generator: a machine of our own (a headless host
// and a platform with its pacing clock standing still), so that every picture
// is made with the same drawing operations that the game uses, plus the few
// painting helpers that the compositions share.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/headless/headless_host.h"
#include "platform/platform.h"
#include "platform/sprite.h"

namespace krav::art {

// A small, fixed random source, so that stars and speckles come out the same
// on every build.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  std::uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // 0 to n - 1.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
  // lo to hi, both included.
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }

 private:
  std::uint32_t state_;
};

class Easel {
 public:
  Easel();
  Easel(const Easel&) = delete;
  Easel& operator=(const Easel&) = delete;

  Platform& p() { return platform_; }
  // Makes `page` the active page (page 0 stays visible).
  void use(int page) { platform_.selectPages(page, 0); }
  // The colour at (x, y) of the active page; -1 outside.
  int at(int x, int y) { return platform_.readPoint(x, y); }
  void plot(int x, int y, int colour) { platform_.plotPoint(x, y, colour); }
  void box(int x1, int y1, int x2, int y2, int colour) {
    platform_.drawLine(x1, y1, x2, y2, colour, LineShape::FilledBox);
  }
  void frame(int x1, int y1, int x2, int y2, int colour) {
    platform_.drawLine(x1, y1, x2, y2, colour, LineShape::Box);
  }
  void line(int x1, int y1, int x2, int y2, int colour) { platform_.drawLine(x1, y1, x2, y2, colour); }
  // A raised (or, with sunken, pressed-in) edge: light along the top and left,
  // dark along the bottom and right.
  void bevel(int x1, int y1, int x2, int y2, int light, int dark, bool sunken = false);
  // The active page in the picture file format.
  std::string pictureText();

 private:
  HeadlessHost host_;
  Platform platform_;
};

}  // namespace krav::art
