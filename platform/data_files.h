// Where the programs find a data file, for the tools that look at the same
// files the programs would read.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace krav {

// The data file `name` in `dir` as the programs find it: the file of that
// name, or else the first whose name differs only in case.
std::optional<std::filesystem::path> findDataFile(const std::filesystem::path& dir, std::string_view name);

}  // namespace krav
