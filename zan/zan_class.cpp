/*
 * Keeps a registry of classes by name, each record holding a table of method slots that starts
 * filled with the base methods. The zan_method_ functions dispatch on an element: with no
 * control_class they call the layout or Windows driver functions directly, otherwise the class's
 * slot, giving 0 or NULL when the slot is empty. The base methods pass on to the driver, so a
 * class replaces only the slots it sets. zan_class_table_open creates the registry that
 * zan_class_new and zan_class_find use.
 */
#include "zan/zan_class.h"

#include "zan/zan_dict.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"
#include "zan/zan_layout.h"
#include "zan/zan_nux.h"

#include <new>
#include <stdlib.h>
#include <string.h>

static ZanDict *zan_classes;

// A name's position is its slot index in methods, so this order has to match the base table in
// zan_class_new and the ZanClassSlot values.
static const char *const zan_slot_names[ZAN_SLOT_COUNT] = {
    "SETNATURALSIZE", "SETCURRENTSIZE", "GETSIZE", "SETPOSITION",    "CREATE", "DESTROY", "MAP",
    "UNMAP",          "SETATTR",        "GETATTR", "GETDEFAULTATTR", "POPUP"};

void zan_class_table_open() {
    zan_classes = zan_dict_new(ZAN_DICT_TEXT_KEYS);
}

void zan_class_table_close() {
    zan_dict_free(zan_classes);
    zan_classes = nullptr;
}

ZanClassRec *zan_class_find(const char *name) {
    return static_cast<ZanClassRec *>(zan_dict_get(zan_classes, name));
}

ZanClassRec *zan_class_new(const char *name, const char *format) {
    // A NULL name or one already registered gives NULL; the name is copied, while the format
    // pointer is kept as it is.
    if (!name || zan_class_find(name)) return nullptr;
    ZanClassRec *cls = new (std::nothrow) ZanClassRec{};
    if (!cls) return nullptr;
    cls->class_name = strdup(name);
    if (!cls->class_name) {
        delete cls;
        return nullptr;
    }
    cls->class_format = format;
    // POPUP starts empty, so zan_method_popup gives 0 until a class sets it.
    const ZanMethod base[ZAN_SLOT_COUNT] = {
        reinterpret_cast<ZanMethod>(zan_base_setnaturalsize),
        reinterpret_cast<ZanMethod>(zan_base_setcurrentsize),
        reinterpret_cast<ZanMethod>(zan_base_getsize),
        reinterpret_cast<ZanMethod>(zan_base_setposition),
        reinterpret_cast<ZanMethod>(zan_base_create),
        reinterpret_cast<ZanMethod>(zan_base_destroy),
        reinterpret_cast<ZanMethod>(zan_base_map),
        reinterpret_cast<ZanMethod>(zan_base_unmap),
        reinterpret_cast<ZanMethod>(zan_base_setattr),
        reinterpret_cast<ZanMethod>(zan_base_getattr),
        reinterpret_cast<ZanMethod>(zan_base_getdefaultattr),
        nullptr,
    };
    memcpy(cls->methods, base, sizeof base);
    // The record is registered under its name with the nux names as well as in the class registry;
    // zan_class_free undoes both.
    zan_nux_name_register(name, cls);
    zan_dict_set(zan_classes, name, cls, ZAN_DICT_VALUE_POINTER);
    return cls;
}

void zan_class_free(ZanClassRec *cls) {
    if (!cls) return;
    // Removes the registry entry only when it is this record, leaving another record under the
    // same name in place.
    if (zan_class_find(cls->class_name) == cls) zan_dict_remove(zan_classes, cls->class_name);
    zan_nux_name_unregister(cls->class_name, cls);
    free(cls->class_name);
    delete cls;
}

static int zan_slot_index(const char *slot_name) {
    // Names match exactly and with case, so "setattr" finds no slot.
    for (int slot = 0; slot < ZAN_SLOT_COUNT; slot++)
        if (strcmp(slot_name, zan_slot_names[slot]) == 0) return slot;
    return -1;
}

// Gives 0 on success, and 1 for a NULL class or name or an unknown slot; a NULL function empties
// the slot.
int zan_class_method_set(ZanClassRec *cls, const char *slot_name, ZanMethod function) {
    if (!cls || !slot_name) return 1;
    int slot = zan_slot_index(slot_name);
    if (slot < 0) return 1;
    cls->methods[slot] = function;
    return 0;
}

ZanMethod zan_class_method_get(ZanClassRec *cls, const char *slot_name) {
    if (!cls || !slot_name) return nullptr;
    int slot = zan_slot_index(slot_name);
    return slot < 0 ? nullptr : cls->methods[slot];
}

const char *zan_class_name_get(ZanClassRec *cls) {
    return cls->class_name;
}
const char *zan_class_format_get(ZanClassRec *cls) {
    return cls->class_format;
}

// The element's method in a slot, NULL when the slot is empty.
template <class Fn>
static Fn zan_slot(ZanElement *element, ZanClassSlot slot) {
    // Reads control_class without a check, so callers test it first.
    return reinterpret_cast<Fn>(element->control_class->methods[slot]);
}

int zan_method_setnaturalsize(ZanElement *element) {
    // Without a class the layout computes the natural size; with one, an empty slot gives 0.
    if (!element->control_class) return zan_layout_natural(element);
    auto method = zan_slot<ZanSetNaturalSizeFn>(element, ZAN_SLOT_SETNATURALSIZE);
    return method ? method(element) : 0;
}

void zan_method_setcurrentsize(ZanElement *element, int width, int height) {
    if (!element->control_class) return zan_layout_current(element, width, height);
    if (auto method = zan_slot<ZanSetCurrentSizeFn>(element, ZAN_SLOT_SETCURRENTSIZE))
        method(element, width, height);
}

int zan_method_getsize(ZanElement *element, int *width, int *height) {
    if (!element->control_class) return zan_win_canvas_natural(element, width, height);
    auto method = zan_slot<ZanGetSizeFn>(element, ZAN_SLOT_GETSIZE);
    return method ? method(element, width, height) : 0;
}

void zan_method_setposition(ZanElement *element, int x, int y) {
    if (!element->control_class) return zan_layout_position(element, x, y);
    // The position is recorded before the class's method runs, also when the slot is empty.
    element->pos_x = x;
    element->pos_y = y;
    if (auto method = zan_slot<ZanSetPositionFn>(element, ZAN_SLOT_SETPOSITION))
        method(element, x, y);
}

ZanElement *zan_method_create(ZanClassRec *cls, void **params) {
    if (!cls || !cls->methods[ZAN_SLOT_CREATE]) return nullptr;
    ZanElement *element = reinterpret_cast<ZanCreateFn>(cls->methods[ZAN_SLOT_CREATE])(cls, params);
    // Every element a create method returns is bound to cls here.
    if (element) element->control_class = cls;
    return element;
}

void zan_method_destroy(ZanElement *element) {
    if (!element->control_class) return;
    if (auto method = zan_slot<ZanDestroyFn>(element, ZAN_SLOT_DESTROY)) method(element);
}

int zan_method_map(ZanElement *element, ZanElement *holder) {
    // An element keeps its existing parent; holder only fills in a missing one.
    if (!element->parent_element) element->parent_element = holder;
    if (!element->control_class) {
        zan_win_element_map_under(element, holder);
        return 0;
    }
    auto method = zan_slot<ZanMapFn>(element, ZAN_SLOT_MAP);
    return method ? method(element, holder) : 0;
}

void zan_method_unmap(ZanElement *element) {
    if (!element->control_class) return;
    if (auto method = zan_slot<ZanUnmapFn>(element, ZAN_SLOT_UNMAP)) method(element);
}

void zan_method_setattr(ZanElement *element, const char *name, const char *value) {
    if (!element->control_class) {
        zan_win_attr_set(element, name, value);
        return;
    }
    if (auto method = zan_slot<ZanSetAttrFn>(element, ZAN_SLOT_SETATTR))
        method(element, name, value);
}

const char *zan_method_getattr(ZanElement *element, const char *name) {
    if (!element->control_class) return zan_win_attr_get(element, name);
    auto method = zan_slot<ZanGetAttrFn>(element, ZAN_SLOT_GETATTR);
    return method ? method(element, name) : nullptr;
}

const char *zan_method_getdefaultattr(ZanElement *element, const char *name) {
    if (!element->control_class) return zan_win_attr_default_get(element, name);
    auto method = zan_slot<ZanGetDefaultAttrFn>(element, ZAN_SLOT_GETDEFAULTATTR);
    return method ? method(element, name) : nullptr;
}

int zan_method_popup(ZanElement *element, int x, int y) {
    if (!element->control_class) return 0;
    auto method = zan_slot<ZanPopupFn>(element, ZAN_SLOT_POPUP);
    return method ? method(element, x, y) : 0;
}

int zan_base_setnaturalsize(ZanElement *element) {
    return zan_method_getsize(element, &element->natural_w, &element->natural_h);
}

int zan_base_setcurrentsize(ZanElement *element, int width, int height) {
    int flags = element->expand_flags;
    // With only ZAN_EXPAND_H set, a natural 80x20 offered 200x50 becomes 200x20: each direction
    // takes the offer only when its expand or fill flag is set.
    element->current_w = flags & (ZAN_EXPAND_H | ZAN_FILL_H) ? width : element->natural_w;
    element->current_h = flags & (ZAN_EXPAND_V | ZAN_FILL_V) ? height : element->natural_h;
    return 0;
}

int zan_base_getsize(ZanElement *element, int *width, int *height) {
    return zan_win_canvas_natural(element, width, height);
}

int zan_base_getsize_expand(ZanElement *element, int *width, int *height) {
    int defaulted = zan_base_getsize(element, width, height);
    // Bit 1 of zan_base_getsize's result adds ZAN_EXPAND_H and bit 2 adds ZAN_EXPAND_V, with the
    // original bits kept.
    if (defaulted & 1) defaulted |= ZAN_EXPAND_H;
    if (defaulted & 2) defaulted |= ZAN_EXPAND_V;
    return defaulted;
}

int zan_base_setposition(ZanElement *, int, int) {
    return 0;
}
ZanElement *zan_base_create(ZanClassRec *, void **) {
    // The base class creates a canvas element, which zan_method_create then binds to the class.
    return zan_canvas_new("");
}
int zan_base_destroy(ZanElement *) {
    return 0;
}
int zan_base_map(ZanElement *element, ZanElement *) {
    return zan_win_element_map_native(element);
}
int zan_base_unmap(ZanElement *) {
    return 0;
}

// The base attribute methods pass straight to the Windows driver, the same calls an element
// without a class gets.
int zan_base_setattr(ZanElement *element, const char *name, const char *value) {
    return zan_win_attr_set(element, name, value);
}

const char *zan_base_getattr(ZanElement *element, const char *name) {
    return zan_win_attr_get(element, name);
}

const char *zan_base_getdefaultattr(ZanElement *element, const char *name) {
    return zan_win_attr_default_get(element, name);
}
