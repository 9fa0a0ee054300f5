// Screenshots as PNG files (libpng). The program installs write_png_screenshot as the
// screenshot writer (platform/backend.h); the core itself links no libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes the framebuffer as it is (the current or the last graphics mode): one PNG pixel
// per framebuffer pixel, RGB as the screen shows it (platform/framebuffer.h, shown_rgb).
// False when there is no picture yet or the file cannot be written; no partial file is
// left behind then.
bool write_png_screenshot(const std::string &path);

// Writes WIDTH x HEIGHT pixels of 0xRRGGBB, row by row, as an 8-bit RGB PNG.
bool write_png_rgb(const std::string &path, int width_px, int height_px,
                   const std::vector<uint32_t> &rgb);
