// Both programs over the shipped data with one data file damaged: missing,
// empty, cut off in the middle, one line spoilt, binary garbage, one line of
// 100,000 characters, or its name in another case on disk. Every run is
// bounded in virtual and in real time, ends with its failure message or runs
// normally (the setup program recovers from an unreadable CLOCK.DLL), and
// writes no file that it should not: the game writes none in these runs, the
// setup program only CLOCK.DLL.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/krav.h"
#include "game/startup/startup.h"
#include "host/headless/headless_host.h"
#include "platform/platform.h"
#include "setup/krav_set.h"
#include "platform/program_end.h"

namespace krav {
namespace {

namespace fs = std::filesystem;

const fs::path kShipped = fs::path(KRAV_SOURCE_DIR) / "data";

constexpr Nanos seconds(double s) { return static_cast<Nanos>(s * 1e9 + 0.5); }

// Virtual time: a normal game run takes about 150 s, a setup run about 10 s.
constexpr double kTimeLimit = 500;
// The key that answers "Hit any key to return to system".
constexpr double kFailureKeyAt = 400;
// Real time per run, far above what a run takes under the sanitizers.
constexpr auto kRealTimeLimit = std::chrono::seconds(20);
constexpr int kLongLine = 100000;

// ---- The damages ----------------------------------------------------------

enum class Damage { None, Missing, Empty, CutInHalf, LineSpoilt, Garbage, LongLine, OtherCase };

const char* damageName(Damage d) {
  switch (d) {
    case Damage::None: return "Intact";
    case Damage::Missing: return "Missing";
    case Damage::Empty: return "Empty";
    case Damage::CutInHalf: return "CutInHalf";
    case Damage::LineSpoilt: return "LineSpoilt";
    case Damage::Garbage: return "Garbage";
    case Damage::LongLine: return "LongLine";
    case Damage::OtherCase: return "OtherCase";
  }
  return "?";
}

std::string readFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return "(no file)";  // a pipe would wait, a device never end
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The lines of a file, without their CR LF; the text after the last CR LF
// (none in the shipped files) is left out.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Every byte value once in each run of 256 bytes, so that any 256 bytes hold
// a comma, a CR, a double quote and a NUL; the first bytes are no number.
std::string garbage(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 151 + (i / 256) * 89 + 17) & 0xFF);
  return bytes;
}

std::string lowerCase(std::string name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

std::string otherCase(const std::string& name) {
  std::string other = name;
  for (char& c : other) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return other;
}

// Damages `name` in `dir`. The spoilt and the long line are the middle line
// (index count / 2): every character of it becomes "?", or its last
// non-blank character is repeated until the line is 100,000 long.
void damage(const fs::path& dir, const std::string& name, Damage d) {
  const fs::path path = dir / name;
  const std::string bytes = readFile(path);
  switch (d) {
    case Damage::None: break;
    case Damage::Missing: fs::remove(path); break;
    case Damage::Empty: writeFile(path, ""); break;
    case Damage::CutInHalf: writeFile(path, bytes.substr(0, bytes.size() / 2)); break;
    case Damage::Garbage: writeFile(path, garbage(bytes.size())); break;
    case Damage::LineSpoilt: {
      auto lines = linesOf(bytes);
      std::string& line = lines[lines.size() / 2];
      line.assign(line.size(), '?');
      writeFile(path, joined(lines));
      break;
    }
    case Damage::LongLine: {
      auto lines = linesOf(bytes);
      std::string& line = lines[lines.size() / 2];
      const std::size_t last = line.find_last_not_of(' ');
      line.insert(last, static_cast<std::size_t>(kLongLine) - line.size(), line[last]);
      writeFile(path, joined(lines));
      break;
    }
    case Damage::OtherCase: fs::rename(path, dir / otherCase(name)); break;
  }
}

// ---- What a run did to its folder -------------------------------------------

struct FileMark {
  std::string bytes;
  ino_t inode = 0;
  long long modified = 0;
  bool operator==(const FileMark&) const = default;
};
using FolderMarks = std::map<std::string, FileMark>;

FolderMarks marksOf(const fs::path& dir) {
  FolderMarks marks;
  for (const auto& entry : fs::directory_iterator(dir)) {
    struct stat st {};
    ::stat(entry.path().c_str(), &st);
    marks[entry.path().filename().string()] =
        FileMark{readFile(entry.path()), st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  }
  return marks;
}

// "none written", or the files created, removed or rewritten (a new inode or
// time stamp counts as rewritten, even with the same bytes).
std::string changesBetween(const FolderMarks& before, const FolderMarks& after) {
  std::string changes;
  auto add = [&](const std::string& what) { changes += (changes.empty() ? "" : ", ") + what; };
  for (const auto& [name, mark] : after) {
    const auto old = before.find(name);
    if (old == before.end()) add("created " + name);
    else if (!(old->second == mark)) add("rewrote " + name);
  }
  for (const auto& [name, mark] : before)
    if (!after.count(name)) add("removed " + name);
  return changes.empty() ? "none written" : changes;
}

// A file's bytes as a short C-like text.
std::string shown(const std::string& bytes) {
  std::string text = "\"";
  for (std::size_t i = 0; i < bytes.size() && i < 24; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r') text += "\\r";
    else if (c == '\n') text += "\\n";
    else if (c >= 32 && c < 127) text += static_cast<char>(c);
    else text += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
  }
  return text + (bytes.size() > 24 ? "\"... (" + std::to_string(bytes.size()) + " bytes)" : "\"");
}

std::string numberShown(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

// What a program printed on its message stream.
struct Messages {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* stream = ::open_memstream(&text, &size);
  ~Messages() {
    if (stream) std::fclose(stream);
    std::free(text);
  }
  std::string taken() {
    std::fflush(stream);
    return std::string(text, size);
  }
};

// Ends the whole test process if a run takes longer than kRealTimeLimit of
// real time: a run that loops without waiting is a hang, not a slow test.
class Watchdog {
 public:
  explicit Watchdog(std::string what) : what_(std::move(what)), thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    if (!wake_.wait_for(lock, kRealTimeLimit, [this] { return done_; })) {
      std::fprintf(stderr, "%s: no end within %lld s of real time\n", what_.c_str(),
                   static_cast<long long>(kRealTimeLimit.count()));
      std::fflush(stderr);
      std::_Exit(3);
    }
  }
  std::string what_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

// ---- The runs ---------------------------------------------------------------

// The pages of the shipped tutorial script, counted by its own rules.
int shippedTutorialPages() {
  HeadlessHost host;
  Platform p{host, PlatformOptions{kShipped, false}};
  p.openInput("krav.hlp");
  int pages = 0;
  for (;;) {
    const float count = p.readNumber();
    if (p.readString() == "final") break;
    for (float i = 1; i <= count; i += 1) {
      p.readNumber();
      p.readNumber();
      p.readString();
    }
    ++pages;
  }
  p.closeFile();
  return pages;
}

// The game, steered by what it shows: after one whole attract cycle (title,
// records, the tutorial's pages, the title again) Escape, and "S" to the
// exit prompt. A failure's "Hit any key" is answered at kFailureKeyAt.
std::string runGame(const fs::path& dir) {
  HeadlessHost host;
  Platform p{host, PlatformOptions{dir, true}};
  Krav k{p};
  host.setTimeLimit(seconds(kTimeLimit));
  host.addKey(seconds(kFailureKeyAt), keys::kEscape);

  // attractIndex while the screens wait: 0 the title, 1 the records, 3 while
  // a page's panel opens and 2 during its pause; counted until Escape.
  int titles = 0, records = 0, pages = 0, lastIndex = -2;
  bool escaped = false, answered = false;
  host.setObserver([&](HeadlessHost& h, HostSink&) {
    const int index = k.attractIndex;
    if (index != lastIndex && !escaped) {
      if (index == 0) ++titles;
      if (index == 1) ++records;
      if (index == 2 && lastIndex == 3) ++pages;
      lastIndex = index;
    }
    if (titles == 2 && !escaped) {
      h.addKey(h.now(), keys::kEscape);
      escaped = true;
    }
    // The prompt takes its answer after its panel has opened and the keys
    // have been flushed.
    if (escaped && !answered && k.craftState == kAttractCraftState) {
      h.addKey(h.now() + seconds(3), KeyCode("S"));
      answered = true;
    }
  });

  Messages messages;
  const ProgramEnd end = runToEnd(p, kGameFailureScreen, [&] { runGameProgram(k); }, messages.stream);
  if (end == ProgramEnd::Closed) return "still running at the time limit";
  const std::string said = messages.taken();
  std::string report;
  if (end == ProgramEnd::Failed) {
    const std::string wanted = std::string("\n") + std::string(kHitAnyKey) + "\n";
    if (said.size() > wanted.size() && said.compare(said.size() - wanted.size(), wanted.size(), wanted) == 0)
      report = "fails: " + said.substr(0, said.size() - wanted.size());
    else
      report = "fails, saying " + shown(said);
    if (host.now() < seconds(kFailureKeyAt)) report += " (without waiting for a key)";
  } else {
    report = said.empty() ? "status 0" : "status 0, saying " + shown(said);
    if (answered) report = "ends through the exit prompt";
    report += "; saw " + std::to_string(titles) + " titles, " + std::to_string(records) + " records, " +
              std::to_string(pages) + " pages; SpeedFactor " + numberShown(k.speedFactor);
  }
  return report;
}

// The setup program: Escape in its menu at 3 s (the exit path stores the
// value and says goodbye); CLOCK.DLL and speedCount are looked at in the
// menu at 2 s, before anything but the start-up could have written.
std::string runSetup(const fs::path& dir) {
  HeadlessHost host;
  Platform p{host, PlatformOptions{dir, true}};
  setup::KravSet s{p};
  host.setTimeLimit(seconds(kTimeLimit));
  host.addKey(seconds(3), keys::kEscape);
  host.addKey(seconds(kFailureKeyAt), keys::kEscape);

  auto clockFile = [&dir] {
    for (const auto& entry : fs::directory_iterator(dir))
      if (lowerCase(entry.path().filename().string()) == "clock.dll") return readFile(entry.path());
    return std::string("(none)");
  };
  std::string inMenu = "(not reached)";
  float countInMenu = -1;
  host.setObserver([&](HeadlessHost& h, HostSink&) {
    if (countInMenu < 0 && h.now() >= seconds(2)) {
      countInMenu = s.speedCount;
      inMenu = clockFile();
    }
  });

  Messages messages;
  const ProgramEnd end = runToEnd(p, setup::kSetupFailureScreen, [&] { setup::runSetupProgram(s); }, messages.stream);
  const std::string said = messages.taken();
  std::string report = end == ProgramEnd::Ended ? "ends" : end == ProgramEnd::Closed ? "still running at the time limit" : "fails";
  if (!said.empty()) report += ", saying " + shown(said);
  report += "; speedCount " + numberShown(countInMenu) + "; CLOCK.DLL in the menu " + shown(inMenu) +
            ", after " + shown(clockFile());
  return report;
}

// ---- The table ----------------------------------------------------------------

enum class Program { Game, Setup };

struct Case {
  Program program;
  const char* file;
  Damage damage;
  // The report the run must give, without its files part; "runs" stands
  // for the game's normal run and "recovers"/"runs N" for the setup's.
  std::string expected;
  std::string speedFactor = "100";  // for the game's "runs"
};

const char* const kFileNotFound = "File not found";
const char* const kPastEnd = "Input past end of file";
const char* const kIllegal = "Illegal function call";

Case fails(const char* file, Damage d, const char* message) { return {Program::Game, file, d, std::string("fails: ") + message}; }
Case runs(const char* file, Damage d, const char* speedFactor = "100") { return {Program::Game, file, d, "runs", speedFactor}; }
Case setupRecovers(Damage d) { return {Program::Setup, "CLOCK.DLL", d, "recovers"}; }
Case setupRuns(Damage d, const char* count) { return {Program::Setup, "CLOCK.DLL", d, std::string("runs ") + count}; }

// Why each outcome:
// - CLOCK.DLL: read as one number item. Half of " 10000 \r\n" is " 100"
//   (SpeedFactor 1). A spoilt line and the garbage begin with no number,
//   which the item reader takes as 0 without a failure: SpeedFactor 0, and
//   for the setup program a value it has read, so nothing to recover from.
//   The long line is 1 followed by 99,997 zeros, beyond single precision:
//   a value out of range, so the game fails and the setup program recovers.
// - krav.LTR: fewer than 66 items ends start-up; the middle line is the glyph
//   of "A", which as "?"s or with 99,985 digits in one count is no valid
//   drawing and fails where the records screen first draws an "A".
// - KRAV.REC: fewer than nine items ends start-up; the content of a line is
//   never checked, so a spoilt or long line (0 points) is shown as it is.
// - The pictures: 100 of 200 lines is past the end; garbage has a comma or
//   CR in every 256 bytes, a line shorter than 320; a spoilt row is plotted
//   in colour 15; a long row's letters after the 320th are not read.
// - krav.hlp: read page by page in the attract cycle. The spoilt line is a
//   caption's x, y and text as one item; the page's captions then take their
//   items from the lines below it, and the next page's count and keyword are
//   in step again. The long line is a caption's text, drawn on and off the
//   panel. Garbage never holds the end mark: past its end.
// - Every name is found in another case on disk.
std::vector<Case> table() {
  using D = Damage;
  std::vector<Case> cases = {
      runs("CLOCK.DLL", D::None),
      fails("CLOCK.DLL", D::Missing, kFileNotFound),
      fails("CLOCK.DLL", D::Empty, kPastEnd),
      runs("CLOCK.DLL", D::CutInHalf, "1"),
      runs("CLOCK.DLL", D::LineSpoilt, "0"),
      runs("CLOCK.DLL", D::Garbage, "0"),
      fails("CLOCK.DLL", D::LongLine, kIllegal),
      runs("CLOCK.DLL", D::OtherCase),

      fails("krav.LTR", D::Missing, kFileNotFound),
      fails("krav.LTR", D::Empty, kPastEnd),
      fails("krav.LTR", D::CutInHalf, kPastEnd),
      fails("krav.LTR", D::LineSpoilt, kIllegal),
      fails("krav.LTR", D::Garbage, kPastEnd),
      fails("krav.LTR", D::LongLine, kIllegal),
      runs("krav.LTR", D::OtherCase),

      fails("KRAV.REC", D::Missing, kFileNotFound),
      fails("KRAV.REC", D::Empty, kPastEnd),
      fails("KRAV.REC", D::CutInHalf, kPastEnd),
      runs("KRAV.REC", D::LineSpoilt),
      fails("KRAV.REC", D::Garbage, kPastEnd),
      runs("KRAV.REC", D::LongLine),
      runs("KRAV.REC", D::OtherCase),

      fails("krav.hlp", D::Missing, kFileNotFound),
      fails("krav.hlp", D::Empty, kPastEnd),
      fails("krav.hlp", D::CutInHalf, kPastEnd),
      // The middle line is a page's head ("7,pouso"): read as a count of 0
      // and a keyword from the caption below, it puts every later item out
      // of step, so the script runs out before its end mark.
      fails("krav.hlp", D::LineSpoilt, kPastEnd),
      fails("krav.hlp", D::Garbage, kPastEnd),
      runs("krav.hlp", D::LongLine),
      runs("krav.hlp", D::OtherCase),

      setupRuns(D::None, "10000"),
      setupRecovers(D::Missing),
      setupRecovers(D::Empty),
      setupRuns(D::CutInHalf, "100"),
      setupRuns(D::LineSpoilt, "0"),
      setupRuns(D::Garbage, "0"),
      setupRecovers(D::LongLine),
      setupRuns(D::OtherCase, "10000"),
  };
  for (const char* picture : {"KRAV.txt", "KRAV-PE.txt", "KRAV-LE.txt", "KRAV-LD.txt", "KRAV-PD.txt", "KRAV-TIT.txt"}) {
    cases.push_back(fails(picture, D::Missing, kFileNotFound));
    cases.push_back(fails(picture, D::Empty, kPastEnd));
    cases.push_back(fails(picture, D::CutInHalf, kPastEnd));
    cases.push_back(runs(picture, D::LineSpoilt));
    cases.push_back(fails(picture, D::Garbage, kIllegal));
    cases.push_back(runs(picture, D::LongLine));
    cases.push_back(runs(picture, D::OtherCase));
  }
  return cases;
}

void PrintTo(const Case& c, std::ostream* out) {
  *out << (c.program == Program::Game ? "KRAV, " : "KRAV-SET, ") << c.file << " " << damageName(c.damage) << ": "
       << c.expected;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = std::string(info.param.program == Program::Game ? "Krav_" : "KravSet_") + info.param.file + "_" +
                     damageName(info.param.damage);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
  return name;
}

class DamagedFile : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    static std::mt19937_64 rng{std::random_device{}()};
    dir_ = fs::temp_directory_path() / ("krav-damaged-" + std::to_string(rng()));
    fs::create_directories(dir_);
    for (const auto& entry : fs::directory_iterator(kShipped)) fs::copy_file(entry.path(), dir_ / entry.path().filename());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

// The report a case must give, in the form runGame and runSetup give it.
std::string expectedReport(const Case& c, const std::string& damagedClock) {
  if (c.program == Program::Game) {
    if (c.expected != "runs") return c.expected + "; files: none written";
    static const int pages = shippedTutorialPages();
    return "ends through the exit prompt; saw 2 titles, 1 records, " + std::to_string(pages) +
           " pages; SpeedFactor " + c.speedFactor + "; files: none written";
  }
  const std::string clockName = c.damage == Damage::OtherCase ? "clock.dll" : "CLOCK.DLL";
  const std::string written = (c.damage == Damage::Missing ? "created " : "rewrote ") + clockName;
  if (c.expected == "recovers")
    return "ends; speedCount 0; CLOCK.DLL in the menu \" 0 \\r\\n\", after \" 0 \\r\\n\"; files: " + written;
  // A value read is kept; the file is first written on the exit path.
  const std::string count = c.expected.substr(5);
  return "ends; speedCount " + count + "; CLOCK.DLL in the menu " + shown(damagedClock) + ", after \" " + count +
         " \\r\\n\"; files: " + written;
}

TEST_P(DamagedFile, EndsWithItsMessageOrRunsAndWritesNothingItShouldNot) {
  const Case& c = GetParam();
  damage(dir_, c.file, c.damage);
  const FolderMarks before = marksOf(dir_);
  const std::string damagedClock = c.damage == Damage::Missing || c.damage == Damage::OtherCase
                                       ? (c.damage == Damage::Missing ? "(none)" : readFile(dir_ / "clock.dll"))
                                       : readFile(dir_ / "CLOCK.DLL");

  const auto start = std::chrono::steady_clock::now();
  std::string report;
  {
    Watchdog watchdog(caseName({c, 0}));
    report = c.program == Program::Game ? runGame(dir_) : runSetup(dir_);
  }
  const double realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  report += "; files: " + changesBetween(before, marksOf(dir_));

  EXPECT_EQ(report, expectedReport(c, damagedClock)) << c.file << " " << damageName(c.damage);
  EXPECT_LT(realSeconds, 10.0) << "real seconds";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, DamagedFile, ::testing::ValuesIn(table()), caseName);

// ---- Something else in a data file's place -------------------------------------

// What takes the file's place: a pipe nobody writes to (a read would wait for
// ever), a folder, a link to a device without end (a read would never end),
// a link to nothing, or a file far larger than any data file.
enum class Stand { Pipe, Folder, EndlessDevice, DanglingLink, Huge };

const char* standName(Stand s) {
  switch (s) {
    case Stand::Pipe: return "a pipe";
    case Stand::Folder: return "a folder";
    case Stand::EndlessDevice: return "a link to /dev/zero";
    case Stand::DanglingLink: return "a link to nothing";
    case Stand::Huge: return "a 2 MB file";
  }
  return "?";
}

void putInPlace(const fs::path& path, Stand s) {
  fs::remove(path);
  switch (s) {
    case Stand::Pipe: ::mkfifo(path.c_str(), 0644); break;
    case Stand::Folder: fs::create_directory(path); break;
    case Stand::EndlessDevice: fs::create_symlink("/dev/zero", path); break;
    case Stand::DanglingLink: fs::create_symlink("gone/" + path.filename().string(), path); break;
    case Stand::Huge: writeFile(path, std::string(2 << 20, '7')); break;
  }
}

// Every data file, for each of these: the game ends with its message (the
// file is not found behind a link to nothing; anything else is no file it can
// read) and at once, without waiting on a pipe or reading without end. The
// setup program then cannot store its calibration in CLOCK.DLL's place (the
// link leads into a folder that does not exist), and says so; only the huge
// file is a plain file, which its recovery replaces.
TEST(SomethingElseInADataFilesPlace, EndsWithItsMessageAtOnce) {
  const char* const files[] = {"CLOCK.DLL", "krav.LTR", "KRAV.REC", "KRAV.txt", "KRAV-PE.txt", "KRAV-LE.txt",
                               "KRAV-LD.txt", "KRAV-PD.txt", "KRAV-TIT.txt", "krav.hlp"};
  for (const Stand stand : {Stand::Pipe, Stand::Folder, Stand::EndlessDevice, Stand::DanglingLink, Stand::Huge}) {
    for (const char* file : files) {
      SCOPED_TRACE(std::string(file) + " is " + standName(stand));
      const fs::path dir = fs::temp_directory_path() / ("krav-special-" + std::to_string(::getpid()));
      fs::create_directories(dir);
      for (const auto& entry : fs::directory_iterator(kShipped)) fs::copy_file(entry.path(), dir / entry.path().filename());
      putInPlace(dir / file, stand);
      const auto start = std::chrono::steady_clock::now();
      {
        Watchdog watchdog(std::string(file) + " as " + standName(stand));
        const std::string message = stand == Stand::DanglingLink ? kFileNotFound : "Path/File access error";
        EXPECT_EQ(runGame(dir), "fails: " + message);
        if (std::string(file) == "CLOCK.DLL") {
          const std::string setup = runSetup(dir);
          if (stand == Stand::Huge)  // a plain file, which the recovery replaces
            EXPECT_EQ(setup.substr(0, 18), "ends; speedCount 0");
          else
            EXPECT_EQ(setup.substr(0, 41), "fails, saying \"Path/File access error\\nC\"") << setup;
        }
      }
      const double realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      EXPECT_LT(realSeconds, 1.0) << "real seconds";
      if (stand == Stand::Pipe || stand == Stand::Folder || stand == Stand::EndlessDevice) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir / file))) << "left in its place";
      }
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
  }
}

}  // namespace
}  // namespace krav
