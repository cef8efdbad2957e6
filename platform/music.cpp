// The music language: playMusic reads a music string command by command,
// keeps tempo, default length, octave, articulation and mode from one string
// to the next, and queues tones and silences for the sound player, which
// takes them out in the background.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/failure.h"
#include "platform/pacing.h"
#include "platform/platform.h"

namespace krav {
namespace {

// The twelve notes of octave 6 in hertz, C up to B. Every lower octave
// halves them.
constexpr std::array<int, 12> kOctave6Hertz = {4186, 4435, 4699, 4978, 5274, 5588,
                                               5920, 6272, 6645, 7040, 7459, 7902};
constexpr int kHighestOctave = 6;

// Semitone of the note names A to G above C of their octave.
constexpr std::array<int, 7> kNameSemitone = {9, 11, 0, 2, 4, 5, 7};

// The commands that take a number, with the range of the number. N, T, L, O
// and P must have their number; a note's own length is optional and is
// checked against kNoteLength.
struct NumberedCommand {
  char letter;
  int lowest;
  int highest;
};
constexpr std::array<NumberedCommand, 5> kNumberedCommands = {{
    {'N', 0, 84},  // note number in semitones from C of octave 0; 0 is a rest
    {'P', 1, 64},  // pause of that length
    {'T', 32, 255},  // tempo in quarter notes per minute
    {'L', 1, 64},  // default length
    {'O', 0, kHighestOctave},  // octave
}};
constexpr NumberedCommand kNoteLength{'\0', 1, 64};

// The M commands: articulation (eighths of a note that sound) and mode.
constexpr int kNormal = 7, kStaccato = 6, kLegato = 8;

[[noreturn]] void illegal() { throw ProgramFailure(Failure::IllegalFunctionCall); }

// The frequency of a note: the octave-6 frequency halved (6 - octave) times,
// rounded to the nearest hertz, halves upwards. The division by a power of
// two is exact, so the rounding sees the true value.
double noteHertz(int octave, int semitone) {
  const double exact = kOctave6Hertz[static_cast<std::size_t>(semitone)] /
                       static_cast<double>(1 << (kHighestOctave - octave));
  return std::floor(exact + 0.5);
}

// Walks a music string. Blanks and tabs between commands, and between a
// command and its number or suffixes, are skipped; letters are read as
// capitals.
class MusicReader {
 public:
  static constexpr int kEnd = -1;

  explicit MusicReader(std::string_view text) : text_(text) {}

  // The next character that is not a blank or tab, or kEnd.
  int peek() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    if (pos_ >= text_.size()) return kEnd;
    const auto c = static_cast<unsigned char>(text_[pos_]);
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
  }
  int take() {
    const int c = peek();
    if (c != kEnd) ++pos_;
    return c;
  }
  // A decimal number, if one follows. A blank ends it. Very long numbers
  // saturate, so they stay out of every range instead of overflowing.
  std::optional<int> number() {
    const int first = peek();
    if (first < '0' || first > '9') return std::nullopt;
    long value = 0;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      value = std::min(value * 10 + (text_[pos_] - '0'), 1'000'000L);
      ++pos_;
    }
    return static_cast<int>(value);
  }
  // A number in the command's range, or the string is invalid.
  int numberFor(const NumberedCommand& command) {
    const std::optional<int> value = number();
    if (!value || *value < command.lowest || *value > command.highest) illegal();
    return *value;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

const NumberedCommand* numberedCommand(int letter) {
  for (const NumberedCommand& command : kNumberedCommands)
    if (command.letter == letter) return &command;
  return nullptr;
}

// A note or pause of length n at tempo t lasts 240 / (t * n) seconds.
double lengthSeconds(int tempo, int length) { return 240.0 / (static_cast<double>(tempo) * length); }

// Each dot after a note adds half of what the previous one added.
double withDots(MusicReader& in, double seconds) {
  double addition = seconds / 2;
  while (in.peek() == '.') {
    in.take();
    seconds += addition;
    addition /= 2;
  }
  return seconds;
}

}  // namespace

void Platform::playMusic(std::string_view text) {
  // The notes begin at the platform's time, so let real time catch up first.
  sync();
  MusicReader in(text);
  for (int c = in.take(); c != MusicReader::kEnd; c = in.take()) {
    charge(pacing::kMusicCommand);
    if (c >= 'A' && c <= 'G') {
      int semitone = kNameSemitone[static_cast<std::size_t>(c - 'A')];
      const int accidental = in.peek();
      if (accidental == '#' || accidental == '+') {
        if (c == 'B' || c == 'E') illegal();  // no B sharp, no E sharp
        in.take();
        ++semitone;
      } else if (accidental == '-') {
        if (c == 'C' || c == 'F') illegal();  // no C flat, no F flat
        in.take();
        --semitone;
      }
      int length = music_.length;
      if (in.peek() >= '0' && in.peek() <= '9') length = in.numberFor(kNoteLength);
      const double seconds = withDots(in, lengthSeconds(music_.tempo, length));
      queueNote(noteHertz(music_.octave, semitone), seconds);
    } else if (const NumberedCommand* command = numberedCommand(c)) {
      const int n = in.numberFor(*command);
      switch (c) {
        case 'N':
          if (n == 0) {
            queueEntry(NoteEntry{0, lengthSeconds(music_.tempo, music_.length)});
          } else {
            queueNote(noteHertz((n - 1) / 12, (n - 1) % 12), lengthSeconds(music_.tempo, music_.length));
          }
          break;
        case 'P': queueEntry(NoteEntry{0, lengthSeconds(music_.tempo, n)}); break;
        case 'T': music_.tempo = n; break;
        case 'L': music_.length = n; break;
        case 'O': music_.octave = n; break;
        default: illegal();
      }
    } else if (c == '<') {
      music_.octave = std::max(music_.octave - 1, 0);
    } else if (c == '>') {
      music_.octave = std::min(music_.octave + 1, kHighestOctave);
    } else if (c == 'M') {
      switch (in.take()) {
        case 'N': music_.articulation = kNormal; break;
        case 'S': music_.articulation = kStaccato; break;
        case 'L': music_.articulation = kLegato; break;
        case 'B': music_.background = true; break;
        case 'F': music_.background = false; break;
        default: illegal();
      }
    } else {
      illegal();
    }
  }
  // In the foreground the tune is as good as played when one entry is left.
  if (!music_.background) {
    forgetBegunNotes();
    while (beginsCount_ > 1) {
      waitForClock(noteBegins_[beginsHead_]);
      forgetBegunNotes();
    }
  }
}

void Platform::forgetBegunNotes() {
  while (beginsCount_ > 0 && noteBegins_[beginsHead_] <= clock_) {
    beginsHead_ = (beginsHead_ + 1) % noteBegins_.size();
    --beginsCount_;
  }
}

// A note sounds for its articulation's share of its duration and is silent
// for the rest; a legato note is one tone entry.
void Platform::queueNote(double frequency, double seconds) {
  const int sounding = music_.articulation;
  queueEntry(NoteEntry{static_cast<float>(frequency), seconds * sounding / 8});
  if (sounding < kLegato) queueEntry(NoteEntry{0, seconds * (8 - sounding) / 8});
}

// Appends one entry, waiting while the queue is full until the player takes
// an entry out; the player is told at once so an idle one starts. The wait
// is the modelled player's: an entry is taken when it begins, right after
// the one before it ends. The host's player follows in real time; should it
// fall far behind (a stalled sound device), what no longer fits is not
// sounded, and the program's time stays the same.
void Platform::queueEntry(const NoteEntry& entry) {
  forgetBegunNotes();
  if (beginsCount_ >= noteBegins_.size()) {
    host_.notesQueued();
    waitForClock(noteBegins_[beginsHead_]);
    forgetBegunNotes();
  }
  const Nanos begins = std::max(clock_, playerFreeAt_);
  playerFreeAt_ = begins + static_cast<Nanos>(entry.seconds * static_cast<double>(kSecond) + 0.5);
  noteBegins_[(beginsHead_ + beginsCount_) % noteBegins_.size()] = begins;
  ++beginsCount_;
  notes_.push(entry);
  host_.notesQueued();
}

}  // namespace krav
