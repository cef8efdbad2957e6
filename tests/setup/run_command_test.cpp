// kravtool run --setup as its users run it: a child process with a key
// script in a temporary folder, checked by the files it writes, what it
// prints and its exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/world.h"

namespace {

namespace fs = std::filesystem;

using krav::test::linesOf;
using krav::test::readFile;
using krav::test::ToolRun;

// Each test gets its own fixture object, and with it a new folder that holds the scripts, the game
// folders and the output files. A test first lays out that folder, then starts the tool through
// `run`, which returns once there is a status and stderr text to check. Files are read only after
// that, so they show what the finished process left behind. Nothing passes from one test to
// another, but the runs inside a single test share the folder.
struct RunCommand : ::testing::Test {
  fs::path dir = krav::test::freshFolder();
  ~RunCommand() override { fs::remove_all(dir); }
  fs::path at(const std::string& name) const { return dir / name; }
  // Binary mode keeps the bytes as given. The stream is a temporary, so the file is flushed and
  // closed by the end of the statement, before a child process can read it.
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(at(name), std::ios::binary) << text;
  }
  // Takes the list by value because the subcommand is inserted in front; callers pass only the
  // options.
  ToolRun run(std::vector<std::string> args) const {
    args.insert(args.begin(), "run");
    return krav::test::runProgram(KRAVTOOL_PATH, args, dir);
  }
};

TEST_F(RunCommand, RunsTheSetupProgramWithShotsAndStateLines) {
  fs::create_directory(at("game"));
  fs::create_directory(at("shots"));
  // The times leave room for the menu's one-second confirmation: V at 1 opens the calibration at
  // about 2, so the presses at 2.5, 2.6 and 2.7 reach it and are done before the state at 3. ESC
  // at 4 brings the goodbye window at about 5, which is still up at 5.5.
  write("script.txt",
        "# into the calibration, three times -, back, out\n"
        "0.5 state\n"
        "0.6 shot menu.png\n"
        "1 key V\n"
        "2.5 key - x3 every 0.1\n"
        "3 state\n"
        "3.1 shot calibration.txt\n"
        "3.5 key ENTER\n"
        "4 key ESC\n"
        "5.5 state\n");
  const ToolRun r = run({"--setup", "--dir", at("game").string(), "--keys", at("script.txt").string(), "--shots",
                         at("shots").string(), "--state", at("state.jsonl").string(), "--notes",
                         at("notes.txt").string(), "--steps", at("steps.jsonl").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // No file exists at the start, so the count begins at 0 and three presses of 100 each make 300.
  EXPECT_EQ(readFile(at("game") / "CLOCK.DLL"), " 300 \r\n");

  const auto state = linesOf(readFile(at("state.jsonl")));
  // One line for each `state` event; the indexing below relies on it.
  ASSERT_EQ(state.size(), 3u);
  // Compared whole, which also pins the field order and the six decimals of the time. The later
  // lines are searched only for the parts that matter.
  EXPECT_EQ(state[0],
            "{\"t\":0.500000,\"speedCount\":0,\"menuSelection\":1,\"menuChoice\":0,\"passCounter\":0,"
            "\"greenPhase\":0,\"redPhase\":0,\"currentWindow\":{\"left\":11,\"top\":8,\"width\":18,\"height\":6,"
            "\"title\":\"M E N U\"}}");
  EXPECT_NE(state[1].find("\"speedCount\":300,"), std::string::npos) << state[1];
  EXPECT_NE(state[1].find("\"menuChoice\":1,"), std::string::npos) << state[1];
  EXPECT_NE(state[1].find("\"currentWindow\":{\"left\":3,\"top\":5,\"width\":34,\"height\":12,\"title\":\"VELOCIDADE\"}"),
            std::string::npos)
      << state[1];
  EXPECT_NE(state[2].find("\"title\":\"SAIR\""), std::string::npos) << state[2];

  const std::string png = readFile(at("shots") / "menu.png");
  // Must stop here on a short file, since `substr(1, 3)` throws when the start lies past the end.
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  const std::string picture = readFile(at("shots") / "calibration.txt");
  // 200 pixel lines of 320 letters, each ended by CR LF: 200 * 322 = 64400 bytes.
  ASSERT_EQ(picture.size(), 200u * 322u);
  // Row 1 of the text grid, its first eight pixel lines, holds the title
  // window's top line in blue (B) and nothing else.
  const std::string row1 = picture.substr(0, 8 * 322);
  // Both checks are needed: the next one alone would also pass for a row with no line drawn in it.
  EXPECT_NE(row1.find('B'), std::string::npos);
  EXPECT_EQ(row1.find_first_not_of("AB\r\n"), std::string::npos);
  EXPECT_EQ(readFile(at("notes.txt")), "") << "the setup program plays no music";
  EXPECT_TRUE(fs::exists(at("steps.jsonl")));
  EXPECT_EQ(readFile(at("steps.jsonl")), "") << "and has no flight steps";
}

TEST_F(RunCommand, ExitStatuses) {
  fs::create_directory(at("game"));
  fs::create_directory(at("blocked"));
  fs::create_directory(at("blocked") / "CLOCK.DLL");  // a folder where the file belongs
  write("good.txt", "0.5 key ESC\n");
  // The first line is valid, so the message has to name the second.
  write("bad.txt", "0.5 key ESC\n1 jump\n");
  write("failing.txt", "1 key SPACE\n");
  // Status 0 covers a normal end and a script or time limit that runs out, 1 a failure of the
  // program itself, 2 a script or command line that is refused.
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;  // a part of what it prints on stderr
  } cases[] = {
      {"the program ends", {"--setup", "--dir", at("game").string(), "--keys", at("good.txt").string()}, 0, ""},
      {"the script runs out", {"--setup", "--dir", at("game").string(), "--until", "2"}, 0, ""},
      {"its failure path", {"--setup", "--dir", at("blocked").string(), "--keys", at("failing.txt").string()}, 1,
       "CLOCK.DLL not written (value 0)\nHit any key to return to system\n"},
      {"a bad script", {"--setup", "--dir", at("game").string(), "--keys", at("bad.txt").string()}, 2, "line 2"},
      {"a missing script", {"--setup", "--keys", at("none.txt").string()}, 2, "none.txt"},
      {"a bad option", {"--setup", "--fast"}, 2, "usage"},
      {"a bad time", {"--setup", "--until", "soon"}, 2, "usage"},
      {"the game without its data files", {"--dir", at("game").string()}, 1,
       "File not found\nHit any key to return to system\n"},
  };
  // The cases run in order on the same `game` folder, so later ones find the CLOCK.DLL left by
  // earlier ones.
  for (const auto& c : cases) {
    const ToolRun r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
  }
}

// Without --until the run ends some time after the script's last event,
// even in the menu's busy poll, which never waits for a key.
TEST_F(RunCommand, EndsAfterTheScriptWhenTheProgramDoesNot) {
  fs::create_directory(at("game"));
  write("script.txt", "1 key V\n");
  const ToolRun r = run({"--setup", "--dir", at("game").string(), "--keys", at("script.txt").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  // The file was created at start-up, and the script has no key that raises the count.
  EXPECT_EQ(readFile(at("game") / "CLOCK.DLL"), " 0 \r\n");
}

}  // namespace
