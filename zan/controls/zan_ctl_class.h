// What every extra control's class does alike: registering its methods, and finding the record
// it keeps by pointer in one attribute of its own element.
#pragma once

#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_class.h"
#include "zan/zan_dict.h"
#include "zan/zan_element.h"

#include <initializer_list>
#include <utility>

// Registers the class with its methods in the given order; nothing when the name is taken.
inline void zan_ctl_class_open(const char *name, const char *format,
                        std::initializer_list<std::pair<const char *, ZanMethod>> methods) {
    ZanClassRec *cls = zan_class_new(name, format);
    if (!cls) return;
    for (const auto &[slot, function] : methods) zan_class_method_set(cls, slot, function);
}

template <class Fn>
ZanMethod zan_ctl_method(Fn function) {
    return reinterpret_cast<ZanMethod>(function);
}

// The element's own entry only: a record never comes from a parent.
template <class T>
T *zan_ctl_record_get(ZanElement *element, const char *name) {
    if (!element) return nullptr;
    return static_cast<T *>(zan_dict_get(element->attributes, name));
}

// Calls the application function named by the element's attribute as (element, value).
inline void zan_ctl_notify(ZanElement *element, const char *attribute, double value) {
    const char *name = zan_attr_get(element, attribute);
    ZanCallback function = name ? zan_function_get(name) : nullptr;
    if (function)
        zan_win_function_cast<int (*)(ZanElement *, double)>(function)(element, value);
}
