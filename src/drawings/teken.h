// Package drawings: the drawing file of the current record's pin-connection code,
// drawn into the current window. The file format is in docs/drawing-format.md.
#pragma once

#include "platform/dos.h"
#include "platform/str.h"

void POSITIONEER(STRING &NAME, TEXTFILE &F, bool &OPENED);
void TEKEN();
