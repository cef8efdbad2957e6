// The Platform's life cycle and its pacing: the modelled clock, the points at
// which real time catches up with it, presenting page 0, the timer event, and
// the date and time.
#include "platform/platform.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/failure.h"
#include "platform/pacing.h"
#include "platform/safe_replace.h"

namespace krav {

const std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

std::array<std::uint32_t, 16> shownPalette(int backgroundColour) {
  std::array<std::uint32_t, 16> shown = kPalette;
  shown[0] = kPalette[static_cast<std::size_t>(backgroundColour & 15)];
  return shown;
}

void frameToPixels(const Frame& frame, std::uint32_t* out, std::size_t pitch, ScreenRect part) {
  const int x0 = std::clamp(part.x, 0, kScreenWidth), x1 = std::clamp(part.x + std::max(part.w, 0), x0, kScreenWidth);
  const int y0 = std::clamp(part.y, 0, kScreenHeight), y1 = std::clamp(part.y + std::max(part.h, 0), y0, kScreenHeight);
  // Two pixels at a time: the colours of every pair of colour numbers.
  std::array<std::uint32_t, 16> shown = shownPalette(frame.backgroundColour);
  for (std::uint32_t& colour : shown) colour |= 0xFF000000u;
  std::array<std::uint64_t, 256> pairs{};
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const std::uint64_t left = shown[i & 15], right = shown[i >> 4];
    pairs[i] = std::endian::native == std::endian::little ? left | right << 32 : left << 32 | right;
  }
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* in = frame.pixels + static_cast<std::size_t>(y) * kScreenWidth;
    std::uint32_t* row = out + static_cast<std::size_t>(y) * pitch;
    int x = x0;
    for (; x + 2 <= x1; x += 2) {
      const std::uint64_t two = pairs[(in[x] & 15u) | (in[x + 1] & 15u) << 4];
      std::memcpy(row + x, &two, sizeof two);
    }
    if (x < x1) row[x] = shown[in[x] & 15];
  }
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
    : host_(host), options_(std::move(options)), output_(std::make_unique<SafeReplace>()) {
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

// The host's sound player lets go of the note queue before it goes. An output
// file still open when the run ends is dropped by the safe replace, and the
// old file stays whole.
Platform::~Platform() { host_.detachAudio(notes_); }

Frame Platform::frame() const { return Frame{pages_[0]->data(), background_}; }

void Platform::sync(bool waiting) {
  if (hostGone_) {
    if (waiting) throw HostClosed("the run has ended");
    nextSync_ = clock_ + pacing::kSyncSlice;
    return;
  }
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
      presentNow();
      pending = false;
    }
    // Sleep until real time has caught up, waking for a frame that falls due.
    const Nanos wakeAt = pending ? std::min(target, lastPresent_ + interval) : target;
    hostWait(wakeAt);
    now = host_.now();
    if (now >= target) break;
  }
  nextSync_ = clock_ + pacing::kSyncSlice;
}

void Platform::hostWait(Nanos deadline, Nanos advanceTo) {
  if (hostGone_) throw HostClosed("the run has ended");
  try {
    host_.waitUntil(deadline, *this);
  } catch (const HostClosed&) {
    // The run ends where the host ended it, in model time as a key would be.
    hostGone_ = true;
    waitOver(advanceTo);
    throw;
  }
  waitOver(advanceTo);
}

void Platform::waitOver(Nanos advanceTo) {
  if (advanceTo != kStill) clock_ = std::max(clock_, std::min(host_.now() - anchor_, advanceTo));
  if (options_.waitEnded) options_.waitEnded(clock_);
}

void Platform::waitForClock(Nanos until) {
  while (clock_ < until) hostWait(anchor_ + until, until);
}

void Platform::presentNow() {
  host_.present(frame());
  presentedVersion_ = page0Version_;
  presentedBackground_ = background_;
  lastPresent_ = host_.now();
  presentedOnce_ = true;
  ++framesPresented_;
}

void Platform::showBackgroundOnce() {
  if (hostGone_) return;
  // The modelled display shows the background from its next refresh after
  // it was set; until then it must stay.
  if (options_.pacing && backgroundSince_ >= 0)
    waitForClock((backgroundSince_ / pacing::kRefresh + 1) * pacing::kRefresh);
  if (background_ != presentedBackground_) presentNow();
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

void Platform::startTimer(Callback<void()> handler) {
  timerHandler_ = std::move(handler);
  timerOn_ = true;
  timerNext_ = clock_ + kSecond;
}

void Platform::stopTimer() { timerOn_ = false; }

namespace {
// "AA?BB" with both numbers in two digits; the programs read these in loops.
std::string twoNumbers(int a, char separator, int b) {
  auto digit = [](int v) { return static_cast<char>('0' + (v % 10 + 10) % 10); };
  return {digit(a / 10), digit(a), separator, digit(b / 10), digit(b)};
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, and back.
long long daysFromCivil(long long y, int m, int d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(long long z, LocalDateTime& t) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
}
}  // namespace

LocalDateTime advancedBy(const LocalDateTime& start, Nanos elapsed) {
  const long long seconds = daysFromCivil(start.year, start.month, start.day) * 86400 + start.hour * 3600LL +
                            start.minute * 60LL + start.second + std::max<Nanos>(elapsed, 0) / kSecond;
  const long long days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const long long inDay = seconds - days * 86400;
  LocalDateTime t;
  civilFromDays(days, t);
  t.hour = static_cast<int>(inDay / 3600);
  t.minute = static_cast<int>(inDay / 60 % 60);
  t.second = static_cast<int>(inDay % 60);
  return t;
}

LocalDateTime Platform::localDateTime() {
  return options_.startDateTime ? advancedBy(*options_.startDateTime, clock_) : host_.localDateTime();
}

std::string Platform::currentDate() {
  const LocalDateTime t = localDateTime();
  return twoNumbers(t.day, '/', t.month);
}

std::string Platform::currentTime() {
  const LocalDateTime t = localDateTime();
  return twoNumbers(t.hour, ':', t.minute);
}

}  // namespace krav
