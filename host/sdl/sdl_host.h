// The real host of the programs: an SDL2 window that shows page 0 with the
// 4:3 shape of the screen it was drawn for, the keyboard (a held key repeats
// at the PC keyboard's pace through KeyRepeat; the desktop's own repeats are
// ignored), game controllers, the audio device that sounds the note queue,
// and the window's own keys (full screen, screenshot, mute).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/key_repeat.h"
#include "host/silent_player.h"
#include "host/sdl/controllers.h"
#include "host/sdl/sharp_scaler.h"
#include "host/sdl/view_math.h"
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
  TypematicRate keyRepeat;    // how a held key repeats: the PC keyboard's rate
};

// No display to open a window on (no X or Wayland display), and no video
// driver asked for by name. `said` is what the window systems' libraries
// printed while looking for one; it follows the message, on lines of its own.
class NoDisplay : public std::runtime_error {
 public:
  explicit NoDisplay(const std::string& said = {})
      : std::runtime_error(
            "no display found (neither DISPLAY nor WAYLAND_DISPLAY leads to one); without a display, run it "
            "headless with VORTANEL_HEADLESS=1 (see the manual page: man 6 vortanel)" +
            (said.empty() ? std::string() : "\n" + said)) {}
};

// The screenshot's file name for a local time: krav-YYYYMMDD-HHMMSS.png.
std::string screenshotName(const LocalDateTime& t);

class SdlHost final : public Host {
 public:
  // Throws std::runtime_error when the video system or the window cannot be
  // made. Sound problems never throw: the host then keeps the music's timing
  // without sound. `windowClass` is the class by which the desktop ties the
  // window to its menu entry (the entry's StartupWMClass); empty leaves SDL's
  // own (the program's file name).
  SdlHost(const std::string& title, SdlHostOptions options = {}, const std::string& windowClass = "");
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Host
  Nanos now() override;
  void waitUntil(Nanos deadline, HostSink& sink) override;
  void present(const Frame& frame) override;
  Nanos frameInterval() const override;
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
  // The path of the last screenshot taken (empty when none).
  const std::string& lastScreenshot() const { return lastScreenshot_; }

  // Reads the window's pixels back (0xRRGGBB, row by row), drawing the last
  // frame first where the window does not hold it yet, for diagnostics and
  // tests; sets w and h to the window's pixel size.
  std::vector<std::uint32_t> readBackWindow(int& w, int& h);

 private:
  // A key-down of a key that gives its character through text input; it
  // counts as a press without a character if no text follows. The text of
  // the desktop's own repeat is dropped.
  struct PendingText {
    bool active = false;
    bool repeat = false;
    int scancode = 0;
    Nanos since = 0;
  };

  // The constructor's steps, in order; closeVideo undoes them.
  void startVideo(const std::string& title, const std::string& windowClass);
  void openWindow(const std::string& title);
  void chooseRenderer();
  bool takeRenderer(std::uint32_t flags, bool software);
  void readRefreshRate();
  void closeVideo();

  void handleEvent(const SDL_Event& event, HostSink& sink);
  void pumpEvents(HostSink& sink);
  void keyDown(const SDL_KeyboardEvent& key, HostSink& sink);
  void textInput(const char* utf8, HostSink& sink);
  bool windowKey(const SDL_KeyboardEvent& key, HostSink& sink);
  void resolvePendingText(HostSink& sink);
  // A key went down: its first press now, and its repeats while it is held.
  void pressAndHold(int scancode, const KeyCode& code, HostSink& sink);
  void deliverRepeats(HostSink& sink);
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
  // The display's refresh, and the beat of the pictures (see frameInterval).
  void notePresent();
  Nanos refresh_ = kSecond / 60;
  Nanos beatOrigin_ = 0;
  Nanos lastPresentAt_ = 0;
  bool beatSet_ = false;
  bool videoInit_ = false;
  bool audioInit_ = false;

  // The last frame shown, kept to redraw the window on expose and resize.
  std::array<std::uint8_t, kPagePixels> lastPixels_{};
  int lastBackground_ = 0;
  bool haveFrame_ = false;
  bool needsRedraw_ = false;

  LocalClock clock_;

  PendingText pending_;
  // Held keys and controller buttons repeat at the PC keyboard's pace; the
  // desktop's repeats are ignored. Keys are told apart by their scan code,
  // controllers' buttons by numbers of their own.
  KeyRepeat repeat_;
  Controllers controllers_;
  bool closed_ = false;
  bool fullscreenPending_ = false;  // an odd number of full-screen keys since the last pump
  std::string lastScreenshot_;

  // Sound: the audio device's callback takes entries from the queue.
  NoteQueue* queue_ = nullptr;
  std::uint32_t audioDevice_ = 0;  // an SDL_AudioDeviceID
  ToneSynth synth_;
  std::atomic<bool> muted_{false};
  bool quiet_ = true;  // audio thread: the last buffer was silence and nothing sounds
  std::uint32_t wakeEvent_ = 0;  // pushed by the callback when it took an entry
  // Without a device: entries taken in real time, silently.
  SilentPlayer silent_;
};

}  // namespace krav
