// Unmapping: the native windows, menus and bitmaps of a tree are released; the elements stay.
#include "zan/win/zan_win_dib.h"
#include "zan/win/zan_win_handles.h"
#include "zan/win/zan_win_mask.h"
#include "zan/win/zan_win_menu.h"
#include "zan/win/zan_win_modal.h"
#include "zan/win/zan_win_proc.h"
#include "zan/win/zan_win_subclass.h"
#include "zan/win/zan_win_timer.h"
#include "zan/win/zan_win_tip.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_class.h"
#include "zan/zan_dict.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"

// A dialog or canvas window ends together with its own window class.
static void zan_win_canvas_class_free(ZanElement *element) {
    HWND window = static_cast<HWND>(element->native_handle);
    char class_name[256] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    zan_win_handle_unregister(element);
    if (IsWindow(window)) {
        // The brush and cursor belong to the driver's caches, not to the class.
        SetClassLongPtrA(window, GCLP_HBRBACKGROUND, 0);
        SetClassLongPtrA(window, GCLP_HCURSOR, 0);
        SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)DefWindowProcA);
        DestroyWindow(window);
    }
    if (class_name[0]) UnregisterClassA(class_name, zan_win_module());
}

static void zan_win_control_free(ZanElement *element) {
    // Back to the system's procedure while the window still finds its element.
    if (const char *kept = zan_win_subclass_name(element)) zan_win_subclass_restore(element, kept);
    zan_win_handle_unregister(element);
    HWND window = static_cast<HWND>(element->native_handle);
    if (IsWindow(window)) DestroyWindow(window);
    zan_env_set(element, "_EDITBOX_ZANWIN", nullptr);
}

static void zan_win_menu_free(ZanElement *menu) {
    HMENU native = static_cast<HMENU>(menu->native_handle);
    zan_win_command_id_free(menu->command_id);
    menu->command_id = -1;
    // Out of whatever holds it first, so that nothing destroys it a second time.
    if (HMENU container = zan_win_menu_container(menu)) {
        int position = zan_win_menu_popup_position(container, native);
        if (position >= 0) RemoveMenu(container, position, MF_BYPOSITION);
    }
    ZanElement *dialog = zan_pointer_attr<ZanElement *>(zan_env_get(menu, "ZANWIN_DIALOG"));
    if (HWND window = zan_win_window(dialog); window && GetMenu(window) == native)
        SetMenu(window, nullptr);
    DestroyMenu(native);
}

static void zan_win_element_unmap_native(ZanElement *element) {
    const char *type = element->type_name;
    if (type == zan_type_dialog) {
        zan_win_shown_remove(element);
        zan_win_canvas_class_free(element);
    } else if (type == zan_type_canvas) {
        zan_method_unmap(element);
        zan_method_destroy(element);
        zan_win_canvas_class_free(element);
    } else if (type == zan_type_image) {
        zan_win_image_free(element);
    } else if (type == zan_type_menu) {
        zan_win_menu_free(element);
    } else if (zan_win_has_own_window(element)) {
        zan_win_control_free(element);
    }
}

// The types that own native resources: windows, menus and bitmaps.
static int zan_win_has_window_type(ZanElement *element) {
    const char *type = element->type_name;
    return zan_win_has_own_window(element) || type == zan_type_menu || type == zan_type_image;
}

// A destroyed window never gets the mouse-leave notification it asked for, and the next canvas
// the mouse enters must still report the entering.
static void zan_win_mouse_track_forget(HWND window) {
    TRACKMOUSEEVENT track = {};
    track.cbSize = sizeof track;
    track.dwFlags = TME_QUERY;
    if (!window || !TrackMouseEvent(&track) || track.hwndTrack != window) return;
    track.dwFlags = TME_CANCEL | (track.dwFlags & (TME_HOVER | TME_LEAVE));
    TrackMouseEvent(&track);
    zan_win_mouse_inside = 0;
}

// The element must not stay its dialog's last focused element.
static void zan_win_last_focus_forget(ZanElement *element) {
    ZanElement *dialog = zan_element_dialog_get(element);
    if (dialog && zan_dict_get(dialog->attributes, "LASTFOCUS_ZANWIN") == element)
        zan_env_set(dialog, "LASTFOCUS_ZANWIN", nullptr);
}

void zan_win_element_free(ZanElement *element) {
    // No pattern: the mask record goes.
    zan_win_mask_set(element, "MASK", nullptr);
}

void zan_win_element_unmap(ZanElement *element) {
    if (!element) return;
    for (ZanElement *child = element->first_child; child; child = child->next_sibling)
        zan_win_element_unmap(child);
    zan_win_class_element_unmap(element);
    zan_win_mouse_track_forget(zan_win_window(element));
    zan_win_last_focus_forget(element);
    const char *type = element->type_name;
    if (type == zan_type_item || type == zan_type_submenu || type == zan_type_separator)
        zan_win_command_id_free(element->command_id);
    if (type == zan_type_item) zan_win_item_check_marks_free(element);
    if (element->native_handle && zan_win_has_window_type(element)) {
        zan_env_set(element, "NOT_WM_DESTROY", "YES");
        // Before any subclass is taken back: the tooltip's own sits on top of it.
        zan_win_tip_forget(element);
        zan_win_element_unmap_native(element);
    }
    if (type != zan_type_user && type != zan_type_keyaction && type != zan_type_color &&
        type != zan_type_unknown)
        element->native_handle = nullptr;
    if (type == zan_type_item || type == zan_type_submenu || type == zan_type_separator)
        element->command_id = -1;
}
