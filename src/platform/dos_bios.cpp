// Memory blocks and the one BIOS interrupt the system calls, the printer status.

#include "platform/dos.h"

#include "platform/printer.h"

#include <cstdlib>

void GETMEM(void *&P, uint16_t SIZE) {
    // Zeroed, so that a block is never read uninitialised; a size of 0 still gives a
    // block of its own.
    P = std::calloc(SIZE ? SIZE : 1, 1);
}

void FREEMEM(void *&P, uint16_t) {
    std::free(P);
    P = nullptr;
}

void INTR(uint8_t INTNO, REGISTERS &REGS) {
    if (INTNO == 0x17 && REGS.AH() == 2 && REGS.DX == 0) REGS.SET_AH(printer_status());
}
