// The only ways a single-precision number becomes a whole number or text.
#pragma once

#include <string>

namespace krav {

// Nearest whole number, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Values beyond the int range are clamped; NaN gives 0.
int roundHalfEven(float value);

// INT: the largest whole number not above value (clamped like roundHalfEven).
int basicInt(float value);

// The decimal text of a number: a blank in front of zero and positive values,
// "-" in front of negative ones. Whole numbers of up to 7 digits print without
// point or exponent; others use at most 7 significant digits.
std::string numberText(float value);

}  // namespace krav
