// The chain of a game: a new game, the next mission, the next attempt or the
// end of the game and the way back to the attract cycle.
#include "game/mission/game_flow.h"

#include "game/krav.h"
#include "game/mission/turbines.h"
#include "game/records/records.h"
#include "platform/numbers.h"

namespace krav {

Next startNewGame(Krav& k) {
  resetTurbineSettings(k);
  k.game.livesLeft = 3;
  k.game.missionNumber = 0;
  k.game.points = 0;
  k.game.milestonePoints = 0;
  k.game.gravityLevel = 0;
  return Next::PrepareNextMission;
}

Next prepareNextMission(Krav& k) {
  if (k.mission.pending == 0) {
    k.game.missionNumber += 1;
    k.mission.targetSite = static_cast<float>(basicInt(k.p.randomNumber() * 5) + 1);
    k.mission.targetScene = static_cast<float>(basicInt(k.p.randomNumber() * 2) * 3 + 3);
    k.mission.pending = 1;
  }
  k.game.gravityLevel += 1;
  k.game.gravityStep = k.game.gravityLevel / 1000;
  return Next::ContinueOrEndGame;
}

Next continueOrEndGame(Krav& k) {
  if (k.game.livesLeft != 0) return Next::StartFlight;
  if (k.game.points > recordPoints(k.records[7])) enterRecord(k);
  k.attractIndex = 0;
  return Next::AttractCycle;
}

}  // namespace krav
