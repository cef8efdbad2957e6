// The options as the documents tell them: README's table of settings, the
// manual pages' OPTIONS and ENVIRONMENT sections and kravtool's manual page
// name exactly the options and variables of the option tables.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "programs/desktop.h"
#include "tests/support/child_process.h"
#include "tests/support/world.h"

namespace krav {
namespace {

using Names = std::set<std::string>;

std::string sourceFile(const std::string& path) {
  std::ifstream in(std::string(KRAV_SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), {}};
}

// The part of `text` from the line that starts with `from` to the next line
// that starts with `to` (or the end).
std::string between(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t start = text.find("\n" + from);
  EXPECT_NE(start, std::string::npos) << from;
  if (start == std::string::npos) return {};
  const std::size_t end = text.find("\n" + to, start + 1);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

Names matches(const std::string& text, const std::string& pattern) {
  Names found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    found.insert((*it)[1]);
  return found;
}

// A manual page's text with roff's escaped dashes as plain ones.
std::string plainRoff(std::string text) { return std::regex_replace(text, std::regex(R"(\\-)"), "-"); }

Names tableOptions() {
  Names names;
  for (const options::Row& row : desktopOptions()) names.insert("--" + std::string(row.name));
  return names;
}

Names tableVariables() {
  Names names;
  for (const options::Row& row : desktopOptions())
    if (!row.variable.empty()) names.insert(std::string(row.variable));
  return names;
}

TEST(OptionDocs, ReadmeAndTheManualPagesNameTheProgramsOptions) {
  const std::string option = R"((--[a-z][a-z-]*))", variable = R"((KRAV_[A-Z_]+))";
  // README: the table of settings, from its header to the blank line after it.
  const std::string readme = sourceFile("README.md");
  const std::string table = between(readme, "| Option | Variable | Meaning |", "\n");
  EXPECT_EQ(matches(table, option), tableOptions()) << table;
  EXPECT_EQ(matches(table, variable), tableVariables()) << table;
  for (const char* page : {"docs/man/vortanel.6", "docs/man/vortanel-setup.6"}) {
    SCOPED_TRACE(page);
    const std::string text = plainRoff(sourceFile(page));
    EXPECT_EQ(matches(between(text, ".SH SYNOPSIS", ".SH"), option), tableOptions());
    EXPECT_EQ(matches(between(text, ".SH OPTIONS", ".SH"), option), tableOptions());
    EXPECT_EQ(matches(between(text, ".SH ENVIRONMENT", ".SH"), variable), tableVariables());
  }
  // The usage: every row, and the variables.
  const std::string usage = usageText(kGameProgram);
  for (const options::Row& row : desktopOptions()) EXPECT_NE(usage.find(options::synopsis(row)), std::string::npos);
  EXPECT_EQ(matches(usage, variable), tableVariables());
}

// kravtool's usage, one line a command: "  kravtool NAME [--OPTION VALUE]... OPERANDS".
TEST(OptionDocs, KravtoolsManualPageNamesEveryCommandAndOption) {
  const test::ToolRun help = test::runProgram(KRAVTOOL_PATH, {"--help"}, std::filesystem::temp_directory_path());
  ASSERT_EQ(help.status, 0) << help.err;
  const std::string page = plainRoff(sourceFile("docs/man/kravtool.1"));
  const std::string synopsis = between(page, ".SH SYNOPSIS", ".SH");
  const std::string readme = sourceFile("README.md");
  // A command's usage, its long lines joined again.
  std::vector<std::string> usages;
  for (const std::string& line : test::linesOf(help.out)) {
    if (line.rfind("  kravtool ", 0) == 0) usages.push_back(line);
    else if (line.rfind("        ", 0) == 0 && !usages.empty()) usages.back() += line.substr(7);
  }
  int commands = 0;
  for (const std::string& line : usages) {
    ++commands;
    const std::string name = line.substr(11, line.find(' ', 11) - 11);
    EXPECT_NE(synopsis.find("kravtool " + name), std::string::npos) << "kravtool.1's synopsis lacks " << name;
    EXPECT_NE(readme.find("kravtool " + name + " "), std::string::npos) << "README lacks kravtool " << name;
    // The command's own lines of the synopsis: exactly its options.
    const std::string entry = between(synopsis, ".B kravtool " + name + "\n", ".br");
    EXPECT_EQ(matches(entry, R"((--[a-z][a-z-]*))"), matches(line, R"((--[a-z][a-z-]*))")) << name;
  }
  EXPECT_EQ(commands, 8) << help.out;
}

}  // namespace
}  // namespace krav
