// Filling the web build's game folder from the packaged data files.
#include "host/web/game_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace krav::web {

namespace fs = std::filesystem;

namespace {

// The player's own files, as the launchers' folder preparation names them
// (scripts/game_folder.sh, read by the build).
#ifndef KRAV_PLAYERS_FILES
#error "the build names the player's own files"
#endif
bool playersOwn(std::string_view name) {
  std::string_view all = KRAV_PLAYERS_FILES;
  while (!all.empty()) {
    const std::size_t blank = all.find(' ');
    if (all.substr(0, blank) == name) return true;
    // The last name has no blank after it. Going on would loop forever, since npos + 1 wraps to 0
    // and removes nothing.
    if (blank == std::string_view::npos) break;
    all.remove_prefix(blank + 1);
  }
  return false;
}

std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Without the throw, a file that cannot be opened would read as empty and could pass for equal
  // to an empty one.
  if (!in) throw fs::filesystem_error("cannot read", path, std::make_error_code(std::errc::io_error));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

bool prepareGameFolder(const fs::path& shipped, const fs::path& folder) {
  fs::create_directories(folder);
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(shipped))
    if (e.is_regular_file()) files.push_back(e.path());
  // Directory order is unspecified; sorting makes the copying order repeatable.
  std::sort(files.begin(), files.end());
  bool wrote = false;
  for (const fs::path& from : files) {
    const fs::path to = folder / from.filename();
    if (fs::exists(to)) {
      // The name is tested first, so a player's existing file is kept whatever it holds. Other
      // files are skipped when their bytes match, which leaves the result false if nothing
      // changed.
      if (playersOwn(from.filename().string()) || contentOf(to) == contentOf(from)) continue;
    }
    // Without overwrite_existing, copy_file would fail on a target that exists but differs.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    wrote = true;
  }
  return wrote;
}

}  // namespace krav::web
