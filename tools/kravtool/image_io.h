// Pages as files: PNG screenshots through the 16-colour palette, the picture
// text format (200 lines of 320 letters A..P, CR LF) and the way back from a
// PNG drawn by an artist to colour numbers. Shared by kravtool and the tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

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

inline constexpr int kMaxZoom = 16;

struct PngLook {
  // Each page pixel becomes a zoom x zoom block (1 to kMaxZoom).
  int zoom = 1;
  // The palette colour in which colour number 0 is shown.
  int backgroundColour = 0;
};

// Writes the page as an RGB PNG of (320 * zoom) x (200 * zoom) pixels.
void writePng(const std::filesystem::path& path, const Page& page, PngLook look = {});

// The page in the picture file format: 200 lines of 320 letters, colour n as
// the letter 'A' + n, each line ending CR LF (64,400 bytes).
std::string pictureText(const Page& page);
void writePictureFile(const std::filesystem::path& path, const Page& page);

// The colour number whose palette colour is nearest to rgb (0xRRGGBB) by the
// squared distance of the three channels; of equally near colours the lower
// number wins.
int nearestColour(std::uint32_t rgb);

// Reads any PNG that libpng reads, flattened to RGB (transparent parts on
// black), and maps each pixel to its nearest colour. The picture is cut to
// 320 x 200 at the right and bottom; what it lacks there is colour 0.
Page readPng(const std::filesystem::path& path);

// The page that a picture text shows, read forgivingly: the letters A..P give
// colours 0..15; any other character, a missing character of a short line and
// a missing line give 0. Lines end with LF or CR LF; characters after the
// 320th and lines after the 200th are ignored.
Page pageFromPictureText(std::string_view text);
Page readPictureFile(const std::filesystem::path& path);

}  // namespace krav::image
