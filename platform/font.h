// The PC's 8 x 8 character shapes of code page 850: for each character, eight
// rows top to bottom, the high bit the leftmost pixel.
#pragma once

#include <cstdint>

namespace krav {
extern const std::uint8_t kFont8x8[256][8];
}
