/*
 * Keeps two process-wide registries in dictionaries that must be opened before use. One holds
 * callback functions by name, with a fallback for names never registered. The other maps handle
 * names to elements, with a reverse table from each element to one of its names. The reverse entry
 * follows the latest name given to an element, and removing a name drops it only when it held that
 * name, so another name of the element leaves it in place.
 */
#include "zan/zan_registry.h"

#include "zan/zan_dict.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"

#include <string.h>
#include <string>

static ZanDict *zan_functions;
static const char *zan_function_last_name;
static ZanDict *zan_handle_names;   // name -> element
static ZanDict *zan_handle_reverse; // element -> name

static const char zan_idle_name[] = "zan-idle";

void zan_function_table_open() {
    zan_functions = zan_dict_new(ZAN_DICT_TEXT_KEYS);
}

void zan_function_table_close() {
    zan_dict_free(zan_functions);
    zan_functions = nullptr;
}

static ZanCallback zan_function_find(const char *name) {
    return reinterpret_cast<ZanCallback>(zan_dict_get(zan_functions, name));
}

ZanCallback zan_function_set(const char *name, ZanCallback function) {
    if (!name) return nullptr;
    ZanCallback previous = zan_function_find(name);
    zan_dict_set(zan_functions, name, reinterpret_cast<void *>(function), ZAN_DICT_VALUE_POINTER);
    // Setting the idle name also hands the function, even a NULL one, to the driver's message
    // loop.
    if (strcmp(name, zan_idle_name) == 0) zan_win_idle_notify(function);
    return previous;
}

ZanCallback zan_function_get(const char *name) {
    // The name is recorded before the NULL check, so zan_function_last_name_get reports the latest
    // request, even a NULL one.
    zan_function_last_name = name;
    if (!name) return nullptr;
    if (ZanCallback function = zan_function_find(name)) return function;
    // The idle name gets no fallback, so an unregistered idle function stays off instead of
    // running zan-default.
    if (strcmp(name, zan_idle_name) == 0) return nullptr;
    return zan_function_find("zan-default");
}

const char *zan_function_last_name_get() {
    return zan_function_last_name;
}

void zan_handle_tables_open() {
    zan_handle_names = zan_dict_new(ZAN_DICT_TEXT_KEYS);
    zan_handle_reverse = zan_dict_new(ZAN_DICT_POINTER_KEYS);
}

void zan_handle_tables_close() {
    zan_dict_free(zan_handle_names);
    zan_dict_free(zan_handle_reverse);
    zan_handle_names = zan_handle_reverse = nullptr;
}

ZanElement *zan_handle_get(const char *name) {
    return static_cast<ZanElement *>(zan_dict_get(zan_handle_names, name));
}

const char *zan_handle_name_get(ZanElement *element) {
    return static_cast<const char *>(zan_dict_get(zan_handle_reverse, element));
}

// The element's reverse entry goes only when it is that name: another name of the element
// still leads to it.
static void zan_handle_reverse_drop(ZanElement *element, const char *name) {
    const char *reverse = zan_handle_name_get(element);
    if (reverse && strcmp(reverse, name) == 0) zan_dict_remove(zan_handle_reverse, element);
}

ZanElement *zan_handle_set(const char *name, ZanElement *element) {
    if (!name) return nullptr;
    ZanElement *previous = zan_handle_get(name);
    // Giving an element overwrites its reverse entry with this name. A NULL element removes the
    // name instead, and removes the reverse entry only when it held this name.
    if (element) {
        zan_dict_set(zan_handle_names, name, element, ZAN_DICT_VALUE_POINTER);
        zan_dict_set(zan_handle_reverse, element, name, ZAN_DICT_VALUE_TEXT);
    } else if (previous) {
        zan_handle_reverse_drop(previous, name);
        zan_dict_remove(zan_handle_names, name);
    }
    return previous;
}

// Names in table order; only those accepted by keep take a place in the array.
static int zan_handle_list(const char **names, int n, bool (*keep)(ZanElement *)) {
    int count = 0;
    const void *key = nullptr;
    while (count < n && (key = zan_dict_next(zan_handle_names, key))) {
        const char *name = static_cast<const char *>(key);
        // The slot is written before keep decides, so a refused name is overwritten by the next
        // one and never counted.
        names[count] = name;
        if (keep(zan_handle_get(name))) count++;
    }
    // A NULL ends the list only when the table ran out with room left; a full array gets no
    // terminator.
    if (count < n && !key) names[count] = nullptr;
    return count;
}

int zan_handle_names_list(const char **names, int n) {
    return zan_handle_list(names, n, [](ZanElement *) { return true; });
}

int zan_handle_dialog_names_list(const char **names, int n) {
    return zan_handle_list(names, n, [](ZanElement *element) {
        // Type names are compared as pointers to the shared zan_type_dialog text.
        return element && element->type_name == zan_type_dialog;
    });
}

template <class Visit>
static void zan_handle_each(Visit visit) {
    for (const void *key = zan_dict_next(zan_handle_names, nullptr); key;
         key = zan_dict_next(zan_handle_names, key))
        visit(static_cast<const char *>(key), zan_handle_get(static_cast<const char *>(key)));
}

void zan_handle_names_drop(ZanElement *element) {
    zan_dict_remove(zan_handle_reverse, element);
    // Names are gathered first and removed afterwards, so the table does not change while
    // zan_dict_next walks it.
    std::vector<std::string> names;
    zan_handle_each([&](const char *name, ZanElement *named) {
        if (named == element) names.emplace_back(name);
    });
    for (const std::string &name : names) zan_dict_remove(zan_handle_names, name.c_str());
}

std::vector<ZanElement *> zan_handle_elements() {
    std::vector<ZanElement *> elements;
    // There is one entry per name, so an element with two names appears twice.
    zan_handle_each([&](const char *, ZanElement *named) { elements.push_back(named); });
    return elements;
}
