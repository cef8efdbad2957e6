// The drawing language's command table, shared by the interpreter and the
// tests: each letter, what kind of command it is, and for the eight pen moves
// their unit offset.
#pragma once

#include <array>

namespace krav::draw {

enum class Kind { Move, MoveTo, Blank, Return, Colour, Scale, Angle, TurnAngle, Paint };

struct Command {
  char letter;
  Kind kind;
  int dx, dy;  // unit offset of a move
};

inline constexpr std::array<Command, 15> kCommands{{
    {'U', Kind::Move, 0, -1},
    {'D', Kind::Move, 0, 1},
    {'L', Kind::Move, -1, 0},
    {'R', Kind::Move, 1, 0},
    {'E', Kind::Move, 1, -1},
    {'F', Kind::Move, 1, 1},
    {'G', Kind::Move, -1, 1},
    {'H', Kind::Move, -1, -1},
    {'M', Kind::MoveTo, 0, 0},
    {'B', Kind::Blank, 0, 0},
    {'N', Kind::Return, 0, 0},
    {'C', Kind::Colour, 0, 0},
    {'S', Kind::Scale, 0, 0},
    {'A', Kind::Angle, 0, 0},
    {'T', Kind::TurnAngle, 0, 0},
}};
// P (paint) is the fifteenth letter in the language but is listed apart to
// keep the table of moves first.
inline constexpr Command kPaint{'P', Kind::Paint, 0, 0};

constexpr const Command* find(char upper) {
  for (const Command& c : kCommands)
    if (c.letter == upper) return &c;
  return upper == 'P' ? &kPaint : nullptr;
}

}  // namespace krav::draw
