// PNG files: one writer for the palette and the true-colour pictures, and the
// reader that maps an artist's PNG to colour numbers.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image/file_checks.h"
#include "image/image.h"
#include "platform/failure.h"
#include "platform/safe_replace.h"

namespace krav::image {
namespace {

constexpr int kColours = 16;
// Larger PNGs are refused rather than decoded whole into memory.
constexpr std::uint64_t kMaxPngPixels = 64ull * 1024 * 1024;

struct Rgb {
  std::uint8_t r, g, b;
};

Rgb split(std::uint32_t rgb) {
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)};
}

// What the one writer writes: the header's size and colour type, the
// palette of a palette PNG, whether the pixel aspect of the screen is
// marked, and the rows, each `bytesPerPixel * width` bytes.
struct PngLayout {
  int width = 0, height = 0;
  int colourType = PNG_COLOR_TYPE_RGB;
  int bytesPerPixel = 3;
  std::vector<png_color> palette;
  bool screenAspect = false;
};

// libpng reports an error by jumping back to the writer, with its message.
void pngError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

// Writes the header and the rows; libpng's errors jump back here.
bool writeRows(png_structp png, png_infop info, std::FILE* file, const PngLayout& layout,
               const std::vector<png_byte>& bytes) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width), static_cast<png_uint_32>(layout.height), 8,
               layout.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!layout.palette.empty()) png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
  // Six pixels per unit across, five down: each pixel 1.2 times as tall as wide.
  if (layout.screenAspect) png_set_pHYs(png, info, 6, 5, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  const std::size_t stride = static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.bytesPerPixel);
  for (int y = 0; y < layout.height; ++y) png_write_row(png, bytes.data() + static_cast<std::size_t>(y) * stride);
  png_write_end(png, nullptr);
  return true;
}

// Writes the file beside the old one and puts it in place when it is whole,
// or throws and leaves whatever was at `path` as it was (a device included:
// only a plain file is replaced).
void writeFile(const std::filesystem::path& path, const PngLayout& layout, const std::vector<png_byte>& bytes) {
  SafeReplace file;
  try {
    file.open(path);
  } catch (const ProgramFailure& failure) {
    throw ImageError(detail::describe(path, failure.what()));
  }
  std::string why = "cannot write";
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, pngError, pngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const bool ok = info != nullptr && writeRows(png, info, file.stream(), layout, bytes);
  png_destroy_write_struct(&png, &info);
  if (!ok) throw ImageError(detail::describe(path, why.c_str()));  // the new file is dropped
  try {
    file.commit({});
  } catch (const ProgramFailure& failure) {
    throw ImageError(detail::describe(path, failure.what()));
  }
}

}  // namespace

void writePalettePng(const std::filesystem::path& path, const Frame& frame) {
  if (frame.pixels == nullptr) throw ImageError(detail::describe(path, "no picture"));
  PngLayout layout{kScreenWidth, kScreenHeight, PNG_COLOR_TYPE_PALETTE, 1, {}, true};
  for (const std::uint32_t colour : shownPalette(frame.backgroundColour)) {
    const Rgb c = split(colour);
    layout.palette.push_back({c.r, c.g, c.b});
  }
  std::vector<png_byte> bytes(frame.pixels, frame.pixels + kPagePixels);
  for (png_byte& b : bytes) b &= 15;
  writeFile(path, layout, bytes);
}

void writeRgbPng(const std::filesystem::path& path, const RgbPicture& picture) {
  const int bytesPerPixel = picture.alpha ? 4 : 3;
  const std::size_t count = static_cast<std::size_t>(std::max(picture.width, 0)) *
                            static_cast<std::size_t>(std::max(picture.height, 0));
  if (count == 0 || picture.pixels.size() != count) throw ImageError(detail::describe(path, "no picture"));
  std::vector<png_byte> bytes;
  bytes.reserve(count * static_cast<std::size_t>(bytesPerPixel));
  for (const std::uint32_t p : picture.pixels) {
    const Rgb c = split(p);
    bytes.insert(bytes.end(), {c.r, c.g, c.b});
    if (picture.alpha) bytes.push_back(static_cast<png_byte>(p >> 24));
  }
  writeFile(path, {picture.width, picture.height, picture.alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                   bytesPerPixel, {}, false},
            bytes);
}

void writePagePng(const std::filesystem::path& path, const Page& page, PngLook look) {
  if (look.zoom < 1 || look.zoom > kMaxZoom) throw ImageError("zoom must be 1 to 16");
  const int zoom = look.zoom;
  const std::array<std::uint32_t, 16> shown = shownPalette(look.backgroundColour);
  RgbPicture picture{kScreenWidth * zoom, kScreenHeight * zoom, {}, false};
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
  std::uint32_t* out = picture.pixels.data();
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* source = page.data() + static_cast<std::size_t>(y / zoom) * kScreenWidth;
    for (int x = 0; x < picture.width; ++x) *out++ = shown[source[x / zoom] & 15];
  }
  writeRgbPng(path, picture);
}

void writeShot(const std::filesystem::path& path, const Frame& frame) {
  const std::string ext = path.extension().string();
  if (ext == ".txt" || ext == ".TXT") {
    if (frame.pixels == nullptr) throw ImageError(detail::describe(path, "no picture"));
    Page page;
    std::copy_n(frame.pixels, kPagePixels, page.begin());
    writePictureFile(path, page);
  } else {
    writePalettePng(path, frame);
  }
}

int nearestColour(std::uint32_t rgb) {
  const Rgb c = split(rgb);
  int best = 0;
  long bestDistance = -1;
  for (int n = 0; n < kColours; ++n) {
    const Rgb p = split(kPalette[static_cast<std::size_t>(n)]);
    const long dr = long{c.r} - p.r, dg = long{c.g} - p.g, db = long{c.b} - p.b;
    const long distance = dr * dr + dg * dg + db * db;
    // Strictly nearer only: an equally near colour keeps the lower number.
    if (bestDistance < 0 || distance < bestDistance) {
      best = n;
      bestDistance = distance;
    }
  }
  return best;
}

Page readPng(const std::filesystem::path& path) {
  detail::requireExisting(path);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  const std::string name = path.string();
  auto fail = [&](const char* what) -> ImageError {
    const std::string why = what ? what : png.message;
    png_image_free(&png);
    return ImageError(detail::describe(path, why.c_str()));
  };
  if (!png_image_begin_read_from_file(&png, name.c_str())) throw fail(nullptr);
  if (std::uint64_t{png.width} * png.height > kMaxPngPixels) throw fail("picture too large");
  png.format = PNG_FORMAT_RGB;
  // Transparent parts are composed onto the buffer, which starts black.
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png), 0);
  const int width = static_cast<int>(png.width);
  const int height = static_cast<int>(png.height);
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) throw fail(nullptr);

  Page page{};
  const int rows = std::min(height, kScreenHeight);
  const int columns = std::min(width, kScreenWidth);
  for (int y = 0; y < rows; ++y) {
    const std::uint8_t* in = rgb.data() + static_cast<std::size_t>(y) * width * 3;
    std::uint8_t* out = page.data() + static_cast<std::size_t>(y) * kScreenWidth;
    for (int x = 0; x < columns; ++x, in += 3) {
      const std::uint32_t colour = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
      out[x] = static_cast<std::uint8_t>(nearestColour(colour));
    }
  }
  return page;
}

}  // namespace krav::image
