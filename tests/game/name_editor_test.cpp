// The name editor: every key of its table on the text, the cursor and the
// blink counter; the field and its blinking cursor on the screen; ignored
// keys that draw nothing; the four keys that end it; the insert mode that
// carries over; the pace of the blink with the shipped calibration.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "game/records/name_editor.h"
#include "platform/cp850.h"
#include "platform/sprite.h"
#include "tests/game/game_world.h"

namespace krav {
namespace {

using test::GameWorld;

// Left edge, top edge and length of the field these tests use. The box runs from x 123 to 193 (123
// + 4 + 6 x 11) and from y 100 to 109, 71 by 10 pixels. The blink test does not pass these numbers
// to enterRecord but looks for its field here, so they must agree with the place where enterRecord
// draws it.
constexpr int kX0 = 123, kY0 = 100, kLength = 11;
// An empty field is eleven blanks, not a string of no length, so the count must stay equal to
// kLength.
const std::string kBlanks(11, ' ');

// Works on bare NameField values through editKey, without a screen or a clock. The rows fix three
// rules for the blink counter: typing and moving set it to 1001, deleting sets it to 0, and
// switching the mode or ending leaves it alone.
TEST(NameEditor, KeysEditTheTextAsTheirTableSays) {
  // The start state comes first, then the keys, then the wanted state; the rows are filled by
  // position, so the order of the members matters. Cursors count from 0 to 10. In the first row
  // the 11th capital leaves the cursor on 10 instead of moving it to 11, so the L replaces the K
  // and the text ends in JL.
  const struct Row {
    const char* name;
    std::string text;
    int cursor, insertMode, blink;
    std::vector<KeyCode> keys;
    std::string wantText;
    int wantCursor, wantBlink;
    KeyEffect wantEffect;  // of the last key
    int wantInsertMode;
  } rows[] = {
      {"twelve capitals overwrite: the last place takes the 11th and then the 12th", kBlanks, 0, 0, 1,
       {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"}, "ABCDEFGHIJL", 10, 1001, KeyEffect::Edited, 0},
      {"insert before the character under the cursor", "ABC        ", 1, 1, 1, {"X"}, "AXBC       ", 2, 1001, KeyEffect::Edited, 1},
      {"insert on the last place replaces the last character", "ABCDEFGHIJK", 10, 1, 1, {"Z"}, "ABCDEFGHIJZ", 10, 1001, KeyEffect::Edited, 1},
      {"insert pushes the last character out", "ABCDEFGHIJK", 0, 1, 1, {"Z"}, "ZABCDEFGHIJ", 1, 1001, KeyEffect::Edited, 1},
      {"a typed blank is stored as #", kBlanks, 0, 0, 1, {"A", " ", "B"}, "A#B        ", 3, 1001, KeyEffect::Edited, 0},
      {"# typed as itself", kBlanks, 0, 0, 1, {"#"}, "#          ", 1, 1001, KeyEffect::Edited, 0},
      {"right arrow stops on the last place", "ABC        ", 9, 0, 5, {keys::kRight, keys::kRight, keys::kRight}, "ABC        ", 10, 1001, KeyEffect::Edited, 0},
      {"left arrow stops on the first place", "ABC        ", 1, 0, 5, {keys::kLeft, keys::kLeft}, "ABC        ", 0, 1001, KeyEffect::Edited, 0},
      {"Insert switches the mode, blink unchanged", "ABC        ", 1, 0, 500, {keys::kInsert}, "ABC        ", 1, 500, KeyEffect::Edited, 1},
      {"Insert twice: back to overwrite", "ABC        ", 1, 1, 500, {keys::kInsert, keys::kInsert}, "ABC        ", 1, 500, KeyEffect::Edited, 1},
      {"Delete closes the gap and appends a blank", "ABCDEFGHIJK", 1, 0, 1500, {keys::kDelete}, "ACDEFGHIJK ", 1, 0, KeyEffect::Edited, 0},
      {"Delete on the last place", "ABCDEFGHIJK", 10, 0, 5, {keys::kDelete}, "ABCDEFGHIJ ", 10, 0, KeyEffect::Edited, 0},
      {"Backspace removes the character left of the cursor", "ABCDEFGHIJK", 2, 0, 1500, {keys::kBackspace}, "ACDEFGHIJK ", 1, 0, KeyEffect::Edited, 0},
      {"Backspace on the first place removes the one under it", "ABC        ", 0, 0, 5, {keys::kBackspace}, "BC         ", 0, 0, KeyEffect::Edited, 0},
      {"Home", "ABC        ", 7, 0, 5, {keys::kHome}, "ABC        ", 0, 1001, KeyEffect::Edited, 0},
      {"End on a full text: the last place", "ABCDEFGHIJK", 0, 0, 5, {keys::kEnd}, "ABCDEFGHIJK", 10, 1001, KeyEffect::Edited, 0},
      {"End on an empty text: the first place", kBlanks, 5, 0, 5, {keys::kEnd}, kBlanks, 0, 1001, KeyEffect::Edited, 0},
      {"End after the last character that is not a blank", "AB  C      ", 0, 0, 5, {keys::kEnd}, "AB  C      ", 5, 1001, KeyEffect::Edited, 0},
      {"Escape ends", "AB         ", 1, 0, 5, {keys::kEscape}, "AB         ", 1, 5, KeyEffect::Finished, 0},
      {"Enter ends", "AB         ", 1, 0, 5, {keys::kEnter}, "AB         ", 1, 5, KeyEffect::Finished, 0},
      {"up arrow ends", "AB         ", 1, 0, 5, {keys::kUp}, "AB         ", 1, 5, KeyEffect::Finished, 0},
      {"down arrow ends", "AB         ", 1, 0, 5, {keys::kDown}, "AB         ", 1, 5, KeyEffect::Finished, 0},
  };
  for (const Row& r : rows) {
    NameField f{r.text, r.cursor, r.blink};
    // The insert mode is not part of the field: editKey changes this variable in place, and the
    // rows are constant, so it needs a copy.
    int insertMode = r.insertMode;
    KeyEffect effect = KeyEffect::Ignored;
    for (const KeyCode& key : r.keys) {
      // Only the effect of the last key is kept for the comparison below. The length is checked
      // inside the loop, so that a key that lengthens the text cannot be hidden by a later one
      // that shortens it.
      effect = editKey(f, insertMode, key);
      EXPECT_EQ(f.text.size(), 11u) << r.name << ": the length never changes";
    }
    EXPECT_EQ(f.text, r.wantText) << r.name;
    EXPECT_EQ(f.cursor, r.wantCursor) << r.name;
    EXPECT_EQ(f.blink, r.wantBlink) << r.name;
    EXPECT_EQ(effect, r.wantEffect) << r.name;
    EXPECT_EQ(insertMode, r.wantInsertMode) << r.name;
  }
}

TEST(NameEditor, KeysThatAreNoNameCharacterChangeNothing) {
  // The list is more than what lies outside the edges checked at the end: the full stop, the comma
  // and the quotation mark lie between '!' and '/', which are both accepted characters, and the
  // digits lie between '/' and ':'. editKey has to refuse them all the same.
  const KeyCode ignored[] = {"a", "z", "0", "5", "9", ".", ",", "\"", "[", "~", "\t", "\x1f", "\x7f",
                             KeyCode(cp850("É")[0]), KeyCode(cp850("Ç")[0]), keys::kPageUp,
                             keys::function(1), KeyCode::extended('M' + 1), KeyCode('\0')};
  for (const int insertMode : {0, 1}) {
    for (const KeyCode& key : ignored) {
      // A new field for each key, so one wrong edit cannot spoil the checks of the next. The blink
      // of 777 is neither 0 nor 1001, so either of the editor's resets would show.
      NameField f{"AB         ", 1, 777};
      int mode = insertMode;
      // The cast to unsigned char keeps codes above 127 from printing as negative numbers; the
      // cast to int makes the stream print a number instead of the character.
      EXPECT_EQ(editKey(f, mode, key), KeyEffect::Ignored) << "key code " << static_cast<int>(static_cast<unsigned char>(key.lastCharacter()));
      EXPECT_EQ(f.text, "AB         ");
      EXPECT_EQ(f.cursor, 1);
      EXPECT_EQ(f.blink, 777);
    }
  }
  // The edges of the accepted range.
  for (const char c : {' ', '!', '/', ':', '@', 'A', 'Z'}) EXPECT_TRUE(acceptedCharacter(static_cast<unsigned char>(c))) << c;
  // 31 is the code just below the blank and 91 the one just above 'Z'; 97 is 'a'. 0xC7 stands for
  // the upper half of the code page, where a signed char would turn negative.
  for (const int c : {31, 91, 97, 0xC7}) EXPECT_FALSE(acceptedCharacter(static_cast<unsigned char>(c))) << c;
}

// The field as the editor draws it without a cursor, on an empty page.
Page fieldAlone(std::string_view colourPrefix, std::string_view text) {
  // The expected picture is drawn in a world of its own, so the page under test is not touched.
  // The page is returned by value because this world ends with the function.
  GameWorld ref;
  ref.useTestGlyphs();
  // Clearing the whole box to colour 0 comes before the text, which would otherwise be wiped out.
  // The text starts 2 pixels inside the box and takes 6 pixels a character, the same figures
  // cursorLook uses to find a cell.
  ref.p.drawLine(kX0, kY0, kX0 + 4 + 6 * kLength, kY0 + 9, 0, LineShape::FilledBox);
  drawText(ref.k, kX0 + 2, kY0 + 7, colourPrefix, text);
  return ref.p.page(0);
}

// How the field box of page 0 differs from the plain field: "plain" when
// equal, "inverted" when the cursor cell shows 15 - plain and the rest is
// equal, "other" otherwise.
std::string cursorLook(const Page& shown, const Page& plain, int cursor, int insertMode) {
  // Cursor 2 gives the columns 137 to 142. The rows are 102 to 108 when overwriting and 105 to 108
  // when inserting, so the insert cursor is the lower part of the same cell. The last place,
  // cursor 10, ends at column 190, still inside the box.
  const int cx1 = kX0 + 2 + 6 * cursor, cx2 = cx1 + 5, cy1 = kY0 + (insertMode ? 5 : 2), cy2 = kY0 + 8;
  bool same = true, inverted = true;
  for (int y = kY0; y <= kY0 + 9; ++y) {
    for (int x = kX0; x <= kX0 + 4 + 6 * kLength; ++x) {
      const auto i = static_cast<std::size_t>(y * kScreenWidth + x);
      const bool inCell = x >= cx1 && x <= cx2 && y >= cy1 && y <= cy2;
      same = same && shown[i] == plain[i];
      // Inverting turns the ground from 0 to 15 and text of colour 14 to 1. No whole number equals
      // 15 minus itself, so a field can never count as plain and inverted at once.
      inverted = inverted && shown[i] == (inCell ? 15 - plain[i] : plain[i]);
    }
  }
  return same ? "plain" : inverted ? "inverted" : "other";
}

// The samples are taken while editLine runs, so keys and samples must be set up before the call.
// "AB" leaves the cursor on 2, the left arrow takes it to 1, and Delete then removes the B. Each
// sample falls 0.05 s after its key, before the blink has had time to change the look by itself.
TEST(NameEditor, TheCursorShowsInvertedAfterAMoveAndPlainAfterADeleteInTheCellOfItsMode) {
  for (const int insertMode : {0, 1}) {
    GameWorld w;
    w.useTestGlyphs();
    w.k.insertMode = insertMode;
    w.host.setTimeLimit(test::secondsToNanos(5));
    w.host.addText(test::secondsToNanos(0.10), "AB");
    w.key(0.30, keys::kLeft);
    w.key(0.50, keys::kDelete);
    w.key(0.70, keys::kEnter);
    std::vector<std::string> looks;
    // Shortly after each key, and once before the first.
    w.sampleAt({0.05, 0.15, 0.35, 0.55}, [&](double t) {
      const Page& shown = w.p.page(0);
      // The time of the sample selects the text and cursor to expect. The field is in c14 while it
      // is being edited; c15 comes only at the end.
      if (t < 0.1) looks.push_back(cursorLook(shown, fieldAlone("c14", kBlanks), 0, insertMode));
      else if (t < 0.3) looks.push_back(cursorLook(shown, fieldAlone("c14", "AB         "), 2, insertMode));
      else if (t < 0.5) looks.push_back(cursorLook(shown, fieldAlone("c14", "AB         "), 1, insertMode));
      else looks.push_back(cursorLook(shown, fieldAlone("c14", "A          "), 1, insertMode));
    });
    EXPECT_EQ(editLine(w.k, kX0, kY0, kLength, kBlanks), "A          ");
    EXPECT_EQ(looks, (std::vector<std::string>{"plain", "inverted", "inverted", "plain"})) << "insertMode " << insertMode;
  }
}

TEST(NameEditor, EditingEndsWithTheFieldInColour15AndNothingDrawnOutsideIt) {
  for (const KeyCode& end : {keys::kEscape, keys::kEnter, keys::kUp, keys::kDown}) {
    GameWorld w;
    w.useTestGlyphs();
    // Colour 1 is not used by the finished field, so a pixel drawn outside the box can be told
    // from the ground.
    w.p.drawLine(0, 0, 319, 199, 1, LineShape::FilledBox);
    w.host.setTimeLimit(test::secondsToNanos(5));
    w.host.addText(test::secondsToNanos(0.1), "A B");
    w.key(0.2, end);
    EXPECT_EQ(editLine(w.k, kX0, kY0, kLength, kBlanks), "A#B        ");
    const Page finished = fieldAlone("c15", "A#B        ");
    EXPECT_TRUE(test::sameRect(w.p.page(0), finished, kX0, kY0, kX0 + 70, kY0 + 9)) << "the field in c15, no cursor";
    // Of 64000 pixels, 63290 must still have colour 1: the page less the 71 x 10 of the box.
    EXPECT_EQ(test::pixelsOfColour(w.p.page(0), 1, 0, 0, 319, 199).size(), kPagePixels - 71 * 10)
        << "everything outside the field box stays as it was";
    EXPECT_TRUE(finished == fieldAlone("c15", "A#B")) << "the blanks draw nothing";
    // Guards the comparison above: if the # had an empty glyph, a field that showed a blank in its
    // place would match as well.
    EXPECT_FALSE(finished == fieldAlone("c15", "A B")) << "the # shows";
  }
}

// A redraw clears the whole box, so a pixel planted in it tells whether one took place. "B" and
// Home are there as the counter-check: after them the mark must be gone.
TEST(NameEditor, IgnoredKeysDoNotRedrawTheField) {
  const struct {
    KeyCode key;
    bool redrawn;
  } rows[] = {{"a", false}, {"7", false}, {".", false}, {",", false}, {"\"", false}, {keys::kPageDown, false}, {"B", true}, {keys::kHome, true}};
  for (const auto& r : rows) {
    GameWorld w;
    w.useTestGlyphs();
    w.host.setTimeLimit(test::secondsToNanos(5));
    w.key(0.10, "A");
    w.key(0.30, r.key);
    w.key(0.50, keys::kEnter);
    // A mark in the field box, far from the cursor, before the key comes.
    constexpr int kMarkX = kX0 + 69, kMarkY = kY0 + 1;
    bool markAfterKey = false;
    w.sampleAt({0.20, 0.40}, [&](double t) {
      // The mark at x 192, y 101 lies right of the last character cell, which ends at 190, and
      // above the cursor cell, which starts at 102. Neither text nor the blinking cursor can touch
      // it, only the clearing of the box.
      if (t < 0.3) w.p.pageForEditing(0)[kMarkY * kScreenWidth + kMarkX] = 13;
      else markAfterKey = w.pixel(0, kMarkX, kMarkY) == 13;
    });
    editLine(w.k, kX0, kY0, kLength, kBlanks);
    EXPECT_EQ(markAfterKey, !r.redrawn) << "key code " << static_cast<int>(static_cast<unsigned char>(r.key.lastCharacter()));
  }
}

// The mode lives in Krav and not in the field, so it outlasts editLine. Both entries start on the
// first place with a text of three characters that comes back filled up to eleven. Had the mode
// gone back to overwriting, the second result would start with BYZ. The second pair of keys comes
// 0.8 s after the first Enter, so that it reaches the second call.
TEST(NameEditor, InsertModeCarriesOverToTheNextEntry) {
  GameWorld w;
  w.useTestGlyphs();
  w.host.setTimeLimit(test::secondsToNanos(5));
  w.key(0.1, keys::kInsert);
  w.key(0.2, "A");
  w.key(0.3, keys::kEnter);
  w.key(1.1, "B");
  w.key(1.2, keys::kEscape);
  EXPECT_EQ(editLine(w.k, kX0, kY0, kLength, "XYZ"), "AXYZ       ");
  EXPECT_EQ(w.k.insertMode, 1);
  EXPECT_EQ(editLine(w.k, kX0, kY0, kLength, "XYZ"), "BXYZ       ") << "still inserting";
}

// A headless host that notes, for every frame it shows while the name field's
// box is drawn, whether the cursor cell on the first place of the untouched
// field is plain (all colour 0) or inverted (all colour 15).
class CursorWatchingHost final : public Host {
 public:
  // The top row of the cursor cell, chosen as in cursorLook: 105 when inserting, 102 when
  // overwriting.
  explicit CursorWatchingHost(int insertMode) : top_(kY0 + (insertMode ? 5 : 2)) {}
  struct Shown {
    double seconds;
    char look;  // 'p' plain, 'i' inverted, '?' anything else
  };
  // Does the real work of the host: the calls are passed on to it, and the test sets keys and the
  // time limit on it directly.
  HeadlessHost inner;
  std::vector<Shown> frames;

  Nanos now() override { return inner.now(); }
  void waitUntil(Nanos deadline, HostSink& sink) override { inner.waitUntil(deadline, sink); }
  void present(const Frame& frame) override {
    const auto at = [&](int x, int y) { return frame.pixels[y * kScreenWidth + x]; };
    // Two points of colour 9 outside the field show that the surrounding box is there. Without
    // this condition, frames from before the panel is ready would be taken for looks of the
    // cursor.
    if (at(100, 99) == 9 && at(219, 111) == 9) {
      // cells counts pixels: 6 x 7 = 42 when overwriting, 6 x 4 = 24 when inserting. A look is
      // accepted only when the whole count has one colour, so a half-drawn cell becomes '?'.
      int zero = 0, white = 0, cells = 0;
      for (int y = top_; y <= kY0 + 8; ++y)
        for (int x = kX0 + 2; x <= kX0 + 7; ++x, ++cells) {
          zero += at(x, y) == 0;
          white += at(x, y) == 15;
        }
      frames.push_back({static_cast<double>(inner.now()) / 1e9, zero == cells ? 'p' : white == cells ? 'i' : '?'});
    }
    inner.present(frame);
  }
  void attachAudio(NoteQueue& queue) override { inner.attachAudio(queue); }
  void detachAudio(const NoteQueue& queue) override { inner.detachAudio(queue); }
  void notesQueued() override { inner.notesQueued(); }
  LocalDateTime localDateTime() override { return inner.localDateTime(); }

 private:
  int top_;
};

TEST(NameEditor, TheCursorBlinksAtAVisiblePaceWithTheShippedCalibration) {
  std::ifstream in(std::filesystem::path(KRAV_SOURCE_DIR) / "data" / "CLOCK.DLL", std::ios::binary);
  ASSERT_TRUE(in) << "the shipped CLOCK.DLL";
  const std::string shippedClock(std::istreambuf_iterator<char>(in), {});
  for (const int insertMode : {0, 1}) {
    // Only the directory of this world is used. The platform and the game are built anew below,
    // because they have to run on the watching host.
    GameWorld files;
    files.write("CLOCK.DLL", shippedClock);
    files.write("KRAV.REC", test::recordsFile());
    CursorWatchingHost host(insertMode);
    Platform p(host, PlatformOptions{files.dir, true});
    p.setDisplayMode();
    Krav k(p);
    p.openInput("CLOCK.DLL");
    // The file holds the factor times 100: 10000 gives 100. The bounds at the end are meant for
    // this pace, hence the assertion that follows.
    k.speedFactor = p.readNumber() / 100;
    p.closeFile();
    ASSERT_FLOAT_EQ(k.speedFactor, 100);
    for (int i = 0; i < 66; ++i) k.glyphs.glyphs[static_cast<std::size_t>(i)] = test::glyphFor(i);
    loadRecordsTable(k);
    k.backgroundPage = 2;
    k.insertMode = insertMode;
    k.game.points = 5000;
    // The panel opens in about a second; then the cursor blinks untouched.
    constexpr double kEnterAt = 4.5;
    host.inner.addKey(test::secondsToNanos(kEnterAt), keys::kEnter);
    host.inner.setTimeLimit(test::secondsToNanos(20));
    enterRecord(k);

    // Whole phases: from one change of look to the next while editing (the
    // first look seen began with the box, not with a change).
    std::vector<double> plain, inverted;
    // Negative as long as no change of look has been seen, that is, while the start of a whole
    // phase is unknown. With plain from 1.00 s, inverted from 1.25, plain from 1.50 and inverted
    // from 1.75, the first phase is dropped, then 0.25 s goes to inverted and 0.25 s to plain.
    double since = -1;
    char look = 0;
    for (const auto& f : host.frames) {
      // Enter ends the editing here, so later frames no longer show a blinking cursor, and the
      // phase it cuts short is not counted.
      if (f.seconds >= kEnterAt) break;
      if (f.look == look) continue;
      ASSERT_NE(f.look, '?') << "at " << f.seconds << " s the cell is neither plain nor inverted";
      // look still names the phase that has just ended, so the duration must be stored before
      // since and look are updated.
      if (since >= 0) (look == 'p' ? plain : inverted).push_back(f.seconds - since);
      since = look != 0 ? f.seconds : -1;
      look = f.look;
    }
    // Two phases of each look show that the blink repeats, and the printout below needs at least
    // one of each for front().
    ASSERT_GE(plain.size(), 2u) << "insertMode " << insertMode;
    ASSERT_GE(inverted.size(), 2u) << "insertMode " << insertMode;
    for (const auto* phases : {&plain, &inverted})
      for (const double d : *phases) {
        EXPECT_GE(d, 0.15) << "insertMode " << insertMode;
        EXPECT_LE(d, 0.4) << "insertMode " << insertMode;
      }
    std::printf("cursor blink, insertMode %d: plain %.3f s, inverted %.3f s (%zu and %zu whole phases seen)\n",
                insertMode, plain.front(), inverted.front(), plain.size(), inverted.size());
  }
}

}  // namespace
}  // namespace krav
