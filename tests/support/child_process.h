// Running a program as its users do, as a child process through the shell,
// for the tests of the programs, their launchers, kravtool and the package:
// quoting, reading what it wrote, and its status.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace krav::test {

struct ToolRun {
  int status = -1;
  std::string out, err;
};

inline std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Runs `program` with `args` and no standard input; its standard output and
// error go through the files stdout and stderr in `folder`.
inline ToolRun runProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::filesystem::path& folder) {
  std::string command = shellQuoted(program);
  for (const auto& a : args) command += " " + shellQuoted(a);
  command += " >" + shellQuoted((folder / "stdout").string()) + " 2>" + shellQuoted((folder / "stderr").string()) +
             " </dev/null";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(folder / "stdout"), readFile(folder / "stderr")};
}

}  // namespace krav::test
