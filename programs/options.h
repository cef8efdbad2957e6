// Command-line options from a table: one row per option, with its name, its
// value, the environment variable that sets the same, and its help text. The
// programs and every kravtool command read their arguments with this one
// parser, so `--name=value` and `--name value` work everywhere, and the usage
// texts are made from the same rows.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace krav::options {

enum class Value {
  None,    // a flag: --mute
  Text,    // any text: --dir DIR
  Whole,   // a whole number from `min` to `max`, plain digits: --scale N
  Number,  // a number, not negative: --until SECONDS
};

struct Row {
  std::string_view name;       // without the dashes: "scale" for --scale
  char letter = 0;             // a one-letter form (-h), or 0
  Value value = Value::None;
  std::string_view valueName;  // "N", "FILE": how the usage names the value
  double min = 0, max = 0;     // for Value::Whole and Value::Number
  // The environment variable that sets the same, or "". For a flag, the
  // variable sets it when it holds `variableValue`; for an option with a
  // value, the variable's value is the option's.
  std::string_view variable;
  std::string_view variableValue;
  std::string_view help;       // one line
  // For Value::Text: whether a value is taken (null: any), and what the
  // error line says the option takes.
  bool (*accepts)(std::string_view value) = nullptr;
  std::string_view takes;

  // The same row, set also by the environment variable `name` (a flag when
  // the variable holds `value`).
  constexpr Row setBy(std::string_view name, std::string_view value = {}) const {
    Row r = *this;
    r.variable = name;
    r.variableValue = value;
    return r;
  }
  constexpr Row withLetter(char c) const {
    Row r = *this;
    r.letter = c;
    return r;
  }
};

// The kinds of rows, for the tables.
constexpr Row flag(std::string_view name, std::string_view help) {
  Row r;
  r.name = name;
  r.help = help;
  return r;
}
constexpr Row text(std::string_view name, std::string_view valueName, std::string_view help,
                   bool (*accepts)(std::string_view) = nullptr, std::string_view takes = {}) {
  Row r = flag(name, help);
  r.value = Value::Text;
  r.valueName = valueName;
  r.accepts = accepts;
  r.takes = takes;
  return r;
}
constexpr Row whole(std::string_view name, std::string_view valueName, double min, double max,
                    std::string_view help) {
  Row r = flag(name, help);
  r.value = Value::Whole;
  r.valueName = valueName;
  r.min = min;
  r.max = max;
  return r;
}
constexpr Row number(std::string_view name, std::string_view valueName, double min, double max,
                     std::string_view help) {
  Row r = whole(name, valueName, min, max, help);
  r.value = Value::Number;
  return r;
}

// One option as given: its row and its value ("" for a flag).
struct Given {
  const Row* row = nullptr;
  std::string value;
};

struct Parsed {
  std::vector<Given> options;        // in the order given
  std::vector<std::string> operands;  // the other arguments, in order
  // Whether the option named `name` was given, and its last value.
  bool has(std::string_view name) const;
  std::optional<std::string> last(std::string_view name) const;
};

inline constexpr std::size_t kAnyNumber = static_cast<std::size_t>(-1);

// Reads `args` (without the command's name) by `rows`, taking at most
// `operands` other arguments. Operands may come between options; "--" ends
// the options (of a command that takes operands). On a mistake returns nullopt and sets `error` to one line
// naming it, the argument quoted and cut short (`quoted`); the first mistake
// counts, even before --help.
std::optional<Parsed> parse(std::span<const Row> rows, const std::vector<std::string>& args, std::string& error,
                            std::size_t operands = kAnyNumber);

// The options that the environment sets, as if given before the command
// line: each row's variable where it is set to a value the row takes (a
// variable with a value it does not take is ignored).
std::vector<Given> fromEnvironment(std::span<const Row> rows);

// The rows as usage lines: "  --scale N      open the window ...", aligned.
std::string helpLines(std::span<const Row> rows);

// The way an option is written in a usage line: "--scale N", "-h, --help".
std::string synopsis(const Row& row);

// An argument as an error line shows it: in single quotes, control
// characters as \xNN, cut after 60 characters with "...".
std::string quoted(std::string_view argument);

}  // namespace krav::options
