// Key entry and the binary search over TORREN.KDX. The file stays on disk: every step of
// the search positions the file and reads one 100-byte record, at most 15 per search.
#include "db/search.h"

#include "app/filerr.h"
#include "app/kelmora.h"
#include "db/display.h"
#include "platform/crt.h"
#include "ui/textio.h"
#include "ui/windows.h"

STRING ZOEK;
STRING ZOEKORIG;
bool FOUND = false;

// Keys are compared over 10 characters; shorter typed keys are filled with spaces.
static void FILL_TO_KEY(STRING &S) {
    while (S.length() < V_TOR) S += ' ';
}

void FIND(TOR &REC) {
    REMOVEWINDOW(24);
    REMOVEWINDOW(22);
    REMOVEWINDOW(21);
    REMOVEWINDOW(20);
    REMOVEWINDOW(2);
    CLEARWINDOW(6);
    USEWINDOW(1);
    WRITE_OUT("Transistorkode : ");
    READLN_IN(ZOEK);
    if (ZOEK == "escape" || ZOEK.empty()) {
        CLEARWINDOW(6);
        REMOVEWINDOW(2);
        REMOVEWINDOW(1);
        FOUND = false;
        return;
    }
    ZOEKORIG = ZOEK;
    FILL_TO_KEY(ZOEKORIG);
    FILTER_ZOEK(ZOEK);
    FILL_TO_KEY(ZOEK);
    GETTOR(REC);
}

void FILTER_ZOEK(STRING &S) {
    STRING KEPT;
    for (int p = 1; p <= S.length(); ++p) {
        const auto C = static_cast<uint8_t>(S.at(p));
        if ((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9')) {
            KEPT += static_cast<char>(C);
        }
    }
    S = KEPT;
}

void GETTOR(TOR &REC) {
    ZOEK_BINAIR(ZOEK, REC);
    REMOVEWINDOW(1);
    REMOVEWINDOW(2);
    if (FOUND) {
        USEWINDOW(2);
        DISP_REC(REC);
        return;
    }
    // Kept: the typed form is searched also when it equals the normalised key, so a miss
    // of a plain code reads the file twice and still shows the message once.
    ZOEK_BINAIR(ZOEKORIG, REC);
    if (FOUND) {
        USEWINDOW(2);
        DISP_REC(REC);
        return;
    }
    USEWINDOW(7);
    WRITELN_OUT("Transistor niet in database gevonden...");
    BEEP();
    BEEP();
    BEEP();
    DELAY(3000);
    REMOVEWINDOW(7);
    CLEARWINDOW(6);
}

void ZOEK_BINAIR(const STRING &KEY, TOR &REC) {
    const STRING SLEUTEL = KEY;
    // Kept: the upper bound starts at the record count, one above the last record number.
    // The midpoint reaches the count only when both bounds equal it, and the test against
    // the file's size below then ends the search without a read past the last record.
    int32_t HI = FS;
    int32_t LO = 0;
    FOUND = false;
    // An empty key would equal the length-0 key of every filler record; no caller forms
    // one, and it finds nothing rather than a filler.
    if (SLEUTEL.empty()) return;
    while (!FOUND && LO <= HI) {
        const int32_t MID = (LO + HI) / 2;
        if (MID >= FILESIZE(TORFILE)) {
            LO = HI + 1;
            continue;
        }
        SEEK(TORFILE, MID);
        if (IORESULT() != 0) FILERR(1);
        READ_REC(TORFILE, &REC);
        if (IORESULT() != 0) FILERR(1);
        // The stored key is compared with its length; filler records, stored with length
        // 0, sort before every typed key and never match one.
        const int ORDER = compare_text(REC.TOR.view(), SLEUTEL.view());
        if (ORDER == 0) {
            FOUND = true;
            DECODE_REC(REC);
        } else if (ORDER < 0) {
            LO = MID + 1;
        } else {
            HI = MID - 1;
        }
    }
}
