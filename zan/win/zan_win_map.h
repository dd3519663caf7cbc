// Mapping: the native window, menu or bitmap behind each element.
//
// zan_driver.h has the entry points the core calls; these are the mapping pass's state and the
// helpers the setters and procedures share with it.
#pragma once

#include <windows.h>

struct ZanElement;

extern HWND zan_win_map_parent;        // receives the child windows being created
extern ZanElement *zan_win_map_dialog; // the dialog whose tree is being mapped
extern int zan_win_control_id;         // the last child-window identifier given out

// Applies a copy of the element's own or inherited value through the setters.
void zan_win_attr_reapply(ZanElement *element, const char *name);
// The own, inherited or default value: -1 none or unknown, 0 NO/OFF, 1 YES/ON.
int zan_win_bool_attr(ZanElement *element, const char *name);
// Static-control alignment of ALIGNMENT: 2 ARIGHT, 1 ACENTER, else 0.
int zan_win_alignment_style(ZanElement *element);
// The window accepts dropped files exactly when DROPFILES_CB is set.
void zan_win_dropfiles_accept(ZanElement *element);
// Empties the command table and registers ZANEDIT, ZANBUTTON, ZANSTATIC, ZANLISTBOX, ZANCOMBOBOX.
void zan_win_classes_register();
