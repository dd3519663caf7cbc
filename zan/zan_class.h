// Control classes: element types defined at run time by named methods.
//
// A class is registered by name with base methods that behave like a native canvas; it replaces
// the slots it needs with zan_class_method_set. The core reaches an element's class or the native
// code only through the zan_method_* dispatchers.
#pragma once

struct ZanElement;

// A method as stored in a slot; callers cast their function to it.
using ZanMethod = void (*)();

// Slot signatures, in slot order.
using ZanSetNaturalSizeFn = int (*)(ZanElement *element);
using ZanSetCurrentSizeFn = int (*)(ZanElement *element, int width, int height);
using ZanGetSizeFn = int (*)(ZanElement *element, int *width, int *height);
using ZanSetPositionFn = int (*)(ZanElement *element, int x, int y);
using ZanCreateFn = ZanElement *(*)(struct ZanClassRec *cls, void **params);
using ZanDestroyFn = int (*)(ZanElement *element);
using ZanMapFn = int (*)(ZanElement *element, ZanElement *holder);
using ZanUnmapFn = int (*)(ZanElement *element);
using ZanSetAttrFn = int (*)(ZanElement *element, const char *name, const char *value);
using ZanGetAttrFn = const char *(*)(ZanElement *element, const char *name);
using ZanGetDefaultAttrFn = const char *(*)(ZanElement *element, const char *name);
using ZanPopupFn = int (*)(ZanElement *element, int x, int y);

enum ZanClassSlot {
    ZAN_SLOT_SETNATURALSIZE,
    ZAN_SLOT_SETCURRENTSIZE,
    ZAN_SLOT_GETSIZE,
    ZAN_SLOT_SETPOSITION,
    ZAN_SLOT_CREATE,
    ZAN_SLOT_DESTROY,
    ZAN_SLOT_MAP,
    ZAN_SLOT_UNMAP,
    ZAN_SLOT_SETATTR,
    ZAN_SLOT_GETATTR,
    ZAN_SLOT_GETDEFAULTATTR,
    ZAN_SLOT_POPUP,
    ZAN_SLOT_COUNT
};

struct ZanClassRec {
    char *class_name;         // owned copy
    const char *class_format; // the caller's text: CREATE's parameters for the description language
    ZanMethod methods[ZAN_SLOT_COUNT];
};

void zan_class_table_open();
void zan_class_table_close();
// NULL for a NULL or already registered name.
ZanClassRec *zan_class_new(const char *name, const char *format);
void zan_class_free(ZanClassRec *cls);
// Slot names are exact: "SETNATURALSIZE" ... "POPUP". 1 for an unknown slot or NULL argument.
int zan_class_method_set(ZanClassRec *cls, const char *slot_name, ZanMethod function);
ZanMethod zan_class_method_get(ZanClassRec *cls, const char *slot_name);
ZanClassRec *zan_class_find(const char *name);
const char *zan_class_name_get(ZanClassRec *cls);
const char *zan_class_format_get(ZanClassRec *cls);

// Dispatch to the element's class, or to the native code for native elements.
int zan_method_setnaturalsize(ZanElement *element);
void zan_method_setcurrentsize(ZanElement *element, int width, int height);
int zan_method_getsize(ZanElement *element, int *width, int *height);
void zan_method_setposition(ZanElement *element, int x, int y);
ZanElement *zan_method_create(ZanClassRec *cls, void **params);
void zan_method_destroy(ZanElement *element);
int zan_method_map(ZanElement *element, ZanElement *holder);
void zan_method_unmap(ZanElement *element);
void zan_method_setattr(ZanElement *element, const char *name, const char *value);
const char *zan_method_getattr(ZanElement *element, const char *name);
const char *zan_method_getdefaultattr(ZanElement *element, const char *name);
int zan_method_popup(ZanElement *element, int x, int y);

// Base methods, installed by zan_class_new and callable by classes that extend them.
int zan_base_setnaturalsize(ZanElement *element);
int zan_base_setcurrentsize(ZanElement *element, int width, int height);
int zan_base_getsize(ZanElement *element, int *width, int *height);
int zan_base_getsize_expand(ZanElement *element, int *width, int *height);
int zan_base_setposition(ZanElement *element, int x, int y);
ZanElement *zan_base_create(ZanClassRec *cls, void **params);
int zan_base_destroy(ZanElement *element);
int zan_base_map(ZanElement *element, ZanElement *holder);
int zan_base_unmap(ZanElement *element);
int zan_base_setattr(ZanElement *element, const char *name, const char *value);
const char *zan_base_getattr(ZanElement *element, const char *name);
const char *zan_base_getdefaultattr(ZanElement *element, const char *name);
