// The tree's default images, drawn as rows of palette indices from the top.
#include "zan/controls/zan_tree_images.h"

#include "zan/zan_attr.h"
#include "zan/zan_element.h"
#include "zan/zan_registry.h"

#include <stdio.h>

namespace {

// handle is the name the image is registered under; rows hold one palette-index digit per pixel,
// top row first; an empty palette means the shared sheet palette.
struct ZanTreeDefaultImage {
    const char *handle;
    const char *rows[16];
    const char *palette[9]; // index 1 onwards
};

// Shared by IMGBLANK and IMGPAPER: its six entries become indices 1 to 6, and the NULL after them
// ends the copy.
const char *const zan_tree_sheet_palette[9] = {"255 255 255", "000 000 000", "119 119 119",
                                               "136 136 136", "187 187 187", "255 255 255"};

// The first six and last three rows of both sheet images; with their seven middle rows each image
// comes to 6 + 7 + 3 = 16 rows.
#define ZAN_TREE_SHEET_TOP                                                                    \
    "1111111111111111", "1122222222111111", "1126666662511111", "1126666662651111",           \
        "1126666662222111", "1126666666662311"
#define ZAN_TREE_SHEET_BOTTOM "1126666666662311", "1122222222222311", "1113333333333311"

// Entry i is built into zan_tree_built[i], so the order of the entries fixes each image's slot.
const ZanTreeDefaultImage zan_tree_default_images[] = {
    {"IMGLEAF",
     {"1111111111111111", "1111155554411111", "1116666655443111", "1166666665544311",
      "1166777665544311", "1566777665544331", "1566777665544331", "1566666665544331",
      "1556666655443321", "1455555554443321", "1445555544433221", "1144444444333211",
      "1134444433332211", "1113333333222111", "1111133322211111", "1111111111111111"},
     {"255 255 255", "56 56 56", "99 99 99", "128 128 128", "161 161 161", "192 192 192",
      "222 222 222"}},
    {"IMGCOLLAPSED",
     {"1111111111111111", "1111111111111111", "1122222111111111", "1257775211111111",
      "1277777722222211", "1255555555555523", "1257777777777423", "1257777777777423",
      "1257777777777423", "1257777777777423", "1257777777777423", "1257777777777423",
      "1244444444444423", "1222222222222223", "1133333333333333", "1111111111111111"},
     {"255 255 255", "156 156 0", "0 0 0", "206 206 99", "255 255 206", "255 206 156",
      "255 255 156", "247 247 247"}},
    {"IMGEXPANDED",
     {"1111111111111111", "1111111111111111", "1122222111111111", "1235553211111111",
      "1233333322222111", "1232222222222224", "1226333333333324", "1226333333333341",
      "1263333333333341", "1263333333333411", "1263333333333411", "1633333333334111",
      "1633333333334111", "2444444444444111", "1111111111111111", "1111111111111111"},
     {"255 255 255", "156 156 0", "255 255 156", "0 0 0", "255 206 156", "206 206 99"}},
    {"IMGBLANK",
     {ZAN_TREE_SHEET_TOP, "1126666666662311", "1126666666662311", "1126666666662311",
      "1126666666662311", "1126666666662311", "1126666666662311", "1126666666662311",
      ZAN_TREE_SHEET_BOTTOM},
     {}},
    {"IMGPAPER",
     {ZAN_TREE_SHEET_TOP, "1126444444462311", "1126666666662311", "1126444444462311",
      "1126666666662311", "1126444444462311", "1126666666662311", "1126444444462311",
      ZAN_TREE_SHEET_BOTTOM},
     {}},
};

// The images last built; a handle name that leads elsewhere (the toolkit was opened anew, or
// the name was given to another image) gets a new one.
ZanElement *zan_tree_built[5];

ZanElement *zan_tree_default_image_build(const ZanTreeDefaultImage &look) {
    // Each digit becomes its palette index, row-major: pixel (x, y) lands at y * 16 + x.
    unsigned char pixels[256];
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) pixels[y * 16 + x] = (unsigned char)(look.rows[y][x] - '0');
    ZanElement *image = zan_image_new(16, 16, pixels);
    if (!image) return nullptr;
    // Palette attributes "1" onward are stored until the first NULL entry or the ninth; name has
    // room for the longest, "9".
    const char *const *palette = look.palette[0] ? look.palette : zan_tree_sheet_palette;
    for (int i = 0; i < 9 && palette[i]; i++) {
        char name[4];
        snprintf(name, sizeof name, "%d", i + 1);
        zan_attr_store(image, name, palette[i]);
    }
    return image;
}

} // namespace

void zan_tree_default_images_register() {
    for (size_t i = 0; i < sizeof zan_tree_default_images / sizeof *zan_tree_default_images;
         i++) {
        const ZanTreeDefaultImage &look = zan_tree_default_images[i];
        // A slot is rebuilt when it is empty or its handle name no longer leads to it; a failed
        // build leaves the handle name as it was.
        if (!zan_tree_built[i] || zan_handle_get(look.handle) != zan_tree_built[i])
            zan_tree_built[i] = zan_tree_default_image_build(look);
        if (zan_tree_built[i]) zan_handle_set(look.handle, zan_tree_built[i]);
    }
}
