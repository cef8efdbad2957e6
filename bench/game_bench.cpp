// The game's own costs with the pacing clock standing still, so that only the
// work is measured: one flight step in an orbit scene and in a landing scene
// (with the heap allocations each makes, counted by this program's operator
// new), the start-up of KRAV over the shipped data (six pictures, the glyphs,
// the records), and page 0 presented in an SDL window.
//
// Run with repetitions to read medians, for example
//   bench/bench_game --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "game/krav.h"
#include "game/startup/startup.h"
#include "host/headless/headless_host.h"
#include "host/sdl/sdl_host.h"
#include "platform/platform.h"

#include <SDL.h>

// ---- Heap allocations ------------------------------------------------------------
// Every operator new of the program counts; the steps are measured by the
// difference over their own calls.
namespace {
std::atomic<std::uint64_t> allocations{0};

void* allocate(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n != 0 ? n : 1);
}
void* allocateAligned(std::size_t n, std::align_val_t a) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  const auto align = static_cast<std::size_t>(a);
  return std::aligned_alloc(align, (n + align - 1) / align * align);
}
}  // namespace

void* operator new(std::size_t n) {
  if (void* p = allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = allocateAligned(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
  if (void* p = allocateAligned(n, a)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;
using namespace krav;

fs::path dataFolder;  // a copy of the shipped data, made once in main

// The game program over the headless host, pacing off, in the data folder.
struct Game {
  HeadlessHost host;
  Platform p{host, PlatformOptions{dataFolder, false}};
  Krav k{p};
  Game() { host.setNoteLog(false); }
};

struct FirstStepTaken {};

// Start-up, a new game and the first attempt's set-up (its briefing answered
// with Enter), then the scene that `prepare` leads into, entered by
// enterScene itself and left after its first step.
template <class Prepare>
std::unique_ptr<Game> gameInScene(Prepare prepare) {
  auto g = std::make_unique<Game>();
  Krav& k = g->k;
  startGameProgram(k);
  startNewGame(k);
  prepareNextMission(k);
  g->host.addKey(g->host.now() + kSecond, keys::kEnter);
  startFlight(k);
  prepare(k);
  k.stepSink = [](const Krav&, const char*) { throw FirstStepTaken{}; };
  try {
    enterScene(k);
  } catch (const FirstStepTaken&) {
  }
  k.stepSink = nullptr;
  return g;
}

// The values a step changes; put back before every step, so that every step
// is the same step at the same place.
struct StepState {
  FlightState flight;
  std::array<Asteroid, 5> asteroids;
  int craftState;
  GameState game;
  explicit StepState(const Krav& k) : flight(k.flight), asteroids(k.asteroids), craftState(k.craftState), game(k.game) {}
  void restore(Krav& k) const {
    k.flight = flight;
    k.asteroids = asteroids;
    k.craftState = craftState;
    k.game = game;
  }
};

void placeCraft(Krav& k, float x, float y) {
  FlightState& f = k.flight;
  f.craftX = f.prevX = x;
  f.craftY = f.prevY = y;
  f.velocityX = f.velocityY = 0;
  f.flameTimer = 0;
  f.speedAlarmOn = 0;
}

// The steps of one scene, with no key or with the key `key` pressed before
// each; reports the allocations per step.
void stepBenchmark(benchmark::State& state, Game& g, FlightStep (*step)(Krav&), const KeyCode* key) {
  Krav& k = g.k;
  const StepState start(k);
  // The first steps may still grow storage that then stays (the images'
  // pixels, the host's event queue); counted apart.
  const std::uint64_t warmStart = allocations.load(std::memory_order_relaxed);
  for (int i = 0; i < 16; ++i) {
    start.restore(k);
    if (key) g.host.addKey(g.host.now(), *key);
    step(k);
  }
  state.counters["warm-up allocs"] = static_cast<double>(allocations.load(std::memory_order_relaxed) - warmStart);
  std::uint64_t counted = 0;
  for (auto _ : state) {
    start.restore(k);
    if (key) g.host.addKey(g.host.now(), *key);
    const std::uint64_t before = allocations.load(std::memory_order_relaxed);
    const FlightStep done = step(k);
    counted += allocations.load(std::memory_order_relaxed) - before;
    if (done.next) {
      state.SkipWithError("the step left the scene");
      break;
    }
    if (key && done.key == nullptr) {
      state.SkipWithError("the step did not take the key");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.counters["allocs/step"] =
      benchmark::Counter(static_cast<double>(counted), benchmark::Counter::kAvgIterations);
}

// The left orbit scene, the craft in the open sky above the moon.
std::unique_ptr<Game> orbitGame() {
  auto g = gameInScene([](Krav&) {});
  placeCraft(g->k, 150, 40);
  return g;
}

// The surface scene, entered through the zoom-in zone; the craft high above
// the ground.
std::unique_ptr<Game> landingGame() {
  auto g = gameInScene([](Krav& k) {
    placeCraft(k, 150, 110);  // inside the left orbit scene's zoom-in zone
    k.flight.sceneExit = kZoomInExit;
  });
  placeCraft(g->k, 120, 40);
  return g;
}

void BM_OrbitStep(benchmark::State& state) {
  auto g = orbitGame();
  if (g->k.flight.currentScene != kLeftOrbitScene) state.SkipWithError("not in the orbit scene");
  stepBenchmark(state, *g, orbitStep, nullptr);
}
BENCHMARK(BM_OrbitStep);

void BM_OrbitStepWithMainLift(benchmark::State& state) {
  auto g = orbitGame();
  stepBenchmark(state, *g, orbitStep, &keys::kUp);
}
BENCHMARK(BM_OrbitStepWithMainLift);

void BM_LandingStep(benchmark::State& state) {
  auto g = landingGame();
  if (g->k.flight.currentScene != kSurfaceScene) state.SkipWithError("not in the surface scene");
  stepBenchmark(state, *g, landingStep, nullptr);
}
BENCHMARK(BM_LandingStep);

void BM_LandingStepWithMainLift(benchmark::State& state) {
  auto g = landingGame();
  stepBenchmark(state, *g, landingStep, &keys::kUp);
}
BENCHMARK(BM_LandingStepWithMainLift);

// KRAV's start-up over the shipped data: CLOCK.DLL, the letter file, the
// records, the sprite sheet and its images, the four scenes; each time on a
// fresh machine.
void BM_StartGameProgram(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto g = std::make_unique<Game>();
    state.ResumeTiming();
    const Next next = startGameProgram(g->k);
    benchmark::DoNotOptimize(next);
    state.PauseTiming();
    g.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartGameProgram)->Unit(benchmark::kMillisecond);

// Page 0 presented in the SDL window: converted to window pixels, enlarged
// and shown. The window is 320 x 240 times the first argument. The second
// says what changed since the last frame: 0, what a flight step changes (the
// craft's 24 x 24 rectangle moved by a pixel and a gauge's digit); 1, every
// pixel (a new picture).
void BM_PresentPageZero(benchmark::State& state) {
  SdlHostOptions options;
  options.scale = static_cast<int>(state.range(0));
  options.mute = true;
  const bool whole = state.range(1) != 0;
  std::optional<SdlHost> host;
  try {
    host.emplace("VORTANEL bench", options);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  Page pages[2];
  for (std::size_t i = 0; i < kPagePixels; ++i) {
    pages[0][i] = static_cast<std::uint8_t>((i * 7 + i / 320) % 16);
    pages[1][i] = static_cast<std::uint8_t>(pages[0][i] ^ 9);
  }
  host->present(Frame{pages[0].data(), 1});
  int step = 0;
  for (auto _ : state) {
    Page& page = pages[whole ? step % 2 : 0];
    if (!whole) {
      const int x = 100 + step % 40, y = 80;
      for (int row = y; row < y + 24; ++row)
        for (int col = x - 1; col < x + 24; ++col)
          page[static_cast<std::size_t>(row * kScreenWidth + col)] = col == x - 1 ? 0 : 15;
      page[static_cast<std::size_t>(195 * kScreenWidth + 30 + step % 6)] ^= 3;
    }
    host->present(Frame{page.data(), 1});
    ++step;
  }
  state.SetLabel(whole ? "every pixel changed" : "a flight step's changes");
}
BENCHMARK(BM_PresentPageZero)->Args({1, 0})->Args({2, 0})->Args({3, 0})->Args({1, 1})->Args({2, 1})->Args({3, 1})
    ->Unit(benchmark::kMicrosecond);

// The host's part of presenting that does not depend on the graphics driver:
// page 0 turned into window pixels straight into the locked streaming
// texture, as the SDL host uploads it.
void BM_FrameToPixelsAndUpload(benchmark::State& state) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_Window* window = SDL_CreateWindow("VORTANEL bench", 0, 0, 960, 720, SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                                      kScreenWidth, kScreenHeight)
                                  : nullptr;
  if (texture == nullptr) {
    state.SkipWithError(SDL_GetError());
  } else {
    Page page;
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::uint8_t>((i * 7 + i / 320) % 16);
    for (auto _ : state) {
      void* data = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(texture, nullptr, &data, &pitch) != 0) {
        state.SkipWithError(SDL_GetError());
        break;
      }
      frameToPixels(Frame{page.data(), 1}, static_cast<std::uint32_t*>(data),
                    static_cast<std::size_t>(pitch) / sizeof(std::uint32_t));
      SDL_UnlockTexture(texture);
      page[0] ^= 1;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0) state.SetLabel(info.name);
  }
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_FrameToPixelsAndUpload)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // No display or sound card needed: the offscreen video and dummy audio
  // drivers stand in unless the caller chose others.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  std::string folder = (fs::temp_directory_path() / "krav-game-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;
  dataFolder = folder;
  for (const auto& entry : fs::directory_iterator(fs::path(KRAV_SOURCE_DIR) / "data"))
    fs::copy_file(entry.path(), dataFolder / entry.path().filename());

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(dataFolder);
  return 0;
}
