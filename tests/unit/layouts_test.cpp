// The three screen layouts: which windows each one makes, their titles and colours, and
// the relations between rectangles that the menu, the record sheets, the drawings and the
// panels rely on.
#include "ui/layouts.h"
#include "ui/windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Adapter {
    const char *name;
    void (*init)();
    int max_x, max_y; // the screen's largest coordinates
    int pitch;        // of the menu items
    int separator_y;  // the line start-up draws above the bottom strip
};

const Adapter VGA_LAYOUT{"VGA", INIT_WINDOWS_VGA, 639, 479, 88, 399};
const Adapter EGA_LAYOUT{"EGA", INIT_WINDOWS_EGA, 639, 349, 88, 300};
const Adapter HERC_LAYOUT{"Hercules", INIT_WINDOWS_HERC, 719, 347, 99, 300};
const Adapter ADAPTERS[] = {VGA_LAYOUT, EGA_LAYOUT, HERC_LAYOUT};

const std::vector<int> MADE = {1,  2,  3,  4,  6,  7,  11, 12, 13, 14,
                               15, 16, 17, 18, 20, 21, 22, 24, 25};

std::vector<int> rect(int n) {
    const WIN &W = WINDOW[n];
    return {W.X1, W.Y1, W.X2, W.Y2};
}

// A fresh table, so that entries left from another layout cannot pass for this one's.
void make(const Adapter &a) {
    for (WIN &W : WINDOW) W = WIN{};
    a.init();
}

TEST(Layouts, MakeExactlyTheNumberedWindowsWithTheirTitles) {
    const struct {
        int n;
        const char *title;
    } titles[] = {
        {1, "Toets transistorkode in"},
        {2, "Transistor"},
        {3, "1e Equivalent"},
        {4, "2e Equivalent"},
        {6, "Huidig"},
        {7, "Kelmora melding"},
        {11, "Aantal"},
        {12, "Zoek"},
        {13, "Transistor"},
        {14, "1e Equiv."},
        {15, "2e Equiv."},
        {16, "Huidig"},
        {17, "Print"},
        {18, "Einde"},
        {20, "Transistor"},
        {21, "1e Equiv."},
        {22, "2e Equiv."},
        {24, "Toepassingsgebieden"},
        {25, "KELMORA v2.25  transistor database systeem"},
    };
    for (const Adapter &a : ADAPTERS) {
        make(a);
        SCOPED_TRACE(a.name);
        for (const auto &t : titles) {
            EXPECT_EQ(WINDOW[t.n].TEKST.str(), t.title) << "window " << t.n;
            EXPECT_TRUE(WINDOW[t.n].CLIP) << "window " << t.n;
        }
        for (int n = 1; n <= 25; ++n) {
            if (std::find(MADE.begin(), MADE.end(), n) != MADE.end()) continue;
            EXPECT_EQ(rect(n), std::vector<int>({0, 0, 0, 0})) << "window " << n << " is made";
            EXPECT_TRUE(WINDOW[n].TEKST.empty()) << "window " << n << " is made";
        }
    }
}

TEST(Layouts, EveryWindowFitsItsScreen) {
    for (const Adapter &a : ADAPTERS) {
        make(a);
        SCOPED_TRACE(a.name);
        int widest = 0, lowest = 0;
        for (int n : MADE) {
            const WIN &W = WINDOW[n];
            EXPECT_TRUE(W.X1 >= 0 && W.Y1 >= 0 && W.X1 < W.X2 && W.Y1 < W.Y2 && W.X2 <= a.max_x &&
                        W.Y2 <= a.max_y)
                << "window " << n;
            widest = std::max<int>(widest, W.X2);
            lowest = std::max<int>(lowest, W.Y2);
        }
        EXPECT_EQ(widest, a.max_x);
        EXPECT_EQ(lowest, a.max_y == 479 ? 470 : a.max_y == 349 ? 348 : 347);
    }
}

TEST(Layouts, MenuItemsSideBySideAtTheirPitch) {
    for (const Adapter &a : ADAPTERS) {
        make(a);
        SCOPED_TRACE(a.name);
        for (int k = 1; k <= 7; ++k)
            EXPECT_EQ(rect(11 + k), std::vector<int>({a.pitch * (k - 1), 0, a.pitch * k, 15}))
                << "item " << k;
    }
}

TEST(Layouts, SharedAndEqualRectangles) {
    for (const Adapter &a : ADAPTERS) {
        make(a);
        SCOPED_TRACE(a.name);
        // The three record sheets are one screen region.
        EXPECT_EQ(rect(3), rect(2));
        EXPECT_EQ(rect(4), rect(2));
        // The drawing windows: bodies of 100 x 70 below their title bars.
        for (int n : {20, 21, 22}) {
            EXPECT_EQ(WINDOW[n].X2 - WINDOW[n].X1, 100) << "window " << n;
            EXPECT_EQ(WINDOW[n].Y2 - WINDOW[n].Y1, 85) << "window " << n;
        }
        // The panels lie below the separator line, 88 (or 100) pixels wide.
        for (int n : {6, 11}) {
            EXPECT_EQ(WINDOW[n].X2 - WINDOW[n].X1, a.pitch == 88 ? 88 : 100) << "window " << n;
            EXPECT_GT(WINDOW[n].Y1, a.separator_y) << "window " << n;
        }
        // The notice covers the screen's width from the top down to row 299.
        EXPECT_EQ(rect(25), std::vector<int>({0, 0, a.max_x, 299}));
        // The code entry ends three pixels further left on Hercules.
        EXPECT_EQ(WINDOW[1].X2, a.max_x == 719 ? 263 : 266);
    }
}

TEST(Layouts, VgaAndEgaShareXAndEgaAndHerculesShareY) {
    std::vector<std::vector<int>> vga, ega, herc;
    for (auto [a, out] :
         {std::pair{&VGA_LAYOUT, &vga}, {&EGA_LAYOUT, &ega}, {&HERC_LAYOUT, &herc}}) {
        make(*a);
        for (int n : MADE) out->push_back(rect(n));
    }
    for (size_t i = 0; i < MADE.size(); ++i) {
        const int n = MADE[i];
        SCOPED_TRACE("window " + std::to_string(n));
        EXPECT_EQ(vga[i][0], ega[i][0]);
        EXPECT_EQ(vga[i][2], ega[i][2]);
        EXPECT_EQ(ega[i][1], herc[i][1]);
        if (n == 6 || n == 11) {
            EXPECT_EQ(ega[i][3], 348);
            EXPECT_EQ(herc[i][3], 347);
        } else {
            EXPECT_EQ(ega[i][3], herc[i][3]);
        }
    }
}

TEST(Layouts, ColoursByGroup) {
    struct Colours {
        int border, header, text;
    };
    const struct {
        std::vector<int> windows;
        Colours vga_ega, herc;
    } groups[] = {
        {{1, 2, 3, 4, 7, 20, 21, 22, 24}, {11, 14, 11}, {15, 15, 15}},
        {{6, 11}, {3, 14, 3}, {15, 15, 15}},
        {{12, 13, 14, 15, 16, 17, 18}, {14, 15, 14}, {15, 15, 15}},
        {{25}, {11, 14, 11}, {11, 14, 11}},
    };
    for (const Adapter &a : ADAPTERS) {
        make(a);
        SCOPED_TRACE(a.name);
        for (const auto &g : groups)
            for (int n : g.windows) {
                const Colours &want = a.max_x == 719 ? g.herc : g.vga_ega;
                const WIN &W = WINDOW[n];
                EXPECT_EQ(std::vector<int>({W.BORDER, W.HEADER, W.WINDOW}),
                          std::vector<int>({want.border, want.header, want.text}))
                    << "window " << n;
            }
    }
}

} // namespace
