// Adapter selection from the command-line switch or kelmora.cfg.
#pragma once

// Chooses the adapter, sets GRAPHDRIVER, GRAPHMODE, XVMAX, YVMAX and fills the window
// table; ends the run itself (usage text, exit code 0) when no adapter can be chosen.
void VIDEO();
