// The main menu of the setup program: the entries of the menu row with their
// numbers and hot keys, the selection loop that polls the keyboard and keeps
// the date and time boxes up to date, and the confirmation of a choice.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "setup/krav_set.h"

namespace krav::setup {

namespace {

// The number, " - " and the entry, as written for a choice and a highlight.
std::string entryLine(const KravSet& s, int i) {
  return std::string(1, static_cast<char>('0' + i)) + " - " + s.menuItems[static_cast<std::size_t>(i - 1)];
}

int entryCount(const KravSet& s) { return static_cast<int>(s.hotKeys.size()); }

void drawEntries(KravSet& s) {
  const int n = entryCount(s);
  const WindowGeometry& w = s.currentWindow;
  for (int i = 1; i <= n; ++i) {
    s.p.locateCursor(w.top + 2 + i, w.left + 2);
    if (i == s.menuSelection) {
      // The screen background turns blue for the moment of writing.
      s.p.setColours(s.hotColour, s.selectBackColour);
      s.p.printText(entryLine(s, i), false);
      s.p.setColours(-1, s.backColour);
      continue;
    }
    s.p.setColours(s.hotColour);
    s.p.printText(std::string(1, static_cast<char>('0' + i)), false);
    s.p.setColours(s.itemColour);
    s.p.printText(" - ", false);
    const char hot = s.hotKeys[static_cast<std::size_t>(i - 1)];
    bool highlighted = false;
    for (const char c : s.menuItems[static_cast<std::size_t>(i - 1)]) {
      if (!highlighted && c == hot) {
        highlighted = true;
        s.p.setColours(s.hotColour);
        s.p.printText(std::string(1, c), false);
        s.p.setColours(s.itemColour);
      } else {
        s.p.printText(std::string(1, c), false);
      }
    }
  }
}

// The numeric value of a key: the digit of a digit key, 0 for any other.
int keyValue(const KeyCode& key) {
  const char c = key.firstCharacter();
  return key.isCharacter() && c >= '0' && c <= '9' ? c - '0' : 0;
}

}  // namespace

std::string fitMenuEntry(std::string_view entry, int width) {
  const int wanted = std::max(width - 8, 0);
  const auto dot = entry.find(kMiddleDot);
  if (dot == std::string_view::npos) {
    std::string fitted(entry.substr(0, static_cast<std::size_t>(wanted)));
    fitted.resize(static_cast<std::size_t>(wanted), ' ');
    return fitted;
  }
  // Dot leaders: the part after the first dot is aligned to the right edge
  // of the entry column, the gap filled with dots.
  const std::size_t p = dot + 1;
  const std::size_t q = entry.size() - p;
  std::string led = std::string(entry.substr(0, p)) + std::string(static_cast<std::size_t>(std::max(width, 0)), kMiddleDot);
  const int keep = width - static_cast<int>(q) - 8;
  led.resize(std::min(led.size(), static_cast<std::size_t>(std::max(keep, 0))));
  return led + std::string(entry.substr(p));
}

void drawDateTime(KravSet& s) {
  s.p.setColours(s.statusColour, s.backColour);
  const std::string time = s.p.currentTime().substr(0, 5);
  const std::string date = s.p.currentDate();  // day first: 05/03 is the 5th of March
  // The menu's poll asks for the boxes on every pass; writing the same text
  // again would change no pixel, only make the window show a new frame each
  // time, so it is written when it differs from what the boxes show.
  if (time == s.dateTimeShown.time && date == s.dateTimeShown.date) return;
  writeAt(s, 25, 33, time);
  writeAt(s, 25, 26, date);
  s.dateTimeShown = {date, time};
}

int runMenu(KravSet& s) {
  WindowGeometry& w = s.currentWindow;
  w.left = s.layout.readWhole();
  w.top = s.layout.readWhole();
  w.title = std::string(s.layout.readText());
  s.hotKeys = std::string(s.layout.readText());
  const int n = entryCount(s);
  if (n > static_cast<int>(kListRoom)) throw std::logic_error("layout table: more than 10 menu entries");
  int longest = 0;
  for (int i = 1; i <= n; ++i) {
    s.menuItems[static_cast<std::size_t>(i - 1)] = std::string(s.layout.readText());
    longest = std::max(longest, static_cast<int>(s.menuItems[static_cast<std::size_t>(i - 1)].size()));
  }
  w.width = longest + 4;
  w.height = n;
  drawWindowFrame(s);
  for (int i = 1; i <= n; ++i) {
    std::string& item = s.menuItems[static_cast<std::size_t>(i - 1)];
    item = fitMenuEntry(item, w.width);
  }

  s.menuSelection = 1;
  for (bool chosen = false; !chosen;) {
    drawEntries(s);
    for (bool redraw = false; !redraw && !chosen;) {
      // A busy poll: no pause between polls, the boxes redrawn every pass.
      KeyCode key;
      do {
        key = s.p.pollKey();
        drawDateTime(s);
      } while (key.empty());

      const auto hot = s.hotKeys.find(key.text());
      const int value = keyValue(key);
      if (hot != std::string::npos) {
        s.menuChoice = static_cast<int>(hot) + 1;
        chosen = true;
      } else if (value > 0 && value < n + 1) {
        s.menuChoice = value;
        chosen = true;
      } else if (key == keys::kUp) {
        if (--s.menuSelection < 1) s.menuSelection = n;
        redraw = true;
      } else if (key == keys::kDown) {
        if (++s.menuSelection > n) s.menuSelection = 1;
        redraw = true;
      } else if (key == keys::kEnter) {
        s.menuChoice = s.menuSelection;
        chosen = true;
      } else if (key == keys::kEscape) {
        s.menuChoice = 0;
        chosen = true;
      }
      // Any other key is ignored.
    }
  }

  // The confirmation: the chosen entry in the hot colour, the others plain.
  for (int i = 1; i <= n; ++i) {
    s.p.locateCursor(w.top + 2 + i, w.left + 2);
    s.p.setColours(i == s.menuChoice ? s.hotColour : s.itemColour);
    s.p.printText(entryLine(s, i), false);
  }
  s.p.pauseSeconds(1);  // a key ends it early and stays waiting
  eraseWindow(s);
  return s.menuChoice;
}

}  // namespace krav::setup
