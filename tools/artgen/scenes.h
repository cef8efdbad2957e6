// The four scene pictures, each on the page of its scene number, with the
// instrument panel in rows 160 to 199.
#pragma once

#include <filesystem>
#include <string>

namespace krav::art {

class Easel;

struct ScenePictures {
  std::string surface;      // KRAV-PE.txt, page 3
  std::string leftOrbit;    // KRAV-LE.txt, page 4
  std::string rightOrbit;   // KRAV-LD.txt, page 5
  std::string underground;  // KRAV-PD.txt, page 6
};

// Paints pages 3 to 6 of the easel and returns them in the picture format.
ScenePictures scenePictures(Easel& easel, const std::filesystem::path& assets);

}  // namespace krav::art
