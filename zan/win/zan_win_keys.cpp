/*
 * Translates keys into the toolkit's integer key codes and delivers them to element callbacks. Two
 * tables work together: zan_key_names pairs each named code with its text, and the lazily built
 * key table maps a virtual key to the code for plain, shifted, Ctrl and Alt presses, naming its
 * codes through zan_key_code. A per-thread WH_GETMESSAGE hook sees each key message as it leaves
 * the queue, turns it into a code with zan_win_key_dispatch, walks the callbacks up the parents,
 * and rewrites the message when a callback answers ZAN_CB_CLOSE or ZAN_CB_REFUSE.
 */
#include "zan/win/zan_win_keys.h"

#include "zan/win/zan_win_handles.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_element.h"
#include "zan/zan_registry.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>
#include <vector>

// A row of the name table; both lookups scan it front to back and stop at the first match.
struct ZanKeyName {
    const char *name;
    int code;
};

static const ZanKeyName zan_key_names[] = {
    {"K_exclam", 33},      {"K_quotedbl", 34},    {"K_numbersign", 35},  {"K_dollar", 36},
    {"K_percent", 37},     {"K_ampersand", 38},   {"K_quoteright", 39},  {"K_parentleft", 40},
    {"K_parentright", 41}, {"K_asterisk", 42},    {"K_plus", 43},        {"K_comma", 44},
    {"K_minus", 45},       {"K_period", 46},      {"K_slash", 47},       {"K_colon", 58},
    {"K_semicolon ", 59},  {"K_less", 60},        {"K_equal", 61},       {"K_greater", 62},
    {"K_question", 63},    {"K_bracketleft", 91}, {"K_backslash", 92},   {"K_bracketright", 93},
    {"K_circum", 94},      {"K_underscore", 95},  {"K_quoteleft", 96},   {"K_at", 64},
    {"K_braceleft", 123},  {"K_bar", 124},        {"K_braceright", 125}, {"K_tilde", 126},
    {"K_0", 48},           {"K_m0", 385},         {"K_1", 49},           {"K_m1", 376},
    {"K_2", 50},           {"K_m2", 377},         {"K_3", 51},           {"K_m3", 378},
    {"K_4", 52},           {"K_m4", 379},         {"K_5", 53},           {"K_m5", 380},
    {"K_6", 54},           {"K_m6", 381},         {"K_7", 55},           {"K_m7", 382},
    {"K_8", 56},           {"K_m8", 383},         {"K_9", 57},           {"K_m9", 384},
    {"K_A", 65},           {"K_a", 97},           {"K_cA", 1},           {"K_mA", 286},
    {"K_B", 66},           {"K_b", 98},           {"K_cB", 2},           {"K_mB", 304},
    {"K_C", 67},           {"K_c", 99},           {"K_cC", 3},           {"K_mC", 302},
    {"K_D", 68},           {"K_d", 100},          {"K_cD", 4},           {"K_mD", 288},
    {"K_E", 69},           {"K_e", 101},          {"K_cE", 5},           {"K_mE", 274},
    {"K_F", 70},           {"K_f", 102},          {"K_cF", 6},           {"K_mF", 289},
    {"K_G", 71},           {"K_g", 103},          {"K_cG", 7},           {"K_mG", 290},
    {"K_H", 72},           {"K_h", 104},          {"K_cH", 8},           {"K_mH", 291},
    {"K_I", 73},           {"K_i", 105},          {"K_cI", 9},           {"K_mI", 279},
    {"K_J", 74},           {"K_j", 106},          {"K_cJ", 10},          {"K_mJ", 292},
    {"K_K", 75},           {"K_k", 107},          {"K_cK", 11},          {"K_mK", 293},
    {"K_L", 76},           {"K_l", 108},          {"K_cL", 12},          {"K_mL", 294},
    {"K_M", 77},           {"K_m", 109},          {"K_cM", 13},          {"K_mM", 306},
    {"K_N", 78},           {"K_n", 110},          {"K_cN", 14},          {"K_mN", 305},
    {"K_O", 79},           {"K_o", 111},          {"K_cO", 15},          {"K_mO", 280},
    {"K_P", 80},           {"K_p", 112},          {"K_cP", 16},          {"K_mP", 281},
    {"K_Q", 81},           {"K_q", 113},          {"K_cQ", 17},          {"K_mQ", 272},
    {"K_R", 82},           {"K_r", 114},          {"K_cR", 18},          {"K_mR", 275},
    {"K_S", 83},           {"K_s", 115},          {"K_cS", 19},          {"K_mS", 287},
    {"K_T", 84},           {"K_t", 116},          {"K_cT", 20},          {"K_mT", 276},
    {"K_U", 85},           {"K_u", 117},          {"K_cU", 21},          {"K_mU", 278},
    {"K_V", 86},           {"K_v", 118},          {"K_cV", 22},          {"K_mV", 303},
    {"K_W", 87},           {"K_w", 119},          {"K_cW", 23},          {"K_mW", 273},
    {"K_X", 88},           {"K_x", 120},          {"K_cX", 24},          {"K_mX", 301},
    {"K_Y", 89},           {"K_y", 121},          {"K_cY", 25},          {"K_mY", 277},
    {"K_Z", 90},           {"K_z", 122},          {"K_cZ", 26},          {"K_mZ", 300},
    {"K_ESC", 27},         {"K_BS", 8},           {"K_CR", 13},          {"K_sCR", 270},
    {"K_SP", 32},          {"K_sSP", 464},        {"K_cSP", 465},        {"K_TAB", 9},
    {"K_sTAB", 271},       {"K_cTAB", 404},       {"K_mTAB", 421},       {"K_HOME", 327},
    {"K_sHOME", 456},      {"K_cHOME", 375},      {"K_mHOME", 407},      {"K_UP", 328},
    {"K_sUP", 457},        {"K_cUP", 397},        {"K_mUP", 408},        {"K_PGUP", 329},
    {"K_sPGUP", 458},      {"K_cPGUP", 388},      {"K_mPGUP", 409},      {"K_LEFT", 331},
    {"K_sLEFT", 459},      {"K_cLEFT", 371},      {"K_mLEFT", 411},      {"K_RIGHT", 333},
    {"K_sRIGHT", 460},     {"K_cRIGHT", 372},     {"K_mRIGHT", 413},     {"K_END", 335},
    {"K_sEND", 461},       {"K_cEND", 373},       {"K_mEND", 415},       {"K_DOWN", 336},
    {"K_sDOWN", 462},      {"K_cDOWN", 401},      {"K_mDOWN", 416},      {"K_PGDN", 337},
    {"K_sPGDN", 463},      {"K_cPGDN", 374},      {"K_mPGDN", 417},      {"K_INS", 338},
    {"K_cINS", 402},       {"K_mINS", 418},       {"K_DEL", 339},        {"K_cDEL", 403},
    {"K_mDEL", 419},       {"K_MIDDLE", 332},     {"K_cMIDDLE", 399},    {"K_F1", 315},
    {"K_sF1", 340},        {"K_cF1", 350},        {"K_mF1", 360},        {"K_F2", 316},
    {"K_sF2", 341},        {"K_cF2", 351},        {"K_mF2", 361},        {"K_F3", 317},
    {"K_sF3", 342},        {"K_cF3", 352},        {"K_mF3", 362},        {"K_F4", 318},
    {"K_sF4", 343},        {"K_cF4", 353},        {"K_mF4", 363},        {"K_F5", 319},
    {"K_sF5", 344},        {"K_cF5", 354},        {"K_mF5", 364},        {"K_F6", 320},
    {"K_sF6", 345},        {"K_cF6", 355},        {"K_mF6", 365},        {"K_F7", 321},
    {"K_sF7", 346},        {"K_cF7", 356},        {"K_mF7", 366},        {"K_F8", 322},
    {"K_sF8", 347},        {"K_cF8", 357},        {"K_mF8", 367},        {"K_F9", 323},
    {"K_sF9", 348},        {"K_cF9", 358},        {"K_mF9", 368},        {"K_F10", 324},
    {"K_sF10", 349},       {"K_cF10", 359},       {"K_mF10", 369},       {"K_F11", 389},
    {"K_sF11", 391},       {"K_cF11", 393},       {"K_mF11", 395},       {"K_F12", 390},
    {"K_sF12", 392},       {"K_cF12", 394},       {"K_mF12", 396},
};

// Without a row the code is printed with %c into one static two-byte buffer, which the next such
// call overwrites; code 300 answers "K_mZ", code 128 a one-character text.
const char *zan_key_name(int code) {
    for (const ZanKeyName &row : zan_key_names)
        if (row.code == code) return row.name;
    static char single[2];
    snprintf(single, sizeof single, "%c", code);
    return single;
}

// An unknown name answers its first character's unsigned value: "x" gives 120, the code of K_x.
int zan_key_code(const char *name) {
    if (!name) return 0;
    for (const ZanKeyName &row : zan_key_names)
        if (strcmp(row.name, name) == 0) return row.code;
    return (unsigned char)name[0];
}

// One physical key: its virtual-key code and the codes reported plain, with Shift or Caps Lock,
// with Ctrl and with Alt; 0 in a column means that state reports nothing.
struct ZanKeyRow {
    int virtual_key, plain, shifted, ctrl, alt;
};

// The key table, in its lookup order; codes are given by name where they have one.
static const std::vector<ZanKeyRow> &zan_key_table() {
    static std::vector<ZanKeyRow> rows;
    // Built on the first call and reused afterwards. Every name goes through zan_key_code, so a
    // name missing from zan_key_names would turn into the code of 'K', 75.
    if (!rows.empty()) return rows;
    auto code = [](const char *name) { return name ? zan_key_code(name) : 0; };
    auto add = [&](int vk, const char *plain, const char *shifted, const char *ctrl,
                   const char *alt) {
        rows.push_back({vk, code(plain), code(shifted), code(ctrl), code(alt)});
    };
    add(27, "K_ESC", nullptr, nullptr, nullptr);
    add(9, "K_TAB", "K_sTAB", "K_cTAB", "K_mTAB");
    add(46, "K_DEL", nullptr, "K_cDEL", "K_mDEL");
    add(8, "K_BS", nullptr, nullptr, nullptr);
    add(13, "K_CR", "K_sCR", nullptr, nullptr);
    add(32, "K_SP", "K_sSP", "K_cSP", nullptr);
    add(36, "K_HOME", "K_sHOME", "K_cHOME", "K_mHOME");
    add(38, "K_UP", "K_sUP", "K_cUP", "K_mUP");
    add(33, "K_PGUP", "K_sPGUP", "K_cPGUP", "K_mPGUP");
    add(37, "K_LEFT", "K_sLEFT", "K_cLEFT", "K_mLEFT");
    add(39, "K_RIGHT", "K_sRIGHT", "K_cRIGHT", "K_mRIGHT");
    add(35, "K_END", "K_sEND", "K_cEND", "K_mEND");
    add(40, "K_DOWN", "K_sDOWN", "K_cDOWN", "K_mDOWN");
    add(34, "K_PGDN", "K_sPGDN", "K_cPGDN", "K_mPGDN");
    add(45, "K_INS", nullptr, "K_cINS", "K_mINS");
    // Each row's virtual-key value from here to 465 equals a typed character plus 150, the value
    // the hook builds for WM_CHAR: ',' (44) gives 194, whose plain code is K_comma and shifted
    // code K_less. Shifted characters have rows of their own with only the shifted column filled,
    // so '<' (60) gives 210 and reports K_less only when exactly one of Shift and Caps Lock is on,
    // and 0 otherwise.
    add(242, "K_backslash", "K_bar", nullptr, nullptr);
    add(195, "K_minus", "K_underscore", nullptr, nullptr);
    add(211, "K_equal", "K_plus", nullptr, nullptr);
    add(241, "K_bracketleft", "K_braceleft", nullptr, nullptr);
    add(243, "K_bracketright", "K_braceright", nullptr, nullptr);
    add(209, "K_semicolon ", "K_colon", nullptr, nullptr);
    add(189, "K_quoteright", "K_quotedbl", nullptr, nullptr);
    add(246, "K_quoteleft", "K_tilde", nullptr, nullptr);
    add(194, "K_comma", "K_less", nullptr, nullptr);
    add(196, "K_period", "K_greater", nullptr, nullptr);
    add(197, "K_slash", "K_question", nullptr, nullptr);
    add(274, nullptr, "K_bar", nullptr, nullptr);
    add(245, nullptr, "K_underscore", nullptr, nullptr);
    add(193, nullptr, "K_plus", nullptr, nullptr);
    add(273, nullptr, "K_braceleft", nullptr, nullptr);
    add(275, nullptr, "K_braceright", nullptr, nullptr);
    add(208, nullptr, "K_colon", nullptr, nullptr);
    add(184, nullptr, "K_quotedbl", nullptr, nullptr);
    add(276, nullptr, "K_tilde", nullptr, nullptr);
    add(210, nullptr, "K_less", nullptr, nullptr);
    add(212, nullptr, "K_greater", nullptr, nullptr);
    add(213, nullptr, "K_question", nullptr, nullptr);
    static const char *const digit_shifted[] = {
        "K_exclam", "K_at",        "K_numbersign", "K_dollar",     "K_percent",
        "K_circum", "K_ampersand", "K_asterisk",   "K_parentleft", "K_parentright"};
    char plain[8], other[8];
    // i = 0 gives the key '1' (49) with Shift code K_exclam and Alt code K_m1; i = 9 gives '0'
    // with K_parentright. Ctrl gives 0 on every digit.
    for (int i = 0; i < 10; i++) { // the keys 1 to 9, then 0
        int digit = (i + 1) % 10;
        snprintf(plain, sizeof plain, "K_%d", digit);
        snprintf(other, sizeof other, "K_m%d", digit);
        add('0' + digit, plain, digit_shifted[i], nullptr, other);
    }
    char shifted[8], ctrl[8];
    for (int f = 1; f <= 12; f++) {
        snprintf(plain, sizeof plain, "K_F%d", f);
        snprintf(shifted, sizeof shifted, "K_sF%d", f);
        snprintf(ctrl, sizeof ctrl, "K_cF%d", f);
        snprintf(other, sizeof other, "K_mF%d", f);
        add(VK_F1 + f - 1, plain, shifted, ctrl, other);
    }
    for (int letter = 0; letter < 26; letter++) {
        snprintf(other, sizeof other, "K_m%c", 'A' + letter);
        // Letters bypass add: virtual key 'A' + n reports the lowercase letter plain, the capital
        // shifted and 1 + n with Ctrl, so Ctrl+C gives 3, the code of K_cC.
        rows.push_back({'A' + letter, 'a' + letter, 'A' + letter, 1 + letter, code(other)});
    }
    // These rows fill only the plain column, so they report 0 when Shift and Caps Lock differ or
    // with Ctrl or Alt.
    add(109, "K_minus", nullptr, nullptr, nullptr);
    add(110, "K_period", nullptr, nullptr, nullptr);
    add(111, "K_slash", nullptr, nullptr, nullptr);
    add(107, "K_plus", nullptr, nullptr, nullptr);
    add(106, "K_asterisk", nullptr, nullptr, nullptr);
    for (int i = 0; i < 10; i++) { // numeric 1 to 9, then 0
        int digit = (i + 1) % 10;
        snprintf(plain, sizeof plain, "K_%d", digit);
        snprintf(other, sizeof other, "K_m%d", digit);
        // Plain and shifted codes are equal, so Shift and Caps Lock do not change what a
        // numeric-pad digit reports.
        add(VK_NUMPAD0 + digit, plain, plain, nullptr, other);
    }
    return rows;
}

// Alt is checked before Ctrl, and Shift is combined with Caps Lock by exclusive or: virtual key 65
// with Caps Lock on answers 65 ('A'), with Caps Lock and Shift both on 97 ('a'), with Ctrl and Alt
// held K_mA's code 286. A virtual key without a row answers 0.
int zan_win_key_code(int virtual_key) {
    for (const ZanKeyRow &row : zan_key_table()) {
        if (row.virtual_key != virtual_key) continue;
        if (GetKeyState(VK_MENU) < 0) return row.alt;
        if (GetKeyState(VK_CONTROL) < 0) return row.ctrl;
        bool caps = GetKeyState(VK_CAPITAL) & 1, shift = GetKeyState(VK_SHIFT) < 0;
        return caps != shift ? row.shifted : row.plain;
    }
    return 0;
}

// For each element from the given one upwards, its K_<name> callback is tried before its K_ANY, so
// an element's K_ANY wins over a parent's specific callback. The callback always gets the starting
// element and the code, not the ancestor it was found on. A callback name with no registered
// function ends the walk with 0; any result other than ZAN_CB_PASS is answered at once.
int zan_key_callback_call(ZanElement *element, int code) {
    const char *name = zan_key_name(code);
    for (ZanElement *at = element; at; at = at->parent_element) {
        const char *callback = zan_attr_get(at, name);
        if (!callback) callback = zan_attr_get(at, "K_ANY");
        if (!callback) continue;
        ZanCallback function = zan_function_get(callback);
        if (!function) return 0;
        int result = zan_function_cast<int (*)(ZanElement *, int)>(function)(element, code);
        if (result != ZAN_CB_PASS) return result;
    }
    return 0;
}

int zan_win_key_dispatch(ZanElement *element, int virtual_key) {
    int code = zan_win_key_code(virtual_key);
    return code ? zan_key_callback_call(element, code) : 0;
}

static HHOOK zan_win_keyhook;
// While set, the hook answers 0 at once and does not pass the message on to the next hook.
static bool zan_win_keyhook_suspended;

static bool zan_win_type_in(ZanElement *element, std::initializer_list<const char *> types) {
    for (const char *type : types)
        if (element->type_name == type) return true;
    return false;
}

// The WM_CHAR branch handles only these punctuation characters; letters, digits, space and control
// characters reach the callbacks only through WM_KEYDOWN.
static bool zan_win_hooked_character(WPARAM c) {
    return (c >= 34 && c <= 47) || (c >= 58 && c <= 63) || (c >= 91 && c <= 95) ||
           (c >= 123 && c <= 126);
}

static LRESULT CALLBACK zan_win_keyhook_proc(int code, WPARAM removal, LPARAM l) {
    if (zan_win_keyhook_suspended) return 0;
    MSG *msg = reinterpret_cast<MSG *>(l);
    // Only messages being removed from the queue are handled, so a message peeked without removal
    // and taken later is not dispatched twice.
    if (code == HC_ACTION && removal == PM_REMOVE && msg->hwnd) {
        ZanElement *element = zan_win_handle_element(msg->hwnd);
        int result = 0;
        if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
            // Return and Escape on a canvas or text are sent straight to the window procedure; the
            // message itself still goes on to the caller that took it from the queue.
            if (element && zan_win_type_in(element, {zan_type_canvas, zan_type_text}) &&
                (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
                SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
            // Labels, frames, items and radios get no key callbacks from key-down messages, and
            // virtual key 189 is never dispatched here, so row 189 of the key table is reached
            // only through WM_CHAR of character 39 (39 + 150).
            if (element &&
                !zan_win_type_in(element,
                                 {zan_type_label, zan_type_frame, zan_type_item, zan_type_radio}) &&
                msg->wParam != 189)
                result = zan_win_key_dispatch(element, (int)msg->wParam);
        } else if (msg->message == WM_CHAR) {
            // Menus and submenus are also left out here. The character plus 150 is looked up as a
            // virtual key: '?' (63) gives 213, reporting K_question when Shift or Caps Lock alone
            // is on.
            if (element &&
                !zan_win_type_in(element, {zan_type_label, zan_type_frame, zan_type_item,
                                           zan_type_menu, zan_type_radio, zan_type_submenu}) &&
                zan_win_hooked_character(msg->wParam))
                result = zan_win_key_dispatch(element, (int)msg->wParam + 150);
        }
        // ZAN_CB_CLOSE turns the message into an SC_CLOSE system command for the dialog's own
        // window, or for the parent window of any other element, and the retriever then dispatches
        // that instead of the key.
        if (result == ZAN_CB_CLOSE) {
            msg->hwnd = element->type_name == zan_type_dialog ? msg->hwnd : GetParent(msg->hwnd);
            msg->message = WM_SYSCOMMAND;
            msg->wParam = SC_CLOSE;
            msg->lParam = 0;
        } else if (result == ZAN_CB_REFUSE) {
            msg->message = WM_DEADCHAR;
        }
    }
    return CallNextHookEx(zan_win_keyhook, code, removal, l);
}

void zan_win_keyhook_install() {
    // The hook watches only the calling thread's message queue; a second install while one is in
    // place does nothing.
    if (!zan_win_keyhook)
        zan_win_keyhook =
            SetWindowsHookExA(WH_GETMESSAGE, zan_win_keyhook_proc, nullptr, GetCurrentThreadId());
}

void zan_win_keyhook_remove() {
    if (zan_win_keyhook) UnhookWindowsHookEx(zan_win_keyhook);
    zan_win_keyhook = nullptr;
}

void zan_win_keyhook_suspend() {
    zan_win_keyhook_suspended = true;
}
void zan_win_keyhook_resume() {
    zan_win_keyhook_suspended = false;
}
