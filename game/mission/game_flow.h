// A game as a chain of attempts: the counters, the mission, and the routines
// that hand over from one to the next (startNewGame, prepareNextMission,
// continueOrEndGame, startFlight, enterScene). Each returns the routine that
// runs next; none calls the next one itself.
#pragma once

#include "game/startup/next.h"

namespace krav {

struct Krav;

// The game's counters; whole values in single precision.
struct GameState {
  float livesLeft = 0;
  float missionNumber = 0;
  float points = 0;
  float milestonePoints = 0;
  float gravityLevel = 0;
  float gravityStep = 0;
};

// The target of the current mission; kept across games.
struct Mission {
  float targetSite = 0;   // 1 to 5
  float targetScene = 0;  // 3 surface, 6 underground
  float pending = 0;      // 1 while not accomplished
};

Next startNewGame(Krav& k);
Next prepareNextMission(Krav& k);
Next continueOrEndGame(Krav& k);
Next startFlight(Krav& k);
Next enterScene(Krav& k);

}  // namespace krav
