// The game folder's advisory lock, with flock on a lock file of the program's.
#include "programs/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace krav {

namespace {

// Whether files can be made in `folder` at all: a folder on a read-only file
// system, or one this user may not write, holds no file a program could lose.
bool folderWritable(const std::filesystem::path& folder) {
  struct statvfs fs {};
  if (::statvfs(folder.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0) return false;
  return ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

std::optional<FolderLock> FolderLock::take(const std::filesystem::path& folder, std::string_view program,
                                           std::string& message) {
  message.clear();
  const std::filesystem::path path = folder / fileName(program);
  // Anything but a plain file in the lock's place (a link, a folder, a
  // socket, a pipe) could make the lock lock nothing, or something else.
  const auto notAFile = [&] {
    message = "the lock file " + path.string() + " is not a plain file; remove it and start again";
    return std::nullopt;
  };
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return notAFile();
  // O_NOFOLLOW: a link put in the lock file's place meanwhile is not followed.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  // A lock file this user may not write (0444, another user's) still locks:
  // flock works on a descriptor open for reading.
  if (fd < 0 && errno != ENOENT) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    const int why = errno;
    if (why == ELOOP) return notAFile();
    if (folderWritable(folder)) {
      // The data files could be written, so running unlocked could lose them.
      message = "cannot take the lock " + path.string() + ": " + std::strerror(why);
      return std::nullopt;
    }
    message = "no lock in " + folder.string() + " (" + std::strerror(why) +
              "); the folder cannot be written, so no file can be lost";
    return FolderLock(-1);
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return notAFile();
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int why = errno;
    ::close(fd);
    if (why == EWOULDBLOCK) {
      message = "another copy is already running in this game folder (" + folder.string() + ")";
    } else {
      message = "cannot take the lock " + path.string() + ": " + std::strerror(why);
    }
    return std::nullopt;
  }
  return FolderLock(fd);
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace krav
