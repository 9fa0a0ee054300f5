// Shared by the tests of the running program: a folder holding what a run needs (the
// adapter choice, a database built from a small CSV table, drawing files), the events of
// one command, and the screenshot read back as colour numbers.
#pragma once

#include "support/kelmora_run.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The header row that kdxtool reads, and a table of four transistors whose equivalents
// reach each other, one missing code and "*", with a drawing file per pin code.
inline constexpr const char *CSV_HEADER =
    "TOR,TYP,AANSL,VCB,VCE,VEB,ICM,PTOT,HFE,HFEB,VV1,VV2,USE\n";
inline constexpr const char *CSV_ROWS =
    "BC107,NPN,T1,50,45,6,0.1,0.3,110-450,0.002,BC547,BC237,NF.0\n"
    "BC547,NPN,T2,50,45,6,0.1,0.5,110-800,0.002,BC107,*,S\n"
    "BC237,NPN,T3,50,45,6,0.1,0.3,120-460,0.002,GONE,BC107,*\n"
    "2N3055,NPN,T3,100,60,7,15,115,20-70,4,*,*,L.E\n";

// A drawing that writes its own name at (5, 5) of the window body, so that the trace
// tells which drawing went into which window.
inline std::string drawing_naming(const std::string &name) {
    return "03\r\n5\r\n5\r\n" + name + "\r\n#\r\n";
}

// Builds TORREN.KDX in DIR from the CSV text with the project's own tool.
inline void build_database(const TempDir &dir, const std::string &csv) {
    ASSERT_NE(std::string(KDXTOOL_BIN), "") << "kdxtool is not built";
    dir.write("source.csv", csv);
    const std::string cmd = std::string("'") + KDXTOOL_BIN + "' build '" + dir.file("source.csv") +
                            "' '" + dir.file("TORREN.KDX") + "' >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// A folder with the four-transistor database and the drawings T1, T2 and T3.
inline void make_book(const TempDir &dir) {
    build_database(dir, std::string(CSV_HEADER) + CSV_ROWS);
    for (const char *code : {"T1", "T2", "T3"})
        dir.write(std::string(code) + ".ddf", drawing_naming(std::string("PKG-") + code));
}

// A database of the right size in which nothing can be found: every key has length 0.
inline void make_empty_book(const TempDir &dir) {
    dir.write("TORREN.KDX", std::string(24500 * 100, '\0'));
}

inline RunResult run_in(const TempDir &dir, const std::string &keys,
                        std::vector<std::string> args = {"/VGA"},
                        std::map<std::string, std::string> env = {}) {
    RunOptions o;
    o.args = std::move(args);
    o.keys = keys;
    o.cwd = dir.path();
    o.env = std::move(env);
    return run_kelmora(o);
}

// The events of the keys after PREFIX: the run with PREFIX alone ends when its keys are
// used up, so its trace without that end is where the longer run's trace goes on.
inline std::vector<std::string> events_after(const TempDir &dir, const std::string &prefix,
                                             const std::string &keys,
                                             std::vector<std::string> args = {"/VGA"},
                                             std::map<std::string, std::string> env = {}) {
    const RunResult before = run_in(dir, prefix, args, env);
    const RunResult after = run_in(dir, prefix + keys, args, env);
    std::vector<std::string> events;
    if (before.trace.empty() || before.trace.back() != "exit 3") {
        ADD_FAILURE() << "the run with the prefix did not wait for a key";
        return events;
    }
    const size_t n = before.trace.size() - 1;
    if (after.trace.size() < n) {
        ADD_FAILURE() << "the longer run ended before the prefix was done";
        return events;
    }
    for (size_t i = 0; i < n; ++i) {
        if (after.trace[i] != before.trace[i]) {
            ADD_FAILURE() << "the runs differ at event " << i << ": " << before.trace[i] << " / "
                          << after.trace[i];
            return events;
        }
    }
    events.assign(after.trace.begin() + static_cast<long>(n), after.trace.end());
    return events;
}

inline int index_in(const std::vector<std::string> &events, const std::string &line) {
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i] == line) return static_cast<int>(i);
    return -1;
}

inline size_t count_in(const std::vector<std::string> &events, const std::string &line) {
    size_t n = 0;
    for (const std::string &e : events)
        if (e == line) ++n;
    return n;
}

inline size_t count_prefix(const std::vector<std::string> &events, const std::string &prefix) {
    size_t n = 0;
    for (const std::string &e : events)
        if (e.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

// The screenshot as colour numbers of the standard 16-colour palette (-1 for any other
// colour).
struct Screen {
    int width = 0, height = 0;
    std::vector<int> colour;
    int at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return -2;
        return colour[static_cast<size_t>(y * width + x)];
    }
};

inline Screen read_screen(const std::string &path) {
    static constexpr uint32_t PALETTE[16] = {
        0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    Screen s;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << "cannot read the screenshot " << path;
        return s;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << "cannot decode the screenshot " << path;
        return s;
    }
    s.width = static_cast<int>(image.width);
    s.height = static_cast<int>(image.height);
    s.colour.resize(static_cast<size_t>(s.width * s.height), -1);
    for (size_t i = 0; i < s.colour.size(); ++i) {
        const uint32_t c =
            static_cast<uint32_t>(rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]);
        for (int k = 0; k < 16; ++k)
            if (PALETTE[k] == c) s.colour[i] = k;
    }
    return s;
}

// True when some pixel of the rectangle has colour C.
inline bool any_of_colour(const Screen &s, int x1, int y1, int x2, int y2, int c) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (s.at(x, y) == c) return true;
    return false;
}
