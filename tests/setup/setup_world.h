// A fresh machine with the setup program's state for one test, with probes
// that run at virtual times while the program runs, and readers of the text
// cells of page 0 that compare every pixel of a cell with its character.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp850.h"
#include "platform/font.h"
#include "setup/krav_set.h"
#include "platform/program_end.h"
#include "tests/support/world.h"

namespace krav::setup::test {

constexpr Nanos at(double seconds) { return static_cast<Nanos>(seconds * 1e9 + 0.5); }

struct SetupWorld {
  krav::test::World w;
  KravSet s{w.p};
  std::vector<std::function<void()>> probes;

  SetupWorld() {
    w.host.setTimeLimit(at(60));
    w.host.setScriptHandler([this](const ScriptEvent& e, const Frame&) {
      if (e.verb == ScriptEvent::Verb::State) probes[std::stoul(e.text)]();
    });
  }
  // `probe` runs at virtual time `seconds`, while the program waits there.
  void probe(double seconds, std::function<void()> f) {
    ScriptEvent e;
    e.time = at(seconds);
    e.verb = ScriptEvent::Verb::State;
    e.text = std::to_string(probes.size());
    probes.push_back(std::move(f));
    w.host.addScript({e});
  }
  void key(double seconds, const KeyCode& code) { w.host.addKey(at(seconds), code); }
  // The run ends (as if the window were closed) at virtual time `seconds`.
  void closeAt(double seconds) { w.host.setTimeLimit(at(seconds)); }
  // The whole program, as its main runs it.
  ProgramEnd run(std::FILE* messages = nullptr) {
    return runToEnd(w.p, kSetupFailureScreen, [this] { runSetupProgram(s); }, messages);
  }
  // The screen state of a running program, ready for the routines.
  void prepareScreen() {
    setColourRoles(s);
    s.p.clearPage();
  }
};

// Whether the cell at row, column shows character `ch` in `colour` on colour 0.
inline bool cellShows(const Platform& p, int row, int column, unsigned char ch, int colour) {
  const Page& page = p.page(0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool ink = (kFont8x8[ch][y] & (0x80 >> x)) != 0;
      const int pixel = page[static_cast<std::size_t>(((row - 1) * 8 + y) * kScreenWidth + (column - 1) * 8 + x)];
      if (pixel != (ink ? colour : 0)) return false;
    }
  return true;
}

// The character a cell shows, by its shape (printable ASCII first), or '?'.
inline char cellCharacter(const Platform& p, int row, int column) {
  const Page& page = p.page(0);
  auto matches = [&](int ch) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool ink = (kFont8x8[ch][y] & (0x80 >> x)) != 0;
        const int pixel = page[static_cast<std::size_t>(((row - 1) * 8 + y) * kScreenWidth + (column - 1) * 8 + x)];
        if (ink != (pixel != 0)) return false;
      }
    return true;
  };
  for (int ch = 32; ch < 127; ++ch)
    if (matches(ch)) return static_cast<char>(ch);
  for (int ch = 128; ch < 256; ++ch)
    if (matches(ch)) return static_cast<char>(ch);
  return '?';
}

// The text that `count` cells from row, column show, as UTF-8.
inline std::string screenText(const Platform& p, int row, int column, int count) {
  std::string text;
  for (int c = column; c < column + count && c <= kTextColumns; ++c) text += cellCharacter(p, row, c);
  return utf8FromCp850(text);
}

// The cells from row, column show `text` (code page 850), each character in
// the colour given by the hex digit at its place in `colours`, or all in the
// one colour of a one-digit `colours`. Blanks match in any colour.
inline ::testing::AssertionResult cellsShow(const Platform& p, int row, int column, std::string_view text,
                                            std::string_view colours) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char digit = colours.size() == 1 ? colours[0] : colours[i];
    const int colour = digit <= '9' ? digit - '0' : digit - 'A' + 10;
    const auto ch = static_cast<unsigned char>(text[i]);
    const int c = column + static_cast<int>(i);
    if (!cellShows(p, row, c, ch, ch == ' ' ? 0 : colour))
      return ::testing::AssertionFailure()
             << "row " << row << " column " << c << ": wanted \"" << utf8FromCp850(text.substr(i, 1))
             << "\" in colour " << colour << ", the row shows \"" << screenText(p, row, column, static_cast<int>(text.size()))
             << "\"";
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult cellsShow(const Platform& p, int row, int column, std::string_view text, int colour) {
  const char digit = static_cast<char>(colour < 10 ? '0' + colour : 'A' + colour - 10);
  return cellsShow(p, row, column, text, std::string_view(&digit, 1));
}

inline std::string repeated(std::string_view piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

}  // namespace krav::setup::test
