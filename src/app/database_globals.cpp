// Stand-in definitions of the database part's globals that the start-up, the menu and
// FILERR use, so that program control links and runs before the database part exists.
// They are weak: the database part's own definitions take their place when linked in.
#include "db/current.h"
#include "db/search.h"
#include "db/tor.h"

[[gnu::weak]] bool NOKEY = true;
[[gnu::weak]] bool FOUND = false;
[[gnu::weak]] STRING KDXNAME;
