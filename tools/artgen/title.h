// The title picture KRAV-TIT.txt of the attract cycle.
#pragma once

#include <filesystem>
#include <string>

namespace krav::art {

class Easel;

// Paints the title on page 2 of the easel and returns it in the picture
// format. The panels of the attract cycle open over (80, 40) to (239, 120),
// so the name stands above that and the moon below it.
std::string titlePicture(Easel& easel, const std::filesystem::path& assets);

}  // namespace krav::art
