// The real host of the programs: an SDL2 window that shows page 0 with the
// 4:3 shape of the screen it was drawn for, the keyboard with the operating
// system's key repeat, the audio device that sounds the note queue, and the
// window's own keys (full screen, screenshot, mute).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "platform/platform.h"
#include "platform/synth.h"

// SDL's types, so that the programs that make the host need not see SDL.
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_KeyboardEvent;
union SDL_Event;

namespace krav {

struct SdlHostOptions {
  int scale = 0;              // window size as a multiple of 320 x 240; 0 chooses from the desktop
  bool fullscreen = false;    // start in (desktop) full screen
  bool mute = false;          // start muted
  bool speakerFilter = true;  // the small-speaker filter of the tone generator

  // KRAV_SCALE=N, KRAV_FULLSCREEN=1, KRAV_MUTE=1, KRAV_FILTER=0.
  static SdlHostOptions fromEnvironment();
};

// A rectangle in window pixels.
struct ViewRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ViewRect&) const = default;
};

// The largest 4:3 rectangle that fits in a window of the given size, centred;
// the rest of the window is black bars.
ViewRect computeViewport(int windowW, int windowH);

// The window's scale when none is asked for: the largest multiple of 320 x 240
// that fits in 85% of the usable desktop, at least 1.
int chooseWindowScale(int usableW, int usableH);

// The whole-number factor of the sharp (nearest-neighbour) upscale of the
// 320 x 200 picture: the smallest that is at least the final size in both
// directions, so that the one smooth step to the final size only shrinks;
// limited to what the renderer's textures can hold.
int upscaleFactor(int viewW, int viewH, int maxTextureW, int maxTextureH);

// The parts of page 0 that differ between two frames, in picture pixels: at
// most `maxBands` bands of rows from top to bottom, each as wide as the
// changes in its rows. Rows changed a few apart share a band, and once all
// bands are taken the last one grows, so every changed pixel is always in a
// band. Returns the number of bands, 0 when the frames are the same.
int changedBands(const std::uint8_t* before, const std::uint8_t* after, ScreenRect* bands, int maxBands);

// The screenshot's file name for a local time: krav-YYYYMMDD-HHMMSS.png.
std::string screenshotName(const LocalDateTime& t);

// Writes a frame as a 320 x 200 palette PNG (colour number 0 in the frame's
// background colour) whose pixel aspect is marked 5:6, the shape in which the
// picture was seen. Returns false when the file cannot be written.
bool writeFramePng(const std::string& path, const Frame& frame);

// The window's two steps done on the CPU in one pass, for renderers that draw
// in software: the 320 x 200 picture (0xAARRGGBB) as if enlarged k times with
// hard edges and then brought to w x h with linear filtering. Each pixel mixes
// at most two neighbouring columns and two neighbouring rows of the picture,
// so edges stay sharp and all rows come out the same height.
//
// It keeps the widened rows between calls, so after a whole scale a later
// call can refresh only what depends on a changed part of the picture.
class SharpScaler {
 public:
  void resize(int w, int h, int k);
  void scale(const std::uint32_t* picture, std::uint32_t* out, std::size_t pitch);
  // Refreshes every output pixel that depends on `part` of the picture and
  // returns the output rectangle it wrote. The rest of `out` must hold this
  // scaler's output of the picture as it was.
  ViewRect scale(const std::uint32_t* picture, std::uint32_t* out, std::size_t pitch, ScreenRect part);

 private:
  struct Tap {
    int first, second, weight;  // weight of `second`, 0 to 256
  };
  static std::vector<Tap> taps(int from, int to, int k);
  // The outputs [first, end) that sample any of the picture's [from, to).
  static std::pair<int, int> reach(const std::vector<Tap>& taps, int from, int to);
  int w_ = 0, h_ = 0, k_ = 0;
  std::vector<Tap> columns_, rows_;
  std::vector<int> nearest_;  // each column's first picture column
  std::vector<int> blended_;  // the columns that mix two, left to right
  std::vector<std::uint32_t> widened_;  // the picture's rows at width w
};

class SdlHost final : public Host {
 public:
  // Throws std::runtime_error when the video system or the window cannot be
  // made. Sound problems never throw: the host then keeps the music's timing
  // without sound.
  SdlHost(const std::string& title, SdlHostOptions options = SdlHostOptions::fromEnvironment());
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Host
  Nanos now() override;
  void waitUntil(Nanos deadline, HostSink& sink) override;
  void present(const Frame& frame) override;
  Nanos frameInterval() const override { return frameInterval_; }
  void attachAudio(NoteQueue& queue) override;
  void detachAudio(const NoteQueue& queue) override;
  bool audioAttached() const { return queue_ != nullptr; }
  void notesQueued() override;
  LocalDateTime localDateTime() override;

  // The window's state, for the window keys and for tests.
  bool muted() const { return muted_.load(std::memory_order_relaxed); }
  void setMuted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }
  bool fullscreen() const;
  void toggleFullscreen();
  bool audioDeviceOpen() const { return audioDevice_ != 0; }
  // Whether an SDL renderer (a graphics device) draws the window, rather
  // than the host itself in the window's own image.
  bool drawsWithRenderer() const { return !surfaceMode_; }
  void setWindowSize(int w, int h);
  // The file name of the last screenshot taken (empty when none).
  const std::string& lastScreenshot() const { return lastScreenshot_; }

  // Reads the window's pixels back (0xRRGGBB, row by row), drawing the last
  // frame first where the window does not hold it yet, for diagnostics and
  // tests; sets w and h to the window's pixel size.
  std::vector<std::uint32_t> readBackWindow(int& w, int& h);

 private:
  // A key-down of a key that gives its character through text input; it
  // counts as a press without a character if no text follows.
  struct PendingText {
    bool active = false;
    bool repeat = false;
    Nanos since = 0;
  };

  void handleEvent(const SDL_Event& event, HostSink& sink);
  void pumpEvents(HostSink& sink);
  void keyDown(const SDL_KeyboardEvent& key, HostSink& sink);
  void textInput(const char* utf8, HostSink& sink);
  bool windowKey(const SDL_KeyboardEvent& key, HostSink& sink);
  void resolvePendingText(HostSink& sink);
  void expirePendingText(HostSink& sink);
  void takeScreenshot(HostSink& sink);

  void createTextures();
  void destroyTextures();
  void uploadFrame();
  void drawFrame();
  void redraw();
  // Without a renderer: scales the given parts of the picture (all of it
  // when `parts` is null or the window changed) into the window's surface
  // and shows just those rectangles.
  void drawToSurface(const ScreenRect* parts, int count);

  static void audioCallback(void* self, std::uint8_t* stream, int bytes);
  void renderAudio(float* out, std::size_t count);
  void fallbackAudio(Nanos t);

  SdlHostOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frameTexture_ = nullptr;  // 320 x 200, streaming
  SDL_Texture* upscaled_ = nullptr;      // 320k x 200k render target
  // Without a graphics device there is no renderer: the picture is scaled on
  // the CPU in one pass (SharpScaler) straight into the window's surface, and
  // only the parts that changed are scaled and sent to the window system.
  bool surfaceMode_ = false;
  SharpScaler scaler_;
  ViewRect surfaceView_;                  // where the picture was last drawn in the surface
  std::vector<std::uint32_t> viewPixels_;  // the scaled view, for surfaces not in 32-bit RGB
  std::vector<std::uint32_t> framePixels_ = std::vector<std::uint32_t>(kPagePixels);
  int upscaledFactor_ = 0;
  bool targetsSupported_ = false;
  int maxTextureW_ = 4096, maxTextureH_ = 4096;
  Nanos frameInterval_ = kSecond / 60;
  bool videoInit_ = false;
  bool audioInit_ = false;

  // The last frame shown, kept to redraw the window on expose and resize.
  std::array<std::uint8_t, kPagePixels> lastPixels_{};
  int lastBackground_ = 0;
  bool haveFrame_ = false;
  bool needsRedraw_ = false;

  // The local date and time of the second localTimeOf_ (a time_t).
  LocalDateTime localTime_;
  long long localTimeOf_ = -1;

  PendingText pending_;
  bool closed_ = false;
  std::string lastScreenshot_;

  // Sound: the audio device's callback takes entries from the queue.
  NoteQueue* queue_ = nullptr;
  std::uint32_t audioDevice_ = 0;  // an SDL_AudioDeviceID
  ToneSynth synth_;
  std::atomic<bool> muted_{false};
  bool quiet_ = true;  // audio thread: the last buffer was silence and nothing sounds
  std::uint32_t wakeEvent_ = 0;  // pushed by the callback when it took an entry
  // Without a device: entries taken in real time, silently.
  bool fallbackSounding_ = false;
  Nanos fallbackEnd_ = 0;
};

}  // namespace krav
