// The web host: the programs in a browser tab, compiled with Emscripten. Its
// waits give the tab back to the browser (Asyncify) until the deadline, a key
// press or a note taken by the sound player; page 0 goes to the page's canvas;
// the page's key-downs are queued and delivered in order; the tone generator
// renders the note queue for the page's Web Audio output; the game folder
// lives in the browser's storage (host/web/library.js holds the JavaScript).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/web/web_keys.h"
#include "host/key_repeat.h"
#include "host/silent_player.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/synth.h"

namespace krav {

class WebHost final : public Host {
 public:
  // The game folder: a folder in the browser's storage, kept between visits.
  static constexpr const char* kGameFolder = "/krav";
  // The data files packaged with the program.
  static constexpr const char* kShippedFolder = "/shipped";

  WebHost();
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // The host of the running program, for the page's calls; null before one is made.
  static WebHost* current() { return current_; }

  // Loads the game folder from the browser's storage and puts the shipped
  // data files in; waits until it is done.
  void openGameFolder();
  // The program has ended with `status` (0, or 1 after its failure path):
  // waits until the player's files are stored, then tells the page.
  void programEnded(int status);
  // The page ends the run (the tab is going, another program starts): the
  // next wait throws HostClosed, as a closed window does on the desktop, so a
  // program stores what it stores then. Keys pressed before still count.
  void close() {
    closing_ = true;
    repeat_.releaseAll();
  }

  // The page's calls. A key-down; returns whether the page keeps it from
  // the browser.
  // `id` tells the physical keys apart for their key-ups (negative: a press
  // with no key held, as a touch button's).
  bool keyDown(std::string_view key, web::Modifiers mods, bool repeat, int id);
  void keyUp(int id) { repeat_.release(id); }
  // The page lost the keyboard: nothing is held any more.
  void keysReleased() { repeat_.releaseAll(); }
  // Web Audio runs at `sampleRate` and asks for `frames` samples at a time:
  // from now on the tone generator sounds the queue into audioBuffer().
  float* startAudio(int sampleRate, int frames);
  // Fills the audio buffer; returns 0 when it is silence with nothing
  // waiting in the queue, so the page's output may rest until notesQueued.
  int renderAudio();
  // Web Audio stopped (the tab's audio was suspended): the entries are taken
  // in real time again, silently.
  void stopAudio();
  // The page is starting its sound output (a key has just unlocked it): the
  // entries wait in the queue until it runs (startAudio, startWorklet) or
  // the page gives up (stopAudio), so the first notes are heard, not lost.
  void audioComing() {
    audioComing_ = true;
    silent_.stop();
  }
  // The page sounds the queue in an AudioWorklet with its own generator:
  // from now on the host hands it the entries ahead of time (each stays in
  // the queue until the worklet has begun it, as a player takes it then).
  void startWorklet();
  // The worklet began `count` more entries.
  void workletTook(int count);

  // The page measured the display's frame period: the host presents at
  // most once a frame, just under it, so each display frame shows a new
  // picture when the program drew one.
  void setDisplayFrame(double ms);

  // Host
  Nanos now() override;
  Nanos frameInterval() const override { return frameInterval_; }
  void waitUntil(Nanos deadline, HostSink& sink) override;
  void present(const Frame& frame) override;
  void attachAudio(NoteQueue& queue) override;
  void detachAudio(const NoteQueue& queue) override;
  void notesQueued() override;
  LocalDateTime localDateTime() override;
  void fileCommitted(std::string_view path) override;
  // Emscripten's file system has no unnamed files.
  bool unnamedFiles() const override { return false; }

 private:
  void deliverKeys(HostSink& sink);
  void fallbackAudio(Nanos t);

  static WebHost* current_;
  void closingWait(Nanos deadline);
  bool closing_ = false;
  // Once closing: how much longer the program may run, and how far its clock
  // has been moved on.
  Nanos closingGrace_ = kClosingGrace;
  Nanos closingAhead_ = 0;
  static constexpr Nanos kClosingGrace = 100 * kMillisecond;
  std::deque<KeyCode> keys_;  // pressed since the last delivery, in order
  void takeRepeats();
  KeyRepeat repeat_;  // a held key's presses, at the PC keyboard's pace
  // The last frame presented, as colour numbers and as the canvas's RGBA.
  std::vector<std::uint8_t> last_ = std::vector<std::uint8_t>(kPagePixels);
  int lastBackground_ = 0;
  bool haveFrame_ = false;
  std::vector<std::uint8_t> rgba_ = std::vector<std::uint8_t>(kPagePixels * 4);

  LocalClock clock_;
  Nanos frameInterval_ = 12 * kMillisecond;  // until the page has measured the display

  NoteQueue* queue_ = nullptr;
  bool audioRunning_ = false;
  ToneSynth synth_;
  std::vector<float> audioBuffer_;
  bool quiet_ = true;  // the last buffer was silence and nothing sounds
  // The worklet: whether it sounds the queue, and the entries handed to it
  // that it has not begun (the first ones of the queue) with their length.
  void feedWorklet();
  bool worklet_ = false;
  bool audioComing_ = false;
  std::size_t handed_ = 0;
  double handedSeconds_ = 0;
  std::deque<double> handedLengths_;
  // Without running audio the entries are taken as they would end.
  SilentPlayer silent_;
};

}  // namespace krav
