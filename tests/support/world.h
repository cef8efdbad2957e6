// A fresh machine for one test: a headless host and a platform over it, in
// the 320 x 200 mode, with its own temporary folder for data files.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "host/headless/headless_host.h"
#include "platform/failure.h"
#include "platform/platform.h"

namespace krav::test {

// Whether the tests run under a sanitizer, whose allocator and speed make
// memory figures meaningless and long runs slow.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kUnderSanitizer = true;
#else
inline constexpr bool kUnderSanitizer = false;
#endif
#else
inline constexpr bool kUnderSanitizer = false;
#endif

inline std::filesystem::path freshFolder() {
  static std::mt19937_64 rng{std::random_device{}()};
  auto dir = std::filesystem::temp_directory_path() / ("krav-test-" + std::to_string(rng()));
  std::filesystem::create_directories(dir);
  return dir;
}

struct World {
  std::filesystem::path dir = freshFolder();
  HeadlessHost host;
  Platform p{host, PlatformOptions{dir, true}};
  World() { p.setDisplayMode(); }
  ~World() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  int pixel(int page, int x, int y) const { return p.page(page)[static_cast<std::size_t>(y * kScreenWidth + x)]; }
  int pixel(int x, int y) const { return pixel(p.activePage(), x, y); }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Count of pixels of the active page that are not colour 0.
  int inked() const {
    int n = 0;
    for (const auto v : p.page(p.activePage())) n += v != 0;
    return n;
  }
  double seconds() const { return static_cast<double>(p.clock()) / 1e9; }
};

// Everything written to `f` so far.
inline std::string readAll(std::FILE* f) {
  std::rewind(f);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  return text;
}

// The failure message a call ends with, or "" if it ends normally.
template <class F>
std::string failureOf(F&& f) {
  try {
    f();
  } catch (const ProgramFailure& e) {
    return e.what();
  }
  return "";
}

}  // namespace krav::test
