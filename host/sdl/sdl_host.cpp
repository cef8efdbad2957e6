// The SDL2 host: page 0 in a resizable window with its 4:3 shape and sharp
// pixels, keys from key and text events, the tone generator in the audio
// callback, and the window keys. Nothing else in the project sees SDL.
#include "host/sdl/sdl_host.h"

#include <SDL.h>
#include <png.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "platform/cp850.h"

namespace krav {

namespace {

constexpr int kShownHeight = 240;  // 320 x 200 is seen as 320 x 240

// A key-down of a character key waits this long for its text event before it
// counts as a press without a character (a dead key, a layout without text).
constexpr Nanos kTextGrace = 25 * kMillisecond;

int envInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return fallback;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  if (*end != '\0') return fallback;
  return static_cast<int>(std::clamp<long>(n, INT_MIN, INT_MAX));
}

// The control and extended keys that come from key events. Keys of the
// keypad give their navigation keys when Num Lock is off, as on the PC.
KeyCode keyEventCode(SDL_Keycode sym, Uint16 mod) {
  switch (sym) {
    case SDLK_ESCAPE: return keys::kEscape;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return keys::kEnter;
    case SDLK_BACKSPACE: return keys::kBackspace;
    case SDLK_TAB: return keys::kTab;
    case SDLK_UP: return keys::kUp;
    case SDLK_DOWN: return keys::kDown;
    case SDLK_LEFT: return keys::kLeft;
    case SDLK_RIGHT: return keys::kRight;
    case SDLK_INSERT: return keys::kInsert;
    case SDLK_DELETE: return keys::kDelete;
    case SDLK_HOME: return keys::kHome;
    case SDLK_END: return keys::kEnd;
    case SDLK_PAGEUP: return keys::kPageUp;
    case SDLK_PAGEDOWN: return keys::kPageDown;
    default: break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return keys::function(static_cast<int>(sym - SDLK_F1) + 1);
  if ((mod & KMOD_NUM) == 0) {
    switch (sym) {
      case SDLK_KP_8: return keys::kUp;
      case SDLK_KP_2: return keys::kDown;
      case SDLK_KP_4: return keys::kLeft;
      case SDLK_KP_6: return keys::kRight;
      case SDLK_KP_0: return keys::kInsert;
      case SDLK_KP_PERIOD: return keys::kDelete;
      case SDLK_KP_7: return keys::kHome;
      case SDLK_KP_1: return keys::kEnd;
      case SDLK_KP_9: return keys::kPageUp;
      case SDLK_KP_3: return keys::kPageDown;
      default: break;
    }
  }
  return {};
}

// Whether a key-down is followed by a text event with its character. With
// Ctrl or the left Alt held there is no text; AltGr (right Alt) gives text.
bool givesText(SDL_Keycode sym, Uint16 mod) {
  if ((mod & (KMOD_CTRL | KMOD_LALT)) != 0) return false;
  if (sym >= 32 && sym < 127) return true;
  if (sym >= 0xA0 && (sym & SDLK_SCANCODE_MASK) == 0) return true;  // a letter of the layout, ç
  switch (sym) {
    case SDLK_KP_DIVIDE:
    case SDLK_KP_MULTIPLY:
    case SDLK_KP_MINUS:
    case SDLK_KP_PLUS:
    case SDLK_KP_EQUALS: return true;
    case SDLK_KP_0: case SDLK_KP_1: case SDLK_KP_2: case SDLK_KP_3: case SDLK_KP_4:
    case SDLK_KP_5: case SDLK_KP_6: case SDLK_KP_7: case SDLK_KP_8: case SDLK_KP_9:
    case SDLK_KP_PERIOD: return (mod & KMOD_NUM) != 0;
    default: return false;
  }
}

std::uint32_t shownColour(int colour, int background) {
  return kPalette[static_cast<std::size_t>(colour == 0 ? (background & 15) : (colour & 15))];
}

}  // namespace

// ---- Pure helpers -----------------------------------------------------------

SdlHostOptions SdlHostOptions::fromEnvironment() {
  SdlHostOptions o;
  const int scale = envInt("KRAV_SCALE", 0);
  o.scale = scale >= 1 && scale <= 32 ? scale : 0;
  o.fullscreen = envInt("KRAV_FULLSCREEN", 0) == 1;
  o.mute = envInt("KRAV_MUTE", 0) == 1;
  o.speakerFilter = envInt("KRAV_FILTER", 1) != 0;
  return o;
}

ViewRect computeViewport(int windowW, int windowH) {
  if (windowW <= 0 || windowH <= 0) return {};
  ViewRect r;
  if (static_cast<long long>(windowW) * 3 > static_cast<long long>(windowH) * 4) {
    r.h = windowH;  // a wide window: bars left and right
    r.w = static_cast<int>(static_cast<long long>(windowH) * 4 / 3);
  } else {
    r.w = windowW;  // a tall window: bars above and below
    r.h = static_cast<int>(static_cast<long long>(windowW) * 3 / 4);
  }
  r.x = (windowW - r.w) / 2;
  r.y = (windowH - r.h) / 2;
  return r;
}

int chooseWindowScale(int usableW, int usableH) {
  const long long byW = static_cast<long long>(usableW) * 85 / (100 * kScreenWidth);
  const long long byH = static_cast<long long>(usableH) * 85 / (100 * kShownHeight);
  return static_cast<int>(std::max(1LL, std::min(byW, byH)));
}

int upscaleFactor(int viewW, int viewH, int maxTextureW, int maxTextureH) {
  int k = std::max({1, (viewW + kScreenWidth - 1) / kScreenWidth, (viewH + kScreenHeight - 1) / kScreenHeight});
  const int limit = std::max(1, std::min(maxTextureW / kScreenWidth, maxTextureH / kScreenHeight));
  return std::min(k, limit);
}

int changedBands(const std::uint8_t* before, const std::uint8_t* after, ScreenRect* bands, int maxBands) {
  // Up to this many unchanged rows between two changed ones cost less to
  // scale again than a separate rectangle costs the window system.
  constexpr int kJoinGap = 4;
  constexpr int kWords = kScreenWidth / 8;
  if (maxBands <= 0) return 0;
  auto word = [](const std::uint8_t* row, int i) {
    std::uint64_t w;
    std::memcpy(&w, row + 8 * i, sizeof w);
    return w;
  };
  int n = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* a = before + static_cast<std::size_t>(y) * kScreenWidth;
    const std::uint8_t* b = after + static_cast<std::size_t>(y) * kScreenWidth;
    // Eight pixels at a time to the first and last changed ones.
    int first = 0, last = kWords - 1;
    while (first < kWords && word(a, first) == word(b, first)) ++first;
    if (first == kWords) continue;
    while (word(a, last) == word(b, last)) --last;
    int x0 = 8 * first, x1 = 8 * last + 8;
    while (a[x0] == b[x0]) ++x0;
    while (a[x1 - 1] == b[x1 - 1]) --x1;
    ScreenRect* band = n > 0 ? &bands[n - 1] : nullptr;
    if (band != nullptr && (y - (band->y + band->h) <= kJoinGap || n == maxBands)) {
      const int left = std::min(band->x, x0), right = std::max(band->x + band->w, x1);
      *band = {left, band->y, right - left, y + 1 - band->y};
    } else {
      bands[n++] = {x0, y, x1 - x0, 1};
    }
  }
  return n;
}

std::string screenshotName(const LocalDateTime& t) {
  char name[64];
  std::snprintf(name, sizeof name, "krav-%04d%02d%02d-%02d%02d%02d.png", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return name;
}

bool writeFramePng(const std::string& path, const Frame& frame) {
  if (frame.pixels == nullptr) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) {
      const std::uint32_t rgb = shownColour(i, frame.backgroundColour);
      palette[i] = {static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8), static_cast<png_byte>(rgb)};
    }
    png_set_PLTE(png, info, palette, 16);
    // Six pixels per unit across, five down: each pixel 1.2 times as tall as wide.
    png_set_pHYs(png, info, 6, 5, PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    png_byte row[kScreenWidth];
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) row[x] = frame.pixels[y * kScreenWidth + x] & 15;
      png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  ok = (std::fclose(file) == 0) && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

// ---- Window and renderer ----------------------------------------------------------

SdlHost::SdlHost(const std::string& title, SdlHostOptions options)
    : options_(options), synth_(SynthOptions{48000, options.speakerFilter, 0.25f}) {
  muted_.store(options.mute);
  SDL_SetHint(SDL_HINT_APP_NAME, title.c_str());
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
  // Without a graphics device OpenGL is a software rasteriser, which costs
  // several times the CPU and the memory of drawing the picture ourselves;
  // the host then draws into the window's own surface, as it does whenever
  // the software renderer is asked for.
  std::error_code noDevice;
  const char* renderDriver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  surfaceMode_ = renderDriver != nullptr ? SDL_strcasecmp(renderDriver, "software") == 0
                                         : !std::filesystem::exists("/dev/dri", noDevice);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("cannot start the video system: ") + SDL_GetError());
  videoInit_ = true;

  int scale = options_.scale;
  SDL_Rect usable{0, 0, 0, 0};
  if (scale <= 0) scale = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? chooseWindowScale(usable.w, usable.h) : 2;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                             kShownHeight * scale, flags);
  if (window_ == nullptr) {
    const std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("cannot open the window: " + why);
  }
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kShownHeight);
  if (options_.fullscreen) SDL_ShowCursor(SDL_DISABLE);

  // Takes a renderer of the kind asked for; one that draws in software only
  // when `software` allows it.
  auto takeRenderer = [&](Uint32 flags, bool software) {
    renderer_ = SDL_CreateRenderer(window_, -1, flags);
    SDL_RendererInfo info;
    if (renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0 &&
        (software || (info.flags & SDL_RENDERER_SOFTWARE) == 0)) {
      // Every renderer takes the two steps: a single nearest-neighbour
      // stretch would make rows of uneven height.
      targetsSupported_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
      if (info.max_texture_width > 0) maxTextureW_ = info.max_texture_width;
      if (info.max_texture_height > 0) maxTextureH_ = info.max_texture_height;
      return true;
    }
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    return false;
  };
  // Prefer a vsync'd accelerated renderer. A renderer that draws in software
  // gives way to the window's own image, which does the same work with less.
  if (!surfaceMode_)
    surfaceMode_ = !takeRenderer(SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC, false) &&
                   !takeRenderer(SDL_RENDERER_ACCELERATED, false);
  if (surfaceMode_) {
    // The window system's own image of the window, not one kept by a renderer.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    // A window system that keeps no image for the program gets a renderer
    // after all, of any kind.
    if (SDL_GetWindowSurface(window_) == nullptr) {
      const std::string why = SDL_GetError();
      SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1", SDL_HINT_DEFAULT);
      surfaceMode_ = false;
      if (!takeRenderer(SDL_RENDERER_ACCELERATED, true) && !takeRenderer(0, true)) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("cannot draw in the window: " + why);
      }
    }
  }
  SDL_DisplayMode mode;
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30)
    frameInterval_ = kSecond / mode.refresh_rate;

  try {
    createTextures();
  } catch (...) {
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw;
  }
  wakeEvent_ = SDL_RegisterEvents(1);
  SDL_StartTextInput();
  redraw();  // black until the first frame
}

SdlHost::~SdlHost() {
  if (audioDevice_ != 0) SDL_CloseAudioDevice(audioDevice_);
  if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  destroyTextures();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void SdlHost::createTextures() {
  if (surfaceMode_) {
    uploadFrame();
    return;
  }
  frameTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                    kScreenHeight);
  if (frameTexture_ == nullptr) throw std::runtime_error(std::string("cannot make the screen texture: ") + SDL_GetError());
  SDL_SetTextureScaleMode(frameTexture_, SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(frameTexture_, SDL_BLENDMODE_NONE);
  uploadFrame();
}

void SdlHost::destroyTextures() {
  if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
  if (frameTexture_ != nullptr) SDL_DestroyTexture(frameTexture_);
  upscaled_ = frameTexture_ = nullptr;
  scaler_.resize(0, 0, 0);
  surfaceView_ = {};
  upscaledFactor_ = 0;
}

bool SdlHost::fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlHost::toggleFullscreen() {
  const bool on = !fullscreen();
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
  needsRedraw_ = true;
}

void SdlHost::setWindowSize(int w, int h) {
  SDL_SetWindowSize(window_, w, h);
  needsRedraw_ = true;
}

// ---- The software renderer's scaling ------------------------------------------------

namespace {
// a and b mixed per channel, b with weight w of 256.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return 0xFF000000u | rb | g;
}

// Two rows mixed as `mix` does, four pixels at a time where the processor
// can: each channel widened to 16 bits, where a * (256 - w) + b * w still fits.
void mixRow(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, std::size_t n, std::uint32_t w) {
  std::size_t x = 0;
#if defined(__SSE2__)
  const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - w));
  const __m128i take = _mm_set1_epi16(static_cast<short>(w));
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 4 <= n; x += 4) {
    const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), keep),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), take)),
                                      8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), keep),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), take)),
                                      8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_packus_epi16(lo, hi), alpha));
  }
#endif
  for (; x < n; ++x) out[x] = mix(a[x], b[x], w);
}
}  // namespace

// Where the linear step samples the k-times picture for each of `to` pixels,
// as the one or two picture pixels it falls between.
std::vector<SharpScaler::Tap> SharpScaler::taps(int from, int to, int k) {
  std::vector<Tap> out(static_cast<std::size_t>(std::max(to, 0)));
  const double enlarged = static_cast<double>(from) * k;
  for (int o = 0; o < to; ++o) {
    double u = (o + 0.5) * enlarged / to - 0.5;
    if (u < 0) u = 0;
    const auto i0 = static_cast<long>(u);
    const long i1 = std::min<long>(i0 + 1, static_cast<long>(enlarged) - 1);
    const int s0 = static_cast<int>(i0 / k), s1 = static_cast<int>(i1 / k);
    int weight = s0 == s1 ? 0 : static_cast<int>(std::lround((u - static_cast<double>(i0)) * 256));
    Tap t{s0, s1, weight};
    if (weight >= 256) t = {s1, s1, 0};
    out[static_cast<std::size_t>(o)] = t;
  }
  return out;
}

void SharpScaler::resize(int w, int h, int k) {
  w_ = std::max(w, 0);
  h_ = std::max(h, 0);
  k_ = std::max(k, 1);
  columns_ = taps(kScreenWidth, w_, k_);
  rows_ = taps(kScreenHeight, h_, k_);
  nearest_.resize(columns_.size());
  blended_.clear();
  for (std::size_t x = 0; x < columns_.size(); ++x) {
    nearest_[x] = columns_[x].first;
    if (columns_[x].weight != 0) blended_.push_back(static_cast<int>(x));
  }
  widened_.assign(static_cast<std::size_t>(w_) * kScreenHeight, 0);
}

std::pair<int, int> SharpScaler::reach(const std::vector<Tap>& taps, int from, int to) {
  // Both picture pixels of a tap only grow along the output.
  const auto first = std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.second < from; });
  const auto end = std::partition_point(first, taps.end(), [&](const Tap& t) { return t.first < to; });
  return {static_cast<int>(first - taps.begin()), static_cast<int>(end - taps.begin())};
}

void SharpScaler::scale(const std::uint32_t* picture, std::uint32_t* out, std::size_t pitch) {
  scale(picture, out, pitch, ScreenRect{});
}

ViewRect SharpScaler::scale(const std::uint32_t* picture, std::uint32_t* out, std::size_t pitch, ScreenRect part) {
  const int px0 = std::clamp(part.x, 0, kScreenWidth), px1 = std::clamp(part.x + part.w, px0, kScreenWidth);
  const int py0 = std::clamp(part.y, 0, kScreenHeight), py1 = std::clamp(part.y + part.h, py0, kScreenHeight);
  if (px0 == px1 || py0 == py1 || w_ == 0 || h_ == 0) return {};
  const auto [x0, x1] = reach(columns_, px0, px1);
  const auto [y0, y1] = reach(rows_, py0, py1);
  const auto w = static_cast<std::size_t>(w_);
  // The changed rows, widened where they changed: every column from its
  // first picture column, then the few that mix two.
  const auto blendsFrom = std::lower_bound(blended_.begin(), blended_.end(), x0);
  const auto blendsTo = std::lower_bound(blendsFrom, blended_.end(), x1);
  for (int y = py0; y < py1; ++y) {
    const std::uint32_t* in = picture + static_cast<std::size_t>(y) * kScreenWidth;
    std::uint32_t* row = widened_.data() + static_cast<std::size_t>(y) * w;
    const int* nearest = nearest_.data();
    int x = x0;
#if defined(__SSE2__)
    for (; x + 4 <= x1; x += 4)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x),
                       _mm_set_epi32(static_cast<int>(in[nearest[x + 3]]), static_cast<int>(in[nearest[x + 2]]),
                                     static_cast<int>(in[nearest[x + 1]]), static_cast<int>(in[nearest[x]])));
#endif
    for (; x < x1; ++x) row[x] = in[nearest[x]];
    for (auto b = blendsFrom; b != blendsTo; ++b) {
      const Tap& t = columns_[static_cast<std::size_t>(*b)];
      row[*b] = mix(in[t.first], in[t.second], static_cast<std::uint32_t>(t.weight));
    }
  }
  // Every output row that takes from them, over the same columns.
  const auto span = static_cast<std::size_t>(x1 - x0);
  out += static_cast<std::size_t>(y0) * pitch + static_cast<std::size_t>(x0);
  for (int y = y0; y < y1; ++y, out += pitch) {
    const Tap& t = rows_[static_cast<std::size_t>(y)];
    const std::uint32_t* a = widened_.data() + static_cast<std::size_t>(t.first) * w + x0;
    if (t.weight == 0) {
      std::copy(a, a + span, out);
    } else {
      const std::uint32_t* b = widened_.data() + static_cast<std::size_t>(t.second) * w + x0;
      mixRow(a, b, out, span, static_cast<std::uint32_t>(t.weight));
    }
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// ---- Showing page 0 ---------------------------------------------------------------

void SdlHost::present(const Frame& frame) {
  if (frame.pixels == nullptr) return;
  if (surfaceMode_) {
    constexpr int kMaxBands = 8;
    ScreenRect bands[kMaxBands];
    const bool whole = !haveFrame_ || frame.backgroundColour != lastBackground_;
    const int count = whole ? 0 : changedBands(lastPixels_.data(), frame.pixels, bands, kMaxBands);
    if (!whole && count == 0 && !needsRedraw_) return;  // the window shows it already
    std::memcpy(lastPixels_.data(), frame.pixels, kPagePixels);
    lastBackground_ = frame.backgroundColour;
    haveFrame_ = true;
    if (whole) {
      uploadFrame();
    } else {
      for (int i = 0; i < count; ++i)
        frameToPixels(frame, framePixels_.data(), kScreenWidth, bands[i]);
    }
    needsRedraw_ = needsRedraw_ || whole;
    if (needsRedraw_) redraw();
    else drawToSurface(bands, count);
    return;
  }
  std::memcpy(lastPixels_.data(), frame.pixels, kPagePixels);
  lastBackground_ = frame.backgroundColour;
  haveFrame_ = true;
  uploadFrame();
  redraw();
}

void SdlHost::uploadFrame() {
  if (surfaceMode_) {
    if (haveFrame_) frameToPixels(Frame{lastPixels_.data(), lastBackground_}, framePixels_.data(), kScreenWidth);
    else std::fill(framePixels_.begin(), framePixels_.end(), 0xFF000000u);
    return;
  }
  void* data = nullptr;
  int pitch = 0;
  if (frameTexture_ == nullptr || SDL_LockTexture(frameTexture_, nullptr, &data, &pitch) != 0) return;
  if (haveFrame_) {
    frameToPixels(Frame{lastPixels_.data(), lastBackground_}, static_cast<std::uint32_t*>(data),
                  static_cast<std::size_t>(pitch) / sizeof(std::uint32_t));
  } else {
    for (int y = 0; y < kScreenHeight; ++y)
      std::fill_n(reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(data) + y * pitch), kScreenWidth,
                  0xFF000000u);
  }
  SDL_UnlockTexture(frameTexture_);
}

void SdlHost::drawToSurface(const ScreenRect* parts, int count) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  const ViewRect v = computeViewport(surface->w, surface->h);
  if (v.w <= 0 || v.h <= 0) return;
  // The window's image holds the last picture only where it was drawn whole
  // at this size.
  const bool whole = parts == nullptr || v != surfaceView_;
  surfaceView_ = {};
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  if (whole) scaler_.resize(v.w, v.h, upscaleFactor(v.w, v.h, 1 << 16, 1 << 16));
  surfaceView_ = v;
  // Window pixels in 32-bit RGB take the scaled picture directly; any other
  // format gets it converted from a buffer of the view's size.
  const Uint32 format = surface->format->format;
  const bool direct = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
  std::uint32_t* out = nullptr;
  std::size_t pitch = 0;
  if (direct) {
    out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                           static_cast<std::size_t>(v.y) * static_cast<std::size_t>(surface->pitch)) +
          v.x;
    pitch = static_cast<std::size_t>(surface->pitch) / sizeof(std::uint32_t);
  } else {
    viewPixels_.resize(static_cast<std::size_t>(v.w) * static_cast<std::size_t>(v.h));
    out = viewPixels_.data();
    pitch = static_cast<std::size_t>(v.w);
  }
  constexpr int kMaxRects = 8;
  SDL_Rect rects[kMaxRects];
  int n = 0;
  if (whole) {
    rects[n++] = {v.x, v.y, v.w, v.h};
    scaler_.scale(framePixels_.data(), out, pitch);
  } else {
    for (int i = 0; i < count && n < kMaxRects; ++i) {
      const ViewRect r = scaler_.scale(framePixels_.data(), out, pitch, parts[i]);
      if (r.w > 0 && r.h > 0) rects[n++] = {v.x + r.x, v.y + r.y, r.w, r.h};
    }
  }
  if (!direct) {
    for (int i = 0; i < n; ++i) {
      const SDL_Rect& r = rects[i];
      const int bpp = surface->format->BytesPerPixel;
      SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888,
                        out + static_cast<std::size_t>(r.y - v.y) * pitch + static_cast<std::size_t>(r.x - v.x),
                        static_cast<int>(pitch * sizeof(std::uint32_t)), format,
                        static_cast<std::uint8_t*>(surface->pixels) + r.y * surface->pitch + r.x * bpp,
                        surface->pitch);
    }
  }
  if (whole) {
    // The bars beside or above and below the picture.
    const SDL_Rect bars[] = {{0, 0, surface->w, v.y},
                             {0, v.y + v.h, surface->w, surface->h - v.y - v.h},
                             {0, v.y, v.x, v.h},
                             {v.x + v.w, v.y, surface->w - v.x - v.w, v.h}};
    for (const SDL_Rect& bar : bars)
      if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) SDL_UpdateWindowSurface(window_);
  else if (n > 0) SDL_UpdateWindowSurfaceRects(window_, rects, n);
}

// The picture is first enlarged k times with nearest-neighbour into a render
// target, so every pixel becomes a sharp k x k block; one smooth step then
// brings it to the 4:3 rectangle. As that step only shrinks a little, each
// pixel keeps a crisp square look and all rows come out the same height.
void SdlHost::drawFrame() {
  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) SDL_GetWindowSize(window_, &outW, &outH);
  const ViewRect v = computeViewport(outW, outH);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (v.w <= 0 || v.h <= 0) return;
  const SDL_Rect dst{v.x, v.y, v.w, v.h};

  if (targetsSupported_) {
    const int k = upscaleFactor(v.w, v.h, maxTextureW_, maxTextureH_);
    if (k != upscaledFactor_ || upscaled_ == nullptr) {
      if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
      upscaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kScreenWidth * k,
                                    kScreenHeight * k);
      upscaledFactor_ = upscaled_ != nullptr ? k : 0;
      if (upscaled_ != nullptr) {
        SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(upscaled_, SDL_BLENDMODE_NONE);
      }
    }
    if (upscaled_ != nullptr && SDL_SetRenderTarget(renderer_, upscaled_) == 0) {
      SDL_RenderCopy(renderer_, frameTexture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderCopy(renderer_, upscaled_, nullptr, &dst);
      return;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
  }
  SDL_RenderCopy(renderer_, frameTexture_, nullptr, &dst);  // no render targets: plain nearest-neighbour
}

void SdlHost::redraw() {
  needsRedraw_ = false;
  if (surfaceMode_) {
    drawToSurface(nullptr, 0);
    return;
  }
  drawFrame();
  SDL_RenderPresent(renderer_);
}

std::vector<std::uint32_t> SdlHost::readBackWindow(int& w, int& h) {
  w = h = 0;
  if (surfaceMode_) {
    // The surface as the presents left it; drawn whole only when it is stale.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return {};
    if (needsRedraw_ || computeViewport(surface->w, surface->h) != surfaceView_) redraw();
    surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h));
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return {};
    const int failed = SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                                         surface->pitch, SDL_PIXELFORMAT_ARGB8888, pixels.data(), surface->w * 4);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (failed != 0) return {};
    w = surface->w;
    h = surface->h;
    for (auto& p : pixels) p &= 0xFFFFFFu;
    return pixels;
  }
  drawFrame();
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return {};
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0) return {};
  SDL_RenderPresent(renderer_);
  for (auto& p : pixels) p &= 0xFFFFFFu;
  return pixels;
}

// ---- Time ---------------------------------------------------------------------------

Nanos SdlHost::now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

LocalDateTime SdlHost::localDateTime() {
  // Worked out once a second: the programs ask in their loops.
  const std::time_t t = std::time(nullptr);
  if (t != localTimeOf_) {
    std::tm tm{};
    localtime_r(&t, &tm);
    localTime_ = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    localTimeOf_ = t;
  }
  return localTime_;
}

// ---- Events and keys -------------------------------------------------------------

void SdlHost::waitUntil(Nanos deadline, HostSink& sink) {
  if (closed_) throw HostClosed("window closed");
  pumpEvents(sink);
  Nanos t = now();
  fallbackAudio(t);

  Nanos until = deadline;
  if (pending_.active) until = std::min(until, pending_.since + kTextGrace);
  if (fallbackSounding_) until = std::min(until, fallbackEnd_);
  if (until > t) {
    // Sleep in the event queue: any event, a key or a note taken by the audio
    // callback, ends the wait at once. Rounded up to whole milliseconds, so a
    // short remainder never turns into a spin; a long wait wakes once a second.
    const Nanos rest = until - t;
    const Nanos ms = std::min<Nanos>(rest / kMillisecond + (rest % kMillisecond != 0 ? 1 : 0), 1000);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(ms)) != 0) handleEvent(event, sink);
    pumpEvents(sink);
    fallbackAudio(now());
  }
}

void SdlHost::pumpEvents(HostSink& sink) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) handleEvent(event, sink);
  expirePendingText(sink);
  if (needsRedraw_) redraw();
}

void SdlHost::handleEvent(const SDL_Event& event, HostSink& sink) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      throw HostClosed("window closed");
    case SDL_KEYDOWN:
      keyDown(event.key, sink);
      break;
    case SDL_TEXTINPUT:
      textInput(event.text.text, sink);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESTORED)
        needsRedraw_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
      upscaled_ = nullptr;
      upscaledFactor_ = 0;
      needsRedraw_ = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      destroyTextures();
      createTextures();
      needsRedraw_ = true;
      break;
    default:
      break;
  }
}

void SdlHost::keyDown(const SDL_KeyboardEvent& key, HostSink& sink) {
  // The previous key's text, if any, has come by now: its text event follows
  // its key-down directly.
  resolvePendingText(sink);
  if (windowKey(key, sink)) return;
  const KeyCode code = keyEventCode(key.keysym.sym, key.keysym.mod);
  if (!code.empty()) {
    sink.keyPressed(code);  // repeats too: the keyboard's own repeat
    return;
  }
  if (givesText(key.keysym.sym, key.keysym.mod)) {
    pending_ = {true, key.repeat != 0, now()};  // the character comes as text
    return;
  }
  if (key.repeat == 0) sink.keyPressed({});  // Shift, Ctrl, Caps Lock, Ctrl+letter: a press only
}

// The window's own keys, none of which the programs use: Alt+Enter and F11
// full screen, F12 screenshot, Ctrl+M mute. They are not key presses.
bool SdlHost::windowKey(const SDL_KeyboardEvent& key, HostSink& sink) {
  const SDL_Keycode sym = key.keysym.sym;
  const Uint16 mod = key.keysym.mod;
  enum { None, Fullscreen, Screenshot, Mute } action = None;
  if (sym == SDLK_F11 || ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0))
    action = Fullscreen;
  else if (sym == SDLK_F12)
    action = Screenshot;
  else if (sym == SDLK_m && (mod & KMOD_CTRL) != 0 && (mod & KMOD_ALT) == 0)
    action = Mute;
  if (action == None) return false;
  if (key.repeat != 0) return true;  // held down: once is enough
  switch (action) {
    case Fullscreen: toggleFullscreen(); break;
    case Screenshot: takeScreenshot(sink); break;
    case Mute: setMuted(!muted()); break;
    case None: break;
  }
  return true;
}

void SdlHost::textInput(const char* utf8, HostSink& sink) {
  pending_.active = false;  // the key-down's character is here
  const std::string_view text(utf8);
  for (std::size_t i = 0; i < text.size();) {
    // One character at a time: an input method may commit several at once.
    std::size_t n = 1;
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xF0) n = 4;
    else if (lead >= 0xE0) n = 3;
    else if (lead >= 0xC0) n = 2;
    n = std::min(n, text.size() - i);
    const std::string_view one = text.substr(i, n);
    i += n;
    const std::string b = cp850FromUtf8(one);
    // A character the code page lacks is still a press, without a character.
    if (b.size() == 1 && (b != "?" || one == "?"))
      sink.keyPressed(b);
    else
      sink.keyPressed({});
  }
}

void SdlHost::resolvePendingText(HostSink& sink) {
  if (!pending_.active) return;
  pending_.active = false;
  if (!pending_.repeat) sink.keyPressed({});
}

void SdlHost::expirePendingText(HostSink& sink) {
  if (pending_.active && now() - pending_.since >= kTextGrace) resolvePendingText(sink);
}

void SdlHost::takeScreenshot(HostSink& sink) {
  Frame frame = sink.frame();
  if (frame.pixels == nullptr && haveFrame_) frame = {lastPixels_.data(), lastBackground_};
  const std::string base = screenshotName(localDateTime());
  std::string name = base;
  for (int n = 2; std::filesystem::exists(name) && n < 100; ++n)  // several in one second
    name = base.substr(0, base.size() - 4) + "-" + std::to_string(n) + ".png";
  if (writeFramePng(name, frame)) {
    lastScreenshot_ = name;
    std::fprintf(stderr, "screenshot saved as %s\n", name.c_str());
  } else {
    std::fprintf(stderr, "screenshot could not be written to %s\n", name.c_str());
  }
}

// ---- Sound ---------------------------------------------------------------------------

void SdlHost::attachAudio(NoteQueue& queue) {
  if (audioDevice_ != 0) {
    SDL_LockAudioDevice(audioDevice_);
    queue_ = &queue;
    SDL_UnlockAudioDevice(audioDevice_);
    return;
  }
  queue_ = &queue;
  fallbackSounding_ = false;
  if (!audioInit_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::fprintf(stderr, "no sound: %s\n", SDL_GetError());
      return;
    }
    audioInit_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;  // about 11 ms a buffer
  want.callback = &SdlHost::audioCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audioDevice_ == 0) {
    std::fprintf(stderr, "no sound: %s\n", SDL_GetError());
    return;
  }
  SDL_PauseAudioDevice(audioDevice_, 0);
}

// Under the audio lock, so the callback is not inside the queue when it goes.
void SdlHost::detachAudio(const NoteQueue& queue) {
  if (audioDevice_ != 0) SDL_LockAudioDevice(audioDevice_);
  if (queue_ == &queue) {
    queue_ = nullptr;
    fallbackSounding_ = false;
  }
  if (audioDevice_ != 0) SDL_UnlockAudioDevice(audioDevice_);
}

void SdlHost::notesQueued() {
  if (audioDevice_ == 0) fallbackAudio(now());
}

void SdlHost::audioCallback(void* self, std::uint8_t* stream, int bytes) {
  static_cast<SdlHost*>(self)->renderAudio(reinterpret_cast<float*>(stream),
                                           static_cast<std::size_t>(bytes) / sizeof(float));
}

// Runs on the audio thread. Muted, the generator still takes the entries in
// time, so the music's timing is the same; only the samples are dropped.
void SdlHost::renderAudio(float* out, std::size_t count) {
  if (queue_ == nullptr) {
    std::fill(out, out + count, 0.0f);
    return;
  }
  const std::size_t before = queue_->size();
  if (before == 0 && quiet_ && synth_.idle()) {
    // Nothing sounds and nothing waits: the generator would only make zeros.
    std::fill(out, out + count, 0.0f);
    return;
  }
  synth_.render(*queue_, out, count);
  // Quiet once the last note has faded and the speaker filter has settled.
  quiet_ = synth_.idle() && std::all_of(out, out + count, [](float v) { return v == 0.0f; });
  if (muted()) std::fill(out, out + count, 0.0f);
  if (queue_->size() < before && wakeEvent_ != static_cast<std::uint32_t>(-1)) {
    // An entry was taken: a program waiting for room in the queue goes on.
    SDL_Event wake{};
    wake.type = wakeEvent_;
    SDL_PushEvent(&wake);
  }
}

// Without an audio device the entries are still taken as they would end.
void SdlHost::fallbackAudio(Nanos t) {
  if (audioDevice_ != 0 || queue_ == nullptr) return;
  for (;;) {
    if (fallbackSounding_ && t < fallbackEnd_) return;
    NoteEntry entry;
    if (!queue_->pop(entry)) {
      fallbackSounding_ = false;
      return;
    }
    // A new entry after a silence starts now; one that follows another starts where it ended.
    fallbackEnd_ = (fallbackSounding_ ? fallbackEnd_ : t) + static_cast<Nanos>(entry.seconds * 1e9);
    fallbackSounding_ = true;
  }
}

}  // namespace krav
