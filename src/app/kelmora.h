// Program control: the entry point, the start-up sequence and the ways out of the run,
// with the adapter globals that every drawing part reads.
#pragma once

#include <cstdint>

extern int16_t GRAPHDRIVER; // 9 VGA, 3 EGA, 7 Hercules
extern int16_t GRAPHMODE;   // 2, 1 or 0
extern int16_t XVMAX;       // 639, 639 or 719
extern int16_t YVMAX;       // 399, 319 or 319

// The entry point: the fixed start-up sequence, the menu loop, then STOP. Never returns.
[[noreturn]] void MAIN();
// Registers the graphics images, starts graphics, shows title and notice screen and
// gives the globals their start values.
void INIT();
// Normal end: releases the bar image, closes graphics, exit code 0.
[[noreturn]] void STOP();
// End after a fatal error: closes graphics, exit code 0.
[[noreturn]] void PANIC();
// One 400 Hz tone of 75 ms.
void BEEP();
