// Key presses and typed text to READKEY bytes, the 4:3 picture box and the square wave:
// the parts of the window backend that need no window.
#include "platform/sdl/sdl_map.h"

#include <array>

namespace {

struct ExtendedKey {
    SDL_Keycode code;
    uint8_t scan;
};

// The keys that READKEY gives as 0 and the PC keyboard's scan code.
constexpr ExtendedKey EXTENDED_KEYS[] = {
    {SDLK_LEFT, 75}, {SDLK_RIGHT, 77},  {SDLK_UP, 72},       {SDLK_DOWN, 80},   {SDLK_HOME, 71},
    {SDLK_END, 79},  {SDLK_PAGEUP, 73}, {SDLK_PAGEDOWN, 81}, {SDLK_INSERT, 82}, {SDLK_DELETE, 83},
    {SDLK_F1, 59},   {SDLK_F2, 60},     {SDLK_F3, 61},       {SDLK_F4, 62},     {SDLK_F5, 63},
    {SDLK_F6, 64},   {SDLK_F7, 65},     {SDLK_F8, 66},       {SDLK_F9, 67},     {SDLK_F10, 68},
};

// The keypad keys that, with Num Lock off, are the navigation keys printed on them.
constexpr ExtendedKey KEYPAD_KEYS[] = {
    {SDLK_KP_4, 75}, {SDLK_KP_6, 77}, {SDLK_KP_8, 72}, {SDLK_KP_2, 80}, {SDLK_KP_7, 71},
    {SDLK_KP_1, 79}, {SDLK_KP_9, 73}, {SDLK_KP_3, 81}, {SDLK_KP_0, 82}, {SDLK_KP_PERIOD, 83},
};

// Codepage 437 from 128 to 255, as Unicode code points.
constexpr std::array<char16_t, 128> CP437_HIGH = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 136
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 152
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // 168
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // 184
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // 200
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // 216
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // 232
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, // 248
};

// Decodes one UTF-8 character at S[I], moving I past it. Returns false for a malformed
// sequence (then I has moved past its first byte, so decoding picks up after it).
bool next_code_point(std::string_view s, size_t &i, char32_t &cp) {
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80) {
        cp = lead;
        return true;
    }
    int extra = 0;
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
        return false;
    }
    size_t j = i;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= s.size()) return false;
        const auto b = static_cast<unsigned char>(s[j]);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i = j;
    return true;
}

} // namespace

std::vector<uint8_t> key_bytes(const SDL_Keysym &key, bool text_follows) {
    switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return {13};
    case SDLK_ESCAPE: return {27};
    case SDLK_BACKSPACE: return {8};
    case SDLK_TAB: return {9};
    default: break;
    }
    for (const auto &k : EXTENDED_KEYS)
        if (k.code == key.sym) return {0, k.scan};
    if (!(key.mod & KMOD_NUM) && !text_follows)
        for (const auto &k : KEYPAD_KEYS)
            if (k.code == key.sym) return {0, k.scan};
    return {};
}

uint8_t cp437_byte(char32_t code_point) {
    for (size_t i = 0; i < CP437_HIGH.size(); ++i)
        if (CP437_HIGH[i] == code_point) return static_cast<uint8_t>(128 + i);
    // The Greek small beta has no place of its own: the sharp s stood for it.
    if (code_point == 0x03B2) return 225;
    return 0;
}

std::vector<uint8_t> text_bytes(std::string_view utf8) {
    std::vector<uint8_t> bytes;
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        if (!next_code_point(utf8, i, cp)) continue;
        if (cp >= 32 && cp <= 126) {
            bytes.push_back(static_cast<uint8_t>(cp));
        } else if (const uint8_t b = cp437_byte(cp)) {
            bytes.push_back(b);
        }
    }
    return bytes;
}

PictureBox picture_box(int window_w_px, int window_h_px) {
    if (window_w_px <= 0 || window_h_px <= 0) return {};
    // 64-bit products: a window is never that large, but the sums must not overflow.
    const int64_t w = window_w_px, h = window_h_px;
    PictureBox box;
    if (w * 3 <= h * 4) {
        box.w = window_w_px;
        box.h = static_cast<int>(w * 3 / 4);
    } else {
        box.h = window_h_px;
        box.w = static_cast<int>(h * 4 / 3);
    }
    box.x = (window_w_px - box.w) / 2;
    box.y = (window_h_px - box.h) / 2;
    return box;
}

void fill_square_wave(int16_t *out, size_t count, unsigned rate_hz, unsigned freq_hz,
                      int16_t amplitude, unsigned &phase) {
    if (freq_hz == 0 || rate_hz == 0) {
        for (size_t i = 0; i < count; ++i) out[i] = 0;
        phase = 0;
        return;
    }
    // The phase is the place in the period in steps of 1/RATE of a period; a sample moves
    // it on by FREQ steps. So a period of RATE/FREQ samples need not be whole, and the wave
    // keeps its frequency over any length of time.
    const uint64_t rate = rate_hz, freq = freq_hz;
    uint64_t p = phase % rate_hz;
    for (size_t i = 0; i < count; ++i) {
        out[i] = (2 * p < rate) ? amplitude : static_cast<int16_t>(-amplitude);
        p = (p + freq) % rate;
    }
    phase = static_cast<unsigned>(p);
}

WindowSize initial_window_size(int fb_width_px, int room_w_px, int room_h_px) {
    const int64_t base_w = fb_width_px > 0 ? fb_width_px : 640;
    int64_t scale = 1;
    while ((scale + 1) * base_w <= room_w_px && (scale + 1) * base_w * 3 / 4 <= room_h_px &&
           scale < 16)
        ++scale;
    return {static_cast<int>(scale * base_w), static_cast<int>(scale * base_w * 3 / 4)};
}
