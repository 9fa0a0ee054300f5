// The program's run-time environment: how a key script, the display, the trace, the
// printer settings and the screenshot are taken, and how the run ends when one of them
// is wrong or the keys run out.

#include "support/kelmora_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

size_t count_lines(const std::string &text) {
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// Settings that are wrong end the run before anything else happens: no console output,
// no screenshot, one line on standard error naming the setting.
TEST(RunEnvironment, WrongSettingsEndTheRunAtOnce) {
    struct Case {
        const char *name;
        std::string keys;
        std::map<std::string, std::string> env;
        int exit_code;
        std::vector<std::string> message_parts;
    } cases[] = {
        {"unknown token", "ab<Foo>", {}, 2, {"<Foo>", "line 1, column 3"}},
        {"unknown token on a later line",
         "/x\r\n<Enter><enter>",
         {},
         2,
         {"<enter>", "line 2, column 8"}},
        {"token without its end", "<Enter", {}, 2, {"<Enter"}},
        {"unknown display", "", {{"KELMORA_DISPLAY", "vga"}}, 1, {"KELMORA_DISPLAY=vga"}},
        {"unknown printer", "", {{"KELMORA_PRINTER", "lpt1"}}, 1, {"KELMORA_PRINTER=lpt1"}},
        {"status not hexadecimal",
         "",
         {{"KELMORA_PRINTER_STATUS", "144"}},
         1,
         {"KELMORA_PRINTER_STATUS=144"}},
        {"status too long",
         "",
         {{"KELMORA_PRINTER_STATUS", "0x900"}},
         1,
         {"KELMORA_PRINTER_STATUS=0x900"}},
        {"status with a bad digit",
         "",
         {{"KELMORA_PRINTER_STATUS", "0xG0"}},
         1,
         {"KELMORA_PRINTER_STATUS=0xG0"}},
    };
    for (const Case &c : cases) {
        RunOptions options;
        options.args = {"/VGA"};
        options.keys = c.keys;
        options.env = c.env;
        RunResult r = run_kelmora(options);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(count_lines(r.err), 1u) << c.name << ": " << r.err;
        for (const std::string &part : c.message_parts)
            EXPECT_NE(r.err.find(part), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.trace, std::vector<std::string>{"exit " + std::to_string(c.exit_code)})
            << c.name;
        EXPECT_FALSE(std::filesystem::exists(r.screenshot_path)) << c.name;
        // Nothing ran: the switch was not even remembered.
        EXPECT_FALSE(std::filesystem::exists(r.cwd + "/kelmora.cfg")) << c.name;
    }
}

TEST(RunEnvironment, TraceThatCannotBeCreated) {
    TempDir dir;
    RunOptions options;
    options.args = {"/VGA"};
    options.cwd = dir.path();
    options.env = {{"KELMORA_TRACE", dir.file("no/such/folder/trace.txt")}};
    RunResult r = run_kelmora(options);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("no/such/folder/trace.txt"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

// Good settings are accepted: the run goes on to its first key and ends there when the
// script has none.
TEST(RunEnvironment, AcceptedSettingsReachTheFirstKey) {
    const std::map<std::string, std::string> settings[] = {
        {},
        {{"KELMORA_PRINTER", "none"}},
        {{"KELMORA_PRINTER", "file:out.prn"}},
        {{"KELMORA_PRINTER", "/dev/null"}},
        {{"KELMORA_PRINTER_STATUS", "0x90"}},
        {{"KELMORA_PRINTER_STATUS", "0Xd0"}},
        {{"KELMORA_PRINTER_STATUS", "0x8"}},
        {{"KELMORA_REALTIME", "0"}},
    };
    for (const auto &env : settings) {
        RunOptions options;
        options.args = {"/VGA"};
        options.env = env;
        RunResult r = run_kelmora(options);
        std::string name =
            env.empty() ? "defaults" : env.begin()->first + "=" + env.begin()->second;
        EXPECT_EQ(r.exit_code, 3) << name << ": " << r.err;
        ASSERT_FALSE(r.trace.empty()) << name;
        EXPECT_EQ(r.trace.back(), "exit 3") << name;
        EXPECT_EQ(r.count("exit 3"), 1u) << name;
    }
}

// Before graphics start there is no screen to save: a run that ends with the usage text
// leaves no screenshot.
TEST(RunEnvironment, NoScreenshotBeforeGraphics) {
    RunOptions options; // no switch and no kelmora.cfg: the usage text
    RunResult r = run_kelmora(options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("Toets:"), std::string::npos);
    ASSERT_FALSE(r.trace.empty());
    EXPECT_EQ(r.trace.back(), "exit 0");
    EXPECT_TRUE(r.has("console Toets:"));
    EXPECT_FALSE(std::filesystem::exists(r.screenshot_path));
}

TEST(RunEnvironment, BadKeyScriptOnStandardInputIsNamedSo) {
    RunOptions bad;
    bad.args = {"/VGA"};
    bad.keys_on_stdin = true;
    bad.keys = "<Nope>";
    RunResult r = run_kelmora(bad);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("<Nope>"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("standard input"), std::string::npos) << r.err;
}

} // namespace
