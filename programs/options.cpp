// The one command-line parser of the programs and the tools.
#include "programs/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace krav::options {

namespace {

// Matches arguments and environment variables against a table of rows, and builds the help text
// from the same table. Both readers check values with `takes` and return Given entries, so a
// caller can treat the two sources alike. Those entries point into the caller's rows, which must
// outlive them. Parsing stops at the first mistake and then returns none of the options read so
// far.
constexpr std::size_t kLongestShown = 60;

std::string dashed(const Row& row) { return "--" + std::string(row.name); }

// Prints whole limits without a decimal point: 32.0 becomes "32", 0.5 stays "0.5".
std::string numberText(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

// Whether `text` is a value that `row` takes.
bool takes(const Row& row, const std::string& text) {
  switch (row.value) {
    case Value::None: return false;
    case Value::Text: return row.accepts == nullptr || row.accepts(text);
    case Value::Whole: {
      long n = 0;
      // from_chars skips no spaces and takes no plus sign, but it does take a minus, so that is
      // refused separately; otherwise "-0" would pass as 0. Comparing `end` refuses trailing text
      // such as "4x", and `error` catches overflow.
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
      return !text.empty() && text[0] != '-' && error == std::errc() && end == text.data() + text.size() &&
             n >= row.min && n <= row.max;
    }
    case Value::Number: {
      // strtod alone would also take spaces, signs, exponents, hexadecimal and "inf". What slips
      // through the filter, such as "1.2.3" or ".", fails the test on `end` below.
      if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
      char* end = nullptr;
      const double v = std::strtod(text.c_str(), &end);
      return end == text.c_str() + text.size() && std::isfinite(v) && v >= row.min && v <= row.max;
    }
  }
  return false;
}

std::string whatItTakes(const Row& row) {
  switch (row.value) {
    case Value::Whole: return "a whole number from " + numberText(row.min) + " to " + numberText(row.max);
    case Value::Number: return "a number from " + numberText(row.min) + " to " + numberText(row.max);
    default: return row.takes.empty() ? "a value" : std::string(row.takes);
  }
}

// Names must match in full: --full does not find --fullscreen.
const Row* byName(std::span<const Row> rows, std::string_view name) {
  for (const Row& r : rows)
    if (r.name == name) return &r;
  return nullptr;
}

// A letter of 0 marks a row without a short form, so 0 must match nothing.
const Row* byLetter(std::span<const Row> rows, char letter) {
  for (const Row& r : rows)
    if (letter != 0 && r.letter == letter) return &r;
  return nullptr;
}

}  // namespace

bool Parsed::has(std::string_view name) const {
  for (const Given& g : options)
    if (g.row->name == name) return true;
  return false;
}

// A flag that was given yields an empty string, an absent option nullopt.
std::optional<std::string> Parsed::last(std::string_view name) const {
  std::optional<std::string> value;
  for (const Given& g : options)
    if (g.row->name == name) value = g.value;
  return value;
}

std::string quoted(std::string_view argument) {
  std::string out = "'";
  std::size_t shown = 0;
  for (const char c : argument) {
    // Counts characters of the argument, not of the output: an escape is four characters long but
    // counts as one. Exactly 60 are shown whole; a 61st brings the dots.
    if (shown == kLongestShown) {
      out += "...";
      break;
    }
    // Where char is signed, bytes from 0x80 up would be negative and be escaped as control
    // characters.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
      out += escaped;
    } else {
      out += c;
    }
    ++shown;
  }
  return out + "'";
}

std::optional<Parsed> parse(std::span<const Row> rows, const std::vector<std::string>& args, std::string& error,
                            std::size_t operands) {
  Parsed parsed;
  const auto fail = [&](std::string why) -> std::optional<Parsed> {
    error = std::move(why);
    return std::nullopt;
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is too short to be an option and counts as an operand.
    const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      if (parsed.operands.size() == operands) return fail("unexpected argument " + quoted(arg));
      parsed.operands.push_back(arg);
      continue;
    }
    if (arg == "--" && operands > 0) {  // a command without operands has no use for it
      optionsEnded = true;
      continue;
    }
    const Row* row = nullptr;
    std::optional<std::string> value;
    std::string name;
    if (arg[1] == '-') {
      // --name=value is the same as --name value.
      const std::size_t eq = arg.find('=');
      // Splits at the first '=', so --record=a=b has the value "a=b". --record= gives an empty
      // value, which is not the same as none: the next argument is left alone.
      name = arg.substr(0, eq);
      row = byName(rows, std::string_view(name).substr(2));
      if (eq != std::string::npos) value = arg.substr(eq + 1);
    } else {
      name = arg;
      // Letters cannot be joined or carry a value: "-hv" is unknown.
      row = arg.size() == 2 ? byLetter(rows, arg[1]) : nullptr;
    }
    if (!row) return fail("unknown option " + quoted(name));
    const std::string shown = "option '" + dashed(*row) + "'";
    if (row->value == Value::None) {
      if (value) return fail(shown + " takes no value");
      parsed.options.push_back({row, ""});
      continue;
    }
    if (!value) {
      if (i + 1 >= args.size())
        return fail(shown + (row->value == Value::Text ? " needs a value" : " needs a number"));
      // Takes the next argument even if it starts with a dash: --record --mute names a file
      // "--mute". The increment keeps the loop from reading it again.
      value = args[++i];
    }
    if (!takes(*row, *value)) return fail(shown + " takes " + whatItTakes(*row) + ", not " + quoted(*value));
    parsed.options.push_back({row, *value});
  }
  return parsed;
}

std::vector<Given> fromEnvironment(std::span<const Row> rows) {
  std::vector<Given> given;
  for (const Row& row : rows) {
    if (row.variable.empty()) continue;
    // getenv needs a terminating NUL, which a string_view does not promise, hence the copy.
    const char* set = std::getenv(std::string(row.variable).c_str());
    if (set == nullptr) continue;
    const std::string value = set;
    if (row.value == Value::None) {
      // Another value does not switch the flag off: KRAV_MUTE=0 is ignored.
      if (value == row.variableValue) given.push_back({&row, ""});
    } else if (takes(row, value)) {
      given.push_back({&row, value});
    }
  }
  return given;
}

std::string synopsis(const Row& row) {
  std::string s;
  if (row.letter != 0) s = std::string("-") + row.letter + ", ";
  s += dashed(row);
  if (row.value != Value::None) s += " " + std::string(row.valueName);
  return s;
}

std::string helpLines(std::span<const Row> rows) {
  std::size_t width = 0;
  // The longest synopsis must be known before a line is written. With a width of 16,
  // "--fullscreen" (12) is followed by 7 spaces, so the help texts line up.
  for (const Row& row : rows) width = std::max(width, synopsis(row).size());
  std::string out;
  for (const Row& row : rows) {
    const std::string s = synopsis(row);
    out += "  " + s + std::string(width - s.size() + 3, ' ') + std::string(row.help) + "\n";
  }
  return out;
}

}  // namespace krav::options
