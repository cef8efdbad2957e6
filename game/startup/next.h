// The hand-overs of the game program. A routine that passes control on
// returns the name of the routine that runs next, and one flat loop runs it,
// so any number of games runs in bounded stack:
//   for (Next next = startGameProgram(k); next != Next::EndProgram;) next = run(k, next);
#pragma once

namespace krav {

struct Krav;

enum class Next {
  AttractCycle,
  StartNewGame,
  PrepareNextMission,
  ContinueOrEndGame,
  StartFlight,
  EnterScene,
  EndProgram,
};

// The routine's name as the game names it ("attractCycle", ...).
const char* nextName(Next next);

// Runs the routine `next` names and returns the one that follows it.
Next run(Krav& k, Next next);

}  // namespace krav
