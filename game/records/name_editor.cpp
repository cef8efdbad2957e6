// The name editor: the key table in the order its keys are tested, the field
// drawn anew after every handled key, and the wait loop whose counted polls
// make the cursor blink.
#include "game/records/name_editor.h"

#include <algorithm>
#include <array>

#include "game/krav.h"
#include "platform/sprite.h"

namespace krav {

namespace {

enum class EditKey { Right, Left, Insert, Delete, Backspace, Home, End, Escape, Enter, Up, Down };

struct EditKeyRow {
  KeyCode code;
  EditKey key;
};

// Tested in this order; a key that is none of them is a typed character.
constexpr std::array<EditKeyRow, 11> kEditKeys = {{
    {keys::kRight, EditKey::Right},
    {keys::kLeft, EditKey::Left},
    {keys::kInsert, EditKey::Insert},
    {keys::kDelete, EditKey::Delete},
    {keys::kBackspace, EditKey::Backspace},
    {keys::kHome, EditKey::Home},
    {keys::kEnd, EditKey::End},
    {keys::kEscape, EditKey::Escape},
    {keys::kEnter, EditKey::Enter},
    {keys::kUp, EditKey::Up},
    {keys::kDown, EditKey::Down},
}};

constexpr char kStoredBlank = '#';

// Field geometry relative to the origin.
constexpr int kTextDx = 2, kTextDy = 7;
constexpr int kCellTopOverwrite = 2, kCellTopInsert = 5, kCellBottom = 8, kCellWidth = 6;

int lastPlace(const NameField& f) { return static_cast<int>(f.text.size()) - 1; }

// Removes the character at `at`; the rest moves one place left and a blank
// takes the freed place at the end.
void removeAt(NameField& f, int at) {
  f.text.erase(static_cast<std::size_t>(at), 1);
  f.text.push_back(' ');
}

void drawField(Krav& k, int x0, int y0, int maxLength, std::string_view colourPrefix, const std::string& text) {
  k.p.drawLine(x0, y0, x0 + 4 + kGlyphAdvance * maxLength, y0 + 9, 0, LineShape::FilledBox);
  drawText(k, static_cast<float>(x0 + kTextDx), static_cast<float>(y0 + kTextDy), colourPrefix, text);
}

}  // namespace

bool acceptedCharacter(unsigned char c) {
  if (c < ' ' || c > 'Z') return false;
  if (c >= '0' && c <= '9') return false;
  return c != '.' && c != ',' && c != '"';
}

KeyEffect editKey(NameField& f, int& insertMode, const KeyCode& key) {
  const auto row = std::find_if(kEditKeys.begin(), kEditKeys.end(), [&](const EditKeyRow& r) { return r.code == key; });
  if (row != kEditKeys.end()) {
    switch (row->key) {
      case EditKey::Right:
        f.cursor = std::min(f.cursor + 1, lastPlace(f));
        f.blink = kBlinkShowInverted;
        break;
      case EditKey::Left:
        f.cursor = std::max(f.cursor - 1, 0);
        f.blink = kBlinkShowInverted;
        break;
      case EditKey::Insert:
        insertMode = insertMode == 0 ? 1 : 0;
        break;
      case EditKey::Delete:
        removeAt(f, f.cursor);
        f.blink = kBlinkShowPlain;
        break;
      case EditKey::Backspace:
        // On the first place it removes the character under the cursor.
        removeAt(f, f.cursor > 0 ? f.cursor - 1 : 0);
        f.cursor = std::max(f.cursor - 1, 0);
        f.blink = kBlinkShowPlain;
        break;
      case EditKey::Home:
        f.cursor = 0;
        f.blink = kBlinkShowInverted;
        break;
      case EditKey::End: {
        const std::size_t used = f.text.find_last_not_of(' ');
        const int length = used == std::string::npos ? 0 : static_cast<int>(used) + 1;
        f.cursor = std::min(length, lastPlace(f));
        f.blink = kBlinkShowInverted;
        break;
      }
      case EditKey::Escape:
      case EditKey::Enter:
      case EditKey::Up:
      case EditKey::Down:
        return KeyEffect::Finished;
    }
    return KeyEffect::Edited;
  }
  // Only a one-character key can be typed; other extended keys are ignored.
  if (!key.isCharacter() || !acceptedCharacter(static_cast<unsigned char>(key.firstCharacter())))
    return KeyEffect::Ignored;
  const char c = key == keys::kSpace ? kStoredBlank : key.firstCharacter();
  const auto at = static_cast<std::size_t>(f.cursor);
  if (insertMode != 0) {
    f.text.insert(at, 1, c);
    f.text.pop_back();  // cut back to the maximum length: the last character is lost
  } else {
    f.text[at] = c;
  }
  f.cursor = std::min(f.cursor + 1, lastPlace(f));
  f.blink = kBlinkShowInverted;
  return KeyEffect::Edited;
}

std::string editLine(Krav& k, int x0, int y0, int maxLength, std::string_view text) {
  Platform& p = k.p;
  maxLength = std::max(maxLength, 1);  // the cursor needs one place to stand on
  NameField f;
  f.text = std::string(text.substr(0, static_cast<std::size_t>(maxLength)));
  f.text.resize(static_cast<std::size_t>(maxLength), ' ');
  SpriteImage cursorImage;

  for (;;) {
    // Redraw, and keep the cursor cell of the current mode as it looks plain.
    drawField(k, x0, y0, maxLength, "c14", f.text);
    const int cellX = x0 + kTextDx + kCellWidth * f.cursor;
    const int cellY = y0 + (k.insertMode != 0 ? kCellTopInsert : kCellTopOverwrite);
    p.captureImage(cellX, cellY, cellX + kCellWidth - 1, y0 + kCellBottom, cursorImage);

    KeyEffect effect = KeyEffect::Ignored;
    while (effect == KeyEffect::Ignored) {
      KeyCode key;
      while (key.empty()) {
        key = p.pollKey();
        p.putImage(cellX, cellY, cursorImage, f.blink > kBlinkInverted ? PutAction::PRESET : PutAction::PSET);
        f.blink = (f.blink + 1) % kBlinkPeriod;
        p.charge(kWaitPassWork);
      }
      effect = editKey(f, k.insertMode, key);
    }
    if (effect == KeyEffect::Finished) break;
  }

  drawField(k, x0, y0, maxLength, "c15", f.text);
  return f.text;
}

}  // namespace krav
