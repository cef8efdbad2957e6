// The failure path of both programs, side by side: the message and "Hit any
// key to return to system" on page 0 and on the message stream, where each
// program puts them, a key waited for, the file let go and exit status 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/krav.h"
#include "game/startup/startup.h"
#include "platform/font.h"
#include "platform/program_end.h"
#include "programs/exit_codes.h"
#include "setup/krav_set.h"
#include "tests/support/world.h"

namespace krav {
namespace {

namespace fs = std::filesystem;
using test::World;

const fs::path kShipped = fs::path(KRAV_SOURCE_DIR) / "data";

constexpr Nanos seconds(double s) { return static_cast<Nanos>(s * 1e9 + 0.5); }

// Whether the cells of `row` from column 1 show `text` in `colour` on colour 0.
bool rowShows(const Platform& p, int row, std::string_view text, int colour) {
  const Page& page = p.page(0);
  for (std::size_t i = 0; i < text.size(); ++i)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool ink = (kFont8x8[static_cast<unsigned char>(text[i])][y] & (0x80 >> x)) != 0;
        const auto at = static_cast<std::size_t>(((row - 1) * 8 + y) * kScreenWidth + static_cast<int>(i) * 8 + x);
        if (page[at] != (ink ? colour : 0)) return false;
      }
  return true;
}

// Pixels of page 0 not in colour 0 from text row `row` down.
int inkFromRow(const Platform& p, int row) {
  int n = 0;
  for (std::size_t i = static_cast<std::size_t>((row - 1) * 8 * kScreenWidth); i < kPagePixels; ++i)
    n += p.page(0)[i] != 0;
  return n;
}

using test::readAll;

TEST(FailureScreens, EachProgramShowsItsFailureWhereItsScreenLeavesRoom) {
  const struct {
    const char* name;
    bool setup;                                // KRAV-SET, else KRAV
    std::function<void(const fs::path&)> damage;
    std::vector<std::string> lines;            // the message, then kHitAnyKey
    int firstRow;                              // the message's first text row
    int colour;
    // KRAV: a text of its start-up screen that stays in view on row 8;
    // KRAV-SET: the rest of the page is cleared.
    const char* keptOnRow8;
  } cases[] = {
      {"KRAV without CLOCK.DLL", false, [](const fs::path& d) { fs::remove(d / "CLOCK.DLL"); },
       {"File not found"}, 18, 12, "I N I C I A N D O"},
      {"KRAV without its records", false, [](const fs::path& d) { fs::remove(d / "KRAV.REC"); },
       {"File not found"}, 18, 12, "I N I C I A N D O"},
      {"KRAV-SET with a folder in the place of CLOCK.DLL", true,
       [](const fs::path& d) {
         fs::remove(d / "CLOCK.DLL");
         fs::create_directory(d / "CLOCK.DLL");
       },
       {"Path/File access error", "CLOCK.DLL not written (value 0)"}, 1, 7, nullptr},
  };
  for (const auto& c : cases) {
    World w;
    for (const auto& entry : fs::directory_iterator(kShipped)) fs::copy_file(entry.path(), w.dir / entry.path().filename());
    c.damage(w.dir);
    w.host.setTimeLimit(seconds(60));
    w.host.addKey(seconds(20), KeyCode("x"));
    std::FILE* messages = std::tmpfile();
    ASSERT_NE(messages, nullptr);
    Krav game(w.p);
    setup::KravSet set(w.p);
    const ProgramEnd end =
        c.setup ? runToEnd(w.p, setup::kSetupFailureScreen, [&] { setup::runSetupProgram(set); }, messages)
                : runToEnd(w.p, kGameFailureScreen, [&] { runGameProgram(game); }, messages);

    EXPECT_EQ(end, ProgramEnd::Failed) << c.name;
    EXPECT_EQ(exitStatus(end), 1) << c.name;
    EXPECT_NEAR(w.seconds(), 20, 0.1) << c.name << ": the program waits for a key";
    std::vector<std::string> shown = c.lines;
    shown.emplace_back(kHitAnyKey);
    std::string said;
    for (const std::string& line : shown) said += line + "\n";
    EXPECT_EQ(readAll(messages), said) << c.name;
    std::fclose(messages);
    for (std::size_t i = 0; i < shown.size(); ++i)
      EXPECT_TRUE(rowShows(w.p, c.firstRow + static_cast<int>(i), shown[i], c.colour))
          << c.name << ": row " << c.firstRow + static_cast<int>(i) << " shows \"" << shown[i] << "\"";
    if (c.keptOnRow8) {
      // The start-up screen's text begins in column 12.
      World ref;
      ref.p.setColours(9);
      ref.p.locateCursor(8, 12);
      ref.p.printText(c.keptOnRow8, false);
      for (int y = 56; y < 64; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
          if (w.pixel(0, x, y) != ref.pixel(0, x, y)) {
            ADD_FAILURE() << c.name << ": the start-up screen is no longer in view at (" << x << ", " << y << ")";
            y = 64;
            break;
          }
    } else {
      EXPECT_EQ(inkFromRow(w.p, c.firstRow + static_cast<int>(shown.size())), 0) << c.name << ": the page is cleared";
    }
    EXPECT_EQ(w.p.visiblePage(), 0) << c.name;
    EXPECT_FALSE(w.p.fileOpen()) << c.name;
  }
}

TEST(FailureScreens, ProgramEndsMapToExitStatuses) {
  EXPECT_EQ(exitStatus(ProgramEnd::Ended), 0);
  EXPECT_EQ(exitStatus(ProgramEnd::Closed), 0);
  EXPECT_EQ(exitStatus(ProgramEnd::Failed), 1);
}

}  // namespace
}  // namespace krav
