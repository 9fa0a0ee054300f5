// The three screen layouts: one MAKEWINDOW per window, per adapter.
#pragma once

void INIT_WINDOWS_VGA();
void INIT_WINDOWS_EGA();
void INIT_WINDOWS_HERC();
