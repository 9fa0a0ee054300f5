// The menu bar, the selection bar put with XOR over one item, the arrow and hot keys, the
// refused commands while no transistor is selected, and the ways out of the menu.
#include "program_fixture.h"

#include <gtest/gtest.h>

namespace {

const std::string BEEP = "beep 400 75";

struct Adapter {
    const char *name;
    int pitch;
    int bar_colour;
    std::vector<std::string> items; // the seven titles as traced
};

const Adapter VGA = {"/VGA",
                     88,
                     14,
                     {"text 28 3 15 0 Zoek", "text 92 3 15 0 Transistor",
                      "text 184 3 15 0 1e Equiv.", "text 272 3 15 0 2e Equiv.",
                      "text 372 3 15 0 Huidig", "text 464 3 15 0 Print", "text 552 3 15 0 Einde"}};
const Adapter EGA = {"/EGA", 88, 14, VGA.items};
const Adapter HER = {"/HER",
                     99,
                     15,
                     {"text 33 3 15 0 Zoek", "text 108 3 15 0 Transistor",
                      "text 211 3 15 0 1e Equiv.", "text 310 3 15 0 2e Equiv.",
                      "text 421 3 15 0 Huidig", "text 524 3 15 0 Print", "text 623 3 15 0 Einde"}};

// The item (1 to 7) that the bar covers in the screenshot, 0 when none, -1 when more than
// one. A pixel below the item's title and inside its frame shows the bar's colour there.
int bar_item(const Screen &s, const Adapter &a) {
    int found = 0;
    for (int k = 1; k <= 7; ++k) {
        const int x = 1 + a.pitch * (k - 1);
        const bool covered = s.at(x, 12) == a.bar_colour &&
                             s.at(x + a.pitch - 2, 1) == a.bar_colour &&
                             s.at(x + a.pitch - 2, 14) == a.bar_colour;
        if (!covered) continue;
        found = found == 0 ? k : -1;
        // The bar stays within the item: the frame column to its right keeps its colour.
        EXPECT_NE(s.at(x + a.pitch - 1, 12), 0) << "frame of item " << k;
    }
    return found;
}

TEST(MenuBar, SevenItemsInOrderOnEveryAdapter) {
    for (const Adapter *a : {&VGA, &EGA, &HER}) {
        TempDir dir;
        make_empty_book(dir);
        const RunResult r = run_in(dir, "x", {a->name});
        SCOPED_TRACE(a->name);
        int last = r.index_of("clear 0 0 639 299");
        if (a == &HER) last = r.index_of("clear 0 0 719 299");
        ASSERT_GE(last, 0);
        for (const std::string &item : a->items) {
            const int at = r.index_of(item, last);
            EXPECT_GT(at, last) << item;
            last = at;
        }
        EXPECT_EQ(r.exit_code, 3);
    }
}

struct BarCase {
    std::string keys;
    int item;
    size_t beeps;
};

TEST(SelectionBar, ArrowsAndHotKeysMoveItOverTheItem) {
    const BarCase cases[] = {
        {"", 1, 0},
        {"<Right>", 2, 0},
        {"<Right><Right><Right>", 4, 0},
        {"<Right><Right><Right><Right><Right><Right>", 7, 0},
        {"<Right><Right><Right><Right><Right><Right><Right>", 1, 0}, // wraps from "Einde"
        {"<Left>", 7, 0},                                            // wraps from "Zoek"
        {"<Left><Left>", 6, 0},
        {"<Left><Right>", 1, 0},
        {"<Up><Down><F1><Home>q<Tab><x00><x99>", 1, 0}, // do nothing
        // A refused command still moves the bar to its item; each beeps once.
        {"T", 2, 1},
        {"1", 3, 1},
        {"2", 4, 1},
        {"h", 5, 1},
        {"p", 6, 1},
        {"T12HP", 6, 5},
        {"<Right><Right><Right><Right><Enter>", 5, 1}, // Enter on "Huidig"
        {"<Left><Left><Enter>", 6, 1},
        {"P<Right>", 7, 1},
    };
    for (const Adapter *a : {&VGA, &EGA, &HER}) {
        for (const BarCase &c : cases) {
            TempDir dir;
            make_empty_book(dir);
            const RunResult r = run_in(dir, "x" + c.keys, {a->name});
            SCOPED_TRACE(std::string(a->name) + " " + c.keys);
            EXPECT_EQ(r.exit_code, 3);
            EXPECT_EQ(bar_item(read_screen(r.screenshot_path), *a), c.item);
            EXPECT_EQ(r.count(BEEP), c.beeps);
        }
    }
}

TEST(SelectionBar, TitleShowsThroughInXor) {
    TempDir dir;
    make_empty_book(dir);
    const RunResult r = run_in(dir, "x", {"/VGA"});
    const Screen s = read_screen(r.screenshot_path);
    // "Zoek" in white (15) under the yellow (14) bar shows as 15 xor 14 = 1; "Einde"
    // without the bar stays white.
    EXPECT_TRUE(any_of_colour(s, 28, 3, 59, 10, 1));
    EXPECT_FALSE(any_of_colour(s, 28, 3, 59, 10, 15));
    EXPECT_TRUE(any_of_colour(s, 552, 3, 591, 10, 15));
    EXPECT_FALSE(any_of_colour(s, 552, 3, 591, 10, 1));
}

TEST(Menu, RefusedCommandsDoNothingButBeep) {
    TempDir dir;
    make_empty_book(dir);
    for (const char *key : {"T", "1", "2", "H", "P", "t", "h", "p"}) {
        const std::vector<std::string> events = events_after(dir, "x", key);
        SCOPED_TRACE(key);
        EXPECT_EQ(events, (std::vector<std::string>{BEEP, "exit 3"}));
    }
}

TEST(Menu, KeysWithoutMeaningAreSilent) {
    TempDir dir;
    make_empty_book(dir);
    const std::vector<std::string> events =
        events_after(dir, "x", "<Up><Down><F10><PgDn>aq9<Bksp><Esc><Tab>");
    EXPECT_EQ(events, (std::vector<std::string>{"exit 3"}));
}

TEST(Menu, WaysOut) {
    const struct {
        const char *keys;
        int exit_code;
    } cases[] = {
        {"E", 0},
        {"e", 0},
        {"<Left><Enter>", 0},
        {"<Right><Right><Right><Right><Right><Right><Enter>", 0},
        {"TE", 0},
        {"", 3}, // keys used up
    };
    for (const auto &c : cases) {
        TempDir dir;
        make_empty_book(dir);
        const RunResult r = run_in(dir, std::string("x") + c.keys);
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.trace.back(), "exit " + std::to_string(c.exit_code));
    }
}

TEST(Menu, EndsWithoutMovingTheBar) {
    TempDir dir;
    make_empty_book(dir);
    const RunResult r = run_in(dir, "x<Right><Right>E");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(bar_item(read_screen(r.screenshot_path), VGA), 3);
}

TEST(Menu, SearchRunsWithoutASelectedTransistor) {
    const std::string prompt = "text 4 370 11 0 Transistorkode : ";
    for (const char *keys :
         {"Z", "z", "<Enter>", "<Right><Right><Right><Right><Right><Right><Right><Enter>"}) {
        TempDir dir;
        make_empty_book(dir);
        const std::vector<std::string> events = events_after(dir, "x", keys);
        SCOPED_TRACE(keys);
        EXPECT_GE(index_in(events, prompt), 0);
        EXPECT_EQ(count_in(events, BEEP), 0u);
        EXPECT_EQ(events.back(), "exit 3") << "the prompt waits for the code";
    }
}

} // namespace
