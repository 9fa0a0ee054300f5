// Drawings in the running program: after a search, window 20 shows the drawing of the
// record's pin-connection code at the window body's coordinates, or the "not present"
// lines when there is no usable file, and the program goes on either way.

#include "program_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Window 20 "Transistor" on VGA: its body starts at (226, 55); text lines start at
// (4, 5) of the body; what is drawn there has colour 11.
std::string at_body(const std::string &kind, int x, int y, const std::string &rest) {
    return kind + " " + std::to_string(226 + x) + " " + std::to_string(55 + y) + " " + rest;
}

const std::vector<std::string> NOT_PRESENT = {
    "text 230 60 11 0 ", "text 230 70 11 0 ", "text 230 80 11 0  Afbeelding",
    "text 230 90 11 0     niet", "text 230 100 11 0   aanwezig"};

// The events of the search for CODE, from the first event in window 20's body on.
std::vector<std::string> search_events(const TempDir &dir, const std::string &code) {
    return events_after(dir, "x", "Z" + code + "<Enter>");
}

bool contains_in_order(const std::vector<std::string> &events,
                       const std::vector<std::string> &wanted) {
    size_t at = 0;
    for (const std::string &e : events)
        if (at < wanted.size() && e == wanted[at]) ++at;
    return at == wanted.size();
}

TEST(DrawingInTheProgram, CommandsDrawAtTheWindowBody) {
    TempDir dir;
    make_book(dir);
    dir.write("T1.ddf", "01\r\n0 0 100 70  diagonal\r\n02\r\n50 35\r\n20\r\n03\r\n8 60\r\nE B C\r\n"
                        "#\r\n01\r\n1 1 1 1\r\n");
    const std::vector<std::string> events = search_events(dir, "BC107");
    const std::vector<std::string> wanted = {at_body("line", 0, 0, "326 125 11"),
                                             at_body("circle", 50, 35, "20 11"),
                                             at_body("text", 8, 60, "11 0 E B C")};
    EXPECT_TRUE(contains_in_order(events, wanted)) << testing::PrintToString(events);
    EXPECT_EQ(count_in(events, at_body("line", 1, 1, "227 56 11")), 0u) << "read past #";
    EXPECT_EQ(events.back(), "exit 3") << "the program waits for the next key";
}

TEST(DrawingInTheProgram, SameFileSamePixelsOnEveryAdapter) {
    // Window 20's body: (226, 55) on VGA, (226, 47) on EGA and Hercules; Hercules draws
    // every window in colour 15.
    struct Case {
        const char *adapter;
        const char *circle;
        const char *text;
    } cases[] = {{"/VGA", "circle 276 90 20 11", "text 234 115 11 0 E B C"},
                 {"/EGA", "circle 276 82 20 11", "text 234 107 11 0 E B C"},
                 {"/HER", "circle 276 82 20 15", "text 234 107 15 0 E B C"}};
    for (const Case &c : cases) {
        TempDir dir;
        make_book(dir);
        dir.write("T1.ddf", "02\r\n50 35 20\r\n03\r\n8 60\r\nE B C\r\n#\r\n");
        const std::vector<std::string> events =
            events_after(dir, "x", "ZBC107<Enter>", {c.adapter});
        EXPECT_TRUE(contains_in_order(events, {c.circle, c.text}))
            << c.adapter << testing::PrintToString(events);
    }
}

TEST(DrawingInTheProgram, EachDrawingWindowOnEveryAdapter) {
    // The search draws BC107's T1 into window 20, "1" BC547's T2 into window 21 and "2"
    // BC237's T3 into window 22; each drawing writes its name at (5, 5) of the body, which
    // starts 15 pixels below the window's top edge.
    struct Case {
        const char *adapter;
        const char *in_20;
        const char *in_21;
        const char *in_22;
    } cases[] = {
        {"/VGA", "text 231 60 11 0 PKG-T1", "text 343 60 11 0 PKG-T2", "text 455 60 11 0 PKG-T3"},
        {"/EGA", "text 231 52 11 0 PKG-T1", "text 343 52 11 0 PKG-T2", "text 455 52 11 0 PKG-T3"},
        {"/HER", "text 231 52 15 0 PKG-T1", "text 351 52 15 0 PKG-T2", "text 471 52 15 0 PKG-T3"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        make_book(dir);
        const std::vector<std::string> events =
            events_after(dir, "x", "ZBC107<Enter>12", {c.adapter});
        EXPECT_TRUE(contains_in_order(events, {c.in_20, c.in_21, c.in_22}))
            << c.adapter << testing::PrintToString(events);
    }
}

TEST(DrawingInTheProgram, DrawingIsClippedAtTheWindowBody) {
    // A line across, a line down and a circle that all reach beyond window 20's body
    // (226..326, 55..125 on VGA): what lies outside it stays background up to the
    // neighbours, the record window ending at x 210 and window 21 beginning at 338.
    TempDir dir;
    make_book(dir);
    dir.write("T1.ddf", "01\r\n-50 35 200 35\r\n01\r\n50 -50 50 200\r\n02\r\n50 35 60\r\n#\r\n");
    const RunResult r = run_in(dir, "xZBC107<Enter>");
    ASSERT_EQ(r.exit_code, 3);
    const Screen s = read_screen(r.screenshot_path);
    EXPECT_EQ(s.at(276, 90), 11) << "the line across, inside the body";
    EXPECT_EQ(s.at(226, 90), 11);
    EXPECT_EQ(s.at(326, 90), 11);
    EXPECT_FALSE(any_of_colour(s, 211, 90, 225, 90, 11)) << "left of the body";
    EXPECT_FALSE(any_of_colour(s, 327, 90, 337, 90, 11)) << "right of the body";
    EXPECT_FALSE(any_of_colour(s, 260, 126, 290, 159, 11)) << "below the body";
    EXPECT_FALSE(any_of_colour(s, 327, 30, 337, 159, 11)) << "the circle right of the body";
}

TEST(DrawingInTheProgram, NoFileShowsTheNotPresentLines) {
    TempDir dir;
    make_book(dir);
    std::filesystem::remove(dir.file("T1.ddf"));
    const std::vector<std::string> events = search_events(dir, "BC107");
    EXPECT_TRUE(contains_in_order(events, NOT_PRESENT)) << testing::PrintToString(events);
    EXPECT_EQ(events.back(), "exit 3");
}

TEST(DrawingInTheProgram, CodeThatNamesAFileElsewhereOpensNothing) {
    // A record whose pin-connection code would reach "a/.ddf", below the current folder.
    TempDir dir;
    build_database(dir,
                   std::string(CSV_HEADER) + "BC107,NPN,a/,50,45,6,0.1,0.3,110-450,0.002,*,*,*\n");
    std::filesystem::create_directory(dir.file("a"));
    dir.write("a/.ddf", "03\r\n5 5\r\nELSEWHERE\r\n#\r\n");
    const std::vector<std::string> events = search_events(dir, "BC107");
    EXPECT_TRUE(contains_in_order(events, NOT_PRESENT)) << testing::PrintToString(events);
    EXPECT_EQ(count_in(events, at_body("text", 5, 5, "11 0 ELSEWHERE")), 0u);
}

TEST(DrawingInTheProgram, FileWithoutEndLineStopsAtItsEnd) {
    TempDir dir;
    make_book(dir);
    dir.write("T1.ddf", "02\r\n50 35 20\r\n");
    const std::vector<std::string> events = search_events(dir, "BC107");
    EXPECT_EQ(count_in(events, at_body("circle", 50, 35, "20 11")), 1u);
    EXPECT_EQ(events.back(), "exit 3") << "no error, the program goes on";
}

} // namespace
