// The installed display backend and screenshot writer. Until the program installs a
// backend, a silent one stands in, so that the rasteriser can run without a screen (unit
// tests, tools); it has no keys to give.
#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>

namespace {

class NoScreenBackend : public Backend {
  public:
    void open_screen() override {}
    void close_screen() override {}
    uint8_t read_key() override {
        // No key can ever come: end as an exhausted key script does.
        std::fputs("kelmora: no display backend installed, no keys to read\n", stderr);
        std::exit(3);
    }
    void sound(unsigned) override {}
    void nosound() override {}
    void delay(unsigned) override {}
};

NoScreenBackend no_screen;
Backend *installed_backend = nullptr;
ScreenshotWriter installed_writer = nullptr;

} // namespace

void set_backend(Backend *b) {
    installed_backend = b;
}

Backend &backend() {
    return installed_backend ? *installed_backend : no_screen;
}

void set_screenshot_writer(ScreenshotWriter writer) {
    installed_writer = writer;
}

bool write_screenshot(const std::string &path) {
    if (!installed_writer) return false;
    return installed_writer(path);
}
