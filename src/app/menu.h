// The menu bar of seven items, the XOR selection bar and the menu loop.
#pragma once

#include <cstdint>

extern int16_t XM, YM, XMOLD; // selection bar: top left now, and where it was drawn last
extern void *WIJZER;          // the bar image
extern uint16_t SIZE;         // byte size of the block at WIJZER
extern bool STOPPEN;          // ends the menu loop

void INIT_WIJZER();
void DISP_MENU();
void MOVE_WIJZER();
int16_t COMMANDCODE();
void EXECUTE_COMMAND();
void MENU();
