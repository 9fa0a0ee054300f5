// The code prompt's line input through the running program on every adapter: the cursor,
// the echo as typed, the erase boxes of a backspace, the colour the window leaves in force,
// and the upper-case text that reaches the search.
#include "program_fixture.h"

#include <gtest/gtest.h>

namespace {

struct Adapter {
    const char *arg;
    int y;      // of the input line: window 1's body top + 5
    int colour; // the window's text colour; on Hercules the colour start-up leaves current
};

const Adapter ADAPTERS[] = {{"/VGA", 370, 11}, {"/EGA", 284, 11}, {"/HER", 284, 15}};

// The input's own events: cursor, echo and erase boxes right of the 17-character prompt.
std::vector<std::string> input_events(const std::vector<std::string> &trace, int y) {
    std::vector<std::string> out;
    bool after_prompt = false;
    for (const std::string &e : trace) {
        if (e.find(" Transistorkode : ") != std::string::npos) after_prompt = true;
        if (!after_prompt) continue;
        int x = 0, ey = 0;
        if ((std::sscanf(e.c_str(), "text %d %d", &x, &ey) == 2 ||
             std::sscanf(e.c_str(), "clear %d %d", &x, &ey) == 2) &&
            x >= 140 && ey == y)
            out.push_back(e);
    }
    return out;
}

TEST(CodePrompt, CursorEchoAndBackspaceOnEveryAdapter) {
    for (const Adapter &a : ADAPTERS) {
        SCOPED_TRACE(a.arg);
        TempDir dir;
        make_book(dir);
        // The script ends inside the input: the screenshot shows it as typed so far.
        const RunResult r = run_in(dir, " Zbc5<Bksp>1", {a.arg});
        ASSERT_EQ(r.exit_code, 3);
        const std::string y = std::to_string(a.y), c = std::to_string(a.colour);
        auto text = [&](int x, const char *s) {
            return "text " + std::to_string(x) + " " + y + " " + c + " 0 " + s;
        };
        auto box = [&](int x) {
            return "clear " + std::to_string(x) + " " + y + " " + std::to_string(x + 8) + " " +
                   std::to_string(a.y + 10);
        };
        const std::vector<std::string> want = {
            text(140, "_"), box(140),       text(140, "b"), text(148, "_"), box(148),
            text(148, "c"), text(156, "_"), box(156),       text(156, "5"), text(164, "_"),
            box(164),       box(156), // the backspace: cursor, then the 5
            text(156, "_"), box(156),       text(156, "1"), text(164, "_"),
        };
        EXPECT_EQ(input_events(r.trace, a.y), want);
        EXPECT_EQ(r.count("beep 400 75"), 0u);

        const Screen s = read_screen(r.screenshot_path);
        for (int x : {140, 148, 156})
            EXPECT_TRUE(any_of_colour(s, x, a.y, x + 7, a.y + 7, a.colour)) << "echo at " << x;
        EXPECT_TRUE(any_of_colour(s, 164, a.y, 171, a.y + 7, a.colour)) << "cursor";
        EXPECT_FALSE(any_of_colour(s, 172, a.y, 180, a.y + 10, a.colour)) << "nothing after it";
    }
}

TEST(CodePrompt, TypedLowerCaseFindsTheUpperCaseCode) {
    for (const Adapter &a : ADAPTERS) {
        SCOPED_TRACE(a.arg);
        TempDir dir;
        make_book(dir);
        const RunResult r = run_in(dir, " Zbc5<Bksp>107<Enter>E", {a.arg});
        EXPECT_EQ(r.exit_code, 0);
        for (const std::string &e : r.trace)
            EXPECT_EQ(e.find("niet in database gevonden"), std::string::npos) << e;
        bool shown = false;
        for (const std::string &e : r.with_prefix("text "))
            shown = shown || (e.size() >= 6 && e.compare(e.size() - 6, 6, " BC107") == 0);
        EXPECT_TRUE(shown) << "BC107 shown";
    }
}

} // namespace
