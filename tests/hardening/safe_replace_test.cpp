// The safe replace of KRAV.REC and CLOCK.DLL under faults: the writer is
// stopped at every step of a write (after each write, before and after the
// sync, before the link, before and after the rename) by a real SIGKILL of a forked child,
// after every few bytes of the new file by the file size limit (SIGXFSZ, or the
// write failing when the signal is ignored), and by the run ending while the
// file is being written. Afterwards the file holds the whole old table or the
// whole new one, never anything else, and the next write leaves nothing of
// the killed one behind: in a folder that holds unnamed files, in one that
// holds none, and on a file system without extended attributes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/krav.h"
#include "game/records/records.h"
#include "platform/failure.h"
#include "platform/safe_replace.h"
#include "setup/krav_set.h"
#include "tests/support/file_systems.h"
#include "tests/support/world.h"

namespace krav {
namespace {

namespace fs = std::filesystem;

const RecordsTable kOldTable = {
    "ANA--------  3     6      1500", "BETO-------  2     4       900", "CARLA------  2     4       500",
    "DUDA-------  1     2       400", "EVA--------  1     2       300", "FABIO------  1     2       200",
    "GIL--------  1     2       100", "HELIO------  1     2        50", "IARA-------  1     2        10",
};
// The table after a new line of 2000 points came in at the top; one name
// holds a comma, so the file quotes it.
const RecordsTable kNewTable = {
    "ZE, O------  4     8      2000", "ANA--------  3     6      1500", "BETO-------  2     4       900",
    "CARLA------  2     4       500", "DUDA-------  1     2       400", "EVA--------  1     2       300",
    "FABIO------  1     2       200", "GIL--------  1     2       100", "HELIO------  1     2        50",
};

std::string fileOf(const RecordsTable& table) {
  std::string bytes;
  for (const std::string& line : table) bytes += storedRecordLine(line) + "\r\n";
  return bytes;
}

// One of the two writers: the file it replaces, what it held and what the
// writer puts there, and the writer itself over a platform.
struct Writer {
  const char* what;
  std::string nameOnDisk;  // the old file's name, in the case it has on disk
  std::string oldBytes, newBytes;
  std::function<void(Platform&)> write;
};

std::vector<Writer> writers() {
  const auto records = [](Platform& p) {
    Krav k(p);
    k.records = kNewTable;
    writeRecordsTable(k);
  };
  const auto clock = [](Platform& p) {
    setup::KravSet s(p);
    s.speedCount = 4700;
    setup::storeSpeedCount(s);
  };
  return {
      {"KRAV.REC", "KRAV.REC", fileOf(kOldTable), fileOf(kNewTable), records},
      {"KRAV.REC in lower case on disk", "krav.rec", fileOf(kOldTable), fileOf(kNewTable), records},
      {"CLOCK.DLL", "CLOCK.DLL", " 1200 \r\n", " 4700 \r\n", clock},
      {"CLOCK.DLL in lower case on disk", "clock.dll", " 1200 \r\n", " 4700 \r\n", clock},
  };
}

// A folder holding the old file.
struct Stage {
  test::World w;
  const Writer& writer;
  explicit Stage(const Writer& wr) : writer(wr) { w.write(wr.nameOnDisk, wr.oldBytes); }
  std::string target() const { return w.read(writer.nameOnDisk); }
  // The names in the folder other than the target: temporary files left behind.
  std::vector<std::string> others() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(w.dir))
      if (e.path().filename() != writer.nameOnDisk) names.push_back(e.path().filename().string());
    return names;
  }
};

// Runs the writer on a fresh platform in `dir`, the step hook given, in a
// forked child; `prepare` runs first in the child. Returns the wait status.
// The child ends with 0 when the writer returned, 1 on the failure path.
int writeInChild(const fs::path& dir, const Writer& writer, std::function<void(std::string_view)> step,
                 std::function<void()> prepare = {}, bool unnamedFiles = true) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = 0;
    try {
      if (prepare) prepare();
      HeadlessHost host;
      host.setUnnamedFiles(unnamedFiles);
      PlatformOptions options{dir, false};
      options.writeStep = std::move(step);
      Platform p(host, options);
      writer.write(p);
    } catch (const ProgramFailure&) {
      code = 1;
    } catch (...) {
      code = 2;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// The steps of one whole write, in order.
std::vector<std::string> stepsOfAWrite(const Writer& writer) {
  Stage stage(writer);
  std::vector<std::string> steps;
  HeadlessHost host;
  PlatformOptions options{stage.w.dir, false};
  options.writeStep = [&](std::string_view s) { steps.emplace_back(s); };
  Platform p(host, options);
  writer.write(p);
  EXPECT_EQ(stage.target(), writer.newBytes);
  return steps;
}

// How the writer makes its new file: unnamed until it is whole, or, where
// the folder holds no unnamed files, a named temporary from the start.
struct Way {
  const char* what;
  bool namedFromTheStart;
  std::function<void()> prepare;  // in the writer's process
  bool unnamedFiles = true;       // whether the host offers unnamed files (the browser's does not)
};
// Both ways where this system lets a process refuse itself unnamed files
// (see refuseUnnamedFiles), else the first.
std::vector<Way> ways() {
  static const bool canRefuse = [] {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(test::refuseUnnamedFiles() ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }();
  std::vector<Way> all = {{"unnamed file", false, {}}, {"named temporary, as the host asks", true, {}, false}};
  if (canRefuse) all.push_back({"named temporary, where unnamed files fail", true, [] {
                                  if (!test::refuseUnnamedFiles()) ::_exit(3);
                                }});
  else std::cout << "[ NOTE ] no seccomp filter here: the named temporaries are not tried\n";
  return all;
}

// Kills the writer at each step of its write in turn; the file is then the
// old one or the new one, and the next write leaves nothing behind but a
// user's own files.
void killAtEveryStep(const Way& way) {
  SCOPED_TRACE(way.what);
  for (const Writer& writer : writers()) {
    SCOPED_TRACE(writer.what);
    const std::vector<std::string> steps = stepsOfAWrite(writer);
    ASSERT_GE(steps.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(steps.end() - 5, steps.end()),
              (std::vector<std::string>{"before sync", "after sync", "before link", "before rename", "after rename"}));
    for (std::size_t stop = 0; stop < steps.size(); ++stop) {
      SCOPED_TRACE("killed at step " + std::to_string(stop) + " (" + steps[stop] + ")");
      Stage stage(writer);
      // A user's own copies, named as temporaries once were, are never touched.
      const std::vector<std::string> own = {"." + writer.nameOnDisk + ".backup",
                                            "." + writer.nameOnDisk + ".backup.tmp",
                                            "." + writer.nameOnDisk + ".a1B2c3.tmp"};
      for (const std::string& name : own) stage.w.write(name, "the user's");
      std::size_t seen = 0;
      const int status = writeInChild(
          stage.w.dir, writer,
          [&](std::string_view) {
            if (seen++ == stop) ::raise(SIGKILL);
          },
          way.prepare, way.unnamedFiles);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      // Until the rename the old file stands; from the rename on, the new one.
      EXPECT_EQ(stage.target(), steps[stop] == "after rename" ? writer.newBytes : writer.oldBytes);
      // The killed write left its temporary once it had a name, till the rename.
      const bool named = steps[stop] == "before rename" || (way.namedFromTheStart && steps[stop] != "after rename");
      EXPECT_EQ(stage.others().size(), own.size() + (named ? 1 : 0));
      // A later write replaces it and clears what the killed one left behind.
      EXPECT_EQ(writeInChild(stage.w.dir, writer, {}, way.prepare, way.unnamedFiles), 0);
      EXPECT_EQ(stage.target(), writer.newBytes);
      std::vector<std::string> others = stage.others();
      std::sort(others.begin(), others.end());
      EXPECT_EQ(others, (std::vector<std::string>{own[2], own[0], own[1]}));
      for (const std::string& name : own) EXPECT_EQ(stage.w.read(name), "the user's");
    }
  }
}

TEST(SafeReplace, KilledAtEveryStepTheFileIsTheOldOrTheNewOne) {
  for (const Way& way : ways()) killAtEveryStep(way);
}

// A ramfs keeps no extended attributes: what a killed write leaves there is
// cleared all the same.
TEST(SafeReplace, OnAFileSystemWithoutExtendedAttributesKilledWritesLeaveNothing) {
  const test::RamfsRun run = test::runOnRamfs([] {
    const std::string probe = (std::filesystem::temp_directory_path() / "probe").string();
    std::ofstream(probe) << "x";
    if (::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0 || errno != EOPNOTSUPP)
      ADD_FAILURE() << "the ramfs keeps extended attributes";
    for (const Way& way : ways()) killAtEveryStep(way);
  });
  if (run == test::RamfsRun::NotAllowed) GTEST_SKIP() << "not allowed to mount a ramfs here (needs root)";
  EXPECT_EQ(run, test::RamfsRun::Passed) << "see the failures above";
}

// The replaced file carries nothing of the write: no extended attribute that
// a copy of it (cp -a) would take along and a later write take for its own.
TEST(SafeReplace, TheReplacedFileCarriesNoMarkOfTheWrite) {
  for (const Way& way : ways()) {
    SCOPED_TRACE(way.what);
    for (const Writer& writer : writers()) {
      SCOPED_TRACE(writer.what);
      Stage stage(writer);
      ASSERT_EQ(writeInChild(stage.w.dir, writer, {}, way.prepare, way.unnamedFiles), 0);
      ASSERT_EQ(stage.target(), writer.newBytes);
      char names[4096];
      const ssize_t size = ::listxattr((stage.w.dir / writer.nameOnDisk).c_str(), names, sizeof names);
      ASSERT_TRUE(size >= 0 || errno == EOPNOTSUPP) << std::strerror(errno);
      for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1)
        EXPECT_NE(std::string(names + at).rfind("user.", 0), 0u) << names + at;
    }
  }
}

// Sizes at which to stop a file of `size` bytes: every byte of a short file;
// every few bytes of a longer one, with its first and last bytes and the
// whole file.
std::vector<std::size_t> stopsWithin(std::size_t size) {
  const std::size_t every = size < 40 ? 1 : 7;
  std::vector<std::size_t> stops;
  for (std::size_t n = 0; n < size; n += every) stops.push_back(n);
  for (const std::size_t n : {std::size_t{1}, size - 1, size})
    if (std::find(stops.begin(), stops.end(), n) == stops.end()) stops.push_back(n);
  return stops;
}

TEST(SafeReplace, StoppedAfterAnyNumberOfBytesTheOldFileIsWhole) {
  for (const auto& [way, writer] : [] {
         std::vector<std::pair<Way, Writer>> all;
         for (const Way& way : ways())
           for (const Writer& writer : writers()) all.emplace_back(way, writer);
         return all;
       }()) {
    SCOPED_TRACE(std::string(way.what) + ", " + writer.what);
    for (const std::size_t bytes : stopsWithin(writer.newBytes.size())) {
      SCOPED_TRACE(std::to_string(bytes) + " bytes");
      // The file size limit stops the writer there: with SIGXFSZ the process
      // dies, with the signal ignored the write fails.
      for (const bool dies : {true, false}) {
        Stage stage(writer);
        const int status = writeInChild(stage.w.dir, writer, {}, [&way = way, bytes, dies] {
          if (way.prepare) way.prepare();
          ::signal(SIGXFSZ, dies ? SIG_DFL : SIG_IGN);
          const rlimit limit{bytes, bytes};
          ::setrlimit(RLIMIT_FSIZE, &limit);
        }, way.unnamedFiles);
        if (bytes == writer.newBytes.size()) {
          // Room for the whole file: the write succeeds.
          EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
          EXPECT_EQ(stage.target(), writer.newBytes);
          EXPECT_TRUE(stage.others().empty());
        } else if (dies) {
          EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
          EXPECT_EQ(stage.target(), writer.oldBytes);
        } else {
          // The failure path: the half-written copy is gone, the old file whole.
          EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
          EXPECT_EQ(stage.target(), writer.oldBytes);
          EXPECT_TRUE(stage.others().empty()) << stage.others().front();
        }
      }
    }
  }
}

TEST(SafeReplace, TheRunEndingDuringTheWriteLeavesTheOldFile) {
  for (const Writer& writer : writers()) {
    SCOPED_TRACE(writer.what);
    const std::vector<std::string> steps = stepsOfAWrite(writer);
    for (std::size_t stop = 0; stop < steps.size() && steps[stop] == "written"; ++stop) {
      SCOPED_TRACE("closed after write " + std::to_string(stop));
      Stage stage(writer);
      {
        HeadlessHost host;
        PlatformOptions options{stage.w.dir, false};
        std::size_t seen = 0;
        options.writeStep = [&](std::string_view) {
          if (seen++ == stop) throw HostClosed("window closed");
        };
        Platform p(host, options);
        EXPECT_THROW(writer.write(p), HostClosed);
      }
      EXPECT_EQ(stage.target(), writer.oldBytes);
      EXPECT_TRUE(stage.others().empty());
    }
  }
}

}  // namespace
}  // namespace krav
