// The platform's hot paths at the sizes the game uses them: sprite copies,
// the line rule, the panel's flood fill, a terrain outline, a whole picture
// loaded through the data-file reader, and page 0 turned into window pixels.
// The pacing clock stands still, so only the work itself is measured.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "platform/platform.h"
#include "platform/sprite.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPictureName[] = "BENCH.txt";
fs::path pictureFolder;  // written once in main, before any benchmark runs

struct Machine {
  explicit Machine(fs::path directory = ".")
      : platform(host, [&] {
          krav::PlatformOptions o{.pacing = false};
          o.directory = std::move(directory);
          return o;
        }()) {
    platform.setDisplayMode();
  }
  krav::HeadlessHost host;
  krav::Platform platform;
};

// Page 0 as a window shows it: each colour number through the palette, colour
// 0 in the screen background colour.
void BM_CaptureAndPutSprite(benchmark::State& state) {
  Machine m;
  m.platform.drawPath("C12BM10,10R39D29L39U29BM12,12P14,12");
  krav::SpriteImage sprite;
  for (auto _ : state) {
    m.platform.captureImage(10, 10, 49, 39, sprite);  // 40 x 30
    m.platform.putImage(200, 100, sprite, krav::PutAction::PSET);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CaptureAndPutSprite);

void BM_DrawLine(benchmark::State& state) {
  Machine m;
  struct Line {
    int x1, y1, x2, y2, colour;
  };
  std::mt19937 random(1987);
  std::uniform_int_distribution<int> x(0, krav::kScreenWidth - 1), y(0, krav::kScreenHeight - 1), colour(1, 15);
  std::vector<Line> lines(4096);
  for (auto& l : lines) l = {x(random), y(random), x(random), y(random), colour(random)};
  std::size_t next = 0;
  for (auto _ : state) {
    const Line& l = lines[next];
    m.platform.drawLine(l.x1, l.y1, l.x2, l.y2, l.colour);
    next = (next + 1) % lines.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawLine);

void BM_FloodFillPanelBand(benchmark::State& state) {
  Machine m;
  for (auto _ : state) {
    state.PauseTiming();
    m.platform.clearPage();
    m.platform.drawLine(80, 40, 239, 120, 3, krav::LineShape::Box);
    m.platform.drawLine(85, 45, 235, 115, 3, krav::LineShape::Box);
    state.ResumeTiming();
    m.platform.floodFill(81, 41, 3, 3);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloodFillPanelBand);

// A terrain outline of 247 characters: colour, a blank move to the left edge,
// then relative moves across the page.
std::string terrainString() {
  static const char* const kMoves[] = {"M+8,+3", "M+7,-2", "M+9,+4", "M+8,-5"};
  std::string s = "C15BM0,99";
  for (std::size_t i = 0; s.size() + 6 <= 247; ++i) s += kMoves[i % 4];
  while (s.size() < 247) s += 'R';
  return s;
}

void BM_DrawPathTerrain(benchmark::State& state) {
  Machine m;
  const std::string terrain = terrainString();
  if (terrain.size() != 247) state.SkipWithError("terrain string is not 247 characters");
  for (auto _ : state) m.platform.drawPath(terrain);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(terrain.size()));
}
BENCHMARK(BM_DrawPathTerrain);

// The picture loader's way: one string item per row, one point per letter
// that is not "A". The fixture has no "A", so every pixel is plotted.
void BM_LoadPicture(benchmark::State& state) {
  Machine m(pictureFolder);
  m.platform.selectPages(3, 0);
  for (auto _ : state) {
    m.platform.openInput(kPictureName);
    for (int y = 0; y < krav::kScreenHeight; ++y) {
      const std::string row = m.platform.readString();
      for (int x = 0; x < krav::kScreenWidth; ++x) {
        const int code = static_cast<unsigned char>(row[static_cast<std::size_t>(x)]);
        if (code != 'A') m.platform.plotPoint(x, y, code - 'A');
      }
    }
    m.platform.closeFile();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(krav::kPagePixels));
}
BENCHMARK(BM_LoadPicture)->Unit(benchmark::kMicrosecond);

void BM_PageToWindowPixels(benchmark::State& state) {
  krav::Page page;
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::uint8_t>((i * 7 + i / 320) % 16);
  std::vector<std::uint32_t> window(krav::kPagePixels);
  for (auto _ : state) {
    krav::frameToPixels(krav::Frame{page.data(), 0}, window.data(), krav::kScreenWidth);
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(krav::kPagePixels));
}
BENCHMARK(BM_PageToWindowPixels)->Unit(benchmark::kMicrosecond);

// 200 lines of 320 letters B to P, CR LF.
void writePictureFixture(const fs::path& path) {
  std::string text;
  for (int y = 0; y < krav::kScreenHeight; ++y) {
    for (int x = 0; x < krav::kScreenWidth; ++x) text += static_cast<char>('B' + (x + y) % 15);
    text += "\r\n";
  }
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = (fs::temp_directory_path() / "krav-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;
  pictureFolder = folder;
  writePictureFixture(pictureFolder / kPictureName);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(pictureFolder);
  return 0;
}
