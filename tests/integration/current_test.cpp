// The main transistor, the current record and the equivalents, through the menu of the
// running program on VGA: what each command writes, clears and leaves on screen.
#include "program_fixture.h"

#include <gtest/gtest.h>

namespace {

const std::string BEEP = "beep 400 75";
const std::string NOT_FOUND = "text 319 370 11 0 Transistor niet in database gevonden...";

// Window titles of the shared record rectangle, and line 2 of the sheet in it.
const std::string TITLE_2 = "text 65 43 14 0 Transistor";
const std::string TITLE_3 = "text 53 43 14 0 1e Equivalent";
const std::string TITLE_4 = "text 53 43 14 0 2e Equivalent";
std::string sheet_of(const std::string &code) {
    return "text 100 70 11 0 " + code + std::string(10 - code.size(), ' ');
}
// Panel 6: the code centred in 88 pixels, on the second line.
std::string panel_of(const std::string &code) {
    return "text " + std::to_string(536 + (88 - 8 * static_cast<int>(code.size())) / 2) +
           " 440 3 0 " + code;
}
// The drawings name themselves at (5, 5) of windows 20, 21 and 22.
std::string drawn_in_20(const std::string &pin) {
    return "text 231 60 11 0 PKG-" + pin;
}
std::string drawn_in_21(const std::string &pin) {
    return "text 343 60 11 0 PKG-" + pin;
}
std::string drawn_in_22(const std::string &pin) {
    return "text 455 60 11 0 PKG-" + pin;
}
std::string area(int line, const std::string &text) {
    return "text 230 " + std::to_string(180 + 10 * line) + " 11 0 " + text;
}

const std::string REMOVE_2 = "clear 0 40 210 280";
const std::string REMOVE_7 = "clear 315 350 639 390";
const std::string REMOVE_20 = "clear 226 40 326 125";
const std::string REMOVE_21 = "clear 338 40 438 125";
const std::string REMOVE_22 = "clear 450 40 550 125";
const std::string CLEAR_24 = "clear 227 176 565 309";
const std::string CLEAR_6 = "clear 537 426 623 469";

std::string search(const std::string &code) {
    return "Z" + code + "<Enter>";
}

bool touches_drawings_or_panel(const std::vector<std::string> &events) {
    for (const std::string &e : events) {
        if (e == REMOVE_20 || e == REMOVE_21 || e == REMOVE_22 || e == CLEAR_6) return true;
        if (e.rfind("text 231 60 ", 0) == 0 || e.rfind("text 343 60 ", 0) == 0 ||
            e.rfind("text 455 60 ", 0) == 0 || e.find(" 440 3 0 ") != std::string::npos)
            return true;
    }
    return false;
}

class Current : public testing::Test {
  protected:
    void SetUp() override { make_book(dir); }
    std::vector<std::string> after(const std::string &prefix, const std::string &keys) {
        return events_after(dir, "x" + prefix, keys);
    }
    TempDir dir;
};

TEST_F(Current, SearchMakesTheTransistorMainAndCurrent) {
    const std::vector<std::string> e = after("", search("BC107"));
    for (const std::string &line :
         {sheet_of("BC107"), panel_of("BC107"), area(0, "-NF toepassingen"),
          area(1, "-Audio toepassingen"), drawn_in_20("T1")}) {
        EXPECT_GE(index_in(e, line), 0) << line;
    }
    EXPECT_LT(index_in(e, sheet_of("BC107")), index_in(e, panel_of("BC107")));
    EXPECT_LT(index_in(e, panel_of("BC107")), index_in(e, CLEAR_24));
    EXPECT_LT(index_in(e, area(1, "-Audio toepassingen")), index_in(e, drawn_in_20("T1")));
    EXPECT_EQ(count_in(e, BEEP), 0u);
}

TEST_F(Current, SearchWithoutResultLeavesNoTransistorSelected) {
    const std::vector<std::string> e = after("", search("NOPE"));
    EXPECT_EQ(count_in(e, NOT_FOUND), 1u);
    EXPECT_EQ(count_in(e, BEEP), 3u);
    EXPECT_EQ(count_in(e, "delay 3000"), 1u);
    EXPECT_EQ(count_prefix(e, "text 231 60 "), 0u) << "nothing drawn";
}

// While no transistor is selected, every command but the search and the end only beeps,
// also after a transistor had been shown.
TEST_F(Current, CommandsAreRefusedWhileNoTransistorIsSelected) {
    const char *prefixes[] = {
        "",
        "ZNOPE<Enter>",
        "ZBC107<Enter>Z<Esc>",
        "ZBC107<Enter>Z<Enter>",
        "ZBC107<Enter>1ZNOPE<Enter>",
    };
    for (const char *prefix : prefixes) {
        for (const char *key : {"T", "1", "2", "H", "P"}) {
            SCOPED_TRACE(std::string(prefix) + " then " + key);
            EXPECT_EQ(after(prefix, key), (std::vector<std::string>{BEEP, "exit 3"}));
        }
    }
}

TEST_F(Current, MainTransistorAgainLeavesPanelAndDrawings) {
    const std::vector<std::string> e = after(search("BC107") + "1", "T");
    EXPECT_EQ(e.front(), REMOVE_2);
    for (const std::string &line :
         {TITLE_2, sheet_of("BC107"), CLEAR_24, area(0, "-NF toepassingen")})
        EXPECT_GE(index_in(e, line), 0) << line;
    EXPECT_FALSE(touches_drawings_or_panel(e));
    EXPECT_EQ(count_in(e, BEEP), 0u);
}

TEST_F(Current, FirstEquivalentTakesTheSheetAndItsDrawingWindow) {
    const std::vector<std::string> e = after(search("BC107"), "1");
    EXPECT_EQ(e.front(), REMOVE_2);
    for (const std::string &line :
         {TITLE_3, sheet_of("BC547"), CLEAR_24, area(0, "-Schakeltrap"), drawn_in_21("T2")})
        EXPECT_GE(index_in(e, line), 0) << line;
    EXPECT_LT(index_in(e, sheet_of("BC547")), index_in(e, drawn_in_21("T2")));
    EXPECT_EQ(count_prefix(e, "text 231 60 "), 0u) << "window 20 keeps the main drawing";
    EXPECT_EQ(count_in(e, REMOVE_21), 0u);
    EXPECT_EQ(count_in(e, CLEAR_6), 0u);
    EXPECT_EQ(count_in(e, BEEP), 0u);
}

TEST_F(Current, SecondEquivalentRightAfterTheFirst) {
    const std::vector<std::string> e = after(search("BC107") + "1", "2");
    for (const std::string &line : {REMOVE_2, TITLE_4, sheet_of("BC237"),
                                    area(0, "Geen toepassingen aanwezig..."), drawn_in_22("T3")})
        EXPECT_GE(index_in(e, line), 0) << line;
    EXPECT_EQ(count_in(e, REMOVE_21), 0u);
    // The first equivalent's drawing is still on screen beside the second's.
    const RunResult r = run_in(dir, "x" + search("BC107") + "12");
    const Screen s = read_screen(r.screenshot_path);
    EXPECT_TRUE(any_of_colour(s, 343, 60, 390, 67, 11)) << "window 21";
    EXPECT_TRUE(any_of_colour(s, 455, 60, 502, 67, 11)) << "window 22";
    EXPECT_TRUE(any_of_colour(s, 231, 60, 278, 67, 11)) << "window 20";
}

TEST_F(Current, EquivalentThatIsNoneOrMissingGivesTheSameMessage) {
    const struct {
        std::string prefix, key, main;
    } cases[] = {
        {search("BC547"), "2", "BC547"},   // "*"
        {search("BC237"), "1", "BC237"},   // GONE is not in the file
        {search("2N3055"), "1", "2N3055"}, // "*"
        {search("2N3055"), "2", "2N3055"},
    };
    for (const auto &c : cases) {
        const std::vector<std::string> e = after(c.prefix, c.key);
        SCOPED_TRACE(c.prefix + " " + c.key);
        const int at = index_in(e, NOT_FOUND);
        ASSERT_GE(at, 0);
        ASSERT_GE(e.size(), static_cast<size_t>(at) + 7);
        const std::vector<std::string> message(e.begin() + at, e.begin() + at + 7);
        EXPECT_EQ(message, (std::vector<std::string>{NOT_FOUND, BEEP, BEEP, BEEP, "delay 3000",
                                                     REMOVE_7, REMOVE_2}));
        // Then the main transistor again, as "T" shows it.
        EXPECT_GE(index_in(e, TITLE_2), 0);
        EXPECT_GE(index_in(e, sheet_of(c.main)), 0);
        EXPECT_GE(index_in(e, CLEAR_24), 0);
        EXPECT_FALSE(touches_drawings_or_panel(e));
        EXPECT_EQ(e.back(), "exit 3");
    }
}

TEST_F(Current, MakeTheFirstEquivalentMain) {
    const std::vector<std::string> e = after(search("BC107") + "1", "H");
    ASSERT_GE(e.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(e.begin(), e.begin() + 3),
              (std::vector<std::string>{REMOVE_22, REMOVE_21, REMOVE_20}));
    for (const std::string &line :
         {CLEAR_6, panel_of("BC547"), REMOVE_2, TITLE_2, sheet_of("BC547"), drawn_in_20("T2")})
        EXPECT_GE(index_in(e, line), 0) << line;
    EXPECT_LT(index_in(e, panel_of("BC547")), index_in(e, sheet_of("BC547")));
    EXPECT_EQ(count_in(e, CLEAR_24), 0u) << "window 24 already lists its areas";

    // Its own first equivalent is now the one looked up.
    const std::vector<std::string> next = after(search("BC107") + "1H", "1");
    EXPECT_GE(index_in(next, sheet_of("BC107")), 0);
    EXPECT_GE(index_in(next, drawn_in_21("T1")), 0);
}

TEST_F(Current, MakeMainRightAfterASearchShowsTheSameTransistor) {
    for (const char *before : {"", "T"}) {
        const std::vector<std::string> e = after(search("BC107") + before, "H");
        SCOPED_TRACE(before);
        for (const std::string &line : {REMOVE_22, REMOVE_21, REMOVE_20, panel_of("BC107"),
                                        sheet_of("BC107"), drawn_in_20("T1")})
            EXPECT_GE(index_in(e, line), 0) << line;
    }
}

// A failed lookup after a successful one: the main transistor is the current record
// again, while the earlier equivalent's drawing stays.
TEST_F(Current, FailedLookupAfterASuccessfulOne) {
    const std::string prefix = search("BC237") + "2"; // BC107 shown, drawn in window 22
    const std::vector<std::string> e = after(prefix, "1");
    EXPECT_GE(index_in(e, NOT_FOUND), 0);
    EXPECT_GE(index_in(e, sheet_of("BC237")), 0);
    EXPECT_EQ(count_in(e, REMOVE_22), 0u);
    const RunResult r = run_in(dir, "x" + prefix + "1");
    EXPECT_TRUE(any_of_colour(read_screen(r.screenshot_path), 455, 60, 502, 67, 11)) << "window 22";

    // "H" now makes the main transistor itself main again, not the equivalent.
    const std::vector<std::string> h = after(prefix + "1", "H");
    EXPECT_GE(index_in(h, panel_of("BC237")), 0);
    EXPECT_GE(index_in(h, drawn_in_20("T3")), 0);
    EXPECT_EQ(count_prefix(h, "text 100 70 11 0 BC107"), 0u);
}

TEST_F(Current, MenuItemsRunTheSameCommandsAsHotKeys) {
    // Enter on "1e Equiv." and on "Transistor".
    const std::vector<std::string> first = after(search("BC107"), "<Right><Right><Enter>");
    EXPECT_GE(index_in(first, TITLE_3), 0);
    EXPECT_GE(index_in(first, drawn_in_21("T2")), 0);
    const std::vector<std::string> main = after(search("BC107") + "1", "<Left><Enter>");
    EXPECT_GE(index_in(main, TITLE_2), 0);
    EXPECT_GE(index_in(main, sheet_of("BC107")), 0);
}

} // namespace

namespace {

// The same commands on EGA and Hercules put the equivalent's drawing and the code of
// the main transistor where those layouts have windows 21 and 6.
TEST(CurrentOnEveryAdapter, DrawingAndPanelFollowTheLayout) {
    const struct {
        const char *adapter;
        std::string drawn_21, panel;
    } cases[] = {
        {"/VGA", "text 343 60 11 0 PKG-T2", "text 560 440 3 0 BC547"},
        {"/EGA", "text 343 52 11 0 PKG-T2", "text 560 332 3 0 BC547"},
        {"/HER", "text 351 52 15 0 PKG-T2", "text 619 332 15 0 BC547"},
    };
    for (const auto &c : cases) {
        TempDir dir;
        make_book(dir);
        SCOPED_TRACE(c.adapter);
        const std::vector<std::string> e = events_after(dir, "xZBC107<Enter>", "1H", {c.adapter});
        const int drawn = index_in(e, c.drawn_21);
        const int panel = index_in(e, c.panel);
        EXPECT_GE(drawn, 0);
        EXPECT_GT(panel, drawn) << "H after 1 makes the equivalent main";
    }
}

} // namespace
