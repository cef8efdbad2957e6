// Reading key scripts.
#include <gtest/gtest.h>

#include "host/headless/key_script.h"
#include "platform/key_code.h"
#include "tests/support/world.h"

namespace krav {
namespace {

// Twelve lines give ten events, because the comment and the empty line make none. The hold verb
// has its own test below.
TEST(KeyScript, EveryVerb) {
  std::string error;
  const auto events = parseKeyScript(
      "# a comment\n"
      "0.5 key SPACE\r\n"
      "1 key DOWN x3 every 0.25\n"
      "\n"
      "2 key s\n"
      "2.5 press SHIFT\n"
      "3 text ANA MARIA\n"
      "4 shot title.png\n"
      "4 state\n"
      "5 key F10\n"
      "6 key ç\n"
      "9 quit\n",
      error);
  ASSERT_TRUE(events) << error;
  ASSERT_EQ(events->size(), 10u);
  const auto& e = *events;
  EXPECT_EQ(e[0].time, kSecond / 2);
  // This line ends in \r\n. A carriage return left on the name would make it an unknown key.
  EXPECT_EQ(e[0].key, " ");
  EXPECT_EQ(e[1].key, keys::kDown);
  // The line stays one event that carries its count and spacing; the host makes the three presses
  // from it.
  EXPECT_EQ(e[1].count, 3);
  EXPECT_EQ(e[1].every, kSecond / 4);
  EXPECT_EQ(e[2].key, "s");
  EXPECT_EQ(e[3].verb, ScriptEvent::Verb::Press);
  // The text is the rest of the line, so its inner space belongs to it.
  EXPECT_EQ(e[4].text, "ANA MARIA");
  EXPECT_EQ(e[5].verb, ScriptEvent::Verb::Shot);
  EXPECT_EQ(e[5].text, "title.png");
  EXPECT_EQ(e[6].verb, ScriptEvent::Verb::State);
  EXPECT_EQ(e[7].key, KeyCode::extended('D'));
  // A letter outside ASCII must arrive as the one byte that the PC's code page 437 gives it, not
  // as its UTF-8 bytes.
  EXPECT_EQ(e[8].key, "\x87");
  EXPECT_EQ(e[9].verb, ScriptEvent::Verb::Quit);
}

TEST(KeyScript, BadLinesNameTheirNumber) {
  const struct {
    const char* script;
    // The limit applies to the last press, not just to the line's own time: 9999999 x3 every 1
    // ends at 10000001. For x100000 every 10000000 the last press would fall near 10^21
    // nanoseconds, more than a signed 64-bit number holds, so the refusal must not depend on a
    // product that has already overflowed.
    const char* error;
  } cases[] = {
      {"x key SPACE", "line 1: bad time 'x'"},
      {"1 key\n", "line 1: key needs a name"},
      {"1 key SPACE\n2 key NOPE", "line 2: unknown key 'NOPE'"},
      {"1 key UP x0", "line 1: bad count 'x0'"},
      {"1 jump", "line 1: unknown verb 'jump'"},
      {"1 shot a.gif", "line 1: shot writes NAME.png or NAME.txt"},
      {"-1 key UP", "line 1: bad time '-1'"},
      {"1 key UP x100000 every 10000000", "line 1: the presses run past 10000000 seconds"},
      {"9999999 key UP x3 every 1", "line 1: the presses run past 10000000 seconds"},
      {"1 key UP x99999999999999999999", "line 1: bad count 'x99999999999999999999'"},
      {"1 key F99999999999", "line 1: unknown key 'F99999999999'"},
      {"1e300 key UP", "line 1: bad time '1e300'"},
      {"1 hold UP 601", "line 1: a key is held for 600 seconds at most"},
      {"9999999.5 hold UP 1", "line 1: the presses run past 10000000 seconds"},
      {"1 shot ../title.png", "line 1: a shot's name is a bare file name"},
      {"1 shot /tmp/title.png", "line 1: a shot's name is a bare file name"},
  };
  for (const auto& c : cases) {
    // A new string for each case, so that a message left from the case before cannot match.
    std::string error;
    EXPECT_FALSE(parseKeyScript(c.script, error)) << c.script;
    EXPECT_EQ(error, c.error);
  }
}

// A held key gives the presses of the PC keyboard's repeat: at once, after
// half a second, then 10.9 a second while it is held.
TEST(KeyScript, AHeldKeyRepeatsAsThePCsKeyboard) {
  test::World w;
  std::string error;
  const auto script = parseKeyScript("1 hold UP 0.8\n", error);
  ASSERT_TRUE(script) << error;
  EXPECT_EQ(script->front().heldFor, 800 * kMillisecond);
  w.host.addScript(*script);
  std::vector<double> times;
  // Held from 1 to 1.8 s, the key presses at 1, 1.5, 1.5917, 1.6835 and 1.7752 s.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(w.p.waitKey(), '\0');
    // The integer division cuts to whole milliseconds and does not round, so 1.5917 is expected as
    // 1.591.
    times.push_back(static_cast<double>(w.p.clock() / kMillisecond) / 1000);
  }
  EXPECT_EQ(times, (std::vector<double>{1.0, 1.5, 1.591, 1.683, 1.775}));
  EXPECT_EQ(w.host.pendingEvents(), 0u) << "released before the press at 1.867";
  for (const char* bad : {"1 hold UP", "1 hold UP 0", "1 hold NOPE 2", "1 hold"})
    EXPECT_FALSE(parseKeyScript(bad, error)) << bad;
}

TEST(KeyScript, RepeatedKeysArriveSpaced) {
  test::World w;
  std::string error;
  // The first press falls at the line's own time, so three presses span two intervals.
  w.host.addScript(*parseKeyScript("1 key UP x3 every 0.5\n", error));
  std::vector<Nanos> times;
  for (int i = 0; i < 3; ++i) {
    w.p.waitKey();
    times.push_back(w.p.clock() / kMillisecond);  // whole milliseconds: a poll costs microseconds
  }
  EXPECT_EQ(times, (std::vector<Nanos>{1000, 1500, 2000}));
}

// A recording's times are read to the nanosecond: plain decimals exactly
// (the tenth decimal rounds), other forms of a number as before.
TEST(KeyScript, PlainDecimalTimesAreExact) {
  const struct {
    const char* time;
    // Near 9999999 s neighbouring doubles lie almost 2 ns apart, so that row passes only if the
    // decimals are read as whole numbers. In 0.0000000015 the tenth decimal rounds 1.5 ns up to 2.
    Nanos nanos;
  } cases[] = {
      {"12.345678901", 12'345'678'901},   {"9999999.999999999", 9'999'999'999'999'999},
      {"0.0000000015", 2},                {"3", 3 * kSecond},
      {"0.1", 100'000'000},               {"1e1", 10 * kSecond},
      {"10000000", 10'000'000 * kSecond}, {".25", 250'000'000},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto events = parseKeyScript(std::string(c.time) + " key UP", error);
    ASSERT_TRUE(events) << c.time << ": " << error;
    EXPECT_EQ(events->front().time, c.nanos) << c.time;
  }
  std::string error;
  for (const char* bad : {"10000000.000000001", "1.2.3", "12a", "-0.5"})
    EXPECT_FALSE(parseKeyScript(std::string(bad) + " key UP", error)) << bad;
}

// Every key a host can deliver has a name that reads back as the same key:
// every character, every extended key, the named keys.
TEST(KeyScript, EveryKeyHasANameThatReadsBack) {
  std::vector<KeyCode> codes;
  for (int b = 0; b < 256; ++b) {
    codes.push_back(KeyCode(static_cast<char>(b)));
    codes.push_back(KeyCode::extended(static_cast<char>(b)));
  }
  for (const KeyCode& code : codes) {
    const std::string name = keyName(code);
    ASSERT_FALSE(name.empty());
    // The parser splits a line at white space, so a name that held any could not be read back.
    EXPECT_EQ(name.find_first_of(" \t\r\n"), std::string::npos) << name;
    std::string error;
    const auto events = parseKeyScript("1 key " + name + "\n", error);
    ASSERT_TRUE(events) << name << ": " << error;
    EXPECT_EQ(events->front().key, code) << name;
  }
  // Reading back would succeed with any consistent naming; these rows fix the spellings
  // themselves. The numbers after CHR and EXT are decimal: \x10 is EXT16.
  const struct {
    KeyCode code;
    const char* name;
  } named[] = {{keys::kSpace, "SPACE"}, {keys::kUp, "UP"}, {keys::function(12), "F12"}, {"S", "S"},
               {"\x87", "ç"},          {"\x01", "CHR1"}, {KeyCode::extended('\x10'), "EXT16"}};
  for (const auto& n : named) EXPECT_EQ(keyName(n.code), n.name);
  EXPECT_EQ(keyName({}), "");
}

}  // namespace
}  // namespace krav
