// kravtool run for KRAV as its users run it: a child process with a key
// script over a folder of data files, checked by its shots, state lines,
// step lines, notes, messages and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/game_world.h"
#include "tests/support/child_process.h"

namespace krav {
namespace {

namespace fs = std::filesystem;

using test::linesOf;
using test::shellQuoted;

// The game's data in `dir` of a world; the tool's files in its subfolder out/.
struct KravRun : test::GameWorld {
  KravRun() {
    writeGameData(10000);
    fs::create_directory(dir / "out");
  }
  fs::path out(const std::string& name) const { return dir / "out" / name; }
  struct Result {
    int status;
    std::string err;
  };
  Result run(const std::string& script, const std::vector<std::string>& more = {}) const {
    std::ofstream(out("script.txt"), std::ios::binary) << script;
    std::string command = shellQuoted(KRAVTOOL_PATH) + " run --dir " + shellQuoted(dir.string()) + " --keys " +
                          shellQuoted(out("script.txt").string()) + " --shots " + shellQuoted((dir / "out").string()) +
                          " --state " + shellQuoted(out("state.jsonl").string()) + " --notes " +
                          shellQuoted(out("notes.txt").string());
    for (const auto& a : more) command += " " + shellQuoted(a);
    command += " >/dev/null 2>" + shellQuoted(out("stderr").string()) + " </dev/null";
    const int raw = std::system(command.c_str());
    std::ifstream err(out("stderr"), std::ios::binary);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(std::istreambuf_iterator<char>(err), {})};
  }
  std::string file(const std::string& name) const {
    std::ifstream in(out(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST(KravRun, ShotsOfTheTitleTheRecordsAndATutorialPageStateLinesNotesAndTheExit) {
  KravRun r;
  const auto result = r.run(
      "5 shot title.png\n5 state\n"
      "19.5 shot records.txt\n19.5 state\n"
      "27 shot page1.txt\n27 state\n"
      "30 key ESC\n"         // closes the panel: the title follows
      "36 key ESC\n"         // on the title: the exit prompt
      "39 key S\n"
      "41 state\n");  // never taken: the program has ended
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_GT(fs::file_size(r.out("title.png")), 100u);
  // The records panel and the craft of the first tutorial page, as picture text.
  const std::string records = r.file("records.txt"), page = r.file("page1.txt");
  ASSERT_EQ(records.size(), 200u * 322);
  ASSERT_EQ(page.size(), 200u * 322);
  auto letter = [](const std::string& picture, int x, int y) { return picture[static_cast<std::size_t>(y * 322 + x)]; };
  EXPECT_EQ(letter(records, 87, 47), 'B') << "the panel's blue inside";
  EXPECT_EQ(letter(records, 81, 41), 'D') << "its band";
  EXPECT_EQ(letter(page, 87, 47), 'B');
  EXPECT_NE(page.substr(75 * 322 + 140, 40), records.substr(75 * 322 + 140, 40)) << "the craft under the captions";

  const auto state = linesOf(r.file("state.jsonl"));
  ASSERT_EQ(state.size(), 3u);
  EXPECT_EQ(state[0].rfind("{\"t\":5.000000,\"attractIndex\":0,\"backgroundPage\":2,\"craftState\":0,\"speedFactor\":100,", 0), 0u)
      << state[0];
  EXPECT_NE(state[1].find("\"attractIndex\":1,"), std::string::npos) << state[1];
  EXPECT_NE(state[2].find("\"attractIndex\":2,"), std::string::npos) << state[2];
  EXPECT_NE(state[0].find("\"records\":[\"ANA-------- 3     4      1500\",\"BETO------  2     2       900\","),
            std::string::npos)
      << state[0];
  EXPECT_NE(state[0].find("\"IARA------  1     2        10\"]}"), std::string::npos) << state[0];

  // The records panel's opening tune starts with an eighth of O6 C.
  EXPECT_NE(r.file("notes.txt").find(" tone 4186 0.477273"), std::string::npos);
}

TEST(KravRun, AFailureShowsItsMessageAndEndsWithStatusOne) {
  KravRun r;
  fs::remove(r.dir / "KRAV-PD.txt");
  const auto result = r.run("1 state\n3 key x\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "File not found\nHit any key to return to system\n");
}

TEST(KravRun, ARunThatTheTimeLimitEndsEndsWithStatusZero) {
  KravRun r;
  const auto result = r.run("2 state\n", {"--until", "20"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(linesOf(r.file("state.jsonl")).size(), 1u);
}

TEST(KravRunSteps, OneLinePerFlightStepWithTheKeyActedOnAndTheFlightInTheStateLine) {
  // The tool over the shipped data: a game, the briefing closed, an up
  // arrow, a state line in the flight.
  test::GameWorld w;
  for (const auto& entry : fs::directory_iterator(fs::path(KRAV_SOURCE_DIR) / "data"))
    fs::copy_file(entry.path(), w.dir / entry.path().filename(), fs::copy_options::overwrite_existing);
  w.write("script.txt", "2 key SPACE\n7 key ENTER\n10 key UP\n10.5 key x\n11 state\n");
  const fs::path steps = w.dir / "steps.jsonl", state = w.dir / "state.jsonl";
  const std::string command = std::string(KRAVTOOL_PATH) + " run --dir '" + w.dir.string() + "' --keys '" +
                              (w.dir / "script.txt").string() + "' --until 12 --steps '" + steps.string() +
                              "' --state '" + state.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(steps);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), 100u);
  EXPECT_EQ(lines[0].rfind("{\"t\":", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(",\"step\":1,\"scene\":4,\"key\":null,\"craftX\":150,\"craftY\":1,"), std::string::npos)
      << lines[0];
  for (const char* field : {"\"velocityX\":", "\"velocityY\":", "\"fuel\":285", "\"craftCondition\":0",
                            "\"craftState\":", "\"hitThisStep\":0"})
    EXPECT_NE(lines[0].find(field), std::string::npos) << field;
  EXPECT_NE(lines[1].find("\"step\":2,"), std::string::npos);
  // The up arrow is acted on once, and the "x" is no key of the flight.
  const auto up = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("\"key\":\"UP\"") != std::string::npos;
  });
  EXPECT_EQ(up, 1);
  const auto named = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("\"key\":null") == std::string::npos;
  });
  EXPECT_EQ(named, 1);
  std::ifstream st(state);
  std::string line;
  std::getline(st, line);
  for (const char* field : {"\"currentScene\":4", "\"chosenSite\":1", "\"fuel\":284", "\"stuckSteps\":",
                            "\"speedAlarmOn\":0", "\"craftRect\":{", "\"accelLevel\":[0,1,0]",
                            "\"speedLevel\":[1,1,1]", "\"mainLiftAccel\":0.2", "\"maxLiftSpeed\":2",
                            "\"livesLeft\":3", "\"targetScene\":", "\"asteroids\":[{"})
    EXPECT_NE(line.find(field), std::string::npos) << field << " in " << line;
}

}  // namespace
}  // namespace krav
