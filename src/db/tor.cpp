// The database file TORREN.KDX: opening and checking it at start-up, and turning a
// record read from it into plain form. The format is in docs/database-format.md.
#include "db/tor.h"

#include "app/filerr.h"

RECFILE TORFILE;
STRING KDXNAME;
int16_t FS = 0;

void OPENTORFILE() {
    ASSIGN(TORFILE, KDXNAME);
    RESET(TORFILE, sizeof(TOR));
    if (IORESULT() != 0) {
        FILERR(3);
        return;
    }
    // The file carries no version mark: its record count is the only test that it
    // belongs to this program. Compared as a full 32-bit count, so that a file of
    // 24500 + 65536 records is not taken for a good one.
    if (FILESIZE(TORFILE) != TOR_RECORDS) {
        CLOSE(TORFILE);
        FILERR(2);
    }
}

// Unscrambles positions 1..length of one field. A stored length above the field's
// capacity lies outside the format: it is cut to the capacity here, so that nothing past
// the field is ever read or changed and every later use sees the field cut to fit.
template <int N> static void DECODE_FIELD(STR<N> &F) {
    if (F.LEN > N) F.LEN = N;
    for (int p = 0; p < F.LEN; ++p) {
        F.CH[p] = static_cast<char>(static_cast<uint8_t>(static_cast<uint8_t>(F.CH[p]) - K));
    }
}

void DECODE_REC(TOR &REC) {
    // The key is stored plain; only its length is made safe.
    if (REC.TOR.LEN > V_TOR) REC.TOR.LEN = V_TOR;
    DECODE_FIELD(REC.TYP);
    DECODE_FIELD(REC.AANSL);
    DECODE_FIELD(REC.VCB);
    DECODE_FIELD(REC.VCE);
    DECODE_FIELD(REC.VEB);
    DECODE_FIELD(REC.ICM);
    DECODE_FIELD(REC.PTOT);
    DECODE_FIELD(REC.HFE);
    DECODE_FIELD(REC.HFEB);
    DECODE_FIELD(REC.VV1);
    DECODE_FIELD(REC.VV2);
    DECODE_FIELD(REC.USE);
}
