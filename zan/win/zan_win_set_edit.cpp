// Setters of the edit controls of texts, multilines and lists: NC, TABSIZE, CARET, INSERT,
// SELECTEDTEXT, SELECTION and READONLY.
#include "zan/win/zan_win_setters.h"

#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_dict.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"

#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Puts a carriage return before each line feed that lacks one, e.g. "a\nb\r\nc" becomes
// "a\r\nb\r\nc"; a null text gives an empty string.
std::string zan_win_newline_expand(const char *text) {
    std::string expanded;
    for (const char *c = text; c && *c; c++) {
        if (*c == '\n' && (c == text || c[-1] != '\r')) expanded += '\r';
        expanded += *c;
    }
    return expanded;
}

// Only texts, multilines and lists have an edit control for the setters below.
static bool zan_win_is_edit(ZanElement *element) {
    const char *type = element->type_name;
    return type == zan_type_text || type == zan_type_multiline || type == zan_type_list;
}

// The edit window: the control itself, or a list's combo-box edit field.
static HWND zan_win_edit_window(ZanElement *element) {
    // A list keeps its edit window in its own attribute dictionary; the result can be null, and
    // the callers check it.
    if (element->type_name == zan_type_list)
        return static_cast<HWND>(zan_dict_get(element->attributes, "_EDITBOX_ZANWIN"));
    return zan_win_window(element);
}

void zan_win_nc_set(ZanElement *element, const char *, const char *value) {
    HWND window = zan_win_window(element);
    if (!window || !value || !zan_win_is_edit(element)) return;
    // A list sets the limit on its combo box; the value goes through atoi, so text that is not a
    // number gives 0.
    SendMessageA(window, element->type_name == zan_type_list ? CB_LIMITTEXT : EM_LIMITTEXT,
                 atoi(value), 0);
}

void zan_win_tabsize_set(ZanElement *element, const char *, const char *value) {
    HWND window = zan_win_window(element);
    if (!window || element->type_name != zan_type_multiline) return;
    // A null value restores the control's default tab stops.
    if (!value) {
        SendMessageA(window, EM_SETTABSTOPS, 0, 0);
    } else {
        int n = 0, char_width;
        sscanf(value, "%i", &n);
        zan_win_char_size_get(element, &char_width, nullptr);
        // TABSIZE counts characters; a quarter of the character width is taken as one tab-stop
        // unit, e.g. TABSIZE 8 with a width of 7 gives 8 * (7 / 4) = 8 in integer arithmetic.
        int stop = n * (char_width / 4);
        SendMessageA(window, EM_SETTABSTOPS, 1, (LPARAM)&stop);
    }
    // Repaints the whole control so that text already shown takes the new stops.
    InvalidateRect(window, nullptr, TRUE);
}

static int zan_win_line_count(HWND window) {
    return (int)SendMessageA(window, EM_GETLINECOUNT, 0, 0);
}

static int zan_win_line_start(HWND window, int line) {
    return (int)SendMessageA(window, EM_LINEINDEX, line, 0);
}

static int zan_win_line_length(HWND window, int line) {
    // EM_LINELENGTH wants a character offset inside the line, not the line number, so the line's
    // start is looked up first.
    return (int)SendMessageA(window, EM_LINELENGTH, zan_win_line_start(window, line), 0);
}

// The character offset of a 1-based line and column, both clamped to the text.
static int zan_win_line_col_offset(HWND window, int line, int column) {
    // A line past the end becomes the last line and one below 1 becomes the first; the column may
    // reach the length plus one, the place after the line's last character, e.g. column 9 on a
    // 5-character line starting at offset 10 gives 10 + 6 - 1 = 15.
    int index = std::min(line, zan_win_line_count(window)) - 1;
    if (index < 0) index = 0;
    int length = zan_win_line_length(window, index);
    return zan_win_line_start(window, index) + std::min(column, length + 1) - 1;
}

void zan_win_caret_set(ZanElement *element, const char *, const char *value) {
    HWND window = zan_win_window(element);
    if (!window || !value) return;
    const char *type = element->type_name;
    // Texts and lists take a 1-based character position; the focus is set before the caret is
    // placed.
    if (type == zan_type_text || type == zan_type_list) {
        int n = 0;
        if (sscanf(value, "%i", &n) != 1) return;
        SetFocus(window);
        if (type == zan_type_text)
            SendMessageA(window, EM_SETSEL, n - 1, n - 1);
        else
            SendMessageA(window, CB_SETEDITSEL, 0, MAKELPARAM(n - 1, n - 1));
    } else if (type == zan_type_multiline) {
        int line = 1, column = 1;
        if (strchr(value, ',')) sscanf(value, "%d,%d", &line, &column);
        int count = zan_win_line_count(window);
        if (line > count) {
            line = count;
            column = zan_win_line_length(window, count - 1) + 1;
        }
        int offset = zan_win_line_col_offset(window, line, column);
        SendMessageA(window, EM_SETSEL, offset, offset);
        SetFocus(window);
        SendMessageA(window, EM_SCROLLCARET, 0, 0);
    }
}

// Replaces the current selection with the value, newlines expanded, as an undoable change; a null
// value inserts nothing and so deletes the selection.
void zan_win_insert_set(ZanElement *element, const char *, const char *value) {
    if (!zan_win_window(element) || !zan_win_is_edit(element)) return;
    HWND window = zan_win_edit_window(element);
    if (window)
        SendMessageA(window, EM_REPLACESEL, TRUE, (LPARAM)zan_win_newline_expand(value).c_str());
}

void zan_win_selectedtext_set(ZanElement *element, const char *, const char *value) {
    if (!zan_win_window(element) || !zan_win_is_edit(element) || !value) return;
    HWND window = zan_win_edit_window(element);
    if (!window) return;
    bool readonly = GetWindowLongPtrA(window, GWL_STYLE) & ES_READONLY;
    if (readonly) SendMessageA(window, EM_SETREADONLY, FALSE, 0);
    // Each byte is sent as a typed character, so it goes through the control's own typing; a
    // read-only control is made writable for the typing and then read-only again.
    for (const char *c = value; *c; c++) SendMessageA(window, WM_CHAR, (unsigned char)*c, 1);
    if (readonly) SendMessageA(window, EM_SETREADONLY, TRUE, 0);
}

void zan_win_selection_set(ZanElement *element, const char *, const char *value) {
    HWND window = zan_win_window(element);
    if (!window || !value) return;
    const char *type = element->type_name;
    if (type == zan_type_text || type == zan_type_list) {
        int first, second;
        // Texts and lists take "first:second" 1-based; malformed values or ones below 1 are
        // ignored.
        if (sscanf(value, "%d:%d", &first, &second) != 2 || first < 1 || second < 1) return;
        if (type == zan_type_text)
            SendMessageA(window, EM_SETSEL, first - 1, second - 1);
        else
            SendMessageA(window, CB_SETEDITSEL, 0, MAKELPARAM(first - 1, second - 1));
    } else if (type == zan_type_multiline) {
        int l1, c1, l2, c2;
        // Multilines take "line,column:line,column", each part converted by the clamping above.
        if (sscanf(value, "%d,%d:%d,%d", &l1, &c1, &l2, &c2) != 4 || l1 < 1 || c1 < 1 || l2 < 1 ||
            c2 < 1)
            return;
        SendMessageA(window, EM_SETSEL, zan_win_line_col_offset(window, l1, c1),
                     zan_win_line_col_offset(window, l2, c2));
    } else {
        return;
    }
    // Reached only for a valid selection of a handled type.
    SetFocus(window);
}

void zan_win_readonly_set(ZanElement *element, const char *, const char *value) {
    if (!zan_win_window(element) || !zan_win_is_edit(element)) return;
    if (HWND window = zan_win_edit_window(element))
        SendMessageA(window, EM_SETREADONLY, zan_text_is(value, "YES"), 0);
}
