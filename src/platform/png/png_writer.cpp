// The PNG screenshot writer, through libpng's simplified interface. The picture goes to a
// temporary file beside PATH that is renamed over it when complete, so that a reader
// never sees half a screenshot.
#include "platform/png/png_writer.h"

#include "platform/framebuffer.h"

#include <png.h>

#include <cstdio>

bool write_png_rgb(const std::string &path, int width_px, int height_px,
                   const std::vector<uint32_t> &rgb) {
    if (width_px <= 0 || height_px <= 0 || rgb.size() != static_cast<size_t>(width_px) * height_px)
        return false;
    std::vector<uint8_t> bytes(rgb.size() * 3);
    for (size_t i = 0; i < rgb.size(); ++i) {
        bytes[3 * i] = static_cast<uint8_t>(rgb[i] >> 16);
        bytes[3 * i + 1] = static_cast<uint8_t>(rgb[i] >> 8);
        bytes[3 * i + 2] = static_cast<uint8_t>(rgb[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_px);
    image.height = static_cast<png_uint_32>(height_px);
    image.format = PNG_FORMAT_RGB;
    std::string tmp = path + ".tmp";
    bool ok = png_image_write_to_file(&image, tmp.c_str(), 0, bytes.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

bool write_png_screenshot(const std::string &path) {
    const Framebuffer &fb = framebuffer();
    if (fb.width_px <= 0 || fb.height_px <= 0 ||
        fb.pixels.size() != static_cast<size_t>(fb.width_px) * fb.height_px)
        return false;
    std::vector<uint32_t> rgb(fb.pixels.size());
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = shown_rgb(fb, fb.pixels[i]);
    return write_png_rgb(path, fb.width_px, fb.height_px, rgb);
}
