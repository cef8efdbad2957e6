// The kravtool commands. Each is one row of the command table: its name, its
// options (read by the programs' own option parser), its operands, and the
// function that runs it and returns the process exit status.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "programs/exit_codes.h"
#include "programs/options.h"

namespace krav::tool {

using Args = std::vector<std::string>;

struct Command {
  std::string_view name;
  std::span<const options::Row> rows;
  std::string_view operands;  // as the usage shows them: "FILE SPEC", "DRAWSTRING..."
  std::size_t minOperands = 0, maxOperands = 0;
  std::string_view summary;   // one line
  int (*run)(const options::Parsed& args);
};

extern const Command kDraw, kPlay, kRead, kPicture, kImport, kView, kGlyphs, kRun;

// Every command, in the order the usage lists them.
std::span<const Command* const> commands();

// "kravtool draw [--dump OUT.txt] [--png OUT.png] [--zoom N] DRAWSTRING...".
std::string usageLine(const Command& command);

// A mistake on a command's line: "kravtool NAME: WHY" and its usage on
// standard error; returns exit_code::kUsage.
int usageError(const Command& command, const std::string& why);

// A command's failure: its message on standard error; returns exit_code::kFailure.
int failure(const std::string& message);

}  // namespace krav::tool
