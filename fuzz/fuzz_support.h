// What every fuzz target shares: a fresh machine per input (a headless host
// with a time limit, a platform over it, its own temporary folder for the
// data files), the shipped data files to copy in, and the rule for outcomes:
// the failure path (ProgramFailure) and the end of the run (HostClosed) are
// what damaged input may lead to; anything else is a finding.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "host/headless/headless_host.h"
#include "platform/failure.h"
#include "platform/platform.h"

namespace krav::fuzz {

namespace fs = std::filesystem;

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Setting up a run's folder can be interrupted (the fuzzer's own timer
// signals, a busy temporary folder); that is no fault of the system under
// test, so each step is tried again, and only a step that keeps failing
// stops the fuzzer, saying it is the harness's.
template <class Step>
void retried(const char* what, Step&& step) {
  for (int attempt = 0; attempt < 20; ++attempt)
    if (step()) return;
  std::fprintf(stderr, "harness: could not %s\n", what);
  std::_Exit(70);
}

// A folder of its own under the temporary folder, removed with the object.
struct FreshFolder {
  fs::path path;
  FreshFolder() {
    static unsigned long serial = 0;
    path = fs::temp_directory_path() /
           ("krav-fuzz-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::error_code ignored;
    fs::remove_all(path, ignored);
    retried("make a run's folder", [&] {
      std::error_code ec;
      fs::create_directories(path, ec);
      return !ec;
    });
  }
  ~FreshFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  FreshFolder(const FreshFolder&) = delete;
  FreshFolder& operator=(const FreshFolder&) = delete;

  void write(std::string_view name, std::string_view bytes) const {
    retried("write a data file", [&] {
      std::ofstream out(path / std::string(name), std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      out.close();
      return !out.fail();
    });
  }
  std::string read(std::string_view name) const {
    std::ifstream in(path / std::string(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool exists(std::string_view name) const { return fs::exists(path / std::string(name)); }
};

// One shipped data file, copied into a folder.
inline void copyShippedFile(const fs::path& name, const fs::path& to) {
  retried("copy a shipped data file", [&] {
    std::error_code ec;
    fs::copy_file(fs::path(KRAV_DATA_DIR) / name, to / name, fs::copy_options::overwrite_existing, ec);
    return !ec;
  });
}

// The shipped data files, copied into a folder.
inline void copyShippedData(const fs::path& to) {
  for (const auto& entry : fs::directory_iterator(fs::path(KRAV_DATA_DIR))) copyShippedFile(entry.path().filename(), to);
}

// One machine for one input, with the data file folder; the run ends
// (HostClosed) when virtual time passes `limit`.
struct Machine {
  FreshFolder folder;
  HeadlessHost host;
  Platform p;
  explicit Machine(Nanos limit = 60 * kSecond) : p(host, PlatformOptions{folder.path, true}) {
    host.setTimeLimit(limit);
    p.setDisplayMode();
  }
};

// Runs `body`; the two expected ends of a run on damaged data pass, every
// other exception is a finding.
template <class F>
void expectedOutcomes(F&& body) {
  try {
    body();
  } catch (const ProgramFailure&) {
  } catch (const HostClosed&) {
  }
}

// A property of the system that does not hold: the input is a finding.
[[noreturn]] inline void finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

}  // namespace krav::fuzz
