// Soak: the game over the shipped data, in one process on the headless host,
// through many games played with random keys, many passes of the attract
// cycle, and many attempts flown restlessly, falling or by the pilot. Nothing
// may fail, the stack may not deepen from one game to the next (the
// hand-overs do not nest), and memory stays flat once warm. One harness
// watches the stack and the memory of all three.
//
// The sizes are 1,000 games, 10,000 passes and 1,000 attempts; under
// AddressSanitizer they shrink, since the sanitizer's slower code and its own
// memory make the figures meaningless. KRAV_SOAK_GAMES, KRAV_SOAK_PASSES and
// KRAV_SOAK_ATTEMPTS override them.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/krav.h"
#include "game/startup/startup.h"
#include "platform/failure.h"
#include "tests/game/game_world.h"
#include "tests/game/mission_run.h"
#include "tests/support/world.h"

namespace krav::test {
namespace {

constexpr long kMiB = 1024 * 1024;

int sizeFromEnvironment(const char* name, int normal, int sanitized) {
  if (const char* v = std::getenv(name); v && *v) return std::max(1, std::atoi(v));
  return kUnderSanitizer ? sanitized : normal;
}

// Resident set size from /proc/self/statm, read without allocating.
long residentBytes() {
  const int fd = ::open("/proc/self/statm", O_RDONLY);
  if (fd < 0) return -1;
  char text[128] = {};
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return -1;
  long size = 0, resident = 0;
  if (std::sscanf(text, "%ld %ld", &size, &resident) != 2) return -1;
  return resident * ::sysconf(_SC_PAGESIZE);
}

// The bytes of stack between the soak's own frame and the caller's frame.
[[gnu::noinline]] long stackDepth(const char* top) {
  return static_cast<long>(top - static_cast<const char*>(__builtin_frame_address(0)));
}

// ---- The harness ------------------------------------------------------------

// Memory over a run, as `measure` gives it: samples taken at the run's
// milestones; the first `warmUp` of them are the warm-up and are not held to
// the limit.
struct MemoryWatch {
  std::function<long()> measure = residentBytes;
  std::size_t warmUp = 0;
  std::vector<long> samples;
  void sample() { samples.push_back(measure()); }
  long atWarm() const { return samples.at(std::min(warmUp, samples.size() - 1)); }
  long spreadAfterWarmUp() const {
    const auto from = samples.begin() + static_cast<std::ptrdiff_t>(std::min(warmUp, samples.size() - 1));
    const auto [lo, hi] = std::minmax_element(from, samples.end());
    return *hi - *lo;
  }
  long peak() const { return *std::max_element(samples.begin(), samples.end()); }
};

// The stack below the soak's own frame `top`: the deepest seen during
// warm-up and after it, and the shallowest and deepest of all.
struct StackWatch {
  const char* top;
  long warmUpMax = 0, laterMax = 0;
  long least = LONG_MAX, most = 0;
  explicit StackWatch(const void* frame) : top(static_cast<const char*>(frame)) {}
  void note(bool afterWarmUp) {
    const long depth = stackDepth(top);
    long& m = afterWarmUp ? laterMax : warmUpMax;
    m = std::max(m, depth);
    least = std::min(least, depth);
    most = std::max(most, depth);
  }
};
// A path taken for the first time after warm-up (a records entry from the
// turbine screen, say) may add a few frames; a hand-over that nested would
// add its frames once per game and pass this after a handful of games.
constexpr long kDepthSlack = 4096;

// What every soak holds its run to: the stack no deeper after warm-up than
// during it, give or take kDepthSlack, and the memory after warm-up within
// `spread` (not under a sanitizer, whose allocator says nothing about it).
void expectBounded(const StackWatch& stack, const MemoryWatch& memory, long spread) {
  EXPECT_LE(stack.laterMax, stack.warmUpMax + kDepthSlack)
      << "the stack deepened after warm-up: " << stack.warmUpMax << " then " << stack.laterMax << " bytes";
  if (!kUnderSanitizer) {
    EXPECT_LE(memory.spreadAfterWarmUp(), spread)
        << "memory grew from " << memory.atWarm() << " to " << memory.peak() << " bytes";
  }
}

void printBounds(const StackWatch& stack, const MemoryWatch& memory) {
  std::printf("soak: deepest stack %ld bytes in warm-up, %ld after; memory %ld KiB after warm-up, spread %ld KiB, "
              "peak %ld KiB\n",
              stack.warmUpMax, stack.laterMax, memory.atWarm() / 1024, memory.spreadAfterWarmUp() / 1024,
              memory.peak() / 1024);
}

// Keys a player could press anywhere in the game: Escape, the space bar,
// Enter, the arrows (the flight's thrust and the turbine screen's keys),
// Backspace and letters for the name editor and the exit prompt. "S" and "s"
// are left out: they answer the exit prompt's question with yes.
const std::vector<KeyCode>& playerKeys() {
  static const std::vector<KeyCode> keys = {
      keys::kEscape, keys::kSpace, keys::kSpace, keys::kEnter, keys::kEnter,
      keys::kUp,     keys::kUp,    keys::kUp,    keys::kDown,  keys::kLeft,
      keys::kLeft,   keys::kRight, keys::kRight, keys::kBackspace, keys::kInsert,
      KeyCode{"N"},  KeyCode{"A"}, KeyCode{"z"}, KeyCode{"7"},  KeyCode{"P"},
  };
  return keys;
}

// The keys of the attract soak: the same without the space bar, which would
// start a game.
const std::vector<KeyCode>& attractKeys() {
  static const std::vector<KeyCode> keys = {keys::kEscape, keys::kEnter, keys::kUp, keys::kLeft, KeyCode{"N"},
                                            KeyCode{"q"}};
  return keys;
}

// A seeded stream of key presses, each a random time after the one before.
// One press always waits in the host's queue, so that a program waiting for
// a key without a deadline gets one instead of ending the run.
struct RandomKeys {
  std::mt19937 random;
  const std::vector<KeyCode>& keys;
  double minGap, maxGap;
  Nanos next = -1;  // the time of the press waiting in the queue
  std::uint64_t pressed = 0;
  RandomKeys(std::uint32_t seed, const std::vector<KeyCode>& k, double lo, double hi)
      : random(seed), keys(k), minGap(lo), maxGap(hi) {}
  void feed(HeadlessHost& host) {
    std::uniform_int_distribution<std::size_t> which(0, keys.size() - 1);
    std::uniform_real_distribution<double> gap(minGap, maxGap);
    if (next < 0) next = host.now();
    while (next <= host.now()) {
      next = std::max(next, host.now()) + secondsToNanos(gap(random));
      host.addKey(next, keys[which(random)]);
      ++pressed;
    }
  }
};

struct ShippedGame : GameWorld {
  ShippedGame() {
    host.setNoteLog(false);
    const std::filesystem::path shipped = std::filesystem::path(KRAV_SOURCE_DIR) / "data";
    for (const auto& entry : std::filesystem::directory_iterator(shipped))
      std::filesystem::copy_file(entry.path(), dir / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
  }
};

TEST(Soak, AThousandGamesWithRandomKeysInBoundedStackAndMemory) {
  const int games = sizeFromEnvironment("KRAV_SOAK_GAMES", 1000, 12);
  ShippedGame w;
  Krav& k = w.k;
  RandomKeys keys(20261222, playerKeys(), 0.05, 0.8);

  // No game may run longer than this in virtual time: Escape ends any
  // attempt of a craft that cannot fly, and every attempt ends in time.
  constexpr Nanos kLongestGame = 3 * 3600 * kSecond;
  int played = 0;
  Nanos gameStart = 0;
  bool stalled = false;
  std::uint64_t steps = 0, flights = 0, scenes = 0, recordsEntered = 0, missions = 0;
  k.stepSink = [&steps](const Krav&, const char*) { ++steps; };

  StackWatch stack(__builtin_frame_address(0));
  MemoryWatch resident;
  resident.warmUp = static_cast<std::size_t>(std::max(1, games / 10));
  w.host.setObserver([&](HeadlessHost& host, HostSink&) {
    keys.feed(host);
    stack.note(static_cast<std::size_t>(played) > resident.warmUp);
    if (played > 0 && host.now() - gameStart > kLongestGame && !stalled) {
      stalled = true;
      host.setTimeLimit(host.now());
    }
  });

  Next next = Next::EndProgram;
  float lastPoints = 0;
  try {
    next = startGameProgram(k);
    while (next != Next::EndProgram) {
      if (next == Next::StartNewGame) {
        resident.sample();
        if (played == games) break;
        ++played;
        gameStart = w.host.now();
      }
      if (next == Next::StartFlight) ++flights;
      if (next == Next::EnterScene) ++scenes;
      if (next == Next::PrepareNextMission && k.mission.pending == 0) ++missions;
      const bool endOfGame = next == Next::ContinueOrEndGame && k.game.livesLeft == 0;
      lastPoints = k.game.points;
      if (endOfGame && lastPoints > recordPoints(k.records[7])) ++recordsEntered;
      next = run(k, next);
    }
  } catch (const ProgramFailure& failure) {
    FAIL() << "game " << played << " failed: " << failure.what();
  } catch (const HostClosed& closed) {
    FAIL() << "game " << played << (stalled ? " did not end in time (or the games no longer come back to this loop): " : " ended the run: ") << closed.what();
  }

  EXPECT_EQ(played, games) << "the program ended after " << played << " games";
  EXPECT_NE(next, Next::EndProgram);
  EXPECT_GT(steps, static_cast<std::uint64_t>(games) * 10) << "the games hardly flew";
  expectBounded(stack, resident, kMiB);
  std::printf(
      "soak: %d games, %llu flights, %llu scene entries, %llu flight steps, %llu missions, %llu records entries, "
      "%llu keys, %.0f virtual hours\n",
      played, static_cast<unsigned long long>(flights), static_cast<unsigned long long>(scenes),
      static_cast<unsigned long long>(steps), static_cast<unsigned long long>(missions),
      static_cast<unsigned long long>(recordsEntered), static_cast<unsigned long long>(keys.pressed),
      static_cast<double>(w.host.now()) / 3.6e12);
  printBounds(stack, resident);
}

// One pass of the cycle runs from its title to the next title: the title,
// the records, the tutorial's pages one per screen. Sparse keys cut some
// passes short; Escape there closes a panel or asks whether to leave.
TEST(Soak, TenThousandAttractCyclePassesInBoundedStackAndMemory) {
  const int passes = sizeFromEnvironment("KRAV_SOAK_PASSES", 10000, 25);
  ShippedGame w;
  Krav& k = w.k;
  RandomKeys keys(1987, attractKeys(), 2, 60);

  StackWatch stack(__builtin_frame_address(0));
  MemoryWatch resident;
  // A sample every hundredth of the run; the first tenth is the warm-up.
  const int every = std::max(1, passes / 100);
  resident.warmUp = static_cast<std::size_t>(std::max(1, passes / 10 / every));
  int titles = 0, counted = 0;  // titles begun, passes ended
  bool onTitle = false;
  bool started = false;
  w.host.setObserver([&](HeadlessHost& host, HostSink&) {
    if (!started) return;
    keys.feed(host);
    // attractIndex is 0 while the title is shown and only then.
    const bool title = k.attractIndex == 0;
    if (title && !onTitle) {
      if (titles++ > 0) ++counted;
      if (counted % every == 0) resident.sample();
      if (counted == passes) host.setTimeLimit(host.now());  // ends the run at this wait
    }
    onTitle = title;
    stack.note(resident.samples.size() > resident.warmUp);
  });

  Next next = Next::EndProgram;
  bool ended = false;
  try {
    next = startGameProgram(k);
    ASSERT_EQ(next, Next::AttractCycle);
    started = true;
    next = attractCycle(k);
  } catch (const ProgramFailure& failure) {
    FAIL() << "pass " << counted << " failed: " << failure.what();
  } catch (const HostClosed&) {
    ended = true;  // the observer ended the run after the last pass
  }
  EXPECT_TRUE(ended) << "the attract cycle handed over to " << nextName(next) << " after " << counted << " passes";
  EXPECT_EQ(counted, passes);
  expectBounded(stack, resident, kMiB);
  std::printf("soak: %d attract passes, %llu keys, %.0f virtual hours, %llu frames presented\n", counted,
              static_cast<unsigned long long>(keys.pressed), static_cast<double>(w.host.now()) / 3.6e12,
              static_cast<unsigned long long>(w.host.framesPresented()));
  printBounds(stack, resident);
}


// Each attempt is flown one of three ways, chosen at random when the one
// before ends. Every step runs at the same depth of the stack, and the heap
// the game holds stays within 64 KiB from the 100th attempt to the last.
TEST(Soak, AThousandAttemptsWithRandomKeysInBoundedStackAndMemory) {
  const int wanted = sizeFromEnvironment("KRAV_SOAK_ATTEMPTS", 1000, 200);
  MissionRun run;
  run.gamesToStart = 1 << 30;
  std::mt19937 rng(7);
  const KeyCode flightKeys[] = {keys::kUp, keys::kDown, keys::kLeft, keys::kRight, keys::kSpace,
                                keys::kEnter, keys::kEscape, "S", "x"};
  const int weights[] = {20, 12, 20, 20, 6, 1, 3, 2, 2};
  std::discrete_distribution<int> pick(std::begin(weights), std::end(weights));
  // Each attempt is flown one of three ways: restless, with keys at random
  // and Escape now and then; falling, with few keys, to a crash; or by the
  // pilot, to a touch-down on a site chosen at random.
  enum class Mode { Restless, Falling, Piloted } mode = Mode::Restless;
  std::optional<LandingPilot> pilot;
  run.steer = [&](const Krav& k) -> KeyCode {
    if (k.flight.craftCondition == 2 && rng() % (mode == Mode::Restless ? 4 : 12) == 0) return keys::kEscape;
    if (mode == Mode::Piloted) return (*pilot)(k);
    if (mode == Mode::Falling) return rng() % 40 == 0 ? flightKeys[rng() % 4] : KeyCode{};
    if (rng() % 2) return {};
    const KeyCode& key = flightKeys[pick(rng)];
    if (key == keys::kEscape) run.exitAnswer = rng() % 3 == 0 ? "S" : "N";
    return key;
  };
  int modes[3] = {0, 0, 0};
  int touchDowns = 0, losses = 0, abandoned = 0;
  run.exitAnswer = "S";
  int attempts = 0;
  long long totalSteps = 0;
  StackWatch stack(__builtin_frame_address(0));
  MemoryWatch heap;
  heap.measure = [&run] {
    // What the game holds, less the host's log of every note it sounded.
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>(m.uordblks + m.hblkhd - run.host.notes().capacity() * sizeof(LoggedNote));
  };
  const int warmAt = std::min(100, wanted);
  run.onStep = [&](MissionRun& r) {
    stack.note(attempts >= warmAt);
    ++totalSteps;
    const std::size_t n = r.steps.size();
    if (n > 1 && (r.steps[n - 1].lives < r.steps[n - 2].lives || r.steps[n - 1].points > r.steps[n - 2].points)) {
      ++attempts;
      ++(r.steps[n - 1].points > r.steps[n - 2].points ? touchDowns
         : r.steps[n - 1].lives == r.steps[n - 2].lives - 1 ? losses : abandoned);
      const unsigned roll = rng() % 20;
      mode = roll == 0 ? Mode::Piloted : roll < 4 ? Mode::Falling : Mode::Restless;
      if (mode == Mode::Piloted) pilot.emplace(Target{static_cast<int>(rng() % 10) + 1});
      ++modes[static_cast<int>(mode)];
      if (attempts == warmAt) heap.sample();
      if (attempts == wanted) {
        heap.sample();
        throw HostClosed("enough attempts");
      }
    }
    if (n > 1000) r.steps.erase(r.steps.begin(), r.steps.begin() + 500);
  };
  const auto outcome = run.fly(1e6);
  EXPECT_TRUE(outcome.hostClosed);
  EXPECT_EQ(attempts, wanted);
  EXPECT_EQ(stack.least, stack.most) << "every step runs at the same depth of the stack";
  ASSERT_EQ(heap.samples.size(), 2u);
  expectBounded(stack, heap, 64 * 1024);
  std::printf("soak: %d attempts (%d restless, %d falling, %d piloted; %d touch-downs, %d lost, %d games abandoned) "
              "in %d games, %lld steps, %.0f s of play; heap from attempt %d to %d: %+ld bytes\n",
              attempts, modes[0], modes[1], modes[2], touchDowns, losses, abandoned, run.gamesStarted, totalSteps,
              run.seconds(), warmAt, wanted, heap.samples[1] - heap.samples[0]);
  printBounds(stack, heap);
  EXPECT_GT(touchDowns, 0);
  EXPECT_GT(losses, 0);
  EXPECT_GT(abandoned, 0);
}

}  // namespace
}  // namespace krav::test
