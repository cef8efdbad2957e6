// Folders of the kinds the safe replace must cope with, for the tests: one
// whose file system holds no unnamed files (as vfat or an older NFS), and a
// ramfs, which keeps no extended attributes; and what names its temporaries.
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
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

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

// What the names of temporaries carry of their writer, read from /proc: a
// process's start in clock ticks after boot (the 22nd field of its stat
// line, counted after its name, which may hold blanks), and this boot's id
// as its first 16 hex digits. "" without /proc.
inline std::string processStart(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return "";
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int i = 3; i <= 22; ++i) fields >> field;
  return field;
}
inline std::string bootDigits() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string id, digits;
  std::getline(in, id);
  for (const char c : id)
    if (c != '-') digits += c;
  return digits.size() >= 16 ? digits.substr(0, 16) : "";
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
