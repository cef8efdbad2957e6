// icongen: the game's icon, the large craft of the sprite sheet (its first
// look, 40 x 30 pixels at cell 32, its mask at cell 64) drawn three times as
// large and centred on a transparent square of 128 x 128 pixels.
//   icongen KRAV.txt OUT.png
#include <png.h>

#include <cstdio>
#include <exception>
#include <vector>

#include "platform/platform.h"
#include "tools/kravtool/image_io.h"

namespace {

constexpr int kSize = 128, kZoom = 3;
constexpr int kCraftX = 0, kCraftY = 40, kMaskX = 0, kMaskY = 80, kCraftW = 40, kCraftH = 30;

bool writeRgba(const char* path, const std::vector<png_byte>& rgba) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kSize; ++y) png_write_row(png, &rgba[static_cast<std::size_t>(y * kSize * 4)]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(out) == 0;
}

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
  std::vector<png_byte> rgba(static_cast<std::size_t>(kSize * kSize * 4), 0);
  const int left = (kSize - kCraftW * kZoom) / 2, top = (kSize - kCraftH * kZoom) / 2;
  for (int y = 0; y < kCraftH * kZoom; ++y) {
    for (int x = 0; x < kCraftW * kZoom; ++x) {
      const int sx = x / kZoom, sy = y / kZoom;
      // The game puts the mask with AND, then the image with OR: where the
      // mask keeps the background and the image adds nothing, it shows through.
      const int mask = at(kMaskX + sx, kMaskY + sy), colour = at(kCraftX + sx, kCraftY + sy);
      if (mask == 15 && colour == 0) continue;
      const std::uint32_t rgb = krav::kPalette[static_cast<std::size_t>(colour)];
      png_byte* px = &rgba[static_cast<std::size_t>(((top + y) * kSize + left + x) * 4)];
      px[0] = static_cast<png_byte>(rgb >> 16);
      px[1] = static_cast<png_byte>(rgb >> 8);
      px[2] = static_cast<png_byte>(rgb);
      px[3] = 255;
    }
  }
  if (!writeRgba(argv[2], rgba)) {
    std::fprintf(stderr, "icongen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
