// The record sheet in the current window, and the two status panels: the code of the
// main transistor in "Huidig" and the file's record count in "Aantal".
#include "db/display.h"

#include "app/kelmora.h"
#include "platform/graph.h"
#include "ui/textio.h"
#include "ui/windows.h"

#include <string>

// A label, then the field as stored, filling spaces included (they draw nothing).
template <int N> static void WHOLE_LINE(const char *LABEL, const STR<N> &VALUE) {
    WRITE_OUT(LABEL);
    WRITELN_OUT(VALUE);
}

// A label, the field cut at its first space, then the unit right after the cut value.
template <int N> static void CUT_LINE(const char *LABEL, const STR<N> &VALUE, const char *UNIT) {
    STR<N> BARE = VALUE;
    REAL_LEN(BARE, static_cast<int16_t>(BARE.length()));
    WRITE_OUT(LABEL);
    WRITE_OUT(BARE);
    WRITELN_OUT(UNIT);
}

void DISP_REC(const TOR &R) {
    WRITELN_OUT("");
    WHOLE_LINE("Transistor :", R.TOR);
    WHOLE_LINE("Type       :", R.TYP);
    WHOLE_LINE("Aansluiting:", R.AANSL);
    WRITELN_OUT("");
    CUT_LINE("Vcb max.   :", R.VCB, " V");
    CUT_LINE("Vce max.   :", R.VCE, " V");
    CUT_LINE("Veb max.   :", R.VEB, " V");
    WRITELN_OUT("");
    CUT_LINE("Ic max.    :", R.ICM, " A");
    CUT_LINE("P tot.     :", R.PTOT, " W");
    CUT_LINE("Hfe        :", R.HFE, " MN");
    CUT_LINE("Hfe bias   :", R.HFEB, " A");
    WRITELN_OUT("");
    WHOLE_LINE("1e Verv.   :", R.VV1);
    WHOLE_LINE("2e Verv.   :", R.VV2);
}

// Centres TEXT in the current panel and writes it as the panel's second line. The panel
// body is 88 pixels wide on EGA and VGA and 99 on Hercules; a text wider than that gets a
// negative X and starts left of the body. The division truncates toward zero.
static void CENTRE_IN_PANEL(const STRING &TEXT) {
    const int16_t W = TEXTWIDTH(TEXT);
    const int16_t BODY = GRAPHDRIVER == HERCMONO ? 99 : 88;
    X = static_cast<int16_t>((BODY - W) / 2);
    WRITELN_OUT("");
    WRITELN_OUT(TEXT);
}

void ZETHUIDIG(TOR R) {
    CLEARWINDOW(6);
    USEWINDOW(6);
    REAL_LEN(R.TOR, static_cast<int16_t>(R.TOR.length()));
    CENTRE_IN_PANEL(R.TOR);
}

void DISP_STATUS() {
    USEWINDOW(6);
    CLEARWINDOW(6);
    // Kept: clearing after making the panel current leaves the viewport one pixel right of
    // and below the body, so the count is written there.
    USEWINDOW(11);
    CLEARWINDOW(11);
    // The count is asked of the file itself, not taken from FS.
    CENTRE_IN_PANEL(STRING(std::to_string(FILESIZE(TORFILE))));
}
