// Pages as PNG files and picture texts, and PNGs back to colour numbers.
#include "tools/kravtool/image_io.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace krav::image {
namespace {

// Both directions of the picture text count from this letter, but pageFromPictureText also tests
// the literal range 'A' to 'P', so the two must change together.
constexpr char kFirstLetter = 'A';
constexpr int kColours = 16;
// Larger PNGs are refused rather than decoded whole into memory.
constexpr std::uint64_t kMaxPngPixels = 64ull * 1024 * 1024;

struct Rgb {
  std::uint8_t r, g, b;
};

// The narrowing casts keep the low byte of each shift, so 0xff4040 gives 255, 64, 64 and bits
// above the red channel are dropped.
Rgb split(std::uint32_t rgb) {
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
          static_cast<std::uint8_t>(rgb)};
}

std::string describe(const std::filesystem::path& path, const char* what) {
  return path.string() + ": " + what;
}

// The file is truncated on opening, so a write that fails later has already lost the earlier
// contents. Each step runs only if the stream is still good, which leaves one check at the end to
// cover opening, writing and flushing.
void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings errors in the buffered bytes to light while they can still be thrown; the
  // stream's destructor could not report them.
  if (out) out.flush();
  if (!out) throw ImageError(describe(path, std::strerror(errno)));
}

// Called before a file is opened, so that callers can tell a missing input from an unreadable one.
// The error_code overload does not throw: a folder, or a path that cannot be examined, also ends
// as ImageFileMissing.
void requireExisting(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    throw ImageFileMissing(describe(path, "no such file"));
}

}  // namespace

void writePng(const std::filesystem::path& path, const Page& page, PngLook look) {
  if (look.zoom < 1 || look.zoom > kMaxZoom) throw ImageError("zoom must be 1 to 16");
  const int zoom = look.zoom;
  const int width = kScreenWidth * zoom;
  const int height = kScreenHeight * zoom;

  // Colour 0 is shown in the screen background colour; all others as they are.
  std::array<Rgb, kColours> shown{};
  for (int n = 0; n < kColours; ++n) shown[static_cast<std::size_t>(n)] = split(kPalette[static_cast<std::size_t>(n)]);
  // Only entry 0 is replaced, after the loop has filled it. With backgroundColour 1, pixels
  // numbered 0 and 1 look alike in the PNG, so the file no longer tells them apart.
  shown[0] = split(kPalette[static_cast<std::size_t>(look.backgroundColour & 15)]);

  // The cast to size_t comes first so that the whole product is computed in that type. At zoom 16
  // this is 5120 x 3200 x 3 = 49,152,000 bytes.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    // Integer division repeats each page row zoom times: at zoom 2, output rows 0 and 1 both read
    // page row 0. The columns below work the same way.
    const std::uint8_t* source = page.data() + static_cast<std::size_t>(y / zoom) * kScreenWidth;
    std::uint8_t* out = rgb.data() + static_cast<std::size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      const Rgb c = shown[source[x / zoom] & 15];
      *out++ = c.r;
      *out++ = c.g;
      *out++ = c.b;
    }
  }

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = PNG_FORMAT_RGB;
  const std::string name = path.string();
  // The stride of width * 3 means rows are packed without padding, matching how the loop above
  // filled the buffer.
  if (!png_image_write_to_file(&png, name.c_str(), 0, rgb.data(), width * 3, nullptr)) {
    const std::string why = png.message;
    png_image_free(&png);
    throw ImageError(describe(path, why.c_str()));
  }
}

std::string pictureText(const Page& page) {
  std::string text;
  text.reserve(static_cast<std::size_t>(kScreenWidth + 2) * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* row = page.data() + static_cast<std::size_t>(y) * kScreenWidth;
    // The mask keeps the letter within A..P whatever the byte holds: 18 becomes 2 and is written
    // as 'C'.
    for (int x = 0; x < kScreenWidth; ++x) text += static_cast<char>(kFirstLetter + (row[x] & 15));
    text += "\r\n";
  }
  return text;
}

void writePictureFile(const std::filesystem::path& path, const Page& page) {
  writeBytes(path, pictureText(page));
}

int nearestColour(std::uint32_t rgb) {
  const Rgb c = split(rgb);
  int best = 0;
  // A negative distance means no colour has been tried yet, so colour 0 is always taken first and
  // an exact match later replaces it with distance 0.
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
  requireExisting(path);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  const std::string name = path.string();
  // Builds the exception and leaves the throw to the caller. A null argument selects libpng's own
  // message, which is copied before the image is freed.
  auto fail = [&](const char* what) -> ImageError {
    const std::string why = what ? what : png.message;
    png_image_free(&png);
    return ImageError(describe(path, why.c_str()));
  };
  if (!png_image_begin_read_from_file(&png, name.c_str())) throw fail(nullptr);
  // At this point only the header has been read, so the size is checked before any pixel buffer is
  // allocated. Widening to 64 bits keeps the product from wrapping: 70,000 x 70,000 is
  // 4,900,000,000, more than 32 bits hold.
  if (std::uint64_t{png.width} * png.height > kMaxPngPixels) throw fail("picture too large");
  // Must follow the begin call, which fills in the file's own format, and precede PNG_IMAGE_SIZE,
  // which computes the buffer size from it.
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
    // Steps by the picture's full width, not by the columns kept. For a picture 400 wide each row
    // starts 1,200 bytes after the last, and only its first 960 bytes are used.
    const std::uint8_t* in = rgb.data() + static_cast<std::size_t>(y) * width * 3;
    std::uint8_t* out = page.data() + static_cast<std::size_t>(y) * kScreenWidth;
    for (int x = 0; x < columns; ++x, in += 3) {
      const std::uint32_t colour = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
      out[x] = static_cast<std::uint8_t>(nearestColour(colour));
    }
  }
  return page;
}

Page pageFromPictureText(std::string_view text) {
  Page page{};
  std::size_t pos = 0;
  // An empty line still uses up a page row, which keeps its zeros.
  for (int y = 0; y < kScreenHeight && pos < text.size(); ++y) {
    std::size_t end = text.find('\n', pos);
    // A last line without a line feed runs to the end of the text; pos then lands past the end and
    // stops the loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::uint8_t* out = page.data() + static_cast<std::size_t>(y) * kScreenWidth;
    const std::size_t columns = std::min<std::size_t>(line.size(), kScreenWidth);
    for (std::size_t x = 0; x < columns; ++x) {
      const char c = line[x];
      // A character outside the range leaves the 0 already there but still takes its column: "A?C"
      // gives 0, 0, 2.
      if (c >= 'A' && c <= 'P') out[x] = static_cast<std::uint8_t>(c - kFirstLetter);
    }
    pos = end + 1;
  }
  return page;
}

Page readPictureFile(const std::filesystem::path& path) {
  requireExisting(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ImageError(describe(path, std::strerror(errno)));
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw ImageError(describe(path, "read error"));
  return pageFromPictureText(text);
}

}  // namespace krav::image
