// Key-script parsing for the headless display. Strict on purpose: a script that says
// something we do not understand must stop the run, not quietly type other keys.

#include "platform/headless/key_script.h"

#include <cstdio>

namespace {

struct NamedKey {
    std::string_view name;
    uint8_t first;
    int second; // -1: a plain one-byte key
};

// Extended keys arrive as 0 followed by the scan code.
constexpr NamedKey NAMED_KEYS[] = {
    {"Enter", 13, -1}, {"Esc", 27, -1},  {"Bksp", 8, -1}, {"Tab", 9, -1},  {"lt", 60, -1},
    {"Left", 0, 75},   {"Right", 0, 77}, {"Up", 0, 72},   {"Down", 0, 80}, {"Home", 0, 71},
    {"End", 0, 79},    {"PgUp", 0, 73},  {"PgDn", 0, 81}, {"Ins", 0, 82},  {"Del", 0, 83},
    {"F1", 0, 59},     {"F2", 0, 60},    {"F3", 0, 61},   {"F4", 0, 62},   {"F5", 0, 63},
    {"F6", 0, 64},     {"F7", 0, 65},    {"F8", 0, 66},   {"F9", 0, 67},   {"F10", 0, 68},
};

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

KeyScriptItem key_item(uint8_t key) {
    KeyScriptItem item;
    item.key = key;
    return item;
}

// A byte outside the printable range, written so that the message stays one line.
std::string shown_byte(unsigned char c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", c);
    return buf;
}

} // namespace

bool parse_key_script(std::string_view text, std::vector<KeyScriptItem> &items,
                      KeyScriptError &error) {
    items.clear();
    int line = 1;
    int column = 1;
    size_t i = 0;
    auto fail = [&](std::string token, std::string reason) {
        error.token = std::move(token);
        error.line = line;
        error.column = column;
        error.reason = std::move(reason);
        return false;
    };
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            // CR LF counts as one line end for the positions in messages.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++i;
            ++line;
            column = 1;
            continue;
        }
        if (c < 32 || c > 126) {
            return fail(shown_byte(c), "a byte that is no key; write it as <xHH>");
        }
        if (c != '<') {
            items.push_back(key_item(c));
            ++i;
            ++column;
            continue;
        }
        // A token ends at the first '>' on the same line.
        size_t end = i + 1;
        while (end < text.size() && text[end] != '>' && text[end] != '\r' && text[end] != '\n')
            ++end;
        if (end >= text.size() || text[end] != '>') {
            return fail(std::string(text.substr(i, end - i)), "a token without its closing >");
        }
        std::string_view token = text.substr(i, end + 1 - i);
        std::string_view name = text.substr(i + 1, end - i - 1);
        bool known = false;
        for (const NamedKey &k : NAMED_KEYS) {
            if (k.name == name) {
                items.push_back(key_item(k.first));
                if (k.second >= 0) items.push_back(key_item(static_cast<uint8_t>(k.second)));
                known = true;
                break;
            }
        }
        if (!known && name.size() == 3 && name[0] == 'x') {
            int hi = hex_value(name[1]);
            int lo = hex_value(name[2]);
            if (hi >= 0 && lo >= 0) {
                items.push_back(key_item(static_cast<uint8_t>(hi * 16 + lo)));
                known = true;
            }
        }
        if (!known && name.substr(0, 5) == "shot ") {
            std::string_view path = name.substr(5);
            if (path.empty()) return fail(std::string(token), "a screenshot without a path");
            KeyScriptItem item;
            item.shot = true;
            item.path = std::string(path);
            items.push_back(std::move(item));
            known = true;
        }
        if (!known) return fail(std::string(token), "an unknown token");
        column += static_cast<int>(token.size());
        i = end + 1;
    }
    return true;
}

std::string describe_key_script_error(const KeyScriptError &error) {
    // Bytes of a token that would not print (or would break the line) are shown escaped.
    std::string token;
    for (char ch : error.token) {
        auto c = static_cast<unsigned char>(ch);
        token += c >= 32 && c <= 126 ? std::string(1, ch) : "\\x" + shown_byte(c).substr(2);
    }
    return "kelmora: key script: " + error.reason + ": " + token + " at line " +
           std::to_string(error.line) + ", column " + std::to_string(error.column);
}
