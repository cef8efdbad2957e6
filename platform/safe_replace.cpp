// The safe replace of a data file: an unnamed file in the target's folder,
// synced, linked under a temporary name and renamed over the target.
#include "platform/safe_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "platform/failure.h"

namespace krav {

namespace fs = std::filesystem;

namespace {

// More links in a row than this is a loop, as the system itself counts.
constexpr int kLinkHops = 40;
// A temporary's name: "." + the target's name + "." + the writer + "-" + six
// letters or digits + ".tmp", the writer being PID-START-BOOT.
constexpr std::size_t kSuffixLength = 6;
constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::size_t kBootDigits = 16;
constexpr std::string_view kUnknownBoot = "0000000000000000";

Failure writeFailure(int error) {
  return error == ENOSPC || error == EDQUOT ? Failure::DiskFull : Failure::PathFileAccessError;
}

fs::path folderOf(const fs::path& target) { return target.parent_path().empty() ? fs::path(".") : target.parent_path(); }

std::string temporaryPrefix(const fs::path& target) { return "." + target.filename().string() + "."; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetterOrDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }

// A number as the writer's part of a name spells it: decimal digits, no
// leading zero, at most 19 of them.
std::optional<std::uint64_t> numberOf(std::string_view text) {
  if (text.empty() || text.size() > 19 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t n = 0;
  for (const char c : text) {
    if (!isDigit(c)) return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

// The first line of a small file of the system's, or the error that kept it.
int firstLineOf(const std::string& path, std::string& line) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  char buffer[1024];
  ssize_t n;
  do {
    n = ::read(fd, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  const int error = n < 0 ? errno : 0;
  ::close(fd);
  if (error != 0) return error;
  line.assign(buffer, static_cast<std::size_t>(n));
  line.erase(std::min(line.find('\n'), line.size()));
  return 0;
}

// This boot's id as temporaries carry it: the first 16 hex digits of the
// kernel's boot id; empty where the system does not tell it.
std::string bootId() {
  std::string id, digits;
  if (firstLineOf("/proc/sys/kernel/random/boot_id", id) != 0) return {};
  for (const char c : id)
    if (c != '-') digits += c;
  if (digits.size() < kBootDigits) return {};
  digits.resize(kBootDigits);
  for (const char c : digits)
    if (!isHexDigit(c)) return {};
  return digits == kUnknownBoot ? std::string() : digits;
}

// What /proc tells of a process: its state letter and its start, in clock
// ticks after boot.
struct ProcessSeen {
  char state;
  std::uint64_t start;
};
enum class Seen { Running, Absent, Unknown };

// Process `pid` as /proc shows it: absent when there is no such process,
// unknown when /proc cannot be read.
Seen seeProcess(std::uint64_t pid, ProcessSeen& seen) {
  std::string line;
  if (const int error = firstLineOf("/proc/" + std::to_string(pid) + "/stat", line); error != 0)
    return error == ENOENT || error == ESRCH ? Seen::Absent : Seen::Unknown;
  // "PID (NAME) STATE PPID ..." with the start the 22nd field; the name may
  // hold blanks and parentheses, so the fields are counted from its end.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return Seen::Unknown;
  std::size_t at = close + 2;
  seen.state = line[at];
  for (int field = 3; field < 22; ++field) {
    at = line.find(' ', at);
    if (at == std::string::npos) return Seen::Unknown;
    ++at;
  }
  const std::optional<std::uint64_t> start = numberOf(std::string_view(line).substr(at, line.find(' ', at) - at));
  if (!start) return Seen::Unknown;
  seen.start = *start;
  return Seen::Running;
}

// This process as its temporaries name it: PID-START-BOOT.
std::string thisWriter() {
  const auto pid = static_cast<std::uint64_t>(::getpid());
  const std::string boot = bootId();
  ProcessSeen self{};
  if (boot.empty() || seeProcess(pid, self) != Seen::Running)
    return std::to_string(pid) + "-0-" + std::string(kUnknownBoot);
  return std::to_string(pid) + "-" + std::to_string(self.start) + "-" + boot;
}

std::string randomSuffix() {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::minstd_rand pick{std::random_device{}()};
  std::string suffix;
  for (std::size_t i = 0; i < kSuffixLength; ++i) suffix += kLetters[pick() % kLetters.size()];
  return suffix;
}

// The writer a temporary's name gives, when `name` is exactly the name of a
// temporary of `target`.
struct NamedWriter {
  std::uint64_t pid, start;
  std::string boot;
};
std::optional<NamedWriter> writerNamedIn(const std::string& name, const fs::path& target) {
  const std::string prefix = temporaryPrefix(target);
  if (name.size() <= prefix.size() + kTemporaryEnd.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - kTemporaryEnd.size(), kTemporaryEnd.size(), kTemporaryEnd) != 0)
    return std::nullopt;
  const std::string_view middle =
      std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - kTemporaryEnd.size());
  std::string_view parts[4];
  std::size_t from = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t dash = i < 3 ? middle.find('-', from) : middle.size();
    if (dash == std::string_view::npos) return std::nullopt;
    parts[i] = middle.substr(from, dash - from);
    from = dash + 1;
  }
  const auto pid = numberOf(parts[0]);
  const auto start = numberOf(parts[1]);
  if (!pid || *pid == 0 || !start || parts[2].size() != kBootDigits || parts[3].size() != kSuffixLength) return std::nullopt;
  for (const char c : parts[2])
    if (!isHexDigit(c)) return std::nullopt;
  for (const char c : parts[3])
    if (!isLetterOrDigit(c)) return std::nullopt;
  return NamedWriter{*pid, *start, std::string(parts[2])};
}

// Whether the writer is provably gone: it ran in another boot (or on
// another machine, which the lock then tells), or no process of its number
// and start runs in this one, or it has ended and waits to be collected.
bool writerIsGone(const NamedWriter& writer, const std::string& thisBoot) {
  if (writer.boot == kUnknownBoot) return false;
  if (writer.boot != thisBoot) return true;
  ProcessSeen seen{};
  switch (seeProcess(writer.pid, seen)) {
    case Seen::Absent:
      return true;
    case Seen::Unknown:
      return false;
    case Seen::Running:
      break;
  }
  return seen.start != writer.start || seen.state == 'Z' || seen.state == 'X';
}

// Removes the temporary at `path` if a writer that is gone left it: a plain
// file of this user that nobody holds locked. (Where locks cannot be had on
// the folder's file system the writer held none either.)
void removeIfLeftBehind(const fs::path& path) {
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != ::geteuid()) return;
  // A lock for writing is what a network file system asks of an exclusive one.
  int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  const bool same = ::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (same && !held) ::unlink(path.c_str());
  ::close(fd);
}

}  // namespace

fs::path replacementTarget(const fs::path& path) {
  fs::path p = path;
  for (int hops = 0; hops <= kLinkHops; ++hops) {
    std::error_code ec;
    if (fs::symlink_status(p, ec).type() != fs::file_type::symlink) return p;
    const fs::path next = fs::read_symlink(p, ec);
    if (ec) return {};
    p = next.is_absolute() ? next : folderOf(p) / next;
  }
  return {};
}

void SafeReplace::clearStaleTemporaries(const fs::path& target) {
  // Without this boot's id nothing can be proved gone.
  const std::string thisBoot = bootId();
  if (thisBoot.empty()) return;
  std::error_code ec;
  for (fs::directory_iterator it(folderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
    const std::optional<NamedWriter> writer = writerNamedIn(it->path().filename().string(), target);
    if (writer && writerIsGone(*writer, thisBoot)) removeIfLeftBehind(it->path());
  }
}

void SafeReplace::lockWhileWritten(int fd) {
  // A file system without locks gets none; the name still tells the writer.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) lock_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

void SafeReplace::open(const fs::path& path, Temporary temporary) {
  abandon();
  target_ = replacementTarget(path);
  if (target_.empty()) throw ProgramFailure(Failure::PathFileAccessError);
  // The new file keeps the old one's permissions, or gets the usual ones. A
  // device, a folder or a pipe in the file's place is never replaced.
  mode_t mode = 0644;
  struct stat old {};
  if (::stat(target_.c_str(), &old) == 0) {
    // A write-protected file is not replaced behind its owner's back (the
    // folder's permissions alone would allow it, and root passes any check).
    if (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0)
      throw ProgramFailure(Failure::PathFileAccessError);
    mode = old.st_mode & 07777;
  } else if (errno != ENOENT) {
    throw ProgramFailure(Failure::PathFileAccessError);
  }
  clearStaleTemporaries(target_);
  writer_ = thisWriter();

  const fs::path folder = folderOf(target_);
  int fd = temporary == Temporary::Unnamed ? ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
  // The unnamed file is linked through /proc; without it, it could not be.
  if (fd >= 0 && ::access("/proc/self/fd", X_OK) != 0) {
    ::close(fd);
    fd = -1;
  }
  unnamed_ = fd >= 0;
  if (!unnamed_) {
    std::string name =
        (folder / (temporaryPrefix(target_) + writer_ + "-XXXXXX" + std::string(kTemporaryEnd))).string();
    fd = ::mkostemps(name.data(), static_cast<int>(kTemporaryEnd.size()), O_CLOEXEC);
    if (fd < 0) throw ProgramFailure(writeFailure(errno));
    named_ = name;
  }
  lockWhileWritten(fd);
  ::fchmod(fd, mode);
  out_ = ::fdopen(fd, "wb");
  if (!out_) {
    const int error = errno;
    ::close(fd);
    failAndDrop(error);
  }
}

void SafeReplace::write(std::string_view bytes) {
  if (!out_) throw ProgramFailure(Failure::PathFileAccessError);
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size() || std::fflush(out_) != 0) failAndDrop(errno);
}

int SafeReplace::linkIntoFolder() {
  const std::string self = "/proc/self/fd/" + std::to_string(::fileno(out_));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path name =
        folderOf(target_) / (temporaryPrefix(target_) + writer_ + "-" + randomSuffix() + std::string(kTemporaryEnd));
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      named_ = name;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

void SafeReplace::commit(const Step& step) {
  if (!out_) throw ProgramFailure(Failure::PathFileAccessError);
  const auto tell = [&](std::string_view name) {
    if (step) step(name);
  };
  int error = 0;
  try {
    tell("before sync");
    if (std::fflush(out_) != 0 || ::fsync(::fileno(out_)) != 0) error = errno;
    tell("after sync");
    tell("before link");
    if (error == 0 && unnamed_) error = linkIntoFolder();
    std::FILE* out = out_;
    out_ = nullptr;
    if (std::fclose(out) != 0 && error == 0) error = errno;
    tell("before rename");
    if (error == 0 && std::rename(named_.c_str(), target_.c_str()) != 0) error = errno;
    if (error == 0) named_.clear();
    tell("after rename");
  } catch (...) {
    abandon();
    throw;
  }
  if (error != 0) failAndDrop(error);
  abandon();  // lets go of the lock
  // The rename itself is made durable by syncing the folder.
  const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void SafeReplace::abandon() {
  if (out_) {
    std::fclose(out_);
    out_ = nullptr;
  }
  // The name goes first, while the lock still tells that it is being written.
  if (!named_.empty()) {
    ::unlink(named_.c_str());
    named_.clear();
  }
  if (lock_ >= 0) {
    ::close(lock_);
    lock_ = -1;
  }
}

void SafeReplace::failAndDrop(int error) {
  abandon();
  throw ProgramFailure(writeFailure(error));
}

}  // namespace krav
