// The title in the bottom strip, which stays for the whole run, and the notice screen
// against copying, shown once at start-up until a key is pressed.
#include "app/intro.h"

#include "app/kelmora.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "ui/textio.h"
#include "ui/windows.h"

// Where and how large LOGO draws on each adapter; every point is a text's top left.
struct LOGO_PLACE {
    int16_t DRIVER;
    uint16_t COLOUR;
    uint16_t TITLE_MULTX, TITLE_MULTY;
    int16_t TITLE_X, TITLE_Y;
    int16_t CREDIT_X, CREDIT_Y;
};

static constexpr LOGO_PLACE LOGO_PLACES[] = {
    {VGA, 14, 3, 4, 10, 399, 10, 449},
    {EGA, 14, 3, 2, 10, 301, 10, 326},
    {HERCMONO, 15, 3, 2, 10, 301, 10, 326},
};

static constexpr const char *TITLE = "KELMORA v2.25";
static constexpr const char *CREDIT = "Een herschepping door het KELMORA-project, 2026";

void LOGO() {
    for (const LOGO_PLACE &L : LOGO_PLACES) {
        if (L.DRIVER != GRAPHDRIVER) continue;
        SETCOLOR(L.COLOUR);
        SETUSERCHARSIZE(L.TITLE_MULTX, 1, L.TITLE_MULTY, 1);
        SETTEXTSTYLE(SMALLFONT, HORIZDIR, USERCHARSIZE);
        OUTTEXTXY(L.TITLE_X, L.TITLE_Y, TITLE);
        SETUSERCHARSIZE(1, 1, 2, 1);
        OUTTEXTXY(L.CREDIT_X, L.CREDIT_Y, CREDIT);
    }
    SETTEXTSTYLE(DEFAULTFONT, HORIZDIR, 1);
    SETLINESTYLE(SOLIDLN, 0, NORMWIDTH);
}

// The notice window's lines, top to bottom; an empty text is an empty line. The warning
// runs over five lines, each after its fixed number of leading spaces.
static constexpr const char *NOTICE_LINES[] = {
    "",
    "",
    "",
    "",
    "",
    "             Dit programma en de bijbehorende transistordatabase mogen niet",
    "",
    "                  zonder schriftelijke toestemming van de rechthebbende",
    "",
    "",
    "              geheel of gedeeltelijk worden gekopieerd, verspreid, verhuurd",
    "",
    "              of op enige andere wijze worden vermenigvuldigd; overtreding",
    "",
    "                  van dit verbod wordt gerechtelijk vervolgd.",
    "",
    "",
    "",
    "",
    "",
    "              (C) 2026 Het KELMORA-project, alle rechten voorbehouden.",
    "",
    "",
    "",
    "",
    "                                DRUK OP EEN TOETS",
};

void INTRO() {
    LOGO();
    USEWINDOW(25);
    for (const char *LINE : NOTICE_LINES) WRITELN_OUT(LINE);
    // Any key dismisses the notice, an extended one with its scan code, so that nothing
    // of it is left for the menu loop.
    if (READKEY() == 0) READKEY();
    REMOVEWINDOW(25);
}
