// The one framebuffer that the rasteriser draws into and that the display backends
// show. Pixels are colour indices 0..15, one byte each, row by row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Framebuffer {
    int width_px = 0;
    int height_px = 0;
    bool mono = false; // Hercules: every non-zero index shows as white
    std::vector<uint8_t> pixels;
    // Counts changes; a backend presents the frame only when this moved since it last did.
    uint64_t generation = 0;

    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width_px + x]; }
};

// The framebuffer of the current (or, after CLOSEGRAPH, the last) graphics mode.
Framebuffer &framebuffer();

// The standard 16-colour palette as 0xRRGGBB.
extern const uint32_t PALETTE_RGB[16];

// The colour a pixel shows: the palette entry, or white/black for a mono screen.
inline uint32_t shown_rgb(const Framebuffer &fb, uint8_t index) {
    if (fb.mono) return index ? 0xFFFFFFu : 0x000000u;
    return PALETTE_RGB[index & 15];
}
