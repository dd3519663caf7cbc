// The get-colour dialog: its layout, the fields, browser and swatch kept in agreement, and the
// modal call.
#include "zan/controls/zan_getcolor.h"

#include "zan/controls/zan_colorbrowser.h"
#include "zan/controls/zan_ctl_class.h"
#include "zan/controls/zan_hls.h"
#include "zan/controls/zan_mask_ctl.h"
#include "zan/win/zan_win_show.h"
#include "zan/zan.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <new>

// The attribute on the dialog's top box that holds the context pointer; each callback recovers the
// context through it.
static const char zan_gc_context_name[] = "_zan_getcolor_context_";

namespace {

// The dialog, built at the first call, and the swatch's palette: its mode and the colours the
// colour browser reserved in it.
struct ZanGcState {
    ZanElement *dialog;
    // 1 while the swatch is drawn through the dither palette on a display with 15 colour planes or
    // fewer, and 0 while it is drawn as direct RGB.
    int palette_mode;
    const GvColor *palette;
    int palette_size;
    // Decoded once at open from the dither's reserved colours; an entry with no reserved colour is
    // black. Entries 1 and 2 form the swatch's bevel.
    unsigned char reserved[3][3]; // background, light, dark
};
// One dialog and one palette state for the whole program; zan_color_get reuses the dialog from
// call to call.
ZanGcState zan_gc;

struct ZanGcLabel {
    const char *key, *portuguese, *english;
};
// zan_getcolor_label picks the English text or the Portuguese one by the toolkit's language.
const ZanGcLabel zan_gc_labels[] = {
    {"red", "Verm", "Red"},          {"green", "Verde", "Green"}, {"blue", "Azul", "Blue"},
    {"hue", "Matiz", "Hue"},         {"lum", "Lum", "Lum"},       {"ok", "Ok", "Ok"},
    {"sat", "Sat", "Sat"},           {"cancel", "Cancelar", "Cancel"},
    {"colorsel", "Sele\xe7\xe3o de cor", "Color selection"},
};

// The masks of the fields: 0 to 255, 0 to 359, and 0 to 1 with up to two decimals (the dialog
// itself writes "1.00", so a field it filled can still be edited).
const char zan_gc_mask_byte[] = "/d|/d/d|1/d/d|2(0|1|2|3|4)/d|25(0|1|2|3|4|5)";
// Accepts 0 to 359 only, e.g. "359" but not "360".
const char zan_gc_mask_hue[] = "/d|/d/d|(1|2)/d/d|3(0|1|2|3|4|5)/d";
const char zan_gc_mask_unit[] = "0|(0/./d)|(0/./d/d)|1|(1/.0)|(1/.00)";

void zan_gc_palette_init() {
    // Keeps the dither's own palette pointer, not a copy, so a later zan_dither_cube_select is
    // reflected here.
    zan_dither_palette_get(&zan_gc.palette, &zan_gc.palette_size);
    const GvColor *first;
    int count;
    zan_dither_reserved_get(&first, &count);
    for (int i = 0; i < 3; i++) {
        GvColor color = i < count ? first[i] : 0;
        gv_color_decode(color, &zan_gc.reserved[i][0], &zan_gc.reserved[i][1],
                        &zan_gc.reserved[i][2]);
    }
}

// Fills each plane with the colour, then the frame. The bottom row and left column are dark and
// the right column light, and the top row is written last, so the top-left corner is light and the
// bottom-right corner light. The index plane is computed only in palette mode.
void zan_gc_swatch_render(ZanGetColorContext *c) {
    const int w = ZAN_GC_SWATCH_W, h = ZAN_GC_SWATCH_H;
    const unsigned char color[3] = {c->red, c->green, c->blue};
    const unsigned char *light = zan_gc.reserved[1], *dark = zan_gc.reserved[2];
    for (int plane = 0; plane < 3; plane++) {
        unsigned char *p = c->swatch_image[plane];
        memset(p, color[plane], sizeof c->swatch_image[plane]);
        memset(p + (h - 1) * w, dark[plane], w);
        for (int row = 0; row < h; row++) {
            p[row * w] = dark[plane];
            p[row * w + w - 1] = light[plane];
        }
        memset(p, light[plane], w);
    }
    if (zan_gc.palette_mode)
        zan_dither_to_palette(w, h, c->swatch_image[0], c->swatch_image[1], c->swatch_image[2],
                              c->swatch_image[3]);
}

void zan_gc_swatch_draw(ZanGetColorContext *c) {
    const int w = ZAN_GC_SWATCH_W, h = ZAN_GC_SWATCH_H;
    // The index plane is only valid once palette mode has rendered it, which the repaint callback
    // makes sure of.
    if (zan_gc.palette_mode)
        gv_image_map_put(w, h, c->swatch_image[3], zan_gc.palette, 0, 0, w, h);
    else
        gv_image_rgb_put(w, h, c->swatch_image[0], c->swatch_image[1], c->swatch_image[2], 0, 0,
                         w, h);
}

int zan_gc_swatch_repaint_cb(ZanElement *element, float, float) {
    ZanGetColorContext *c = zan_getcolor_context_get(element);
    if (!c || !c->swatch_canvas) return ZAN_CB_DEFAULT;
    // The active canvas is saved and put back afterwards, so repainting the swatch from another
    // callback does not redirect the caller's drawing.
    GvCanvasHandle kept = gv_canvas_active_get();
    gv_canvas_activate(c->swatch_canvas);
    if (gv_color_planes_get() > 15) {
        zan_gc.palette_mode = 0;
    } else {
        gv_palette_set(zan_gc.palette_size, zan_gc.palette, 1);
        // On entering palette mode the index plane is made now, because renders made in RGB mode
        // skipped it. The RGB planes are never changed by the dithering, so going back to RGB
        // needs no new render.
        if (!zan_gc.palette_mode) {
            zan_gc.palette_mode = 1;
            zan_gc_swatch_render(c);
        }
    }
    gv_combine_mode_set(GV_COMBINE_REPLACE);
    zan_gc_swatch_draw(c);
    if (kept && kept != c->swatch_canvas) gv_canvas_activate(kept);
    return ZAN_CB_DEFAULT;
}

void zan_gc_swatch_update(ZanGetColorContext *c) {
    zan_gc_swatch_render(c);
    // Repaints at once instead of waiting for an ACTION, so the swatch follows every change.
    zan_gc_swatch_repaint_cb(c->swatch, 0, 0);
}

int zan_gc_swatch_map_cb(ZanElement *element) {
    ZanGetColorContext *c = zan_getcolor_context_get(element);
    // The drawing canvas is made once; until then a repaint does nothing.
    if (c && !c->swatch_canvas) c->swatch_canvas = gv_canvas_create(gv_zan_driver_get(), element);
    return ZAN_CB_DEFAULT;
}

// A field is rewritten only when its value differs, so that one being edited is left alone.
void zan_gc_int_write(ZanGetColorContext *c, ZanElement *field, int value) {
    // Comparing the numbers, not the text, leaves a field alone when its value already matches.
    if (zan_attr_int_get(field, "VALUE") == value) return;
    snprintf(c->text, sizeof c->text, "%d", value);
    zan_attr_store(field, "VALUE", c->text);
}

void zan_gc_unit_write(ZanGetColorContext *c, ZanElement *field, float value) {
    // Written with two decimals, e.g. 0.5 as "0.50", which the unit mask accepts.
    if ((float)zan_attr_float_get(field, "VALUE") == value) return;
    snprintf(c->text, sizeof c->text, "%3.2f", value);
    zan_attr_store(field, "VALUE", c->text);
}

void zan_gc_rgb_fields_write(ZanGetColorContext *c) {
    zan_gc_int_write(c, c->red_text, c->red);
    zan_gc_int_write(c, c->green_text, c->green);
    zan_gc_int_write(c, c->blue_text, c->blue);
}

void zan_gc_hls_fields_write(ZanGetColorContext *c) {
    // The hue is truncated, e.g. 212.7 shows as "212".
    zan_gc_int_write(c, c->hue_text, (int)c->hue);
    zan_gc_unit_write(c, c->lum_text, c->lightness);
    zan_gc_unit_write(c, c->sat_text, c->saturation);
}

void zan_gc_browser_set(ZanGetColorContext *c) {
    // Each byte fills three columns, e.g. 12, 255, 0 gives " 12 255   0".
    snprintf(c->text, sizeof c->text, "%3d %3d %3d", c->red, c->green, c->blue);
    zan_attr_store(c->browser, "RGB", c->text);
}

void zan_gc_bytes_store(ZanGetColorContext *c, unsigned char r, unsigned char g,
                        unsigned char b) {
    c->red = r;
    c->green = g;
    c->blue = b;
    // The HLS values are always derived from the bytes, so the two stay in agreement.
    zan_bytes_to_hls(r, g, b, &c->hue, &c->lightness, &c->saturation);
}

int zan_gc_rgb_k_cr(ZanElement *element) {
    ZanGetColorContext *c = zan_getcolor_context_get(element);
    if (!c) return ZAN_CB_DEFAULT;
    auto byte = [](ZanElement *field) {
        // The masks already limit the text; the clamp also covers any value still outside 0 to
        // 255.
        return (unsigned char)std::clamp(zan_attr_int_get(field, "VALUE"), 0, 255);
    };
    zan_gc_bytes_store(c, byte(c->red_text), byte(c->green_text), byte(c->blue_text));
    zan_gc_swatch_update(c);
    // A clamped value is written back, so that the field shows the colour taken.
    zan_gc_rgb_fields_write(c);
    zan_gc_hls_fields_write(c);
    zan_gc_browser_set(c);
    return ZAN_CB_DEFAULT;
}

int zan_gc_hls_k_cr(ZanElement *element) {
    ZanGetColorContext *c = zan_getcolor_context_get(element);
    if (!c) return ZAN_CB_DEFAULT;
    // The masks keep the hue within 0 to 359 and the other two within 0 to 1. The HLS fields are
    // not rewritten, so the text just entered stays as typed.
    c->hue = (float)zan_attr_float_get(c->hue_text, "VALUE");
    c->lightness = (float)zan_attr_float_get(c->lum_text, "VALUE");
    c->saturation = (float)zan_attr_float_get(c->sat_text, "VALUE");
    unsigned char rgb[3];
    zan_hls_to_bytes(c->hue, c->lightness, c->saturation, rgb);
    c->red = rgb[0];
    c->green = rgb[1];
    c->blue = rgb[2];
    zan_gc_swatch_update(c);
    zan_gc_rgb_fields_write(c);
    zan_gc_browser_set(c);
    return ZAN_CB_DEFAULT;
}

// The browser's DRAG_CB and CHANGE_CB.
int zan_gc_browser_cb(ZanElement *element, unsigned char r, unsigned char g, unsigned char b) {
    // The browser hands over bytes, so both sets of fields are rewritten from them; the browser
    // itself is not set back.
    ZanGetColorContext *c = zan_getcolor_context_get(element);
    if (!c) return ZAN_CB_DEFAULT;
    zan_gc_bytes_store(c, r, g, b);
    zan_gc_rgb_fields_write(c);
    zan_gc_hls_fields_write(c);
    zan_gc_swatch_update(c);
    return ZAN_CB_DEFAULT;
}

int zan_gc_ok_cb(ZanElement *element) {
    // result is read by zan_color_get after the popup returns; ZAN_CB_CLOSE ends the popup.
    if (ZanGetColorContext *c = zan_getcolor_context_get(element)) c->result = 1;
    return ZAN_CB_CLOSE;
}

int zan_gc_cancel_cb(ZanElement *element) {
    if (ZanGetColorContext *c = zan_getcolor_context_get(element)) c->result = 0;
    return ZAN_CB_CLOSE;
}

// A fill with no SIZE keeps the toolkit's default.
ZanElement *zan_gc_fill(const char *size) {
    ZanElement *fill = zan_fill_new();
    if (size) zan_attr_set(fill, "SIZE", size);
    return fill;
}

// A labelled field with its mask; the field goes to *field.
ZanElement *zan_gc_row(const char *key, bool rgb, const char *mask, ZanElement **field) {
    // Every label gets the same width, 28, so the fields of the two columns line up.
    ZanElement *label = zan_label_new(zan_getcolor_label(key));
    zan_attr_set(label, "SIZE", "28");
    // The field's value is taken by the RGB or HLS handler on Enter and also when focus leaves, so
    // clicking elsewhere applies it too.
    ZanElement *text = zan_text_new("do_nothing");
    zan_attr_list_set(text, rgb ? "SIZE = 34x12,K_CR = zan_rgb_k_cr,KILLFOCUS_CB = zan_rgb_k_cr,"
                                  "K_ANY = do_nothing"
                                : "SIZE = 34x12,K_CR = zan_hls_k_cr,KILLFOCUS_CB = zan_hls_k_cr,"
                                  "K_ANY = do_nothing");
    // The toolkit names Enter's code 13 "K_cM": without it Enter would confirm the dialog
    // before the field's value was taken.
    zan_attr_set(text, "K_cM", rgb ? "zan_rgb_k_cr" : "zan_hls_k_cr");
    // Restricts typing to the row's mask: bytes, degrees or unit values.
    zan_mask_set(text, mask, 0, 0);
    *field = text;
    ZanElement *row = zan_hbox_new(label, text, nullptr);
    zan_attr_set(row, "ALIGNMENT", "ACENTER");
    return row;
}

ZanElement *zan_gc_button(const char *key, const char *action, const char *handle) {
    ZanElement *button = zan_button_new(zan_getcolor_label(key), action);
    zan_attr_set(button, "SIZE", "45");
    // These handle names are the ones the dialog names in DEFAULTENTER and DEFAULTESC.
    zan_handle_set(handle, button);
    return button;
}

ZanElement *zan_gc_layout(ZanGetColorContext *c) {
    c->browser = zan_colorbrowser_new();
    // The browser's class may be missing; the whole layout then fails and the dialog is not built.
    if (!c->browser) return nullptr;
    zan_attr_list_set(c->browser, "CHANGE_CB = zan_hls_change_cb,DRAG_CB = zan_hls_drag_cb");
    ZanElement *rgb = zan_vbox_new(
        zan_gc_row("red", true, zan_gc_mask_byte, &c->red_text), zan_gc_fill("2"),
        zan_gc_row("green", true, zan_gc_mask_byte, &c->green_text), zan_gc_fill("2"),
        zan_gc_row("blue", true, zan_gc_mask_byte, &c->blue_text), nullptr);
    ZanElement *hls = zan_vbox_new(
        zan_gc_row("hue", false, zan_gc_mask_hue, &c->hue_text), zan_gc_fill("2"),
        zan_gc_row("lum", false, zan_gc_mask_unit, &c->lum_text), zan_gc_fill("2"),
        zan_gc_row("sat", false, zan_gc_mask_unit, &c->sat_text), nullptr);
    // The swatch's repaint and map handlers are named here and bound through the callback table
    // registered at open.
    c->swatch = zan_canvas_new("zan_c_repaint_cb");
    char attributes[128];
    snprintf(attributes, sizeof attributes,
             "RASTERSIZE=%dx%d,BORDER = NO,EXPAND = NO,MAP_CB = zan_c_map_cb", ZAN_GC_SWATCH_W,
             ZAN_GC_SWATCH_H);
    zan_attr_list_set(c->swatch, attributes);
    ZanElement *right = zan_vbox_new(
        zan_hbox_new(rgb, zan_gc_fill("8"), hls, zan_gc_fill("5"), nullptr), zan_gc_fill(nullptr),
        zan_hbox_new(zan_gc_fill(nullptr), c->swatch, zan_gc_fill(nullptr), nullptr),
        zan_gc_fill(nullptr),
        zan_hbox_new(zan_gc_fill(nullptr),
                     zan_gc_button("ok", "zan_hls_ok_cb", "ZanGetColorOkButton"), zan_gc_fill("5"),
                     zan_gc_button("cancel", "zan_hls_cancel_cb", "ZanGetColorCancelButton"),
                     zan_gc_fill(nullptr), nullptr),
        nullptr);
    ZanElement *main = zan_hbox_new(zan_gc_fill("5"), c->browser, zan_gc_fill("10"), right, nullptr);
    return zan_vbox_new(zan_gc_fill("5"), main, zan_gc_fill("5"), nullptr);
}

// The context and the dialog around its layout, mapped; false when either cannot be made.
bool zan_gc_build() {
    // Zero-initialised, so all element pointers, the canvas and result start as NULL or 0 until
    // the layout fills them.
    auto *c = new (std::nothrow) ZanGetColorContext{};
    if (!c) return false;
    // zan_getcolor_context_get accepts a pointer only when it carries this tag.
    c->tag = ZAN_GC_TAG;
    ZanElement *top = zan_gc_layout(c);
    ZanElement *dialog = top ? zan_dialog_new(top) : nullptr;
    if (!dialog) {
        if (top) zan_element_destroy(top);
        delete c;
        return false;
    }
    // Stored on the top box, from which the callbacks recover the context through their own
    // element.
    zan_env_set(top, zan_gc_context_name, zan_pointer_value(c));
    zan_attr_set(dialog, "TITLE", zan_getcolor_label("colorsel"));
    zan_attr_set(dialog, "RESIZE", "NO");
    zan_attr_set(dialog, "MAXBOX", "NO");
    zan_attr_set(dialog, "DEFAULTENTER", "ZanGetColorOkButton");
    zan_attr_set(dialog, "DEFAULTESC", "ZanGetColorCancelButton");
    // When the application has set PARENTDIALOG globally, the dialog is tied to that parent.
    if (const char *parent = zan_global_get("PARENTDIALOG"))
        zan_attr_store(dialog, "PARENTDIALOG", parent);
    zan_element_map(dialog);
    zan_gc.dialog = dialog;
    return true;
}

ZanGetColorContext *zan_gc_context() {
    // The dialog's first child is the top box that holds the context pointer.
    return zan_gc.dialog ? zan_getcolor_context_get(zan_gc.dialog->first_child) : nullptr;
}

// Named by the dialog's elements as it is built.
const ZanCtlCallback zan_gc_callbacks[] = {
    {nullptr, "zan_hls_k_cr", zan_ctl_callback<zan_gc_hls_k_cr>()},
    {nullptr, "zan_rgb_k_cr", zan_ctl_callback<zan_gc_rgb_k_cr>()},
    {nullptr, "zan_hls_drag_cb", zan_ctl_callback<zan_gc_browser_cb>()},
    {nullptr, "zan_hls_change_cb", zan_ctl_callback<zan_gc_browser_cb>()},
    {nullptr, "zan_c_repaint_cb", zan_ctl_callback<zan_gc_swatch_repaint_cb>()},
    {nullptr, "zan_c_map_cb", zan_ctl_callback<zan_gc_swatch_map_cb>()},
    {nullptr, "zan_hls_ok_cb", zan_ctl_callback<zan_gc_ok_cb>()},
    {nullptr, "zan_hls_cancel_cb", zan_ctl_callback<zan_gc_cancel_cb>()},
};

}  // namespace

ZanGetColorContext *zan_getcolor_context_get(ZanElement *element) {
    // A pointer not carrying the tag, or no pointer at all, gives NULL.
    auto *c = zan_pointer_attr<ZanGetColorContext *>(zan_env_get(element, zan_gc_context_name));
    return c && c->tag == ZAN_GC_TAG ? c : nullptr;
}

const char *zan_getcolor_label(const char *key) {
    if (!key) return nullptr;
    // Only the exact language "ENGLISH" gives English labels; any other language gives Portuguese.
    // An unknown key gives NULL.
    bool english = strcmp(zan_language_get(), "ENGLISH") == 0;
    for (const ZanGcLabel &label : zan_gc_labels)
        if (strcmp(label.key, key) == 0) return english ? label.english : label.portuguese;
    return nullptr;
}

void zan_getcolor_open() {
    // Needed before the first zan_color_get. The reserved colours are read now, so ones the dither
    // reserves later do not reach the swatch.
    zan_colorbrowser_class_open();
    zan_mask_open();
    zan_gc_palette_init();
    zan_ctl_callbacks_set(nullptr, zan_gc_callbacks);
}

void zan_getcolor_close() {
    // The canvas is killed and the dialog destroyed before the context they point into is deleted.
    // The dialog pointer is cleared in every case, so the next zan_color_get builds a new dialog.
    ZanGetColorContext *c = zan_gc_context();
    if (c) {
        if (c->swatch_canvas) gv_canvas_kill(c->swatch_canvas);
        zan_element_destroy(zan_gc.dialog);
        delete c;
    }
    zan_gc.dialog = nullptr;
}

// Returns 1 after OK, with the three bytes replaced by the chosen colour. Returns 0 after Cancel,
// on NULL pointers or when the dialog cannot be built, leaving the bytes unchanged.
int zan_color_get(int x, int y, unsigned char *red, unsigned char *green, unsigned char *blue) {
    if (!red || !green || !blue) return 0;
    if (!zan_gc.dialog && !zan_gc_build()) return 0;
    ZanGetColorContext *c = zan_gc_context();
    if (!c) return 0;
    zan_gc_bytes_store(c, *red, *green, *blue);
    zan_gc_browser_set(c);
    // Every field is first set to zero so text left from an earlier call is replaced. The writes
    // below then change only fields whose value differs; a red of 0, for example, keeps the "0"
    // just set.
    zan_attr_set(c->hue_text, "VALUE", "0");
    zan_attr_set(c->lum_text, "VALUE", "0.0");
    zan_attr_set(c->sat_text, "VALUE", "0.0");
    for (ZanElement *field : {c->red_text, c->green_text, c->blue_text})
        zan_attr_set(field, "VALUE", "0");
    zan_gc_hls_fields_write(c);
    zan_gc_rgb_fields_write(c);
    // Only the images are made here; the swatch is drawn by its repaint callback once the popup
    // shows it.
    zan_gc_swatch_render(c);
    c->result = 0;
    // Blocks until OK or Cancel closes the dialog, which sets result.
    zan_element_popup(zan_gc.dialog, x, y);
    if (c->result == 1) {
        *red = c->red;
        *green = c->green;
        *blue = c->blue;
    }
    return c->result;
}
