// Turbine settings and the thrust figures the flight uses. Speeds are pixels
// per step, accelerations pixels per step per step, at landing-scene scale.
#include "game/mission/turbines.h"

#include "game/krav.h"

namespace krav {

void resetTurbineSettings(Krav& k) {
  k.turbines.accelLevel = {0, 1, 0};
  k.turbines.speedLevel = {1, 1, 1};
}

void deriveThrustParameters(Krav& k) {
  const TurbineSettings& t = k.turbines;
  ThrustParameters& f = k.thrust;
  f.maxSideSpeed = t.speedLevel[0] + 1;
  f.sideAccel = (t.accelLevel[0] + 1) / 10;
  f.maxLiftSpeed = t.speedLevel[1] + 1;
  f.mainLiftAccel = (t.accelLevel[1] + 1) / 10;
  f.fineLiftAccel = (t.accelLevel[2] + 1) / 10;
}

}  // namespace krav
