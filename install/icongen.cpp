// icongen: the game's icon, the large craft of the sprite sheet (its first
// look, 40 x 30 pixels at cell 32, its mask at cell 64) drawn three times as
// large and centred on a transparent square of 128 x 128 pixels.
//   icongen KRAV.txt OUT.png
#include <cstdio>
#include <cstdint>
#include <exception>
#include <vector>

#include "image/image.h"
#include "platform/platform.h"

namespace {

constexpr int kSize = 128, kZoom = 3;
constexpr int kCraftX = 0, kCraftY = 40, kMaskX = 0, kMaskY = 80, kCraftW = 40, kCraftH = 30;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: icongen KRAV.txt OUT.png\n", stderr);
    return 2;
  }
  krav::Page sheet{};
  try {
    sheet = krav::image::readPictureFile(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "icongen: %s\n", e.what());
    return 1;
  }
  const auto at = [&](int x, int y) { return sheet[static_cast<std::size_t>(y * krav::kScreenWidth + x)]; };
  krav::image::RgbPicture icon{kSize, kSize, std::vector<std::uint32_t>(kSize * kSize, 0), true};
  const int left = (kSize - kCraftW * kZoom) / 2, top = (kSize - kCraftH * kZoom) / 2;
  for (int y = 0; y < kCraftH * kZoom; ++y) {
    for (int x = 0; x < kCraftW * kZoom; ++x) {
      const int sx = x / kZoom, sy = y / kZoom;
      // The game puts the mask with AND, then the image with OR: where the
      // mask keeps the background and the image adds nothing, it shows through.
      const int mask = at(kMaskX + sx, kMaskY + sy), colour = at(kCraftX + sx, kCraftY + sy);
      if (mask == 15 && colour == 0) continue;
      icon.pixels[static_cast<std::size_t>((top + y) * kSize + left + x)] =
          0xFF000000u | krav::kPalette[static_cast<std::size_t>(colour)];
    }
  }
  try {
    krav::image::writeRgbPng(argv[2], icon);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "icongen: %s\n", e.what());
    return 1;
  }
  return 0;
}
