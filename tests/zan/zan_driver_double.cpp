/*
 * Implements the platform driver functions that the toolkit core calls, so core tests run without
 * a window system. Mapping gives each element its own address as its native handle and appends it
 * to the record's mapped list, and unmapping clears the handle and appends it to unmapped.
 * Attribute sets, global hooks and the idle callback go into the same record, which
 * zan_double_core_open clears through zan_double_reset before opening the core. Natural sizes come
 * from the record's character cell and the metric constants below, and a user size above 0
 * replaces either side. Dialogs sit in a newest-first list that one shared cursor walks.
 */
#include "tests/zan/zan_driver_double.h"

#include "zan/zan.h"

#include <algorithm>
#include <stdio.h>
#include <string.h>

// Pixel metrics used by the border, caption and natural-size calculations below.
enum {
    ZAN_SCREEN_W = 1024,
    ZAN_SCREEN_H = 768,
    ZAN_FRAME = 4,
    ZAN_DLGFRAME = 3,
    ZAN_BORDER = 1,
    ZAN_CAPTION = 19,
    ZAN_MENU = 19,
    ZAN_VSCROLL = 17,
    ZAN_EDGE = 2,
};

static ZanDouble zan_double_record;
// Newest first, because zan_dialog_list_add inserts at the front.
static std::vector<ZanElement *> zan_double_dialogs;
// Shared by zan_dialog_list_first and zan_dialog_list_next, so only one walk of the list can be in
// progress at a time.
static size_t zan_double_cursor;

ZanDouble &zan_double() {
    return zan_double_record;
}
void zan_double_reset() {
    zan_double_record = ZanDouble{};
}

int zan_double_core_open() {
    // Reset comes before zan_core_open so that anything the core records while opening lands in
    // the new test's record.
    zan_double_reset();
    return zan_core_open();
}

void zan_double_core_close() {
    zan_core_close();
}

void zan_win_tables_open() {}

void zan_win_tables_close() {
    // Forgets every registered dialog. A dialog added again is reported first by
    // zan_dialog_list_first, since it goes to the front.
    zan_double_dialogs.clear();
}

void zan_dialog_list_add(ZanElement *dialog) {
    if (dialog) zan_double_dialogs.insert(zan_double_dialogs.begin(), dialog);
}

void zan_dialog_list_remove(ZanElement *dialog) {
    // Removes only the first match, so a dialog added twice stays listed once. Removing an entry
    // during a walk shifts the later entries under the cursor.
    auto found = std::find(zan_double_dialogs.begin(), zan_double_dialogs.end(), dialog);
    if (found != zan_double_dialogs.end()) zan_double_dialogs.erase(found);
}

ZanElement *zan_dialog_list_first() {
    zan_double_cursor = 0;
    return zan_dialog_list_next();
}

ZanElement *zan_dialog_list_next() {
    if (zan_double_cursor >= zan_double_dialogs.size()) return nullptr;
    return zan_double_dialogs[zan_double_cursor++];
}

int zan_win_element_map_native(ZanElement *element) {
    // The element's own address serves as its handle, which makes it non-null and tells
    // zan_win_element_unmap that the element is mapped.
    element->native_handle = element;
    zan_double().mapped.push_back(element);
    return 0;
}

// Ignores the parent and always reports a null result after mapping the element itself.
void *zan_win_element_map_under(ZanElement *element, ZanElement *) {
    zan_win_element_map_native(element);
    return nullptr;
}

void zan_win_element_map(ZanElement *element) {
    // Elements with a control class are mapped through their class method with their dialog, and
    // their children are not walked here.
    if (element->control_class) {
        zan_method_map(element, zan_element_dialog_get(element));
        return;
    }
    zan_win_element_map_native(element);
    for (ZanElement *child = element->first_child; child; child = child->next_sibling)
        zan_win_element_map(child);
}

void zan_win_element_mapped(ZanElement *) {}

// Unmaps children before their parent, so children appear in the unmapped list ahead of it.
// Elements without a handle are skipped, but their children are still visited first.
void zan_win_element_unmap(ZanElement *element) {
    if (!element) return;
    for (ZanElement *child = element->first_child; child; child = child->next_sibling)
        zan_win_element_unmap(child);
    if (!element->native_handle) return;
    // A control-class element gets its class unmap and then its destroy method, in that order,
    // before its handle is cleared.
    if (element->control_class) {
        zan_method_unmap(element);
        zan_method_destroy(element);
    }
    element->native_handle = nullptr;
    zan_double().unmapped.push_back(element);
}

void zan_win_element_free(ZanElement *) {}

int zan_win_attr_set(ZanElement *element, const char *name, const char *value) {
    // Stores the value pointer as passed, not a copy, so a test reads it only while the core still
    // owns that string.
    if (zan_double().record_setattrs) zan_double().setattrs.push_back({element, name, value});
    return 0;
}

const char *zan_win_attr_get(ZanElement *element, const char *name) {
    // One static buffer: each call overwrites the text returned by the previous call.
    static char size[32];
    // Answers only RASTERSIZE, and only for a mapped dialog. A 300 by 200 dialog gives "300x200";
    // every other query gets null.
    if (element->type_name != zan_type_dialog || !element->native_handle ||
        strcmp(name, "RASTERSIZE") != 0)
        return nullptr;
    snprintf(size, sizeof size, "%dx%d", element->current_w, element->current_h);
    return size;
}

const char *zan_win_attr_default_get(ZanElement *element, const char *name) {
    // For EXPAND, the container, fill, canvas and radio types default to YES and every other type
    // to NO; other names get null.
    if (strcmp(name, "EXPAND") != 0) return nullptr;
    const char *type = element->type_name;
    bool expands = type == zan_type_canvas || type == zan_type_fill || type == zan_type_frame ||
                   type == zan_type_hbox || type == zan_type_radio || type == zan_type_vbox ||
                   type == zan_type_zbox;
    return expands ? "YES" : "NO";
}

int zan_win_attr_keep(ZanElement *, const char *) {
    return zan_double().keep;
}

void zan_win_global_hook(const char *name, const char *) {
    // A null name is recorded as an empty string so the list stays all valid strings.
    zan_double().global_hooks.push_back(name ? name : "");
}

const char *zan_win_global_query(const char *name) {
    // Reports both modifier keys as released; any other global yields null.
    if (strcmp(name, "SHIFTKEY") == 0 || strcmp(name, "CONTROLKEY") == 0) return "OFF";
    return nullptr;
}

void zan_win_idle_notify(ZanCallback function) {
    zan_double().idle = function;
}
void zan_win_language_notify(const char *) {}

void zan_win_char_size_get(ZanElement *, int *char_width, int *char_height) {
    if (char_width) *char_width = zan_double().char_width;
    if (char_height) *char_height = zan_double().char_height;
}

// A dialog has a caption unless MAXBOX, MINBOX and MENUBOX are all off and it has no TITLE.
static bool zan_double_has_caption(ZanElement *dialog) {
    return !(zan_attr_bool_get(dialog, "MAXBOX") == 0 && zan_attr_bool_get(dialog, "MINBOX") == 0 &&
             zan_attr_bool_get(dialog, "MENUBOX") == 0 && !zan_attr_get(dialog, "TITLE"));
}

// Total of both side frames: RESIZE gives 8, a caption gives 6, BORDER gives 2, otherwise 0.
// RESIZE wins over the others.
static int zan_double_dialog_border(ZanElement *dialog) {
    if (zan_attr_bool_get(dialog, "RESIZE") != 0) return 2 * ZAN_FRAME;
    if (zan_double_has_caption(dialog)) return 2 * ZAN_DLGFRAME;
    if (zan_attr_bool_get(dialog, "BORDER") != 0) return 2 * ZAN_BORDER;
    return 0;
}

// Caption 19 plus top and bottom frames plus a menu row. A resizable dialog with a title and a
// MENU gives 19 + 8 + 19 = 46. Without RESIZE or a caption, 2 is still added whatever BORDER says.
static int zan_double_dialog_caption(ZanElement *dialog) {
    bool caption = zan_double_has_caption(dialog);
    int height = caption ? ZAN_CAPTION : 0;
    if (zan_attr_bool_get(dialog, "RESIZE") != 0)
        height += 2 * ZAN_FRAME;
    else
        height += caption ? 2 * ZAN_DLGFRAME : 2 * ZAN_BORDER;
    if (zan_attr_get(dialog, "MENU")) height += ZAN_MENU;
    return height;
}

int zan_win_screen_width_part(ZanElement *element, int n) {
    // One nth of the screen less the frames. For n = 2 on a resizable dialog: 1025 / 2 = 512,
    // minus 8, gives 504.
    return (ZAN_SCREEN_W + 1) / n - zan_double_dialog_border(element);
}

int zan_win_screen_height_part(ZanElement *element, int n) {
    // For n = 2 on the resizable titled dialog with a menu: 769 / 2 = 384, minus 46, gives 338.
    return (ZAN_SCREEN_H + 1) / n - zan_double_dialog_caption(element);
}

// Every byte counts as one cell, so the result is length times char_width, and 0 for null.
static int zan_double_text_width(const char *text) {
    return text ? (int)strlen(text) * zan_double().char_width : 0;
}

// The user size where it is greater than 0, else the given fallback.
static void zan_double_natural(ZanElement *element, int width, int height, int *out_w, int *out_h) {
    int user_w, user_h;
    zan_user_size_get(element, &user_w, &user_h);
    *out_w = user_w > 0 ? user_w : width;
    *out_h = user_h > 0 ? user_h : height;
}

int zan_win_button_natural(ZanElement *element, const char *title, int *width, int *height) {
    const ZanDouble &d = zan_double();
    // Title plus four cells by the cell height plus 13. With the 6x13 cell, "OK" gives 12 + 24 =
    // 36 by 26.
    zan_double_natural(element, zan_double_text_width(title) + 4 * d.char_width, d.char_height + 13,
                       width, height);
    return 0;
}

int zan_win_canvas_natural(ZanElement *element, int *width, int *height) {
    const ZanDouble &d = zan_double();
    int user_w, user_h;
    zan_user_size_get(element, &user_w, &user_h);
    zan_double_natural(element, 2 * d.char_width, 2 * d.char_height, width, height);
    // Bit 1 is set when the width is the default and bit 2 when the height is. A user width of 50
    // with no user height gives 2.
    return (user_w > 0 ? 0 : 1) | (user_h > 0 ? 0 : 2);
}

int zan_win_label_natural(ZanElement *element, const char *title, int *width, int *height) {
    int widest = 0, lines = 1;
    // Splits on real newlines to find the widest line. "ab\ncde" has widest 3 cells = 18, plus 1
    // gives 19.
    for (const char *line = title; line;) {
        size_t length = strcspn(line, "\n");
        widest = std::max(widest, (int)length * zan_double().char_width);
        line = line[length] ? line + length + 1 : nullptr;
    }
    // Counts both real newlines and the two-character sequence backslash n as line breaks, so each
    // adds a row of height.
    for (const char *c = title; c && *c; c++)
        if (*c == '\n' || (c[0] == '\\' && c[1] == 'n')) lines++;
    // A null title gives width 1 and height 0.
    zan_double_natural(element, widest + 1, title ? lines * zan_double().char_height : 0, width,
                       height);
    return 0;
}

int zan_win_list_natural(ZanElement *element, int *width, int *height) {
    const ZanDouble &d = zan_double();
    int count = 0, widest = 0;
    // Items are the attributes "1", "2", and so on, up to the first missing number; a gap hides
    // every later item.
    for (;; count++) {
        std::string number = std::to_string(count + 1);
        const char *item =
            static_cast<const char *>(zan_dict_get(element->attributes, number.c_str()));
        if (!item) break;
        widest = std::max(widest, (int)strlen(item));
    }
    bool dropdown = zan_attr_bool_get(element, "DROPDOWN") == 1;
    // Three extra cells of width, plus the scroll bar for a drop-down. Two items of at most 5
    // characters give (5 + 3) * 6 = 48.
    int natural_w = (widest + 3) * d.char_width + (dropdown ? ZAN_VSCROLL : 0);
    // A drop-down is one row high: 13 + 4 + 4 = 21. A plain list shows every item, or 3 rows when
    // empty: 2 items give 26 + 4 + 2 = 32, and none gives 45.
    int natural_h = dropdown ? d.char_height + 2 * ZAN_EDGE + 4
                             : (count ? count : 3) * d.char_height + 2 * ZAN_EDGE + 2;
    zan_double_natural(element, natural_w, natural_h, width, height);
    return 0;
}

int zan_win_multiline_natural(ZanElement *element, int *width, int *height) {
    const ZanDouble &d = zan_double();
    // Six cells plus 2 by one and a half rows plus 2: 38 by 21 with the 6x13 cell, where 13 * 3 /
    // 2 truncates to 19.
    zan_double_natural(element, 6 * d.char_width + 2, d.char_height * 3 / 2 + 2, width, height);
    return 0;
}

int zan_win_text_natural(ZanElement *element, int *width, int *height) {
    const ZanDouble &d = zan_double();
    const char *value = static_cast<const char *>(zan_dict_get(element->attributes, "VALUE"));
    // Sized to VALUE when it is set, else to six cells, plus 8 either way. The height is 23 with
    // the default cell.
    zan_double_natural(element, value ? zan_double_text_width(value) + 8 : 6 * d.char_width + 8,
                       d.char_height + 10, width, height);
    return 0;
}

int zan_win_toggle_natural(ZanElement *element, const char *title, int *width, int *height) {
    // Text plus 24 pixels for the box. The height is at least 16, so the default 13-pixel cell
    // gives 16.
    zan_double_natural(element, zan_double_text_width(title) + 24,
                       std::max(zan_double().char_height, 16), width, height);
    return 0;
}
