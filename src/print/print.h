// The printed datasheet: the main transistor beside its two equivalents on LST.
#pragma once

void PRINT();
