// The built-in icon images: 22 image elements of 23 x 23 palette indices, each registered
// under its handle name ("icon_lib_open", ...) for the buttons' IMAGE and IMINACTIVE.
#pragma once

struct ZanElement;

constexpr int APP_ICON_SIZE = 23;

void app_icons_create();
// Sets name/value pairs (constant texts, by pointer) until a null name, then registers the
// element under name when one is given; returns the element.
ZanElement *app_image_attrs_set(const char *name, ZanElement *element, ...);

// One picture: 23 rows of 23 characters, each a palette index ('0'-'9', then 'a' = 10 ...).
struct AppIconPixels {
    const char *name;
    const char *rows[APP_ICON_SIZE];
};
// The pictures, looked up by name; null for an unknown one.
const AppIconPixels *app_icon_pixels(const char *name);
