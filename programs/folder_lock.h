// One copy of a program per game folder: a program holds an advisory lock on
// a small lock file of its own in the folder while it runs, so a second copy
// of the same program started on the same folder can tell and leave before it
// touches the data files (two games would each rewrite KRAV.REC from their own
// table). The game and the setup program lock different files and may run
// together. The lock goes with the process, however it ends.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace krav {

class FolderLock {
 public:
  // Takes the lock of `program` in `folder`. Returns nullopt, with one line
  // in `message` saying why, when another process holds it, when something
  // other than a plain file is in the lock file's place, or when no lock can
  // be had in a folder whose files could be written. In a folder that cannot
  // be written at all (no file can be lost there) the program runs without a
  // lock, and `message` says so; otherwise `message` is empty.
  static std::optional<FolderLock> take(const std::filesystem::path& folder, std::string_view program,
                                        std::string& message);

  FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderLock& operator=(FolderLock&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  FolderLock(const FolderLock&) = delete;
  ~FolderLock();

  // The lock file's name for `program`: hidden, beside the data files.
  static std::string fileName(std::string_view program) { return "." + std::string(program) + ".lock"; }

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace krav
