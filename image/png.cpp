// PNG files: one writer for the palette and the true-colour pictures, and the
// reader that maps an artist's PNG to colour numbers.
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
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

namespace {

// The reader's bounds, whatever a file declares: at most 16384 pixels on a
// side and kMaxPngPixels in all; an ancillary chunk is read, kept or
// decompressed to at most 1 MB, and at most 64 of them are kept. Only the
// chunks the colours depend on are read at all; text and the rest are
// skipped unread, so a chunk that claims gigabytes costs nothing.
constexpr png_uint_32 kMaxPngSide = 16384;
constexpr png_alloc_size_t kLargestChunk = 1 << 20;
constexpr png_uint_32 kMostChunksKept = 64;
constexpr png_byte kChunksRead[] = {'g', 'A', 'M', 'A', '\0', 's', 'R', 'G', 'B', '\0', 'i', 'C', 'C', 'P', '\0'};

void limitReader(png_structp png) {
  png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
  png_set_chunk_malloc_max(png, kLargestChunk);
  png_set_chunk_cache_max(png, kMostChunksKept);
  // Every ancillary chunk but tRNS (which libpng always reads) is skipped,
  // except those that tell the samples' gamma.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kChunksRead, 3);
}

// Reads the header and asks for every picture as 8-bit sRGB, with its alpha
// channel (or its transparent colour as one) where it has one. A file that
// names no gamma is taken as sRGB, or as linear when its samples have 16
// bits. libpng's errors jump back here (no C++ object lives across the jump).
bool readHeader(png_structp png, png_infop info, std::FILE* file, int& passes, bool& alpha) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  if (std::uint64_t{png_get_image_width(png, info)} * png_get_image_height(png, info) > kMaxPngPixels)
    png_error(png, "picture too large");
  const int type = png_get_color_type(png, info);
  const bool sixteen = png_get_bit_depth(png, info) == 16;
  alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_set_expand(png);
  if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  png_set_alpha_mode(png, PNG_ALPHA_PNG, sixteen ? PNG_GAMMA_LINEAR : PNG_DEFAULT_sRGB);
  if (sixteen) png_set_scale_16(png);
  png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t channels = alpha ? 4 : 3;
  if (png_get_channels(png, info) != channels || png_get_bit_depth(png, info) != 8 ||
      png_get_rowbytes(png, info) != std::size_t{png_get_image_width(png, info)} * channels)
    png_error(png, "unexpected pixel layout");
  return true;
}

// The light of an sRGB value, 0 to 1, and back.
double linearOfSrgb(int value) {
  const double v = value / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
std::uint8_t srgbOfLinear(double light) {
  const double v = light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// Reads every row of every pass and the chunks after them. The first `kept`
// rows go to their own buffers, `stride` bytes apart in `top`; the others
// all pass through `scratch`.
bool readRows(png_structp png, int passes, png_uint_32 height, png_uint_32 kept, png_bytep top, std::size_t stride,
              png_bytep scratch) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, y < kept ? top + y * stride : scratch, nullptr);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

Page readPng(const std::filesystem::path& path) {
  detail::requireExisting(path);
  std::string why = "cannot read";
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw ImageError(detail::describe(path, std::strerror(errno)));
  struct Reader {
    std::FILE* file;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Reader() {
      png_destroy_read_struct(&png, &info, nullptr);
      std::fclose(file);
    }
  } reader{file};
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, pngError, pngWarning);
  if (reader.png != nullptr) reader.info = png_create_info_struct(reader.png);
  if (reader.info == nullptr) throw ImageError(detail::describe(path, "out of memory"));
  limitReader(reader.png);
  int passes = 1;
  bool alpha = false;
  if (!readHeader(reader.png, reader.info, file, passes, alpha)) throw ImageError(detail::describe(path, why.c_str()));

  // Only the top rows and the left columns make the page: the rows below
  // them are decoded (a damaged file is refused wherever it is damaged) but
  // not kept.
  const png_uint_32 width = png_get_image_width(reader.png, reader.info);
  const png_uint_32 height = png_get_image_height(reader.png, reader.info);
  const png_uint_32 kept = std::min<png_uint_32>(height, kScreenHeight);
  const std::size_t channels = alpha ? 4 : 3;
  const std::size_t stride = std::size_t{width} * channels;
  std::vector<png_byte> top(stride * kept), scratch(stride);
  if (!readRows(reader.png, passes, height, kept, top.data(), stride, scratch.data()))
    throw ImageError(detail::describe(path, why.c_str()));

  // A part that lets light through is composed onto black, in light.
  std::array<double, 256> light{};
  for (int v = 0; v < 256; ++v) light[static_cast<std::size_t>(v)] = linearOfSrgb(v);
  Page page{};
  const int columns = std::min(static_cast<int>(width), kScreenWidth);
  for (png_uint_32 y = 0; y < kept; ++y) {
    const png_byte* in = top.data() + y * stride;
    std::uint8_t* out = page.data() + static_cast<std::size_t>(y) * kScreenWidth;
    for (int x = 0; x < columns; ++x, in += channels) {
      std::uint8_t rgb[3] = {in[0], in[1], in[2]};
      if (alpha && in[3] < 255)
        for (std::uint8_t& c : rgb) c = srgbOfLinear(light[c] * in[3] / 255.0);
      const std::uint32_t colour = (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
      out[x] = static_cast<std::uint8_t>(nearestColour(colour));
    }
  }
  return page;
}

}  // namespace krav::image
