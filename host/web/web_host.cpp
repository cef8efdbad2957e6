// The web host's C++ half: the key queue, the waits, page 0 in RGBA for the
// canvas, the tone generator for Web Audio and the game folder. The calls
// into the page are in library.js; the page calls in through the exported
// functions at the end of this file.
#include "host/web/web_host.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "host/frame_changes.h"
#include "host/web/game_folder.h"
#include "platform/failure.h"
#include "platform/platform.h"

extern "C" {
// library.js
void krav_web_sleep(double ms);  // gives the tab back until `ms` pass or krav_web_wake
void krav_web_wake();
void krav_web_present(const std::uint8_t* rgba, int x, int y, int w, int h);  // the part that changed
void krav_web_open_storage(const char* folder);  // reads the player's files into `folder`
void krav_web_flush_storage();                   // waits until every committed file is stored
void krav_web_file_committed(const char* path);  // stores the file if it is the player's
void krav_web_host_ready();
void krav_web_program_ended(int status);
void krav_web_audio_wanted();
void krav_web_audio_entry(double frequency, double seconds);  // one for the worklet
void krav_web_audio_send(int waiting);  // those go, with how many more wait here
}

namespace krav {

namespace {

// The longest single sleep; a wait for a key only wakes this often.
constexpr double kLongestSleepMs = 1000;
// The worklet is handed entries until it holds this much sound it has not
// begun (and always the next one), so a busy page never leaves it without.
constexpr double kWorkletAheadSeconds = 0.06;

}  // namespace

WebHost* WebHost::current_ = nullptr;

WebHost::WebHost() { current_ = this; }

WebHost::~WebHost() {
  if (current_ == this) current_ = nullptr;
}

void WebHost::openGameFolder() {
  krav_web_open_storage(kGameFolder);
  try {
    // In memory only: the shipped files are never stored.
    web::prepareGameFolder(kShippedFolder, kGameFolder);
  } catch (const std::exception& e) {
    // The program then finds what it finds and takes its failure path.
    std::fprintf(stderr, "the game folder could not be filled: %s\n", e.what());
  }
  krav_web_host_ready();
}

void WebHost::fileCommitted(std::string_view path) {
  const std::string file(path);
  if (file.rfind(std::string(kGameFolder) + "/", 0) == 0) krav_web_file_committed(file.c_str());
}

void WebHost::programEnded(int status) {
  krav_web_flush_storage();
  krav_web_program_ended(status);
}

// ---- Time -------------------------------------------------------------------

void WebHost::setDisplayFrame(double ms) {
  // Three quarters of it: a frame that comes a little early still finds the
  // next picture due, and a second picture in one frame is never due.
  const double interval = std::clamp(ms, 4.0, 50.0) * 0.75;
  frameInterval_ = static_cast<Nanos>(interval * 1e6);
}

Nanos WebHost::now() { return static_cast<Nanos>(emscripten_get_now() * 1e6) + closingAhead_; }

LocalDateTime WebHost::localDateTime() { return clock_.now(); }

// ---- Keys and waiting ---------------------------------------------------------

bool WebHost::keyDown(std::string_view key, web::Modifiers mods, bool repeat, int id) {
  const web::KeyPress press = web::keyPressFor(key, mods, repeat);
  if (press.press) {
    if (id >= 0 && !press.code.empty()) {
      repeat_.press(id, press.code, now());  // its first press is due at once
      takeRepeats();
    } else {
      keys_.push_back(press.code);  // Shift alone, a touch button: once
    }
    krav_web_wake();
  }
  return press.keep;
}

void WebHost::takeRepeats() {
  repeat_.takeDue(now(), [&](const KeyCode& code) { keys_.push_back(code); });
}

void WebHost::deliverKeys(HostSink& sink) {
  while (!keys_.empty()) {
    const KeyCode code = std::move(keys_.front());
    keys_.pop_front();
    sink.keyPressed(code);
  }
}

void WebHost::waitUntil(Nanos deadline, HostSink& sink) {
  takeRepeats();
  if (!keys_.empty()) {
    deliverKeys(sink);
    return;
  }
  if (closing_) {
    closingWait(deadline);
    return;
  }
  Nanos t = now();
  fallbackAudio(t);
  Nanos until = deadline;
  until = std::min(until, silent_.nextEnd());
  until = std::min(until, repeat_.nextDue());
  if (until <= t) return;
  // The tab is the browser's while the program sleeps: its key-downs, the
  // audio callback and the drawing of the canvas run then. A key or a note
  // taken ends the sleep early.
  const double ms = std::min(static_cast<double>(until - t) / 1e6, kLongestSleepMs);
  krav_web_sleep(ms);
  fallbackAudio(now());
  takeRepeats();
  deliverKeys(sink);
}

// The page has ended the run. The keys pressed before may still wait in the
// program's own buffer: the program runs on for a moment of its time, without
// sleeping (its clock is moved on to each deadline), and then the wait throws.
void WebHost::closingWait(Nanos deadline) {
  const Nanos ahead = std::max<Nanos>(0, deadline - now());
  if (ahead > closingGrace_) throw HostClosed("the page ended the run");
  closingGrace_ -= ahead;
  closingAhead_ += ahead;
}

// ---- The picture ----------------------------------------------------------------

void WebHost::present(const Frame& frame) {
  // Only the part that changed since the last frame is converted and drawn:
  // a flight changes a few small rectangles of page 0 per frame.
  ScreenRect part;
  if (haveFrame_ && frame.backgroundColour == lastBackground_ &&
      changedBands(last_.data(), frame.pixels, &part, 1) == 0)
    return;  // the same picture
  std::copy(frame.pixels, frame.pixels + kPagePixels, last_.begin());
  lastBackground_ = frame.backgroundColour;
  haveFrame_ = true;
  frameToRgba(frame, rgba_.data(), part);
  krav_web_present(rgba_.data(), part.x, part.y, part.w, part.h);
}

// ---- Sound ------------------------------------------------------------------------

void WebHost::detachAudio(const NoteQueue& queue) {
  // The audio callback runs on the page's one thread, never inside this.
  if (queue_ == &queue) {
    queue_ = nullptr;
    handed_ = 0;
    handedSeconds_ = 0;
    handedLengths_.clear();
    silent_.stop();
  }
}

void WebHost::attachAudio(NoteQueue& queue) {
  queue_ = &queue;
  handed_ = 0;
  handedSeconds_ = 0;
  handedLengths_.clear();
  silent_.stop();
}

void WebHost::notesQueued() {
  if (worklet_) feedWorklet();
  else if (audioRunning_) krav_web_audio_wanted();  // the page's output may rest while all is quiet
  else fallbackAudio(now());
}

void WebHost::startWorklet() {
  audioComing_ = false;
  audioRunning_ = true;
  worklet_ = true;
  silent_.stop();
  handed_ = 0;
  handedSeconds_ = 0;
  handedLengths_.clear();
  feedWorklet();
}

void WebHost::feedWorklet() {
  if (!worklet_ || queue_ == nullptr) return;
  int sent = 0;
  NoteEntry entry;
  while ((handed_ == 0 || handedSeconds_ < kWorkletAheadSeconds) && queue_->peek(handed_, entry)) {
    krav_web_audio_entry(entry.frequency, entry.seconds);
    ++handed_;
    handedSeconds_ += entry.seconds;
    handedLengths_.push_back(entry.seconds);
    ++sent;
  }
  if (sent > 0) krav_web_audio_send(static_cast<int>(queue_->size() - handed_));
}

void WebHost::workletTook(int count) {
  if (!worklet_ || queue_ == nullptr) return;
  NoteEntry entry;
  bool took = false;
  for (; count > 0 && handed_ > 0 && queue_->pop(entry); --count) {
    --handed_;
    handedSeconds_ -= handedLengths_.front();
    handedLengths_.pop_front();
    took = true;
  }
  if (handed_ == 0) handedSeconds_ = 0;
  feedWorklet();
  if (took) krav_web_wake();  // a program waiting for room in the queue goes on
}

float* WebHost::startAudio(int sampleRate, int frames) {
  audioComing_ = false;
  if (!audioRunning_) synth_ = ToneSynth(SynthOptions{sampleRate, true, 0.25f});
  audioRunning_ = true;
  silent_.stop();
  audioBuffer_.assign(static_cast<std::size_t>(std::max(frames, 1)), 0.0f);
  return audioBuffer_.data();
}

void WebHost::stopAudio() {
  audioComing_ = false;
  if (!audioRunning_) return;
  audioRunning_ = false;
  // What the worklet was handed and has not begun is still in the queue.
  worklet_ = false;
  handed_ = 0;
  handedSeconds_ = 0;
  handedLengths_.clear();
  silent_.stop();
}

int WebHost::renderAudio() {
  const std::size_t before = queue_ != nullptr ? queue_->size() : 0;
  if (!audioRunning_ || queue_ == nullptr || (before == 0 && quiet_ && synth_.idle())) {
    // Nothing sounds and nothing waits: the generator would only make zeros.
    std::fill(audioBuffer_.begin(), audioBuffer_.end(), 0.0f);
    return 0;
  }
  synth_.render(*queue_, audioBuffer_.data(), audioBuffer_.size());
  // Quiet once the last note has faded and the speaker filter has settled.
  quiet_ = synth_.idle() && std::all_of(audioBuffer_.begin(), audioBuffer_.end(), [](float v) { return v == 0.0f; });
  if (queue_->size() < before) krav_web_wake();  // a program waiting for room in the queue goes on
  return 1;
}

// Without running audio the entries are still taken as they would end.
// Without a sound device the entries are still taken as they would end.
void WebHost::fallbackAudio(Nanos t) {
  if (!audioRunning_ && !audioComing_) silent_.advance(queue_, t);
}

}  // namespace krav

// ---- The page's calls ---------------------------------------------------------------

extern "C" {

// Flags: 1 Ctrl, 2 Alt, 4 AltGr, 8 the system key, 16 a repeat. Returns 1
// when the page keeps the key from the browser.
EMSCRIPTEN_KEEPALIVE int krav_web_key(const char* key, int flags, int id) {
  krav::WebHost* host = krav::WebHost::current();
  if (host == nullptr || key == nullptr) return 0;
  const krav::web::Modifiers mods{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0};
  return host->keyDown(key, mods, (flags & 16) != 0, id) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void krav_web_key_up(int id) {
  if (krav::WebHost* host = krav::WebHost::current()) host->keyUp(id);
}

// The page ends the run; it then wakes the program's sleep itself.
EMSCRIPTEN_KEEPALIVE void krav_web_close() {
  if (krav::WebHost* host = krav::WebHost::current()) host->close();
}

EMSCRIPTEN_KEEPALIVE void krav_web_display_frame(double ms) {
  if (krav::WebHost* host = krav::WebHost::current()) host->setDisplayFrame(ms);
}

EMSCRIPTEN_KEEPALIVE void krav_web_keys_released() {
  if (krav::WebHost* host = krav::WebHost::current()) host->keysReleased();
}

EMSCRIPTEN_KEEPALIVE float* krav_web_audio_start(int sampleRate, int frames) {
  krav::WebHost* host = krav::WebHost::current();
  return host != nullptr ? host->startAudio(sampleRate, frames) : nullptr;
}

// Returns 0 when the buffer is silence and nothing is left to sound.
EMSCRIPTEN_KEEPALIVE int krav_web_audio_render() {
  krav::WebHost* host = krav::WebHost::current();
  return host != nullptr ? host->renderAudio() : 0;
}

EMSCRIPTEN_KEEPALIVE void krav_web_audio_coming() {
  if (krav::WebHost* host = krav::WebHost::current()) host->audioComing();
}

EMSCRIPTEN_KEEPALIVE void krav_web_audio_worklet() {
  if (krav::WebHost* host = krav::WebHost::current()) host->startWorklet();
}

EMSCRIPTEN_KEEPALIVE void krav_web_audio_took(int count) {
  if (krav::WebHost* host = krav::WebHost::current()) host->workletTook(count);
}

EMSCRIPTEN_KEEPALIVE void krav_web_audio_stop() {
  if (krav::WebHost* host = krav::WebHost::current()) host->stopAudio();
}

}  // extern "C"
