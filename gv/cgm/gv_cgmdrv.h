// The metafile output driver: a canvas created on gv_cgm_driver_get() (declared in gv/gv.h)
// records every drawing call as a metafile. Data text: "file [WxH] [resolution] [-t] [-pBITS]".
#pragma once

#include "gv/gv.h"

// 0 when the file of the last released metafile canvas was written completely; -1 when a
// write, seek or close failed (a full disk, a closed stream): the file is then incomplete.
int gv_cgm_driver_status_get();

// The player's callbacks stored by the context's register operation (ids 0 to 6), or null.
GvCallbackFunc gv_cgm_callback_get(int id);
