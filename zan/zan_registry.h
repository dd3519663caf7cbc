// Registries of callbacks and of handle names.
//
// Callbacks are found by name: an element's callback attribute holds the name, resolved when the
// event happens. "zan-idle" is the message loop's idle function; "zan-default" answers for every
// other unregistered name. Handle names lead to elements and back.
#pragma once

#include <vector>

struct ZanElement;

// A callback as registered; callers cast it to the signature of their event (the element first;
// the idle function takes nothing).
using ZanCallback = int (*)();

enum ZanCallbackResult {
    ZAN_CB_REFUSE = -1,
    ZAN_CB_DEFAULT = -2,
    ZAN_CB_CLOSE = -3,
    ZAN_CB_PASS = -4,
};

void zan_function_table_open();
void zan_function_table_close();
ZanCallback zan_function_set(const char *name, ZanCallback function); // the previous one
ZanCallback zan_function_get(const char *name);
const char *zan_function_last_name_get();

void zan_handle_tables_open();
void zan_handle_tables_close();
ZanElement *zan_handle_set(const char *name, ZanElement *element); // the previous element
ZanElement *zan_handle_get(const char *name);
const char *zan_handle_name_get(ZanElement *element);
int zan_handle_names_list(const char **names, int n);
int zan_handle_dialog_names_list(const char **names, int n);

// For the element tree: forget every name that leads to a freed element, and list the elements
// that have a name.
void zan_handle_names_drop(ZanElement *element);
std::vector<ZanElement *> zan_handle_elements();
