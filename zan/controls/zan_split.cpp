// The split box "sbox": class, layout and the bar's drag.
#include "zan/controls/zan_split.h"

#include "zan/controls/zan_ctl_class.h"
#include "zan/win/zan_win_layout.h"
#include "zan/zan_driver.h"
#include "zan/zan_globals.h"
#include "zan/zan_layout.h"

#include <windows.h>

#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Name of the box's record; the bar looks up the same name.
static const char zan_sbox_data_name[] = "sbox_internal_data";
// Thickness of the bar. The box is this much larger than its child along the axis the bar crosses.
static const int zan_sbox_bar = 5;

// One drag at a time in the whole program.
static struct {
    ZanElement *bar; // NULL when no drag
    int x, y;        // the cursor on the screen at the start
    // The box's width and height when the drag began; each step adds the cursor's travel to them.
    int width, height;
} zan_sbox_drag;

static ZanSboxData *zan_sbox_data(ZanElement *element) {
    return zan_ctl_record_get<ZanSboxData>(element, zan_sbox_data_name);
}

// The bar's own way to its box's record: inherited from the box.
static ZanSboxData *zan_sbox_bar_data(ZanElement *bar) {
    // Null when the bar is not inside a box, and each callback then lets the event take its
    // default course.
    return zan_pointer_attr<ZanSboxData *>(zan_env_get(bar, zan_sbox_data_name));
}

// An east or west bar stands upright and its drag changes the width; a north or south bar changes
// the height.
static bool zan_sbox_sideways(const ZanSboxData *data) {
    return data->direction == ZAN_SBOX_EAST || data->direction == ZAN_SBOX_WEST;
}

static int zan_sbox_extra_h(const ZanSboxData *data) {
    return zan_sbox_sideways(data) ? zan_sbox_bar : 0;
}

static int zan_sbox_extra_v(const ZanSboxData *data) {
    return data->direction == ZAN_SBOX_NORTH || data->direction == ZAN_SBOX_SOUTH ? zan_sbox_bar
                                                                                  : 0;
}

// Stores the box size and derives the child's from it: smaller by the bar on its axis, and shifted
// past the bar when the bar is on the west or north side. For EAST at 200 by 100, the child is 195
// by 100 at 0,0; for WEST it sits at 5,0.
static void zan_sbox_sizes_set(ZanSboxData *data, int width, int height) {
    data->width = width;
    data->height = height;
    data->child_width = width - zan_sbox_extra_h(data);
    data->child_height = height - zan_sbox_extra_v(data);
    data->child_x = data->direction == ZAN_SBOX_WEST ? zan_sbox_bar : 0;
    data->child_y = data->direction == ZAN_SBOX_NORTH ? zan_sbox_bar : 0;
}

// Lays out the whole dialog again, since a new box size also moves the box's neighbours.
static void zan_sbox_relayout(ZanElement *element) {
    zan_win_dialog_relayout(zan_element_dialog_get(element));
}

// Width and height start at -1, so until a size is given or dragged, the max picks the natural
// size. For EAST with a child of natural size 100 by 50, the box's natural size is 105 by 50.
// After a drag to 300, the box asks for 300 by 50 and the child for 295 by 50.
static int zan_sbox_setnaturalsize(ZanElement *element) {
    ZanSboxData *data = zan_sbox_data(element);
    if (!data) return 0;
    ZanElement *child = data->child_box, *bar = data->bar;
    zan_method_setnaturalsize(child);
    bar->natural_w = bar->natural_h = zan_sbox_bar;
    data->natural_width = child->natural_w + zan_sbox_extra_h(data);
    data->natural_height = child->natural_h + zan_sbox_extra_v(data);
    // The side the bar moves keeps a dragged or given size; the other follows the child.
    if (zan_sbox_sideways(data)) {
        data->width = std::max(data->natural_width, data->width);
        data->height = data->natural_height;
        bar->natural_w = zan_sbox_bar;
        bar->natural_h = data->height;
    } else {
        data->height = std::max(data->natural_height, data->height);
        data->width = data->natural_width;
        bar->natural_w = data->width;
        bar->natural_h = zan_sbox_bar;
    }
    child->natural_w = data->width - zan_sbox_extra_h(data);
    child->natural_h = data->height - zan_sbox_extra_v(data);
    element->natural_w = data->width;
    element->natural_h = data->height;
    return 0;
}

static int zan_sbox_setcurrentsize(ZanElement *element, int width, int height) {
    ZanSboxData *data = zan_sbox_data(element);
    if (!data) return 0;
    // The offered size is ignored on the bar's axis, so a dragged size survives the parent's
    // layout.
    if (zan_sbox_sideways(data))
        width = data->width;
    else
        height = data->height;
    zan_sbox_sizes_set(data, width, height);
    element->current_w = width;
    element->current_h = height;
    zan_method_setcurrentsize(data->child_box, data->child_width, data->child_height);
    data->bar->current_w = zan_sbox_sideways(data) ? zan_sbox_bar : width;
    data->bar->current_h = zan_sbox_sideways(data) ? height : zan_sbox_bar;
    return 0;
}

// The given position is not used. The bar sits at the far edge for east and south and at 0,0
// otherwise, and the child goes where the last zan_sbox_setcurrentsize put it.
static int zan_sbox_setposition(ZanElement *element, int, int) {
    ZanSboxData *data = zan_sbox_data(element);
    if (!data) return 0;
    int bar_x = data->direction == ZAN_SBOX_EAST ? data->width - zan_sbox_bar : 0;
    int bar_y = data->direction == ZAN_SBOX_SOUTH ? data->height - zan_sbox_bar : 0;
    // Inside the box's own window.
    zan_method_setposition(data->bar, bar_x, bar_y);
    zan_method_setposition(data->child_box, data->child_x, data->child_y);
    zan_win_layout_apply(data->child_box);
    zan_win_layout_apply(data->bar);
    return 0;
}

// The box is mapped first so that its parts can be mapped with it as their parent; natural sizes
// are taken only once the parts exist.
static int zan_sbox_map(ZanElement *element, ZanElement *parent) {
    ZanSboxData *data = zan_sbox_data(element);
    if (!data) return 0;
    zan_base_map(element, parent);
    zan_method_map(data->child_box, element);
    zan_method_map(data->bar, element);
    zan_method_setnaturalsize(data->child_box);
    zan_method_setnaturalsize(data->bar);
    return 0;
}

// A box without its record is left alone.
static int zan_sbox_unmap(ZanElement *element) {
    return zan_sbox_data(element) ? zan_base_unmap(element) : 0;
}

static int zan_sbox_destroy(ZanElement *element) {
    // The lambda runs only when the record exists. The saved cursor text was copied with strdup,
    // so free releases it.
    return zan_ctl_record_destroy<ZanSboxData>(element, zan_sbox_data_name, [](ZanSboxData *data) {
        // A box that goes in the middle of a drag takes the drag with it, or no other could start.
        if (zan_sbox_drag.bar == data->bar) zan_sbox_drag.bar = nullptr;
        // Unmapping comes first, so both parts are still the box's children here.
        zan_element_destroy(data->child_box);
        zan_element_destroy(data->bar);
        free(data->saved_cursor);
    });
}

// Names handled here return 0 and do not reach the base handler.
static int zan_sbox_setattr(ZanElement *element, const char *name, const char *value) {
    ZanSboxData *data = zan_sbox_data(element);
    if (!data) return zan_base_setattr(element, name, value);
    bool mapped = zan_element_handle_get(element) != nullptr;
    if (zan_text_is(name, "COLOR")) {
        zan_attr_set(data->bar, "BGCOLOR", value);
    } else if (zan_text_is(name, "RASTERSIZE")) {
        int width, height;
        // A mapped box given "WxH" takes that size and lays out the dialog again; a value that
        // does not parse still triggers the relayout. An unmapped box or a null value resets the
        // size to -1, so the natural size applies again.
        if (value && mapped) {
            if (sscanf(value, "%dx%d", &width, &height) == 2) {
                data->width = width;
                data->height = height;
            }
            zan_sbox_relayout(element);
        } else {
            data->width = data->height = -1;
        }
    } else if (zan_text_is(name, "SIZE")) {
        // Read only on a mapped box, from the element's user size.
        if (mapped) {
            zan_user_size_get(element, &data->width, &data->height);
            zan_sbox_relayout(element);
        }
    } else if (zan_text_is(name, "DIRECTION")) {
        static const struct {
            const char *name;
            int direction;
        } directions[] = {{"NORTH", ZAN_SBOX_NORTH},
                          {"SOUTH", ZAN_SBOX_SOUTH},
                          {"WEST", ZAN_SBOX_WEST},
                          {"EAST", ZAN_SBOX_EAST}};
        // Names must match exactly, including case; an unknown or null value leaves the direction
        // as it was.
        for (const auto &d : directions)
            if (value && strcmp(value, d.name) == 0) data->direction = d.direction;
    } else {
        return zan_base_setattr(element, name, value);
    }
    return 0;
}

// These answers are the same for every box, so such attributes set on a box are never read back.
static const char *zan_sbox_getattr(ZanElement *element, const char *name) {
    if (zan_text_is(name, "EXPAND") || zan_text_is(name, "SCROLLBAR")) return "NO";
    if (zan_text_is(name, "GAP")) return "0";
    if (zan_text_is(name, "MARGIN")) return "0x0";
    return zan_base_getattr(element, name);
}

// Reads the screen cursor from the global CURSORPOS as "XxY". Returns false when it is missing or
// does not parse.
static bool zan_sbox_cursor_get(int *x, int *y) {
    const char *position = zan_global_get("CURSORPOS");
    return position && sscanf(position, "%dx%d", x, y) == 2;
}

// A press starts a drag only when none is running and the cursor can be read. SetCapture keeps
// mouse input going to the bar's window after the cursor leaves it. A release ends the drag.
static int zan_sbox_button_cb(ZanElement *bar, int, int pressed, int, int, const char *) {
    ZanSboxData *data = zan_sbox_bar_data(bar);
    if (!data) return ZAN_CB_DEFAULT;
    if (pressed && !zan_sbox_drag.bar) {
        if (!zan_sbox_cursor_get(&zan_sbox_drag.x, &zan_sbox_drag.y)) return ZAN_CB_DEFAULT;
        zan_sbox_drag.bar = bar;
        SetCapture(static_cast<HWND>(zan_element_handle_get(bar)));
        zan_sbox_drag.width = data->width;
        zan_sbox_drag.height = data->height;
    } else if (!pressed && zan_sbox_drag.bar) {
        zan_sbox_drag.bar = nullptr;
    }
    return ZAN_CB_DEFAULT;
}

// Dragging away from the child always enlarges the box; it never shrinks below its natural size.
static void zan_sbox_drag_step(ZanSboxData *data) {
    int x, y;
    if (!zan_sbox_cursor_get(&x, &y)) return;
    // Travel is measured from the start of the drag, not from the last step, and its sign is
    // flipped on the west or north side. For EAST, a start width of 200 and a move 30 to the right
    // give 230; for WEST the same move gives 170, which is then clamped to the natural width.
    int dx = x - zan_sbox_drag.x, dy = y - zan_sbox_drag.y;
    if (data->direction == ZAN_SBOX_WEST) dx = -dx;
    if (data->direction == ZAN_SBOX_NORTH) dy = -dy;
    if (zan_sbox_sideways(data)) {
        int width = zan_sbox_drag.width + dx;
        // An unchanged size skips the dialog relayout.
        if (width == data->width) return;
        zan_sbox_sizes_set(data, std::max(width, data->natural_width), data->height);
    } else {
        int height = zan_sbox_drag.height + dy;
        if (height == data->height) return;
        zan_sbox_sizes_set(data, data->width, std::max(height, data->natural_height));
    }
    zan_sbox_relayout(data->own);
}

static int zan_sbox_motion_cb(ZanElement *bar, int, int, const char *) {
    ZanSboxData *data = zan_sbox_bar_data(bar);
    // Motion over one bar while another bar is dragged is ignored.
    if (!data || (zan_sbox_drag.bar && zan_sbox_drag.bar != bar)) return ZAN_CB_DEFAULT;
    if (zan_sbox_drag.bar == bar) {
        zan_sbox_drag_step(data);
        return ZAN_CB_DEFAULT;
    }
    // Outside a drag, hovering saves the bar's first cursor (once only) and shows a resize cursor
    // for the bar's axis.
    if (!data->saved_cursor) {
        const char *cursor = zan_attr_get(bar, "CURSOR");
        if (cursor) data->saved_cursor = strdup(cursor);
    }
    zan_attr_set(bar, "CURSOR", zan_sbox_sideways(data) ? "RESIZE_W" : "RESIZE_N");
    return ZAN_CB_DEFAULT;
}

static int zan_sbox_killfocus_cb(ZanElement *bar) {
    ZanSboxData *data = zan_sbox_bar_data(bar);
    // Losing focus during a drag ends it and releases the capture, so the box stops following the
    // mouse.
    if (data && zan_sbox_drag.bar) {
        ReleaseCapture();
        zan_sbox_drag.bar = nullptr;
    }
    return ZAN_CB_DEFAULT;
}

// The bar's callbacks, named on the bar when a box is made.
static const ZanCtlCallback zan_sbox_callbacks[] = {
    {"BUTTON_CB", "zansbox_button_cb", zan_ctl_callback<zan_sbox_button_cb>()},
    {"KILLFOCUS_CB", "zansbox_killfocus_cb", zan_ctl_callback<zan_sbox_killfocus_cb>()},
    {"MOTION_CB", "zansbox_motion_cb", zan_ctl_callback<zan_sbox_motion_cb>()},
};

static ZanElement *zan_sbox_create(ZanClassRec *, void **params) {
    // params[0] is the child. The box wraps it in an hbox of its own, followed by the bar, both
    // inside a borderless canvas that carries the record.
    ZanElement *child = params ? static_cast<ZanElement *>(params[0]) : nullptr;
    ZanSboxData *data;
    ZanElement *own = zan_ctl_canvas_new("", zan_sbox_data_name, &data);
    if (!own) return nullptr;
    data->child_box = zan_hbox_new(child, nullptr);
    data->bar = zan_canvas_new("");
    data->own = own;
    // East by default, with sizes at -1 until they are given or dragged.
    data->direction = ZAN_SBOX_EAST;
    data->width = data->height = -1;
    zan_element_append(own, data->child_box);
    zan_element_append(own, data->bar);
    zan_attr_set(own, "BORDER", "NO");
    zan_attr_set(data->bar, "BORDER", "YES");
    zan_attr_set(data->bar, "EXPAND", "NO");
    zan_attr_set(data->bar, "BGCOLOR", "200 200 200");
    zan_ctl_callbacks_set(data->bar, zan_sbox_callbacks);
    return own;
}

// Creates the box through the registered class, which passes the child to zan_sbox_create as
// params[0].
ZanElement *zan_sbox_new(ZanElement *child) {
    return zan_element_new_params("sbox", child, nullptr);
}

// Class methods wired to the functions above.
static constexpr ZanCtlMethods zan_sbox_methods = {.setnaturalsize = zan_sbox_setnaturalsize,
    .setcurrentsize = zan_sbox_setcurrentsize, .setposition = zan_sbox_setposition,
    .create = zan_sbox_create, .destroy = zan_sbox_destroy, .map = zan_sbox_map,
    .unmap = zan_sbox_unmap, .setattr = zan_sbox_setattr, .getattr = zan_sbox_getattr};
// Registers the class under the name "sbox", which zan_sbox_new creates by.
void zan_sbox_class_open() { zan_ctl_class_open<zan_sbox_methods>("sbox", "C"); }
