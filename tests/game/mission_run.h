// Whole games on the headless machine with the shipped data files, flown by
// a pilot that reads the flight's state at every step and answers the
// panels: the log of every step, the landing pilot that finds its way to a
// pad and dodges the asteroids on the way, and the run that answers the
// panels as a player would. Shared by the mission scenarios, the flight's
// pacing and the soak.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp850.h"
#include "platform/numbers.h"
#include "tests/game/flight_world.h"

namespace krav::test {

// What a step left behind, as kravtool run --steps tells it, and a little more.
struct StepLog {
  double t;
  float scene;
  std::string key;  // "" for none
  float x, y, vx, vy, fuel, condition;
  int look;
  float hit, lamp, stuck, lives, points, mission, gravity, chosenSite, explosionFrame;
  int lowLeft, lowRight;  // the collision page under the two touch-down points
};

// Where the pilot is to land: a site row 1 to 10 (6 to 10 underground).
struct Target {
  int row;
  float scene() const { return row <= 5 ? kSurfaceScene : kUndergroundScene; }
  int site() const { return row <= 5 ? row : row - 5; }
  const LandingSite& pad() const { return kLandingSites[static_cast<std::size_t>(row - 1)]; }
  // The craft's x at which its touch-down points stand in the pad's middle.
  float landingX() const { return (pad().left + pad().right) / 2 - 19.5f; }
};

inline float clampTo(float v, float limit) { return std::clamp(v, -limit, limit); }

// A pilot for one kind of attempt: the key for the next step.
using Steer = std::function<KeyCode(const Krav&)>;

// The steps until the craft, coasting at (vx, vy), comes near an asteroid
// that keeps its course; `horizon` if none does.
inline int meeting(const Krav& k, float vx, float vy, int horizon) {
  const FlightState& f = k.flight;
  const float margin = 3;
  for (int s = 1; s <= horizon; ++s) {
    const float x = f.craftX + vx * static_cast<float>(s);
    const float y = f.craftY + vy * static_cast<float>(s) + k.game.gravityStep / 4 * static_cast<float>(s * s);
    for (const Asteroid& a : k.asteroids) {
      const float ax = a.x + a.vx * static_cast<float>(s), ay = a.y + a.vy * static_cast<float>(s);
      if (ax - 14 - margin < x && x + 5 - margin < ax + a.size - 1 && ay - 9 - margin < y &&
          y < ay + a.size - 1 + margin)
        return s;
    }
  }
  return horizon;
}

// In an orbit scene: the wanted key, or the key that keeps the craft
// longest clear of the asteroids when the wanted one would meet one soon.
inline KeyCode dodge(const Krav& k, const KeyCode& wanted) {
  constexpr int kHorizon = 45;
  const FlightState& f = k.flight;
  const ThrustParameters& th = k.thrust;
  const auto after = [&](const KeyCode& key) {
    float vx = f.velocityX, vy = f.velocityY;
    if (key == keys::kUp) vy = std::max(vy - th.mainLiftAccel / 2, -th.maxLiftSpeed / 2);
    if (key == keys::kDown) vy = std::max(vy - th.fineLiftAccel / 2, -th.maxLiftSpeed / 2);
    if (key == keys::kLeft) vx = std::max(vx - th.sideAccel / 2, -th.maxSideSpeed / 2);
    if (key == keys::kRight) vx = std::min(vx + th.sideAccel / 2, th.maxSideSpeed / 2);
    return meeting(k, vx, vy, kHorizon);
  };
  int bestSteps = after(wanted);
  if (bestSteps >= kHorizon) return wanted;
  KeyCode best = wanted;
  for (const KeyCode& key : {KeyCode{}, keys::kLeft, keys::kRight, keys::kUp, keys::kDown}) {
    const int steps = after(key);
    if (steps > bestSteps) best = key, bestSteps = steps;
  }
  return best;
}

inline bool inOrbit(const Krav& k) {
  return k.flight.currentScene == kLeftOrbitScene || k.flight.currentScene == kRightOrbitScene;
}

// Flies to the target's pad and sets the craft down on it, dodging the
// asteroids in the orbit scenes. `brake` false lets the craft fall onto the
// pad at the speed gravity gives it.
class LandingPilot {
 public:
  explicit LandingPilot(Target target, bool brake = true) : t_(target), brake_(brake) {}

  KeyCode operator()(const Krav& k) {
    const FlightState& f = k.flight;
    const bool orbit = f.currentScene == kLeftOrbitScene || f.currentScene == kRightOrbitScene;
    if (orbit && f.chosenSite != static_cast<float>(t_.site())) return keys::kSpace;
    const KeyCode wanted = orbit ? orbitKey(k) : landingKey(k);
    return orbit ? dodge(k, wanted) : wanted;
  }

 private:
  // Toward velocity (dvx, dvy); the axis further off first. The lift keys
  // only slow a fall: a wish to fall faster waits for gravity.
  static KeyCode toward(const FlightState& f, float dvx, float dvy, float sideStep, float liftStep) {
    const float ex = dvx - f.velocityX, ey = dvy - f.velocityY;
    const bool sideways = std::fabs(ex) > sideStep * 0.6f;
    const bool lift = ey < -liftStep * 0.3f;
    if (sideways && (!lift || std::fabs(ex) >= std::fabs(ey))) return ex > 0 ? keys::kRight : keys::kLeft;
    if (lift) return ey < -liftStep * 1.5f ? keys::kUp : keys::kDown;
    return {};
  }

  KeyCode orbitKey(const Krav& k) const {
    const FlightState& f = k.flight;
    float goalX, dvy = 1;  // 1: fall as gravity lets it
    if (t_.scene() == kSurfaceScene) {
      goalX = f.currentScene == kLeftOrbitScene ? t_.landingX() / 2 + 80 : -40;  // back over the left edge
    } else if (f.currentScene == kLeftOrbitScene) {
      goalX = 340;  // over the right edge, high above the ground
      if (f.craftY > 70) dvy = 0;
    } else {
      goalX = std::clamp(t_.landingX() / 2.286f + 140, 146.0f, 250.0f);
      if (f.craftX < 135 && f.craftY > 110) dvy = -0.05f;  // over the pit before going down
    }
    return toward(f, clampTo((goalX - f.craftX) / 40, 0.8f), dvy, 0.05f, 0.05f);
  }

  // A way from where the craft entered the landing scene to a point some
  // way above the pad, found on the collision page: positions 2 pixels
  // apart whose collision points, widened by a margin, touch no rock.
  void plan(const Krav& k) {
    const Page& rock = k.p.page(2);
    const int w = 141, h = 86;  // x 0 to 280, y 0 to 170, in steps of 2
    const auto index = [](int gx, int gy) { return static_cast<std::size_t>(gy * w + gx); };
    const int sx = std::clamp(roundHalfEven(k.flight.craftX / 2), 0, w - 1);
    const int sy = std::clamp(roundHalfEven(k.flight.craftY / 2), 0, h - 1);
    const int gx = std::clamp(roundHalfEven(t_.landingX() / 2), 0, w - 1);
    const int touchY = roundHalfEven((t_.pad().y - 19) / 2);
    for (const int margin : {8, 5, 2}) {
      std::vector<char> open(static_cast<std::size_t>(w * h), 0);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          bool clear = true;
          for (int py = 2 * y + 7 - margin; clear && py <= 2 * y + 19 + margin; py += 2)
            for (int px = 2 * x + 10 - margin; clear && px <= 2 * x + 29 + margin; px += 2)
              clear = px < 0 || py < 0 || px >= kScreenWidth || py >= kScreenHeight ||
                      rock[static_cast<std::size_t>(py * kScreenWidth + px)] != 15;
          // Away from the edges over which the craft would leave the scene.
          open[index(x, y)] = clear && y >= 1 && x >= 1 && x <= 137;
        }
      // The goal: as high above the pad as the rock lets the craft stand.
      int gy = touchY - 2;
      while (gy > 0 && gy > touchY - 20 && open[index(gx, gy - 1)]) --gy;
      if (!open[index(gx, gy)]) continue;
      const float goalY = static_cast<float>(2 * gy);
      std::vector<int> from(static_cast<std::size_t>(w * h), -1);
      std::vector<int> queue{static_cast<int>(index(sx, sy))};
      from[index(sx, sy)] = static_cast<int>(index(sx, sy));
      for (std::size_t q = 0; q < queue.size() && from[index(gx, gy)] < 0; ++q) {
        const int cx = queue[q] % w, cy = queue[q] / w;
        for (const auto& [dx, dy] : {std::pair{0, 1}, {1, 0}, {-1, 0}, {0, -1}}) {
          const int nx = cx + dx, ny = cy + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h || from[index(nx, ny)] >= 0 || !open[index(nx, ny)]) continue;
          from[index(nx, ny)] = queue[q];
          queue.push_back(static_cast<int>(index(nx, ny)));
        }
      }
      if (from[index(gx, gy)] < 0) continue;
      std::vector<std::pair<float, float>> way;
      for (int at = static_cast<int>(index(gx, gy)); at != static_cast<int>(index(sx, sy)); at = from[static_cast<std::size_t>(at)])
        way.emplace_back(static_cast<float>(2 * (at % w)), static_cast<float>(2 * (at / w)));
      std::reverse(way.begin(), way.end());
      way_.clear();
      for (std::size_t n = 4; n < way.size(); n += 5) way_.push_back(way[n]);
      way_.emplace_back(t_.landingX(), goalY);
      return;
    }
    way_ = {{t_.landingX(), t_.pad().y - 19 - 20}};
  }

  KeyCode landingKey(const Krav& k) {
    const FlightState& f = k.flight;
    if (f.currentScene != planned_) {
      plan(k);
      planned_ = f.currentScene;
      next_ = 0;
    }
    while (next_ < way_.size() && std::fabs(way_[next_].first - f.craftX) < 4 &&
           std::fabs(way_[next_].second - f.craftY) < 4)
      ++next_;
    if (next_ < way_.size() && brake_) {
      const float dx = way_[next_].first - f.craftX, dy = way_[next_].second - f.craftY;
      const float dvy = f.craftY < 10 ? std::max(dy / 12, 0.1f) : dy / 12;  // never up over the top
      return toward(f, clampTo(dx / 12, 0.7f), clampTo(dvy, 0.6f), 0.1f, 0.1f);
    }
    // Over the pad: down, slower as it comes near.
    const float dx = t_.landingX() - f.craftX;
    const float h = t_.pad().y - 19 - f.craftY;
    const float dvx = std::fabs(dx) < 6 ? dx / 10 : clampTo(dx / 25, 1.2f);
    const float dvy = brake_ ? std::clamp(h / 60, 0.15f, 0.8f) : 5;
    return toward(f, dvx, dvy, 0.1f, 0.1f);
  }

  Target t_;
  bool brake_;
  float planned_ = 0;  // the landing scene the way was found for
  std::vector<std::pair<float, float>> way_;
  std::size_t next_ = 0;
};

// A game program run with the shipped data files, whose flights are flown
// by `steer` and whose panels are answered as a player would.
struct MissionRun : test::GameWorld {
  std::vector<StepLog> steps;
  Steer steer = [](const Krav&) { return KeyCode{}; };
  // The answer to the exit prompt, and the name for a records entry.
  KeyCode exitAnswer = "N";
  std::string name = "PILOTO";
  // How many games the space bar starts; after them the title stays.
  int gamesToStart = 1;
  int gamesStarted = 0;
  // Set while the prompt is open: its question line as drawn.
  std::vector<int> promptQuestion;
  // Called at the end of every step; may stop the run.
  std::function<void(MissionRun&)> onStep;
  bool titleAfterGame = false;

  MissionRun() {
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(KRAV_SOURCE_DIR) / "data"))
      std::filesystem::copy_file(entry.path(), dir / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    k.stepSink = [this](const Krav& game, const char* key) { record(game, key); };
    host.setObserver([this](HeadlessHost&, HostSink&) { answer(); });
  }

  int collisionColour(float x, float y) const {
    const int px = roundHalfEven(x), py = roundHalfEven(y);
    if (px < 0 || py < 0 || px >= kScreenWidth || py >= kScreenHeight) return -1;
    return pixel(2, px, py);
  }

  void record(const Krav& g, const char* key) {
    const FlightState& f = g.flight;
    const StepLog before = steps.empty() ? StepLog{} : steps.back();
    steps.push_back({seconds(), f.currentScene, key ? key : "", f.craftX, f.craftY, f.velocityX, f.velocityY, f.fuel,
                     f.craftCondition, g.craftState, f.hitThisStep, f.speedAlarmOn, f.stuckSteps, g.game.livesLeft,
                     g.game.points, g.game.missionNumber, g.game.gravityLevel, f.chosenSite, f.explosionFrame,
                     collisionColour(f.craftX + 10, f.craftY + 19), collisionColour(f.craftX + 29, f.craftY + 19)});
    if (onStep) onStep(*this);
    // No key after a step that ended the attempt: it would cut its pause short.
    const bool ended = steps.size() > 1 && (g.game.livesLeft != before.lives || g.game.points != before.points);
    if (ended) return;
    const KeyCode next = steer(g);
    if (!next.empty()) host.addKey(host.now(), next);
  }

  // Before every wait: the space bar on the attract cycle's screens, a key
  // for the mission briefing, the exit prompt's answer, the records entry's
  // name.
  void answer() {
    if (p.keysWaiting() > 0) return;
    if (k.backgroundPage == 2) {
      if (gamesStarted > 0 && k.game.livesLeft == 0) titleAfterGame = true;
      if (gamesStarted < gamesToStart) host.addKey(host.now(), keys::kSpace);
      return;
    }
    if (k.game.livesLeft == 3 && lastLives_ != 3) ++gamesStarted;
    lastLives_ = k.game.livesLeft;
    if (!panelShown()) {
      turbineAnswered_ = nameTyped_ = false;
      return;
    }
    if (k.game.livesLeft == 0) {
      // The records entry, once the box of its name field is drawn (after
      // the panel has thrown away the keys typed while it opened).
      if (!nameTyped_ && pixel(0, 100, 105) == 9) {
        host.addText(host.now(), name);
        host.addKey(host.now(), keys::kEnter);
        nameTyped_ = true;
      }
    } else if (pixel(0, 87, 80) == 9 && pixel(0, 189, 80) == 9) {
      // The turbine screen's frames: the space bar closes it.
      if (!turbineAnswered_) host.addKey(host.now(), keys::kSpace);
      turbineAnswered_ = true;
    } else if (host.waitDeadline() == HeadlessHost::kNever) {
      // The mission briefing or the exit prompt waits for its key.
      if (promptOpen()) {
        promptQuestion = test::pixelsOfColour(p.page(0), 11, 86, 81, 234, 87);
        host.addKey(host.now(), exitAnswer);
      } else {
        host.addKey(host.now(), keys::kEnter);
      }
    }
  }

  // The framed panel on the screen: its band, its lit top and shaded bottom
  // edge, its blue inside. (A scene's sky may be blue where the panel's is.)
  bool panelShown() const {
    return pixel(0, 82, 42) == 3 && pixel(0, 160, 40) == 15 && pixel(0, 160, 120) == 8 && pixel(0, 87, 47) == 1;
  }
  // The exit prompt's first line under the title, "    VOCÊ REALMENTE QUER".
  bool promptOpen() const { return test::pixelsOfColour(p.page(0), 11, 86, 61, 234, 67) == promptInk(); }
  const std::vector<int>& promptInk() const {
    if (promptInk_.empty()) promptInk_ = shippedInk(89, 66, cp850("    VOCÊ REALMENTE QUER"));
    return promptInk_;
  }
  // What a line drawn with the shipped letters at (x, y) in colour 11 inks.
  std::vector<int> shippedInk(int x, int y, std::string_view text) const {
    test::GameWorld ref;
    ref.write("krav.LTR", read("krav.LTR"));
    loadGlyphTable(ref.k);
    drawText(ref.k, static_cast<float>(x), static_cast<float>(y), "C11", text);
    return test::pixelsOfColour(ref.p.page(0), 11, 86, y - 5, 234, y + 1);
  }

  Outcome fly(double seconds) { return runProgram(seconds); }

 private:
  float lastLives_ = -1;
  bool turbineAnswered_ = false, nameTyped_ = false;
  mutable std::vector<int> promptInk_;
};

// The step at which the attempt that holds step `i` ended: the first later
// step whose lives or points differ from the step before it.
inline std::size_t endOfAttempt(const std::vector<StepLog>& s, std::size_t i) {
  while (i + 1 < s.size() && s[i + 1].lives == s[i].lives && s[i + 1].points == s[i].points && s[i + 1].fuel <= s[i].fuel)
    ++i;
  return i;
}

}  // namespace krav::test
