// The sequential data files: the item rules, names without regard to case,
// number text, and the safe replacement of written files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <variant>

#include "platform/safe_replace.h"
#include "tests/support/file_systems.h"
#include "tests/support/world.h"

namespace krav {
namespace {

using test::World;
namespace fs = std::filesystem;
using test::failureOf;
using Item = std::variant<float, std::string>;

struct ReadCase {
  const char* name;
  std::string content;
  std::string spec;  // n: readNumber, s: readString
  std::vector<Item> items;
  std::string failure = "";  // the message after the items, if any
};

TEST(Files, ItemRules) {
  const ReadCase cases[] = {
      {"unquoted comma ends", "Bm91,112\r\n", "ss", {std::string("Bm91"), std::string("112")}},
      {"quoted keeps commas", "\"Bm91,112\"\r\n", "s", {std::string("Bm91,112")}},
      {"number between blanks", " 300 \r\n", "n", {300.0f}},
      {"number alone", "300", "n", {300.0f}},
      {"negative and point", "-14\r\n3.5\r\n", "nn", {-14.0f, 3.5f}},
      {"several per line", "a,b\r\nc", "sss", {std::string("a"), std::string("b"), std::string("c")}},
      {"blanks around a string", "   abc   \r\nx", "ss", {std::string("abc"), std::string("x")}},
      {"lone line feed dropped", "ab\ncd\r\nx", "ss", {std::string("abcd"), std::string("x")}},
      {"text after closing quote", "\"ab\"cd\r\n", "ss", {std::string("ab"), std::string("cd")}},
      {"blanks then comma after quote", "\"ab\"  ,cd", "ss", {std::string("ab"), std::string("cd")}},
      {"quote keeps line ends", "\"a\r\nb\"\r\n", "s", {std::string("a\r\nb")}},
      {"unclosed quote runs to the end", "\"abc", "s", {std::string("abc")}},
      {"empty line is an empty item", "\r\nx", "ss", {std::string(""), std::string("x")}},
      {"number ended by blank then comma", "5 ,6", "nn", {5.0f, 6.0f}},
      {"number ended by blank then line end", "5   \r\n6", "nn", {5.0f, 6.0f}},
      {"number with trailing text", "12abc\r\n", "n", {12.0f}},
      {"not a number", "abc\r\n", "n", {0.0f}},
      {"largest single", "340000000000000000000000000000000000000\r\n", "n", {3.4e38f}},
      {"beyond single precision", "1" + std::string(39, '0') + " \r\n", "n", {}, "Illegal function call"},
      {"negative beyond single precision", "-" + std::string(400, '9') + "\r\n", "n", {}, "Illegal function call"},
      {"string of a number line", " 300 \r\n", "s", {std::string("300")}},
      {"past the end", "x\r\n", "ss", {std::string("x")}, "Input past end of file"},
      {"empty file", "", "n", {}, "Input past end of file"},
      {"long line", std::string(320, 'P') + "\r\n", "s", {std::string(320, 'P')}},
  };
  for (const ReadCase& c : cases) {
    World w;
    w.write("data.txt", c.content);
    w.p.openInput("data.txt");
    std::vector<Item> got;
    const std::string failure = failureOf([&] {
      for (const char kind : c.spec) {
        if (kind == 'n') got.emplace_back(w.p.readNumber());
        else got.emplace_back(w.p.readString());
      }
    });
    EXPECT_EQ(got, c.items) << c.name;
    EXPECT_EQ(failure, c.failure) << c.name;
  }
}

TEST(Files, NamesMatchWithoutRegardToCaseAndMustBeBare) {
  World w;
  w.write("KRAV.LTR", "glyph\r\n");
  w.p.openInput("krav.LTR");
  EXPECT_EQ(w.p.readString(), "glyph");
  w.p.closeFile();
  w.p.closeFile();  // closing twice does nothing
  EXPECT_EQ(failureOf([&] { w.p.openInput("missing.txt"); }), "File not found");
  EXPECT_EQ(failureOf([&] { w.p.openInput("../KRAV.LTR"); }), "Path/File access error");
  EXPECT_EQ(failureOf([&] { w.p.openOutput("a/b"); }), "Path/File access error");
}

TEST(Files, NumbersAreWrittenWithSignPlaceAndTrailingBlank) {
  World w;
  w.p.openOutput("CLOCK.DLL");
  w.p.writeNumber(300);
  w.p.closeFile();
  EXPECT_EQ(w.read("CLOCK.DLL"), " 300 \r\n");
  w.p.openOutput("clock.dll");  // the same file, whatever the case
  w.p.writeNumber(99900);
  w.p.writeNumber(-14);
  w.p.writeLine("ANA");
  w.p.closeFile();
  EXPECT_EQ(w.read("CLOCK.DLL"), " 99900 \r\n-14 \r\nANA\r\n");
  EXPECT_FALSE(std::filesystem::exists(w.dir / "clock.dll"));
  w.p.openInput("CLOCK.DLL");
  EXPECT_EQ(w.p.readNumber(), 99900.0f);
  EXPECT_EQ(w.p.readNumber(), -14.0f);
}

TEST(Files, AWriteReplacesTheOldFileOnlyWhenComplete) {
  World w;
  w.write("KRAV.REC", "old table\r\n");
  w.p.openOutput("KRAV.REC");
  w.p.writeLine("new table");
  EXPECT_EQ(w.read("KRAV.REC"), "old table\r\n") << "the old file stays whole while the new one is written";
  EXPECT_TRUE(w.host.committedFiles().empty());
  w.p.closeFile();
  EXPECT_EQ(w.read("KRAV.REC"), "new table\r\n");
  // The host is told once the new file is in place (the browser stores it then).
  EXPECT_EQ(w.host.committedFiles(), std::vector<std::string>{(w.dir / "KRAV.REC").string()});
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(w.dir)) ++entries;
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

TEST(Files, AnAbandonedWriteLeavesTheOldFile) {
  World w;
  w.write("KRAV.REC", "old table\r\n");
  {
    HeadlessHost host;
    Platform p(host, PlatformOptions{w.dir, true});
    p.openOutput("KRAV.REC");
    p.writeLine("half");
    EXPECT_TRUE(host.committedFiles().empty());
  }  // the run ends without closing the file
  EXPECT_EQ(w.read("KRAV.REC"), "old table\r\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(w.dir)) ++entries;
  EXPECT_EQ(entries, 1);
}

// A process number that no process has any more: a child that has ended.
pid_t endedProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// A write clears the temporaries of the same file that writers now gone left
// behind, and nothing else: the name must be exactly a temporary's, the file
// a plain one of this user that nobody holds locked, and its writer provably
// gone (another boot, no such process, the process number taken by another
// one since). Everything else stays, whatever its name, with no extended
// attribute anywhere.
TEST(Files, AWriteClearsOnlyTheTemporariesThatWritersNowGoneLeft) {
  World w;
  const std::string boot = test::bootDigits();
  const std::string parentStart = test::processStart(::getppid()), ownStart = test::processStart(::getpid());
  if (boot.size() != 16 || parentStart.empty() || ownStart.empty()) GTEST_SKIP() << "no /proc to tell processes by";
  const std::string ended = std::to_string(endedProcess()), parent = std::to_string(::getppid());
  const std::string own = std::to_string(::getpid());
  const std::string otherBoot = boot == "0123456789abcdef" ? "fedcba9876543210" : "0123456789abcdef";
  const auto temp = [](const std::string& file, const std::string& writer) { return "." + file + "." + writer + ".tmp"; };
  enum class Kind { File, Link, Folder, OtherUsers };
  const struct {
    std::string name;
    Kind kind = Kind::File;
    bool locked = false;
    bool cleared = false;
  } cases[] = {
      {temp("KRAV.REC", ended + "-" + parentStart + "-" + boot + "-d4E5f6"), Kind::File, false, true},  // killed
      {temp("KRAV.REC", parent + "-" + parentStart + "-" + boot + "-g7H8i9"), Kind::File, false, false},  // running
      {temp("KRAV.REC", own + "-" + ownStart + "-" + boot + "-Aa0Bb1"), Kind::File, false, false},  // this one
      // The process number now belongs to another process.
      {temp("KRAV.REC", parent + "-" + parentStart + "1-" + boot + "-h1I2j3"), Kind::File, false, true},
      // Another boot, or another machine: cleared unless its writer holds it.
      {temp("KRAV.REC", parent + "-" + parentStart + "-" + otherBoot + "-k4L5m6"), Kind::File, false, true},
      {temp("KRAV.REC", parent + "-" + parentStart + "-" + otherBoot + "-n7O8p9"), Kind::File, true, false},
      // A writer in another process namespace holds its lock.
      {temp("KRAV.REC", ended + "-" + parentStart + "-" + boot + "-q1R2s3"), Kind::File, true, false},
      // Written where the system could not tell the boot: never provably gone.
      {temp("KRAV.REC", ended + "-0-0000000000000000-t4U5v6"), Kind::File, false, false},
      // Not a plain file of this user's.
      {temp("KRAV.REC", ended + "-1-" + boot + "-w7X8y9"), Kind::Link, false, false},
      {temp("KRAV.REC", ended + "-1-" + boot + "-z1A2b3"), Kind::Folder, false, false},
      {temp("KRAV.REC", ended + "-1-" + boot + "-c4D5e6"), Kind::OtherUsers, false, false},
      // Names that are not exactly a temporary's of KRAV.REC.
      {".KRAV.REC.a1B2c3.tmp"},
      {".KRAV.REC.backup"},
      {".KRAV.REC.backup.tmp"},
      {temp("CLOCK.DLL", ended + "-1-" + boot + "-f7G8h9")},
      {"KRAV.REC." + ended + "-1-" + boot + "-i1J2k3.tmp"},
      {temp("KRAV.REC", "0" + ended + "-1-" + boot + "-l4M5n6")},
      {temp("KRAV.REC", ended + "-1-" + otherBoot.substr(0, 15) + "A-o7P8q9")},
      {temp("KRAV.REC", ended + "-1-" + boot + "-r1S2t")},
      {temp("KRAV.REC", ended + "-1-" + boot + "-u4V5w6-x")},
  };
  w.write("KRAV.REC", "old\r\n");
  w.write("elsewhere", "the link's own");
  std::vector<int> locks;
  for (const auto& c : cases) {
    const fs::path at = w.dir / c.name;
    if (c.kind == Kind::Link) {
      fs::create_symlink("elsewhere", at);
    } else if (c.kind == Kind::Folder) {
      fs::create_directory(at);
    } else {
      w.write(c.name, "half");
      if (c.kind == Kind::OtherUsers && ::chown(at.c_str(), 65534, 65534) != 0) fs::remove(at);  // not root
    }
    if (c.locked) {
      locks.push_back(::open(at.c_str(), O_RDONLY | O_CLOEXEC));
      ASSERT_EQ(::flock(locks.back(), LOCK_EX), 0);
    }
  }
  w.p.openOutput("KRAV.REC");
  w.p.writeLine("new");
  w.p.closeFile();
  EXPECT_EQ(w.read("KRAV.REC"), "new\r\n");
  for (const auto& c : cases) {
    std::error_code ec;
    if (c.kind == Kind::OtherUsers && !fs::exists(fs::symlink_status(w.dir / c.name, ec))) continue;
    EXPECT_EQ(fs::exists(fs::symlink_status(w.dir / c.name, ec)), !c.cleared) << c.name;
  }
  EXPECT_EQ(w.read("elsewhere"), "the link's own");
  for (const int fd : locks) ::close(fd);
}

// A data file that is a symbolic link (scores kept in a synced folder) is
// written through the link: its target is safely replaced, keeping its own
// permissions, and the link stays a link.
TEST(Files, ALinkedFileIsWrittenThroughToItsTarget) {
  World w;
  namespace fs = std::filesystem;
  fs::create_directories(w.dir / "synced" / "deeper");
  w.write("synced/deeper/clock.txt", " 1200 \r\n");
  ::chmod((w.dir / "synced/deeper/clock.txt").c_str(), 0600);
  fs::create_symlink("deeper/clock.txt", w.dir / "synced" / "hop");  // a link to a link, both relative
  fs::create_symlink("synced/hop", w.dir / "clock.dll");             // and in another case
  w.p.openOutput("CLOCK.DLL");
  w.p.writeNumber(4700);
  w.p.closeFile();
  EXPECT_TRUE(fs::is_symlink(w.dir / "clock.dll"));
  EXPECT_TRUE(fs::is_symlink(w.dir / "synced" / "hop"));
  EXPECT_EQ(w.read("synced/deeper/clock.txt"), " 4700 \r\n");
  struct stat st {};
  ASSERT_EQ(::stat((w.dir / "synced/deeper/clock.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::recursive_directory_iterator(w.dir)) ++entries;
  EXPECT_EQ(entries, 5) << "nothing left beside the three files and two folders";
  w.p.openInput("CLOCK.DLL");
  EXPECT_EQ(w.p.readNumber(), 4700);
}

// What a link leads to must be a plain file to be replaced: a pipe, a folder
// or a loop of links fails the write and stays as it was.
TEST(Files, ALinkToSomethingElseThanAFileFailsTheWrite) {
  namespace fs = std::filesystem;
  World w;
  ASSERT_EQ(::mkfifo((w.dir / "pipe").c_str(), 0644), 0);
  fs::create_directories(w.dir / "folder");
  fs::create_symlink("pipe", w.dir / "CLOCK.DLL");
  fs::create_symlink("folder", w.dir / "KRAV.REC");
  fs::create_symlink("loop2", w.dir / "loop1");
  fs::create_symlink("loop1", w.dir / "loop2");
  for (const char* name : {"CLOCK.DLL", "KRAV.REC", "loop1"}) {
    EXPECT_EQ(failureOf([&] { w.p.openOutput(name); }), "Path/File access error") << name;
    EXPECT_FALSE(w.p.fileOpen()) << name;
    EXPECT_TRUE(fs::is_symlink(w.dir / name)) << name;
  }
  EXPECT_EQ(fs::status(w.dir / "pipe").type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_directory(w.dir / "folder"));
}

// A file its owner made read-only is not replaced, though the folder would
// allow it (and root could write it anyway): the write fails, the file stays.
TEST(Files, AWriteProtectedFileIsNotReplaced) {
  World w;
  w.write("KRAV.REC", "kept\r\n");
  ::chmod((w.dir / "KRAV.REC").c_str(), 0444);
  EXPECT_EQ(failureOf([&] { w.p.openOutput("KRAV.REC"); }), "Path/File access error");
  EXPECT_FALSE(w.p.fileOpen());
  EXPECT_EQ(w.read("KRAV.REC"), "kept\r\n");
  struct stat st {};
  ASSERT_EQ(::stat((w.dir / "KRAV.REC").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST(Files, AnUnwritableFolderFailsAndKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root can write into a read-only folder";
  World w;
  w.write("KRAV.REC", "old table\r\n");
  ::chmod(w.dir.c_str(), 0555);
  EXPECT_EQ(failureOf([&] { w.p.openOutput("KRAV.REC"); }), "Path/File access error");
  ::chmod(w.dir.c_str(), 0755);
  EXPECT_EQ(w.read("KRAV.REC"), "old table\r\n");
}

TEST(Files, AFolderThatTakesNoNewFileFailsTheOpen) {
  // Nobody, root included, can create a file in /proc.
  HeadlessHost host;
  Platform p(host, PlatformOptions{"/proc", true});
  EXPECT_EQ(failureOf([&] { p.openOutput("KRAV.REC"); }), "Path/File access error");
  EXPECT_FALSE(p.fileOpen());
}

TEST(Files, ReadingWithoutAnOpenFileFails) {
  World w;
  EXPECT_EQ(failureOf([&] { w.p.readString(); }), "Path/File access error");
  EXPECT_EQ(failureOf([&] { w.p.writeLine("x"); }), "Path/File access error");
}

}  // namespace
}  // namespace krav
