// Adapter selection: the switch on the command line, or else the one that an earlier run
// left in kelmora.cfg. Runs in text mode, before graphics start.
#include "app/video.h"

#include "app/kelmora.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "ui/layouts.h"

static constexpr const char *CONFIG_NAME = "kelmora.cfg";

// The usage text; WITH_PERIOD for an unrecognised switch. Ends the run with exit code 0.
[[noreturn]] static void USAGE(bool WITH_PERIOD) {
    const char *END = WITH_PERIOD ? "." : "";
    CONSOLE_WRITELN("Toets:");
    CONSOLE_WRITELN("");
    CONSOLE_WRITELN(std::string("KELMORA /VGA voor gebruik van VGA-kaart") + END);
    CONSOLE_WRITELN(std::string("KELMORA /EGA voor gebruik van EGA-kaart") + END);
    CONSOLE_WRITELN(std::string("KELMORA /HER voor gebruik van Hercules-kaart") + END);
    BEEP();
    BEEP();
    HALT(0);
}

static bool IS_ADAPTER(const STRING &S) {
    return S == "/VGA" || S == "/EGA" || S == "/HER";
}

// The adapter globals in the order the original assigns them, then the layout.
static void APPLY(const STRING &S) {
    if (S == "/VGA") {
        XVMAX = 639;
        YVMAX = 399;
        GRAPHDRIVER = VGA;
        GRAPHMODE = VGAHI;
        INIT_WINDOWS_VGA();
    } else if (S == "/EGA") {
        XVMAX = 639;
        YVMAX = 319;
        GRAPHDRIVER = EGA;
        GRAPHMODE = EGAHI;
        INIT_WINDOWS_EGA();
    } else if (S == "/HER") {
        XVMAX = 719;
        YVMAX = 319;
        GRAPHDRIVER = HERCMONO;
        GRAPHMODE = HERCMONOHI;
        INIT_WINDOWS_HERC();
    }
}

// The text from the start of kelmora.cfg up to its first CR or Ctrl-Z, or its end.
static STRING READ_CONFIG() {
    TEXTFILE F;
    STRING S;
    ASSIGN(F, CONFIG_NAME);
    RESET(F);
    if (IORESULT() != 0) return S; // a directory of that name, or no permission
    // Stops once the text is full: a name for an endless source (a device) cannot keep
    // the start-up reading for ever.
    READ_TEXT(F, S);
    IORESULT();
    CLOSE(F);
    IORESULT();
    return S;
}

void VIDEO() {
    STRING P = PARAMSTR(1);
    // Kept: only the three all-lower-case forms are converted; "/Vga" is not a switch.
    if (P == "/vga") P = "/VGA";
    if (P == "/ega") P = "/EGA";
    if (P == "/her") P = "/HER";

    if (P.empty()) {
        SEARCHREC SR;
        FINDFIRST(CONFIG_NAME, ANYFILE, SR);
        if (DOSERROR == 18) USAGE(false);
        const STRING S = READ_CONFIG();
        // A file with anything else in it chooses no adapter. Going on would start
        // graphics with no mode and an empty window table, so the run ends as when
        // there is no file at all, and the file is left as it is.
        if (!IS_ADAPTER(S)) USAGE(false);
        APPLY(S);
        return;
    }

    if (!IS_ADAPTER(P)) USAGE(true);
    // Written whole or not at all. Kept: a failure is not reported and the switch is
    // used all the same.
    REPLACE_FILE(CONFIG_NAME, P.view());
    APPLY(P);
}
