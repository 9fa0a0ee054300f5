// The datasheet as the running program prints it after a search and "P": the page's
// bytes through a `file:` printer, and, against the private CUPS server of
// scripts/cupsd.sh, the same bytes through a capture queue (text and raw), a cups-pdf
// page with the sheet's text, and stopped or rejecting queues that print nothing.

#include "program_fixture.h"
#include "support/cups_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace {

const std::string RULE = "-------------------------------------------------------------\r\n";

// BC107 beside its equivalents BC547 and BC237, from the fixture's table.
const std::string BC107_PAGE =
    RULE + "     Kelmora   v2.25                 TRANSISTOR DATASHEET    \r\n" + RULE +
    "     Transistor:              1e Vervanger:  2e Vervanger:   \r\n" + RULE +
    "     Transistor  : BC107          BC547          BC237     \r\n"
    "     Type        : NPN            NPN            NPN\r\n"
    "     Aansluiting : T1             T2             T3\r\n" +
    RULE +
    "     Vcb max.    : 50             50             50  \r\n"
    "     Vce max.    : 45             45             45  \r\n"
    "     Veb max.    : 6              6              6  \r\n" +
    RULE +
    "     Ic max.     : 0.1            0.1            0.1   \r\n"
    "     P tot.      : 0.3            0.5            0.3    \r\n"
    "     Hfe         : 110-450        110-800        120-460 \r\n"
    "     Hfe bias    : 0.002          0.002          0.002  \r\n" +
    RULE + "\f\r\n";

// The search for CODE, then "P".
std::string print_keys(const std::string &code) {
    return "xZ" + code + "<Enter>P";
}

bool refused(const RunResult &r) {
    return r.has("text 319 370 11 0 Printer niet gereed...");
}

TEST(PrintedSheet, PageThroughAFilePrinter) {
    TempDir dir;
    make_book(dir);
    const RunResult r =
        run_in(dir, print_keys("BC107"), {"/VGA"}, {{"KELMORA_PRINTER", "file:page.prn"}});
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_FALSE(refused(r));
    EXPECT_EQ(dir.read("page.prn"), BC107_PAGE);
}

TEST(PrintedSheet, OneEquivalentUnknownAndBothNone) {
    // BC237's first equivalent GONE is in no record; 2N3055 has "*" for both.
    struct Case {
        const char *code;
        const char *transistor_line;
        const char *hfe_line;
    } cases[] = {
        {"BC237", "     Transistor  : BC237                         BC107     \r\n",
         "     Hfe         : 120-460                       110-450 \r\n"},
        {"2N3055", "     Transistor  : 2N3055                                  \r\n",
         "     Hfe         : 20-70                                 \r\n"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        make_book(dir);
        run_in(dir, print_keys(c.code), {"/VGA"}, {{"KELMORA_PRINTER", "file:page.prn"}});
        const std::string page = dir.read("page.prn");
        EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 19) << c.code;
        EXPECT_NE(page.find(c.transistor_line), std::string::npos) << c.code << "\n" << page;
        EXPECT_NE(page.find(c.hfe_line), std::string::npos) << c.code << "\n" << page;
    }
}

TEST(PrintedSheet, StatusDecidesWhetherThePagePrints) {
    struct Case {
        const char *status;
        bool prints;
    } cases[] = {{"0x90", true},  {"0xD0", true},  {"0x10", false},
                 {"0x98", false}, {"0x00", false}, {"0xFF", false}};
    for (const Case &c : cases) {
        TempDir dir;
        make_book(dir);
        const RunResult r =
            run_in(dir, print_keys("BC107"), {"/VGA"},
                   {{"KELMORA_PRINTER", "file:page.prn"}, {"KELMORA_PRINTER_STATUS", c.status}});
        EXPECT_EQ(refused(r), !c.prints) << c.status;
        EXPECT_EQ(dir.read("page.prn"), c.prints ? BC107_PAGE : "") << c.status;
    }
}

TEST(PrintedSheet, OnlyTheMessageWindowChangesOnScreen) {
    // Printing draws nothing; a printer that is not ready shows the message in window 7
    // (315, 350, 639, 390 on VGA), three beeps, 3000 ms, and clears that window again.
    for (const char *status : {"0x90", "0x10"}) {
        TempDir dir;
        make_book(dir);
        const std::vector<std::string> events = events_after(
            dir, "xZBC107<Enter>", "P", {"/VGA"},
            {{"KELMORA_PRINTER", "file:page.prn"}, {"KELMORA_PRINTER_STATUS", status}});
        ASSERT_FALSE(events.empty()) << status;
        EXPECT_EQ(events.back(), "exit 3") << status;
        if (std::string(status) == "0x90") {
            EXPECT_EQ(events, std::vector<std::string>{"exit 3"});
            continue;
        }
        const int text = index_in(events, "text 319 370 11 0 Printer niet gereed...");
        const int clear = index_in(events, "clear 315 350 639 390");
        ASSERT_GE(text, 0);
        EXPECT_GT(clear, text);
        EXPECT_EQ(count_in(events, "beep 400 75"), 3u);
        EXPECT_LT(index_in(events, "delay 3000"), clear);
        for (const std::string &e : events) {
            std::istringstream in(e);
            std::string kind;
            int x = 0, y = 0;
            in >> kind >> x >> y;
            if (kind == "line" || kind == "text" || kind == "clear") {
                EXPECT_TRUE(x >= 315 && x <= 639 && y >= 350 && y <= 390) << e;
            }
        }
    }
}

TEST(PrintedSheet, UnsetPrinterWithoutCupsIsNotReady) {
    // KELMORA_PRINTER unset and no CUPS server to ask: no printer, so nothing prints.
    TempDir dir;
    make_book(dir);
    const RunResult r =
        run_in(dir, print_keys("BC107"), {"/VGA"}, {{"CUPS_SERVER", dir.file("no-cupsd.sock")}});
    EXPECT_TRUE(refused(r));
    EXPECT_EQ(r.exit_code, 3) << "the program goes on after the message";
}

// ---- Through CUPS -------------------------------------------------------------------

class PrintedSheetCups : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!have_cups_server())
            GTEST_SKIP() << "no private CUPS server (scripts/cupsd.sh start, as root)";
        make_book(dir);
    }
    RunResult print_to(const std::string &printer) {
        return run_in(dir, print_keys("BC107"), {"/VGA"}, {{"KELMORA_PRINTER", printer}});
    }
    TempDir dir;
};

TEST_F(PrintedSheetCups, SameBytesReachTheQueueAsTextAndRaw) {
    for (const char *kind : {"cups", "cups-raw"}) {
        CaptureQueue queue(kind);
        ASSERT_TRUE(queue.ok());
        const RunResult r = print_to(std::string(kind) + ":" + queue.name());
        EXPECT_FALSE(refused(r)) << kind;
        ASSERT_TRUE(eventually([&] { return !queue.jobs("completed").empty(); })) << kind;
        EXPECT_EQ(queue.captured(), BC107_PAGE) << kind;
    }
}

TEST_F(PrintedSheetCups, UnsetPrinterIsTheDefaultDestination) {
    // scripts/cupsd.sh makes its capture queue the server's default.
    QueueLock lock(cups_env("KELMORA_CUPS_CAPTURE_QUEUE"));
    const std::string out = cups_env("KELMORA_CUPS_CAPTURE_FILE");
    ASSERT_FALSE(out.empty());
    std::ofstream(out, std::ios::trunc).close();
    const RunResult r = run_in(dir, print_keys("BC107"));
    EXPECT_FALSE(refused(r));
    EXPECT_TRUE(eventually([&] {
        std::ifstream in(out, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str() == BC107_PAGE;
    }));
}

TEST_F(PrintedSheetCups, StoppedOrRejectingQueuePrintsNothing) {
    for (const char *how : {"cupsdisable", "cupsreject"}) {
        CaptureQueue queue(std::string(how).substr(4));
        ASSERT_TRUE(queue.ok());
        int rc = -1;
        sh(std::string(how) + " " + queue.name(), &rc);
        ASSERT_EQ(rc, 0) << how;
        const RunResult r = print_to("cups:" + queue.name());
        EXPECT_TRUE(refused(r)) << how;
        EXPECT_EQ(queue.jobs("all"), "") << how << ": no job";
        EXPECT_EQ(queue.captured(), "") << how;
    }
}

TEST_F(PrintedSheetCups, PdfQueueGivesOnePageWithTheSheetsText) {
    const std::string queue = cups_env("KELMORA_CUPS_PDF_QUEUE");
    const std::string pdf_dir = cups_env("KELMORA_CUPS_PDF_DIR");
    ASSERT_FALSE(queue.empty());
    QueueLock lock(cups_env("KELMORA_CUPS_PDF_QUEUE"));
    std::set<std::string> before;
    for (const auto &e : std::filesystem::directory_iterator(pdf_dir)) before.insert(e.path());
    const RunResult r = print_to("cups:" + queue);
    ASSERT_FALSE(refused(r));

    std::string pdf;
    ASSERT_TRUE(eventually([&] {
        for (const auto &e : std::filesystem::directory_iterator(pdf_dir))
            if (!before.count(e.path()) && e.path().extension() == ".pdf") pdf = e.path();
        return !pdf.empty() && sh("lpstat -o " + queue).empty();
    }));
    const std::string info = sh("pdfinfo '" + pdf + "'");
    const size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 1) << info;
    // Read at the filter's pitch (Courier 10 points, 6 points a character), the blanks
    // between the columns come back as they were sent.
    const std::string text = sh("pdftotext -fixed 6 '" + pdf + "' -");
    for (const char *line : {"Kelmora   v2.25                 TRANSISTOR DATASHEET",
                             "Transistor:              1e Vervanger:  2e Vervanger:",
                             "Transistor  : BC107          BC547          BC237",
                             "Hfe         : 110-450        110-800        120-460",
                             "Hfe bias    : 0.002          0.002          0.002"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

} // namespace
