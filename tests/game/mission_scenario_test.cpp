// Whole games on the headless machine with the shipped data files, flown by
// a pilot that reads the flight's state at every step and answers the
// panels: touch-downs on every site, a touch-down refused with the lamp lit,
// a crash with its bounce, explosion and stuck count, the fuel running out,
// Escape and the abandoned game, three losses with the records entry and the
// title after it, the pace of the flight's steps, and a soak of a thousand
// attempts with random keys.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <random>

#include "platform/cp850.h"
#include "platform/numbers.h"
#include "tests/game/flight_world.h"

namespace krav {
namespace {

namespace fs = std::filesystem;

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

float clampTo(float v, float limit) { return std::clamp(v, -limit, limit); }

// A pilot for one kind of attempt: the key for the next step.
using Steer = std::function<KeyCode(const Krav&)>;

// The steps until the craft, coasting at (vx, vy), comes near an asteroid
// that keeps its course; `horizon` if none does.
int meeting(const Krav& k, float vx, float vy, int horizon) {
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
KeyCode dodge(const Krav& k, const KeyCode& wanted) {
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

bool inOrbit(const Krav& k) {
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
    const auto index = [w](int gx, int gy) { return static_cast<std::size_t>(gy * w + gx); };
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
    for (const auto& entry : fs::directory_iterator(fs::path(KRAV_SOURCE_DIR) / "data"))
      fs::copy_file(entry.path(), dir / entry.path().filename(), fs::copy_options::overwrite_existing);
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
std::size_t endOfAttempt(const std::vector<StepLog>& s, std::size_t i) {
  while (i + 1 < s.size() && s[i + 1].lives == s[i].lives && s[i + 1].points == s[i].points && s[i + 1].fuel <= s[i].fuel)
    ++i;
  return i;
}

TEST(Mission, ThePilotTouchesDownOnEachOfTheTenSitesAndTheRightOneBringsTheNextMission) {
  const test::Notes landed = test::notesOf("t255l64o6cdefgo5cdefgo4cdefgo3cdefgo2cdefo1cd");
  const test::Notes missionTune = test::notesOf("t85l32o3c12p64cd4");
  for (int row = 1; row <= 10; ++row) {
    const Target target{row};
    MissionRun run;
    run.steer = LandingPilot(target);
    // The mission drawn for the first game is made this target's.
    bool set = false;
    double startedAt = -1, downAt = -1;
    run.host.setObserver([&](HeadlessHost&, HostSink&) {
      if (!set && run.k.mission.pending == 1 && run.k.game.livesLeft == 3) {
        run.k.mission.targetSite = static_cast<float>(target.site());
        run.k.mission.targetScene = target.scene();
        set = true;
        startedAt = run.seconds();
      }
      run.answer();
    });
    run.onStep = [&](MissionRun& r) {
      if (downAt < 0 && r.steps.back().points > 0) downAt = r.seconds();
    };
    run.fly(120);
    ASSERT_GT(downAt, 0) << "row " << row << ": no touch-down; last step at (" << run.steps.back().x << ", "
                         << run.steps.back().y << ") in scene " << run.steps.back().scene << ", condition "
                         << run.steps.back().condition;
    const auto down = std::find_if(run.steps.begin(), run.steps.end(), [](const StepLog& s) { return s.points > 0; });
    EXPECT_EQ(down->scene, target.scene()) << row;
    EXPECT_EQ(down->chosenSite, target.site()) << row;
    EXPECT_EQ(down->points, target.site() * 10 + 1 * 5) << row << ": chosenSite x 10 + missionNumber x 5";
    EXPECT_EQ(down->lives, 3) << row;
    EXPECT_EQ(down->lowLeft, 12) << row;
    EXPECT_EQ(down->lowRight, 12) << row;
    EXPECT_EQ(down->lamp, 0) << row;
    // The next attempt: mission 2 with gravity 2, from the top of the left orbit scene.
    const auto next = std::find_if(down + 1, run.steps.end(), [](const StepLog& s) { return s.mission == 2; });
    ASSERT_NE(next, run.steps.end()) << row;
    EXPECT_EQ(next->gravity, 2) << row;
    EXPECT_EQ(next->scene, kLeftOrbitScene) << row;
    EXPECT_NEAR(next->x, 150, 1) << row;
    EXPECT_LT(next->y, 2) << row;
    const test::Notes heard = test::notesHeard(run.host);
    EXPECT_GE(test::timesHeard(heard, landed), 1) << row;
    EXPECT_EQ(test::timesHeard(heard, missionTune), 1) << row;
    std::printf("site row %2d: touch-down %.1f s after the game started, fuel %.1f\n", row, downAt - startedAt,
                down->fuel);
  }
}

TEST(Mission, ACraftFallingOntoThePadWithTheLampLitDoesNotTouchDown) {
  MissionRun run;
  const Target target{4};
  int attempt = 1;
  run.steer = [&, first = LandingPilot(target), second = LandingPilot(target, false)](const Krav& k) mutable {
    return attempt == 1 ? first(k) : second(k);
  };
  run.onStep = [&](MissionRun& r) {
    if (r.steps.back().points > 0) attempt = 2;
  };
  run.fly(200);
  // The second attempt, at gravity 2: over the pad with both touch-down
  // points on its colour, the lamp lit, and no touch-down.
  const auto over = std::find_if(run.steps.begin(), run.steps.end(), [](const StepLog& s) {
    return s.gravity == 2 && s.scene == kSurfaceScene && s.lowLeft == 12 && s.lowRight == 12 && s.lamp == 1;
  });
  ASSERT_NE(over, run.steps.end()) << "the craft never came over the pad with the lamp lit";
  EXPECT_GT(over->vy, 1);
  const float points = over->points;
  const std::size_t end = endOfAttempt(run.steps, static_cast<std::size_t>(over - run.steps.begin()));
  for (std::size_t i = static_cast<std::size_t>(over - run.steps.begin()); i <= end; ++i)
    EXPECT_EQ(run.steps[i].points, points) << "step " << i;
  const auto crash = std::find_if(over, run.steps.end(), [](const StepLog& s) { return s.condition == 2; });
  ASSERT_NE(crash, run.steps.end());
  EXPECT_EQ(crash->hit, 1);
}

TEST(Mission, ACrashBouncesByTheFormulaShowsTheExplosionAndTenStuckStepsEndTheAttempt) {
  // No keys: from (150, 0) the craft falls through the zone onto the
  // surface beside site 1's pad.
  MissionRun run;
  run.onStep = [](MissionRun& r) {
    if (r.steps.back().lives < 3) throw HostClosed("the attempt is over");
  };
  run.fly(200);
  const auto& s = run.steps;
  const auto hit = std::find_if(s.begin(), s.end(), [](const StepLog& l) { return l.hit == 1; });
  ASSERT_NE(hit, s.end());
  ASSERT_NE(hit, s.begin());
  EXPECT_EQ(hit->scene, kSurfaceScene);
  const StepLog& before = *(hit - 1);
  // The speed the step had before the hit, gravity added: (vx, vy + 0.001).
  const float vx = before.vx, vy = std::min(before.vy + 0.001f, 1.0f);
  EXPECT_FLOAT_EQ(hit->vx, -(vx / 1.7f));
  EXPECT_FLOAT_EQ(hit->vy, -(std::fabs(vy) / 1.7f));
  EXPECT_EQ(hit->condition, 2);
  // The explosion: its frame counts on by one a step, MOD 10, and frames 6
  // to 9 show the second look, the others the first.
  ASSERT_GT(s.end() - hit, 10);
  for (auto it = hit + 1; it + 1 != s.end(); ++it) {
    EXPECT_EQ(it->explosionFrame, std::fmod((it - 1)->explosionFrame + 1, 10.0f));
    EXPECT_EQ(it->look, it->explosionFrame > 5 ? 5 : 4) << "frame " << it->explosionFrame;
  }
  // Ten stuck steps, then the wreck and one attempt less.
  const StepLog& last = s.back();
  EXPECT_EQ(last.lives, 2);
  EXPECT_EQ(last.stuck, 0);
  EXPECT_EQ(last.look, 6);
  const StepLog& prev = s[s.size() - 2];
  EXPECT_EQ(prev.stuck, 9);
  for (auto it = hit + 1; it != s.end(); ++it)
    if (it->stuck > (it - 1)->stuck) {
      EXPECT_EQ(it->hit, 1) << "the stuck count rises only in hit steps";
    }
  for (auto it = hit; it != s.end(); ++it) EXPECT_EQ(it->key, "") << "no keys were pressed";
}

TEST(Mission, EscapeAfterACrashEndsTheAttemptAtOnce) {
  MissionRun run;
  bool crashed = false;
  run.steer = [&](const Krav& k) {
    if (k.flight.craftCondition == 2 && !crashed) {
      crashed = true;
      return keys::kEscape;
    }
    return KeyCode{};
  };
  run.onStep = [](MissionRun& r) {
    if (r.steps.back().lives < 3) throw HostClosed("the attempt is over");
  };
  run.fly(200);
  ASSERT_TRUE(crashed);
  const StepLog& last = run.steps.back();
  EXPECT_EQ(last.key, "ESC");
  EXPECT_EQ(last.lives, 2);
  EXPECT_EQ(last.look, 6);
  EXPECT_TRUE(run.promptQuestion.empty()) << "no question asked";
  const auto hit = std::find_if(run.steps.begin(), run.steps.end(), [](const StepLog& l) { return l.hit == 1; });
  EXPECT_LT(run.steps.end() - hit, 4) << "the Escape came in the step after the crash";
}

TEST(Mission, TheFuelRunsOutAt87WhichBecomes86AndTheKeysStop) {
  MissionRun run;
  bool right = false;
  int tries = 0;
  // Burn fuel with side thrusts to and fro, dodging the asteroids; once the
  // tank is empty, twenty presses of the up arrow, then Escape.
  run.steer = [&](const Krav& k) -> KeyCode {
    if (k.flight.craftCondition != 0) return ++tries > 20 ? keys::kEscape : keys::kUp;
    right = !right;
    return dodge(k, right ? keys::kRight : keys::kLeft);
  };
  run.onStep = [](MissionRun& r) {
    if (r.steps.back().lives < 3) throw HostClosed("the attempt is over");
  };
  run.fly(300);
  const auto& s = run.steps;
  const auto empty = std::find_if(s.begin(), s.end(), [](const StepLog& l) { return l.condition == 1; });
  ASSERT_NE(empty, s.end());
  ASSERT_NE(empty, s.begin());
  EXPECT_EQ(empty->fuel, 86);
  EXPECT_TRUE((empty - 1)->fuel == 88 || (empty - 1)->fuel == 88.5f) << (empty - 1)->fuel;
  EXPECT_EQ(empty->condition, 1);
  int pressed = 0;
  for (auto it = empty + 1; it != s.end(); ++it) {
    EXPECT_EQ(it->fuel, 86);
    EXPECT_TRUE(it->key.empty() || it->key == "ESC") << it->key;
    if (it->key.empty()) ++pressed;
    if (it->key.empty() && it->hit == 0 && it->scene == (it - 1)->scene && (it - 1)->hit == 0) {
      EXPECT_NEAR(it->vy - (it - 1)->vy, inOrbit(run.k) ? 0.0005 : 0.001, 1e-6) << "only gravity moves the craft";
    }
  }
  EXPECT_GE(pressed, 20) << "the up arrow pressed, and not acted on";
  EXPECT_EQ(s.back().key, "ESC");
  EXPECT_EQ(s.back().lives, 2) << "Escape without fuel ends the attempt";
}

TEST(Mission, EscapeWhileFlyingAsksTheMissionFormAndSAbandonsTheGame) {
  for (const KeyCode& answer : {KeyCode{"N"}, KeyCode{"S"}}) {
    MissionRun run;
    run.exitAnswer = answer;
    int n = 0;
    run.steer = [&](const Krav&) { return ++n == 30 ? keys::kEscape : KeyCode{}; };
    run.fly(answer == "S" ? 60 : 25);
    EXPECT_EQ(run.promptQuestion, run.shippedInk(89, 86, cp850("         SAIR DO JOGO?"))) << answer;
    const auto esc = std::find_if(run.steps.begin(), run.steps.end(), [](const StepLog& l) { return l.key == "ESC"; });
    ASSERT_NE(esc, run.steps.end());
    if (answer == "N") {
      EXPECT_NE(esc + 1, run.steps.end()) << "the flight goes on";
      EXPECT_EQ(run.steps.back().lives, 3);
      EXPECT_EQ(run.steps.back().condition, 0);
    } else {
      EXPECT_EQ(esc + 1, run.steps.end()) << "the last step";
      EXPECT_EQ(esc->lives, 0);
      EXPECT_EQ(esc->condition, 2);
      EXPECT_EQ(esc->look, 6);
      EXPECT_TRUE(run.titleAfterGame) << "no records entry with 0 points; the title follows";
      EXPECT_EQ(run.read("KRAV.REC"), [] {
        std::ifstream in(fs::path(KRAV_SOURCE_DIR) / "data" / "KRAV.REC", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
      }());
    }
  }
}

TEST(Game, ThreeLossesEndTheGameAGoodScoreTakesANameAndTheTitleFollows) {
  MissionRun run;
  run.name = "VOADOR";
  const Target site4{4};  // 40 points and 5 for mission 1: more than the eighth line's 35
  LandingPilot pilot(site4);
  int losses = 0;
  run.steer = [&](const Krav& k) -> KeyCode {
    if (k.game.points == 0) return pilot(k);
    // Then three attempts lost: after a crash, Escape.
    return k.flight.craftCondition == 2 ? keys::kEscape : KeyCode{};
  };
  run.onStep = [&](MissionRun& r) {
    if (r.steps.size() > 1 && r.steps.back().lives < r.steps[r.steps.size() - 2].lives) ++losses;
  };
  const auto outcome = run.fly(400);
  EXPECT_TRUE(outcome.hostClosed);
  EXPECT_EQ(losses, 3);
  EXPECT_EQ(run.k.game.points, 45);
  EXPECT_EQ(run.k.game.livesLeft, 0);
  EXPECT_TRUE(run.titleAfterGame);
  // The new line sorted in below the 60 points of the seventh line, and the
  // file rewritten at once.
  const std::string line = recordLine("VOADOR", run.k.game.missionNumber, 2, 45);
  EXPECT_EQ(run.k.records[7], line);
  EXPECT_NE(run.read("KRAV.REC").find(line + "\r\n"), std::string::npos);
}

TEST(FlightPacing, WithTheShippedCalibrationALandingStepTakes11To17MsAndAnOrbitStep8To17) {
  MissionRun run;
  run.steer = LandingPilot(Target{1});
  run.onStep = [](MissionRun& r) {
    if (r.steps.back().points > 0) throw HostClosed("landed");
  };
  run.fly(120);
  ASSERT_GT(run.steps.back().points, 0);
  ASSERT_FLOAT_EQ(run.k.speedFactor, 100);
  // Each step from the end of the one before it in the same scene, leaving
  // out steps that opened a panel.
  double orbit = 0, landing = 0;
  int orbitSteps = 0, landingSteps = 0;
  for (std::size_t i = 1; i < run.steps.size(); ++i) {
    const StepLog& s = run.steps[i];
    if (s.scene != run.steps[i - 1].scene || s.key == "ENTER" || s.points > 0) continue;
    const double dt = s.t - run.steps[i - 1].t;
    if (s.scene == kSurfaceScene || s.scene == kUndergroundScene) landing += dt, ++landingSteps;
    else orbit += dt, ++orbitSteps;
  }
  ASSERT_GT(orbitSteps, 100);
  ASSERT_GT(landingSteps, 50);
  const double orbitMs = orbit / orbitSteps * 1000, landingMs = landing / landingSteps * 1000;
  std::printf("orbit step %.2f ms over %d steps, landing step %.2f ms over %d steps\n", orbitMs, orbitSteps,
              landingMs, landingSteps);
  EXPECT_GE(orbitMs, 8);
  EXPECT_LE(orbitMs, 17);
  EXPECT_GE(landingMs, 11);
  EXPECT_LE(landingMs, 17);
}

TEST(Soak, AThousandAttemptsWithRandomKeysInBoundedStackAndMemory) {
  // Under a sanitizer a shorter run still checks the stack; its allocator
  // says nothing about growth.
  const int wanted = test::kUnderSanitizer ? 200 : 1000;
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
  std::uintptr_t stackAt = 0;
  bool stackMoved = false;
  std::size_t heapAt100 = 0, heapAtEnd = 0;
  const auto heapInUse = [&run] {
    // What the game holds, less the host's log of every note it sounded.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd - run.host.notes().capacity() * sizeof(LoggedNote);
  };
  run.onStep = [&](MissionRun& r) {
    int here = 0;
    const auto address = reinterpret_cast<std::uintptr_t>(&here);
    if (stackAt == 0) stackAt = address;
    stackMoved = stackMoved || address != stackAt;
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
      if (attempts == 100) heapAt100 = heapInUse();
      if (attempts == wanted) {
        heapAtEnd = heapInUse();
        throw HostClosed("enough attempts");
      }
    }
    if (n > 1000) r.steps.erase(r.steps.begin(), r.steps.begin() + 500);
  };
  const auto outcome = run.fly(1e6);
  EXPECT_TRUE(outcome.hostClosed);
  EXPECT_EQ(attempts, wanted);
  EXPECT_FALSE(stackMoved) << "every step runs at the same depth of the stack";
  const auto growth = static_cast<long long>(heapAtEnd) - static_cast<long long>(heapAt100);
  std::printf("%d attempts (%d restless, %d falling, %d piloted; %d touch-downs, %d lost, %d games abandoned) in %d "
              "games, %lld steps, %.0f s of play; heap from attempt 100 to 1000: %+lld bytes\n",
              attempts, modes[0], modes[1], modes[2], touchDowns, losses, abandoned, run.gamesStarted, totalSteps,
              run.seconds(), growth);
  EXPECT_GT(touchDowns, 0);
  EXPECT_GT(losses, 0);
  EXPECT_GT(abandoned, 0);
  if (!test::kUnderSanitizer) {
    EXPECT_LT(std::llabs(growth), 64 * 1024);
  }
}


TEST(KravRunSteps, OneLinePerFlightStepWithTheKeyActedOnAndTheFlightInTheStateLine) {
  // The tool over the shipped data: a game, the briefing closed, an up
  // arrow, a state line in the flight.
  test::GameWorld w;
  for (const auto& entry : fs::directory_iterator(fs::path(KRAV_SOURCE_DIR) / "data"))
    fs::copy_file(entry.path(), w.dir / entry.path().filename(), fs::copy_options::overwrite_existing);
  w.write("script.txt", "2 key SPACE\n7 key ENTER\n10 key UP\n10.5 key x\n11 state\n");
  const fs::path steps = w.dir / "steps.jsonl", state = w.dir / "state.jsonl";
  const std::string command = std::string(KRAVTOOL_PATH) + " run --dir '" + w.dir.string() + "' --keys '" +
                              (w.dir / "script.txt").string() + "' --until 12 --steps '" + steps.string() +
                              "' --state '" + state.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(steps);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), 100u);
  EXPECT_EQ(lines[0].rfind("{\"t\":", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(",\"step\":1,\"scene\":4,\"key\":null,\"craftX\":150,\"craftY\":1,"), std::string::npos)
      << lines[0];
  for (const char* field : {"\"velocityX\":", "\"velocityY\":", "\"fuel\":285", "\"craftCondition\":0",
                            "\"craftState\":", "\"hitThisStep\":0"})
    EXPECT_NE(lines[0].find(field), std::string::npos) << field;
  EXPECT_NE(lines[1].find("\"step\":2,"), std::string::npos);
  // The up arrow is acted on once, and the "x" is no key of the flight.
  const auto up = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("\"key\":\"UP\"") != std::string::npos;
  });
  EXPECT_EQ(up, 1);
  const auto named = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("\"key\":null") == std::string::npos;
  });
  EXPECT_EQ(named, 1);
  std::ifstream st(state);
  std::string line;
  std::getline(st, line);
  for (const char* field : {"\"currentScene\":4", "\"chosenSite\":1", "\"fuel\":284", "\"stuckSteps\":",
                            "\"speedAlarmOn\":0", "\"craftRect\":{", "\"accelLevel\":[0,1,0]",
                            "\"speedLevel\":[1,1,1]", "\"mainLiftAccel\":0.2", "\"maxLiftSpeed\":2",
                            "\"livesLeft\":3", "\"targetScene\":", "\"asteroids\":[{"})
    EXPECT_NE(line.find(field), std::string::npos) << field << " in " << line;
}

}  // namespace
}  // namespace krav
