// The "filedlg" class: the system's open and save file dialogs and its folder browser.
//
// Popping a "filedlg" element up runs the dialog its attributes describe (DIALOGTYPE, TITLE,
// FILTER, EXTFILTER, FILE, DIRECTORY, ...) and writes the outcome back: VALUE, FILEEXIST,
// STATUS ("0" existing, "1" new, "-1" cancelled) and FILTERUSED.
#pragma once

#include <windows.h>

#include <string>

struct ZanElement;

void zan_filedlg_class_open();
void zan_filedlg_class_close();
ZanElement *zan_filedlg_new();

// What the element's attributes ask of the system's file dialog.
struct ZanFileDialogSetup {
    bool save = false;
    HWND owner = nullptr;
    // Description and pattern pairs, each closed by '\0' (the final '\0' is the string's own
    // terminator); empty for none.
    std::string filter;
    int filter_index = 0;
    std::string file; // the initial name, at most 2000 characters
    std::string directory, title;
    DWORD flags = 0;
    bool hooked = false; // FILE_CB names a registered function
};
ZanFileDialogSetup zan_filedlg_setup(ZanElement *element);
