// Inside the image library: the messages of its errors.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "image/image.h"

namespace krav::image::detail {

inline std::string describe(const std::filesystem::path& path, const char* what) {
  return path.string() + ": " + what;
}

inline void requireExisting(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw ImageFileMissing(describe(path, "no such file"));
}

}  // namespace krav::image::detail
