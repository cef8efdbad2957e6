// kravtool glyphs: a sheet of a letter file's 66 glyphs for the artist. Each
// glyph is drawn enlarged in its cell with its index, the pen's start (red)
// and end (green) marked; below, sample lines of the game's texts drawn with
// the game's own lettering at 1x and 4x.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/krav.h"
#include "game/lettering/lettering.h"
#include "host/headless/headless_host.h"
#include "image/image.h"
#include "platform/cp850.h"
#include "platform/failure.h"
#include "platform/font.h"
#include "platform/platform.h"
#include "tools/kravtool/commands.h"

namespace krav::tool {
namespace {

constexpr int kExitOk = exit_code::kOk;
constexpr int kExitFailure = exit_code::kFailure;

const options::Row kGlyphsRows[] = {
    options::text("png", "OUT.png", "the sheet to write"),
};

// Colours of the sheet, 0xRRGGBB.
constexpr std::uint32_t kSheetBackground = 0x181818;
constexpr std::uint32_t kTileBackground = 0x262626;
constexpr std::uint32_t kCellColour = 0x2c3a5a;     // the name editor's cursor cell
constexpr std::uint32_t kMarkZoneColour = 0x4a2f52;  // where accent marks sit
constexpr std::uint32_t kLabelColour = 0xc8c8c8;
constexpr std::uint32_t kStartColour = 0xff4040;
constexpr std::uint32_t kEndColour = 0x40ff40;
constexpr std::uint32_t kFaultColour = 0xff2020;

// A tile shows the glyph's surroundings: columns -1 to 7, rows -7 to 2.
constexpr int kTileLeft = -1, kTileRight = 7, kTileTop = -7, kTileBottom = 2;
constexpr int kZoom = 7;  // page pixels in a tile: 6 x 6 blocks with a 1-pixel gap
constexpr int kTileColumns = 11;
constexpr int kLabelHeight = 18;
constexpr int kTileWidth = (kTileRight - kTileLeft + 1) * kZoom + 10;
constexpr int kTileHeight = kLabelHeight + (kTileBottom - kTileTop + 1) * kZoom + 10;
constexpr int kMargin = 16;

// Where glyphs are drawn on the scratch page.
constexpr int kPenX = 20, kPenY = 20;

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), rgb_(static_cast<std::size_t>(w * h), kSheetBackground) {}
  int width() const { return w_; }
  void fill(int x, int y, int w, int h, std::uint32_t c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if (i >= 0 && i < w_ && j >= 0 && j < h_) rgb_[static_cast<std::size_t>(j * w_ + i)] = c;
  }
  void frame(int x, int y, int w, int h, std::uint32_t c) {
    fill(x, y, w, 1, c);
    fill(x, y + h - 1, w, 1, c);
    fill(x, y, 1, h, c);
    fill(x + w - 1, y, 1, h, c);
  }
  // Code page 850 text in the 8 x 8 character shapes, `scale` pixels per dot.
  void text(int x, int y, std::string_view s, std::uint32_t c, int scale = 1) {
    for (const char ch : s) {
      const auto& rows = kFont8x8[static_cast<unsigned char>(ch)];
      for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 8; ++b)
          if (rows[r] & (0x80 >> b)) fill(x + b * scale, y + r * scale, scale, scale, c);
      x += 8 * scale;
    }
  }
  void writePng(const std::filesystem::path& path) const { image::writeRgbPng(path, {w_, h_, rgb_, false}); }

 private:
  int w_, h_;
  std::vector<std::uint32_t> rgb_;
};

int pixelAt(const Platform& p, int x, int y) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return 0;
  return p.page(0)[static_cast<std::size_t>(y * kScreenWidth + x)];
}

// What a tile's label shows after the index: the character itself where the
// 8 x 8 shapes have it.
std::string_view labelCharacter(int index) {
  switch (index) {
    case glyph::kBlank: return "";
    case glyph::kCCedilla: return cp850("Ç");
    case glyph::kAcute: return cp850("´");
    case glyph::kGrave: return "`";
    case glyph::kTilde: return "~";
    case glyph::kCircumflex: return "^";
    default: break;
  }
  static char characters[kGlyphCount];
  characters[index] = static_cast<char>(index + 32);
  return {&characters[index], 1};
}

// Draws glyph `index` on a cleared page 0 from (kPenX, kPenY) and paints the
// tile; an accent mark is shown over a dim A, as a text would place it.
// Returns the failure message if the glyph is no valid DrawString.
std::optional<std::string> drawTile(Krav& k, Canvas& sheet, int index, int left, int top) {
  Platform& p = k.p;
  p.clearPage();
  std::optional<std::string> fault;
  int endX = kPenX, endY = kPenY;
  try {
    p.plotPoint(kPenX, kPenY, 0);
    const bool mark = index >= glyph::kAcute && index <= glyph::kCircumflex;
    if (mark) {
      p.drawPath("C8");
      p.drawPath(k.glyphs.glyphs[glyph::kA]);
      p.plotPoint(kPenX, kPenY, 0);
    }
    p.drawPath("C15");
    p.drawPath(k.glyphs.glyphs[static_cast<std::size_t>(index)]);
    endX = p.penX();
    endY = p.penY();
  } catch (const ProgramFailure& e) {
    fault = e.what();
  }

  sheet.fill(left, top, kTileWidth - 4, kTileHeight - 4, kTileBackground);
  std::string label = std::to_string(index) + " ";
  label += labelCharacter(index);
  sheet.text(left + 4, top + 2, label, fault ? kFaultColour : kLabelColour, 2);
  const int gridLeft = left + 4, gridTop = top + kLabelHeight + 2;
  for (int y = kTileTop; y <= kTileBottom; ++y) {
    for (int x = kTileLeft; x <= kTileRight; ++x) {
      const int gx = gridLeft + (x - kTileLeft) * kZoom, gy = gridTop + (y - kTileTop) * kZoom;
      std::uint32_t c = kTileBackground;
      if (x >= 0 && x <= 5 && y >= -5 && y <= 1) c = kCellColour;
      if (x >= 0 && x <= 5 && y >= -6 && y <= -5) c = kMarkZoneColour;
      const int v = pixelAt(p, kPenX + x, kPenY + y);
      if (v != 0) c = kPalette[static_cast<std::size_t>(v)];
      sheet.fill(gx, gy, kZoom - 1, kZoom - 1, c);
      if (x == 0 && y == 0) sheet.frame(gx - 1, gy - 1, kZoom + 1, kZoom + 1, kStartColour);
      if (!fault && x == endX - kPenX && y == endY - kPenY)
        sheet.frame(gx - 1, gy - 1, kZoom + 1, kZoom + 1, kEndColour);
    }
  }
  if (fault) sheet.frame(left, top, kTileWidth - 4, kTileHeight - 4, kFaultColour);
  return fault;
}

// The sample lines drawn on page 0, 12 rows apart, then copied to the sheet
// at `zoom`. Returns the sheet row below them.
int drawSamples(Krav& k, Canvas& sheet, const std::vector<std::string_view>& lines, int zoom, int top,
                std::optional<std::string>& fault) {
  Platform& p = k.p;
  p.clearPage();
  constexpr int kLineStep = 12, kFirstPen = 10, kLeft = 2;
  try {
    for (std::size_t i = 0; i < lines.size(); ++i)
      drawText(k, kLeft, static_cast<float>(kFirstPen + kLineStep * static_cast<int>(i)), "C15", lines[i]);
  } catch (const ProgramFailure& e) {
    if (!fault) fault = e.what();
  }
  const int rows = kFirstPen + kLineStep * static_cast<int>(lines.size());
  const int columns = std::min(kScreenWidth, (sheet.width() - 2 * kMargin) / zoom);
  sheet.text(kMargin, top, std::to_string(zoom) + "x", kLabelColour, 2);
  top += 20;
  sheet.fill(kMargin, top, columns * zoom, rows * zoom, 0);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x)
      if (const int v = pixelAt(p, x, y)) sheet.fill(kMargin + x * zoom, top + y * zoom, zoom, zoom, kPalette[static_cast<std::size_t>(v)]);
  return top + rows * zoom + 16;
}


int commandGlyphs(const options::Parsed& args) {
  const std::string& input = args.operands[0];
  const std::string png = args.last("png").value_or("");
  if (png.empty()) return usageError(kGlyphs, "needs --png");

  const std::filesystem::path file(input);
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  HeadlessHost host;
  Platform platform(host, {.directory = folder, .pacing = false});
  platform.setDisplayMode();
  Krav k(platform);
  try {
    loadGlyphTable(k, file.filename().string());
  } catch (const ProgramFailure& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return kExitFailure;
  }

  const std::vector<std::string_view> samples = {
      cp850("VOCÊ REALMENTE QUER"),
      cp850("ABORTAR ESTA MISSÃO?"),
      cp850("A=ACELERAÇÃO"),
      cp850("PARABÉNS ASTRONAUTA"),
      cp850("0123456789"),
      cp850("RECORDES---MI GRAV PONTOS"),
      cp850("ÁÀÃÂ ÉÈÊ ÍÌÎ ÓÒÕÔ ÚÙÛ Ç"),
      cp850("!\"#$%&'()*+,-./:;<=>?@ `a"),
      cp850("parabéns, você é astronauta"),
      cp850("SIMULADOR DE POUSO LUNAR"),
      cp850("MI HM MN NW VW UV 0O 8B 5S 2Z 1I 6G"),
  };

  const int tileRows = (static_cast<int>(kGlyphCount) + kTileColumns - 1) / kTileColumns;
  const int width = 2 * kMargin + kTileColumns * kTileWidth;
  const int samplesAt = kMargin + 24 + tileRows * kTileHeight + 8;
  const int samplesHeight = static_cast<int>(samples.size()) * 12 + 10;
  const int height = samplesAt + 2 * (20 + 16) + samplesHeight * (1 + 4);
  Canvas sheet(width, height);
  sheet.text(kMargin, kMargin, file.filename().string(), kLabelColour, 2);

  std::optional<std::string> fault;
  for (int index = 0; index < static_cast<int>(kGlyphCount); ++index) {
    const int left = kMargin + (index % kTileColumns) * kTileWidth;
    const int top = kMargin + 24 + (index / kTileColumns) * kTileHeight;
    if (auto f = drawTile(k, sheet, index, left, top); f && !fault)
      fault = "glyph " + std::to_string(index) + ": " + *f;
  }
  int y = drawSamples(k, sheet, samples, 1, samplesAt, fault);
  drawSamples(k, sheet, samples, 4, y, fault);

  try {
    sheet.writePng(png);
  } catch (const image::ImageError&) {
    std::fprintf(stderr, "cannot write %s\n", options::quoted(png).c_str());
    return kExitFailure;
  }
  if (fault) {
    std::fprintf(stderr, "%s\n", fault->c_str());
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace

const Command kGlyphs{"glyphs", kGlyphsRows, "krav.LTR", 1, 1, "the letter file's glyphs and samples as a PNG sheet",
                      commandGlyphs};

}  // namespace krav::tool
