// The 8 x 8 default font, converted at build time from Debian's console fonts into codepage
// 437 order (cmake/fonts.cmake). One glyph per character code, eight rows of eight pixels,
// the leftmost pixel in the highest bit.
#pragma once

#include <cstdint>

extern const uint8_t FONT_8X8[256][8];
