// The main transistor, the current record, the equivalents, and the commands on them.
#pragma once

#include "db/tor.h"

extern TOR TORREC;  // the main transistor
extern TOR CURREC;  // the record whose areas and drawing were shown last
extern TOR VERREC1; // first equivalent, as last looked up
extern TOR VERREC2; // second equivalent, as last looked up
extern bool NOKEY;  // true while no transistor is selected

void ZOEK_REC();
void HUIDIG();
void GETVERV1(TOR R, TOR &OUT);
void GETVERV2(TOR R, TOR &OUT);
void ZETVERV1();
void ZETVERV2();
void MAAKHUIDIG();
