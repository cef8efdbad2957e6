// icongen: the game's icon, the large craft of the sprite sheet (its first
// look, 40 x 30 pixels at cell 32, its mask at cell 64), for the desktop's
// icon theme: a PNG for each usual size and a scalable SVG; and the same
// icon at 64 x 64 as C++ source, which the SDL host gives its window.
//   icongen KRAV.txt OUTDIR
// writes OUTDIR/SIZExSIZE/vortanel.png (16 to 512), OUTDIR/vortanel.svg and
// OUTDIR/window_icon.cpp.
// The craft fills 15/16 of the square's width, centred on transparency; at
// 128 and above it is enlarged a whole number of times, so its pixels stay
// sharp squares, and below that each icon pixel takes the average of the
// craft pixels it covers.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/image.h"
#include "platform/platform.h"

namespace {

constexpr int kCraftX = 0, kCraftY = 40, kMaskX = 0, kMaskY = 80, kCraftW = 40, kCraftH = 30;
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
constexpr int kWindowIconSize = 64;

// The craft as the game shows it on a clear background: 0xAARRGGBB, alpha 0
// where the mask keeps the background and the image adds nothing (the game
// puts the mask with AND, then the image with OR).
std::vector<std::uint32_t> craftPixels(const krav::Page& sheet) {
  std::vector<std::uint32_t> craft(kCraftW * kCraftH);
  for (int y = 0; y < kCraftH; ++y) {
    for (int x = 0; x < kCraftW; ++x) {
      const auto at = [&](int px, int py) { return sheet[static_cast<std::size_t>(py * krav::kScreenWidth + px)]; };
      const int mask = at(kMaskX + x, kMaskY + y), colour = at(kCraftX + x, kCraftY + y);
      craft[static_cast<std::size_t>(y * kCraftW + x)] =
          mask == 15 && colour == 0 ? 0u : 0xFF000000u | krav::kPalette[static_cast<std::size_t>(colour)];
    }
  }
  return craft;
}

krav::image::RgbPicture iconOfSize(const std::vector<std::uint32_t>& craft, int size) {
  krav::image::RgbPicture icon{size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size, 0), true};
  const int zoom = size * 15 / 16 / kCraftW;
  const bool sharp = zoom >= 3;
  const double w = sharp ? kCraftW * zoom : size * 15.0 / 16.0, h = w * kCraftH / kCraftW;
  const double left = std::floor((size - w) / 2), top = std::floor((size - h) / 2);
  const double step = kCraftW / w;  // craft pixels per icon pixel
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The part of the craft this icon pixel covers, in craft pixels.
      const double x0 = (x - left) * step, x1 = x0 + step, y0 = (y - top) * step, y1 = y0 + step;
      double a = 0, r = 0, g = 0, b = 0, area = 0;
      for (int cy = static_cast<int>(std::floor(y0)); cy < y1; ++cy) {
        for (int cx = static_cast<int>(std::floor(x0)); cx < x1; ++cx) {
          const double cover = (std::min<double>(x1, cx + 1) - std::max<double>(x0, cx)) *
                               (std::min<double>(y1, cy + 1) - std::max<double>(y0, cy));
          if (cover <= 0) continue;
          area += cover;
          if (cx < 0 || cy < 0 || cx >= kCraftW || cy >= kCraftH) continue;
          const std::uint32_t p = craft[static_cast<std::size_t>(cy * kCraftW + cx)];
          if (p == 0) continue;
          a += cover;
          r += cover * ((p >> 16) & 0xFF);
          g += cover * ((p >> 8) & 0xFF);
          b += cover * (p & 0xFF);
        }
      }
      if (a <= 0) continue;
      const auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(std::min(255.0, v))); };
      icon.pixels[static_cast<std::size_t>(y * size + x)] = channel(255 * a / area) << 24 | channel(r / a) << 16 |
                                                             channel(g / a) << 8 | channel(b / a);
    }
  }
  return icon;
}

// One square per craft pixel on a 40 x 40 canvas, the craft centred.
std::string iconSvg(const std::vector<std::uint32_t>& craft) {
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" viewBox=\"0 0 40 40\" "
      "shape-rendering=\"crispEdges\">\n";
  const int top = (kCraftW - kCraftH) / 2;
  for (int y = 0; y < kCraftH; ++y) {
    for (int x = 0; x < kCraftW; ++x) {
      const std::uint32_t p = craft[static_cast<std::size_t>(y * kCraftW + x)];
      if (p == 0) continue;
      char rect[96];
      std::snprintf(rect, sizeof rect, "<rect x=\"%d\" y=\"%d\" width=\"1\" height=\"1\" fill=\"#%06x\"/>\n", x,
                    y + top, static_cast<unsigned>(p & 0xFFFFFF));
      svg += rect;
    }
  }
  return svg + "</svg>\n";
}

// The window's icon (host/sdl/window_identity.h): the pixels of the PNG of
// that size, 0xAARRGGBB row by row.
std::string windowIconSource(const krav::image::RgbPicture& icon) {
  std::string source =
      "// Made by icongen from the sprite sheet: the window's icon, the same pixels as the icon\n"
      "// theme's " + std::to_string(icon.width) + "x" + std::to_string(icon.height) + "/vortanel.png.\n"
      "#include \"host/sdl/window_identity.h\"\n\nnamespace krav {\n\n"
      "const int kWindowIconSize = " + std::to_string(icon.width) + ";\n"
      "const std::uint32_t kWindowIconPixels[] = {\n";
  for (std::size_t i = 0; i < icon.pixels.size(); ++i) {
    char word[16];
    std::snprintf(word, sizeof word, "0x%08xu,", static_cast<unsigned>(icon.pixels[i]));
    source += (i % 8 == 0 ? "    " : " ") + std::string(word) + (i % 8 == 7 ? "\n" : "");
  }
  if (icon.pixels.size() % 8 != 0) source += "\n";
  return source + "};\n\n}  // namespace krav\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: icongen KRAV.txt OUTDIR\n", stderr);
    return 2;
  }
  try {
    const std::vector<std::uint32_t> craft = craftPixels(krav::image::readPictureFile(argv[1]));
    const std::filesystem::path out = argv[2];
    for (const int size : kSizes) {
      const std::filesystem::path dir = out / (std::to_string(size) + "x" + std::to_string(size));
      std::filesystem::create_directories(dir);
      krav::image::writeRgbPng(dir / "vortanel.png", iconOfSize(craft, size));
    }
    std::ofstream(out / "vortanel.svg", std::ios::binary) << iconSvg(craft);
    std::ofstream(out / "window_icon.cpp", std::ios::binary) << windowIconSource(iconOfSize(craft, kWindowIconSize));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "icongen: %s\n", e.what());
    return 1;
  }
  return 0;
}
