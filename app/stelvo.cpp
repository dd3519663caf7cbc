// The program Stelvo: the toolkit's program entry (zan_entry) calls app_main, which lives in
// the application's library with the rest of its code.
#include "zan/win/zan_entry.h"
