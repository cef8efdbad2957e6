// The sprite sheet KRAV.txt: the craft in its seven looks at both scales with
// their masks, the two asteroids with their masks and the panel tile, each at
// the place on the sheet where the game cuts it out.
#pragma once

#include <filesystem>
#include <string>

namespace krav::art {

class Easel;

// Where the game cuts the images out of the sheet.
namespace sheet {
inline constexpr int kLooks = 7;
inline constexpr int kSmallW = 20, kSmallH = 15;
inline constexpr int kLargeW = 40, kLargeH = 30;
inline constexpr int kSmallImageY = 0, kSmallMaskY = 20;
inline constexpr int kLargeImageY = 40, kLargeMaskY = 80;
inline constexpr int kBigAsteroidX = 140, kBigAsteroidImageY = 0, kBigAsteroidMaskY = 20, kBigAsteroidSize = 20;
inline constexpr int kSmallAsteroidX = 160, kSmallAsteroidImageY = 0, kSmallAsteroidMaskY = 10,
                     kSmallAsteroidSize = 10;
inline constexpr int kTileX = 280, kTileY = 80, kTileSize = 40;
}  // namespace sheet

// Draws the sheet on page 1 of the easel (cleared first) from
// assets/sprites.txt and returns it in the picture file format.
std::string spriteSheet(Easel& easel, const std::filesystem::path& assets);

}  // namespace krav::art
