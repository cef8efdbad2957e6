// kravtool run: runs one of the programs on the headless host in a folder,
// with keys from a script, shots of page 0 and lines of the program's values
// taken at virtual times, and the notes its player took. A program is plugged
// in as a Runnable: its body over the platform and its state line.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "game/krav.h"
#include "game/startup/startup.h"
#include "programs/folder_lock.h"
#include "programs/programs.h"
#include "host/headless/headless_host.h"
#include "host/headless/key_script.h"
#include "host/replay/replay.h"
#include "image/image.h"
#include "platform/cp850.h"
#include "platform/platform.h"
#include "platform/program_end.h"
#include "programs/exit_codes.h"
#include "setup/krav_set.h"
#include "tools/kravtool/commands.h"

namespace krav::tool {
namespace {

namespace fs = std::filesystem;

// Turns the parsed options into one run of KRAV or KRAV-SET in virtual time. Input is settled
// first: a key script is parsed into events, or a recording is prepared as a replay that also
// decides which program runs. Then the host gets its events and time limit, the platform is built
// on the host and the program on the platform. While the program runs, script events call back for
// shots and state lines, and a step sink writes flight steps; the notes are written after the end.
// File errors travel as exceptions up to the command's entry, which turns them into an exit
// status.
constexpr int kExitFailure = exit_code::kFailure;
// Returned when the request itself cannot be run: an unreadable or malformed script, a recording
// of the other program, a missing folder. A folder that is already locked and files that cannot be
// written give kExitFailure instead.
constexpr int kExitUsage = exit_code::kUsage;
// Without --until the run ends this long after the script's last event:
// both programs wait in loops that never run out of things to do.
constexpr Nanos kScriptGrace = 30 * kSecond;

using options::Value;

// The names are the keys that runOptions looks up, so a row renamed here must be renamed there
// too.
const options::Row kRunRows[] = {
    options::flag("setup", "run KRAV-SET instead of KRAV"),
    options::text("dir", "DIR", "the game folder (default: the current one)"),
    options::text("keys", "SCRIPT", "the key script"),
    options::number("until", "SECONDS", 0, 1e9, "end the run at this virtual time"),
    options::text("shots", "DIR", "the folder for the script's shots"),
    options::text("state", "FILE", "the script's state lines"),
    options::text("steps", "FILE", "one line per flight step"),
    options::text("notes", "FILE", "the notes the player took"),
};

// A file or folder of the run could not be written or read.
class RunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An empty optional means the option was not given, which matters later: without a path the
// matching OutFile stays closed and swallows its lines, and without a time the limit comes from
// the script.
struct RunOptions {
  bool setup = false;
  fs::path dir = ".";
  std::optional<fs::path> keys;
  std::optional<double> until;
  fs::path shots = ".";
  std::optional<fs::path> state, steps, notes;
};

// A program that kravtool runs: the program made over the platform, and its
// values as JSON members.
struct Runnable {
  // Owns the objects that the two functions below reach through raw pointers, so neither may be
  // called once this is gone.
  std::unique_ptr<ProgramInstance> program;
  // Its program-wide values as JSON members ("name":value,...), named as the
  // program names them.
  std::function<std::string()> stateFields;
  // Programs with flight steps take a sink for one JSON line per step.
  std::function<void(std::function<void(const std::string&)>)> setStepSink;
};

// ---- JSON ------------------------------------------------------------------

std::string jsonNumber(double value) {
  // JSON has no notation for infinity or NaN.
  if (!std::isfinite(value)) return "null";
  char text[40];
  // Whole values print without point or exponent, so 3.0 gives 3 and 250000 stays 250000. Others
  // get nine significant digits, enough to tell any two floats apart. From 1e15 up the exponent
  // form takes over, which keeps the text well inside the buffer.
  if (value == std::floor(value) && std::fabs(value) < 1e15)
    std::snprintf(text, sizeof text, "%.0f", value);
  else
    std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// A code page 850 text as a JSON string.
std::string jsonText(std::string_view cp850Text) {
  std::string out = "\"";
  // Conversion comes before escaping. The bytes of a multi-byte UTF-8 character are all 0x80 or
  // higher, so none is mistaken for a quote, a backslash or a control character; the unsigned cast
  // keeps them from comparing as negative, hence below 0x20.
  for (const char c : utf8FromCp850(cp850Text)) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Returns members without the outer braces or a trailing comma, because run() puts the time in
// front and closes the object.
std::string setupStateFields(const setup::KravSet& s) {
  const setup::WindowGeometry& w = s.currentWindow;
  return "\"speedCount\":" + jsonNumber(s.speedCount) + ",\"menuSelection\":" + jsonNumber(s.menuSelection) +
         ",\"menuChoice\":" + jsonNumber(s.menuChoice) + ",\"passCounter\":" + jsonNumber(s.passCounter) +
         ",\"greenPhase\":" + jsonNumber(s.greenPhase) + ",\"redPhase\":" + jsonNumber(s.redPhase) +
         ",\"currentWindow\":{\"left\":" + jsonNumber(w.left) + ",\"top\":" + jsonNumber(w.top) +
         ",\"width\":" + jsonNumber(w.width) + ",\"height\":" + jsonNumber(w.height) +
         ",\"title\":" + jsonText(w.title) + "}";
}

std::string rectFields(const DirtyRect& r) {
  return "{\"x1\":" + jsonNumber(r.x1) + ",\"y1\":" + jsonNumber(r.y1) + ",\"x2\":" + jsonNumber(r.x2) +
         ",\"y2\":" + jsonNumber(r.y2) + "}";
}

// Each element passes through float, and an empty array gives [].
template <class Array>
std::string numberList(const Array& values) {
  std::string out;
  for (const float v : values) out += (out.empty() ? "" : ",") + jsonNumber(v);
  return "[" + out + "]";
}

// The flight's values, the asteroids, the zone being flown, the turbine
// settings and the thrust figures.
std::string flightStateFields(const Krav& k) {
  const FlightState& f = k.flight;
  std::string asteroids;
  // The comma goes in front of every asteroid but the first, so no asteroids at all still leaves a
  // valid empty list.
  for (const Asteroid& a : k.asteroids)
    asteroids += std::string(asteroids.empty() ? "" : ",") + "{\"x\":" + jsonNumber(a.x) + ",\"y\":" +
                 jsonNumber(a.y) + ",\"vx\":" + jsonNumber(a.vx) + ",\"vy\":" + jsonNumber(a.vy) +
                 ",\"size\":" + jsonNumber(a.size) + ",\"prevX\":" + jsonNumber(a.prevX) +
                 ",\"prevY\":" + jsonNumber(a.prevY) + ",\"rect\":" + rectFields(a.rect) + "}";
  const ThrustParameters& t = k.thrust;
  return "\"currentScene\":" + jsonNumber(f.currentScene) + ",\"craftX\":" + jsonNumber(f.craftX) +
         ",\"craftY\":" + jsonNumber(f.craftY) + ",\"prevX\":" + jsonNumber(f.prevX) +
         ",\"prevY\":" + jsonNumber(f.prevY) + ",\"velocityX\":" + jsonNumber(f.velocityX) +
         ",\"velocityY\":" + jsonNumber(f.velocityY) + ",\"fuel\":" + jsonNumber(f.fuel) +
         ",\"fuelRate\":" + jsonNumber(f.fuelRate) + ",\"craftCondition\":" + jsonNumber(f.craftCondition) +
         ",\"hitThisStep\":" + jsonNumber(f.hitThisStep) + ",\"sceneExit\":" + jsonNumber(f.sceneExit) +
         ",\"flameTimer\":" + jsonNumber(f.flameTimer) + ",\"speedAlarmOn\":" + jsonNumber(f.speedAlarmOn) +
         ",\"stuckSteps\":" + jsonNumber(f.stuckSteps) + ",\"lowFuelTicks\":" + jsonNumber(f.lowFuelTicks) +
         ",\"explosionFrame\":" + jsonNumber(f.explosionFrame) + ",\"craftRect\":" + rectFields(f.craftRect) +
         ",\"chosenSite\":" + jsonNumber(f.chosenSite) + ",\"asteroids\":[" + asteroids + "]" +
         ",\"zone\":{\"left\":" + jsonNumber(k.zone.left) + ",\"right\":" + jsonNumber(k.zone.right) +
         ",\"y\":" + jsonNumber(k.zone.y) + "},\"siteOutline\":" + jsonText(k.siteOutline) +
         ",\"accelLevel\":" + numberList(k.turbines.accelLevel) +
         ",\"speedLevel\":" + numberList(k.turbines.speedLevel) +
         ",\"maxSideSpeed\":" + jsonNumber(t.maxSideSpeed) + ",\"sideAccel\":" + jsonNumber(t.sideAccel) +
         ",\"maxLiftSpeed\":" + jsonNumber(t.maxLiftSpeed) + ",\"mainLiftAccel\":" + jsonNumber(t.mainLiftAccel) +
         ",\"fineLiftAccel\":" + jsonNumber(t.fineLiftAccel);
}

// The flight's members are spliced into the same object as these, so a name added here must not
// already occur in flightStateFields.
std::string kravStateFields(const Krav& k) {
  std::string records;
  for (const std::string& line : k.records) records += (records.empty() ? "" : ",") + jsonText(line);
  const GameState& g = k.game;
  const Mission& m = k.mission;
  return "\"attractIndex\":" + jsonNumber(k.attractIndex) + ",\"backgroundPage\":" + jsonNumber(k.backgroundPage) +
         ",\"craftState\":" + jsonNumber(k.craftState) + ",\"speedFactor\":" + jsonNumber(k.speedFactor) +
         ",\"livesLeft\":" + jsonNumber(g.livesLeft) + ",\"missionNumber\":" + jsonNumber(g.missionNumber) +
         ",\"points\":" + jsonNumber(g.points) + ",\"milestonePoints\":" + jsonNumber(g.milestonePoints) +
         ",\"gravityLevel\":" + jsonNumber(g.gravityLevel) + ",\"gravityStep\":" + jsonNumber(g.gravityStep) +
         ",\"targetSite\":" + jsonNumber(m.targetSite) + ",\"targetScene\":" + jsonNumber(m.targetScene) +
         ",\"pending\":" + jsonNumber(m.pending) + "," + flightStateFields(k) + ",\"records\":[" + records + "]";
}

// One flight step: the line of kravtool run --steps, without its step number.
std::string stepFields(const Krav& k, const char* key) {
  const FlightState& f = k.flight;
  // A null key is written as JSON null. Other keys go between the quotes as they are, without the
  // escaping of jsonText.
  return "\"scene\":" + jsonNumber(f.currentScene) + ",\"key\":" + (key ? "\"" + std::string(key) + "\"" : "null") +
         ",\"craftX\":" + jsonNumber(f.craftX) + ",\"craftY\":" + jsonNumber(f.craftY) +
         ",\"velocityX\":" + jsonNumber(f.velocityX) + ",\"velocityY\":" + jsonNumber(f.velocityY) +
         ",\"fuel\":" + jsonNumber(f.fuel) + ",\"craftCondition\":" + jsonNumber(f.craftCondition) +
         ",\"craftState\":" + jsonNumber(k.craftState) + ",\"hitThisStep\":" + jsonNumber(f.hitThisStep);
}

// ---- The programs --------------------------------------------------------------

Runnable makeProgram(const ProgramDescription& description, Platform& p) {
  Runnable r{description.make(p), {}, {}};
  // Which program was made is read from the instance itself. For KRAV-SET setStepSink stays empty,
  // and run() tests for that before using it.
  if (setup::KravSet* s = r.program->setup()) {
    r.stateFields = [s] { return setupStateFields(*s); };
    return r;
  }
  // Stays valid when the Runnable is returned or moved, since only the owning pointer moves and
  // not the program.
  Krav* k = r.program->game();
  r.stateFields = [k] { return kravStateFields(*k); };
  r.setStepSink = [k, &p](std::function<void(const std::string&)> sink) {
    // Shared because std::function may copy the closure: all copies must advance one counter. Each
    // call of setStepSink starts a new count.
    auto count = std::make_shared<std::uint64_t>(0);
    k->stepSink = [sink = std::move(sink), count, &p](const Krav& game, const char* key) {
      char head[64];
      // Opens the object that the sink call below closes. The first step at 1.5 s starts with
      // {"t":1.500000,"step":1, as the counter is raised before it is printed.
      std::snprintf(head, sizeof head, "{\"t\":%.6f,\"step\":%llu,",
                    static_cast<double>(p.clock()) / static_cast<double>(kSecond),
                    static_cast<unsigned long long>(++*count));
      sink(head + stepFields(game, key) + "}");
    };
  };
  return r;
}

// ---- Files of the run ------------------------------------------------------------

struct OutFile {
  // Null means no file was asked for; line() and close() then do nothing, so callers need not
  // check.
  std::FILE* file = nullptr;
  fs::path path;
  OutFile() = default;
  // A copy would close the same stream a second time.
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  // Covers the way out through an exception, where a failed close goes unreported. The normal path
  // calls close(), which does report it.
  ~OutFile() {
    if (file) std::fclose(file);
  }
  void open(const fs::path& where) {
    path = where;
    file = std::fopen(where.c_str(), "wb");
    if (!file) throw RunError("cannot write " + where.string() + ": " + std::strerror(errno));
  }
  void line(const std::string& text) {
    if (!file) return;
    // Flushing after each line makes a full disk show up at the line that hit it, and leaves the
    // lines so far in the file if the run breaks off.
    if (std::fputs(text.c_str(), file) < 0 || std::fputc('\n', file) == EOF || std::fflush(file) != 0)
      throw RunError("cannot write " + path.string() + ": " + std::strerror(errno));
  }
  void close() {
    if (file && std::fclose(file) != 0) {
      // After fclose the stream is gone even if it failed, so the pointer is cleared before the
      // throw; otherwise the destructor would close it again.
      file = nullptr;
      throw RunError("cannot write " + path.string() + ": " + std::strerror(errno));
    }
    file = nullptr;
  }
};

void writeShot(const fs::path& path, const Frame& frame) {
  try {
    image::writeShot(path, frame);
  } catch (const image::ImageError& e) {
    // Keeps the message but gives shots the same error type as the run's other files.
    throw RunError(e.what());
  }
}

std::string noteLine(const LoggedNote& note) {
  char text[96];
  const double start = static_cast<double>(note.start) / static_cast<double>(kSecond);
  // A frequency of zero or less is a rest. A tone of 440.2 Hz taken at 1.5 s for a quarter second
  // reads "1.500000 tone 440 0.250000".
  if (note.entry.frequency > 0)
    std::snprintf(text, sizeof text, "%.6f tone %ld %.6f", start, std::lround(note.entry.frequency),
                  note.entry.seconds);
  else
    std::snprintf(text, sizeof text, "%.6f rest %.6f", start, note.entry.seconds);
  return text;
}

RunOptions runOptions(const options::Parsed& args) {
  RunOptions o;
  o.setup = args.has("setup");
  if (auto v = args.last("dir")) o.dir = *v;
  if (auto v = args.last("keys")) o.keys = *v;
  // Converted without a check of its own; the range of 0 to 1e9 stands in the option's row.
  if (auto v = args.last("until")) o.until = std::strtod(v->c_str(), nullptr);
  if (auto v = args.last("shots")) o.shots = *v;
  if (auto v = args.last("state")) o.state = *v;
  if (auto v = args.last("steps")) o.steps = *v;
  if (auto v = args.last("notes")) o.notes = *v;
  return o;
}

// Takes the options by value because a recording may change which program is run.
int run(RunOptions o) {
  std::vector<ScriptEvent> events;
  // A recording plays from its own KRAV.REC and CLOCK.DLL in a scratch copy of DIR.
  std::unique_ptr<PreparedReplay> replay;
  if (o.keys) {
    std::string error;
    // A recording is a key script with a header of its own, longer than a
    // hand-written script may be.
    const std::optional<std::string> read = readKeyScriptFile(*o.keys, error, kLongestRecording);
    if (!read) {
      std::fprintf(stderr, "kravtool run: %s\n", error.c_str());
      return kExitUsage;
    }
    const std::string& script = *read;
    const bool recording = isRecording(script);
    // The file was read under the larger limit for recordings, since its kind is known only from
    // its content. The smaller limit is applied here, once it has proved to be a plain script.
    if (!recording && script.size() > kLongestKeyScript) {
      std::fprintf(stderr, "kravtool run: %s: a key script is a plain file of at most 1 MB\n", o.keys->c_str());
      return kExitUsage;
    }
    if (recording) {
      try {
        replay = std::make_unique<PreparedReplay>(script, o.dir);
      } catch (const ReplayError& e) {
        std::fprintf(stderr, "kravtool run: %s: %s\n", o.keys->c_str(), e.what());
        return kExitUsage;
      }
      // Only an explicit --setup can contradict the recording. Without it the recording picks the
      // program by itself, just below.
      if (o.setup && replay->program() != "KRAV-SET") {
        std::fprintf(stderr, "kravtool run: %s is a recording of KRAV, not of KRAV-SET\n", o.keys->c_str());
        return kExitUsage;
      }
      o.setup = replay->program() == "KRAV-SET";
    } else {
      auto parsed = parseKeyScript(script, error);
      if (!parsed) {
        std::fprintf(stderr, "kravtool run: %s: %s\n", o.keys->c_str(), error.c_str());
        return kExitUsage;
      }
      events = std::move(*parsed);
    }
  }
  // With an error code the test does not throw; a path that cannot be examined counts as no
  // folder.
  std::error_code ec;
  if (!fs::is_directory(o.dir, ec)) {
    std::fprintf(stderr, "kravtool run: no folder %s\n", options::quoted(o.dir.string()).c_str());
    return kExitUsage;
  }

  // The same lock as the program takes in a window: two runs in one folder
  // would each rewrite its files from their own copy.
  // (A replay runs in a scratch copy and writes nothing of DIR.)
  const ProgramDescription& description = o.setup ? kSetupProgram : kGameProgram;
  std::string busy;
  // Held until run() returns. Being declared before the host, platform, program and output files,
  // it is released after all of them are destroyed.
  std::optional<FolderLock> lock;
  if (!replay) {
    lock = FolderLock::take(o.dir, description.name, busy);
    if (!lock) {
      std::fprintf(stderr, "kravtool run: %s\n", busy.c_str());
      return kExitFailure;
    }
    // With the lock taken, a text in busy is only a notice and the run goes on.
    if (!busy.empty()) std::fprintf(stderr, "kravtool run: %s\n", busy.c_str());
  }

  HeadlessHost host;
  host.setNoteLog(o.notes.has_value());  // a long run keeps no log that nobody reads
  if (replay) replay->load(host, kScriptGrace);
  host.addScript(events);
  // An explicit time wins for scripts and recordings alike. The largest, 1e9 s, makes 1e18 ns,
  // which still fits in 64 bits. Otherwise a script whose last event is at 12 s ends at 42 s,
  // while a replay was handed the same grace in load().
  if (o.until) host.setTimeLimit(static_cast<Nanos>(std::llround(*o.until * 1e9)));
  else if (!replay) host.setTimeLimit(lastEventTime(events) + kScriptGrace);
  Platform p(host, replay ? replay->platformOptions() : PlatformOptions{o.dir, true});
  Runnable program = makeProgram(description, p);

  OutFile state, steps, notes;
  // Opened before the program starts, so a path that cannot be written ends the command at once
  // and not after a long run.
  if (o.state) state.open(*o.state);
  if (o.steps) steps.open(*o.steps);
  if (o.notes) notes.open(*o.notes);
  // KRAV-SET has no flight steps, so --steps with it leaves an empty file.
  if (program.setStepSink && o.steps) program.setStepSink([&steps](const std::string& line) { steps.line(line); });

  // Captures locals by reference, which holds because the program runs inside this function. Verbs
  // other than Shot and State pass without effect here.
  host.setScriptHandler([&](const ScriptEvent& e, const Frame& frame) {
    if (e.verb == ScriptEvent::Verb::Shot) {
      writeShot(o.shots / e.text, frame);
    } else if (e.verb == ScriptEvent::Verb::State) {
      const double t = static_cast<double>(host.now()) / static_cast<double>(kSecond);
      char time[40];
      std::snprintf(time, sizeof time, "%.6f", t);
      state.line(std::string("{\"t\":") + time + "," + program.stateFields() + "}");
    }
  });

  const ProgramEnd end = runToEnd(p, description.failureScreen, [&] { program.program->run(); }, stderr);
  // The log is complete only once the program has ended, so the notes are written in one go here.
  for (const LoggedNote& note : host.notes()) notes.line(noteLine(note));
  // Closed by hand so that a failure in closing becomes an error of the command; the destructors
  // would drop it.
  state.close();
  steps.close();
  notes.close();
  return exitStatus(end);
}


// Nothing derived from std::exception gets past this point. Usage errors do not come this way, as
// run() reports them itself and returns their status.
int commandRun(const options::Parsed& args) {
  try {
    return run(runOptions(args));
  } catch (const std::exception& e) {
    // A shot, a state line or a note that could not be written.
    std::fprintf(stderr, "kravtool run: %s\n", e.what());
    return kExitFailure;
  }
}

}  // namespace

// Takes no operands; the whole run is described by options.
const Command kRun{"run", kRunRows, "", 0, 0, "runs KRAV (or KRAV-SET) on the headless host with a key script",
                   commandRun};

}  // namespace krav::tool
