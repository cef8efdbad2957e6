// The DOS-class machine as behaviour: eight 320 x 200 pages of 16 colours with
// the text grid and the drawing primitives, the drawing language, keyboard,
// waiting and pacing, random numbers, the sequential data files, the music
// language and its note queue, the one-second timer event, date and time.
// One Platform holds the whole machine state of one program run.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/callback.h"
#include "platform/host.h"
#include "platform/key_code.h"
#include "platform/note_queue.h"

namespace krav {

// The drawing values (platform/sprite.h) and the safe replace
// (platform/safe_replace.h), known here by name only: a file that uses them
// includes them.
enum class PutAction;
enum class LineShape;
struct SpriteImage;
class SafeReplace;

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kPageCount = 8;
inline constexpr int kTextRows = 25;
inline constexpr int kTextColumns = 40;
inline constexpr std::size_t kPagePixels = kScreenWidth * kScreenHeight;

using Page = std::array<std::uint8_t, kPagePixels>;

// The standard IBM PC palette, 0xRRGGBB.
extern const std::array<std::uint32_t, 16> kPalette;

// The palette as page 0 is seen, 0xRRGGBB: colour number 0 in the screen
// background colour (its low four bits), every other number as it is.
std::array<std::uint32_t, 16> shownPalette(int backgroundColour);

// A part of the screen, in pixels; the whole screen unless given.
struct ScreenRect {
  int x = 0, y = 0, w = kScreenWidth, h = kScreenHeight;
  bool operator==(const ScreenRect&) const = default;
};

struct Frame;
// Page 0 as it is seen: each colour number through the palette, colour 0 in
// the screen background colour, as 0xAARRGGBB with full alpha; `pitch` is
// the distance between rows of `out` in pixels. Only `part` is converted
// (`out` still points at the screen's top left corner), so a window can
// refresh just what changed.
void frameToPixels(const Frame& frame, std::uint32_t* out, std::size_t pitch, ScreenRect part = {});

// A date and time `elapsed` later (whole seconds; the calendar's own rules).
LocalDateTime advancedBy(const LocalDateTime& start, Nanos elapsed);

struct PlatformOptions {
  // Folder in which data files are looked up (the programs' current directory).
  std::string directory = ".";
  // When false the pacing clock stands still and nothing sleeps (benchmarks).
  bool pacing = true;
  // Tests of the safe replace: told each step of writing a file ("written"
  // after every write, "before sync", "after sync", "before link", "before
  // rename", "after rename"), so that a test can stop the writer there.
  // Unset in the programs.
  Callback<void(std::string_view step)> writeStep = nullptr;
  // Told after every wait in the host (and when the host ends the run) with
  // the pacing clock as the program goes on from the wait: the model time at
  // which the program takes what the host delivered during it. A recorder
  // writes each key down with this time, so that a host with virtual time
  // delivers it at the same point of the run. Unset: nobody is told.
  Callback<void(Nanos clock)> waitEnded = nullptr;
  // When set, the date and time the programs read are these advanced by the
  // pacing clock, instead of the host's: a recorded run and its replays show
  // the same. Unset: the host's local date and time.
  std::optional<LocalDateTime> startDateTime = std::nullopt;
};

class Platform final : private HostSink {
 public:
  explicit Platform(Host& host, PlatformOptions options = {});
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // ---- Display and pages ----------------------------------------------
  void setDisplayMode(int active = 0, int visible = 0);
  void selectPages(int active, int visible);
  void clearPage();
  // Either colour may be left out (negative).
  void setColours(int foreground, int background = -1);
  void locateCursor(int row, int column);
  void printText(std::string_view text, bool lineEnd);
  void plotPoint(int x, int y, int colour);
  void plotPoint(float x, float y, int colour);
  int readPoint(int x, int y);
  int readPoint(float x, float y);
  void drawLine(int x1, int y1, int x2, int y2, int colour);  // a line
  void drawLine(int x1, int y1, int x2, int y2, int colour, LineShape shape);
  void floodFill(int x, int y, int fillColour, int borderColour);
  void drawCircle(int x, int y, int radius, int colour);
  // Fills `image` (its storage grows only when needed).
  void captureImage(int x1, int y1, int x2, int y2, SpriteImage& image);
  void putImage(int x, int y, const SpriteImage& image, PutAction action);

  // ---- Drawing language -----------------------------------------------
  void drawPath(std::string_view text);

  // ---- Keyboard, waiting, random numbers --------------------------------
  KeyCode pollKey();
  char waitKey();
  void pauseSeconds(float seconds);
  void busyWait(float limit);
  float randomNumber();

  // ---- Data files (file number 1) ---------------------------------------
  void openInput(std::string_view name);
  void openOutput(std::string_view name);
  float readNumber();
  std::string readString();
  void writeLine(std::string_view text);
  void writeNumber(float value);
  void closeFile();
  void endProgram();

  // ---- Music ------------------------------------------------------------
  void playMusic(std::string_view text);

  // ---- Timer event, date and time ----------------------------------------
  void startTimer(Callback<void()> handler);
  void stopTimer();
  std::string currentDate();  // "DD/MM"
  std::string currentTime();  // "HH:MM"
  // The local date and time the programs see (PlatformOptions::startDateTime).
  LocalDateTime localDateTime();

  // ---- Inspection (tests, tools, hosts) ----------------------------------
  int activePage() const { return active_; }
  int visiblePage() const { return visible_; }
  int foreground() const { return foreground_; }
  int backgroundColour() const { return background_; }
  int drawingColour() const { return drawColour_; }
  int penX() const { return penX_; }
  int penY() const { return penY_; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  const Page& page(int n) const { return *pages_[static_cast<std::size_t>(n)]; }
  Page& pageForEditing(int n) { return *pages_[static_cast<std::size_t>(n)]; }
  std::size_t keysWaiting() const { return keyCount_; }
  bool fileOpen() const { return fileMode_ != FileMode::Closed; }
  NoteQueue& noteQueue() { return notes_; }
  bool musicInBackground() const { return music_.background; }
  int musicDefaultLength() const { return music_.length; }
  int musicOctave() const { return music_.octave; }
  int musicTempo() const { return music_.tempo; }
  // The pacing clock: modelled machine time since the platform was made.
  Nanos clock() const { return clock_; }
  // Frames handed to the host so far.
  std::uint64_t framesPresented() const { return framesPresented_; }
  // Passes counted by busyWait over the whole run.
  std::uint64_t busyWaitPasses() const { return busyWaitPasses_; }
  // Let real time catch up, show page 0 if a frame is due, take key events.
  // Before a wait (`waiting`), a changed page 0 is shown at once: the
  // program has stopped drawing, so what it drew must be seen.
  void sync(bool waiting = false);
  // Whether the host has ended the run (a wait threw HostClosed). From then
  // on nothing is shown and nothing sleeps, so what the program still has to
  // do before it ends (store a file) is done at once; a wait for a key, a
  // pause or a wait for the sound player throws HostClosed again.
  bool hostGone() const { return hostGone_; }
  // Add modelled work to the pacing clock.
  void charge(Nanos cost) {
    if (!options_.pacing) return;
    clock_ += cost;
    if (clock_ >= nextSync_) sync();
  }

 private:
  enum class FileMode { Closed, Input, Output };
  struct MusicState {
    int tempo = 120;
    int length = 4;
    int octave = 4;
    int articulation = 7;  // eighths of a note that sound: 7 normal, 6 staccato, 8 legato
    bool background = false;
  };

  // HostSink
  void keyPressed(const KeyCode& code) override;
  Frame frame() const override;

  Page& activeBuffer() { return *pages_[static_cast<std::size_t>(active_)]; }
  void touchActive() {
    if (active_ == 0) ++page0Version_;
  }
  void setPixel(int x, int y, int colour) {
    if (static_cast<unsigned>(x) < kScreenWidth && static_cast<unsigned>(y) < kScreenHeight)
      activeBuffer()[static_cast<std::size_t>(y * kScreenWidth + x)] = static_cast<std::uint8_t>(colour);
  }
  void rawLine(long long x1, long long y1, long long x2, long long y2, int colour);
  bool drawCell(int row, int column, unsigned char ch);  // true if a pixel changed
  // The host's wait; notes a HostClosed it throws, and throws it again at
  // once after the run has ended. With `advanceTo`, the pacing clock follows
  // the host's time during the wait, up to `advanceTo` at most, so it never
  // takes up the host's lateness (an oversleep, a slow sound device): only
  // what the host delivered, and when, decides the model time.
  static constexpr Nanos kStill = -1;
  void hostWait(Nanos deadline, Nanos advanceTo = kStill);
  void waitOver(Nanos advanceTo);
  // Waits until the pacing clock reaches `until`, in the host's time.
  void waitForClock(Nanos until);
  void waitForKeyOrDeadline(Nanos deadline, std::uint64_t pressesAtStart, bool wantBufferedKey);
  void serviceTimer();
  void presentNow();
  // The screen background is about to change: one that was set since the
  // last frame is shown first, for a frame, as the display would have shown
  // it until its next refresh. Waits for that frame to fall due.
  void showBackgroundOnce();
  void resetDrawState();
  void queueNote(double frequency, double seconds);
  void queueEntry(const NoteEntry& entry);
  // Drops from the modelled queue the entries that have begun by now.
  void forgetBegunNotes();
  void failIfNoInput();
  void writeRaw(std::string_view bytes);

  Host& host_;
  PlatformOptions options_;
  std::array<std::unique_ptr<Page>, kPageCount> pages_;
  bool modeSet_ = false;
  bool hostGone_ = false;
  int active_ = 0, visible_ = 0;
  int foreground_ = 15, background_ = 0;
  int drawColour_ = 15;
  int penX_ = 160, penY_ = 100;
  int scale_ = 0, angle_ = 0;
  int cursorRow_ = 1, cursorColumn_ = 1;
  std::unique_ptr<std::uint8_t[]> fillVisited_;
  std::vector<std::pair<int, int>> fillStack_;

  // keyboard buffer: 16 keys, as the PC's
  static constexpr std::size_t kKeyBuffer = 16;
  std::array<KeyCode, kKeyBuffer> keyRing_;
  std::size_t keyHead_ = 0, keyCount_ = 0;
  std::uint64_t keyPresses_ = 0;

  std::uint32_t randomState_ = 0x50000;

  FileMode fileMode_ = FileMode::Closed;
  std::string inputData_;
  std::size_t inputPos_ = 0;
  std::unique_ptr<SafeReplace> output_;

  MusicState music_;
  NoteQueue notes_;
  // The sound player as the machine has it, in model time: when each entry
  // that has not begun yet begins, and when the last one queued ends. Waits
  // for room in the queue and for the end of a tune follow it, not the
  // host's player, whose timing is the sound device's.
  std::array<Nanos, NoteQueue::kCapacity> noteBegins_{};
  std::size_t beginsHead_ = 0, beginsCount_ = 0;
  Nanos playerFreeAt_ = 0;

  Callback<void()> timerHandler_;
  bool timerOn_ = false;
  bool inTimer_ = false;
  Nanos timerNext_ = 0;

  Nanos clock_ = 0;
  Nanos nextSync_ = 0;
  Nanos anchor_ = 0;  // host time at which the pacing clock read 0
  Nanos lastPresent_ = 0;
  bool presentedOnce_ = false;
  std::uint64_t page0Version_ = 1, presentedVersion_ = 0;
  int presentedBackground_ = -1;
  Nanos backgroundSince_ = -1;  // model time at which the program last set the screen background
  std::uint64_t framesPresented_ = 0;
  std::uint64_t busyWaitPasses_ = 0;
};

}  // namespace krav
