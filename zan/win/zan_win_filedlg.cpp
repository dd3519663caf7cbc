/*
 * Shows the system open, save or folder dialog for a "filedlg" element and writes the outcome back
 * into its attributes. The class's POPUP method stores the requested position in _SH_X and _SH_Y.
 * It then either browses for a folder or builds a ZanFileDialogSetup from the attributes and runs
 * GetOpenFileNameA or GetSaveFileNameA, with zan_win_keyhook_suspend and resume around the dialog.
 * A hook, installed only when FILE_CB names a function, places the dialog and reports INIT,
 * SELECT, OK and FINISH. The results are VALUE, FILEEXIST, STATUS ("0", "1" for a name not yet
 * existing, "-1" on cancel) and FILTERUSED.
 */
#include "zan/win/zan_win_filedlg.h"

#include "zan/win/zan_win_keys.h"
#include "zan/win/zan_win_proc.h"
#include "zan/win/zan_win_show.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan.h"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>
#include <stdio.h>
#include <string.h>
#include <vector>

// FILE_MAX bounds the buffer for the chosen name or names; PATH_MAX bounds the path read inside
// the hook.
enum { ZAN_FILEDLG_FILE_MAX = 2000, ZAN_FILEDLG_PATH_MAX = 260 };

static int zan_filedlg_popup(ZanElement *element, int x, int y);

void zan_filedlg_class_open() {
    ZanClassRec *cls = zan_class_new("filedlg", nullptr);
    zan_class_method_set(cls, "POPUP", reinterpret_cast<ZanMethod>(zan_filedlg_popup));
}

void zan_filedlg_class_close() {
    zan_class_free(zan_class_find("filedlg"));
}

ZanElement *zan_filedlg_new() {
    return zan_element_new("filedlg");
}

static std::string zan_filedlg_text(ZanElement *element, const char *name) {
    const char *value = zan_attr_get(element, name);
    return value ? value : "";
}

ZanFileDialogSetup zan_filedlg_setup(ZanElement *element) {
    ZanFileDialogSetup setup;
    setup.save = zan_text_is(zan_attr_get(element, "DIALOGTYPE"), "SAVE");
    ZanElement *parent = zan_handle_get(zan_attr_get(element, "PARENTDIALOG"));
    setup.owner = zan_win_window(parent);
    if (!setup.owner) setup.owner = GetActiveWindow();

    // EXTFILTER separates descriptions and patterns with '|'. Each '|' becomes '\0', and one more
    // '\0' is added, so "Text|*.txt" becomes "Text\0*.txt\0" plus the string's own terminator,
    // which gives the double '\0' that ends the list.
    if (const char *extended = zan_attr_get(element, "EXTFILTER")) {
        setup.filter = extended;
        for (char &c : setup.filter)
            if (c == '|') c = '\0';
        setup.filter += '\0';
    } else if (const char *filter = zan_attr_get(element, "FILTER")) {
        const char *info = zan_attr_get(element, "FILTERINFO");
        // FILTER alone makes one pair whose description is FILTERINFO, or the pattern itself.
        setup.filter = std::string(info ? info : filter) + '\0' + filter + '\0';
    }
    if (!setup.filter.empty()) {
        int used = zan_attr_int_get(element, "FILTERUSED");
        // The filter index is 1-based and becomes 1 when FILTERUSED is absent; without a filter it
        // is left at the setup default.
        setup.filter_index = zan_attr_get(element, "FILTERUSED") ? used : 1;
    }
    // Cut to the buffer size, so the copy in the popup fits with its terminator.
    setup.file = zan_filedlg_text(element, "FILE").substr(0, ZAN_FILEDLG_FILE_MAX);
    setup.directory = zan_filedlg_text(element, "DIRECTORY");
    setup.title = zan_filedlg_text(element, "TITLE");

    setup.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    // The overwrite prompt stays on unless NOOVERWRITEPROMPT is true. An unset ALLOWNEW (-1)
    // allows new names only when saving; otherwise the file must exist.
    if (zan_attr_bool_get(element, "NOOVERWRITEPROMPT") != 1) setup.flags |= OFN_OVERWRITEPROMPT;
    int allow_new = zan_attr_bool_get(element, "ALLOWNEW");
    if (allow_new == 1 || (allow_new == -1 && setup.save))
        setup.flags |= OFN_CREATEPROMPT;
    else
        setup.flags |= OFN_FILEMUSTEXIST;
    // An unset NOCHANGEDIR (-1) also keeps the current directory.
    if (zan_attr_bool_get(element, "NOCHANGEDIR") != 0) setup.flags |= OFN_NOCHANGEDIR;
    if (zan_attr_bool_get(element, "MULTIPLEFILES") == 1)
        setup.flags |= OFN_EXPLORER | OFN_ALLOWMULTISELECT;
    // The hook needs the explorer-style dialog, and it is only installed when FILE_CB resolves to
    // a function.
    if (zan_attr_get(element, "FILE_CB") && zan_function_get(zan_attr_get(element, "FILE_CB"))) {
        setup.hooked = true;
        setup.flags |= OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING;
    }
    if (zan_text_is(zan_attr_get(element, "SHOWPREVIEW"), "YES")) setup.flags |= OFN_ENABLETEMPLATE;
    return setup;
}

static int zan_filedlg_file_cb(ZanElement *element, const char *file, const char *status) {
    return zan_win_cb_call(element, "FILE_CB", file, status);
}

// The path the dialog shows, when it fits and is not a folder.
static bool zan_filedlg_current(HWND dialog, char *path) {
    int length = (int)SendMessageA(dialog, CDM_GETFILEPATH, ZAN_FILEDLG_PATH_MAX, (LPARAM)path);
    // A result larger than the buffer is the size it needed, so no path was copied.
    if (length <= 0 || length > ZAN_FILEDLG_PATH_MAX) return false;
    DWORD attributes = GetFileAttributesA(path);
    // A path that does not exist, such as a newly typed name, counts as a file.
    return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

static void zan_filedlg_place(ZanElement *element, HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    int x = zan_attr_int_get(element, "_SH_X"), y = zan_attr_int_get(element, "_SH_Y");
    // The POPUP coordinates are resolved against the dialog's size; the dialog is only moved,
    // never resized.
    zan_position_resolve(&x, &y, r.right - r.left, r.bottom - r.top);
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

static UINT_PTR CALLBACK zan_filedlg_hook(HWND hook, UINT message, WPARAM, LPARAM l) {
    // From WM_INITDIALOG on, the element is kept in the hook window's user data; messages before
    // it find null and are ignored.
    ZanElement *element = reinterpret_cast<ZanElement *>(GetWindowLongPtrA(hook, GWLP_USERDATA));
    if (message == WM_INITDIALOG) {
        element = reinterpret_cast<ZanElement *>(reinterpret_cast<OPENFILENAMEA *>(l)->lCustData);
        SetWindowLongPtrA(hook, GWLP_USERDATA, (LONG_PTR)element);
        // The hook window is a child of the actual dialog, so the parent is the one moved and
        // queried.
        zan_filedlg_place(element, GetParent(hook));
        return 0;
    }
    if (!element) return 0;
    if (message == WM_DESTROY) {
        zan_filedlg_file_cb(element, nullptr, "FINISH");
        return 0;
    }
    if (message != WM_NOTIFY) return 0;
    UINT code = reinterpret_cast<NMHDR *>(l)->code;
    char path[ZAN_FILEDLG_PATH_MAX + 1];
    if (code == CDN_INITDONE) {
        zan_filedlg_file_cb(element, nullptr, "INIT");
    } else if (code == CDN_SELCHANGE) {
        if (zan_filedlg_current(GetParent(hook), path))
            zan_filedlg_file_cb(element, path, "SELECT");
    } else if (code == CDN_FILEOK) {
        if (zan_filedlg_current(GetParent(hook), path) &&
            zan_filedlg_file_cb(element, path, "OK") == ZAN_CB_REFUSE) {
            // A nonzero DWLP_MSGRESULT with a return of 1 refuses the OK and keeps the dialog
            // open.
            SetWindowLongPtrA(hook, DWLP_MSGRESULT, 1);
            return 1;
        }
    }
    return 0;
}

static int CALLBACK zan_filedlg_folder_cb(HWND window, UINT message, LPARAM, LPARAM data) {
    if (message != BFFM_INITIALIZED) return 0;
    ZanElement *element = reinterpret_cast<ZanElement *>(data);
    zan_filedlg_place(element, window);
    // With TRUE, BFFM_SETSELECTIONA takes a path string as its argument.
    if (const char *directory = zan_attr_get(element, "DIRECTORY"))
        SendMessageA(window, BFFM_SETSELECTIONA, TRUE, (LPARAM)directory);
    return 0;
}

static void zan_filedlg_cancelled(ZanElement *element) {
    zan_attr_set(element, "VALUE", nullptr);
    zan_attr_set(element, "FILEEXIST", nullptr);
    zan_attr_set(element, "STATUS", "-1");
}

static void zan_filedlg_folder(ZanElement *element) {
    std::string title = zan_filedlg_text(element, "TITLE");
    BROWSEINFOA info = {};
    info.hwndOwner = GetActiveWindow();
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_NEWDIALOGSTYLE;
    info.lpfn = zan_filedlg_folder_cb;
    info.lParam = reinterpret_cast<LPARAM>(element);
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    char path[MAX_PATH] = {};
    // Only a choice with a file-system path gives VALUE; anything else counts as cancelled.
    if (chosen && SHGetPathFromIDListA(chosen, path)) {
        zan_attr_store(element, "VALUE", path);
        zan_attr_set(element, "STATUS", "0");
    } else {
        zan_filedlg_cancelled(element);
    }
    // The item list is freed whether or not a path was obtained.
    if (chosen) CoTaskMemFree(chosen);
}

// Several files come as the directory and the names, each closed by '\0', then one more '\0';
// they become one text with a bar after each part.
static std::string zan_filedlg_chosen(const std::vector<char> &buffer, const OPENFILENAMEA &dialog,
                                      bool multiple) {
    // With several files, the character before nFileOffset is '\0'; a single file is returned as
    // it is. For example, "C:\dir\0a.txt\0b.txt\0\0" becomes "C:\dir|a.txt|b.txt|".
    if (!multiple || dialog.nFileOffset == 0 || buffer[dialog.nFileOffset - 1] != '\0')
        return buffer.data();
    std::string joined;
    for (const char *part = buffer.data(); *part; part += strlen(part) + 1) {
        joined += part;
        joined += '|';
    }
    return joined;
}

static int zan_filedlg_popup(ZanElement *element, int x, int y) {
    char position[16];
    snprintf(position, sizeof position, "%d", x);
    zan_env_store(element, "_SH_X", position);
    snprintf(position, sizeof position, "%d", y);
    zan_env_store(element, "_SH_Y", position);
    if (zan_text_is(zan_attr_get(element, "DIALOGTYPE"), "DIR")) {
        zan_win_keyhook_suspend();
        zan_filedlg_folder(element);
        zan_win_keyhook_resume();
        return 0;
    }
    ZanFileDialogSetup setup = zan_filedlg_setup(element);
    // One zero byte beyond nMaxFile keeps the buffer terminated even when it is full.
    std::vector<char> file(ZAN_FILEDLG_FILE_MAX + 1, '\0');
    memcpy(file.data(), setup.file.c_str(), setup.file.size());
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = setup.owner;
    dialog.hInstance = zan_win_module();
    dialog.lpstrFilter = setup.filter.empty() ? nullptr : setup.filter.c_str();
    dialog.nFilterIndex = setup.filter_index;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = ZAN_FILEDLG_FILE_MAX;
    dialog.lpstrInitialDir = setup.directory.empty() ? nullptr : setup.directory.c_str();
    dialog.lpstrTitle = setup.title.empty() ? nullptr : setup.title.c_str();
    dialog.Flags = setup.flags;
    if (setup.hooked) {
        dialog.lpfnHook = zan_filedlg_hook;
        dialog.lCustData = reinterpret_cast<LPARAM>(element);
    }
    if (setup.flags & OFN_ENABLETEMPLATE) dialog.lpTemplateName = "zanPreviewDlg";
    zan_win_keyhook_suspend();
    BOOL chosen = setup.save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
    zan_win_keyhook_resume();
    if (!chosen) {
        zan_filedlg_cancelled(element);
        return 0;
    }
    // Tests the first text in the buffer, which is the directory when several files were chosen.
    bool exists = GetFileAttributesA(file.data()) != INVALID_FILE_ATTRIBUTES;
    zan_attr_set(element, "FILEEXIST", exists ? "YES" : "NO");
    zan_attr_set(element, "STATUS", exists ? "0" : "1");
    std::string value =
        zan_filedlg_chosen(file, dialog, zan_attr_bool_get(element, "MULTIPLEFILES") == 1);
    zan_attr_store(element, "VALUE", value.c_str());
    // The filter the user ended on is stored back, 1-based.
    zan_attr_format_store(element, "FILTERUSED", "%d", (int)dialog.nFilterIndex);
    return 0;
}
