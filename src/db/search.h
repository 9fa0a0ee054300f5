// Key entry, normalisation and the binary search over the database file.
#pragma once

#include "db/tor.h"

extern STRING ZOEK;     // the typed line; after FIND formed the keys, the normalised key
extern STRING ZOEKORIG; // the typed line filled with spaces to 10 characters
extern bool FOUND;      // result of the last search

void FIND(TOR &REC);
void FILTER_ZOEK(STRING &S);
void GETTOR(TOR &REC);
void ZOEK_BINAIR(const STRING &KEY, TOR &REC);
