// The application code table and the listing of a record's codes in window 24.
#pragma once

#include "platform/str.h"

constexpr int USE_ENTRIES = 78;
// Entries 1..78; entry 0 is never used.
using USECODE = STRING[USE_ENTRIES + 1];
using USETEXT = STRING[USE_ENTRIES + 1];

extern USECODE GEBCODE;
extern USETEXT GEBTEXT;

// Fills GEBCODE and GEBTEXT (the last step of INIT).
void INIT_TOEPAS();
void TOEPASSINGEN(STRING T);
void SPLIT(STRING T, int16_t &P, STRING &PIECE);
void GET_TOEPAS(STRING PIECE);
// The entry (1..78) whose description GET_TOEPAS writes for PIECE, 0 when none matches.
int16_t TOEPAS_ENTRY(const STRING &PIECE);
// The line written when no application area is known.
extern const char *const GEEN_TOEPASSINGEN;
