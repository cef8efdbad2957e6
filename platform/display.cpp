// Pages, colours, the text grid and the drawing primitives: points, the line
// rule, boxes, the 4-neighbour flood fill, the ellipse outline, and captured
// images with their put actions.
#include <algorithm>
#include <cmath>

#include "platform/font.h"
#include "platform/numbers.h"
#include "platform/pacing.h"
#include "platform/platform.h"
#include "platform/sprite.h"

namespace krav {

namespace {
__extension__ typedef __int128 Wide;
// floor(a / b) for a >= 0, b > 0, computed without overflow.
long long stepsOf(long long minor, long long k, long long major) {
  return static_cast<long long>((Wide{4} * minor * k + Wide{3} * major) / (Wide{4} * major));
}
// Walks steps kFrom..kTo along the major axis with the stepping rule, the
// minor coordinate m and the error term worked out once for the first step.
template <class Set>
void stepLine(long long kFrom, long long kTo, long long minor, long long major, Set&& set) {
  if (kFrom > kTo) return;
  long long m = stepsOf(minor, kFrom, major);
  long long e = static_cast<long long>(Wide{4} * minor * (kFrom + 1) - major - Wide{4} * major * m);
  for (long long k = kFrom; k <= kTo; ++k) {
    set(k, m);
    if (e < 0) {
      e += 4 * minor;
    } else {
      e += 4 * (minor - major);
      ++m;
    }
  }
}
bool onPage(long long x, long long y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }
}  // namespace

void Platform::resetDrawState() {
  penX_ = 160;
  penY_ = 100;
  scale_ = 0;
  angle_ = 0;
  cursorRow_ = 1;
  cursorColumn_ = 1;
  drawColour_ = foreground_;
}

void Platform::setDisplayMode(int active, int visible) {
  charge(pacing::kCall);
  if (modeSet_) {
    selectPages(active, visible);
    return;
  }
  modeSet_ = true;
  for (auto& page : pages_) page->fill(0);
  ++page0Version_;
  active_ = active & 7;
  visible_ = visible & 7;
  foreground_ = 15;
  background_ = 0;
  resetDrawState();
}

void Platform::selectPages(int active, int visible) {
  charge(pacing::kCall);
  active_ = active & 7;
  visible_ = visible & 7;
}

void Platform::clearPage() {
  charge(pacing::kCall + pacing::kPixelWrite * static_cast<Nanos>(kPagePixels) / 8);
  activeBuffer().fill(0);
  touchActive();
  resetDrawState();
}

void Platform::setColours(int foreground, int background) {
  charge(pacing::kCall);
  if (foreground >= 0) foreground_ = foreground & 15;
  if (background >= 0 && (background & 15) != background_) {
    showBackgroundOnce();
    background_ = background & 15;
    backgroundSince_ = clock_;
  }
}

void Platform::locateCursor(int row, int column) {
  charge(pacing::kCall);
  cursorRow_ = std::clamp(row, 1, kTextRows);
  cursorColumn_ = std::clamp(column, 1, kTextColumns);
}

bool Platform::drawCell(int row, int column, unsigned char ch) {
  Page& page = activeBuffer();
  const std::uint8_t* shape = kFont8x8[ch];
  const auto fg = static_cast<std::uint8_t>(foreground_);
  std::uint8_t* out = page.data() + static_cast<std::size_t>((row - 1) * 8 * kScreenWidth + (column - 1) * 8);
  bool changed = false;
  for (int r = 0; r < 8; ++r, out += kScreenWidth) {
    const std::uint8_t bits = shape[r];
    for (int c = 0; c < 8; ++c) {
      const std::uint8_t v = (bits & (0x80 >> c)) ? fg : 0;
      changed = changed || out[c] != v;
      out[c] = v;
    }
  }
  return changed;
}

void Platform::printText(std::string_view text, bool lineEnd) {
  charge(pacing::kCall + pacing::kPixelWrite * 64 * static_cast<Nanos>(text.size()));
  // The grid never scrolls: a character past column 40 goes on at column 1 of
  // the next row, and characters past the last cell are not drawn.
  bool changed = false;
  for (const char c : text) {
    if (cursorColumn_ > kTextColumns) {
      cursorColumn_ = 1;
      ++cursorRow_;
    }
    if (cursorRow_ > kTextRows) break;
    changed = drawCell(cursorRow_, cursorColumn_, static_cast<unsigned char>(c)) || changed;
    ++cursorColumn_;
  }
  // Writing the same text again changes nothing the user sees: no new frame.
  if (changed) touchActive();
  if (lineEnd) {
    cursorColumn_ = 1;
    if (cursorRow_ < kTextRows) ++cursorRow_;
  }
}

void Platform::plotPoint(int x, int y, int colour) {
  charge(pacing::kCall + pacing::kPixelWrite);
  colour &= 15;
  drawColour_ = colour;
  penX_ = x;
  penY_ = y;
  setPixel(x, y, colour);
  touchActive();
}

void Platform::plotPoint(float x, float y, int colour) { plotPoint(roundHalfEven(x), roundHalfEven(y), colour); }

int Platform::readPoint(int x, int y) {
  charge(pacing::kCall + pacing::kPixelRead);
  if (!onPage(x, y)) return -1;
  return activeBuffer()[static_cast<std::size_t>(y * kScreenWidth + x)];
}

int Platform::readPoint(float x, float y) { return readPoint(roundHalfEven(x), roundHalfEven(y)); }

// The line rule: from the left end, the minor coordinate after k steps along
// the major one is floor((4 * minor * k + 3 * major) / (4 * major)), which is
// exactly what the stepping with its quarter-step threshold produces. Working
// it out for the first step on the page lets a line be cut to the page
// without walking the part that lies outside; from there it steps as usual.
void Platform::rawLine(long long x1, long long y1, long long x2, long long y2, int colour) {
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const long long dx = x2 - x1;
  const long long dy = y2 - y1;
  const long long ady = dy < 0 ? -dy : dy;
  const long long sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
  Page& page = activeBuffer();
  const auto c = static_cast<std::uint8_t>(colour);
  Nanos written = 0;
  auto set = [&](long long x, long long y) {
    if (onPage(x, y)) {
      page[static_cast<std::size_t>(y * kScreenWidth + x)] = c;
      ++written;
    }
  };
  if (ady < dx) {
    const long long kFrom = std::max(0LL, -x1);
    const long long kTo = std::min(dx, kScreenWidth - 1 - x1);
    stepLine(kFrom, kTo, ady, dx, [&](long long k, long long m) { set(x1 + k, y1 + sy * m); });
  } else if (dx == 0) {
    const long long top = std::max(std::min(y1, y2), 0LL);
    const long long bottom = std::min(std::max(y1, y2), static_cast<long long>(kScreenHeight - 1));
    for (long long y = top; y <= bottom; ++y) set(x1, y);
  } else {
    // k counts steps along y; y = y1 + sy * k must stay on the page.
    long long kFrom = 0, kTo = ady;
    if (sy > 0) {
      kFrom = std::max(kFrom, -y1);
      kTo = std::min(kTo, kScreenHeight - 1 - y1);
    } else {
      kFrom = std::max(kFrom, y1 - (kScreenHeight - 1));
      kTo = std::min(kTo, y1);
    }
    stepLine(kFrom, kTo, dx, ady, [&](long long k, long long m) { set(x1 + m, y1 + sy * k); });
  }
  if (options_.pacing) charge(written * pacing::kPixelWrite);
}

void Platform::drawLine(int x1, int y1, int x2, int y2, int colour) { drawLine(x1, y1, x2, y2, colour, LineShape::Line); }

void Platform::drawLine(int x1, int y1, int x2, int y2, int colour, LineShape shape) {
  charge(pacing::kCall);
  colour &= 15;
  drawColour_ = colour;
  switch (shape) {
    case LineShape::Line:
      rawLine(x1, y1, x2, y2, colour);
      break;
    case LineShape::Box:
      rawLine(x1, y1, x2, y1, colour);
      rawLine(x1, y2, x2, y2, colour);
      rawLine(x1, y1, x1, y2, colour);
      rawLine(x2, y1, x2, y2, colour);
      break;
    case LineShape::FilledBox: {
      const int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), kScreenWidth - 1);
      const int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), kScreenHeight - 1);
      if (left <= right && top <= bottom) {
        Page& page = activeBuffer();
        for (int y = top; y <= bottom; ++y)
          std::fill_n(page.data() + y * kScreenWidth + left, right - left + 1, static_cast<std::uint8_t>(colour));
        charge(static_cast<Nanos>(right - left + 1) * (bottom - top + 1) * pacing::kPixelWrite);
      }
      break;
    }
  }
  penX_ = x2;
  penY_ = y2;
  touchActive();
}

// A scanline fill over a visited map: every pixel reachable from (x, y) by
// steps left, right, up and down without entering the border colour becomes
// the fill colour.
void Platform::floodFill(int x, int y, int fillColour, int borderColour) {
  charge(pacing::kCall);
  fillColour &= 15;
  borderColour &= 15;
  drawColour_ = fillColour;
  penX_ = x;
  penY_ = y;
  if (!onPage(x, y)) return;
  Page& page = activeBuffer();
  const auto border = static_cast<std::uint8_t>(borderColour);
  const auto fill = static_cast<std::uint8_t>(fillColour);
  if (page[static_cast<std::size_t>(y * kScreenWidth + x)] == border) return;
  std::fill_n(fillVisited_.get(), kPagePixels, 0);
  auto open = [&](int px, int py) {
    const std::size_t i = static_cast<std::size_t>(py * kScreenWidth + px);
    return page[i] != border && !fillVisited_[i];
  };
  Nanos written = 0;
  fillStack_.clear();
  fillStack_.emplace_back(x, y);
  while (!fillStack_.empty()) {
    auto [sx, sy] = fillStack_.back();
    fillStack_.pop_back();
    if (!open(sx, sy)) continue;
    int left = sx, right = sx;
    while (left > 0 && open(left - 1, sy)) --left;
    while (right < kScreenWidth - 1 && open(right + 1, sy)) ++right;
    for (int px = left; px <= right; ++px) {
      const std::size_t i = static_cast<std::size_t>(sy * kScreenWidth + px);
      page[i] = fill;
      fillVisited_[i] = 1;
    }
    written += right - left + 1;
    for (const int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= kScreenHeight) continue;
      bool inRun = false;
      for (int px = left; px <= right; ++px) {
        const bool o = open(px, ny);
        if (o && !inRun) fillStack_.emplace_back(px, ny);
        inRun = o;
      }
    }
  }
  touchActive();
  charge(written * pacing::kPixelWrite);
}

// The ellipse outline: for every column of the curve the nearest row, and for
// every row the nearest column, so that the outline has no diagonal gaps
// larger than a corner and a 4-neighbour fill stays inside.
void Platform::drawCircle(int x, int y, int radius, int colour) {
  charge(pacing::kCall);
  colour &= 15;  // the circle leaves the drawing colour as it was
  const double rx = std::abs(radius);
  const double ry = rx * 213.0 / 256.0;
  Nanos written = 0;
  auto plot4 = [&](long long dx, long long dy) {
    for (const long long sx : {-1LL, 1LL})
      for (const long long sy : {-1LL, 1LL}) {
        const long long px = x + sx * dx, py = y + sy * dy;
        if (onPage(px, py)) {
          activeBuffer()[static_cast<std::size_t>(py * kScreenWidth + px)] = static_cast<std::uint8_t>(colour);
          ++written;
        }
      }
  };
  if (rx == 0) {
    plot4(0, 0);
  } else {
    const long long rxi = static_cast<long long>(rx);
    for (long long dx = 0; dx <= rxi; ++dx) {
      const double t = static_cast<double>(dx) / rx;
      plot4(dx, std::llround(ry * std::sqrt(std::max(0.0, 1.0 - t * t))));
    }
    const long long ryi = std::llround(ry);
    for (long long dy = 0; dy <= ryi; ++dy) {
      const double t = ry > 0 ? std::min(1.0, static_cast<double>(dy) / ry) : 1.0;
      plot4(std::llround(rx * std::sqrt(std::max(0.0, 1.0 - t * t))), dy);
    }
  }
  penX_ = x;
  penY_ = y;
  touchActive();
  charge(written * pacing::kPixelWrite);
}

void Platform::captureImage(int x1, int y1, int x2, int y2, SpriteImage& image) {
  // Rectangles are kept to the page, so a wrong call cannot read outside it.
  x1 = std::clamp(x1, 0, kScreenWidth - 1);
  x2 = std::clamp(x2, x1, kScreenWidth - 1);
  y1 = std::clamp(y1, 0, kScreenHeight - 1);
  y2 = std::clamp(y2, y1, kScreenHeight - 1);
  image.w = x2 - x1 + 1;
  image.h = y2 - y1 + 1;
  const std::size_t size = static_cast<std::size_t>(image.w * image.h);
  if (image.pixels.size() < size) image.pixels.resize(size);
  const Page& page = activeBuffer();
  for (int r = 0; r < image.h; ++r)
    std::copy_n(page.data() + (y1 + r) * kScreenWidth + x1, image.w, image.pixels.data() + r * image.w);
  penX_ = x2;
  penY_ = y2;
  charge(pacing::kCall + static_cast<Nanos>(size) * pacing::kPixelRead);
}

void Platform::putImage(int x, int y, const SpriteImage& image, PutAction action) {
  penX_ = x;
  penY_ = y;
  // An image that would reach past the page is cut at its edge.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + image.w, kScreenWidth), y1 = std::min(y + image.h, kScreenHeight);
  if (x0 >= x1 || y0 >= y1) return;
  Page& page = activeBuffer();
  for (int py = y0; py < y1; ++py) {
    std::uint8_t* out = page.data() + py * kScreenWidth;
    const std::uint8_t* in = image.pixels.data() + (py - y) * image.w - x;
    switch (action) {
      case PutAction::PSET: std::copy(in + x0, in + x1, out + x0); break;
      case PutAction::PRESET: for (int px = x0; px < x1; ++px) out[px] = static_cast<std::uint8_t>(15 - in[px]); break;
      case PutAction::AND: for (int px = x0; px < x1; ++px) out[px] &= in[px]; break;
      case PutAction::OR: for (int px = x0; px < x1; ++px) out[px] |= in[px]; break;
      case PutAction::XOR: for (int px = x0; px < x1; ++px) out[px] ^= in[px]; break;
    }
  }
  touchActive();
  charge(pacing::kCall + static_cast<Nanos>(x1 - x0) * (y1 - y0) * pacing::kPixelWrite);
}

}  // namespace krav
