// The screenshots' folder: the XDG_PICTURES_DIR line of user-dirs.dirs.
#include "host/sdl/screenshot_folder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

namespace krav {

namespace fs = std::filesystem;

// Picks the folder for screenshots from the text of the desktop's user-dirs.dirs. screenshotFolder
// finds that file through the environment, loads it whole and hands it to picturesFolderIn, which
// works on the text and paths alone and never looks at the disk. The current folder is worked out
// first, as the answer whenever a later step finds nothing.
fs::path picturesFolderIn(const std::string& userDirs, const fs::path& home) {
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
  fs::path found;
  std::istringstream lines(userDirs);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0) continue;
    // The quoted value, a backslash taking the next character as it is.
    std::string value;
    std::size_t i = start + kKey.size();
    for (; i < line.size() && line[i] != '"'; ++i) value += line[i] == '\\' && i + 1 < line.size() ? line[++i] : line[i];
    if (i == line.size()) continue;  // no closing quote
    if (value == "$HOME") {
      found = home;
    } else if (value.rfind("$HOME/", 0) == 0) {
      // relative_path drops extra leading slashes: for "$HOME//Pics" the rest is "/Pics", and
      // joining that as it stands would replace home altogether.
      found = home.empty() ? fs::path() : home / fs::path(value.substr(6)).relative_path();
    } else if (value.rfind('/', 0) == 0) {
      found = value;
    }  // a value of neither form does not count
  }
  // The home folder itself stands for none.
  if (!found.empty() && !home.empty() && (found / "").lexically_normal() == (home / "").lexically_normal()) return {};
  return found;
}

fs::path screenshotFolder() {
  std::error_code error;
  const fs::path here = fs::absolute(fs::current_path(error), error);
  const char* home = std::getenv("HOME");
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  fs::path config;
  // A relative or empty XDG_CONFIG_HOME counts as unset.
  if (configHome != nullptr && configHome[0] == '/') config = configHome;
  else if (home != nullptr && home[0] == '/') config = fs::path(home) / ".config";
  else return here;
  std::ifstream in(config / "user-dirs.dirs", std::ios::binary);
  if (!in) return here;
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  const fs::path pictures = picturesFolderIn(text, home != nullptr && home[0] == '/' ? fs::path(home) : fs::path());
  // With an error code passed, a failed check gives false instead of throwing.
  if (pictures.empty() || !fs::is_directory(pictures, error)) return here;
  return pictures;
}

}  // namespace krav
