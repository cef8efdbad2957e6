// Recorded runs played again. Each run is played live on a host with a timing
// of its own (waits that end late or early, keys that come between the
// program's waits, a sound player that lags), recorded as it goes, and its
// recording replayed on the headless host from a fresh copy of the shipped
// data: the replay must see the same screens in the same order, take every
// key at the same model time, draw the same screenshots, and end with the
// same values, clock and files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/krav.h"
#include "game/startup/startup.h"
#include "host/replay/recorder.h"
#include "host/replay/replay.h"
#include "host/replay/session.h"
#include "platform/key_code.h"
#include "platform/program_end.h"
#include "setup/krav_set.h"
#include "tests/game/mission_run.h"
#include "tests/support/late_host.h"

namespace krav {
namespace {

namespace fs = std::filesystem;
using test::LateHost;

const fs::path kShipped = fs::path(KRAV_SOURCE_DIR) / "data";

// A game folder of the test's own with the shipped data files.
struct Folder {
  fs::path path = test::freshFolder();
  Folder() {
    for (const auto& entry : fs::directory_iterator(kShipped))
      fs::copy_file(entry.path(), path / entry.path().filename(), fs::copy_options::overwrite_existing);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path / name, std::ios::binary) << bytes;
  }
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The shipped records with the last two lines at -1 points, so a game that
// scores nothing still earns a place.
std::string recordsWithRoom() {
  const std::string shipped = readFile(kShipped / "KRAV.REC");
  std::string out;
  std::size_t at = 0;
  for (int line = 0; at < shipped.size(); ++line) {
    const std::size_t end = shipped.find("\r\n", at);
    std::string text = shipped.substr(at, end - at);
    if (line >= 7 && text.size() >= 24) text = text.substr(0, 24) + "    -1";
    out += text + "\r\n";
    at = end + 2;
  }
  return out;
}

// One of the two programs over a platform, and its values as a line.
struct ProgramRun {
  std::unique_ptr<Krav> game;
  std::unique_ptr<setup::KravSet> setup;
  ProgramRun(const std::string& program, Platform& p) {
    if (program == "KRAV") game = std::make_unique<Krav>(p);
    else setup = std::make_unique<setup::KravSet>(p);
  }
  ProgramEnd run(Platform& p) {
    if (game) return runToEnd(p, kGameFailureScreen, [this] { runGameProgram(*game); }, nullptr);
    return runToEnd(p, setup::kSetupFailureScreen, [this] { setup::runSetupProgram(*setup); }, nullptr);
  }
  std::string state() const {
    char text[512];
    if (setup) {
      std::snprintf(text, sizeof text, "speed %g menu %d/%d passes %g phases %d %d", setup->speedCount,
                    setup->menuSelection, setup->menuChoice, setup->passCounter, setup->greenPhase,
                    setup->redPhase);
      return text;
    }
    const FlightState& f = game->flight;
    std::snprintf(text, sizeof text,
                  "lives %g mission %g points %g gravity %g target %g/%g scene %g craft %.9g %.9g %.9g %.9g "
                  "fuel %.9g condition %g",
                  game->game.livesLeft, game->game.missionNumber, game->game.points, game->game.gravityLevel,
                  game->mission.targetSite, game->mission.targetScene, f.currentScene, f.craftX, f.craftY,
                  f.velocityX, f.velocityY, f.fuel, f.craftCondition);
    std::string s = text;
    for (const std::string& line : game->records) s += " | " + line;
    return s;
  }
};

// What a run showed and left.
struct Outcome {
  // Page 0 and its background as the program left them at each wait, every
  // change once, with the model time at which it was first seen.
  std::vector<std::uint64_t> screens;
  std::vector<Nanos> screenTimes;
  std::map<std::string, std::vector<std::uint8_t>> shots;
  std::string state;
  Nanos clock = 0;
  ProgramEnd end = ProgramEnd::Ended;
  std::map<std::string, std::optional<std::string>> files;

  void see(const Platform& p) {
    std::uint64_t h = 1469598103934665603ull ^ static_cast<std::uint64_t>(p.backgroundColour());
    for (const std::uint8_t v : p.page(0)) h = (h ^ v) * 1099511628211ull;
    if (screens.empty() || screens.back() != h) {
      screens.push_back(h);
      screenTimes.push_back(p.clock());
    }
  }
  void shot(const std::string& name, const Frame& frame) {
    std::vector<std::uint8_t> pixels(frame.pixels, frame.pixels + kPagePixels);
    pixels.push_back(static_cast<std::uint8_t>(frame.backgroundColour));
    shots[name] = std::move(pixels);
  }
  void finish(const Platform& p, const ProgramRun& run, const fs::path& folder) {
    state = run.state();
    clock = p.clock();
    for (const RecordedFile& f : recordedFiles(folder)) files[f.name] = f.bytes;
  }
};

// How a player plays a scenario: things to do at host times, and a look at
// the program at every wait.
using Player = std::function<void(LateHost&, ProgramRun&)>;

struct Scenario {
  const char* name;
  const char* program;
  std::string records;  // the player's KRAV.REC; empty: the shipped one
  Player play;
  // What the live run must have done, so that the table covers what it says.
  std::function<void(const ProgramRun&)> check;
};

// The live run, recorded as it goes.
Outcome playLive(const Scenario& s, std::uint32_t seed, std::string& recording) {
  Folder folder;
  if (!s.records.empty()) folder.write("KRAV.REC", s.records);
  LateHost real(seed);
  Session session = Session::recordInto(s.program, [&](std::string_view t) { recording += t; }, folder.path);
  Host& host = session.start(real);
  Outcome out;
  const Platform* seen = nullptr;
  PlatformOptions options = session.platformOptions();
  options.waitEnded = [&, told = options.waitEnded](Nanos clock) {
    told(clock);
    out.see(*seen);
  };
  Platform p(host, options);
  seen = &p;
  real.setShotObserver([&](const std::string& name, const Frame& frame) { out.shot(name, frame); });
  ProgramRun run(s.program, p);
  s.play(real, run);
  out.end = run.run(p);
  session.finish(p);
  out.finish(p, run, folder.path);
  if (s.check) s.check(run);
  return out;
}

// A recording played on the headless host from a fresh copy of the shipped
// data, itself recorded (without shots, which the headless host takes).
Outcome playBack(const std::string& recording, std::string& again, std::optional<Nanos> until = std::nullopt) {
  Folder data;
  const PreparedReplay replay(recording, data.path);
  HeadlessHost host;
  host.setNoteLog(false);
  replay.load(host, 30 * kSecond);
  if (until) host.setTimeLimit(*until);
  RecordingHost recorder(host, [&](std::string_view t) { again += t; });
  Outcome out;
  const Platform* seen = nullptr;
  PlatformOptions options = replay.platformOptions();
  options.waitEnded = [&](Nanos clock) {
    recorder.waitEnded(clock);
    out.see(*seen);
  };
  Platform p(recorder, options);
  seen = &p;
  host.setScriptHandler([&](const ScriptEvent& e, const Frame& frame) {
    if (e.verb == ScriptEvent::Verb::Shot) out.shot(e.text, frame);
  });
  ProgramRun run(replay.program(), p);
  out.end = run.run(p);
  recorder.end(p.clock());
  out.finish(p, run, replay.folder());
  return out;
}

// The event lines of a recording, without its header and its shots.
std::vector<std::string> keyLines(const std::string& recording) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < recording.size()) {
    const std::size_t eol = recording.find('\n', at);
    const std::string line = recording.substr(at, eol - at);
    at = eol == std::string::npos ? recording.size() : eol + 1;
    if (!line.empty() && line[0] != '#' && line.find(" shot ") == std::string::npos) lines.push_back(line);
  }
  return lines;
}

// ---- The players ----------------------------------------------------------------

// The framed panel is on the screen (the briefing, the exit prompt, the records entry).
bool panelShown(const Platform& p) {
  const auto at = [&](int x, int y) { return p.page(0)[static_cast<std::size_t>(y * kScreenWidth + x)]; };
  return at(82, 42) == 3 && at(160, 40) == 15 && at(160, 120) == 8 && at(87, 47) == 1;
}

// An odd reaction time, 0.1 to 2.6 ms after now.
Nanos soon(LateHost& h, std::uint32_t& n) {
  n = n * 1664525u + 1013904223u;
  return h.sinceStart() + 100'000 + static_cast<Nanos>(n % 2'500'000);
}

// Starts a game from the title and answers the mission's briefing.
void startAndBrief(LateHost& real, ProgramRun& run, std::shared_ptr<std::uint32_t> n) {
  auto started = std::make_shared<bool>(false);
  auto briefed = std::make_shared<bool>(false);
  real.setObserver([&run, started, briefed, n](LateHost& h) {
    const Krav& k = *run.game;
    if (!*started && k.backgroundPage == 2) {
      h.press(soon(h, *n), keys::kSpace);
      *started = true;
    } else if (*started && !*briefed && h.waitDeadline() == LateHost::kNever && panelShown(k.p)) {
      h.press(soon(h, *n), keys::kEnter);
      *briefed = true;
    }
  });
}

// Flies the mission's own target with the landing pilot; closes the window
// three seconds after the touch-down.
void flyToTouchDown(LateHost& real, ProgramRun& run) {
  auto n = std::make_shared<std::uint32_t>(11);
  startAndBrief(real, run, n);
  auto pilot = std::make_shared<std::optional<test::LandingPilot>>();
  auto closing = std::make_shared<bool>(false);
  auto shot = std::make_shared<bool>(false);
  run.game->stepSink = [&real, pilot, closing, shot, n](const Krav& k, const char*) {
    if (!*pilot) {
      const int site = static_cast<int>(k.mission.targetSite);
      *pilot = test::LandingPilot(test::Target{k.mission.targetScene == kSurfaceScene ? site : site + 5});
    }
    if (k.game.points > 0) {
      if (!*closing) real.closeAt(real.sinceStart() + 3 * kSecond);
      *closing = true;
      return;
    }
    if (!*shot && (k.flight.currentScene == kSurfaceScene || k.flight.currentScene == kUndergroundScene)) {
      real.screenshot(soon(real, *n), "landing.png");
      *shot = true;
    }
    const KeyCode key = (**pilot)(k);
    if (!key.empty()) real.press(soon(real, *n), key);
  };
}

// No turbine at all: the craft falls; the window is closed two seconds after
// the first attempt is lost, with a screenshot in between.
void fallToACrash(LateHost& real, ProgramRun& run) {
  auto n = std::make_shared<std::uint32_t>(5);
  startAndBrief(real, run, n);
  auto closing = std::make_shared<bool>(false);
  run.game->stepSink = [&real, closing, n](const Krav& k, const char*) {
    if (!*closing && k.game.livesLeft < 3) {
      real.screenshot(soon(real, *n), "crash.png");
      real.closeAt(real.sinceStart() + 2 * kSecond);
      *closing = true;
    }
  };
}

// Keys of a script at their times, each a little off.
void scripted(LateHost& real, const char* script) {
  std::string error;
  const auto events = parseKeyScript(script, error);
  ASSERT_TRUE(events) << error;
  std::uint32_t n = 3;
  for (const ScriptEvent& e : *events) {
    n = n * 1664525u + 1013904223u;
    const Nanos at = e.time + static_cast<Nanos>(n % 3'000'000);
    if (e.verb == ScriptEvent::Verb::Key) real.press(at, e.key);
    if (e.verb == ScriptEvent::Verb::Text)
      for (std::size_t i = 0; i < e.text.size(); ++i) real.press(at + static_cast<Nanos>(i) * 40 * kMillisecond, KeyCode(e.text[i]));
    if (e.verb == ScriptEvent::Verb::Shot) real.screenshot(at, e.text);
    if (e.verb == ScriptEvent::Verb::Quit) real.closeAt(at);
  }
}

const Scenario kScenarios[] = {
    {"a flight to a touch-down", "KRAV", "", flyToTouchDown,
     [](const ProgramRun& r) { EXPECT_GT(r.game->game.points, 0) << "the pilot touched down"; }},
    {"a crash", "KRAV", "", fallToACrash,
     [](const ProgramRun& r) { EXPECT_EQ(r.game->game.livesLeft, 2) << "one attempt lost"; }},
    // The game is given up at once (the exit prompt's S), which earns a
    // place; the name is typed with mistakes and mended.
    {"a records entry with edits", "KRAV", recordsWithRoom(),
     [](LateHost& real, ProgramRun&) {
       scripted(real,
                "9 key SPACE\n13 key ESC\n16 key ESC\n17.5 key S\n21 shot congratulation.png\n"
                "24 text PILOTX\n25 key BACKSPACE\n25.5 key HOME\n25.7 key DELETE\n26 text Z\n"
                "26.5 key END\n26.7 text O\n27 shot name.png\n27.5 key ENTER\n33 shot records.png\n36 quit\n");
     },
     [](const ProgramRun& r) {
       // Typing overwrites: HOME, DELETE and Z make ILOT into ZLOT.
       EXPECT_EQ(r.game->records[7].substr(0, 11), "ZLOTO------") << "the mended name is in the table";
     }},
    // Faster and slower on the speed screen, then SAIR through the menu,
    // which stores the calibration and ends the program. The clock passes
    // midnight on the way.
    {"a calibration in KRAV-SET", "KRAV-SET", "",
     [](LateHost& real, ProgramRun&) {
       scripted(real,
                "2 key V\n4 key +\n4.5 key +\n5 key +\n6 key -\n8 shot speed.png\n9 key ENTER\n"
                "16 shot menu.png\n17 key DOWN\n17.5 key DOWN\n18 key ENTER\n");
     },
     [](const ProgramRun& r) { EXPECT_NE(r.setup->speedCount, 10000) << "the calibration changed"; }},
};

TEST(Replay, ARecordedRunPlaysAgainScreenForScreenKeyForKeyAndEndsTheSame) {
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.name);
    std::string recording, again;
    const Outcome live = playLive(s, 17, recording);
    ASSERT_FALSE(live.shots.empty()) << "the scenario takes a screenshot";
    const Outcome replay = playBack(recording, again);
    EXPECT_EQ(keyLines(again), keyLines(recording)) << "every key taken at the same model time";
    EXPECT_GT(live.screens.size(), 20u);
    EXPECT_EQ(replay.screens, live.screens) << "the same screens in the same order";
    EXPECT_EQ(replay.shots, live.shots) << "every screenshot the same picture";
    EXPECT_EQ(replay.state, live.state);
    EXPECT_EQ(replay.clock, live.clock);
    EXPECT_EQ(replay.end, live.end);
    EXPECT_EQ(replay.files, live.files) << "KRAV.REC and CLOCK.DLL written the same";
  }
}

// In real time, through a real host: the replay keeps pace with the host's
// clock, shows what the headless replay shows, and the player's keys do
// nothing, except Esc, which stops it.
TEST(Replay, InRealTimeThePlayersKeysDoNothingButEscStopsIt) {
  std::string recording, again;
  playLive(kScenarios[2], 29, recording);
  const Outcome headless = playBack(recording, again);
  const auto inRealTime = [&](LateHost& real, Outcome& out) {
    Folder data;
    const PreparedReplay replay(recording, data.path);
    ReplayHost host(real, replay);
    const Platform* seen = nullptr;
    PlatformOptions options = replay.platformOptions();
    options.waitEnded = [&](Nanos) { out.see(*seen); };
    Platform p(host, options);
    seen = &p;
    ProgramRun run(replay.program(), p);
    out.end = run.run(p);
    out.finish(p, run, replay.folder());
  };
  LateHost real(31);
  for (int i = 0; i < 40; ++i)
    real.press(i * 777 * kMillisecond, i % 4 == 0 ? keys::kSpace : i % 4 == 1 ? KeyCode("x") : i % 4 == 2 ? keys::kUp : keys::kEnter);
  Outcome paced;
  inRealTime(real, paced);
  EXPECT_EQ(paced.screens, headless.screens);
  EXPECT_EQ(paced.state, headless.state);
  EXPECT_EQ(paced.clock, headless.clock);
  EXPECT_EQ(paced.files, headless.files);
  EXPECT_GE(real.sinceStart(), paced.clock) << "it took its time";
  EXPECT_LT(real.sinceStart(), paced.clock + kSecond);

  LateHost stopped(37);
  stopped.press(10 * kSecond, keys::kEscape);
  Outcome cut;
  inRealTime(stopped, cut);
  EXPECT_EQ(cut.end, ProgramEnd::Closed);
  EXPECT_NEAR(static_cast<double>(stopped.sinceStart()) / kSecond, 10, 0.1);
  EXPECT_LT(cut.clock, 10'100 * kMillisecond);
}

// A program killed while it recorded leaves its recording up to the last
// line written: that part plays as the whole recording does, up to its last
// event.
TEST(Replay, ARecordingCutShortPlaysAsTheWholeOneUpToItsLastEvent) {
  std::string recording, again;
  playLive(kScenarios[0], 23, recording);
  std::size_t cut = recording.size() * 3 / 5;
  while (recording[cut - 1] == '\n' || recording[cut] == '\n') ++cut;  // in the middle of a line
  const std::string killed = recording.substr(0, cut);
  std::string error;
  const auto read = readRecording(killed, error);
  ASSERT_TRUE(read) << error;
  ASSERT_GT(read->events.size(), 10u);
  EXPECT_FALSE(read->end);
  const Nanos last = lastEventTime(read->events);
  const Outcome whole = playBack(recording, again, last);
  const Outcome cutShort = playBack(killed, again, last);
  EXPECT_EQ(cutShort.screens, whole.screens);
  EXPECT_EQ(cutShort.state, whole.state);
  EXPECT_EQ(cutShort.clock, whole.clock);
}

// The recording's file holds every key as soon as the program has taken it,
// so a killed game leaves it behind; the end comes when the run is over.
TEST(Replay, TheRecordingIsOnDiskAsTheGameGoes) {
  Folder folder;
  const fs::path file = folder.path / "game.rec";
  LateHost real(3);
  Session session = Session::prepare("KRAV", file.string(), "", folder.path);
  Host& host = session.start(real);
  Platform p(host, session.platformOptions());
  ProgramRun run("KRAV", p);
  auto n = std::make_shared<std::uint32_t>(1);
  startAndBrief(real, run, n);
  std::optional<Recording> onDisk;
  run.game->stepSink = [&](const Krav&, const char*) {
    if (onDisk) return;
    std::string error;
    onDisk = readRecording(readFile(file), error);
    ASSERT_TRUE(onDisk) << error;
    real.closeAt(real.sinceStart());
  };
  run.run(p);
  session.finish(p);
  ASSERT_TRUE(onDisk);
  ASSERT_EQ(onDisk->events.size(), 2u) << "the space bar and Enter, taken before the flight began";
  EXPECT_EQ(onDisk->events[0].key, keys::kSpace);
  EXPECT_EQ(onDisk->events[1].key, keys::kEnter);
  EXPECT_FALSE(onDisk->end);
  std::string error;
  const auto atEnd = readRecording(readFile(file), error);
  ASSERT_TRUE(atEnd) << error;
  EXPECT_EQ(atEnd->end, p.clock());
  EXPECT_EQ(atEnd->events.back().verb, ScriptEvent::Verb::Quit);
}

}  // namespace
}  // namespace krav
