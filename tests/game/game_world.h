// A fresh game program for one test: the headless machine of tests/support
// with the game's program-wide values over it, small data files written into
// the test's folder, and helpers to run the program and look at its pages.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/krav.h"
#include "game/startup/startup.h"
#include "programs/exit_codes.h"
#include "tests/support/world.h"

namespace krav::test {

inline constexpr Nanos secondsToNanos(double s) { return static_cast<Nanos>(s * 1e9 + 0.5); }

// A picture file: 200 lines of 320 letters from letter(x, y), CR LF.
inline std::string pictureFile(const std::function<char(int, int)>& letter) {
  std::string text;
  text.reserve(200 * 322);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) text += letter(x, y);
    text += "\r\n";
  }
  return text;
}

// A letter file of 66 valid glyphs that all differ: five columns of strokes
// whose heights spell the index in base 3, then the 6-pixel advance.
inline std::string glyphFor(int index) {
  if (index == 0) return "BR6";
  std::string g;
  int n = index;
  for (int c = 0; c < 5; ++c, n /= 3) {
    const int len = 1 + n % 3;
    g += "U" + std::to_string(len) + "BD" + std::to_string(len) + "BR1";
  }
  return g + "BR1";
}
inline std::string letterFile() {
  std::string text;
  for (int i = 0; i < 66; ++i) text += glyphFor(i) + "\r\n";
  return text;
}

inline std::string recordsFile() {
  return "ANA-------- 3     4      1500\r\n"
         "BETO------  2     2       900\r\n"
         "CARLA-----  1     2       500\r\n"
         "DUDA------  1     2       400\r\n"
         "EVA-------  1     2       300\r\n"
         "FABIO-----  1     2       200\r\n"
         "GIL-------  1     2       100\r\n"
         "HELIO-----  1     2        50\r\n"
         "IARA------  1     2        10\r\n";
}

// Three pages and the end mark.
inline std::string tutorialFile() {
  return "2,nave01\r\n100,60,\"PRIMEIRA PAGINA\"\r\n100,70,LINHA DOIS\r\n"
         "1\r\nasteroides\r\n95,60,SEGUNDA PAGINA\r\n"
         "1,combustivel\r\n95,60,TERCEIRA\r\n"
         "0,final\r\n";
}

// Pictures whose colours say which file they came from; none uses colour 1
// at (87, 47), the inside corner of an open panel.
inline char titleLetter(int x, int y) { return static_cast<char>('C' + (x / 8 + y / 8) % 14); }
inline char sheetLetter(int x, int y) { return static_cast<char>('A' + (x * 7 + y * 3) % 16); }
inline char sceneLetter(int page, int x, int y) { return static_cast<char>('A' + (page * 5 + x / 10 + y / 10) % 16); }

struct GameWorld : World {
  Krav k{p};

  // Every data file the game reads, small and well formed; CLOCK.DLL holds
  // `clockCount`.
  void writeGameData(int clockCount = 0) const {
    write("CLOCK.DLL", " " + std::to_string(clockCount) + " \r\n");
    write("krav.LTR", letterFile());
    write("KRAV.REC", recordsFile());
    write("KRAV.txt", pictureFile(sheetLetter));
    write("KRAV-TIT.txt", pictureFile(titleLetter));
    const char* scenes[] = {"KRAV-PE.txt", "KRAV-LE.txt", "KRAV-LD.txt", "KRAV-PD.txt"};
    for (int page = 3; page <= 6; ++page)
      write(scenes[page - 3], pictureFile([page](int x, int y) { return sceneLetter(page, x, y); }));
    write("krav.hlp", tutorialFile());
  }

  // The glyph table of the letter file above, without reading a file.
  void useTestGlyphs() {
    for (int i = 0; i < 66; ++i) k.glyphs.glyphs[static_cast<std::size_t>(i)] = glyphFor(i);
  }

  struct Outcome {
    int status = -1;       // the exit status, if the program ended or failed
    bool hostClosed = false;  // the time limit or the key script ended the run
  };
  // Runs the whole program until it ends or virtual time reaches `seconds`.
  Outcome runProgram(double seconds) {
    host.setTimeLimit(secondsToNanos(seconds));
    Outcome o;
    const ProgramEnd end = runToEnd(p, kGameFailureScreen, [this] { runGameProgram(k); }, nullptr);
    if (end == ProgramEnd::Closed)
      o.hostClosed = true;
    else
      o.status = exitStatus(end);
    return o;
  }

  void key(double at, const KeyCode& code) { host.addKey(secondsToNanos(at), code); }

  // Calls `f` at each of the virtual times, in the middle of the run.
  void sampleAt(const std::vector<double>& times, std::function<void(double)> f) {
    std::vector<ScriptEvent> events;
    for (const double t : times) {
      ScriptEvent e;
      e.verb = ScriptEvent::Verb::State;
      e.time = secondsToNanos(t);
      events.push_back(e);
    }
    host.addScript(events);
    host.setScriptHandler([f](const ScriptEvent& e, const Frame&) {
      f(static_cast<double>(e.time) / 1e9);
    });
  }

  bool panelOpenOnScreen() const { return pixel(0, 87, 47) == 1; }

  // What start-up leaves behind, from the shipped data files: the glyphs, the
  // craft images cut from the sheet (page 1), the scene pictures on pages 3
  // to 6; page 0 active.
  void loadShippedData() {
    const std::filesystem::path shipped = std::filesystem::path(KRAV_SOURCE_DIR) / "data";
    for (const auto& entry : std::filesystem::directory_iterator(shipped))
      std::filesystem::copy_file(entry.path(), dir / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    loadGlyphTable(k);
    p.selectPages(1, 0);
    loadPicture(k, "KRAV.txt");
    p.selectPages(1, 0);
    captureCraftImages(k);
    const char* scenes[] = {"KRAV-PE.txt", "KRAV-LE.txt", "KRAV-LD.txt", "KRAV-PD.txt"};
    for (int page = 3; page <= 6; ++page) {
      p.selectPages(page, 0);
      loadPicture(k, scenes[page - 3]);
    }
    p.selectPages(0, 0);
  }
};

// The pixels of colour `colour` in the rectangle (x1, y1)-(x2, y2) of a
// page, as y * 320 + x.
inline std::vector<int> pixelsOfColour(const Page& page, int colour, int x1, int y1, int x2, int y2) {
  std::vector<int> found;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (page[static_cast<std::size_t>(y * kScreenWidth + x)] == colour) found.push_back(y * kScreenWidth + x);
  return found;
}

// What a text drawn with the test glyphs at (x, y) in colour 11 inks, on an
// empty page, within the panel's inside and the rows of its line.
inline std::vector<int> textAlone(int x, int y, std::string_view text) {
  GameWorld ref;
  ref.useTestGlyphs();
  drawText(ref.k, static_cast<float>(x), static_cast<float>(y), "C11", text);
  return pixelsOfColour(ref.p.page(0), 11, 86, y - 5, 234, y + 1);
}

// Whether two rectangles of two pages hold the same pixels.
inline bool sameRect(const Page& a, const Page& b, int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (a[static_cast<std::size_t>(y * kScreenWidth + x)] != b[static_cast<std::size_t>(y * kScreenWidth + x)])
        return false;
  return true;
}

}  // namespace krav::test
