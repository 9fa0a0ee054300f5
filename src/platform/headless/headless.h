// The headless display backend: no window and no sound; keys come from a key script and
// time is virtual, so that a run is the same every time and takes no longer than its work.
#pragma once

#include "platform/backend.h"
#include "platform/headless/key_script.h"

#include <memory>
#include <string>
#include <vector>

struct HeadlessOptions {
    std::vector<KeyScriptItem> keys; // parsed key script
    bool realtime = false;           // KELMORA_REALTIME=1: DELAY really waits
};

// When the script is exhausted and a key is asked for, the run ends through HALT(3).
// A `<shot PATH>` item writes the screenshot when the reader reaches it.
std::unique_ptr<Backend> make_headless_backend(HeadlessOptions options);

// Reads and parses the key script at PATH, or standard input when PATH is null. Returns
// false with a one-line message when it cannot be read or does not parse.
bool load_key_script(const char *path, std::vector<KeyScriptItem> &items, std::string &message);
