// The Platform's life cycle and its pacing: the modelled clock, the points at
// which real time catches up with it, presenting page 0, the timer event, and
// the date and time.
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>

#include "platform/pacing.h"

namespace krav {

const std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

void frameToPixels(const Frame& frame, std::uint32_t* out, std::size_t pitch, int firstRow, int rowCount) {
  std::array<std::uint32_t, 16> shown{};
  for (std::size_t i = 0; i < shown.size(); ++i)
    shown[i] = 0xFF000000u | kPalette[i == 0 ? static_cast<std::size_t>(frame.backgroundColour & 15) : i];
  const int first = std::clamp(firstRow, 0, kScreenHeight);
  const int end = std::clamp(first + std::max(rowCount, 0), first, kScreenHeight);
  const std::uint8_t* in = frame.pixels + static_cast<std::size_t>(first) * kScreenWidth;
  out += static_cast<std::size_t>(first) * pitch;
  for (int y = first; y < end; ++y, out += pitch, in += kScreenWidth)
    for (int x = 0; x < kScreenWidth; ++x) out[x] = shown[in[x] & 15];
}

const char* failureMessage(Failure failure) {
  switch (failure) {
    case Failure::FileNotFound: return "File not found";
    case Failure::InputPastEndOfFile: return "Input past end of file";
    case Failure::IllegalFunctionCall: return "Illegal function call";
    case Failure::DiskFull: return "Disk full";
    case Failure::PathFileAccessError: return "Path/File access error";
  }
  return "Illegal function call";
}

Platform::Platform(Host& host, PlatformOptions options)
    : host_(host), options_(std::move(options)) {
  for (auto& page : pages_) {
    page = std::make_unique<Page>();
    page->fill(0);
  }
  fillVisited_ = std::make_unique<std::uint8_t[]>(kPagePixels);
  fillStack_.reserve(4096);
  anchor_ = host_.now();
  nextSync_ = pacing::kSyncSlice;
  host_.attachAudio(notes_);
}

Platform::~Platform() {
  // An output file still open when the run ends is left as it was: the
  // temporary file is removed and the old file stays whole.
  if (output_) {
    std::fclose(output_);
    std::error_code ignored;
    std::filesystem::remove(outputTemp_, ignored);
  }
}

Frame Platform::frame() const { return Frame{pages_[0]->data(), background_}; }

void Platform::sync(bool waiting) {
  const Nanos interval = host_.frameInterval();
  const bool changed = page0Version_ != presentedVersion_ || background_ != presentedBackground_;
  Nanos now = host_.now();
  Nanos target = options_.pacing ? anchor_ + clock_ : now;
  if (now > target + pacing::kReanchorLag) {
    anchor_ = now - clock_;
    target = now;
  }
  bool pending = changed;
  for (;;) {
    if (pending && (waiting || !presentedOnce_ || now - lastPresent_ >= interval)) {
      host_.present(frame());
      presentedVersion_ = page0Version_;
      presentedBackground_ = background_;
      lastPresent_ = host_.now();
      presentedOnce_ = true;
      ++framesPresented_;
      pending = false;
    }
    // Sleep until real time has caught up, waking for a frame that falls due.
    const Nanos wakeAt = pending ? std::min(target, lastPresent_ + interval) : target;
    host_.waitUntil(wakeAt, *this);
    now = host_.now();
    if (now >= target) break;
  }
  nextSync_ = clock_ + pacing::kSyncSlice;
}

void Platform::serviceTimer() {
  if (!timerOn_ || inTimer_ || clock_ < timerNext_) return;
  // One call per boundary at which a second (or more) has elapsed.
  while (timerNext_ <= clock_) timerNext_ += kSecond;
  inTimer_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{inTimer_};
  if (timerHandler_) timerHandler_();
}

void Platform::startTimer(std::function<void()> handler) {
  timerHandler_ = std::move(handler);
  timerOn_ = true;
  timerNext_ = clock_ + kSecond;
}

void Platform::stopTimer() { timerOn_ = false; }

std::string Platform::currentDate() {
  const LocalDateTime t = host_.localDateTime();
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d", t.day % 100, t.month % 100);
  return text;
}

std::string Platform::currentTime() {
  const LocalDateTime t = host_.localDateTime();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", t.hour % 100, t.minute % 100);
  return text;
}

}  // namespace krav
