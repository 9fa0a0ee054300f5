// The headless backend. The framebuffer is shown nowhere: screenshots and the trace are
// what a test sees of the screen, so there is nothing to present.

#include "platform/headless/headless.h"

#include "platform/dos.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

class HeadlessBackend final : public Backend {
  public:
    explicit HeadlessBackend(HeadlessOptions options) : options_(std::move(options)) {}

    void open_screen() override {}
    void close_screen() override {}

    uint8_t read_key() override {
        const std::vector<KeyScriptItem> &keys = options_.keys;
        while (next_ < keys.size() && keys[next_].shot) {
            const std::string &path = keys[next_++].path;
            if (!write_screenshot(path))
                std::fprintf(stderr, "kelmora: could not write the screenshot %s\n", path.c_str());
        }
        // No key can ever come: the run ends the way the key-script format promises.
        if (next_ >= keys.size()) HALT(3);
        return keys[next_++].key;
    }

    // Tones are traced by the console layer; there is nothing to play them on.
    void sound(unsigned) override {}
    void nosound() override {}

    void delay(unsigned delay_ms) override {
        if (options_.realtime) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    }

  private:
    HeadlessOptions options_;
    size_t next_ = 0;
};

} // namespace

std::unique_ptr<Backend> make_headless_backend(HeadlessOptions options) {
    return std::make_unique<HeadlessBackend>(std::move(options));
}

bool load_key_script(const char *path, std::vector<KeyScriptItem> &items, std::string &message) {
    std::FILE *f = path ? std::fopen(path, "rb") : stdin;
    std::string where = path ? std::string("KELMORA_KEYS=") + path : "standard input";
    if (!f) {
        message = "kelmora: cannot read the key script " + where + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    bool failed = std::ferror(f) != 0;
    int err = errno;
    if (path) std::fclose(f);
    if (failed) {
        message = "kelmora: cannot read the key script " + where + ": " + std::strerror(err);
        return false;
    }
    KeyScriptError error;
    if (!parse_key_script(text, items, error)) {
        message = describe_key_script_error(error) + " (" + where + ")";
        return false;
    }
    return true;
}
