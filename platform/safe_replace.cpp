// The safe replace of a data file: an unnamed file in the target's folder,
// synced, linked under a temporary name and renamed over the target.
#include "platform/safe_replace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#if KRAV_HAVE_XATTR
#include <sys/xattr.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

#include "platform/failure.h"

namespace krav {

namespace fs = std::filesystem;

namespace {

// More links in a row than this is a loop, as the system itself counts.
constexpr int kLinkHops = 40;
// A temporary's name: "." + the target's name + "." + six characters + ".tmp".
constexpr std::size_t kSuffixLength = 6;
constexpr std::string_view kTemporaryEnd = ".tmp";

Failure writeFailure(int error) {
  return error == ENOSPC || error == EDQUOT ? Failure::DiskFull : Failure::PathFileAccessError;
}

fs::path folderOf(const fs::path& target) { return target.parent_path().empty() ? fs::path(".") : target.parent_path(); }

std::string temporaryPrefix(const fs::path& target) { return "." + target.filename().string() + "."; }

fs::path temporaryName(const fs::path& target) {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::minstd_rand pick{std::random_device{}()};
  std::string suffix;
  for (std::size_t i = 0; i < kSuffixLength; ++i) suffix += kLetters[pick() % kLetters.size()];
  return folderOf(target) / (temporaryPrefix(target) + suffix + std::string(kTemporaryEnd));
}

bool isTemporaryNameOf(const std::string& name, const fs::path& target) {
  const std::string prefix = temporaryPrefix(target);
  return name.size() == prefix.size() + kSuffixLength + kTemporaryEnd.size() && name.compare(0, prefix.size(), prefix) == 0 &&
         name.compare(name.size() - kTemporaryEnd.size(), kTemporaryEnd.size(), kTemporaryEnd) == 0;
}

// Best effort: a folder whose file system keeps no extended attributes gets
// an unmarked temporary, which no later write will ever remove.
// (A system without extended attributes at all, as the browser's file
// system, marks nothing.)
void markAsOurs(int fd, const fs::path& target) {
#if !KRAV_HAVE_XATTR
  (void)fd, (void)target;
#else
  const std::string mark = std::to_string(::getpid()) + " " + target.filename().string();
  ::fsetxattr(fd, kTemporaryMark, mark.data(), mark.size(), 0);
#endif
}

// The mark of the file at `path`, or "" when it has none.
std::string markAt(const fs::path& path) {
#if !KRAV_HAVE_XATTR
  (void)path;
  return {};
#else
  char mark[256];
  const ssize_t size = ::lgetxattr(path.c_str(), kTemporaryMark, mark, sizeof mark);
  return size > 0 ? std::string(mark, static_cast<std::size_t>(size)) : std::string();
#endif
}

bool processRuns(pid_t pid) { return pid == ::getpid() ? false : ::kill(pid, 0) == 0 || errno != ESRCH; }

// A temporary of `target` that this program left: a regular file of ours,
// marked with `target`'s name and a process that is gone. (The process doing
// this check has no write of `target` open, so its own process number marks
// a leftover too.)
bool isStaleTemporary(const fs::path& path, const fs::path& target) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
  const std::string value = markAt(path);
  if (value.empty()) return false;
  const std::size_t blank = value.find(' ');
  if (blank == std::string::npos || blank == 0 || value.substr(blank + 1) != target.filename().string()) return false;
  pid_t pid = 0;
  for (std::size_t i = 0; i < blank; ++i) {
    if (value[i] < '0' || value[i] > '9' || pid > 10'000'000) return false;
    pid = pid * 10 + (value[i] - '0');
  }
  return !processRuns(pid);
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
  std::error_code ec;
  for (fs::directory_iterator it(folderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
    if (isTemporaryNameOf(it->path().filename().string(), target) && isStaleTemporary(it->path(), target))
      ::unlink(it->path().c_str());
  }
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

  const fs::path folder = folderOf(target_);
  int fd = temporary == Temporary::Unnamed ? ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
  // The unnamed file is linked through /proc; without it, it could not be.
  if (fd >= 0 && ::access("/proc/self/fd", X_OK) != 0) {
    ::close(fd);
    fd = -1;
  }
  unnamed_ = fd >= 0;
  if (!unnamed_) {
    std::string name = (folder / (temporaryPrefix(target_) + "XXXXXX" + std::string(kTemporaryEnd))).string();
    fd = ::mkostemps(name.data(), static_cast<int>(kTemporaryEnd.size()), O_CLOEXEC);
    if (fd < 0) throw ProgramFailure(writeFailure(errno));
    named_ = name;
    markAsOurs(fd, target_);
  }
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
  const int fd = ::fileno(out_);
  markAsOurs(fd, target_);
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path name = temporaryName(target_);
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
  if (!named_.empty()) {
    ::unlink(named_.c_str());
    named_.clear();
  }
}

void SafeReplace::failAndDrop(int error) {
  abandon();
  throw ProgramFailure(writeFailure(error));
}

}  // namespace krav
