// Attributes of elements.
//
// Attributes live in the element's dictionary and pass through its class or the native driver on
// every set and get. Values are texts, a few are bare pointers. All names but SIZE, RASTERSIZE, X,
// Y, VALUE, TITLE and ALIGNMENT are inherited from the parents. A "set" keeps the caller's
// pointer, a "store" keeps a copy.
#pragma once

struct ZanElement;
struct ZanDict;

const char *zan_attr_set(ZanElement *element, const char *name, const char *value);
void zan_attr_store(ZanElement *element, const char *name, const char *value);
const char *zan_attr_get(ZanElement *element, const char *name);
// Formats into a 32768-byte buffer (longer results are cut), then stores a copy.
void zan_attr_format_store(ZanElement *element, const char *name, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// The dictionary alone: no class or driver is told.
void zan_env_set(ZanElement *element, const char *name, const char *value);
void zan_env_store(ZanElement *element, const char *name, const char *value);
const char *zan_env_get(ZanElement *element, const char *name);

int zan_attr_inheritable(const char *name);
// 0 when equal without regard to case.
int zan_name_compare(const char *a, const char *b);

// Typed getters.
int zan_attr_bool_get(ZanElement *element, const char *name); // 1 YES/ON, 0 NO/OFF, else -1
int zan_attr_int_get(ZanElement *element, const char *name);
double zan_attr_float_get(ZanElement *element, const char *name);
int zan_attr_pair_second_get(ZanElement *element, const char *name);
int zan_attr_color_get(ZanElement *element, const char *name, unsigned char *red,
                       unsigned char *green, unsigned char *blue);
int zan_image_width_get(ZanDict *image_attributes);
int zan_image_height_get(ZanDict *image_attributes);

// "%u %u %u" or the handle name of a "color" element gives 1; "TRANSPARENT" gives white and 0;
// anything else gives 0 and leaves the outputs untouched.
int zan_color_parse(const char *text, unsigned char *red, unsigned char *green,
                    unsigned char *blue);
