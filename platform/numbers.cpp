// Rounding and number text, the single way the programs turn numbers into
// whole numbers and decimal text.
#include "platform/numbers.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace krav {

namespace {
int clampToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}
}  // namespace

int roundHalfEven(float value) {
  // rint rounds in the current rounding mode, which is to nearest, ties to even.
  return clampToInt(std::rint(static_cast<double>(value)));
}

int basicInt(float value) { return clampToInt(std::floor(static_cast<double>(value))); }

std::string numberText(float value) {
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) return value > 0 ? " Inf" : "-Inf";
  const double v = value;
  char buffer[40];
  if (v == std::floor(v) && std::fabs(v) < 1e7) {
    std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(v));
  } else {
    std::snprintf(buffer, sizeof buffer, "%.7G", std::fabs(v));
    std::string text = buffer;
    // Trim trailing zeros of the fraction (before any exponent).
    const auto e = text.find('E');
    std::string mantissa = text.substr(0, e);
    const std::string exponent = e == std::string::npos ? "" : text.substr(e);
    if (mantissa.find('.') != std::string::npos) {
      while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
      if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
    }
    // A number below one is written without its leading zero: ".5".
    if (mantissa.size() > 1 && mantissa[0] == '0' && mantissa[1] == '.') mantissa.erase(0, 1);
    text = mantissa + exponent;
    return (value < 0 ? "-" : " ") + text;
  }
  return std::string(value < 0 ? "-" : " ") + buffer;
}

}  // namespace krav
