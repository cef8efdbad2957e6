// The layer rules of the source tree, as HACKING.md states them in its table
// of what each folder may include: every #include of every source file is
// checked against the row of the folder that holds the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/world.h"

namespace krav {
namespace {

namespace fs = std::filesystem;

// A folder of the table: `game/` is it and every folder below it, `host/*`
// its own files only.
struct Folder {
  std::string path;
  bool ownFilesOnly = false;
  bool holds(const std::string& dir) const {
    return dir == path || (!ownFilesOnly && dir.rfind(path + "/", 0) == 0);
  }
};

struct Rule {
  std::vector<Folder> folders;    // the row's folders
  std::vector<Folder> may;        // the folders its files may include
  std::set<std::string> libraries;  // SDL, libpng, ...
};

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<Folder> foldersIn(const std::string& cell) {
  std::vector<Folder> folders;
  const std::regex token("`([a-z/]+?)(/\\*|/)`");
  for (auto it = std::sregex_iterator(cell.begin(), cell.end(), token); it != std::sregex_iterator(); ++it)
    folders.push_back({(*it)[1], (*it)[2] == "/*"});
  return folders;
}

// The table's rows, from its header to the first line that is no row.
std::vector<Rule> readTable(const std::string& hacking) {
  std::vector<Rule> rules;
  std::istringstream in(hacking.substr(std::min(hacking.find("| Folder | May include |"), hacking.size())));
  std::string line;
  std::getline(in, line);  // the header
  std::getline(in, line);  // |---|---|
  while (std::getline(in, line) && line.rfind("| ", 0) == 0) {
    const std::size_t bar = line.find(" | ", 2);
    if (bar == std::string::npos) break;
    const std::string may = line.substr(bar + 3);
    Rule rule{foldersIn(line.substr(0, bar)), foldersIn(may), {}};
    // The words after the folders: the libraries.
    std::string rest = std::regex_replace(may, std::regex("`[^`]*`,? ?|\\|"), "");
    std::istringstream words(rest);
    for (std::string word; std::getline(words, word, ',');) {
      word = std::regex_replace(word, std::regex("^ +| +$"), "");
      if (!word.empty()) rule.libraries.insert(word);
    }
    rules.push_back(rule);
  }
  return rules;
}

// The library an angle-bracket include belongs to, or "" for the C++ library
// and the system's own headers.
std::string libraryOf(const std::string& header) {
  if (header.rfind("SDL", 0) == 0) return "SDL";
  if (header == "png.h" || header == "pngconf.h") return "libpng";
  if (header == "zlib.h") return "zlib";
  if (header.rfind("emscripten", 0) == 0) return "Emscripten";
  if (header.rfind("gtest/", 0) == 0 || header.rfind("gmock/", 0) == 0) return "GoogleTest";
  if (header.rfind("benchmark/", 0) == 0) return "Google Benchmark";
  return "";
}

// The row whose folder holds `dir` most closely, or null.
const Rule* ruleFor(const std::vector<Rule>& rules, const std::string& dir) {
  const Rule* best = nullptr;
  std::size_t length = 0;
  for (const Rule& r : rules)
    for (const Folder& f : r.folders)
      if (f.holds(dir) && f.path.size() + 1 > length) best = &r, length = f.path.size() + 1;
  return best;
}

// Every include under `root` that its folder's row does not allow, as
// "FILE: INCLUDE".
std::vector<std::string> violations(const fs::path& root, const std::vector<Rule>& rules) {
  std::vector<std::string> found;
  const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name.rfind("build", 0) == 0 || name[0] == '.' || name == "node_modules")) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const std::string file = fs::relative(it->path(), root).generic_string();
    const Rule* rule = ruleFor(rules, fs::path(file).parent_path().generic_string());
    if (!rule) continue;
    std::istringstream lines(readText(it->path()));
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string header = m[2];
      bool allowed = false;
      if (m[1] == "<") {
        const std::string library = libraryOf(header);
        allowed = library.empty() || rule->libraries.count(library) > 0;
      } else {
        // A project header, by its path from the tree's root.
        const std::string dir = fs::path(header).parent_path().generic_string();
        for (const Folder& f : rule->may) allowed = allowed || f.holds(dir);
        allowed = allowed && fs::exists(root / header);
      }
      if (!allowed) found.push_back(file + ": " + header);
    }
  }
  return found;
}

std::vector<Rule> projectRules() { return readTable(readText(fs::path(KRAV_SOURCE_DIR) / "HACKING.md")); }

TEST(Layers, EveryIncludeFollowsTheTable) {
  const std::vector<Rule> rules = projectRules();
  ASSERT_GE(rules.size(), 11u) << "the table of HACKING.md was not found whole";
  const std::vector<std::string> wrong = violations(KRAV_SOURCE_DIR, rules);
  std::string all;
  for (const std::string& w : wrong) all += "\n  " + w;
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " includes break the table:" << all;
}

// The check itself, on a small tree with includes planted against the table:
// a game header that includes the SDL host and SDL, a shared host file that
// includes the game, and one include that keeps the rules.
TEST(Layers, AnIncludeAgainstTheTableIsFound) {
  const fs::path root = test::freshFolder();
  const auto plant = [&](const std::string& file, const std::string& text) {
    fs::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text;
  };
  plant("host/sdl/sdl_host.h", "#include <SDL.h>\n#include \"platform/platform.h\"\n");
  plant("platform/platform.h", "#include <vector>\n");
  plant("game/krav.h", "#pragma once\n#include \"platform/platform.h\"\n  #  include \"host/sdl/sdl_host.h\"\n"
                       "#include <SDL_keycode.h>\n");
  plant("host/key_repeat.h", "#include \"game/krav.h\"\n#include \"platform/platform.h\"\n");
  plant("game/startup/missing.cpp", "#include \"game/nowhere.h\"\n");
  std::vector<std::string> wrong = violations(root, projectRules());
  std::sort(wrong.begin(), wrong.end());
  EXPECT_EQ(wrong, (std::vector<std::string>{"game/krav.h: SDL_keycode.h", "game/krav.h: host/sdl/sdl_host.h",
                                             "game/startup/missing.cpp: game/nowhere.h",
                                             "host/key_repeat.h: game/krav.h"}));
  fs::remove_all(root);
}

}  // namespace
}  // namespace krav
