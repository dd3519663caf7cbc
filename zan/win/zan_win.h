// The toolkit on Windows: the core with the Windows driver's application interface.
#pragma once

#include "zan/win/zan_predef.h"
#include "zan/win/zan_win_filedlg.h"
#include "zan/win/zan_win_keys.h"
#include "zan/win/zan_win_open.h"
#include "zan/win/zan_win_show.h"
#include "zan/zan.h"
