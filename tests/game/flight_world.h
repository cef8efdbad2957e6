// A game program in the middle of a flight, for tests of single steps: no
// data files, empty craft images, blank pages, SpeedFactor 0, the first
// mission's counters and thrust figures; the collision page drawn by the
// test. And the notes of a tune, to find it in what the player sounded.
#pragma once

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "game/krav.h"
#include "platform/sprite.h"
#include "tests/game/game_world.h"

namespace krav::test {

struct FlightWorld : GameWorld {
  explicit FlightWorld(float scene = kLeftOrbitScene) {
    useTestGlyphs();
    resetTurbineSettings(k);
    deriveThrustParameters(k);
    k.game = {3, 1, 0, 0, 1, 0.001f};
    k.flight.currentScene = scene;
    k.backgroundPage = static_cast<int>(scene);
    k.zone = scene == kLeftOrbitScene ? TargetZone{80, 240, 104} : TargetZone{140, 280, 160};
    // Asteroids out of the way in the top corners unless a test moves them.
    for (std::size_t i = 0; i < k.asteroids.size(); ++i)
      k.asteroids[i] = Asteroid{12 + 12 * static_cast<float>(i), 12, 0, 0, i < 3 ? 10.0f : 20.0f};
    place(150, 100);
  }
  // The craft at rest at (x, y), its previous position the same.
  void place(float x, float y, float vx = 0, float vy = 0) {
    FlightState& f = k.flight;
    f.craftX = f.prevX = x;
    f.craftY = f.prevY = y;
    f.velocityX = vx;
    f.velocityY = vy;
  }
  bool landing() const {
    return k.flight.currentScene == kSurfaceScene || k.flight.currentScene == kUndergroundScene;
  }
  FlightStep step() { return landing() ? landingStep(k) : orbitStep(k); }
  // One step with a key pressed just before it.
  FlightStep step(const KeyCode& key) {
    host.addKey(host.now(), key);
    return step();
  }
  void fillCollision(int x1, int y1, int x2, int y2, int colour) {
    p.selectPages(2, 0);
    p.drawLine(x1, y1, x2, y2, colour, LineShape::FilledBox);
    p.selectPages(0, 0);
  }
  void fill(int page, int x1, int y1, int x2, int y2, int colour) {
    p.selectPages(page, 0);
    p.drawLine(x1, y1, x2, y2, colour, LineShape::FilledBox);
    p.selectPages(0, 0);
  }
};

using Notes = std::vector<NoteEntry>;

// The entries a tune puts into the note queue, on a fresh machine.
inline Notes notesOf(std::string_view tune) {
  World w;
  w.p.playMusic(tune);
  w.p.pauseSeconds(60);
  Notes out;
  for (const LoggedNote& n : w.host.notes()) out.push_back(n.entry);
  return out;
}

inline Notes notesHeard(const HeadlessHost& host, std::size_t from = 0) {
  Notes out;
  for (std::size_t i = from; i < host.notes().size(); ++i) out.push_back(host.notes()[i].entry);
  return out;
}

// How often the tune's entries stand one after the other in what was heard.
inline int timesHeard(const Notes& heard, const Notes& tune) {
  const auto same = [](const NoteEntry& a, const NoteEntry& b) {
    return a.frequency == b.frequency && std::abs(a.seconds - b.seconds) < 1e-9;
  };
  int n = 0;
  for (auto it = heard.begin(); (it = std::search(it, heard.end(), tune.begin(), tune.end(), same)) != heard.end();
       it += static_cast<std::ptrdiff_t>(tune.size()))
    ++n;
  return n;
}

}  // namespace krav::test
