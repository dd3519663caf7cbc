/*
 * Reads attribute values from the native Windows controls. zan_win_attr_get looks the name up in a
 * table and calls that row's getter; zan_win_attr_default_get answers the row's default, from a
 * function or a fixed text. Most getters build their text in one shared heap buffer that only
 * grows, so a returned text stays valid only until the next getter that uses it. X and Y use their
 * own static buffers, and some getters answer stored attribute texts or literals. Many answer NULL
 * when the element has no window or while ZANWIN_IS_MAPPING is set.
 */
#include "zan/win/zan_win_getters.h"

#include "zan/win/zan_win_color.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_dict.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"
#include "zan/zan_globals.h"
#include "zan/zan_registry.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>

// The shared result buffer: the capacity counts characters, and the allocation holds one more byte
// for the terminator.
static char *zan_win_result;
static int zan_win_result_capacity;

char *zan_win_result_buffer(int n) {
    // -1 releases the buffer and resets the capacity.
    if (n == -1) {
        free(zan_win_result);
        zan_win_result = nullptr;
        zan_win_result_capacity = 0;
        return nullptr;
    }
    // The buffer only grows, and a smaller request reuses it as it is. When it grows, the old
    // contents are discarded, not copied.
    if (zan_win_result && zan_win_result_capacity >= n) return zan_win_result;
    free(zan_win_result);
    zan_win_result = static_cast<char *>(malloc((size_t)n + 1));
    // If malloc fails, the capacity drops to 0 and NULL is answered.
    zan_win_result_capacity = zan_win_result ? n : 0;
    if (zan_win_result) zan_win_result[0] = '\0';
    return zan_win_result;
}

// The text in the result buffer; NULL when it cannot be had.
static const char *zan_win_result_text(const std::string &text) {
    char *buffer = zan_win_result_buffer((int)text.size());
    if (!buffer) return nullptr;
    // The terminator is copied too, so n characters plus '\0' fill exactly the n + 1 bytes
    // allocated.
    memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

static bool zan_win_ignored(ZanElement *element) {
    // When set, text, multiline and editbox-list values read as NULL, and so do caret and
    // selection.
    return zan_env_get(element, "IGNORE_DRIVER_ZANWIN") != nullptr;
}

static bool zan_win_size_of(ZanElement *element, int *width, int *height) {
    HWND window = zan_win_window(element);
    // Only elements with their own window answer, and only after mapping.
    if (!window || !zan_win_has_own_window(element) || zan_env_get(element, "ZANWIN_IS_MAPPING"))
        return false;
    RECT r;
    // A dialog reports its client area, without border and title; any other element reports its
    // whole window rectangle.
    if (element->type_name == zan_type_dialog ? !GetClientRect(window, &r)
                                              : !GetWindowRect(window, &r))
        return false;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return true;
}

static std::string zan_win_pair(int a, int b, char separator) {
    char text[48];
    snprintf(text, sizeof text, "%d%c%d", a, separator, b);
    return text;
}

// A dialog's client area, else the window rectangle; NULL while the element is being mapped.
static const char *zan_win_rastersize_get(ZanElement *element) {
    int width, height;
    if (!zan_win_size_of(element, &width, &height)) return nullptr;
    return zan_win_result_text(zan_win_pair(width, height, 'x'));
}

static const char *zan_win_size_get(ZanElement *element) {
    int width, height, char_width, char_height;
    if (!zan_win_size_of(element, &width, &height)) return nullptr;
    zan_win_char_size_get(element, &char_width, &char_height);
    if (char_width <= 0 || char_height <= 0) return nullptr;
    // Pixels become character units, a quarter character across and an eighth down. 200×24 pixels
    // with 8×16 characters gives "100x12"; integer division truncates.
    return zan_win_result_text(zan_win_pair(width * 4 / char_width, height * 8 / char_height, 'x'));
}

static const char *zan_win_drawsize_get(ZanElement *element) {
    HWND window = zan_win_window(element);
    RECT r;
    // Only canvases answer, with their client area in pixels, such as "300x200".
    if (!window || element->type_name != zan_type_canvas ||
        zan_env_get(element, "ZANWIN_IS_MAPPING") || !GetClientRect(window, &r))
        return nullptr;
    return zan_win_result_text(zan_win_pair(r.right - r.left, r.bottom - r.top, 'x'));
}

static const char *zan_win_wid_get(ZanElement *element) {
    // The native handle itself is the answer, not a text made from it; CONID gives the text form.
    return static_cast<const char *>(element->native_handle);
}

static const char *zan_win_conid_get(ZanElement *element) {
    char text[32];
    // "%p" writes the handle's pointer value as text.
    snprintf(text, sizeof text, "%p", element->native_handle);
    return zan_win_result_text(text);
}

static const char *zan_win_visible_get(ZanElement *element) {
    if (!element->native_handle) return nullptr;
    // An element with its own window asks the system; any other answers its stored VISIBLE, or
    // "YES" when that is not found.
    if (zan_win_has_own_window(element))
        return IsWindowVisible(zan_win_window(element)) ? "YES" : "NO";
    const char *value = zan_env_get(element, "VISIBLE");
    return value ? value : "YES";
}

static const char *zan_win_active_get(ZanElement *element) {
    HWND window = zan_win_window(element);
    if (!window) return nullptr;
    const char *type = element->type_name;
    // A toggle showing an image keeps its active state in WIN_TOGGLE_ACTIVE instead of the
    // window's enabled state.
    if (type == zan_type_toggle && zan_attr_get(element, "IMAGE"))
        return zan_env_get(element, "WIN_TOGGLE_ACTIVE");
    if (type == zan_type_toggle || type == zan_type_button || type == zan_type_text ||
        type == zan_type_multiline || type == zan_type_list || type == zan_type_canvas)
        return IsWindowEnabled(window) ? "YES" : "NO";
    // Other types answer NULL here; the ACTIVE row's default text is "YES".
    return nullptr;
}

// The window text without carriage returns, in the result buffer.
static const char *zan_win_window_text(HWND window) {
    int length = GetWindowTextLengthA(window);
    // An empty window answers a literal "", not the result buffer.
    if (length <= 0) return "";
    std::string text(length + 1, '\0');
    GetWindowTextA(window, text.data(), length + 1);
    std::string kept;
    // Copying stops at the first '\0' and drops each '\r', so "a\r\nb" becomes "a\nb".
    for (char c : text) {
        if (!c) break;
        if (c != '\r') kept += c;
    }
    return zan_win_result_text(kept);
}

static ZanElement *zan_win_radio_checked(ZanElement *element) {
    // Frames and boxes are searched depth first. The first toggle the system reports as checked
    // wins, and other child types are passed over.
    for (ZanElement *child = element->first_child; child; child = child->next_sibling) {
        const char *type = child->type_name;
        if (type == zan_type_toggle) {
            if (SendMessageA(zan_win_window(child), BM_GETCHECK, 0, 0) != 0) return child;
        } else if (type == zan_type_frame || type == zan_type_vbox || type == zan_type_hbox ||
                   type == zan_type_zbox) {
            if (ZanElement *found = zan_win_radio_checked(child)) return found;
        }
    }
    return nullptr;
}

static const char *zan_win_list_value(ZanElement *list, HWND window) {
    // MULTIPLE gives one '+' or '-' per item in order, so three items with only the second
    // selected give "-+-".
    if (zan_attr_bool_get(list, "MULTIPLE") == 1) {
        int count = (int)SendMessageA(window, LB_GETCOUNT, 0, 0);
        std::string marks;
        for (int i = 0; i < count; i++)
            marks += SendMessageA(window, LB_GETSEL, i, 0) > 0 ? '+' : '-';
        return zan_win_result_text(marks);
    }
    if (zan_attr_bool_get(list, "EDITBOX") == 1)
        return zan_win_ignored(list) ? nullptr : zan_win_window_text(window);
    bool dropdown = zan_attr_bool_get(list, "DROPDOWN") == 1;
    // The zero-based index becomes one-based, and no selection (-1) gives "0": index 2 gives "3".
    int selected = (int)SendMessageA(window, dropdown ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    return zan_win_result_text(std::to_string(selected < 0 ? 0 : selected + 1));
}

static const char *zan_win_value_get(ZanElement *element) {
    const char *type = element->type_name;
    if (type == zan_type_zbox) {
        // A zbox answers its own VALUE from its attribute dictionary, else the name of its first
        // child.
        if (const char *own = static_cast<const char *>(zan_dict_get(element->attributes, "VALUE")))
            return own;
        return element->first_child ? zan_handle_name_get(element->first_child) : nullptr;
    }
    if (type == zan_type_radio) {
        // A radio answers the name of its checked toggle, or NULL when none is checked.
        ZanElement *checked = zan_win_radio_checked(element);
        return checked ? zan_handle_name_get(checked) : nullptr;
    }
    if (!element->native_handle) return nullptr;
    HWND window = zan_win_window(element);
    if (type == zan_type_multiline || type == zan_type_text)
        return zan_win_ignored(element) ? nullptr : zan_win_window_text(window);
    if (type == zan_type_toggle) return SendMessageA(window, BM_GETCHECK, 0, 0) != 0 ? "ON" : "OFF";
    if (type == zan_type_item) {
        // A menu item keeps its menu as its native handle. GetMenuState answers -1 when the
        // command is not in that menu, and that reads as "OFF".
        UINT state = GetMenuState(static_cast<HMENU>(element->native_handle), element->command_id,
                                  MF_BYCOMMAND);
        return state != (UINT)-1 && (state & MF_CHECKED) ? "ON" : "OFF";
    }
    if (type == zan_type_list) return zan_win_list_value(element, window);
    return nullptr;
}

static const char *zan_win_fgcolor_get(ZanElement *element) {
    if (!element->native_handle) return nullptr;
    if (const char *value = zan_env_get(element, "FGCOLOR")) return value;
    // A stored FGCOLOR wins; otherwise the system text color is used, the button one for buttons.
    return zan_win_syscolor_text(element->type_name == zan_type_button ? COLOR_BTNTEXT
                                                                       : COLOR_WINDOWTEXT);
}

static const char *zan_win_bgcolor_default(ZanElement *element) {
    const char *type = element->type_name;
    if (type == zan_type_button || type == zan_type_image)
        return zan_win_syscolor_text(COLOR_BTNFACE);
    if (type == zan_type_dialog || type == zan_type_frame || type == zan_type_label ||
        type == zan_type_toggle) {
        const char *index = zan_global_get("WIN_DLGBGCOLOR");
        // WIN_DLGBGCOLOR holds a system color index as text, read with atoi; without it the button
        // face color is used.
        return zan_win_syscolor_text(index ? atoi(index) : COLOR_BTNFACE);
    }
    if (type == zan_type_text || type == zan_type_multiline || type == zan_type_list)
        return zan_win_syscolor_text(COLOR_WINDOW);
    // Canvases default to "TRANSPARENT"; types not listed here have no default.
    if (type == zan_type_canvas) return "TRANSPARENT";
    if (type == zan_type_item) return zan_win_syscolor_text(COLOR_MENU);
    return nullptr;
}

static const char *zan_win_expand_default(ZanElement *element) {
    const char *type = element->type_name;
    bool expands = type == zan_type_canvas || type == zan_type_fill || type == zan_type_frame ||
                   type == zan_type_hbox || type == zan_type_radio || type == zan_type_vbox ||
                   type == zan_type_zbox;
    return expands ? "YES" : "NO";
}

static const char *zan_win_font_get(ZanElement *element) {
    // FONT and WINFONT share this getter, since the setters keep both holding the native text.
    return element->native_handle ? zan_env_get(element, "WINFONT") : nullptr;
}

static const char *zan_win_position_get(ZanElement *element, bool vertical) {
    // There is one static buffer per axis, so an X result survives a Y read, but the next X read
    // overwrites it.
    static char text[2][16];
    HWND window = zan_win_window(element);
    if (!window || !zan_win_has_own_window(element)) return nullptr;
    int x, y;
    if (element->type_name == zan_type_dialog) {
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof placement;
        if (!GetWindowPlacement(window, &placement)) return nullptr;
        // A dialog reports its restored position, and a maximized one counts as 0,0; other
        // elements give the screen position of their window's top-left corner.
        bool maximized = placement.showCmd == SW_SHOWMAXIMIZED;
        x = maximized ? 0 : placement.rcNormalPosition.left;
        y = maximized ? 0 : placement.rcNormalPosition.top;
    } else {
        RECT r;
        if (!GetWindowRect(window, &r)) return nullptr;
        x = r.left;
        y = r.top;
    }
    int coordinate = vertical ? y : x;
    // A coordinate of exactly -1 answers NULL.
    if (coordinate == -1) return nullptr;
    snprintf(text[vertical], sizeof text[vertical], "%d", coordinate);
    return text[vertical];
}

static const char *zan_win_x_get(ZanElement *element) {
    return zan_win_position_get(element, false);
}
static const char *zan_win_y_get(ZanElement *element) {
    return zan_win_position_get(element, true);
}

// The edit window and whether the element's selection can be read.
static HWND zan_win_selectable(ZanElement *element) {
    const char *type = element->type_name;
    if (type != zan_type_text && type != zan_type_multiline && type != zan_type_list)
        return nullptr;
    // Ignored elements give neither caret nor selection.
    if (zan_win_ignored(element)) return nullptr;
    return zan_win_window(element);
}

static void zan_win_selection_range(ZanElement *element, HWND window, int *start, int *end) {
    DWORD from = 0, to = 0;
    if (element->type_name == zan_type_list) {
        // A combo box packs both positions into one result: the start in the low word, the end in
        // the high word.
        DWORD range = (DWORD)SendMessageA(window, CB_GETEDITSEL, 0, 0);
        from = LOWORD(range);
        to = HIWORD(range);
    } else {
        // Edit controls fill both DWORDs through the pointers passed.
        SendMessageA(window, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
    }
    *start = (int)from;
    *end = (int)to;
}

// Line and column, both from 1, of a character position of a multiline's text.
static bool zan_win_line_col(ZanElement *element, int position, int *line, int *column) {
    HWND window = zan_win_window(element);
    if (position < 0 || !window) return false;
    int i = 1;
    for (;; i++) {
        int start = (int)SendMessageA(window, EM_LINEINDEX, i - 1, 0);
        if (start < 0 || position < start) break;
    }
    int previous = i >= 2 ? (int)SendMessageA(window, EM_LINEINDEX, i - 2, 0) : 0;
    *line = i - 1;
    *column = position - (previous < 0 ? 0 : previous) + 1;
    return true;
}

static const char *zan_win_caret_get(ZanElement *element) {
    HWND window = zan_win_selectable(element);
    if (!window) return nullptr;
    int start, end;
    zan_win_selection_range(element, window, &start, &end);
    if (element->type_name != zan_type_multiline)
        return zan_win_result_text(std::to_string(start + 1));
    // -1 asks for the line holding the selection start. Line and column become one-based, as in
    // "2,3".
    int line = (int)SendMessageA(window, EM_LINEFROMCHAR, (WPARAM)-1, 0) + 1;
    int column = start - (int)SendMessageA(window, EM_LINEINDEX, (WPARAM)-1, 0) + 1;
    return zan_win_result_text(zan_win_pair(line, column, ','));
}

static const char *zan_win_selection_get(ZanElement *element) {
    HWND window = zan_win_selectable(element);
    if (!window) return nullptr;
    int start, end;
    zan_win_selection_range(element, window, &start, &end);
    if (start < 0 || end < 0) return nullptr;
    if (element->type_name != zan_type_multiline)
        return zan_win_result_text(zan_win_pair(start + 1, end + 1, ':'));
    int l1, c1, l2, c2;
    if (!zan_win_line_col(element, start, &l1, &c1) || !zan_win_line_col(element, end, &l2, &c2))
        return nullptr;
    // Multilines answer "line,column:line,column", such as "1,1:2,3".
    return zan_win_result_text(zan_win_pair(l1, c1, ',') + ":" + zan_win_pair(l2, c2, ','));
}

static const char *zan_win_selectedtext_get(ZanElement *element) {
    const char *type = element->type_name;
    HWND window = zan_win_window(element);
    if (!window || (type != zan_type_text && type != zan_type_multiline && type != zan_type_list))
        return nullptr;
    int start, end;
    zan_win_selection_range(element, window, &start, &end);
    int length = GetWindowTextLengthA(window);
    std::string text(length + 1, '\0');
    GetWindowTextA(window, text.data(), length + 1);
    // Keeps the text up to the selection end or its first '\0', then takes it from the selection
    // start, dropping each '\r'.
    text.resize(std::min<size_t>(strlen(text.c_str()), (size_t)std::max(end, 0)));
    std::string kept;
    for (size_t i = (size_t)std::max(start, 0); i < text.size(); i++)
        if (text[i] != '\r') kept += text[i];
    return zan_win_result_text(kept);
}

static const char *zan_win_fullscreen_get(ZanElement *element) {
    // Only the presence of BEFOREFULLSCREEN counts, whatever its text.
    return zan_env_get(element, "BEFOREFULLSCREEN") ? "YES" : "NO";
}

using ZanWinGetter = const char *(*)(ZanElement *element);

// A row pairs a name with its reader and its default; default_function, when set, wins over
// default_text.
struct ZanWinGetterRow {
    const char *name;
    ZanWinGetter getter;
    const char *default_text;
    ZanWinGetter default_function;
};

// Rows without a getter, such as POSX, have no native reading, so zan_win_attr_get answers NULL
// for them.
static const ZanWinGetterRow zan_win_getter_table[] = {
    {"SIZE", zan_win_size_get, nullptr, nullptr},
    {"VALUE", zan_win_value_get, nullptr, nullptr},
    {"VISIBLE", zan_win_visible_get, nullptr, nullptr},
    {"ACTIVE", zan_win_active_get, "YES", nullptr},
    {"POSY", nullptr, "0.0", nullptr},
    {"POSX", nullptr, "0.0", nullptr},
    {"MULTIPLE", nullptr, "NO", nullptr},
    {"CONID", zan_win_conid_get, nullptr, nullptr},
    {"DRAWSIZE", zan_win_drawsize_get, nullptr, nullptr},
    {"IMAGE", nullptr, nullptr, nullptr},
    {"IMINACTIVE", nullptr, nullptr, nullptr},
    {"IMPRESS", nullptr, nullptr, nullptr},
    {"BGCOLOR", nullptr, nullptr, zan_win_bgcolor_default},
    {"FGCOLOR", zan_win_fgcolor_get, nullptr, nullptr},
    {"CURSOR", nullptr, "ARROW", nullptr},
    {"TITLE", nullptr, nullptr, nullptr},
    {"NC", nullptr, "32767", nullptr},
    {"ICON", nullptr, nullptr, nullptr},
    {"KEY", nullptr, nullptr, nullptr},
    {"MENU", nullptr, nullptr, nullptr},
    {"VERTICAL", nullptr, "NO", nullptr},
    {"MIN", nullptr, "0.0", nullptr},
    {"MAX", nullptr, "1.0", nullptr},
    {"BORDER", nullptr, "YES", nullptr},
    {"XMIN", nullptr, "0.0", nullptr},
    {"XMAX", nullptr, "1.0", nullptr},
    {"YMAX", nullptr, "1.0", nullptr},
    {"YMIN", nullptr, "0.0", nullptr},
    {"DY", nullptr, "0.1", nullptr},
    {"DX", nullptr, "0.1", nullptr},
    {"WID", zan_win_wid_get, nullptr, nullptr},
    {"SCROLLBAR", nullptr, "NO", nullptr},
    {"CARET", zan_win_caret_get, nullptr, nullptr},
    {"EXPAND", nullptr, nullptr, zan_win_expand_default},
    {"FONT", zan_win_font_get, nullptr, nullptr},
    {"WINFONT", zan_win_font_get, nullptr, nullptr},
    {"X", zan_win_x_get, nullptr, nullptr},
    {"Y", zan_win_y_get, nullptr, nullptr},
    {"SELECTEDTEXT", zan_win_selectedtext_get, nullptr, nullptr},
    {"SELECTION", zan_win_selection_get, nullptr, nullptr},
    {"RASTERSIZE", zan_win_rastersize_get, nullptr, nullptr},
    {"FULLSCREEN", zan_win_fullscreen_get, nullptr, nullptr},
};

static const ZanWinGetterRow *zan_win_getter_row(const char *name) {
    for (const ZanWinGetterRow &row : zan_win_getter_table)
        if (row.name == name ||
            (toupper((unsigned char)row.name[0]) == toupper((unsigned char)name[0]) &&
             zan_name_compare(row.name, name) == 0))
            return &row;
    return nullptr;
}

const char *zan_win_attr_get(ZanElement *element, const char *name) {
    if (!element || !name) return nullptr;
    const ZanWinGetterRow *row = zan_win_getter_row(name);
    // NULL both for unknown names and for rows without a getter.
    return row && row->getter ? row->getter(element) : nullptr;
}

const char *zan_win_attr_default_get(ZanElement *element, const char *name) {
    if (!element || !name) return nullptr;
    const ZanWinGetterRow *row = zan_win_getter_row(name);
    if (!row) return nullptr;
    // NULL for unknown names and for rows with neither default.
    return row->default_function ? row->default_function(element) : row->default_text;
}
