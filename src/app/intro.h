// The title in the bottom strip and the notice screen shown at start-up.
#pragma once

void LOGO();
void INTRO();
