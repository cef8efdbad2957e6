// The setup program from start to end: CLOCK.DLL at start-up and on the way
// out, its format, the goodbye window, keys typed before a text window, and
// what happens when CLOCK.DLL cannot be written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/setup/setup_world.h"
#include "programs/exit_codes.h"

namespace krav::setup {
namespace {

using test::at;
using test::cellsShow;
using test::screenText;
using test::SetupWorld;

using krav::test::readAll;

// What the folder holds besides CLOCK.DLL (a temporary file left behind, say).
std::vector<std::string> otherFiles(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename() != "CLOCK.DLL") names.push_back(entry.path().filename().string());
  return names;
}

TEST(StartUp, ReadsCLOCKDLLOrCreatesItHoldingZero) {
  const struct {
    const char* name;
    const char* file;  // nullptr: there is none
    float speedCount;
    std::string after;
  } cases[] = {
      {"missing", nullptr, 0, " 0 \r\n"},
      {"empty", "", 0, " 0 \r\n"},
      {"as written", " 900 \r\n", 900, " 900 \r\n"},
      {"digits alone", "900", 900, "900"},
      {"more after the number", "  1234 ,5\r\nx\r\n", 1234, "  1234 ,5\r\nx\r\n"},
      {"no digits reads as 0", "abc\r\n", 0, "abc\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetupWorld t;
    if (c.file) t.w.write("CLOCK.DLL", c.file);
    t.probe(0.5, [&] {
      EXPECT_EQ(t.s.speedCount, c.speedCount);
      EXPECT_EQ(t.s.currentWindow.title, "M E N U") << "the program goes on to its menu";
      EXPECT_EQ(t.w.read("CLOCK.DLL"), c.after);
    });
    t.closeAt(1);  // the computer is switched off in the menu
    EXPECT_EQ(t.run(), ProgramEnd::Closed);
    EXPECT_EQ(t.w.read("CLOCK.DLL"), c.after);
    EXPECT_TRUE(otherFiles(t.w.dir).empty());
  }
}

TEST(StartUp, FindsTheFileWithoutRegardToCase) {
  SetupWorld t;
  t.w.write("clock.dll", " 700 \r\n");
  t.key(0.5, keys::kEscape);
  EXPECT_EQ(t.run(), ProgramEnd::Ended);
  EXPECT_EQ(t.s.speedCount, 700);
  EXPECT_EQ(t.w.read("clock.dll"), " 700 \r\n");
  EXPECT_EQ(otherFiles(t.w.dir), std::vector<std::string>{"clock.dll"}) << "the file is replaced, not doubled";
}

TEST(ClockFile, IsWrittenAsBlankDigitsBlankCarriageReturnLineFeed) {
  const struct {
    float value;
    std::string bytes;
  } cases[] = {
      {0, " 0 \r\n"},
      {300, " 300 \r\n"},
      {1250, " 1250 \r\n"},
      {99900, " 99900 \r\n"},
  };
  for (const auto& c : cases) {
    SetupWorld t;
    t.w.write("CLOCK.DLL", " 123456 \r\n");
    t.s.speedCount = c.value;
    storeSpeedCount(t.s);
    EXPECT_EQ(t.w.read("CLOCK.DLL"), c.bytes) << c.value;
    EXPECT_EQ(t.w.read("CLOCK.DLL").size(), c.bytes.size());
    loadSpeedCount(t.s);
    EXPECT_EQ(t.s.speedCount, c.value) << "read back";
  }
  EXPECT_EQ(std::string(" 300 \r\n").size(), 7u);
  EXPECT_EQ(std::string(" 99900 \r\n").size(), 9u);
}

// SAIR, its digit, Enter on it and Escape all store the value, show the
// goodbye window and end with a cleared screen.
TEST(ExitPath, StoresTheValueAndSaysGoodbye) {
  const struct {
    const char* name;
    std::vector<KeyCode> keys;
    int choice;
  } cases[] = {
      {"Escape", {keys::kEscape}, 0},
      {"S", {"S"}, 3},
      {"3", {"3"}, 3},
      {"up and Enter", {keys::kUp, keys::kEnter}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetupWorld t;
    t.w.write("CLOCK.DLL", "900");
    double time = 0.2;
    for (const KeyCode& k : c.keys) t.key(time += 0.1, k);
    t.probe(2.0, [&] {
      EXPECT_EQ(t.s.menuChoice, c.choice);
      EXPECT_EQ(t.w.read("CLOCK.DLL"), " 900 \r\n") << "stored before the goodbye window";
      EXPECT_EQ(t.s.currentWindow, (WindowGeometry{9, 9, 22, 5, "SAIR"}));
      EXPECT_TRUE(cellsShow(t.w.p, 12, 11, "OBRIGADO POR JOGAR", 14));
      EXPECT_TRUE(cellsShow(t.w.p, 13, 11, "     VORTANEL     ", 14));
    });
    EXPECT_EQ(t.run(), ProgramEnd::Ended);
    EXPECT_EQ(t.w.inked(), 0) << "the screen is cleared at the end";
    EXPECT_FALSE(t.w.p.fileOpen());
  }
}

TEST(ExitPath, TheGoodbyeWindowStaysFiveSecondsOrUntilAKey) {
  const struct {
    const char* name;
    double keyAt;  // negative: no key
    double endsAt;
  } cases[] = {
      {"no key", -1, 0.2 + 1 + 5},
      {"a key shortens it", 3.0, 3.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetupWorld t;
    t.key(0.2, keys::kEscape);
    if (c.keyAt >= 0) t.key(c.keyAt, "x");
    EXPECT_EQ(t.run(), ProgramEnd::Ended);
    // Writing the file and drawing and erasing the windows take a little
    // modelled time of their own.
    EXPECT_NEAR(t.w.seconds(), c.endsAt, 0.1);
  }
}

// A key typed while the menu confirms its choice ends the pause, and the
// text window that opens next throws it away before writing its lines.
TEST(TextWindows, KeysTypedBeforeTheWindowOpensAreDiscarded) {
  const struct {
    const char* name;
    KeyCode choose, early;
    std::string screen;
  } cases[] = {
      {"calibration", "V", "-", "VELOCIDADE"},
      {"calibration and Enter", "V", keys::kEnter, "VELOCIDADE"},
      {"help", "2", " ", "HELP SETUP"},
      {"help and an arrow", "H", keys::kDown, "HELP SETUP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetupWorld t;
    t.key(0.2, c.choose);
    t.key(0.5, c.early);
    t.probe(0.55, [&] { EXPECT_EQ(t.s.currentWindow.title, c.screen) << "the pause ended at the key"; });
    t.probe(3.0, [&] {
      EXPECT_EQ(t.s.currentWindow.title, c.screen) << "still open";
      EXPECT_EQ(t.s.speedCount, 0);
    });
    t.closeAt(3.1);
    EXPECT_EQ(t.run(), ProgramEnd::Closed);
  }
}

// On the way out CLOCK.DLL cannot be written (here: the file size limit
// stops the write). The program says so on the screen and on stderr, names
// the value it could not store, and the old file stays whole.
TEST(ExitPath, ACLOCKDLLThatCannotBeWrittenIsReported) {
  SetupWorld t;
  t.w.write("CLOCK.DLL", " 500 \r\n");
  t.key(0.2, "V");
  t.key(2.0, "-");
  t.key(2.5, keys::kEnter);
  t.key(3.0, keys::kEscape);
  t.key(6.0, " ");  // the key that returns to the system
  // The run goes on in a child process, so the size limit holds there alone.
  const auto child = [&] {
    ::signal(SIGXFSZ, SIG_IGN);
    t.probe(2.9, [] {
      const rlimit small{4, RLIM_INFINITY};
      ::setrlimit(RLIMIT_FSIZE, &small);
    });
    // The messages go to memory: the size limit holds for every file.
    char* messages = nullptr;
    std::size_t length = 0;
    std::FILE* memory = ::open_memstream(&messages, &length);
    const ProgramEnd end = t.run(memory);
    std::fclose(memory);
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    std::fputs(messages, stderr);
    std::free(messages);
    const bool screen = screenText(t.w.p, 1, 1, 22) == "Path/File access error" &&
                        screenText(t.w.p, 2, 1, 33) == "CLOCK.DLL not written (value 600)" &&
                        screenText(t.w.p, 3, 1, 31) == "Hit any key to return to system";
    std::fprintf(stderr, "screen %s, %.1f s\n", screen ? "shows it" : "does not show it", t.w.seconds());
    std::exit(exitStatus(end));
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(1),
              "Path/File access error\nCLOCK.DLL not written \\(value 600\\)\nHit any key to return to system\n"
              "screen shows it, 6.0 s");
  EXPECT_EQ(t.w.read("CLOCK.DLL"), " 500 \r\n") << "the old file is whole";
  EXPECT_TRUE(otherFiles(t.w.dir).empty()) << "no half-written copy is left";
}

// At start-up the recovery handler cannot create the file either (a folder
// is in its place): that is reported the same way instead of going on.
TEST(StartUp, ACLOCKDLLThatCannotBeCreatedIsReported) {
  SetupWorld t;
  std::filesystem::create_directory(t.w.dir / "CLOCK.DLL");
  std::FILE* messages = std::tmpfile();
  ASSERT_NE(messages, nullptr);
  t.key(1.0, " ");
  EXPECT_EQ(t.run(messages), ProgramEnd::Failed);
  EXPECT_EQ(exitStatus(ProgramEnd::Failed), 1);
  EXPECT_EQ(readAll(messages),
            "Path/File access error\nCLOCK.DLL not written (value 0)\nHit any key to return to system\n");
  std::fclose(messages);
  EXPECT_EQ(screenText(t.w.p, 2, 1, 31), "CLOCK.DLL not written (value 0)");
  EXPECT_NEAR(t.w.seconds(), 1.0, 0.05) << "waited for the key";
  EXPECT_TRUE(std::filesystem::is_directory(t.w.dir / "CLOCK.DLL"));
  EXPECT_TRUE(otherFiles(t.w.dir).empty());
}

}  // namespace
}  // namespace krav::setup
