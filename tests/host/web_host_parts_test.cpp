// The parts of the web host that need no browser: the table from the
// browser's key values to key codes, and filling the game folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/web/game_folder.h"
#include "host/web/web_keys.h"

namespace krav::web {
namespace {

namespace fs = std::filesystem;

// One row of the key table: the arguments for keyPressFor, then the three results expected from
// it. `what` takes no part in the check and only labels a failure.
struct KeyCase {
  const char* what;
  const char* key;
  Modifiers mods;
  bool repeat;
  bool press;
  KeyCode code;
  bool keep;
};

// The three results vary independently, so each row states all of them. A repeated "-" keeps its
// code but is no press; Shift is a press with an empty code that is not kept; the euro sign also
// has an empty code, yet is kept.
TEST(WebKeys, TheDesktopTableByTheBrowsersKeyNames) {
  const Modifiers none{};
  // Modifiers is filled by position: Ctrl first, Alt second, the AltGraph state third. Reordering
  // its fields would change what these rows test without a compile error.
  const Modifiers ctrl{true, false, false, false};
  const Modifiers alt{false, true, false, false};
  const Modifiers altGr{true, true, true, false};  // AltGr as Ctrl+Alt with the AltGraph state
  const KeyCase cases[] = {
      {"a letter", "a", none, false, true, "a", true},
      {"a capital", "S", none, false, true, "S", true},
      {"the space bar", " ", none, false, true, keys::kSpace, true},
      {"the browser's repeat of a letter is no press", "-", none, true, false, "-", true},
      {"c cedilla as code page 850", "ç", none, false, true, "\x87", true},
      {"E acute as code page 850", "É", none, false, true, "\x90", true},
      {"a tilde letter", "ã", none, false, true, "\xc6", true},
      {"the question mark itself", "?", none, false, true, "?", true},
      {"a character the code page lacks", "€", none, false, true, KeyCode{}, true},
      {"AltGr gives its character", "@", altGr, false, true, "@", true},
      {"Escape", "Escape", none, false, true, keys::kEscape, true},
      {"Enter", "Enter", none, false, true, keys::kEnter, true},
      {"Backspace", "Backspace", none, false, true, keys::kBackspace, true},
      {"Tab", "Tab", none, false, true, keys::kTab, true},
      {"nor of an arrow", "ArrowUp", none, true, false, keys::kUp, true},
      {"down", "ArrowDown", none, false, true, keys::kDown, true},
      {"left", "ArrowLeft", none, false, true, keys::kLeft, true},
      {"right", "ArrowRight", none, false, true, keys::kRight, true},
      {"an older browser's name", "Left", none, false, true, keys::kLeft, true},
      {"Insert", "Insert", none, false, true, keys::kInsert, true},
      {"Delete", "Delete", none, false, true, keys::kDelete, true},
      {"Home", "Home", none, false, true, keys::kHome, true},
      {"End", "End", none, false, true, keys::kEnd, true},
      {"Page Up", "PageUp", none, false, true, keys::kPageUp, true},
      {"Page Down", "PageDown", none, false, true, keys::kPageDown, true},
      {"F1", "F1", none, false, true, keys::function(1), true},
      {"F10", "F10", none, false, true, keys::function(10), true},
      {"F11 is the page's full screen", "F11", none, false, false, KeyCode{}, false},
      {"F12 is the browser's", "F12", none, false, false, KeyCode{}, false},
      {"Alt+Enter is no key", "Enter", alt, false, false, KeyCode{}, false},
      {"Shift alone is a press", "Shift", none, false, true, KeyCode{}, false},
      {"a held Shift presses once", "Shift", none, true, false, KeyCode{}, false},
      {"a dead key is a press", "Dead", none, false, true, KeyCode{}, false},
      {"Ctrl with a letter stays the browser's", "r", ctrl, false, true, KeyCode{}, false},
      {"a key the browser cannot name", "Unidentified", none, false, true, KeyCode{}, false},
  };
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports every
  // failing row.
  for (const KeyCase& c : cases) {
    const KeyPress p = keyPressFor(c.key, c.mods, c.repeat);
    EXPECT_EQ(p.press, c.press) << c.what;
    EXPECT_EQ(p.code, c.code) << c.what;
    EXPECT_EQ(p.keep, c.keep) << c.what;
  }
}

// Gives each test its own root with a filled "shipped" folder. "game" is left uncreated, so a test
// that wants player files there must make the folder first.
class GameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name in the path keeps tests of this fixture out of each other's folders when
    // they run at the same time.
    root_ = fs::temp_directory_path() / ("krav-web-folder-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that ended before TearDown may have left; an old "game" folder would spoil
    // the test of the empty one.
    fs::remove_all(root_);
    fs::create_directories(root_ / "shipped");
    write("shipped/KRAV.REC", "shipped records");
    // The spaces and the CR LF are deliberate: a copy that trims or translates line ends fails the
    // comparison.
    write("shipped/CLOCK.DLL", " 10000 \r\n");
    write("shipped/KRAV-TIT.txt", "new title");
  }
  void TearDown() override { fs::remove_all(root_); }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next call. The parent folder must exist, since ofstream creates none.
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(root_ / name, std::ios::binary) << text;
  }
  // A missing file reads as an empty string, so comparing with non-empty text also proves that the
  // file is there. Binary mode keeps "\r\n" as two characters on every platform.
  std::string read(const std::string& name) const {
    std::ifstream in(root_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path root_;
};

// "game" does not exist yet, so the first call has to create it as well as fill it.
TEST_F(GameFolder, AnEmptyFolderGetsEveryShippedFile) {
  EXPECT_TRUE(prepareGameFolder(root_ / "shipped", root_ / "game"));
  EXPECT_EQ(read("game/KRAV.REC"), "shipped records");
  EXPECT_EQ(read("game/CLOCK.DLL"), " 10000 \r\n");
  EXPECT_EQ(read("game/KRAV-TIT.txt"), "new title");
  // Nothing changed since: nothing is written, so nothing needs storing.
  EXPECT_FALSE(prepareGameFolder(root_ / "shipped", root_ / "game"));
}

// All three files differ from the shipped ones, yet only the title is replaced. The true result
// therefore comes from that one write.
TEST_F(GameFolder, ThePlayersFilesStayAndThePicturesAreRenewed) {
  fs::create_directories(root_ / "game");
  write("game/KRAV.REC", "my records");
  write("game/CLOCK.DLL", " 9700 \r\n");
  write("game/KRAV-TIT.txt", "old title");
  EXPECT_TRUE(prepareGameFolder(root_ / "shipped", root_ / "game"));
  EXPECT_EQ(read("game/KRAV.REC"), "my records");
  EXPECT_EQ(read("game/CLOCK.DLL"), " 9700 \r\n");
  EXPECT_EQ(read("game/KRAV-TIT.txt"), "new title");
}

// "none" is never created, so the error must reach the caller as an exception and not as a false
// result, which means that nothing changed.
TEST_F(GameFolder, AShippedFolderThatCannotBeReadThrows) {
  EXPECT_THROW(prepareGameFolder(root_ / "none", root_ / "game"), fs::filesystem_error);
}

}  // namespace
}  // namespace krav::web
