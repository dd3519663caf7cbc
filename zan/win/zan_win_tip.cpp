#include "zan/win/zan_win_tip.h"

#include "zan/win/zan_win_setters.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_element.h"

#include <commctrl.h>

#include <string>

static HWND zan_win_tip;

HWND zan_win_tip_window() {
    if (!zan_win_tip)
        zan_win_tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                      nullptr, nullptr, zan_win_module(), nullptr);
    return zan_win_tip;
}

void zan_win_tip_hide() {
    if (zan_win_tip) SendMessageA(zan_win_tip, TTM_POP, 0, 0);
}

void zan_win_tip_close() {
    if (zan_win_tip) DestroyWindow(zan_win_tip);
    zan_win_tip = nullptr;
}

// The window that is the element's tool; NULL for boxes, fills and frames, which have no tip.
static HWND zan_win_tip_target(ZanElement *element) {
    if (!element || !element->native_handle) return nullptr;
    const char *type = element->type_name;
    if (type == zan_type_fill || type == zan_type_hbox || type == zan_type_vbox ||
        type == zan_type_frame)
        return nullptr;
    return zan_win_window(element);
}

static TTTOOLINFOA zan_win_tip_tool(HWND window) {
    TTTOOLINFOA tool = {};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.uId = (UINT_PTR)window;
    tool.hinst = zan_win_module();
    return tool;
}

// The first system generation has no tooltips.
static bool zan_win_is_win32s() {
    DWORD version = GetVersion();
    return (version & 0x80000000) && LOBYTE(LOWORD(version)) < 4;
}

void zan_win_tip_forget(ZanElement *element) {
    HWND window = zan_win_tip_target(element);
    if (!window || !zan_win_tip) return;
    TTTOOLINFOA tool = zan_win_tip_tool(window);
    SendMessageA(zan_win_tip, TTM_DELTOOLA, 0, (LPARAM)&tool);
}

void zan_win_tip_update(ZanElement *element, const char *text) {
    HWND window = zan_win_tip_target(element);
    if (!window || zan_win_is_win32s() || !zan_win_tip_window()) return;
    if (!text) {
        // Hiding alone would bring the old text back at the next rest of the mouse.
        zan_win_tip_forget(element);
        zan_win_tip_hide();
        return;
    }
    std::string expanded = zan_win_newline_expand(text);
    bool showing = SendMessageA(zan_win_tip, TTM_GETCURRENTTOOLA, 0, 0);
    TTTOOLINFOA tool = zan_win_tip_tool(window);
    TTTOOLINFOA known = tool;
    tool.lpszText = expanded.data();
    // One tool per window: a new text replaces the old one.
    if (!SendMessageA(zan_win_tip, TTM_GETTOOLINFOA, 0, (LPARAM)&known))
        SendMessageA(zan_win_tip, TTM_ADDTOOLA, 0, (LPARAM)&tool);
    SendMessageA(zan_win_tip, TTM_UPDATETIPTEXTA, 0, (LPARAM)&tool);
    // A maximum width lets the text break at its line ends.
    if (!showing) SendMessageA(zan_win_tip, TTM_SETMAXTIPWIDTH, 0, 3000);
}

void zan_win_tip_map(ZanElement *element) {
    if (!zan_win_tip_target(element)) return;
    if (const char *tip = zan_attr_get(element, "TIP")) zan_win_tip_update(element, tip);
}

void zan_win_tip_set(ZanElement *element, const char *, const char *value) {
    zan_win_tip_update(element, value);
}
