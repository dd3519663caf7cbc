// The application's main function: opens the toolkits, builds the main dialog, runs the
// message loop and closes them again.
#include <cstdio>

#include "app/app_dialog.h"
#include "app/app_icons.h"
#include "app/app_save.h"
#include "app/app_step.h"
#include "vy/formats/vy_formats.h"
#include "zan/controls/zan_controls.h"
#include "zan/controls/zan_glcanvas.h"
#include "zan/win/zan_entry.h"
#include "zan/win/zan_win.h"

int app_main(int argc, char **argv) {
    app_size_limit_catch();
    // Without the toolkit there is no window to show anything in: say so where a person
    // starting the program from a terminal sees it.
    if (zan_toolkit_open() != 0) {
        fputs("Stelvo: the GUI toolkit could not be opened (COM initialisation failed).\n", stderr);
        return 1;
    }
    zan_controls_open();
    zan_glcanvas_class_open();
    app_icons_create();
    vy_avi_register();
    vy_formats_register();
    app_status_reset();
    app_dialog_create();
    zan_loop_run();
    // The exit callback released the record; the dialog's windows, device and rendering
    // contexts go with it here.
    zan_element_destroy(zan_handle_get("app_dialog"));
    zan_controls_close();
    zan_toolkit_close();
    return 0;
}
