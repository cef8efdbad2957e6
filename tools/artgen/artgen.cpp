// Builds every shipped data file that has its source in assets/.
#include "tools/artgen/artgen.h"

#include <fstream>
#include <stdexcept>

#include "tools/artgen/easel.h"
#include "tools/artgen/records.h"
#include "tools/artgen/scenes.h"
#include "tools/artgen/sheet.h"
#include "tools/artgen/title.h"
#include "tools/artgen/tutorial.h"

namespace krav::art {

// Gathers the bytes of the data files in memory and writes them to a folder. The painters of the
// sheet, the scenes and the title share one Easel in turn, while the tutorial and the records need
// none. Failures travel up to the caller as exceptions.
std::filesystem::path defaultAssets() { return KRAV_ASSETS_DIR; }

std::vector<DataFile> buildDataFiles(const std::filesystem::path& assets) {
  std::vector<DataFile> files;
  Easel easel;
  files.push_back({"KRAV.txt", spriteSheet(easel, assets)});
  const ScenePictures scenes = scenePictures(easel, assets);
  files.push_back({"KRAV-PE.txt", scenes.surface});
  files.push_back({"KRAV-LE.txt", scenes.leftOrbit});
  files.push_back({"KRAV-LD.txt", scenes.rightOrbit});
  files.push_back({"KRAV-PD.txt", scenes.underground});
  files.push_back({"KRAV-TIT.txt", titlePicture(easel, assets)});
  files.push_back({"krav.hlp", tutorialScript(assets / "tutorial.txt")});
  files.push_back({"KRAV.REC", recordsFile(assets / "records.txt")});
  return files;
}

void writeDataFiles(const std::filesystem::path& folder, const std::filesystem::path& assets) {
  std::filesystem::create_directories(folder);
  // The whole list is built before the first file is opened, so a source that fails to build
  // leaves earlier output untouched.
  for (const auto& file : buildDataFiles(assets)) {
    std::ofstream out(folder / file.name, std::ios::binary | std::ios::trunc);
    out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
    // Flushing here brings out a failed open or a buffered write error, which the destructor would
    // drop silently.
    if (!out.flush()) throw std::runtime_error((folder / file.name).string() + ": cannot be written");
  }
}

}  // namespace krav::art
