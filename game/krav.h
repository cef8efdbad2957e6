// The game program's program-wide values, grouped as the game groups them,
// with the platform they run on. Routines are free functions over Krav&.
#pragma once

#include <functional>

#include "game/lettering/lettering.h"
#include "game/mission/craft_images.h"
#include "game/mission/flight.h"
#include "game/mission/game_flow.h"
#include "game/mission/turbines.h"
#include "game/records/records.h"
#include "platform/platform.h"
#include "platform/sprite.h"

namespace krav {

struct Krav {
  explicit Krav(Platform& platform) : p(platform) {}
  Platform& p;
  GlyphTable glyphs;
  RecordsTable records;
  // The name editor's mode, 0 overwrite or 1 insert; kept from one records
  // entry to the next for the whole run.
  int insertMode = 0;

  // Start-up and attract cycle.
  float speedFactor = 0;  // SpeedFactor: CLOCK.DLL's number / 100; scales every busy wait
  int attractIndex = 0;   // the attract cycle's next screen, minus 1 (-1 to 4)
  int backgroundPage = 0;  // the page with the clean picture of what the screen shows

  // The mission.
  GameState game;
  Mission mission;
  TurbineSettings turbines;
  ThrustParameters thrust;
  int craftState = 0;  // the craft's look 0 to 6; kAttractCraftState while the attract cycle asks to leave
  int selectedTurbine = 0;  // the turbine the turbine screen edits, 0 to 2
  CraftImages images;

  // The flight.
  FlightState flight;
  std::array<Asteroid, 5> asteroids;  // asteroids 1 to 5 are [0] to [4]
  std::array<SpriteImage, 5> asteroidBackground;
  TargetZone zone;
  std::string_view siteOutline;  // the chosen landing site's outline, redrawn every step
  SpriteImage scratchImage;  // every copy of a rectangle from page to page goes through it

  // Tools that follow a flight (kravtool run --steps): told at the end of
  // every flight step, with the key the step acted on (nullptr for none).
  std::function<void(const Krav&, const char* key)> stepSink;
};

}  // namespace krav
