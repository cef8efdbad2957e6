// Pictures as files: page 0 as PNG the way it is seen (a palette PNG with the
// picture's pixel shape, or an enlarged RGB PNG), any RGB picture as PNG, the
// picture text format (200 lines of 320 letters A..P, CR LF) and the way back
// from a PNG drawn by an artist to colour numbers. Used by the SDL host's
// screenshot key, kravtool, the art generator and the icon generator.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/platform.h"

namespace krav::image {

// A file could not be read or written; the text says which and why.
class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The input file does not exist (kravtool reports it as "File not found").
class ImageFileMissing : public ImageError {
 public:
  using ImageError::ImageError;
};

// ---- Writing PNGs --------------------------------------------------------------

// Page 0 as it is seen: a 320 x 200 palette PNG of the 16 colours, colour
// number 0 in the frame's background colour, its pixel aspect marked 5:6,
// the shape in which the picture was seen. Screenshots and scripted shots.
void writePalettePng(const std::filesystem::path& path, const Frame& frame);

// Any picture in true colour: pixels 0xRRGGBB row by row, or 0xAARRGGBB when
// `alpha` is set (written as RGBA).
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  bool alpha = false;
};
void writeRgbPng(const std::filesystem::path& path, const RgbPicture& picture);

inline constexpr int kMaxZoom = 16;

struct PngLook {
  // Each page pixel becomes a zoom x zoom block (1 to kMaxZoom).
  int zoom = 1;
  // The palette colour in which colour number 0 is shown.
  int backgroundColour = 0;
};

// The page as an RGB PNG of (320 * zoom) x (200 * zoom) pixels.
void writePagePng(const std::filesystem::path& path, const Page& page, PngLook look = {});

// A shot of page 0 by the name it is to have: NAME.txt as picture text, any
// other name as the palette PNG of writePalettePng.
void writeShot(const std::filesystem::path& path, const Frame& frame);

// ---- Reading PNGs --------------------------------------------------------------

// The colour number whose palette colour is nearest to rgb (0xRRGGBB) by the
// squared distance of the three channels; of equally near colours the lower
// number wins.
int nearestColour(std::uint32_t rgb);

// Reads any PNG that libpng reads, flattened to RGB (what lets light through
// composed onto black, in light), and maps each pixel to its nearest colour.
// The picture is cut to 320 x 200 at the right and bottom; what it lacks
// there is colour 0. A PNG of more than 16384 pixels on a side or
// 64 million in all is refused; what a file declares never decides what
// reading it costs (a few MB at most).
Page readPng(const std::filesystem::path& path);

// ---- Picture files ---------------------------------------------------------------

// The page in the picture file format: 200 lines of 320 letters, colour n as
// the letter 'A' + n, each line ending CR LF (64,400 bytes).
std::string pictureText(const Page& page);
void writePictureFile(const std::filesystem::path& path, const Page& page);

// The page that a picture text shows, read forgivingly: the letters A..P give
// colours 0..15 and any other character 15, as the game draws them; a missing
// character of a short line and a missing line give 0. Lines end with LF or CR LF; characters after the
// 320th and lines after the 200th are ignored.
Page pageFromPictureText(std::string_view text);
Page readPictureFile(const std::filesystem::path& path);

}  // namespace krav::image
