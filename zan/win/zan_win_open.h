// Opening and closing the toolkit, and its version.
#pragma once

// 0; 1 when the system's component library cannot be initialised, in which case nothing of the
// toolkit stays open.
int zan_toolkit_open();
// Undoes the opening; dialogs and elements still alive are not destroyed.
void zan_toolkit_close();

const char *zan_version_get();      // "2.2"
const char *zan_version_date_get(); // "2004/08/11"
int zan_version_number_get();       // 202000
