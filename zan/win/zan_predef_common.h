// What the predefined dialogs share: button texts, callbacks, the button row and settings.
#pragma once

#include <stddef.h>

struct ZanElement;

const char *zan_predef_confirm_text();
const char *zan_predef_cancel_text();
// A button of SIZE "50x" with the handle name, its ACTION registered as the function.
ZanElement *zan_predef_button(const char *title, const char *action, const char *handle,
                              int (*function)(ZanElement *));
// hbox(fill EXPAND=HORIZONTAL, confirm, fill SIZE=1x, cancel) with MARGIN "0x0".
ZanElement *zan_predef_button_row(ZanElement *confirm, ZanElement *cancel);
// A fill made from an attribute list ("SIZE=1x").
ZanElement *zan_predef_fill(const char *attributes);
// TITLE, no boxes, RESIZE "NO" when asked, the default buttons, PARENTDIALOG; the outer vbox
// gets MARGIN "10x10" and GAP "5".
void zan_predef_settings(ZanElement *dialog, ZanElement *vbox, const char *title, bool fixed_size,
                         const char *enter, const char *esc);
int zan_cb_ok(ZanElement *button);
int zan_cb_cancel(ZanElement *button);
// Copies value into out (size bytes); false, with out unchanged, when it does not fit.
bool zan_predef_copy_out(char *out, size_t size, const char *value);
