// Lost attempts in whole games with the shipped data files: a crash with its
// bounce, explosion and stuck count, Escape after a crash, the fuel running
// out, Escape while flying and the abandoned game, and three losses with the
// records entry and the title after them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/failure.h"
#include "tests/game/mission_run.h"

namespace krav::test {
namespace {

namespace fs = std::filesystem;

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

}  // namespace
}  // namespace krav::test
