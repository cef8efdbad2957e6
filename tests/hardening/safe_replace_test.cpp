// The safe replace of KRAV.REC and CLOCK.DLL under faults: the writer is
// stopped at every step of a write (after each write, before and after the
// sync, before the link, before and after the rename) by a real SIGKILL of a forked child,
// after every few bytes of the new file by the file size limit (SIGXFSZ, or the
// write failing when the signal is ignored), and by the run ending while the
// file is being written. Afterwards the file holds the whole old table or the
// whole new one, never anything else.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/krav.h"
#include "game/records/records.h"
#include "setup/krav_set.h"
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

// Whether the folder's file system keeps the mark of a named temporary.
bool keepsMarks(const fs::path& dir) {
  const fs::path probe = dir / ".probe";
  std::ofstream(probe) << "x";
  const bool kept = ::setxattr(probe.c_str(), kTemporaryMark, "1", 1, 0) == 0;
  fs::remove(probe);
  return kept;
}

// Both ways of writing the new file: into an unnamed file (a desktop's file
// systems), and into a named temporary from the start (as in the browser).
TEST(SafeReplace, KilledAtEveryStepTheFileIsTheOldOrTheNewOne) {
  for (const bool unnamed : {true, false}) {
    for (const Writer& writer : writers()) {
      SCOPED_TRACE(std::string(writer.what) + (unnamed ? ", unnamed temporary" : ", named temporary"));
      const std::vector<std::string> steps = stepsOfAWrite(writer);
      ASSERT_GE(steps.size(), 5u);
      EXPECT_EQ(std::vector<std::string>(steps.end() - 5, steps.end()),
                (std::vector<std::string>{"before sync", "after sync", "before link", "before rename", "after rename"}));
      for (std::size_t stop = 0; stop < steps.size(); ++stop) {
        SCOPED_TRACE("killed at step " + std::to_string(stop) + " (" + steps[stop] + ")");
        Stage stage(writer);
        // A user's own copy, named as temporaries once were, is never touched.
        const std::string backup = "." + writer.nameOnDisk + ".backup";
        stage.w.write(backup, "the user's");
        std::size_t seen = 0;
        const int status = writeInChild(
            stage.w.dir, writer,
            [&](std::string_view) {
              if (seen++ == stop) ::raise(SIGKILL);
            },
            {}, unnamed);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        // Until the rename the old file stands; from the rename on, the new one.
        EXPECT_EQ(stage.target(), steps[stop] == "after rename" ? writer.newBytes : writer.oldBytes);
        // A later write replaces it and clears what the killed one left behind
        // (a named temporary only where the file system keeps its mark).
        EXPECT_EQ(writeInChild(stage.w.dir, writer, {}, {}, unnamed), 0);
        EXPECT_EQ(stage.target(), writer.newBytes);
        if (unnamed || keepsMarks(stage.w.dir)) {
          EXPECT_EQ(stage.others(), std::vector<std::string>{backup});
        }
        EXPECT_EQ(stage.w.read(backup), "the user's");
      }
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
  for (const Writer& writer : writers()) {
    SCOPED_TRACE(writer.what);
    for (const std::size_t bytes : stopsWithin(writer.newBytes.size())) {
      SCOPED_TRACE(std::to_string(bytes) + " bytes");
      // The file size limit stops the writer there: with SIGXFSZ the process
      // dies, with the signal ignored the write fails.
      for (const bool dies : {true, false}) {
        Stage stage(writer);
        const int status = writeInChild(stage.w.dir, writer, {}, [bytes, dies] {
          ::signal(SIGXFSZ, dies ? SIG_DFL : SIG_IGN);
          const rlimit limit{bytes, bytes};
          ::setrlimit(RLIMIT_FSIZE, &limit);
        });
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
