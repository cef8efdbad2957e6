// kravtool: the developers' and artists' tool over the platform libraries.
#include <cstdio>
#include <string>

#include "tools/kravtool/commands.h"

#ifndef KRAV_VERSION
// Used when the build sets no version. Any replacement must also be a string literal, because run
// joins it to its neighbours at compile time.
#define KRAV_VERSION "unknown"
#endif

namespace krav::tool {

// The array is static because the returned span only points at it. Both the usage text and the
// lookup in run walk this list, so a command left out of it can be neither listed nor run.
std::span<const Command* const> commands() {
  static const Command* const kCommands[] = {&kDraw, &kPlay, &kRead, &kPicture, &kImport, &kView, &kGlyphs, &kRun};
  return kCommands;
}

std::string usageLine(const Command& command) {
  std::string line = "kravtool " + std::string(command.name);
  for (const options::Row& row : command.rows) line += " [" + options::synopsis(row) + "]";
  if (!command.operands.empty()) line += " " + std::string(command.operands);
  return line;
}

int usageError(const Command& command, const std::string& why) {
  // The name is printed with an explicit length because a string_view need not end in a NUL.
  std::fprintf(stderr, "kravtool %.*s: %s\nusage: %s\n", static_cast<int>(command.name.size()),
               command.name.data(), why.c_str(), usageLine(command).c_str());
  return exit_code::kUsage;
}

int failure(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return exit_code::kFailure;
}

namespace {

std::string usageText() {
  std::string text = "Usage: kravtool COMMAND [OPTION]... [OPERAND]...\n"
                     "The developers' and artists' tool of VORTANEL.\n\n";
  for (const Command* c : commands()) {
    // A long usage line goes on below, indented, at a blank before 78 columns.
    std::string line = "  " + usageLine(*c);
    while (line.size() > 78) {
      // The search starts at index 78, so the piece before the cut has at most 78 characters. The
      // blank itself is dropped and the rest goes on after eight blanks, which count towards the
      // next line's length.
      const std::size_t cut = line.rfind(' ', 78);
      text += line.substr(0, cut) + "\n";
      line = "        " + line.substr(cut + 1);
    }
    text += line + "\n      " + std::string(c->summary) + "\n";
  }
  text += "\nAn option's value may also follow an equals sign (--zoom=2).\n"
          "  -h, --help     show this help and exit\n"
          "  --version      show the version and exit\n"
          "See kravtool(1).\n";
  return text;
}

// The first argument is either a global option or a command name; the rest go to that command's
// own parser. Usage that was asked for goes to standard output with kOk, while usage shown for a
// mistake goes to standard error with kUsage.
int run(const Args& all) {
  if (all.empty()) {
    std::fputs(usageText().c_str(), stderr);
    return exit_code::kUsage;
  }
  const std::string& name = all[0];
  if (name == "--help" || name == "-h") {
    std::fputs(usageText().c_str(), stdout);
    return exit_code::kOk;
  }
  if (name == "--version") {
    std::fputs("kravtool " KRAV_VERSION "\n", stdout);
    return exit_code::kOk;
  }
  for (const Command* c : commands()) {
    if (c->name != name) continue;
    const Args args(all.begin() + 1, all.end());
    std::string error;
    // The parser is given the upper limit on operands; the lower limit is checked here afterwards.
    // The run functions rely on this when they index operands without checking.
    const auto parsed = options::parse(c->rows, args, error, c->maxOperands);
    if (!parsed) return usageError(*c, error);
    if (parsed->operands.size() < c->minOperands) return usageError(*c, "needs " + std::string(c->operands));
    return c->run(*parsed);
  }
  std::fprintf(stderr, "kravtool: unknown command %s\n%s", options::quoted(name).c_str(), usageText().c_str());
  return exit_code::kUsage;
}

}  // namespace
}  // namespace krav::tool

// Drops the program name, so all[0] in run is the command.
int main(int argc, char** argv) { return krav::tool::run(krav::tool::Args(argv + 1, argv + argc)); }
