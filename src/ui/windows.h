// The window table and its operations: framed, titled rectangles in absolute pixels,
// whose body becomes the viewport when the window is used.
#pragma once

#include "platform/str.h"

#include <cstdint>

struct WIN {
    int16_t X1, Y1, X2, Y2; // absolute screen pixels, inclusive
    bool CLIP;
    STRING TEKST;   // title
    int16_t BORDER; // colour of frame and title-bar line
    int16_t HEADER; // colour of the title
    int16_t WINDOW; // colour of what is put into the window
};
// Windows 1..25; entry 0 is never used.
using WINDOWTYPE = WIN[26];

extern WINDOWTYPE WINDOW;
extern int16_t CURWINDOW; // 0 when no window is current

void MAKEWINDOW(int16_t NR, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, bool CLIP,
                const STRING &TEKST, int16_t BORDER, int16_t HEADER, int16_t WINDOW);
void USEWINDOW(int16_t N);
void CLEARWINDOW(int16_t N);
void REMOVEWINDOW(int16_t N);
