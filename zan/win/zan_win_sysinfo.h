// System information for the global attributes, and the toolkit's version dialog.
//
// Texts come back in the driver's shared result buffer (names) or in static buffers (screen);
// each is NULL when its system call fails.
#pragma once

int zan_win_system_major();
const char *zan_win_system_name();
const char *zan_win_system_version();
const char *zan_win_screen_size();
const char *zan_win_screen_depth();
const char *zan_win_computer_name();
const char *zan_win_user_name();

// Shows the version dialog modally until its button closes it, then destroys it.
void zan_version_show();
