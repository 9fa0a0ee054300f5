// The key script of the headless display: the keys READKEY returns, in order, with the
// points where a screenshot is to be taken. Parsed completely before the run starts, so
// that a bad script ends the run before anything is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct KeyScriptItem {
    bool shot = false; // true: no key, save the screen at `path` when reached
    uint8_t key = 0;   // the byte READKEY returns (when not a shot)
    std::string path;

    bool operator==(const KeyScriptItem &) const = default;
};

struct KeyScriptError {
    std::string token; // the offending token or character, as written
    int line = 0;      // 1-based position of its first character
    int column = 0;    // 1-based, in bytes
    std::string reason;
};

// Parses a key script (interfaces.md: plain keys 32..126, `<Name>` tokens, `<xHH>`,
// `<lt>`, `<shot PATH>`; CR and LF ignored). Returns false and fills `error` at the first
// fault; `items` then holds what came before it.
bool parse_key_script(std::string_view text, std::vector<KeyScriptItem> &items,
                      KeyScriptError &error);

// The one-line message for a parse error, naming the token and where it stands.
std::string describe_key_script_error(const KeyScriptError &error);
