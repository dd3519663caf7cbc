/*
 * Opens and closes the Win32 side of the toolkit and reports its version. Opening initialises
 * common controls, then COM, then the core. On either failure it undoes what it had done and
 * returns 1. Afterwards it publishes system information as globals, opens the file dialog and
 * timer classes, resets brushes, installs the key hook and registers window classes. Closing shuts
 * the core, removes the hook, frees fonts and uninitialises COM, while the table functions handle
 * the handle map, classes and tips.
 */
#include "zan/win/zan_win_open.h"

#include "zan/win/zan_win_filedlg.h"
#include "zan/win/zan_win_font.h"
#include "zan/win/zan_win_getters.h"
#include "zan/win/zan_win_handles.h"
#include "zan/win/zan_win_keys.h"
#include "zan/win/zan_win_map.h"
#include "zan/win/zan_win_modal.h"
#include "zan/win/zan_win_color.h"
#include "zan/win/zan_win_sysinfo.h"
#include "zan/win/zan_win_timer.h"
#include "zan/win/zan_win_tip.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan.h"

#include <commctrl.h>
#include <objbase.h>
#include <stdlib.h>

const char *zan_version_get() {
    return "2.2";
}
const char *zan_version_date_get() {
    return "2004/08/11";
}
int zan_version_number_get() {
    return 202000;
}

int zan_toolkit_open() {
    zan_win_module_set(GetModuleHandleA(nullptr));
    InitCommonControls();
    // On failure the module handle is cleared again, so nothing remains set.
    if (FAILED(CoInitialize(nullptr))) {
        zan_win_module_set(nullptr);
        return 1;
    }
    if (zan_core_open() != 0) {
        CoUninitialize();
        zan_win_module_set(nullptr);
        return 1;
    }

    zan_global_set("HINSTANCE", zan_pointer_value(zan_win_module()));
    zan_global_set("VERSION", zan_version_get());
    zan_global_set("DRIVER", "Win32");
    zan_global_store("SYSTEM", zan_win_system_name());
    zan_global_store("SYSTEMVERSION", zan_win_system_version());
    zan_global_store("SCREENDEPTH", zan_win_screen_depth());
    zan_global_store("SCREENSIZE", zan_win_screen_size());
    zan_global_store("COMPUTERNAME", zan_win_computer_name());
    zan_global_store("USERNAME", zan_win_user_name());
    zan_global_set("WIN_DEFAULTFONT", "MS Sans Serif::8");

    zan_filedlg_class_open();
    zan_timer_class_open();
    // The default dialog background depends on whether the system's major version is below 4.
    zan_global_set("WIN_DLGBGCOLOR", zan_win_system_major() < 4 ? "5" : "15");

    zan_win_brushes_reset();
    zan_win_keyhook_install();
    zan_win_classes_register();
    // Setting the ZAN_VERSION environment variable shows the version while opening.
    if (getenv("ZAN_VERSION")) zan_version_show();
    zan_win_shown_clear();
    return 0;
}

void zan_win_tables_open() {
    zan_win_handle_map_open();
}

void zan_win_tables_close() {
    zan_win_result_buffer(-1);
    zan_filedlg_class_close();
    zan_timer_class_close();
    zan_win_tip_close();
    zan_win_handle_map_close();
}

void zan_toolkit_close() {
    zan_core_close();
    zan_win_keyhook_remove();
    zan_win_fonts_free();
    CoUninitialize();
}
