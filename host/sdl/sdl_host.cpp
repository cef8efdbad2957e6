// The SDL2 host: page 0 in a resizable window with its 4:3 shape and sharp
// pixels, keys from key and text events, the tone generator in the audio
// callback, and the window keys. Its parts without SDL are beside it: the
// picture arithmetic (view_math), the CPU scaler (sharp_scaler); the key
// mapping is in key_mapping. No program code outside host/sdl sees SDL.
#include "host/sdl/sdl_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "host/frame_changes.h"
#include "host/sdl/key_mapping.h"
#include "host/sdl/screenshot_folder.h"
#include "host/sdl/window_identity.h"
#include "image/image.h"
#include "platform/failure.h"
#include "platform/key_code.h"

namespace krav {

namespace {

// A key-down of a character key waits this long for its text event before it
// counts as a press without a character (a dead key, a layout without text).
constexpr Nanos kTextGrace = 25 * kMillisecond;

// Standard error held back while the window systems' libraries look for a
// display (a dead X server, a missing Wayland runtime folder), so that the
// host's own word on the outcome comes first and theirs after it.
class HeldBackErrors {
 public:
  HeldBackErrors() {
    std::fflush(stderr);
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    held_ = ::memfd_create("held-back-errors", MFD_CLOEXEC);
    if (saved_ < 0 || held_ < 0 || ::dup2(held_, STDERR_FILENO) < 0) restore();
  }
  HeldBackErrors(const HeldBackErrors&) = delete;
  HeldBackErrors& operator=(const HeldBackErrors&) = delete;
  ~HeldBackErrors() {
    const std::string said = release();
    if (!said.empty()) std::fprintf(stderr, "%s\n", said.c_str());
  }

  // Gives standard error back; returns what was written to it meanwhile,
  // without its last line end (64 kB at most).
  std::string release() {
    std::string said;
    if (held_ >= 0) {
      std::fflush(stderr);
      said.resize(65536);
      const ssize_t n = ::pread(held_, said.data(), said.size(), 0);
      said.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
      while (!said.empty() && said.back() == '\n') said.pop_back();
    }
    restore();
    return said;
  }

 private:
  void restore() {
    if (saved_ >= 0 && held_ >= 0) ::dup2(saved_, STDERR_FILENO);
    if (saved_ >= 0) ::close(saved_);
    if (held_ >= 0) ::close(held_);
    saved_ = held_ = -1;
  }
  int saved_ = -1;
  int held_ = -1;
};

std::string onLinesAfter(const std::string& said) { return said.empty() ? said : "\n" + said; }

}  // namespace

// ---- Options and names ------------------------------------------------------

std::string screenshotName(const LocalDateTime& t) {
  char name[64];
  std::snprintf(name, sizeof name, "krav-%04d%02d%02d-%02d%02d%02d.png", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return name;
}

// ---- Window and renderer ----------------------------------------------------------

SdlHost::SdlHost(const std::string& title, SdlHostOptions options, const std::string& windowClass)
    : options_(options), repeat_(options.keyRepeat), synth_(SynthOptions{48000, options.speakerFilter, 0.25f}) {
  muted_.store(options.mute);
  startVideo(title, windowClass);
  try {
    openWindow(title);
    chooseRenderer();
    readRefreshRate();
    createTextures();
  } catch (...) {
    closeVideo();
    throw;
  }
  wakeEvent_ = SDL_RegisterEvents(1);
  SDL_StartTextInput();
  controllers_.start();
  redraw();  // black until the first frame
}

SdlHost::~SdlHost() {
  if (audioDevice_ != 0) SDL_CloseAudioDevice(audioDevice_);
  if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  controllers_.stop();
  closeVideo();
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void SdlHost::startVideo(const std::string& title, const std::string& windowClass) {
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
  // Without a display SDL falls back to drivers that show nothing: a program
  // would run on invisibly. They serve only when asked for by name. (Looking
  // for the display first keeps the window systems' libraries quiet.)
  // An empty name asks for none: SDL then picks as it would without it.
  const char* name = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const bool asked = name != nullptr && *name != '\0';
  if (!asked && SDL_getenv("DISPLAY") == nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr) throw NoDisplay();
  if (!windowClass.empty()) setWindowClass(windowClass);
  HeldBackErrors held;
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  const std::string said = held.release();
  if (!started)
    throw std::runtime_error(std::string("cannot start the video system: ") + SDL_GetError() + onLinesAfter(said));
  videoInit_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible = driver != nullptr && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
  if (invisible && !asked) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoInit_ = false;
    throw NoDisplay(said);
  }
  if (!said.empty()) std::fprintf(stderr, "%s\n", said.c_str());  // a window opens: their word stands alone
}

void SdlHost::openWindow(const std::string& title) {
  int scale = options_.scale;
  SDL_Rect usable{0, 0, 0, 0};
  if (scale <= 0) scale = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? chooseWindowScale(usable.w, usable.h) : 2;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                             kShownHeight * scale, flags);
  if (window_ == nullptr) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
  setWindowIcon(window_);
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kShownHeight);
  if (options_.fullscreen) SDL_ShowCursor(SDL_DISABLE);
}

// Prefer a vsync'd accelerated renderer. A renderer that draws in software
// gives way to the window's own image, which does the same work with less.
void SdlHost::chooseRenderer() {
  if (!surfaceMode_)
    surfaceMode_ = !takeRenderer(SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC, false) &&
                   !takeRenderer(SDL_RENDERER_ACCELERATED, false);
  if (!surfaceMode_) return;
  // The window system's own image of the window, not one kept by a renderer.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (SDL_GetWindowSurface(window_) != nullptr) return;
  // A window system that keeps no image for the program gets a renderer
  // after all, of any kind.
  const std::string why = SDL_GetError();
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1", SDL_HINT_DEFAULT);
  surfaceMode_ = false;
  if (!takeRenderer(SDL_RENDERER_ACCELERATED, true) && !takeRenderer(0, true))
    throw std::runtime_error("cannot draw in the window: " + why);
}

// Takes a renderer of the kind asked for; one that draws in software only
// when `software` allows it.
bool SdlHost::takeRenderer(std::uint32_t flags, bool software) {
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
}

void SdlHost::readRefreshRate() {
  SDL_DisplayMode mode;
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30)
    refresh_ = kSecond / mode.refresh_rate;
}

// The pictures keep the display's beat (pictureDue); the first present sets
// where the beat lies.
Nanos SdlHost::frameInterval() const {
  if (!beatSet_) return refresh_;
  return pictureDue(beatOrigin_, lastPresentAt_, refresh_) - lastPresentAt_;
}

void SdlHost::notePresent() {
  lastPresentAt_ = now();
  if (!beatSet_) beatOrigin_ = lastPresentAt_;
  beatSet_ = true;
}

void SdlHost::closeVideo() {
  destroyTextures();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoInit_ = false;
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

// ---- Showing page 0 ---------------------------------------------------------------

void SdlHost::present(const Frame& frame) {
  if (frame.pixels == nullptr) return;
  notePresent();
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

LocalDateTime SdlHost::localDateTime() { return clock_.now(); }

// ---- Events and keys -------------------------------------------------------------

void SdlHost::waitUntil(Nanos deadline, HostSink& sink) {
  if (closed_) throw HostClosed("window closed");
  pumpEvents(sink);
  Nanos t = now();
  fallbackAudio(t);

  Nanos until = deadline;
  if (pending_.active) until = std::min(until, pending_.since + kTextGrace);
  until = std::min(until, repeat_.nextDue());
  until = std::min(until, silent_.nextEnd());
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
  // Full-screen requests are taken together: switching can block for a good
  // part of a second, so a flood of them is one switch (or none), and a close
  // request behind them is seen at the next pump.
  if (fullscreenPending_) {
    fullscreenPending_ = false;
    toggleFullscreen();
  }
  expirePendingText(sink);
  deliverRepeats(sink);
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
    case SDL_KEYUP:
      repeat_.release(event.key.keysym.scancode);
      break;
    case SDL_TEXTINPUT:
      textInput(event.text.text, sink);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // What is held now is let go elsewhere: no key or button stays down.
        controllers_.releaseAll(repeat_);
        repeat_.releaseAll();
      }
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
      controllers_.handleEvent(event, now(), repeat_);
      break;
  }
}

void SdlHost::keyDown(const SDL_KeyboardEvent& key, HostSink& sink) {
  // The previous key's text, if any, has come by now: its text event follows
  // its key-down directly.
  resolvePendingText(sink);
  if (windowKey(key, sink)) return;
  const SDL_Keycode sym = key.keysym.sym;
  const int scancode = key.keysym.scancode;
  if (key.repeat != 0) {
    // The desktop's own repeat: a held key repeats at the PC's pace instead.
    if (givesText(sym, key.keysym.mod)) pending_ = {true, true, scancode, now()};
    return;
  }
  const KeyCode code = keyEventCode(sym, key.keysym.mod);
  if (!code.empty()) {
    pressAndHold(scancode, code, sink);
    return;
  }
  if (givesText(sym, key.keysym.mod)) {
    pending_ = {true, false, scancode, now()};  // the character comes as text
    return;
  }
  sink.keyPressed({});  // Shift, Ctrl, Caps Lock, Ctrl+letter: a press only, which does not repeat
}

void SdlHost::pressAndHold(int scancode, const KeyCode& code, HostSink& sink) {
  repeat_.press(scancode, code, now());
  deliverRepeats(sink);  // the first press is due at once
}

void SdlHost::deliverRepeats(HostSink& sink) {
  repeat_.takeDue(now(), [&](const KeyCode& code) { sink.keyPressed(code); });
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
    case Fullscreen: fullscreenPending_ = !fullscreenPending_; break;
    case Screenshot: takeScreenshot(sink); break;
    case Mute: setMuted(!muted()); break;
    case None: break;
  }
  return true;
}

void SdlHost::textInput(const char* utf8, HostSink& sink) {
  const PendingText key = pending_;
  pending_.active = false;  // the key-down's character is here
  if (key.active && key.repeat) return;
  const std::vector<KeyCode> codes = keysFromText(utf8);
  // A key's own character repeats while the key is held; what an input
  // method commits comes once.
  if (key.active && codes.size() == 1) {
    pressAndHold(key.scancode, codes.front(), sink);
    return;
  }
  for (const KeyCode& code : codes) sink.keyPressed(code);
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
  // Into the desktop's pictures folder, else the current folder; the
  // message names the whole path, so the player finds it.
  const std::filesystem::path folder = screenshotFolder();
  const std::string base = screenshotName(localDateTime());
  std::string name = (folder / base).string();
  for (int n = 2; std::filesystem::exists(name) && n < 100; ++n)  // several in one second
    name = (folder / (base.substr(0, base.size() - 4) + "-" + std::to_string(n) + ".png")).string();
  try {
    image::writePalettePng(name, frame);
    lastScreenshot_ = name;
    std::fprintf(stderr, "screenshot saved as %s\n", name.c_str());
    sink.screenshotTaken(name);
  } catch (const image::ImageError&) {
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
  silent_.stop();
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
    silent_.stop();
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

// Without a sound device the entries are still taken as they would end.
void SdlHost::fallbackAudio(Nanos t) {
  if (audioDevice_ == 0) silent_.advance(queue_, t);
}

}  // namespace krav
