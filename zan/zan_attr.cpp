/*
 * Keeps each element's attributes in its dictionary and routes them through its class or the
 * Windows driver. Setting writes the dictionary and then calls zan_method_setattr with the
 * caller's value. Reading asks zan_method_getattr first, then the dictionary with inheritance,
 * then zan_method_getdefaultattr. The env functions touch only the dictionary, and zan_env_get
 * walks the parent chain for every name outside the local list. The typed getters parse the text
 * zan_attr_get returns.
 */
#include "zan/zan_attr.h"

#include "zan/zan_class.h"
#include "zan/zan_dict.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"
#include "zan/zan_registry.h"
#include "zan/zan_text.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

// Dictionary first, then the class or driver is told with the caller's value.
static void zan_attr_put(ZanElement *element, const char *name, const char *value, int kind) {
    if (!element || !name) return;
    // Once the element has a native handle, a name the driver does not keep is removed so later
    // reads reach the driver; a NULL value always goes to zan_dict_set.
    if (value && element->native_handle && !zan_win_attr_keep(element, name))
        zan_dict_remove(element->attributes, name);
    else
        zan_dict_set(element->attributes, name, value, kind);
    zan_method_setattr(element, name, value);
}

const char *zan_attr_set(ZanElement *element, const char *name, const char *value) {
    zan_attr_put(element, name, value, ZAN_DICT_VALUE_POINTER);
    return value;
}

void zan_attr_store(ZanElement *element, const char *name, const char *value) {
    zan_attr_put(element, name, value, ZAN_DICT_VALUE_TEXT);
}

const char *zan_attr_get(ZanElement *element, const char *name) {
    if (!element || !name) return nullptr;
    // A live value from the class or driver wins over a stored one, and a default is asked for
    // only when neither exists.
    if (const char *live = zan_method_getattr(element, name)) return live;
    if (const char *held = zan_env_get(element, name)) return held;
    return zan_method_getdefaultattr(element, name);
}

void zan_attr_format_store(ZanElement *element, const char *name, const char *format, ...) {
    // Every call reuses this one buffer; the stored copy is what outlives it.
    static char buffer[32768];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    zan_attr_store(element, name, buffer);
}

void zan_env_set(ZanElement *element, const char *name, const char *value) {
    if (element) zan_dict_set(element->attributes, name, value, ZAN_DICT_VALUE_POINTER);
}

void zan_env_store(ZanElement *element, const char *name, const char *value) {
    if (element) zan_dict_set(element->attributes, name, value, ZAN_DICT_VALUE_TEXT);
}

const char *zan_env_get(ZanElement *element, const char *name) {
    if (!element || !name) return nullptr;
    if (!zan_attr_inheritable(name))
        return static_cast<const char *>(zan_dict_get(element->attributes, name));
    void *value = nullptr;
    // The key is held once for the whole walk and dropped before returning. A name outside the
    // list, FONT for instance, set only on a dialog is found from a label inside it, while TITLE
    // is read from the element alone.
    zan_dict_key_hold(name, ZAN_DICT_TEXT_KEYS);
    for (; element && !value; element = element->parent_element)
        value = zan_dict_held_get(element->attributes);
    zan_dict_key_drop();
    return static_cast<const char *>(value);
}

int zan_attr_inheritable(const char *name) {
    static const char *const local_names[] = {"SIZE",  "RASTERSIZE", "X",        "Y",
                                              "VALUE", "TITLE",      "ALIGNMENT"};
    if (!name) return 1;
    // The first letter rules out most names before any whole compare.
    int first = toupper((unsigned char)name[0]);
    // For "value" the first letter matches only VALUE, whose whole compare gives 0, so the name is
    // local.
    for (const char *local : local_names)
        if (first == local[0] && zan_name_compare(name, local) == 0) return 0;
    return 1;
}

int zan_name_compare(const char *a, const char *b) {
    if (a == b) return 0;
    // Equal pointers, both NULL included, compare equal; a NULL sorts before any text.
    if (!a || !b) return a ? 1 : -1;
    for (; *a && tolower((unsigned char)*a) == tolower((unsigned char)*b); a++, b++) {
    }
    if (tolower((unsigned char)*a) == tolower((unsigned char)*b)) return 0;
    // After the loop the mismatch is ordered by the raw characters, not their lower-case forms.
    return (signed char)*a < (signed char)*b ? -1 : 1;
}

int zan_attr_bool_get(ZanElement *element, const char *name) {
    const char *value = zan_attr_get(element, name);
    if (!value) return -1;
    if (zan_name_compare(value, "YES") == 0 || zan_name_compare(value, "ON") == 0) return 1;
    if (zan_name_compare(value, "NO") == 0 || zan_name_compare(value, "OFF") == 0) return 0;
    return -1;
}

int zan_attr_int_get(ZanElement *element, const char *name) {
    const char *value = zan_attr_get(element, name);
    if (!value) return 0;
    int number;
    if (sscanf(value, "%d", &number) == 1) return number;
    // A number wins, so "12px" gives 12; with no leading number, YES or ON gives 1 and anything
    // else 0.
    return zan_text_is(value, "YES") || zan_text_is(value, "ON");
}

double zan_attr_float_get(ZanElement *element, const char *name) {
    const char *value = zan_attr_get(element, name);
    double number;
    if (value && sscanf(value, "%lf", &number) == 1) return number;
    return 0;
}

int zan_attr_pair_second_get(ZanElement *element, const char *name) {
    const char *value = zan_attr_get(element, name);
    int first, second;
    // "640x480" gives 480; a text without both parts, such as "640", gives 0.
    if (value && sscanf(value, "%dx%d", &first, &second) == 2) return second;
    return 0;
}

int zan_attr_color_get(ZanElement *element, const char *name, unsigned char *red,
                       unsigned char *green, unsigned char *blue) {
    return zan_color_parse(zan_attr_get(element, name), red, green, blue);
}

static int zan_image_size_get(ZanDict *image_attributes, const char *name) {
    const char *value = static_cast<const char *>(zan_dict_get(image_attributes, name));
    int number;
    // Read straight from the image's dictionary, without any class or driver.
    if (value && sscanf(value, "%d", &number) == 1) return number;
    return 0;
}

int zan_image_width_get(ZanDict *image_attributes) {
    return zan_image_size_get(image_attributes, "WIDTH");
}

int zan_image_height_get(ZanDict *image_attributes) {
    return zan_image_size_get(image_attributes, "HEIGHT");
}

int zan_color_parse(const char *text, unsigned char *red, unsigned char *green,
                    unsigned char *blue) {
    if (!text) return 0;
    if (zan_text_is(text, "TRANSPARENT")) {
        *red = *green = *blue = 255;
        return 0;
    }
    unsigned r, g, b;
    if (sscanf(text, "%u %u %u", &r, &g, &b) == 3) {
        *red = (unsigned char)r;
        *green = (unsigned char)g;
        *blue = (unsigned char)b;
        return 1;
    }
    // When the text is neither the keyword nor three numbers, it is taken as a handle name, which
    // must name an element of the color type.
    ZanElement *color = zan_handle_get(text);
    if (!color || color->type_name != zan_type_color) return 0;
    *red = (unsigned char)zan_attr_int_get(color, "255 0 0");
    *green = (unsigned char)zan_attr_int_get(color, "0 255 0");
    *blue = (unsigned char)zan_attr_int_get(color, "0 0 255");
    return 1;
}
