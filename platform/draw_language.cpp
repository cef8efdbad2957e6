// The drawing language interpreter: walks a drawing string in place, moving
// the pen and drawing lines behind it by the line rule.
#include "platform/draw_language.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/failure.h"
#include "platform/pacing.h"
#include "platform/platform.h"

namespace krav {

namespace {

// Bounds each pen coordinate in move(), so a long run of moves stays well within an int.
constexpr long long kPenLimit = 1 << 24;
// Tested after every digit, so the running value can reach at most 327679 before number() throws.
constexpr int kNumberLimit = 32767;

[[noreturn]] void invalid() { throw ProgramFailure(Failure::IllegalFunctionCall); }

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  void skipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  bool atEnd() {
    skipBlanks();
    return pos_ >= text_.size();
  }
  // Skips blanks but leaves pos_ on the character returned, which lets number() and expectComma()
  // step over it with a plain increment. At the end it gives NUL, which matches no digit, sign or
  // comma.
  char peek() {
    skipBlanks();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  // Has no end check of its own: call atEnd() first, as both callers do.
  char next() {
    skipBlanks();
    return text_[pos_++];
  }
  bool startsNumber() {
    const char c = peek();
    return c == '+' || c == '-' || (c >= '0' && c <= '9');
  }
  // A decimal integer with optional sign; blanks may stand anywhere within.
  int number() {
    bool negative = false;
    const char c = peek();
    if (c == '+' || c == '-') {
      negative = c == '-';
      ++pos_;
    }
    // Blanks may part the sign from its digits, but a sign with no digit after it fails.
    skipBlanks();
    if (pos_ >= text_.size() || text_[pos_] < '0' || text_[pos_] > '9') invalid();
    long value = 0;
    while (pos_ < text_.size()) {
      if (text_[pos_] >= '0' && text_[pos_] <= '9') {
        value = value * 10 + (text_[pos_] - '0');
        if (value > kNumberLimit) invalid();
        ++pos_;
      } else if (text_[pos_] == ' ' || text_[pos_] == '\t') {
        // Blanks between digits are skipped only if more digits follow.
        std::size_t look = pos_;
        while (look < text_.size() && (text_[look] == ' ' || text_[look] == '\t')) ++look;
        // "1 2" therefore reads as 12, while in "1 R" the position stays on the blank and the
        // number ends at 1.
        if (look < text_.size() && text_[look] >= '0' && text_[look] <= '9') pos_ = look;
        else break;
      } else {
        break;
      }
    }
    return static_cast<int>(negative ? -value : value);
  }
  void expectComma() {
    if (peek() != ',') invalid();
    ++pos_;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void Platform::drawPath(std::string_view text) {
  Reader in(text);
  // These two last for one move within one string; pen, colour, scale and angle are members and
  // carry over to the next call.
  bool blank = false, back = false;

  // Every pen movement ends here. The prefixes are cleared only here, so in "BC4R5" the blank
  // still applies to R5.
  auto move = [&](long long tx, long long ty) {
    tx = std::clamp(tx, -kPenLimit, kPenLimit);
    ty = std::clamp(ty, -kPenLimit, kPenLimit);
    if (!blank) {
      rawLine(penX_, penY_, tx, ty, drawColour_);
      touchActive();
    }
    if (!back) {
      penX_ = static_cast<int>(tx);
      penY_ = static_cast<int>(ty);
    }
    blank = back = false;
  };
  auto relative = [&](long long dx, long long dy) {
    // Scale counts in quarters: at 8 a move of 5 becomes 10, at 2 it becomes 2. Zero leaves the
    // distance as it is.
    if (scale_ != 0) {
      dx = dx * scale_ / 4;  // integer division drops the fraction towards zero
      dy = dy * scale_ / 4;
    }
    if (angle_ != 0) {
      long long rx, ry;
      // Quarter turns stay in exact integers. At 90 a move right (1,0) becomes (0,-1), which is
      // up, since y grows downwards.
      switch (angle_) {
        case 90: rx = dy; ry = -dx; break;
        case 180: rx = -dx; ry = -dy; break;
        case 270: rx = -dy; ry = dx; break;
        default: {
          const double a = angle_ * 3.14159265358979323846 / 180.0;
          rx = std::llround(dx * std::cos(a) + dy * std::sin(a));
          ry = std::llround(-dx * std::sin(a) + dy * std::cos(a));
        }
      }
      dx = rx;
      dy = ry;
    }
    move(penX_ + dx, penY_ + dy);
  };

  while (!in.atEnd()) {
    charge(pacing::kDrawCommand);
    const char letter = upper(in.next());
    const draw::Command* command = draw::find(letter);
    // Nothing is checked ahead, so commands before the bad one have already taken effect.
    if (!command) invalid();
    switch (command->kind) {
      case draw::Kind::Move: {
        const int count = in.startsNumber() ? in.number() : 1;
        relative(static_cast<long long>(command->dx) * count, static_cast<long long>(command->dy) * count);
        break;
      }
      case draw::Kind::MoveTo: {
        const char first = in.peek();
        // Looked at before number() takes the sign. Only the sign of x decides: "M+5,3" is an
        // offset, "M5,-3" an absolute point, which skips scale and angle.
        const bool isRelative = first == '+' || first == '-';
        const int x = in.number();
        in.expectComma();
        const int y = in.number();
        if (isRelative) relative(x, y);
        else move(x, y);
        break;
      }
      case draw::Kind::Blank: blank = true; break;
      case draw::Kind::Return: back = true; break;
      case draw::Kind::Colour: {
        const int colour = in.number();
        if (colour < 0) invalid();
        // Keeps the low four bits, so 17 becomes 1.
        drawColour_ = colour & 15;
        break;
      }
      case draw::Kind::Scale: {
        const int scale = in.number();
        if (scale < 1 || scale > 255) invalid();
        scale_ = scale;
        break;
      }
      case draw::Kind::Angle: {
        const int angle = in.number();
        if (angle < 0 || angle > 3) invalid();
        angle_ = angle * 90;
        break;
      }
      case draw::Kind::TurnAngle: {
        if (in.atEnd() || upper(in.next()) != 'A') invalid();
        int angle = in.number();
        if (angle < -360 || angle > 360) invalid();
        // Brings the angle into 0 to 359: -90 becomes 270, and 360 becomes 0.
        if (angle < 0) angle += 360;
        angle_ = angle % 360;
        break;
      }
      case draw::Kind::Paint: {
        const int fill = in.number();
        in.expectComma();
        const int border = in.number();
        if (fill < 0 || border < 0) invalid();
        floodFill(penX_, penY_, fill, border);
        break;
      }
    }
  }
}

}  // namespace krav
