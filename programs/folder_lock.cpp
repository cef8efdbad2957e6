// The game folder's advisory lock, with flock on a lock file of the program's.
#include "programs/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace krav {

std::optional<FolderLock> FolderLock::take(const std::filesystem::path& folder, std::string_view program,
                                           std::string& error) {
  const std::filesystem::path path = folder / fileName(program);
  // O_NOFOLLOW: a link in the lock file's place is not followed elsewhere.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) return FolderLock(-1);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int why = errno;
    ::close(fd);
    if (why != EWOULDBLOCK) return FolderLock(-1);  // a file system without locks
    error = "another copy is already running in this game folder (" + folder.string() + ")";
    return std::nullopt;
  }
  return FolderLock(fd);
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace krav
