// Writing a data file so that it replaces the old one only when the new one
// is complete and on disk: a crash, a kill or a full disk leaves the old file
// whole. The new file is written as an unnamed file in the target's folder
// and given a name only to be renamed over the target; where the folder
// cannot hold unnamed files, it is a named temporary from the start.
//
// A temporary's name says whose it is: "." NAME "." PID "-" START "-" BOOT
// "-" six letters or digits ".tmp", with the writer's process number, its
// start in clock ticks after boot and the first 16 hex digits of the boot's
// id (0 and 16 zeros where the system cannot tell them), and the writer holds
// a lock on it (flock) while it lives. A later write of the same file removes
// such a temporary that a killed writer left behind, and nothing else: only a
// plain file of the same owner, named exactly so, whose writer is provably
// gone (another boot, or no process of that number and start in this one)
// and that nobody holds locked. So no extended attribute is needed, the
// replaced file carries no mark, and where the system tells nothing (no
// /proc, as in the browser) nothing is removed.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/callback.h"


namespace krav {

// Where a write of `path` ends up: the path itself, or, for a symbolic link,
// the file the link leads to (through any number of links), so the link stays
// and its target is replaced. Empty when the links loop.
std::filesystem::path replacementTarget(const std::filesystem::path& path);

class SafeReplace {
 public:
  using Step = Callback<void(std::string_view)>;

  SafeReplace() = default;
  SafeReplace(const SafeReplace&) = delete;
  SafeReplace& operator=(const SafeReplace&) = delete;
  ~SafeReplace() { abandon(); }

  // How the new file is written before it is put in place: into an unnamed
  // file that gets a name only to be renamed (where the file system has
  // unnamed files), or into a named temporary from the start.
  enum class Temporary { Unnamed, Named };

  // Starts the new content of `path` (resolved through links). Throws
  // ProgramFailure when it cannot be written there. An unnamed temporary
  // falls back to a named one where the folder cannot hold unnamed files.
  void open(const std::filesystem::path& path, Temporary temporary = Temporary::Unnamed);
  // The file that the last commit replaced (the link's target for a link).
  const std::filesystem::path& target() const { return target_; }
  // The new file, for writers that write through a stream of their own (the
  // PNG writer); a write error shows in commit.
  std::FILE* stream() const { return out_; }
  // Appends bytes; on a failure the new file is dropped and ProgramFailure thrown.
  void write(std::string_view bytes);
  // Makes the new file durable and puts it in place of the old one. `step`
  // names each stage ("before sync", "after sync", "before link", "before
  // rename", "after rename") for tests that stop the writer there.
  void commit(const Step& step);
  // Drops the new file; the old one stays as it was.
  void abandon();

 private:
  // Removes the temporaries of `target` that killed writes left behind, by
  // the rule above.
  static void clearStaleTemporaries(const std::filesystem::path& target);
  [[noreturn]] void failAndDrop(int error);
  // Gives the unnamed file a temporary name beside the target.
  int linkIntoFolder();
  // Takes the lock on the new file that tells it is being written.
  void lockWhileWritten(int fd);

  std::FILE* out_ = nullptr;
  std::filesystem::path target_;
  std::filesystem::path named_;  // the temporary's name, once it has one
  std::string writer_;           // PID-START-BOOT, as in the temporary's name
  int lock_ = -1;                // holds the lock until the temporary is gone
  bool unnamed_ = false;
};

}  // namespace krav
