// Console services: keyboard, tone, delay and the text screen before graphics start.
#pragma once

#include <cstdint>
#include <string_view>

// Waits for a key and returns its character; an extended key returns 0 and the next
// call its scan code (72 up, 75 left, 77 right, 80 down, 59..68 F1..F10, ...).
uint8_t READKEY();
// Starts a tone of HZ hertz until NOSOUND.
void SOUND(uint16_t HZ);
void NOSOUND();
// Waits MS milliseconds. A delay while a tone sounds is traced as `beep HZ MS`, any
// other as `delay MS`.
void DELAY(uint16_t MS);

// Ctrl-Break check of the console and direct video writes; kept as settings only.
extern bool CHECKBREAK;
extern bool DIRECTVIDEO;

// Writes one line (and a line end) to standard output, traced as `console TEXT`.
void CONSOLE_WRITELN(std::string_view LINE);
