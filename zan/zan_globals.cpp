/*
 * Keeps global attributes on one hidden "user" element made by zan_globals_open and destroyed by
 * zan_globals_close, and the interface language as a kept pointer. A read returns the stored
 * attribute first and asks the driver only when none is stored; setting a global or the language
 * is also passed on to the driver.
 */
#include "zan/zan_globals.h"

#include "zan/zan_attr.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"

static ZanElement *zan_globals_holder;
static const char *zan_language;

void zan_globals_open() {
    if (!zan_globals_holder) zan_globals_holder = zan_user_new();
}

void zan_globals_close() {
    zan_element_destroy(zan_globals_holder);
    zan_globals_holder = nullptr;
}

void zan_global_set(const char *name, const char *value) {
    zan_attr_set(zan_globals_holder, name, value);
    zan_win_global_hook(name, value);
}

void zan_global_store(const char *name, const char *value) {
    zan_attr_store(zan_globals_holder, name, value);
}

const char *zan_global_get(const char *name) {
    // Before open or after close there is no holder, so a read returns null without asking the
    // driver.
    if (!name || !zan_globals_holder) return nullptr;
    if (const char *value = zan_attr_get(zan_globals_holder, name)) return value;
    return zan_win_global_query(name);
}

void zan_language_set(const char *language) {
    zan_language = language;
    zan_win_language_notify(language);
}

const char *zan_language_get() {
    return zan_language ? zan_language : "";
}
