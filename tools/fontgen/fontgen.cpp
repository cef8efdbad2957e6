// Build-time generator: decodes a PSF1 console font of 256 glyphs of 8 x 8
// pixels (gzip-compressed) into a C++ source with the character shapes.
#include <zlib.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fontgen FONT.psf.gz OUT.cpp\n");
    return 2;
  }
  gzFile in = gzopen(argv[1], "rb");
  if (!in) {
    std::fprintf(stderr, "fontgen: cannot open %s (install the console-data package)\n", argv[1]);
    return 1;
  }
  std::vector<unsigned char> data(8192);
  const int n = gzread(in, data.data(), static_cast<unsigned>(data.size()));
  gzclose(in);
  // PSF1: magic 0x36 0x04, mode, character height; then the glyph bitmaps.
  if (n < 4 + 256 * 8 || data[0] != 0x36 || data[1] != 0x04 || data[3] != 8) {
    std::fprintf(stderr, "fontgen: %s is not a PSF1 font of 8 x 8 glyphs\n", argv[1]);
    return 1;
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (!out) return 1;
  std::fprintf(out,
               "// Generated from the code page 850 8x8 console font; do not edit.\n"
               "#include \"platform/font.h\"\n\n"
               "namespace krav {\n\nconst std::uint8_t kFont8x8[256][8] = {\n");
  for (int c = 0; c < 256; ++c) {
    std::fprintf(out, "    {");
    for (int r = 0; r < 8; ++r) std::fprintf(out, "0x%02X%s", data[4 + c * 8 + r], r < 7 ? ", " : "");
    std::fprintf(out, "},  // %d\n", c);
  }
  std::fprintf(out, "};\n\n}  // namespace krav\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
