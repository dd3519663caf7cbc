// What every extra control does alike: registering its class methods and callbacks, keeping its
// record by pointer in one attribute of its own element, and calling the application's
// functions named by attributes.
//
// Everything the toolkit or the window system calls in a control is registered through
// zan_ctl_class_open and zan_ctl_callback, which stop every std::exception (a failed allocation
// in a container, a size the library cannot hold) at that boundary: the call answers its failure
// value (NULL for a pointer, 1 for a method's int, ZAN_CB_DEFAULT for a callback) and the
// toolkit goes on. The guards are noexcept: anything else thrown ends the program there.
#pragma once

#include "zan/zan_attr.h"
#include "zan/zan_cast.h"
#include "zan/zan_class.h"
#include "zan/zan_dict.h"
#include "zan/zan_element.h"
#include "zan/zan_registry.h"
#include "zan/zan_text.h"

#include <exception>
#include <new>
#include <stdlib.h>
#include <string.h>
#include <span>
#include <type_traits>
#include <utility>

// Calls the function Source::function() answers, stopping what it throws.
template <class Fn>
struct ZanCtlGuard;
template <class R, class... A>
struct ZanCtlGuard<R (*)(A...)> {
    template <class Source, int Failure>
    static R call(A... args) noexcept {
        try {
            return Source::function()(args...);
        } catch (const std::exception &) {
            if constexpr (std::is_pointer_v<R>)
                return nullptr;
            else if constexpr (!std::is_void_v<R>)
                return R(Failure);
        }
    }
};

template <auto F>
struct ZanCtlFunction {
    static constexpr auto function() { return F; }
};

// Runs body and answers what it answers, or failure when it throws (as above), for the entry
// points the application calls directly.
template <class R, class Body>
R zan_ctl_nothrow(R failure, Body body) noexcept {
    try {
        return body();
    } catch (const std::exception &) {
        return failure;
    }
}

// The function F as a registered callback that answers ZAN_CB_DEFAULT when it fails.
template <auto F>
ZanCallback zan_ctl_callback() {
    return zan_callback(ZanCtlGuard<decltype(F)>::template call<ZanCtlFunction<F>, ZAN_CB_DEFAULT>);
}

// The methods a class replaces, typed by slot; the slots left NULL keep the base methods.
struct ZanCtlMethods {
    ZanSetNaturalSizeFn setnaturalsize = nullptr;
    ZanSetCurrentSizeFn setcurrentsize = nullptr;
    ZanSetPositionFn setposition = nullptr;
    ZanCreateFn create = nullptr;
    ZanDestroyFn destroy = nullptr;
    ZanMapFn map = nullptr;
    ZanUnmapFn unmap = nullptr;
    ZanSetAttrFn setattr = nullptr;
    ZanGetAttrFn getattr = nullptr;
    ZanGetDefaultAttrFn getdefaultattr = nullptr;
};

template <const ZanCtlMethods &M, auto ZanCtlMethods::*Field>
struct ZanCtlSlot {
    static constexpr auto function() { return M.*Field; }
};

// The slot gets the method guarded, answering 1 (or NULL) when it fails.
template <const ZanCtlMethods &M, auto ZanCtlMethods::*Field>
void zan_ctl_slot_set(ZanClassRec *cls, const char *slot) {
    using Guard = ZanCtlGuard<std::remove_cvref_t<decltype(M.*Field)>>;
    if constexpr (M.*Field != nullptr)
        zan_class_method_set(cls, slot,
                             zan_function_cast<ZanMethod>(
                                 Guard::template call<ZanCtlSlot<M, Field>, 1>));
}

// Registers the class with the methods M (a constexpr record of the control's); nothing when the
// name is taken.
template <const ZanCtlMethods &M>
void zan_ctl_class_open(const char *name, const char *format) {
    ZanClassRec *cls = zan_class_new(name, format);
    if (!cls) return;
    zan_ctl_slot_set<M, &ZanCtlMethods::setnaturalsize>(cls, "SETNATURALSIZE");
    zan_ctl_slot_set<M, &ZanCtlMethods::setcurrentsize>(cls, "SETCURRENTSIZE");
    zan_ctl_slot_set<M, &ZanCtlMethods::setposition>(cls, "SETPOSITION");
    zan_ctl_slot_set<M, &ZanCtlMethods::create>(cls, "CREATE");
    zan_ctl_slot_set<M, &ZanCtlMethods::destroy>(cls, "DESTROY");
    zan_ctl_slot_set<M, &ZanCtlMethods::map>(cls, "MAP");
    zan_ctl_slot_set<M, &ZanCtlMethods::unmap>(cls, "UNMAP");
    zan_ctl_slot_set<M, &ZanCtlMethods::setattr>(cls, "SETATTR");
    zan_ctl_slot_set<M, &ZanCtlMethods::getattr>(cls, "GETATTR");
    zan_ctl_slot_set<M, &ZanCtlMethods::getdefaultattr>(cls, "GETDEFAULTATTR");
}


// One of a control's callbacks: registered under name (unless function is NULL, when another
// entry registers it) and, when attribute is not NULL, named by that attribute of the element.
struct ZanCtlCallback {
    const char *attribute, *name;
    ZanCallback function;
};

// Registers the callbacks and, on a non-NULL element, sets their attributes.
inline void zan_ctl_callbacks_set(ZanElement *element, std::span<const ZanCtlCallback> callbacks) {
    for (const ZanCtlCallback &c : callbacks) {
        if (element && c.attribute) zan_env_set(element, c.attribute, c.name);
        if (c.function) zan_function_set(c.name, c.function);
    }
}

// The element's own entry only: a record never comes from a parent.
template <class T>
T *zan_ctl_record_get(ZanElement *element, const char *name) {
    if (!element) return nullptr;
    return static_cast<T *>(zan_dict_get(element->attributes, name));
}

// A zeroed record, kept under name on the element; NULL when memory is short.
template <class T>
T *zan_ctl_record_new(ZanElement *element, const char *name) {
    T *data = new (std::nothrow) T{};
    if (data) zan_env_set(element, name, zan_pointer_value(data));
    return data;
}

// CREATE's start for a control on a canvas: the canvas (its "ACTION" named by action, or none)
// with a zeroed record under name in *data; NULL, with nothing left over, without memory.
template <class T>
ZanElement *zan_ctl_canvas_new(const char *action, const char *name, T **data) {
    ZanElement *canvas = zan_canvas_new(action);
    *data = canvas ? zan_ctl_record_new<T>(canvas, name) : nullptr;
    if (*data) return canvas;
    zan_element_destroy(canvas);
    return nullptr;
}

// DESTROY of a control with a record: release frees what the record holds, then the record and
// its entry go, then the element as the base method destroys it.
template <class T, class Release>
int zan_ctl_record_destroy(ZanElement *element, const char *name, Release release) {
    if (T *data = zan_ctl_record_get<T>(element, name)) {
        release(data);
        delete data;
        zan_env_set(element, name, nullptr);
    }
    return zan_base_destroy(element);
}

// Replaces an owned copy of a text (NULL for none); a copy that cannot be made leaves NULL.
inline void zan_ctl_text_set(char **field, const char *value) {
    free(*field);
    *field = value ? strdup(value) : nullptr;
}

// The application function the element's attribute names (its own or inherited), or NULL.
inline ZanCallback zan_ctl_function_get(ZanElement *element, const char *attribute) {
    const char *name = zan_attr_get(element, attribute);
    return name ? zan_function_get(name) : nullptr;
}

// Calls that function as Fn, the callback's type that the control's header names (given at
// every call: a type taken from the arguments would call a double callback with an int as an
// int); the arguments are converted to its parameters. ZAN_CB_DEFAULT when there is none.
template <class Fn, class... Args>
int zan_ctl_call(ZanElement *element, const char *attribute, Args... args) {
    static_assert(std::is_invocable_r_v<int, Fn, ZanElement *, Args...>,
                  "the arguments do not fit the callback's type");
    ZanCallback function = zan_ctl_function_get(element, attribute);
    if (!function) return ZAN_CB_DEFAULT;
    return zan_function_cast<Fn>(function)(element, args...);
}
