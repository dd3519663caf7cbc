/*
 * Creates the native windows, menus and bitmaps behind elements. zan_win_element_map sends an
 * element either to its class's map method or to zan_win_element_map_native. That function
 * switches on type_name and creates controls as children of the global zan_win_map_parent. A
 * dialog, and zan_win_element_map_under, put their own window and dialog into the globals while
 * their children are mapped, then restore the previous pair through ZanWinMapState. Mapping a
 * radio switches file-level toggle style and group flags, so its toggles become auto radio buttons
 * with WS_GROUP on the first. A natively mapped element of a handled type then gets its subclass,
 * fonts, tip and several attributes applied.
 */
#include "zan/win/zan_win_map.h"

#include "zan/win/zan_win_color.h"
#include "zan/win/zan_win_dib.h"
#include "zan/win/zan_win_font.h"
#include "zan/win/zan_win_handles.h"
#include "zan/win/zan_win_image.h"
#include "zan/win/zan_win_menu.h"
#include "zan/win/zan_win_metrics.h"
#include "zan/win/zan_win_proc.h"
#include "zan/win/zan_win_scroll.h"
#include "zan/win/zan_win_setters.h"
#include "zan/win/zan_win_subclass.h"
#include "zan/win/zan_win_tip.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_class.h"
#include "zan/zan_core.h"
#include "zan/zan_dict.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"
#include "zan/zan_globals.h"
#include "zan/zan_layout.h"
#include "zan/zan_registry.h"

#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>

HWND zan_win_map_parent;
ZanElement *zan_win_map_dialog;
// Each control takes the value after the pre-increment, so the first gets 51; the counter only
// grows here.
int zan_win_control_id = 50;
// These counters are appended to class names: dialogs register ZAN0, ZAN1 and so on, and canvases
// ZANCnv0, ZANCnv1 and so on.
static int zan_win_dialog_classes, zan_win_canvas_classes;
// BS_AUTORADIOBUTTON only while a radio's children are mapped, BS_AUTOCHECKBOX otherwise.
static int zan_win_toggle_style = BS_AUTOCHECKBOX;
// WS_GROUP from the start of a radio's mapping until its first toggle is created, then 0.
static int zan_win_toggle_group;
// The first toggle created in the current radio, or NULL before one is.
static ZanElement *zan_win_radio_first;

static const char *const zan_win_superclasses[][2] = {{"EDIT", "ZANEDIT"},
                                                      {"BUTTON", "ZANBUTTON"},
                                                      {"STATIC", "ZANSTATIC"},
                                                      {"LISTBOX", "ZANLISTBOX"},
                                                      {"COMBOBOX", "ZANCOMBOBOX"}};

void zan_win_classes_register() {
    zan_win_command_table_clear();
    for (const auto &names : zan_win_superclasses) {
        WNDCLASSA info = {};
        // A system class whose information can't be read is skipped. The others are registered
        // again under the toolkit name and this module, keeping the system window procedure.
        if (!GetClassInfoA(zan_win_module(), names[0], &info)) continue;
        info.hInstance = zan_win_module();
        info.lpszClassName = names[1];
        RegisterClassA(&info);
    }
}

// The mapping state, saved for a nested mapping and put back after it.
struct ZanWinMapState {
    // Declaring a ZanWinMapState captures the current globals; restore puts them back.
    HWND parent = zan_win_map_parent;
    ZanElement *dialog = zan_win_map_dialog;
    void restore() const {
        zan_win_map_parent = parent;
        zan_win_map_dialog = dialog;
    }
};

void zan_win_attr_reapply(ZanElement *element, const char *name) {
    if (!element || !name) return;
    const char *value = zan_env_get(element, name);
    if (!value) return;
    // Pointer values (NATIVEPARENT, HFONT) are passed as they are, texts as copies.
    if (zan_dict_kind_get(element->attributes, name) == ZAN_DICT_VALUE_POINTER) {
        zan_win_attr_apply(element, name, value);
        return;
    }
    // The copy stays valid whatever the setter does to the stored entry.
    std::string copy = value;
    zan_win_attr_apply(element, name, copy.c_str());
}

int zan_win_bool_attr(ZanElement *element, const char *name) {
    const char *value = zan_env_get(element, name);
    // With no own or inherited value, the driver default is used before parsing.
    if (!value) value = zan_win_attr_default_get(element, name);
    return zan_win_bool_parse(value);
}

int zan_win_alignment_style(ZanElement *element) {
    const char *alignment = zan_attr_get(element, "ALIGNMENT");
    if (zan_text_is(alignment, "ARIGHT")) return SS_RIGHT;
    if (zan_text_is(alignment, "ACENTER")) return SS_CENTER;
    return SS_LEFT;
}

void zan_win_dropfiles_accept(ZanElement *element) {
    if (HWND window = zan_win_window(element))
        DragAcceptFiles(window, zan_attr_get(element, "DROPFILES_CB") ? TRUE : FALSE);
}

static DWORD zan_win_visible_style(ZanElement *element) {
    // Only a result of 0 leaves WS_VISIBLE out.
    return zan_attr_bool_get(element, "VISIBLE") == 0 ? 0 : WS_VISIBLE;
}

static const char *zan_win_own(ZanElement *element, const char *name) {
    // Reads only the element's own dictionary entry, with no inherited or default value.
    return static_cast<const char *>(zan_dict_get(element->attributes, name));
}

// Creates a control window inside the window being mapped and enters it into the handle map.
static HWND zan_win_control_create(ZanElement *element, const char *window_class, const char *text,
                                   DWORD style, DWORD ex_style) {
    // The window is positioned at pos_x, pos_y and sized current_w by current_h inside
    // zan_win_map_parent, with the next control identifier as its child ID.
    HWND window =
        CreateWindowExA(ex_style, window_class, text, WS_CHILD | style, element->pos_x,
                        element->pos_y, element->current_w, element->current_h, zan_win_map_parent,
                        (HMENU)(INT_PTR)++zan_win_control_id, zan_win_module(), nullptr);
    element->native_handle = window;
    zan_win_handle_register(window, element);
    return window;
}

static void zan_win_inactive_disable(ZanElement *element) {
    // Only a result of 0 disables; -1 (no value) leaves the window enabled.
    if (zan_win_bool_attr(element, "ACTIVE") == 0) EnableWindow(zan_win_window(element), FALSE);
}

// Image elements named by a control's image attributes are mapped before the control.
static void zan_win_images_map(ZanElement *element) {
    for (const char *name : {"IMAGE", "IMINACTIVE", "IMPRESS"}) zan_win_image_of(element, name);
}

static void zan_win_button_map(ZanElement *button) {
    zan_win_images_map(button);
    zan_win_control_create(button, "ZANBUTTON", zan_attr_get(button, "TITLE"),
                           WS_TABSTOP | BS_NOTIFY | BS_OWNERDRAW | zan_win_visible_style(button),
                           0);
    zan_win_inactive_disable(button);
}

static const char *zan_win_canvas_class(ZanElement *canvas, std::string *name) {
    // A canvas that still has a live window keeps its window class, so remapping registers no new
    // one.
    if (HWND old = static_cast<HWND>(canvas->native_handle); old && IsWindow(old)) {
        char held[256] = {};
        GetClassNameA(old, held, sizeof held);
        *name = held;
        return name->c_str();
    }
    char made[32];
    snprintf(made, sizeof made, "ZANCnv%i", zan_win_canvas_classes++);
    *name = made;
    WNDCLASSA info = {};
    info.style = CS_CLASSDC | CS_DBLCLKS;
    info.lpfnWndProc = zan_win_canvas_proc;
    info.hInstance = zan_win_module();
    info.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // The class name points into *name, which the caller keeps alive until CreateWindowExA has
    // run.
    info.lpszClassName = name->c_str();
    RegisterClassA(&info);
    return name->c_str();
}

static void zan_win_canvas_map(ZanElement *canvas) {
    std::string class_name;
    const char *window_class = zan_win_canvas_class(canvas, &class_name);
    DWORD bars = zan_win_canvas_bars(canvas);
    DWORD style = WS_TABSTOP | bars | zan_win_visible_style(canvas);
    if (zan_attr_bool_get(canvas, "BORDER") != 0) style |= WS_BORDER;
    zan_win_control_create(canvas, window_class, "canvas", style, 0);
    zan_win_class_brush_set(canvas);
    zan_win_attr_reapply(canvas, "CURSOR");
    // Without a horizontal bar POSX is reset to 0.0, and likewise POSY without a vertical bar.
    if (bars & WS_HSCROLL)
        zan_win_scrollbar_h_update(canvas);
    else
        zan_env_set(canvas, "POSX", "0.0");
    if (bars & WS_VSCROLL)
        zan_win_scrollbar_v_update(canvas);
    else
        zan_env_set(canvas, "POSY", "0.0");
    zan_win_inactive_disable(canvas);
    zan_win_dropfiles_accept(canvas);
}

static void zan_win_frame_map(ZanElement *frame) {
    // A frame with its own TITLE becomes a group box; without one, it becomes an etched static
    // frame.
    if (const char *title = zan_win_own(frame, "TITLE"))
        zan_win_control_create(frame, "ZANBUTTON", title,
                               BS_GROUPBOX | zan_win_visible_style(frame), 0);
    else
        zan_win_control_create(frame, "ZANSTATIC", nullptr,
                               SS_ETCHEDFRAME | zan_win_visible_style(frame), 0);
    zan_win_inactive_disable(frame);
    // Only first_child is mapped here.
    if (frame->first_child) zan_win_element_map(frame->first_child);
}

static void zan_win_label_map(ZanElement *label) {
    const char *separator = zan_attr_get(label, "SEPARATOR");
    DWORD visible = zan_win_visible_style(label);
    if (zan_text_is(separator, "HORIZONTAL") || zan_text_is(separator, "VERTICAL")) {
        DWORD line = zan_text_is(separator, "HORIZONTAL") ? SS_ETCHEDHORZ : SS_ETCHEDVERT;
        zan_win_control_create(label, "ZANSTATIC", nullptr, line | visible, 0);
    } else if (zan_attr_get(label, "IMAGE")) {
        zan_win_images_map(label);
        HWND window = zan_win_control_create(label, "ZANBUTTON", zan_attr_get(label, "TITLE"),
                                             BS_OWNERDRAW | visible, 0);
        // The image label is an owner-drawn button, disabled so it takes no clicks or focus.
        EnableWindow(window, FALSE);
    } else {
        zan_win_control_create(label, "ZANSTATIC", zan_attr_get(label, "TITLE"),
                               zan_win_alignment_style(label) | visible, 0);
    }
    zan_win_inactive_disable(label);
}

static bool zan_win_list_is_combo(ZanElement *list) {
    return zan_text_is(zan_attr_get(list, "DROPDOWN"), "YES") ||
           zan_text_is(zan_attr_get(list, "EDITBOX"), "YES");
}

static void zan_win_list_fill(ZanElement *list, HWND window, bool combo) {
    // Items come from attributes 1, 2, 3 and so on, up to the first missing number: with 1, 2 and
    // 4 set, only 1 and 2 are added.
    for (int n = 1;; n++) {
        char name[16];
        snprintf(name, sizeof name, "%d", n);
        const char *item = zan_env_get(list, name);
        if (!item) break;
        SendMessageA(window, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, (LPARAM)item);
    }
    const char *value = zan_win_own(list, "VALUE");
    if (zan_text_is(zan_attr_get(list, "MULTIPLE"), "YES")) {
        // With MULTIPLE, VALUE has one character per item and each '+' selects that index: "+-+"
        // selects items 0 and 2.
        for (int i = 0; value && value[i]; i++)
            if (value[i] == '+') SendMessageA(window, LB_SETSEL, TRUE, i);
    } else if (int number; value && sscanf(value, "%d", &number) == 1) {
        SendMessageA(window, combo ? CB_SETCURSEL : LB_SETCURSEL, number - 1, 0);
    } else if (combo) {
        SendMessageA(window, CB_SETCURSEL, 0, 0);
    }
}

static void zan_win_list_map(ZanElement *list) {
    bool combo = zan_win_list_is_combo(list);
    bool editbox = zan_text_is(zan_attr_get(list, "EDITBOX"), "YES");
    DWORD visible = zan_win_visible_style(list);
    HWND window;
    if (combo) {
        // EDITBOX NO gives a drop-down list; EDITBOX with DROPDOWN gives a drop-down with an edit
        // field; EDITBOX alone gives a simple combo whose list is always shown.
        DWORD kind = CBS_DROPDOWNLIST;
        if (editbox)
            kind = CBS_AUTOHSCROLL |
                   (zan_text_is(zan_attr_get(list, "DROPDOWN"), "YES") ? CBS_DROPDOWN : CBS_SIMPLE);
        window = zan_win_control_create(list, "ZANCOMBOBOX", "zancombo",
                                        WS_TABSTOP | WS_VSCROLL | kind | visible, WS_EX_CLIENTEDGE);
    } else {
        DWORD multiple = zan_text_is(zan_attr_get(list, "MULTIPLE"), "YES") ? LBS_EXTENDEDSEL : 0;
        window = zan_win_control_create(list, "ZANLISTBOX", "zanlistbox",
                                        WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | multiple | visible,
                                        WS_EX_CLIENTEDGE);
    }
    zan_win_list_fill(list, window, combo);
    zan_win_inactive_disable(list);
    // The rest only concerns combos with an edit field.
    if (!editbox || !window) return;
    if (const char *limit = zan_attr_get(list, "NC"))
        SendMessageA(window, CB_LIMITTEXT, atoi(limit), 0);
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    if (!GetComboBoxInfo(window, &info) || !info.hwndItem) return;
    // The inner edit is registered to the same element, so looking up its handle gives the list
    // element; its handle is also kept in _EDITBOX_ZANWIN.
    zan_win_handle_register(info.hwndItem, list);
    zan_env_set(list, "_EDITBOX_ZANWIN", zan_pointer_value(info.hwndItem));
    if (zan_text_is(zan_attr_get(list, "READONLY"), "YES"))
        SendMessageA(info.hwndItem, EM_SETREADONLY, TRUE, 0);
}

static void zan_win_text_map(ZanElement *text) {
    DWORD style = WS_TABSTOP | ES_AUTOVSCROLL | ES_AUTOHSCROLL | zan_win_visible_style(text);
    if (zan_attr_bool_get(text, "BORDER") != 0) style |= WS_BORDER;
    if (zan_text_is(zan_attr_get(text, "READONLY"), "YES")) style |= ES_READONLY;
    if (text->type_name == zan_type_multiline)
        style |= ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_HSCROLL;
    // VALUE goes through zan_win_newline_expand before becoming the initial window text.
    std::string value = zan_win_newline_expand(zan_win_own(text, "VALUE"));
    HWND window = zan_win_control_create(text, "ZANEDIT", value.c_str(), style, WS_EX_CLIENTEDGE);
    if (const char *limit = zan_env_get(text, "NC"))
        SendMessageA(window, EM_LIMITTEXT, atoi(limit), 0);
    zan_win_inactive_disable(text);
    if (text->type_name == zan_type_multiline) zan_win_attr_reapply(text, "TABSIZE");
}

static void zan_win_toggle_map(ZanElement *toggle) {
    zan_win_images_map(toggle);
    // Inside a radio the style is BS_AUTORADIOBUTTON, and zan_win_toggle_group is WS_GROUP only
    // for its first toggle.
    DWORD style = WS_TABSTOP | BS_NOTIFY | zan_win_toggle_style | zan_win_toggle_group |
                  zan_win_visible_style(toggle);
    if (zan_win_image_of(toggle, "IMAGE")) style |= BS_PUSHLIKE | BS_BITMAP;
    if (zan_attr_get(toggle, "IMPRESS")) style |= BS_FLAT;
    zan_win_control_create(toggle, "ZANBUTTON", zan_attr_get(toggle, "TITLE"), style, 0);
    // The first toggle of a radio clears the group flag and is recorded for WIN_LASTTOGGLE.
    if (zan_win_toggle_group) {
        zan_win_toggle_group = 0;
        zan_win_radio_first = toggle;
    }
    zan_win_attr_reapply(toggle, "VALUE");
    zan_win_attr_reapply(toggle, "IMAGE");
    zan_win_attr_reapply(toggle, "ACTIVE");
}

static const char *zan_win_dialog_class(ZanElement *dialog, std::string *name) {
    char made[32];
    // Each dialog registers a fresh class named ZAN followed by the counter, the prefix the
    // message loop checks for.
    snprintf(made, sizeof made, "ZAN%i", zan_win_dialog_classes++);
    *name = made;
    WNDCLASSA info = {};
    info.style = CS_OWNDC | CS_PARENTDC;
    if (zan_attr_bool_get(dialog, "WIN_SAVEBITS") != 0) info.style |= CS_SAVEBITS;
    info.lpfnWndProc = zan_win_dialog_proc;
    info.hInstance = zan_win_module();
    info.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    const char *background = zan_global_get("WIN_DLGBGCOLOR");
    // WIN_DLGBGCOLOR is read as a system color index. As WNDCLASS requires, the brush value is
    // that index plus one, or COLOR_BTNFACE + 1 when unset.
    info.hbrBackground = (HBRUSH)(INT_PTR)((background ? atoi(background) : COLOR_BTNFACE) + 1);
    info.lpszClassName = name->c_str();
    RegisterClassA(&info);
    return name->c_str();
}

// The owner named by PARENTDIALOG, mapped first when it has no window yet.
static HWND zan_win_dialog_owner(ZanElement *dialog) {
    ZanElement *owner = zan_handle_get(zan_attr_get(dialog, "PARENTDIALOG"));
    if (!owner || owner->type_name != zan_type_dialog) return nullptr;
    if (!owner->native_handle) {
        // The saved state puts the current mapping globals back after the owner has been mapped.
        ZanWinMapState saved;
        zan_element_map(owner);
        saved.restore();
    }
    return zan_win_window(owner);
}

static void zan_win_dialog_map(ZanElement *dialog) {
    HMENU menu = zan_win_dialog_menu(dialog);
    DWORD style = 0;
    bool caption = zan_win_own(dialog, "TITLE") != nullptr;
    // The comma operator sets both values, so any of MAXBOX, MINBOX or MENUBOX forces a caption
    // even without TITLE.
    if (zan_attr_bool_get(dialog, "MAXBOX") != 0) style |= WS_MAXIMIZEBOX, caption = true;
    if (zan_attr_bool_get(dialog, "MINBOX") != 0) style |= WS_MINIMIZEBOX, caption = true;
    if (zan_attr_bool_get(dialog, "MENUBOX") != 0) style |= WS_SYSMENU, caption = true;
    if (zan_attr_bool_get(dialog, "RESIZE") != 0) style |= WS_THICKFRAME;
    if (zan_attr_bool_get(dialog, "ACTIVE") == 0) style |= WS_DISABLED;
    bool border = zan_attr_bool_get(dialog, "BORDER") != 0 || caption;

    HWND owner = zan_win_dialog_owner(dialog);
    // With PARENTDIALOG the window is a popup with a caption or a plain border. Without it and
    // without a caption, it is a popup with or without a border. Otherwise the style keeps
    // WS_OVERLAPPED (0), which Windows gives a caption and border.
    if (zan_attr_get(dialog, "PARENTDIALOG")) {
        style |= WS_POPUP;
        if (caption)
            style |= WS_CAPTION;
        else if (border)
            style |= WS_BORDER;
    } else if (!caption) {
        style |= border ? WS_POPUP | WS_BORDER : WS_POPUP;
    }
    // NATIVEPARENT is the owner only when PARENTDIALOG gave none.
    if (!owner) owner = zan_pointer_attr<HWND>(zan_attr_get(dialog, "NATIVEPARENT"));
    DWORD ex_style = 0;
    // TOOLBOX needs an explicit 1 and an owner.
    if (zan_attr_bool_get(dialog, "TOOLBOX") == 1 && owner)
        ex_style |= WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE;
    if (zan_attr_bool_get(dialog, "HELPBUTTON") == 1) ex_style |= WS_EX_CONTEXTHELP;

    std::string class_name;
    const char *window_class = zan_win_dialog_class(dialog, &class_name);
    if (zan_text_is(zan_attr_get(dialog, "CLIPCHILDREN"), "YES")) style |= WS_CLIPCHILDREN;
    // The outer size is the client size plus zan_win_dialog_border and zan_win_dialog_caption, as
    // zan_win_layout_apply computes it.
    HWND window = CreateWindowExA(
        ex_style, window_class, zan_win_own(dialog, "TITLE"), style | WS_CLIPSIBLINGS,
        CW_USEDEFAULT, CW_USEDEFAULT, zan_win_dialog_border(dialog) + dialog->current_w,
        zan_win_dialog_caption(dialog) + dialog->current_h, owner, menu, zan_win_module(), nullptr);
    dialog->native_handle = window;
    zan_win_handle_register(window, dialog);
    zan_win_dropfiles_accept(dialog);
    zan_win_class_brush_set(dialog);
    for (const char *name : {"CURSOR", "TRAY", "TRAYTIP", "TRAYIMAGE"})
        zan_win_attr_reapply(dialog, name);
}

// The shown child of a zbox: its VALUE, else the handle name of its first child.
static const char *zan_win_zbox_shown_name(ZanElement *zbox) {
    if (const char *value = zan_attr_get(zbox, "VALUE")) return value;
    return zbox->first_child ? zan_handle_name_get(zbox->first_child) : nullptr;
}

static void zan_win_children_map(ZanElement *element) {
    for (ZanElement *child = element->first_child; child; child = child->next_sibling)
        zan_win_element_map(child);
}

// Runs after the native window exists: subclass first, then fonts, icon, tip, TOPMOST and
// FULLSCREEN.
static void zan_win_map_finish(ZanElement *element) {
    zan_win_subclass_install(element);
    zan_win_font_init(element);
    zan_win_winfont_init(element);
    zan_win_attr_reapply(element, "ICON");
    zan_win_tip_map(element);
    zan_win_attr_reapply(element, "TOPMOST");
    zan_win_attr_reapply(element, "FULLSCREEN");
}

int zan_win_element_map_native(ZanElement *element) {
    const char *type = element->type_name;
    if (type == zan_type_image) {
        zan_win_image_dib(element);
    } else if (type == zan_type_button) {
        zan_win_button_map(element);
    } else if (type == zan_type_canvas) {
        zan_win_canvas_map(element);
    } else if (type == zan_type_frame) {
        zan_win_frame_map(element);
    } else if (type == zan_type_label) {
        zan_win_label_map(element);
    } else if (type == zan_type_list) {
        zan_win_list_map(element);
    } else if (type == zan_type_text || type == zan_type_multiline) {
        zan_win_text_map(element);
    } else if (type == zan_type_toggle) {
        zan_win_toggle_map(element);
    } else if (type == zan_type_dialog) {
        zan_win_dialog_map(element);
        // The dialog's children are created inside its window. The previous parent and dialog come
        // back afterwards, so a dialog mapped during another mapping leaves that mapping intact.
        ZanWinMapState saved;
        zan_win_map_parent = zan_win_window(element);
        zan_win_map_dialog = element;
        if (element->first_child) zan_win_element_map(element->first_child);
        saved.restore();
    } else if (type == zan_type_fill) {
        // Fill, boxes, radios and zboxes have no window of their own; their native_handle is the
        // window their children go into.
        element->native_handle = zan_win_map_parent;
    } else if (type == zan_type_hbox || type == zan_type_vbox) {
        element->native_handle = zan_win_map_parent;
        zan_win_children_map(element);
    } else if (type == zan_type_menu) {
        zan_win_menubar_build(element);
    } else if (type == zan_type_radio) {
        element->native_handle = zan_win_map_parent;
        // While the radio's children are mapped, toggles become auto radio buttons and the first
        // gets WS_GROUP; both flags are reset afterwards.
        zan_win_toggle_style = BS_AUTORADIOBUTTON;
        zan_win_radio_first = nullptr;
        zan_win_toggle_group = WS_GROUP;
        if (element->first_child) zan_win_element_map(element->first_child);
        zan_win_toggle_style = BS_AUTOCHECKBOX;
        zan_win_toggle_group = 0;
        // WIN_LASTTOGGLE defaults to the first toggle created, stored as a pointer value.
        if (!zan_env_get(element, "WIN_LASTTOGGLE"))
            zan_env_set(element, "WIN_LASTTOGGLE", zan_pointer_value(zan_win_radio_first));
    } else if (type == zan_type_zbox) {
        const char *shown = zan_win_zbox_shown_name(element);
        // A zbox with neither VALUE nor children maps nothing and skips zan_win_map_finish.
        if (!shown) return 0;
        // The name is copied before DRV_ZBOX_OLDVALUE is stored and the child is looked up.
        std::string name = shown;
        element->native_handle = zan_win_map_parent;
        zan_env_store(element, "DRV_ZBOX_OLDVALUE", name.c_str());
        ZanElement *shown_child = zan_handle_get(name.c_str());
        for (ZanElement *child = element->first_child; child; child = child->next_sibling) {
            // Every child except the shown one gets VISIBLE set to NO before it is mapped.
            if (child != shown_child) zan_env_set(child, "VISIBLE", "NO");
            zan_win_element_map(child);
        }
    } else {
        // Other types return without zan_win_map_finish.
        return 0;
    }
    zan_win_map_finish(element);
    return 0;
}

void zan_win_element_map(ZanElement *element) {
    const char *type = element->type_name;
    bool set_here = false;
    // When no mapping is in progress, as when one element is mapped into an existing dialog, the
    // globals are taken from the element's dialog for this call and cleared after it. Dialogs,
    // colors, images and menus are exempt.
    if (!zan_win_map_parent && type != zan_type_dialog && type != zan_type_color &&
        type != zan_type_image && type != zan_type_menu) {
        zan_win_map_dialog = zan_element_dialog_get(element);
        zan_win_map_parent = zan_win_window(zan_win_map_dialog);
        set_here = true;
    }
    // Elements with a control_class are mapped by that class's method with the current dialog.
    if (element->control_class)
        zan_method_map(element, zan_win_map_dialog);
    else
        zan_win_element_map_native(element);
    if (set_here) {
        zan_win_map_parent = nullptr;
        zan_win_map_dialog = nullptr;
    }
}

void *zan_win_element_map_under(ZanElement *element, ZanElement *parent) {
    ZanWinMapState saved;
    zan_win_map_dialog = parent;
    zan_win_map_parent = parent ? static_cast<HWND>(parent->native_handle) : nullptr;
    zan_win_element_map_native(element);
    saved.restore();
    // Returns the parent window that was in effect before this call.
    return saved.parent;
}

void zan_win_element_mapped(ZanElement *element) {
    // Layout is applied first; only dialogs then get their map callback.
    zan_win_layout_apply(element);
    if (element->type_name == zan_type_dialog) zan_win_map_cb_call(element);
}
