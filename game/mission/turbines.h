// The three turbines' settings and the five thrust figures of the flight
// derived from them.
#pragma once

#include <array>
#include <string_view>

namespace krav {

struct Krav;

// Turbine 0: the side turbines (left and right arrows); 1: the main lift
// turbine (up arrow); 2: the fine lift turbine (down arrow).
struct TurbineSettings {
  std::array<float, 3> accelLevel{};
  std::array<float, 3> speedLevel{};
};

// Outlines of each turbine in red on the turbine screen's craft picture.
inline constexpr std::array<std::string_view, 3> kTurbineHighlight = {
    "C12Bm91,112BM-1,-32U10R11D10L11BR61U10L11D10R11BM-11,-5L39R30U7R23D6R4",
    "C12Bm91,112BM+23,-14R13U8L13D8BM+7,-8U7R32U3R5",
    "C12Bm91,112BM+23,-14R13U8L13D8BR7D4R33U16R4",
};

struct ThrustParameters {
  float maxSideSpeed = 0;
  float sideAccel = 0;
  float maxLiftSpeed = 0;
  float mainLiftAccel = 0;
  float fineLiftAccel = 0;
};

// The settings every new game starts from.
void resetTurbineSettings(Krav& k);
// The thrust figures from the current settings; called when a panel closes.
void deriveThrustParameters(Krav& k);

}  // namespace krav
