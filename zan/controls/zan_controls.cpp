// The extra controls' opening and closing.
#include "zan/controls/zan_controls.h"

#include "zan/controls/zan_colorbrowser.h"
#include "zan/controls/zan_dial.h"
#include "zan/controls/zan_gauge.h"
#include "zan/controls/zan_getcolor.h"
#include "zan/controls/zan_mask_ctl.h"
#include "zan/controls/zan_matrix.h"
#include "zan/controls/zan_split.h"
#include "zan/controls/zan_tabs.h"
#include "zan/controls/zan_tree.h"
#include "zan/controls/zan_val.h"

// Set only once every class has been opened. Closing clears it, so a later open runs the
// registrations again.
static int zan_controls_opened;

int zan_controls_open() {
    if (zan_controls_opened == 1) return 0;
    zan_val_class_open();
    zan_gauge_class_open();
    zan_dial_class_open();
    zan_tabs_class_open();
    zan_colorbrowser_class_open();
    zan_getcolor_open();
    zan_matrix_class_open();
    zan_tree_class_open();
    zan_sbox_class_open();
    zan_mask_open();
    zan_controls_opened = 1;
    return 0;
}

// Only the matrix and get-colour parts are closed here. The flag is cleared even if nothing was
// open.
int zan_controls_close() {
    zan_matrix_close();
    zan_getcolor_close();
    zan_controls_opened = 0;
    return 0;
}
