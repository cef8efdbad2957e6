// The SDL host without a display: SDL's dummy (or offscreen) video driver and
// its dummy audio driver. Key and text events pushed into SDL's queue must
// come out as the programs' key codes; the window keys must not; frames must
// be shown with their 4:3 shape and colours; the screenshot must hold page 0.
#include "host/sdl/sdl_host.h"

#include "host/frame_changes.h"
#include "host/sdl/screenshot_folder.h"
#include "host/sdl/sharp_scaler.h"
#include "host/sdl/view_math.h"
#include "host/sdl/window_identity.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "image/image.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "tests/support/child_process.h"
#include "tests/support/world.h"

namespace krav {
namespace {

// ---- Pure geometry ------------------------------------------------------------

TEST(SdlViewport, KeepsTheFourByThreeShapeCentredInAnyWindow) {
  struct Case {
    int w, h;
    ViewRect expected;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},         // exactly 4:3
      {800, 480, {80, 0, 640, 480}},        // wide: bars left and right
      {640, 600, {0, 60, 640, 480}},        // tall: bars above and below
      {1920, 1080, {240, 0, 1440, 1080}},   // a 16:9 full screen
      {1366, 768, {171, 0, 1024, 768}},     // odd bar widths round down on the left
      {1000, 1000, {0, 125, 1000, 750}},
      {321, 240, {0, 0, 320, 240}},         // one spare column
      {0, 0, {0, 0, 0, 0}},                 // a minimised window
  };
  for (const Case& c : cases) {
    const ViewRect r = computeViewport(c.w, c.h);
    EXPECT_EQ(r, c.expected) << c.w << "x" << c.h << " gave " << r.x << "," << r.y << " " << r.w << "x" << r.h;
    if (r.w > 0) {
      EXPECT_LE(r.x + r.w, c.w);
      EXPECT_LE(r.y + r.h, c.h);
    }
  }
}

TEST(SdlViewport, WindowScaleIsTheLargestMultipleThatFitsInMostOfTheDesktop) {
  struct Case {
    int w, h, scale;
  };
  const Case cases[] = {
      {1920, 1050, 3},  // 85% of 1050 is 892: three times 240 fits, four does not
      {2560, 1400, 4},
      {3840, 2100, 7},
      {1366, 728, 2},
      {800, 560, 1},
      {200, 100, 1},  // never below 1
  };
  for (const Case& c : cases) EXPECT_EQ(chooseWindowScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

TEST(SdlViewport, UpscaleCoversTheFinalSizeSoTheSmoothStepOnlyShrinks) {
  struct Case {
    int w, h, maxTexture, k;
  };
  const Case cases[] = {
      {640, 480, 8192, 3},     // 960 x 600 covers 640 x 480
      {1440, 1080, 8192, 6},   // 200 x 6 = 1200 >= 1080
      {320, 240, 8192, 2},
      {300, 225, 8192, 2},
      {2880, 2160, 2048, 6},   // limited by the texture size: 320 x 6 = 1920
      {100, 75, 8192, 1},
  };
  for (const Case& c : cases) {
    const int k = upscaleFactor(c.w, c.h, c.maxTexture, c.maxTexture);
    EXPECT_EQ(k, c.k) << c.w << "x" << c.h;
    if (c.maxTexture >= 8192) {
      EXPECT_GE(kScreenWidth * k, c.w);
      EXPECT_GE(kScreenHeight * k, c.h);
    }
  }
}

// The XDG_PICTURES_DIR line of user-dirs.dirs, as xdg-user-dir reads it.
TEST(ScreenshotFolder, TheUserDirsFileNamesThePicturesFolder) {
  const struct {
    const char* text;
    const char* home;
    const char* expected;  // "" for none
  } cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ana", "/home/ana/Pictures"},
      {"  XDG_PICTURES_DIR=\"/data/fotos\"", "/home/ana", "/data/fotos"},
      {"XDG_PICTURES_DIR=\"$HOME/Minhas \\\"fotos\\\"\"", "/home/ana", "/home/ana/Minhas \"fotos\""},
      {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"", "/home/ana", "/home/ana/b"},  // the last counts
      {"XDG_PICTURES_DIR=\"$HOME//fotos\"", "/home/ana", "/home/ana/fotos"},
      {"# XDG_PICTURES_DIR=\"$HOME/Pictures\"", "/home/ana", ""},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"", "/home/ana", ""},
      {"XDG_PICTURES_DIR=\"$HOME/\"", "/home/ana", ""},  // the home folder: none
      {"XDG_PICTURES_DIR=\"$HOME\"", "/home/ana", ""},
      {"XDG_PICTURES_DIR=\"/home/ana\"", "/home/ana/", ""},
      {"XDG_PICTURES_DIR=\"Pictures\"", "/home/ana", ""},  // neither "$HOME/..." nor absolute
      {"XDG_PICTURES_DIR=$HOME/Pictures", "/home/ana", ""},  // not quoted
      {"XDG_PICTURES_DIR=\"$HOME/Pictures", "/home/ana", ""},  // no closing quote
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"", "", ""},          // no home to put it in
      {"", "/home/ana", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(picturesFolderIn(c.text, c.home), std::filesystem::path(c.expected)) << c.text << " with HOME " << c.home;
}

// The window's icon is the icon theme's icon of its size, pixel for pixel:
// icongen draws both from the sprite sheet's craft.
TEST(WindowIcon, IsTheIconThemesIconOfItsSize) {
  if constexpr (std::endian::native != std::endian::little) GTEST_SKIP() << "reads the PNG as 0xAARRGGBB words";
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&png, KRAV_ICON_64), 0) << png.message;
  png.format = PNG_FORMAT_BGRA;  // B, G, R, A bytes: one 0xAARRGGBB word each
  ASSERT_EQ(static_cast<int>(png.width), kWindowIconSize);
  ASSERT_EQ(static_cast<int>(png.height), kWindowIconSize);
  std::vector<std::uint32_t> theme(static_cast<std::size_t>(kWindowIconSize) * kWindowIconSize);
  ASSERT_NE(png_image_finish_read(&png, nullptr, theme.data(), 0, nullptr), 0) << png.message;
  EXPECT_TRUE(std::equal(theme.begin(), theme.end(), kWindowIconPixels));
  // The craft on a clear background: opaque pixels and clear ones.
  const auto opaque = std::count_if(theme.begin(), theme.end(), [](std::uint32_t p) { return p >> 24 == 0xFF; });
  EXPECT_GT(opaque, 200);
  EXPECT_GT(std::count(theme.begin(), theme.end(), 0u), 1000);
}

TEST(SdlViewport, PicturesKeepTheDisplaysBeat) {
  constexpr Nanos kRefresh = 16'000'000;
  struct Case {
    Nanos last, due;
  } const cases[] = {
      {1'000, 16'000'000},           // just after a refresh: the next one
      {9'000'000, 32'000'000},       // half a refresh before one: the one after
      {7'000'000, 16'000'000},       // more than half a refresh before it
      {16'000'000, 32'000'000},      // on a refresh
      {-5'000'000, 16'000'000},      // before the grid's origin
      {160'500'000, 176'000'000},    // far on, the grid still where it was
  };
  for (const Case& c : cases) EXPECT_EQ(pictureDue(0, c.last, kRefresh), c.due) << c.last;
  // Presented at the first sync after each due time (syncs 8 ms apart, here
  // with a little jitter): one picture a refresh, never two.
  Nanos last = 0, sync = 0;
  int pictures = 0;
  for (int i = 0; i < 1000; ++i) {
    sync += 8'000'000 + (i % 3 == 0 ? 300'000 : -150'000);
    if (sync >= pictureDue(0, last, kRefresh)) {
      last = sync;
      ++pictures;
    }
  }
  EXPECT_NEAR(pictures, static_cast<double>(sync) / kRefresh, 2);
}

TEST(SdlHostNames, ScreenshotNameCarriesDateAndTime) {
  EXPECT_EQ(screenshotName({2026, 3, 7, 9, 5, 1}), "krav-20260307-090501.png");
  EXPECT_EQ(screenshotName({1999, 12, 31, 23, 59, 59}), "krav-19991231-235959.png");
}

// ---- The host over SDL's display-less drivers ---------------------------------------

class RecordingSink final : public HostSink {
 public:
  RecordingSink() {
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::uint8_t>(i % 16);
  }
  void keyPressed(const KeyCode& code) override { codes.push_back(code); }
  Frame frame() const override { return {page.data(), background}; }

  std::vector<KeyCode> codes;
  Page page{};
  int background = 0;
};

// Runs each test in its own temporary folder (screenshots land there) with
// SDL's dummy video driver (or else the offscreen one), its software renderer
// and the dummy audio driver. The dummy driver comes first as it loads no GL
// libraries, whose left-over allocations the leak checker would report.
class SdlHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("krav-sdl-test-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // A home and a configuration of the desktop's folders of the test's own,
    // which names no pictures folder until a test writes one.
    setenv("HOME", (dir_ / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    // The software renderer follows window resizes without a window system
    // (the offscreen driver's GL surface keeps its first size).
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    std::string why;
    for (const char* driver : {"dummy", "offscreen"}) {
      setenv("SDL_VIDEODRIVER", driver, 1);
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        videoUp_ = true;
        break;
      }
      why += std::string(driver) + ": " + SDL_GetError() + "; ";
    }
    if (!videoUp_) GTEST_SKIP() << "SDL video cannot start here: " << why;
    SdlHostOptions options;
    options.scale = 2;
    host_ = std::make_unique<SdlHost>("VORTANEL test", options);
  }

  void TearDown() override {
    host_.reset();
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::filesystem::current_path(old_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Takes every queued event, and waits long enough for a key without text
  // to count as a press.
  void deliver() {
    const Nanos until = host_->now() + 60 * kMillisecond;
    while (host_->now() < until) host_->waitUntil(until, sink_);
  }

  std::unique_ptr<SdlHost> host_;
  RecordingSink sink_;
  std::filesystem::path dir_, old_;
  bool videoUp_ = false;
};

SDL_Event keyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event keyUp(SDL_Keycode sym) {
  SDL_Event e = keyDown(sym);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  return e;
}

SDL_Event textInput(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
  return e;
}

std::string show(const std::vector<KeyCode>& codes) {
  std::string s;
  for (const KeyCode& c : codes) {
    s += "[";
    for (const unsigned char ch : c.text()) {
      char buf[8];
      std::snprintf(buf, sizeof buf, ch >= 32 && ch < 127 ? "%c" : "\\x%02X", ch);
      s += buf;
    }
    s += "]";
  }
  return s;
}

TEST_F(SdlHostTest, KeyAndTextEventsBecomeKeyCodes) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<KeyCode> expected;
  };
  const KeyCode cedilla{'\x87'};
  const Case cases[] = {
      {"Escape", {keyDown(SDLK_ESCAPE)}, {keys::kEscape}},
      {"Enter", {keyDown(SDLK_RETURN)}, {keys::kEnter}},
      {"keypad Enter", {keyDown(SDLK_KP_ENTER)}, {keys::kEnter}},
      {"Backspace", {keyDown(SDLK_BACKSPACE)}, {keys::kBackspace}},
      {"Tab", {keyDown(SDLK_TAB)}, {keys::kTab}},
      {"arrows", {keyDown(SDLK_UP), keyDown(SDLK_DOWN), keyDown(SDLK_LEFT), keyDown(SDLK_RIGHT)},
       {keys::kUp, keys::kDown, keys::kLeft, keys::kRight}},
      {"editing keys",
       {keyDown(SDLK_INSERT), keyDown(SDLK_DELETE), keyDown(SDLK_HOME), keyDown(SDLK_END), keyDown(SDLK_PAGEUP),
        keyDown(SDLK_PAGEDOWN)},
       {keys::kInsert, keys::kDelete, keys::kHome, keys::kEnd, keys::kPageUp, keys::kPageDown}},
      {"F1 and F10", {keyDown(SDLK_F1), keyDown(SDLK_F10)}, {KeyCode::extended(';'), KeyCode::extended('D')}},
      {"S with Shift", {keyDown(SDLK_LSHIFT, KMOD_LSHIFT), keyDown(SDLK_s, KMOD_LSHIFT), textInput("S")},
       {"", "S"}},
      {"s", {keyDown(SDLK_s), textInput("s")}, {"s"}},
      {"+", {keyDown(SDLK_PLUS), textInput("+")}, {"+"}},
      {"space", {keyDown(SDLK_SPACE), textInput(" ")}, {keys::kSpace}},
      {"ç of a Portuguese keyboard", {keyDown(0xE7), textInput("ç")}, {cedilla}},
      {"Shift alone", {keyDown(SDLK_LSHIFT, KMOD_LSHIFT)}, {""}},
      {"held Shift repeats nothing", {keyDown(SDLK_RSHIFT, KMOD_RSHIFT, true)}, {}},
      {"the desktop's repeat of an arrow is ignored",
       {keyDown(SDLK_UP), keyDown(SDLK_UP, 0, true), keyDown(SDLK_UP, 0, true), keyUp(SDLK_UP)}, {keys::kUp}},
      {"and its repeated text too",
       {keyDown(SDLK_a), textInput("a"), keyDown(SDLK_a, 0, true), textInput("a"), keyUp(SDLK_a)}, {"a"}},
      {"Ctrl+A gives no text: a press", {keyDown(SDLK_a, KMOD_LCTRL)}, {""}},
      {"a dead key without text: a press", {keyDown(SDLK_a)}, {""}},
      {"keypad 8 without Num Lock is the up arrow", {keyDown(SDLK_KP_8)}, {keys::kUp}},
      {"keypad 8 with Num Lock is a digit", {keyDown(SDLK_KP_8, KMOD_NUM), textInput("8")}, {"8"}},
      {"text of an input method, one press each", {textInput("aé")}, {"a", KeyCode('\x82')}},
      {"a character not in the code page: a press", {textInput("€")}, {""}},
      {"a real question mark", {keyDown(SDLK_QUESTION), textInput("?")}, {"?"}},
      {"window keys are not presses",
       {keyDown(SDLK_F11), keyDown(SDLK_F11), keyDown(SDLK_RETURN, KMOD_LALT), keyDown(SDLK_RETURN, KMOD_LALT),
        keyDown(SDLK_F12), keyDown(SDLK_m, KMOD_LCTRL), keyDown(SDLK_m, KMOD_LCTRL)},
       {}},
  };
  for (const Case& c : cases) {
    sink_.codes.clear();
    for (SDL_Event e : c.events) ASSERT_EQ(SDL_PushEvent(&e), 1) << c.name << ": " << SDL_GetError();
    deliver();
    EXPECT_EQ(sink_.codes, c.expected) << c.name << ": got " << show(sink_.codes) << ", want " << show(c.expected);
    // The keys of the case stay down: the window losing the keyboard lets
    // them go before they repeat into the next case.
    SDL_Event away{};
    away.type = SDL_WINDOWEVENT;
    away.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_EQ(SDL_PushEvent(&away), 1);
    deliver();
  }
}

// A held key repeats at the PC keyboard's pace, whatever the desktop's own
// repeat does: one press at once, none for half a second, then 10.9 a
// second until the key is let go. (Real time, so the counts have slack.)
TEST_F(SdlHostTest, AHeldKeyRepeatsAtThePCsPace) {
  const auto holdFor = [&](Nanos span) {
    const Nanos until = host_->now() + span;
    while (host_->now() < until) host_->waitUntil(until, sink_);
  };
  for (const bool byText : {false, true}) {
    SCOPED_TRACE(byText ? "a letter" : "an arrow");
    sink_.codes.clear();
    const SDL_Keycode sym = byText ? SDLK_a : SDLK_DOWN;
    SDL_Event down = keyDown(sym), text = textInput("a");
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    if (byText) {
      ASSERT_EQ(SDL_PushEvent(&text), 1);
    }
    holdFor(300 * kMillisecond);
    EXPECT_EQ(sink_.codes.size(), 1u);
    for (int i = 0; i < 10; ++i) {  // the desktop repeats fast: ignored
      SDL_Event again = keyDown(sym, KMOD_NONE, true);
      ASSERT_EQ(SDL_PushEvent(&again), 1);
      if (byText) {
        ASSERT_EQ(SDL_PushEvent(&text), 1);
      }
    }
    holdFor(900 * kMillisecond);  // held 1.2 s: presses at 0, 0.5 and 7 more
    EXPECT_GE(sink_.codes.size(), 8u);
    EXPECT_LE(sink_.codes.size(), 10u);
    const std::size_t held = sink_.codes.size();
    SDL_Event up = keyUp(sym);
    ASSERT_EQ(SDL_PushEvent(&up), 1);
    holdFor(600 * kMillisecond);
    EXPECT_EQ(sink_.codes.size(), held) << "no press after the key-up";
    for (const KeyCode& c : sink_.codes) EXPECT_EQ(c, byText ? KeyCode("a") : keys::kDown);
  }
}

TEST_F(SdlHostTest, WindowKeysToggleMuteAndFullScreen) {
  EXPECT_FALSE(host_->muted());
  for (SDL_Event e : {keyDown(SDLK_m, KMOD_LCTRL)}) SDL_PushEvent(&e);
  deliver();
  EXPECT_TRUE(host_->muted());
  for (SDL_Event e : {keyDown(SDLK_m, KMOD_RCTRL, true)}) SDL_PushEvent(&e);  // held: no toggle
  deliver();
  EXPECT_TRUE(host_->muted());
  for (SDL_Event e : {keyDown(SDLK_m, KMOD_RCTRL)}) SDL_PushEvent(&e);
  deliver();
  EXPECT_FALSE(host_->muted());

  const bool before = host_->fullscreen();
  for (SDL_Event e : {keyDown(SDLK_F11)}) SDL_PushEvent(&e);
  deliver();
  EXPECT_NE(host_->fullscreen(), before);
  for (SDL_Event e : {keyDown(SDLK_KP_ENTER, KMOD_RALT)}) SDL_PushEvent(&e);
  deliver();
  EXPECT_EQ(host_->fullscreen(), before);
  EXPECT_TRUE(sink_.codes.empty()) << show(sink_.codes);
}

// A flood of full-screen keys (each switch can block for a tenth of a second
// without a window manager) is taken as one switch per pump, and a close
// request behind it still ends the run at once.
TEST_F(SdlHostTest, AFloodOfFullScreenKeysStillLetsTheWindowClose) {
  const bool before = host_->fullscreen();
  for (int i = 0; i < 301; ++i) {
    SDL_Event e = keyDown(SDLK_F11);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  const Nanos start = host_->now();
  EXPECT_THROW(deliver(), HostClosed);
  EXPECT_LT(host_->now() - start, 500 * kMillisecond);
  EXPECT_EQ(host_->fullscreen(), before) << "the close came before the pump's one switch";
}

// A controller plugged in while the host runs: its buttons reach the
// program through the host's waits, a held direction goes on pressing while
// the program waits, and pulling it out ends that.
TEST_F(SdlHostTest, AControllerPluggedInGivesKeysThroughTheWaits) {
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device);
  deliver();  // the host opens it
  SDL_Joystick* pad = SDL_JoystickFromInstanceID(instance);
  ASSERT_NE(pad, nullptr) << "the host did not open the controller";
  // A window without the input focus gets no controller events from SDL;
  // the display-less drivers give their window no focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  deliver();
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 30000);
  deliver();
  EXPECT_EQ(sink_.codes, (std::vector<KeyCode>{keys::kEnter, keys::kDown})) << show(sink_.codes);

  // Held for a while: the repeat's presses come while the host waits in one call.
  sink_.codes.clear();
  const Nanos until = host_->now() + 700 * kMillisecond;
  while (host_->now() < until) host_->waitUntil(until, sink_);
  EXPECT_GE(sink_.codes.size(), 2u) << show(sink_.codes);  // after 0.5 s, then every 0.09 s
  EXPECT_LE(sink_.codes.size(), 4u) << show(sink_.codes);
  for (const KeyCode& c : sink_.codes) EXPECT_EQ(c, keys::kDown);

  SDL_JoystickDetachVirtual(device);
  deliver();
  sink_.codes.clear();
  const Nanos later = host_->now() + 300 * kMillisecond;
  while (host_->now() < later) host_->waitUntil(later, sink_);
  EXPECT_TRUE(sink_.codes.empty()) << show(sink_.codes);
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);
}

// Reads a palette PNG back: its size, pixel aspect, palette and pixel indices.
struct PngPicture {
  png_uint_32 w = 0, h = 0, aspectX = 0, aspectY = 0;
  std::vector<std::uint32_t> palette;
  std::vector<std::uint8_t> pixels;
};

bool readPalettePng(const std::string& path, PngPicture& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_read_info(png, info);
    out.w = png_get_image_width(png, info);
    out.h = png_get_image_height(png, info);
    int unit = 0;
    png_get_pHYs(png, info, &out.aspectX, &out.aspectY, &unit);
    png_colorp colours = nullptr;
    int n = 0;
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8 &&
        png_get_PLTE(png, info, &colours, &n) != 0) {
      for (int i = 0; i < n; ++i)
        out.palette.push_back((std::uint32_t{colours[i].red} << 16) | (std::uint32_t{colours[i].green} << 8) |
                              colours[i].blue);
      out.pixels.resize(static_cast<std::size_t>(out.w) * out.h);
      for (png_uint_32 y = 0; y < out.h; ++y) png_read_row(png, out.pixels.data() + y * out.w, nullptr);
      ok = true;
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return ok;
}

TEST_F(SdlHostTest, ScreenshotKeyWritesPageZeroAsAPaletteWithTheBackgroundColour) {
  sink_.background = 1;  // colour number 0 is shown blue
  for (SDL_Event e : {keyDown(SDLK_F12)}) SDL_PushEvent(&e);
  deliver();
  ASSERT_FALSE(host_->lastScreenshot().empty());
  // With no pictures folder named: in the current folder.
  const std::filesystem::path shot = host_->lastScreenshot();
  EXPECT_EQ(shot.parent_path(), dir_);
  EXPECT_EQ(shot.filename().string().rfind("krav-", 0), 0u) << shot;
  EXPECT_TRUE(sink_.codes.empty()) << show(sink_.codes);

  PngPicture pic;
  ASSERT_TRUE(readPalettePng(host_->lastScreenshot(), pic));
  EXPECT_EQ(pic.w, 320u);
  EXPECT_EQ(pic.h, 200u);
  EXPECT_EQ(pic.aspectX * 5, pic.aspectY * 6) << "pixels are 1.2 times as tall as wide";
  ASSERT_EQ(pic.palette.size(), 16u);
  EXPECT_EQ(pic.palette[0], kPalette[1]);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(pic.palette[static_cast<std::size_t>(i)], kPalette[static_cast<std::size_t>(i)]);
  EXPECT_TRUE(std::equal(pic.pixels.begin(), pic.pixels.end(), sink_.page.begin()));

  // A second shot in the same second does not overwrite the first.
  const std::string first = host_->lastScreenshot();
  for (SDL_Event e : {keyDown(SDLK_F12)}) SDL_PushEvent(&e);
  deliver();
  EXPECT_TRUE(std::filesystem::exists(first));
  EXPECT_TRUE(std::filesystem::exists(host_->lastScreenshot()));
}

// The desktop's pictures folder takes the screenshots while it exists, and
// the one line on standard error names the file's whole path.
TEST_F(SdlHostTest, TheScreenshotGoesToThePicturesFolderAndTheMessageSaysWhere) {
  const std::filesystem::path pictures = dir_ / "home/Imagens";
  std::filesystem::create_directories(pictures);
  std::filesystem::create_directories(dir_ / "config");
  std::ofstream(dir_ / "config/user-dirs.dirs") << "# written by the desktop\nXDG_PICTURES_DIR=\"$HOME/Imagens\"\n";
  for (const auto& [folder, gone] : {std::pair{pictures, false}, std::pair{dir_, true}}) {
    if (gone) std::filesystem::remove_all(pictures);  // named, but no longer there: the current folder
    ::testing::internal::CaptureStderr();
    for (SDL_Event e : {keyDown(SDLK_F12)}) SDL_PushEvent(&e);
    deliver();
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::filesystem::path shot = host_->lastScreenshot();
    EXPECT_EQ(shot.parent_path(), folder);
    EXPECT_TRUE(std::filesystem::is_regular_file(shot)) << shot;
    EXPECT_EQ(said, "screenshot saved as " + shot.string() + "\n");
  }
}

// Both go through the image library's one palette writer, and a PNG holds
// no time, so the two files are the same byte for byte.
TEST_F(SdlHostTest, TheScreenshotKeyAndAScriptedShotWriteTheSameFile) {
  for (const int background : {0, 1, 14}) {
    sink_.background = background;
    for (SDL_Event e : {keyDown(SDLK_F12)}) SDL_PushEvent(&e);
    deliver();
    ASSERT_FALSE(host_->lastScreenshot().empty());
    const std::string scripted = "scripted-" + std::to_string(background) + ".png";
    image::writeShot(scripted, sink_.frame());  // what `kravtool run` writes for "shot NAME.png"
    const std::string key = test::readFile(host_->lastScreenshot()), shot = test::readFile(scripted);
    ASSERT_GT(key.size(), 100u);
    EXPECT_EQ(key, shot) << "background " << background;
  }
}

TEST_F(SdlHostTest, ClosingTheWindowEndsTheRun) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_THROW(host_->waitUntil(host_->now(), sink_), HostClosed);
  EXPECT_THROW(host_->waitUntil(host_->now(), sink_), HostClosed) << "and it stays ended";
}

TEST_F(SdlHostTest, WaitSleepsUntilTheDeadlineWithoutEvents) {
  const Nanos start = host_->now();
  const Nanos deadline = start + 30 * kMillisecond;
  while (host_->now() < deadline) host_->waitUntil(deadline, sink_);
  const Nanos took = host_->now() - start;
  EXPECT_GE(took, 30 * kMillisecond);
  EXPECT_LT(took, 500 * kMillisecond);
  EXPECT_TRUE(sink_.codes.empty());
}

// The shown window: colour blocks of 8 x 8 source pixels must appear at their
// 4:3 places in their palette colours, colour 0 in the background colour, and
// the bars must be black.
Page blockPage() {
  Page page{};
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) page[static_cast<std::size_t>(y * kScreenWidth + x)] = (x / 8 + y / 8) % 16;
  return page;
}

// Checks a window showing blockPage() with background colour 4.
void expectBlocksShown(const std::vector<std::uint32_t>& shown, int w, int h, const std::string& what) {
  const ViewRect v = computeViewport(w, h);
  auto at = [&](int x, int y) { return shown[static_cast<std::size_t>(y * w + x)]; };
  // Each block's centre, mapped to the window.
  for (int by = 0; by < 25; by += 3) {
    for (int bx = 0; bx < 40; bx += 3) {
      const int colour = (bx + by) % 16;
      const std::uint32_t want = kPalette[static_cast<std::size_t>(colour == 0 ? 4 : colour)];
      const int wx = v.x + (bx * 8 + 4) * v.w / kScreenWidth;
      const int wy = v.y + (by * 8 + 4) * v.h / kScreenHeight;
      ASSERT_EQ(at(wx, wy), want) << what << " block " << bx << "," << by;
    }
  }
  // Sharp pixels: where two blocks meet, at most one window pixel shows a
  // blend of the two (a plain smooth enlargement blurs two or three).
  auto blended = [&](int x, int y) {
    const std::uint32_t p = at(x, y);
    return std::find(kPalette.begin(), kPalette.end(), p) == kPalette.end();
  };
  int across = 0, down = 0;
  for (int x = v.x; x < v.x + v.w; ++x) across += blended(x, v.y + v.h / 2 + v.h / 100) ? 1 : 0;
  for (int y = v.y; y < v.y + v.h; ++y) down += blended(v.x + v.w / 2 + v.w / 100, y) ? 1 : 0;
  EXPECT_LE(across, 39) << what << ": 39 block edges across";
  EXPECT_LE(down, 24) << what << ": 24 block edges down";
  if (v.x > 0) {
    EXPECT_EQ(at(v.x / 2, h / 2), 0u) << what << ": left bar";
    EXPECT_EQ(at(v.x + v.w + (w - v.x - v.w) / 2, h / 2), 0u) << what << ": right bar";
  }
  if (v.y > 0) {
    EXPECT_EQ(at(w / 2, v.y / 2), 0u) << what << ": top bar";
    EXPECT_EQ(at(w / 2, v.y + v.h + (h - v.y - v.h) / 2), 0u) << what << ": bottom bar";
  }
}

TEST_F(SdlHostTest, PresentShowsTheFrameWithItsShapeAndColoursLetterboxed) {
  const Page page = blockPage();
  host_->present({page.data(), 4});
  EXPECT_FALSE(host_->drawsWithRenderer()) << "the software renderer gives way to the window's own image";

  struct Case {
    int windowW, windowH;
  };
  for (const Case c : {Case{1000, 600}, Case{640, 640}, Case{640, 480}}) {
    host_->setWindowSize(c.windowW, c.windowH);
    deliver();  // the resize reaches the window system
    int w = 0, h = 0;
    const std::vector<std::uint32_t> shown = host_->readBackWindow(w, h);
    if (shown.empty()) GTEST_SKIP() << "this driver cannot read its pixels back: " << SDL_GetError();
    ASSERT_EQ(w, c.windowW) << "the driver did not resize the window";
    ASSERT_EQ(h, c.windowH);
    expectBlocksShown(shown, w, h, std::to_string(c.windowW) + "x" + std::to_string(c.windowH));
  }
}

// With a graphics driver (here OpenGL drawn by Mesa on the offscreen video
// driver, where there is one) the renderer takes the two steps and shows the
// same picture.
TEST_F(SdlHostTest, ARendererShowsTheSamePicture) {
  if (test::kUnderSanitizer) GTEST_SKIP() << "the GL libraries leave allocations the leak checker reports";
  host_.reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoUp_ = false;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
  videoUp_ = true;
  SdlHostOptions options;
  options.scale = 2;
  host_ = std::make_unique<SdlHost>("VORTANEL test", options);
  if (!host_->drawsWithRenderer()) GTEST_SKIP() << "no OpenGL renderer here";
  const Page page = blockPage();
  host_->present({page.data(), 4});
  int w = 0, h = 0;
  const std::vector<std::uint32_t> shown = host_->readBackWindow(w, h);
  if (shown.empty()) GTEST_SKIP() << "this renderer cannot read its pixels back: " << SDL_GetError();
  expectBlocksShown(shown, w, h, "OpenGL " + std::to_string(w) + "x" + std::to_string(h));
}

// Presents after the first send only what changed. The window must then
// hold exactly what a whole redraw of the last frame gives, whatever changed:
// a pixel, a moving block, scattered dots in more rows than there are bands.
TEST_F(SdlHostTest, PresentingOnlyTheChangesLeavesTheWholePicture) {
  host_->setWindowSize(1000, 600);
  deliver();
  Page page{};
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::uint8_t>((i * 7 + i / 320) % 16);
  host_->present({page.data(), 1});
  std::uint32_t seed = 7;
  for (int step = 0; step < 6; ++step) {
    page[static_cast<std::size_t>(step * 1001) % page.size()] ^= 5;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 16; ++x) page[static_cast<std::size_t>((60 + step * 3 + y) * kScreenWidth + 100 + step * 5 + x)] = 14;
    for (int dot = 0; dot < 30 * (step % 2); ++dot) {
      seed = seed * 1103515245u + 12345u;
      page[(seed >> 8) % page.size()] = static_cast<std::uint8_t>(seed >> 28);
    }
    host_->present({page.data(), 1});
    int w = 0, h = 0;
    const std::vector<std::uint32_t> shown = host_->readBackWindow(w, h);
    if (shown.empty()) GTEST_SKIP() << "this driver cannot read its pixels back: " << SDL_GetError();
    host_->setWindowSize(1000, 600);  // the same size: only a whole redraw
    deliver();
    int w2 = 0, h2 = 0;
    const std::vector<std::uint32_t> whole = host_->readBackWindow(w2, h2);
    ASSERT_EQ(w, w2);
    ASSERT_EQ(h, h2);
    ASSERT_TRUE(shown == whole) << "step " << step;
  }
}

// The audio device's callback takes the entries as they end; without a
// device (an audio driver that does not exist) the host takes them in real
// time itself, so music timing is the same.
TEST_F(SdlHostTest, NotesAreTakenInTimeWithOrWithoutSound) {
  struct Case {
    const char* audioDriver;
    bool device;
  };
  for (const Case c : {Case{"dummy", true}, Case{"no-such-driver", false}}) {
    setenv("SDL_AUDIODRIVER", c.audioDriver, 1);
    host_.reset();
    SdlHostOptions options;
    options.scale = 1;
    host_ = std::make_unique<SdlHost>("VORTANEL test", options);
    NoteQueue queue;
    host_->attachAudio(queue);
    EXPECT_EQ(host_->audioDeviceOpen(), c.device) << c.audioDriver;
    deliver();  // the player has been idle a while when the tune comes
    ASSERT_TRUE(queue.push({440.0f, 0.05}));
    ASSERT_TRUE(queue.push({0.0f, 0.05}));
    ASSERT_TRUE(queue.push({880.0f, 0.05}));
    host_->notesQueued();
    const Nanos start = host_->now();
    while (!queue.empty() && host_->now() - start < 2 * kSecond)
      host_->waitUntil(host_->now() + 20 * kMillisecond, sink_);
    const Nanos took = host_->now() - start;
    EXPECT_TRUE(queue.empty()) << c.audioDriver << ": the player took nothing in 2 s";
    // The third entry is taken when the first two (0.1 s) have been sounded.
    EXPECT_GE(took, 60 * kMillisecond) << c.audioDriver;
    EXPECT_LT(took, 1 * kSecond) << c.audioDriver;
    host_.reset();  // closes the device before the queue goes
  }
}

// A platform that goes while its music plays (a program's end, or a
// platform made on the heap and deleted) takes its note queue with it: the
// audio thread must not read it afterwards. The sanitizer run guards this.
TEST_F(SdlHostTest, APlatformGoneWhileMusicPlaysLeavesTheAudioThreadNothingToRead) {
  auto platform = std::make_unique<Platform>(*host_);
  ASSERT_TRUE(host_->audioDeviceOpen());
  platform->setDisplayMode();
  platform->playMusic("MBT120L4O4CDEFGABO5C");  // four seconds in the background
  ASSERT_TRUE(host_->audioAttached());
  deliver();  // the player is inside the tune
  platform.reset();
  EXPECT_FALSE(host_->audioAttached());
  // The audio thread goes on calling for samples for a while.
  for (int i = 0; i < 4; ++i) deliver();
  NoteQueue next;  // and a new platform's queue is played as before
  host_->attachAudio(next);
  ASSERT_TRUE(next.push({440.0f, 0.05}));
  host_->notesQueued();
  for (int i = 0; i < 20 && !next.empty(); ++i) deliver();
  EXPECT_TRUE(next.empty());
  host_->detachAudio(next);
}

}  // namespace
}  // namespace krav

namespace krav {
namespace {

// A picture whose every pixel differs from its neighbours: column and row
// both show in the colour, so each output pixel tells where it came from.
std::vector<std::uint32_t> stripedPicture() {
  std::vector<std::uint32_t> p(kPagePixels);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      p[static_cast<std::size_t>(y * kScreenWidth + x)] =
          0xFF000000u | (static_cast<std::uint32_t>(x % 2 ? 255 : 0) << 16) | (static_cast<std::uint32_t>(y % 2 ? 255 : 0) << 8);
  return p;
}

TEST(SharpScaler, AWholeMultipleIsPlainBlocks) {
  const auto picture = stripedPicture();
  SharpScaler s;
  s.resize(640, 400, 2);
  std::vector<std::uint32_t> out(640 * 400);
  s.scale(picture.data(), out.data(), 640);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(out[static_cast<std::size_t>(y * 640 + x)], picture[static_cast<std::size_t>((y / 2) * kScreenWidth + x / 2)])
          << x << "," << y;
}

// The reference: the picture enlarged k times with hard edges, then sampled
// linearly at every window pixel's centre, worked out pixel by pixel.
TEST(SharpScaler, EqualsAnEnlargementWithHardEdgesFollowedByOneLinearStep) {
  const auto picture = stripedPicture();
  for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1000, 750}, std::pair{400, 300}}) {
    const int k = upscaleFactor(w, h, 1 << 16, 1 << 16);
    SharpScaler s;
    s.resize(w, h, k);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w * h));
    s.scale(picture.data(), out.data(), static_cast<std::size_t>(w));
    const int bigW = kScreenWidth * k, bigH = kScreenHeight * k;
    auto big = [&](int x, int y, int shift) {
      const std::uint32_t c = picture[static_cast<std::size_t>((y / k) * kScreenWidth + x / k)];
      return static_cast<double>((c >> shift) & 0xFF);
    };
    for (int y = 0; y < h; y += 3)
      for (int x = 0; x < w; x += 7) {
        const double u = std::max(0.0, (x + 0.5) * bigW / w - 0.5), v = std::max(0.0, (y + 0.5) * bigH / h - 0.5);
        const int u0 = static_cast<int>(u), v0 = static_cast<int>(v);
        const int u1 = std::min(u0 + 1, bigW - 1), v1 = std::min(v0 + 1, bigH - 1);
        const double fu = u - u0, fv = v - v0;
        for (const int shift : {8, 16}) {
          const double top = big(u0, v0, shift) * (1 - fu) + big(u1, v0, shift) * fu;
          const double bottom = big(u0, v1, shift) * (1 - fu) + big(u1, v1, shift) * fu;
          const double expected = top * (1 - fv) + bottom * fv;
          const double got = (out[static_cast<std::size_t>(y * w + x)] >> shift) & 0xFF;
          ASSERT_NEAR(got, expected, 3.0) << w << "x" << h << " at " << x << "," << y;
        }
      }
  }
}

TEST(ChangedBands, CoverEveryChangedPixelInFewBands) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> changed;  // x, y
    int maxBands;
    std::vector<ScreenRect> bands;
  };
  const Case cases[] = {
      {"nothing", {}, 8, {}},
      {"one pixel", {{5, 7}}, 8, {{5, 7, 1, 1}}},
      {"the corners", {{0, 0}, {319, 199}}, 8, {{0, 0, 1, 1}, {319, 199, 1, 1}}},
      {"a row's two ends", {{0, 3}, {319, 3}}, 8, {{0, 3, 320, 1}}},
      {"inside eight pixels", {{9, 4}, {14, 4}}, 8, {{9, 4, 6, 1}}},
      {"four unchanged rows between share a band", {{10, 50}, {30, 55}}, 8, {{10, 50, 21, 6}}},
      {"five do not", {{10, 50}, {30, 56}}, 8, {{10, 50, 1, 1}, {30, 56, 1, 1}}},
      {"the last band grows when all are taken", {{1, 0}, {2, 10}, {3, 20}}, 2, {{1, 0, 1, 1}, {2, 10, 2, 11}}},
  };
  for (const Case& c : cases) {
    Page before{}, after{};
    for (const auto& [x, y] : c.changed) after[static_cast<std::size_t>(y * kScreenWidth + x)] = 9;
    ScreenRect bands[8];
    const int n = changedBands(before.data(), after.data(), bands, c.maxBands);
    EXPECT_EQ(std::vector<ScreenRect>(bands, bands + n), c.bands) << c.what;
  }
}

// The web host's RGBA bytes are the SDL host's colours, channel by channel,
// colour 0 in the screen background's colour, and only the part asked for.
TEST(FrameChanges, RgbaBytesAreTheShownPalettesColours) {
  Page page{};
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::uint8_t>(i % 16);
  const Frame frame{page.data(), 9};
  std::vector<std::uint32_t> argb(kPagePixels);
  frameToPixels(frame, argb.data(), kScreenWidth);
  std::vector<std::uint8_t> rgba(kPagePixels * 4, 7);
  const ScreenRect part{3, 2, 40, 5};
  frameToRgba(frame, rgba.data(), part);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * kScreenWidth + x);
      const bool inside = x >= 3 && x < 43 && y >= 2 && y < 7;
      const std::uint32_t c = argb[i];
      const std::array<std::uint8_t, 4> expected =
          inside ? std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                               static_cast<std::uint8_t>(c), 255}
                 : std::array<std::uint8_t, 4>{7, 7, 7, 7};
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), rgba.begin() + static_cast<long>(i * 4)))
          << x << "," << y;
    }
}

// A scaler that refreshes only the parts that changed must leave the same
// output as one that scales the new picture whole.
TEST(SharpScaler, RefreshingTheChangedPartsEqualsScalingTheWholePicture) {
  for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1000, 750}, std::pair{960, 720}, std::pair{400, 300}}) {
    const int k = upscaleFactor(w, h, 1 << 16, 1 << 16);
    std::vector<std::uint32_t> picture = stripedPicture();
    SharpScaler part, whole;
    part.resize(w, h, k);
    whole.resize(w, h, k);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w * h)), reference(out.size());
    part.scale(picture.data(), out.data(), static_cast<std::size_t>(w));
    std::uint32_t seed = 1;
    for (int round = 0; round < 5; ++round) {
      Page before{}, after{};
      for (int blot = 0; blot < 3 + round; ++blot) {
        seed = seed * 1103515245u + 12345u;
        const int x0 = static_cast<int>(seed >> 8) % kScreenWidth, y0 = static_cast<int>(seed >> 20) % kScreenHeight;
        for (int y = y0; y < std::min(y0 + 9, kScreenHeight); ++y)
          for (int x = x0; x < std::min(x0 + 13, kScreenWidth); ++x) {
            const auto i = static_cast<std::size_t>(y * kScreenWidth + x);
            picture[i] = 0xFF000000u | (seed & 0xFFFFFFu);
            after[i] = 1;
          }
      }
      ScreenRect bands[8];
      const int n = changedBands(before.data(), after.data(), bands, 8);
      for (int i = 0; i < n; ++i) part.scale(picture.data(), out.data(), static_cast<std::size_t>(w), bands[i]);
      whole.scale(picture.data(), reference.data(), static_cast<std::size_t>(w));
      ASSERT_TRUE(out == reference) << w << "x" << h << " round " << round;
    }
  }
}

}  // namespace
}  // namespace krav
