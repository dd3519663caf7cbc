/*
 * Brings the toolkit's tables up and down in a fixed order, and maps element trees. An unmapped
 * tree goes through the driver's map step, a layout refresh and the driver's finish step, while an
 * already mapped element only passes the call down to its children.
 */
#include "zan/zan_core.h"

#include "zan/zan_attr.h"
#include "zan/zan_class.h"
#include "zan/zan_dict.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"
#include "zan/zan_globals.h"
#include "zan/zan_layout.h"
#include "zan/zan_nux.h"
#include "zan/zan_registry.h"

int zan_core_open() {
    if (zan_dict_engine_open() != 0) return 1;
    zan_handle_tables_open();
    zan_function_table_open();
    zan_nux_registry_open();
    zan_class_table_open();
    zan_globals_open();
    zan_win_tables_open();
    return 0;
}

void zan_core_close() {
    zan_globals_close();
    zan_win_tables_close();
    zan_handle_tables_close();
    zan_nux_registry_close();
    zan_class_table_close();
    zan_function_table_close();
    zan_dict_engine_close();
}

int zan_element_map(ZanElement *element) {
    if (!element) return 1;
    // An element that already has a native handle is not mapped again; the recursion reaches
    // children appended after it was mapped, and each of those mapped children recurses further in
    // turn.
    if (element->native_handle) {
        for (ZanElement *child = element->first_child; child; child = child->next_sibling)
            zan_element_map(child);
        return 0;
    }
    zan_env_set(element, "ZANWIN_IS_MAPPING", "YES");
    zan_win_element_map(element);
    zan_layout_refresh(element);
    zan_win_element_mapped(element);
    zan_env_set(element, "ZANWIN_IS_MAPPING", nullptr);
    return 0;
}
