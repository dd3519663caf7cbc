// The colour browser's class: creation, attributes, drawing and input.
#include "zan/controls/zan_colorbrowser.h"

#include "zan/controls/zan_ctl_class.h"
#include "zan/controls/zan_hls.h"
#include "zan/win/zan_win_show.h"
#include "zan/zan_attr.h"
#include "zan/zan_attr_list.h"
#include "zan/zan_class.h"
#include "zan/zan_core.h"
#include "zan/zan_element.h"
#include "zan/zan_registry.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <new>

// Key under which each element's context is stored and found again.
static const char zan_cb_context_name[] = "_zan_colorbrowser_context_";

// Key codes that the K_ANY handler acts on; every other key returns the default.
enum { ZAN_CB_K_UP = 328, ZAN_CB_K_LEFT = 331, ZAN_CB_K_RIGHT = 333, ZAN_CB_K_DOWN = 336 };

// Shared by every colour browser: the frame colours, the ring and the palette mode.
namespace {
// opened keeps palette and ring setup to once per process; ring holds the canvas image as red,
// green, blue and palette-index planes.
struct ZanCbClass {
    int opened;
    ZanColorFrame frame;
    int palette_mode; // the images are drawn as palette indices
    unsigned char ring[4][ZAN_CB_SIZE * ZAN_CB_SIZE];
};
ZanCbClass zan_cb_class;

// Null when the element has no such record; each handler then returns the default without drawing.
ZanColorBrowserContext *zan_cb_context(ZanElement *element) {
    return zan_ctl_record_get<ZanColorBrowserContext>(element, zan_cb_context_name);
}

// The first three ring planes as a fixed pointer array, the form zan_colorbrowser_color_set takes.
const unsigned char *const *zan_cb_ring_planes() {
    static const unsigned char *const planes[3] = {zan_cb_class.ring[0], zan_cb_class.ring[1],
                                                   zan_cb_class.ring[2]};
    return planes;
}

// Draws w x h planes (red, green, blue, index) at (x, y) by the palette mode.
void zan_cb_planes_draw(int size, const unsigned char *r, const unsigned char *g,
                        const unsigned char *b, const unsigned char *index, int x, int y) {
    // REPLACE makes the image overwrite the canvas instead of combining with it.
    gv_combine_mode_set(GV_COMBINE_REPLACE);
    // In palette mode only the index plane is drawn, through the dither palette; otherwise the
    // three colour planes are.
    if (zan_cb_class.palette_mode) {
        const GvColor *palette;
        int count;
        zan_dither_palette_get(&palette, &count);
        gv_image_map_put(size, size, index, palette, x, y, size, size);
    } else {
        gv_image_rgb_put(size, size, r, g, b, x, y, size, size);
    }
}

void zan_cb_triangle_image_draw(ZanColorBrowserContext *c) {
    zan_cb_planes_draw(ZAN_CB_TRI_SIZE, c->triangle[0], c->triangle[1], c->triangle[2],
                       c->triangle[3], ZAN_CB_TRI_X, ZAN_CB_TRI_Y);
}

// A mark drawn again erases it (not-xor).
void zan_cb_mark_draw(int x, int y) {
    // NOT_XOR with colour 0 inverts the pixels under the 6 x 6 full-circle sector, so the second
    // draw restores them.
    gv_combine_mode_set(GV_COMBINE_NOT_XOR);
    gv_fg_color_set(0);
    gv_sector_fill(x, y, 6, 6, 0, 360);
}
void zan_cb_ring_mark(ZanColorBrowserContext *c) { zan_cb_mark_draw(c->ring_x, c->ring_y); }
void zan_cb_tri_mark(ZanColorBrowserContext *c) { zan_cb_mark_draw(c->tri_x, c->tri_y); }

// Both marks off, then (after place, which may move them and change the image) the triangle
// image and both marks.
template <class Place>
void zan_cb_triangle_redraw(ZanColorBrowserContext *c, Place place) {
    // The ring mark is toggled too because the triangle image covers part of the ring. Marks go
    // off before place moves them and the image is drawn. Without that, the next toggle would
    // invert pixels the image already replaced.
    zan_cb_tri_mark(c);
    zan_cb_ring_mark(c);
    place();
    zan_cb_triangle_image_draw(c);
    zan_cb_ring_mark(c);
    zan_cb_tri_mark(c);
}
void zan_cb_triangle_redraw(ZanColorBrowserContext *c) {
    zan_cb_triangle_redraw(c, [] {});
}

// The index plane is redone only in palette mode, the only mode that draws it.
void zan_cb_triangle_render(ZanColorBrowserContext *c) {
    const int n = ZAN_CB_TRI_SIZE;
    zan_colorbrowser_triangle_fill(n, n, c->hue, zan_cb_class.frame, c->triangle[0],
                                   c->triangle[1], c->triangle[2]);
    if (zan_cb_class.palette_mode)
        zan_dither_to_palette(n, n, c->triangle[0], c->triangle[1], c->triangle[2], c->triangle[3]);
}

void zan_cb_notify(ZanColorBrowserContext *c, const char *attribute) {
    // The attribute names the function to call; the context's red, green and blue are passed.
    zan_ctl_call<ZanColorBrowserFn>(c->element, attribute, c->red, c->green, c->blue);
}

// Runs draw with the element's drawing canvas active, then restores the one active before.
template <class Draw>
int zan_cb_with_canvas(ZanElement *element, Draw draw) {
    ZanColorBrowserContext *c = zan_cb_context(element);
    // Before MAP_CB has made the canvas, nothing is drawn.
    if (!c || !c->canvas) return ZAN_CB_DEFAULT;
    c->saved_canvas = gv_canvas_active_get();
    gv_canvas_activate(c->canvas);
    draw(c);
    // The earlier canvas is restored only when there was one and it differs.
    if (c->saved_canvas && c->saved_canvas != c->canvas) gv_canvas_activate(c->saved_canvas);
    c->saved_canvas = nullptr;
    return ZAN_CB_DEFAULT;
}

// A pick on the ring or in the triangle: its mark follows, the colour is recomputed and the
// callback is told.
void zan_cb_pick(ZanColorBrowserContext *c, void (*mark)(ZanColorBrowserContext *),
                 void (*pick)(ZanColorBrowserContext *, int, int), int x, int y,
                 const char *callback) {
    // The mark goes off at its old place, the pick moves it, and it comes back on at the new
    // place.
    mark(c);
    pick(c, x, y);
    mark(c);
    zan_colorbrowser_rgb_update(c);
    zan_cb_notify(c, callback);
}

// A ring pick also gives the triangle the new hue.
void zan_cb_ring_step(ZanColorBrowserContext *c, int x, int y, const char *callback) {
    zan_cb_pick(c, zan_cb_ring_mark, zan_colorbrowser_ring_pick, x, y, callback);
    // A new hue changes the whole triangle, so it is rendered again and redrawn with the marks
    // toggled around it.
    zan_cb_triangle_render(c);
    zan_cb_triangle_redraw(c);
}

void zan_cb_triangle_step(ZanColorBrowserContext *c, int x, int y, const char *callback) {
    zan_cb_pick(c, zan_cb_tri_mark, zan_colorbrowser_triangle_pick, x, y, callback);
}

bool zan_cb_on_ring(int x, int y) {
    // Squared distance from (90, 90); the ring lies strictly between radius 72 (5184) and 90
    // (8100). E.g. (170, 90) gives 6400, on the ring.
    int d2 = (x - 90) * (x - 90) + (y - 90) * (y - 90);
    return 5184 < d2 && d2 < 8100;
}
// Bounded by x > 46 and the lines x < 342 - 2y and x < 2y - 14. E.g. (90, 90): 90 < 162 and 90 <
// 166, so inside.
bool zan_cb_in_triangle_area(int x, int y) { return x > 46 && x < 342 - 2 * y && x < 2 * y - 14; }

int zan_cb_button_cb(ZanElement *element, int button, int pressed, int x, int y, const char *) {
    // Only button '1'. A press just starts a drag, the ring winning when both tests hold; the pick
    // happens on release, at the release point, reporting "CHANGE_CB".
    if (button != '1') return ZAN_CB_DEFAULT;
    return zan_cb_with_canvas(element, [&](ZanColorBrowserContext *c) {
        // Turns y into the upward count that the ring and triangle tests use.
        gv_y_convert(&y);
        if (pressed) {
            if (zan_cb_on_ring(x, y) && !c->ring_drag) c->ring_drag = 1;
            else if (zan_cb_in_triangle_area(x, y) && !c->triangle_drag) c->triangle_drag = 1;
        } else if (c->ring_drag) {
            zan_cb_ring_step(c, x, y, "CHANGE_CB");
            c->ring_drag = 0;
        } else if (c->triangle_drag) {
            zan_cb_triangle_step(c, x, y, "CHANGE_CB");
            c->triangle_drag = 0;
        }
    });
}

int zan_cb_motion_cb(ZanElement *element, int x, int y, const char *) {
    return zan_cb_with_canvas(element, [&](ZanColorBrowserContext *c) {
        gv_y_convert(&y);
        // Motion picks only during a drag, reporting each step with "DRAG_CB".
        if (c->ring_drag) zan_cb_ring_step(c, x, y, "DRAG_CB");
        else if (c->triangle_drag) zan_cb_triangle_step(c, x, y, "DRAG_CB");
    });
}

int zan_cb_k_any(ZanElement *element, int key) {
    int dx = 0, dy = 0;
    switch (key) {
    case ZAN_CB_K_UP: dy = 1; break;
    case ZAN_CB_K_DOWN: dy = -1; break;
    case ZAN_CB_K_LEFT: dx = -1; break;
    case ZAN_CB_K_RIGHT: dx = 1; break;
    default: return ZAN_CB_DEFAULT;
    }
    return zan_cb_with_canvas(element, [&](ZanColorBrowserContext *c) {
        // An arrow moves the triangle mark one pixel, up being +y, and the pick clamps it into the
        // triangle.
        zan_cb_triangle_step(c, c->tri_x + dx, c->tri_y + dy, "CHANGE_CB");
    });
}

int zan_cb_repaint_cb(ZanElement *element, float, float) {
    return zan_cb_with_canvas(element, [&](ZanColorBrowserContext *c) {
        // More than 15 planes draws direct colour. Otherwise the dither palette is loaded on each
        // repaint. On the switch into palette mode the triangle's index plane is built, while the
        // ring's was built at class open.
        if (gv_color_planes_get() > 15) {
            zan_cb_class.palette_mode = 0;
        } else {
            const GvColor *palette;
            int count;
            zan_dither_palette_get(&palette, &count);
            gv_palette_set(count, palette, 1);
            if (!zan_cb_class.palette_mode) {
                zan_cb_class.palette_mode = 1;
                const int n = ZAN_CB_TRI_SIZE;
                zan_dither_to_palette(n, n, c->triangle[0], c->triangle[1], c->triangle[2],
                                      c->triangle[3]);
            }
        }
        gv_bg_color_set(zan_cb_class.frame.background);
        gv_canvas_clear();
        const unsigned char(*ring)[ZAN_CB_SIZE * ZAN_CB_SIZE] = zan_cb_class.ring;
        zan_cb_planes_draw(ZAN_CB_SIZE, ring[0], ring[1], ring[2], ring[3], 0, 0);
        zan_cb_ring_mark(c);
        zan_cb_tri_mark(c);
        // The marks were just drawn on, so this toggles them off, draws the triangle and brings
        // them back on.
        zan_cb_triangle_redraw(c);
    });
}

int zan_cb_map_cb(ZanElement *element) {
    ZanColorBrowserContext *c = zan_cb_context(element);
    // The canvas is made once, when the element is first mapped; zan_cb_destroy kills it.
    if (c && !c->canvas) c->canvas = gv_canvas_create(gv_zan_driver_get(), element);
    return ZAN_CB_DEFAULT;
}

void zan_cb_color_set(ZanColorBrowserContext *c, int red, int green, int blue) {
    // Values outside 0..255 are clamped, e.g. "300 -5 128" gives 255 0 128.
    auto byte = [](int v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); };
    zan_colorbrowser_color_set(c, byte(red), byte(green), byte(blue), zan_cb_ring_planes(),
                               zan_cb_class.frame, zan_cb_class.palette_mode != 0);
}

int zan_cb_setattr(ZanElement *element, const char *name, const char *value) {
    ZanColorBrowserContext *c = zan_cb_context(element);
    if (!c || strcmp(name, "RGB") != 0) return zan_base_setattr(element, name, value);
    int r, g, b;
    // Text without three numbers leaves the colour unchanged.
    if (!value || sscanf(value, "%d %d %d", &r, &g, &b) != 3) return 0;
    // Without a canvas only the stored state changes; the first repaint draws it.
    if (!c->canvas) {
        zan_cb_color_set(c, r, g, b);
        return 0;
    }
    zan_cb_with_canvas(element, [&](ZanColorBrowserContext *) {
        // The marks go before the new triangle covers them, and come back at their new places.
        zan_cb_triangle_redraw(c, [&] { zan_cb_color_set(c, r, g, b); });
    });
    return 0;
}

const char *zan_cb_getattr(ZanElement *element, const char *name) {
    ZanColorBrowserContext *c = zan_cb_context(element);
    if (!c || strcmp(name, "RGB") != 0) return zan_base_getattr(element, name);
    // A static buffer, so the next RGB read of any colour browser overwrites it; "255 255 255"
    // needs 12 bytes of the 16.
    static char text[16];
    snprintf(text, sizeof text, "%d %d %d", c->red, c->green, c->blue);
    return text;
}

int zan_cb_destroy(ZanElement *element) {
    return zan_ctl_record_destroy<ZanColorBrowserContext>(
        element, zan_cb_context_name, [](ZanColorBrowserContext *c) {
            // The canvas is killed before the record goes.
            if (c->canvas) gv_canvas_kill(c->canvas);
        });
}

// "ACTION" names the first when the canvas is made.
const ZanCtlCallback zan_cb_callbacks[] = {
    {nullptr, "zan_hls_repaint_cb", zan_ctl_callback<zan_cb_repaint_cb>()},
    {"MAP_CB", "zan_hls_map_cb", zan_ctl_callback<zan_cb_map_cb>()},
    {"BUTTON_CB", "zan_hls_button_cb", zan_ctl_callback<zan_cb_button_cb>()},
    {"MOTION_CB", "zan_hls_motion_cb", zan_ctl_callback<zan_cb_motion_cb>()},
    {"K_ANY", "zan_hls_k_any", zan_ctl_callback<zan_cb_k_any>()},
};

// The element is a fixed-size canvas carrying the context that zan_ctl_canvas_new fills into c; it
// starts red.
ZanElement *zan_cb_create(ZanClassRec *, void **) {
    ZanColorBrowserContext *c;
    ZanElement *canvas = zan_ctl_canvas_new("zan_hls_repaint_cb", zan_cb_context_name, &c);
    if (!canvas) return nullptr;
    zan_attr_format_store(canvas, "RASTERSIZE", "%dx%d", ZAN_CB_SIZE, ZAN_CB_SIZE);
    zan_attr_list_set(canvas, "BORDER=NO,EXPAND=NO");
    zan_ctl_callbacks_set(canvas, zan_cb_callbacks);
    zan_attr_set(canvas, "BGCOLOR", "192 192 192");
    c->tag = ZAN_CB_TAG;
    c->element = canvas;
    zan_cb_color_set(c, 255, 0, 0);
    return canvas;
}

// The cube, the dialog background with its light and dark reserved after it, and whether the
// display needs the palette.
void zan_cb_palette_init() {
    // A hidden dialog is mapped to read its background colour, with 192 grey when there is none,
    // and a temporary canvas probes the display depth; the previously active canvas is restored.
    zan_dither_cube_select(125);
    ZanElement *canvas = zan_canvas_new(nullptr);
    ZanElement *dialog = zan_dialog_new(canvas);
    unsigned char r = 192, g = 192, b = 192;
    if (dialog) {
        zan_element_map(dialog);
        zan_color_parse(zan_attr_get(dialog, "BGCOLOR"), &r, &g, &b);
        GvCanvasHandle kept = gv_canvas_active_get();
        GvCanvasHandle probe = gv_canvas_create(gv_zan_driver_get(), canvas);
        if (probe) {
            gv_canvas_activate(probe);
            // Fewer than 16 colour planes means the images are drawn through the palette.
            zan_cb_class.palette_mode = gv_color_planes_get() < 16;
            gv_canvas_kill(probe);
        }
        if (kept && kept != probe) gv_canvas_activate(kept);
        zan_element_hide(dialog);
        zan_element_destroy(dialog);
    }
    zan_cb_class.frame = zan_colorbrowser_frame(r, g, b);
    const GvColor reserved[] = {zan_cb_class.frame.background, zan_cb_class.frame.light,
                                zan_cb_class.frame.dark};
    // Reserving the frame colours keeps them in the dither palette.
    zan_dither_reserved_set(reserved, 3);
}
}  // namespace

// The palette and ring are made once per process; the class and its functions are registered
// again after the toolkit was closed and opened (its tables were emptied).
static constexpr ZanCtlMethods zan_colorbrowser_methods = {
    .create = zan_cb_create, .destroy = zan_cb_destroy, .setattr = zan_cb_setattr,
    .getattr = zan_cb_getattr};

void zan_colorbrowser_class_open() {
    // Registration runs on every open, while the palette and ring setup runs only the first time.
    zan_ctl_class_open<zan_colorbrowser_methods>("colorbrowser", "");
    if (!zan_cb_class.opened) {
        zan_cb_class.opened = 1;
        zan_cb_palette_init();
        unsigned char(*ring)[ZAN_CB_SIZE * ZAN_CB_SIZE] = zan_cb_class.ring;
        zan_colorbrowser_ring_render(ZAN_CB_SIZE, ZAN_CB_SIZE, ZAN_CB_RING_WIDTH,
                                     zan_cb_class.frame, ring[0], ring[1], ring[2]);
        // The ring's index plane is built in either mode, so a later repaint can switch to palette
        // mode.
        zan_dither_to_palette(ZAN_CB_SIZE, ZAN_CB_SIZE, ring[0], ring[1], ring[2], ring[3]);
    }
    // The callbacks are registered by name with no element, so the "ACTION" names resolve for
    // every canvas.
    zan_ctl_callbacks_set(nullptr, zan_cb_callbacks);
}

ZanElement *zan_colorbrowser_new() { return zan_element_new_params("colorbrowser", nullptr); }
