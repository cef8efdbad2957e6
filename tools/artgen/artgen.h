// The shipped data files, built from their sources in assets/: the sprite
// sheet, the four scene pictures with the instrument panel, the title
// picture, the tutorial script and the records table.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace krav::art {

struct DataFile {
  std::string name;   // as it lies in data/
  std::string bytes;  // exactly as the programs read it
};

// The folder that holds the sources (assets/ of the source tree).
std::filesystem::path defaultAssets();

// Every file that artgen makes, in a fixed order.
std::vector<DataFile> buildDataFiles(const std::filesystem::path& assets = defaultAssets());

// Builds every file and writes it into `folder` (created if missing).
void writeDataFiles(const std::filesystem::path& folder, const std::filesystem::path& assets = defaultAssets());

}  // namespace krav::art
