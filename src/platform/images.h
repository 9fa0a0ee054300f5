// The layout of the graphics images built into the program (the two driver images and the
// small stroked font), shared by the build-time generator that writes them and by the
// registration that checks them. The format, byte by byte, is given below.
#pragma once

#include <cstddef>
#include <cstdint>

// Every image starts with this 16-byte header; all numbers are little-endian.
//   0  magic (4 bytes)       "KGDV" for a driver, "KGFT" for a font
//   4  u16 format version    IMAGE_VERSION
//   6  u16 reserved          0
//   8  u32 total size        bytes of the whole image, header included
//  12  u32 checksum          FNV-1a of the whole image with these four bytes taken as 0
constexpr size_t IMAGE_HEADER_BYTES = 16;
constexpr size_t IMAGE_CHECKSUM_AT = 12;
constexpr uint16_t IMAGE_VERSION = 1;
// Larger images are refused before anything beyond the header is read.
constexpr uint32_t IMAGE_MAX_BYTES = 65536;
constexpr char DRIVER_MAGIC[4] = {'K', 'G', 'D', 'V'};
constexpr char FONT_MAGIC[4] = {'K', 'G', 'F', 'T'};

// Driver payload, from offset 16:
//  16  name (8 bytes, NUL-padded)
//  24  u16 mode count
//  26  per mode, 10 bytes: u16 driver, u16 mode, u16 width_px, u16 height_px, u16 colours
constexpr size_t DRIVER_NAME_AT = 16;
constexpr size_t DRIVER_MODE_COUNT_AT = 24;
constexpr size_t DRIVER_MODES_AT = 26;
constexpr size_t DRIVER_MODE_BYTES = 10;
constexpr uint16_t DRIVER_MAX_MODES = 8;

// Font payload, from offset 16:
//  16  name (8 bytes, NUL-padded)
//  24  u16 font number
//  26  u8 first character, u8 glyph count
//  28  i8 cap top, i8 baseline, i8 descender (font units, y down), u8 units per pixel
//  32  u16 offset of each glyph, counted from the start of the glyph area
//  32 + 2 * count: the glyph area; per glyph: i8 left bearing, i8 right bearing,
//      u8 point count, then that many (i8 x, i8 y) points. A point with x = -128
//      lifts the pen: the next point starts a new stroke.
constexpr size_t FONT_NAME_AT = 16;
constexpr size_t FONT_NUMBER_AT = 24;
constexpr size_t FONT_FIRST_CHAR_AT = 26;
constexpr size_t FONT_GLYPH_COUNT_AT = 27;
constexpr size_t FONT_METRICS_AT = 28;
constexpr size_t FONT_OFFSETS_AT = 32;
constexpr int8_t FONT_PEN_UP = -128;

inline uint16_t image_u16(const uint8_t *p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t image_u32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// FNV-1a over the image, the checksum field counted as zeros.
inline uint32_t image_checksum(const uint8_t *image, size_t size) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        uint8_t byte = (i >= IMAGE_CHECKSUM_AT && i < IMAGE_CHECKSUM_AT + 4) ? 0 : image[i];
        hash = (hash ^ byte) * 16777619u;
    }
    return hash;
}
