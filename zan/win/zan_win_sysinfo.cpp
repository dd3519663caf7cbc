/*
 * Gathers system details for the global attributes and shows the toolkit's version dialog. Version
 * texts are built from one GetVersionExA query and returned in the driver's result buffer, so each
 * call replaces the previous text there. Screen texts go into static buffers of their own. The
 * name getters write straight into the result buffer. The version dialog registers its button
 * callback by name, pops up centred and is destroyed once that callback closes it.
 */
#include "zan/win/zan_win_sysinfo.h"
#include "zan/win/zan_win_util.h"

#include "zan/win/zan_win_getters.h"
#include "zan/win/zan_win_show.h"
#include "zan/win/zan_win_open.h"
#include "zan/zan.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

int zan_win_system_major() {
    // The low byte of the low word of GetVersion is the major version number.
    return LOBYTE(LOWORD(GetVersion()));
}

static bool zan_win_version_info(OSVERSIONINFOA *info) {
    memset(info, 0, sizeof *info);
    // GetVersionExA reads this size field to know which structure it was given, so it must be set
    // before the call.
    info->dwOSVersionInfoSize = sizeof *info;
    return GetVersionExA(info);
}

const char *zan_win_system_name() {
    OSVERSIONINFOA info;
    if (!zan_win_version_info(&info)) return nullptr;
    char *text = zan_win_result_buffer(200);
    if (!text) return nullptr;
    // Clearing first means a platform or NT version that no branch below names comes back as an
    // empty text rather than NULL.
    memset(text, 0, 201);
    DWORD major = info.dwMajorVersion, minor = info.dwMinorVersion;
    const char *pack = info.szCSDVersion;
    if (info.dwPlatformId == VER_PLATFORM_WIN32s) {
        strcpy(text, "Win32s");
    } else if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && major == 4 && minor == 0) {
        // Only the second character of the service-pack text tells the OSR2 release apart from the
        // first one.
        strcpy(text, (pack[1] == 'C' || pack[1] == 'B') ? "Win95 OSR2" : "Win95");
    } else if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && major == 4 && minor == 10) {
        strcpy(text, pack[1] == 'A' ? "Win98 SE" : "Win98");
    } else if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && major == 4 && minor == 90) {
        strcpy(text, "WinMe");
    } else if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        // Every NT release up to major version 4 is reported the same way.
        if (major <= 4)
            strcpy(text, "WinNT");
        else if (major == 5 && minor == 0)
            strcpy(text, "Win2K");
        else if (major == 5 && minor == 1)
            strcpy(text, "WinXP");
    }
    return text;
}

const char *zan_win_system_version() {
    OSVERSIONINFOA info;
    if (!zan_win_version_info(&info)) return nullptr;
    char *text = zan_win_result_buffer(200);
    if (!text) return nullptr;
    // snprintf returns the length written, and the pack text is appended from there. For example,
    // 5.1 build 2600 gives "5.1.2600" with length 8, so a non-empty pack text starts after a space
    // at offset 8.
    int length = snprintf(text, 201, "%d.%d.%d", (int)info.dwMajorVersion, (int)info.dwMinorVersion,
                          (int)info.dwBuildNumber);
    if (info.szCSDVersion[0]) snprintf(text + length, 201 - length, " %s", info.szCSDVersion);
    return text;
}

const char *zan_win_screen_size() {
    static char text[32];
    RECT area;
    // The work area leaves out the taskbar. A rectangle from 0,0 to 1280,994 gives "1280x994".
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) return nullptr;
    snprintf(text, sizeof text, "%dx%d", (int)(area.right - area.left),
             (int)(area.bottom - area.top));
    return text;
}

const char *zan_win_screen_depth() {
    static char text[16];
    // A null window gives the screen's device context, which is released as soon as the depth is
    // read.
    HDC screen = GetDC(nullptr);
    snprintf(text, sizeof text, "%d", GetDeviceCaps(screen, BITSPIXEL));
    ReleaseDC(nullptr, screen);
    return text;
}

const char *zan_win_computer_name() {
    char *text = zan_win_result_buffer(16);
    DWORD size = 16;
    // GetComputerNameA fails when the name does not fit in 16 characters. A call that succeeds but
    // leaves an empty name also returns NULL.
    if (!text || !GetComputerNameA(text, &size) || !text[0]) return nullptr;
    return text;
}

const char *zan_win_user_name() {
    char *text = zan_win_result_buffer(257);
    DWORD size = 257;
    if (!text || !GetUserNameA(text, &size) || !text[0]) return nullptr;
    return text;
}

static int zan_version_ok_cb(ZanElement *) {
    // Closing ends the dialog's popup, so zan_version_show can go on to destroy it.
    return ZAN_CB_CLOSE;
}

// An hbox that centres the element between two fills.
static ZanElement *zan_version_centred(ZanElement *element) {
    return zan_hbox_new(zan_fill_new(), element, zan_fill_new(), nullptr);
}

void zan_version_show() {
    // Any language other than ENGLISH gets the alternative texts.
    bool english = strcmp(zan_language_get(), "ENGLISH") == 0;
    char version[64];
    snprintf(version, sizeof version, english ? "version %s" : "vers\xe3o %s", zan_version_get());
    ZanElement *dialog = zan_dialog_new(zan_vbox_new(
        zan_version_centred(zan_label_new("ZAN/Windows")),
        zan_version_centred(zan_label_new(version)),
        zan_version_centred(zan_label_new(zan_version_date_get())),
        zan_version_centred(zan_label_new("A portable user interface toolkit")),
        zan_version_centred(zan_label_new("and its driver for Windows")),
        zan_version_centred(zan_button_new("Ok", "okbuttonversion_cb")), zan_fill_new(), nullptr));
    // The button only names its callback, so the name must be registered before the popup runs.
    zan_function_set("okbuttonversion_cb", zan_callback(zan_version_ok_cb));
    zan_attr_set(dialog, "TITLE", english ? "ZAN/Windows Version" : "Vers\xe3o do ZAN/Windows");
    for (const char *name : {"MENUBOX", "MINBOX", "MAXBOX", "RESIZE"})
        zan_attr_set(dialog, name, "NO");
    zan_attr_set(dialog, "GAP", "3");
    zan_element_popup(dialog, ZAN_POS_CENTER, ZAN_POS_CENTER);
    // The popup returns only after the dialog is closed.
    zan_element_destroy(dialog);
}
