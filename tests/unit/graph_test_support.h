// Helpers of the rasteriser's unit tests: starting a mode, reading pixels, a trace file
// of the test's own.
#pragma once

#include "platform/framebuffer.h"
#include "platform/graph.h"
#include "platform/trace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Registers the built-in images and starts DRIVER / MODE with a cleared screen.
inline void start_graphics(int16_t driver = VGA, int16_t mode = VGAHI) {
    ASSERT_GE(REGISTERBGIDRIVER(EGAVGADRIVERPROC), 0);
    ASSERT_GE(REGISTERBGIDRIVER(HERCDRIVERPROC), 0);
    ASSERT_GE(REGISTERBGIFONT(SMALLFONTPROC), 0);
    int16_t d = driver, m = mode;
    INITGRAPH(d, m, "");
    ASSERT_EQ(d, driver);
    ASSERT_EQ(GRAPHRESULT(), GROK);
}

inline uint8_t pixel(int x, int y) {
    return framebuffer().at(x, y);
}

// Pixels of colour other than 0 inside the rectangle (inclusive).
inline int lit_pixels(int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += pixel(x, y) != 0;
    return n;
}

// The bounding box of every lit pixel on the screen; x1 > x2 when none is lit.
struct Box {
    int x1 = 1 << 20, y1 = 1 << 20, x2 = -1, y2 = -1;
};
inline Box lit_box() {
    const Framebuffer &fb = framebuffer();
    Box b;
    for (int y = 0; y < fb.height_px; ++y)
        for (int x = 0; x < fb.width_px; ++x)
            if (fb.at(x, y)) {
                b.x1 = std::min(b.x1, x);
                b.y1 = std::min(b.y1, y);
                b.x2 = std::max(b.x2, x);
                b.y2 = std::max(b.y2, y);
            }
    return b;
}

// A trace file of the test's own, closed and removed at the end; lines() reads it back.
class TraceCapture {
  public:
    TraceCapture() {
        path_ =
            (std::filesystem::temp_directory_path() /
             ("kelmora_trace_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt"))
                .string();
        EXPECT_TRUE(trace_open(path_));
    }
    ~TraceCapture() {
        trace_close();
        std::filesystem::remove(path_);
    }
    std::vector<std::string> lines() const {
        trace_flush();
        std::ifstream in(path_, std::ios::binary);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

  private:
    std::string path_;
};
