// Folders of the kinds the safe replace must cope with, for the tests: one
// whose file system holds no unnamed files (as vfat or an older NFS), and a
// ramfs, which keeps no extended attributes.
#pragma once

#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <functional>

namespace krav::test {

// From now on, in this process, no folder holds unnamed files: opening one
// fails with EOPNOTSUPP, as on a file system without them. (A seccomp
// filter on openat with O_TMPFILE, which a process may set on itself.)
// Returns false where it cannot be arranged.
inline bool refuseUnnamedFiles() {
#if defined(__x86_64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
  constexpr std::uint32_t kArch = 0;
  return false;
#endif
  constexpr std::uint32_t kUnnamed = O_TMPFILE & ~O_DIRECTORY;
  // The flags are openat's third argument; its low half holds them.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args) + 2 * sizeof(std::uint64_t)),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamed, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
}

// What runOnRamfs gives back.
enum class RamfsRun { Passed, Failed, NotAllowed };

// Runs `body` in a child process in whose own view of the mounts the
// temporary folder is a fresh ramfs, so every fresh folder of the tests is
// on one; nothing of it is seen outside and it goes with the child. Needs
// the right to mount (root); NotAllowed where there is none.
inline RamfsRun runOnRamfs(const std::function<void()>& body) {
  const std::filesystem::path temporary = std::filesystem::temp_directory_path();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", temporary.c_str(), "ramfs", 0, "mode=1777") != 0)
      ::_exit(77);
    body();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return RamfsRun::NotAllowed;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? RamfsRun::Passed : RamfsRun::Failed;
}

}  // namespace krav::test
