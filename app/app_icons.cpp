// The built-in icons: each picture's index array becomes one image element per palette (an
// active and an inactive one for the configure and capture buttons).
#include "app/app_icons.h"

#include <cstdarg>
#include <cstring>

#include "zan/win/zan_win.h"

namespace {

// One image element: the picture it shows, whether it carries the editor's ORIGIN, and its
// palette as attribute name/value pairs in the order they are set (null-ended).
struct AppIconImage {
    // The handle the finished image element is registered under.
    const char *name;
    // The index picture looked up with app_icon_pixels. Inactive variants share the active icon's
    // picture and differ only in palette.
    const char *picture;
    bool origin;
    // Up to 20 index/colour pairs plus a null end. Entries not given in the table are
    // zero-initialised, so the loop in app_icons_create stops after the last pair.
    const char *palette[2 * 20 + 1];
};

// Each entry yields one element. Palette keys are the picture's index digits as strings, and
// "BGCOLOR" marks the index drawn in the background colour.
const AppIconImage app_icon_images[] = {
    {"icon_lib_new", "icon_lib_new", true,
     {"0", "BGCOLOR", "1", "000 000 000", "2", "255 255 255"}},
    {"icon_lib_open", "icon_lib_open", true,
     {"0", "BGCOLOR", "1", "000 000 000", "2", "255 255 000", "3", "255 255 255", "4",
      "128 128 128", "5", "132 132 000"}},
    {"icon_lib_save", "icon_lib_save", true,
     {"0", "BGCOLOR", "1", "074 074 074", "2", "234 234 142", "3", "255 255 255"}},
    {"icon_lib_connect", "icon_lib_connect", false,
     {"0", "0 0 0", "1", "0 0 255", "2", "0 255 0", "3", "128 128 128", "4", "192 192 192", "5",
      "255 0 0", "7", "255 255 255", "6", "BGCOLOR"}},
    {"icon_lib_capture", "icon_lib_capture", false,
     {"0",  "120 18 25",   "1",  "242 146 153", "2",  "232 83 94",   "3",  "184 26 36",
      "4",  "251 203 207", "5",  "255 255 255", "6",  "236 115 123", "7",  "244 175 179",
      "8",  "221 31 45",   "9",  "157 23 32",   "10", "236 101 110", "11", "BGCOLOR",
      "12", "244 160 168", "13", "236 129 136", "14", "244 190 194", "15", "228 45 57",
      "16", "228 72 82",   "17", "252 214 212", "18", "136 20 28",   "19", "200 29 42"}},
    {"icon_lib_capture_inactive", "icon_lib_capture", false,
     {"0",  "96 96 96", "1",  "96 96 96", "2",  "96 96 96",    "3",  "96 96 96",
      "4",  "96 96 96", "5",  "192 192 192", "6", "96 96 96",  "7",  "96 96 96",
      "8",  "96 96 96", "9",  "96 96 96", "10", "96 96 96",    "11", "BGCOLOR",
      "12", "96 96 96", "13", "96 96 96", "14", "96 96 96",    "15", "96 96 96",
      "16", "96 96 96", "17", "96 96 96", "18", "96 96 96",    "19", "96 96 96"}},
    {"icon_lib_capture1", "icon_lib_capture1", true,
     {"0", "BGCOLOR", "1", "000 000 000", "2", "132 132 132", "3", "255 255 255", "4",
      "000 000 132"}},
    {"icon_lib_configure", "icon_lib_configure", false,
     {"0", "0 0 0", "1", "132 132 0", "2", "132 132 132", "3", "198 198 198", "4", "BGCOLOR", "5",
      "255 255 0", "6", "255 255 255"}},
    {"icon_lib_configure_inactive", "icon_lib_configure", false,
     {"0", "96 96 96", "1", "96 96 96", "2", "132 132 132", "3", "198 198 198", "4", "BGCOLOR",
      "5", "192 192 192", "6", "192 192 192"}},
    {"icon_lib_transfer", "icon_lib_transfer", true,
     {"0",  "BGCOLOR",     "1",  "000 000 000", "2",  "020 016 000", "3",  "000 000 008",
      "4",  "247 255 247", "5",  "204 204 204", "6",  "247 247 255", "7",  "239 239 247",
      "8",  "247 255 239", "9",  "000 000 123", "10", "136 135 175", "11", "000 008 008",
      "12", "016 004 012", "13", "255 255 000", "14", "008 000 000", "15", "239 247 243"}},
    {"icon_lib_freeze", "icon_lib_freeze", true,
     {"0",  "BGCOLOR",     "1",  "153 150 158", "2",  "127 062 032", "3",  "255 239 239",
      "4",  "241 239 209", "5",  "129 139 079", "6",  "004 000 000", "7",  "187 164 039",
      "8",  "255 255 148", "9",  "253 244 188", "10", "017 009 000", "11", "255 255 214",
      "12", "255 206 008", "13", "255 189 008", "14", "002 006 008", "15", "255 255 222"}},
    {"icon_lib_print", "icon_lib_print", true,
     {"0", "BGCOLOR", "1", "074 074 074", "2", "214 214 214", "3", "255 255 255", "4",
      "255 255 074", "5", "165 165 165"}},
    {"icon_lib_preview", "icon_lib_preview", true,
     {"0", "BGCOLOR", "1", "074 074 074", "2", "255 255 255", "3", "165 165 165", "4",
      "214 214 214", "5", "074 255 255"}},
    {"icon_lib_undo", "icon_lib_undo", true, {"0", "BGCOLOR", "1", "000 000 000"}},
    {"icon_lib_redo", "icon_lib_redo", true, {"0", "BGCOLOR", "1", "000 000 000"}},
    {"icon_lib_cut", "icon_lib_cut", true,
     {"0", "BGCOLOR", "1", "000 000 132", "2", "000 000 000"}},
    {"icon_lib_copy", "icon_lib_copy", true,
     {"0", "BGCOLOR", "1", "000 000 000", "2", "255 255 255", "3", "000 000 132"}},
    {"icon_lib_paste", "icon_lib_paste", true,
     {"0", "BGCOLOR", "1", "000 000 000", "2", "132 132 000", "3", "206 206 206", "4",
      "255 255 000", "5", "000 000 132", "6", "255 255 255"}},
    {"icon_lib_zoom_in", "icon_lib_zoom_in", true,
     {"0", "BGCOLOR", "1", "206 206 206", "2", "000 000 000"}},
    {"icon_lib_zoom_out", "icon_lib_zoom_out", true,
     {"0", "BGCOLOR", "1", "206 206 206", "2", "000 000 000"}},
    {"icon_lib_search", "icon_lib_search", true,
     {"0", "BGCOLOR", "1", "000 000 000", "2", "255 255 255"}},
    {"icon_lib_help", "icon_lib_help", true,
     {"0", "BGCOLOR", "1", "074 074 074", "2", "255 255 255", "3", "165 165 165", "4",
      "255 255 074", "5", "074 074 165", "6", "214 214 214"}},
};

// Each picture character is one pixel index. '0' to '9' give 0 to 9, and lower-case letters
// continue from 10, so 'c' gives 12. Pictures with more than ten colours rely on the letters.
int app_icon_index(char digit) {
    return digit <= '9' ? digit - '0' : digit - 'a' + 10;
}

} // namespace

// Sets attribute/value pairs from the variable arguments until a null attribute name, in order.
// When name is given, the element is also registered under that handle.
ZanElement *app_image_attrs_set(const char *name, ZanElement *element, ...) {
    va_list args;
    va_start(args, element);
    while (const char *attribute = va_arg(args, const char *))
        zan_attr_set(element, attribute, va_arg(args, const char *));
    va_end(args);
    if (name) zan_handle_set(name, element);
    return element;
}

// Every table entry is converted into a square APP_ICON_SIZE index image, row by row. Its
// attributes are set, and the result is registered under the entry's name.
void app_icons_create() {
    for (const AppIconImage &image : app_icon_images) {
        const AppIconPixels *picture = app_icon_pixels(image.picture);
        unsigned char indices[APP_ICON_SIZE * APP_ICON_SIZE];
        for (int y = 0; y < APP_ICON_SIZE; y++)
            for (int x = 0; x < APP_ICON_SIZE; x++)
                indices[y * APP_ICON_SIZE + x] = (unsigned char)app_icon_index(picture->rows[y][x]);
        ZanElement *element = zan_image_new(APP_ICON_SIZE, APP_ICON_SIZE, indices);
        // Only entries marked with origin carry the ORIGIN attribute.
        if (image.origin) app_image_attrs_set(nullptr, element, "ORIGIN", "Rinmo", nullptr);
        // Palette pairs are set in table order, each index to its colour, until the null end.
        for (int i = 0; image.palette[i]; i += 2)
            app_image_attrs_set(nullptr, element, image.palette[i], image.palette[i + 1], nullptr);
        // Buttons and other elements refer to the icon by this name.
        zan_handle_set(image.name, element);
    }
}
