// Set-up shared by the fuzz targets: the headless backend with no keys (nothing here
// reads one), VGA graphics and the VGA window table, and no trace, all in process.
#pragma once

#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "ui/layouts.h"

#include <cstdlib>
#include <memory>

inline void fuzz_start_screen() {
    static std::unique_ptr<Backend> backend = make_headless_backend(HeadlessOptions{});
    set_backend(backend.get());
    if (REGISTERBGIDRIVER(EGAVGADRIVERPROC) < 0) std::abort();
    int16_t driver = VGA, mode = VGAHI;
    INITGRAPH(driver, mode, "");
    if (driver != VGA) std::abort();
    INIT_WINDOWS_VGA();
}
