// The RGB image driver: creation from the data text, the driver's slots for clearing, pixels,
// clipping and the four run writers the software renderer fills with.
#include "gv/gv_rgb.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gv/gv_sim.h"
#include "gv/gv_ttf.h"

namespace {

// The data of the active RGB canvas: the slots and run writers here draw into it and do nothing
// while it is null. It is set by rgb_activate and plane_of, and cleared by rgb_deactivate and when
// its canvas is released.
GvRgbData *cur = nullptr;

// Components of a packed 0x00RRGGBB colour: each cast keeps the low byte after the shift, so
// 0x00336699 gives 0x33, 0x66 and 0x99.
unsigned char red_of(GvColor c) { return (unsigned char)(c >> 16); }
unsigned char green_of(GvColor c) { return (unsigned char)(c >> 8); }
unsigned char blue_of(GvColor c) { return (unsigned char)c; }

// n bytes of c: overlapping word stores for short runs (most runs of slanted edges and thin
// shapes are short), the library's memset for long ones.
__attribute__((always_inline)) inline void fill_bytes(unsigned char *d, unsigned char c, int n) {
    if (n >= 64) {
        std::memset(d, c, size_t(n));
        return;
    }
    // Multiplying by 0x0101010101010101 copies c into all eight bytes, so c = 0xAB gives
    // 0xABABABABABABABAB; the 4- and 2-byte cases below take its low bytes.
    uint64_t v8 = 0x0101010101010101ull * c;
    if (n >= 16) {
        typedef unsigned char Chunk __attribute__((vector_size(16)));
        Chunk v16;
        for (int i = 0; i < 16; ++i) v16[i] = c;
        // Whole 16-byte stores run from the start while another one still fits, then one store
        // ends exactly at byte n-1 and may overlap the one before; for n = 40 the stores begin at
        // 0, 16 and 24.
        for (int i = 0; i + 16 < n; i += 16) std::memcpy(d + i, &v16, 16);
        std::memcpy(d + n - 16, &v16, 16);
    } else if (n >= 8) {
        // Two stores, one at the start and one ending at the last byte, cover any n from 8 to 15
        // and overlap by 16 - n bytes: n = 11 writes bytes 0-7 and 3-10. The 4- and 2-byte cases
        // below work the same way.
        std::memcpy(d, &v8, 8);
        std::memcpy(d + n - 8, &v8, 8);
    } else if (n >= 4) {
        uint32_t v4 = uint32_t(v8);
        std::memcpy(d, &v4, 4);
        std::memcpy(d + n - 4, &v4, 4);
    } else if (n >= 2) {
        uint16_t v2 = uint16_t(v8);
        std::memcpy(d, &v2, 2);
        std::memcpy(d + n - 2, &v2, 2);
    } else if (n == 1) {
        *d = c;
    }
}

// Kept out of line: the replacing fill inlined alone keeps its loop free of spills.
__attribute__((noinline)) void fill_combine_slow(unsigned char *d, unsigned char c, int n,
                                                 int mode) {
    gv_rgb_by_mode(mode, [&](auto op) {
        for (int i = 0; i < n; ++i) d[i] = op(d[i], c);
    });
}

__attribute__((always_inline)) inline void fill_combine(unsigned char *d, unsigned char c, int n,
                                                        int mode) {
    // Replace ignores what is on the plane, so the plain byte fill serves it; the XOR modes must
    // read each byte first.
    if (mode == GV_COMBINE_REPLACE)
        fill_bytes(d, c, n);
    else
        fill_combine_slow(d, c, n, mode);
}

// The run's row offset and clamped columns; false when nothing of it is in the window.
bool run_clip(const GvRgbData *d, int *x1, int *x2, int y, size_t *offset) {
    // Rows outside the window are rejected before the columns are touched; the columns are then
    // put in order, so a run given right to left draws the same, and cut to the window.
    if (y < d->clip_ymin || y > d->clip_ymax) return false;
    if (*x1 > *x2) std::swap(*x1, *x2);
    *x1 = std::max(*x1, d->clip_xmin);
    *x2 = std::min(*x2, d->clip_xmax);
    if (*x1 > *x2) return false;
    *offset = size_t(y) * size_t(d->width) + size_t(*x1);
    return true;
}

// Per column of a run: colour (x) returns 0 to leave the pixel, else 1 with the colour set.
template <typename Colour> void run_draw(int x1, int x2, int y, Colour colour) {
    GvRgbData *d = cur;
    size_t off;
    if (!d || !run_clip(d, &x1, &x2, y, &off)) return;
    unsigned char *r = d->red + off, *g = d->green + off, *b = d->blue + off;
    // The mode is resolved once per run, so the loop inside is built for that one operation.
    gv_rgb_by_mode(d->canvas->combine_mode, [&](auto op) {
        GvColor c;
        // Column x and plane index i advance together; colour is called once per visible column,
        // from the clamped x1 upward, so a callback that keeps state sees the columns in order.
        for (int x = x1, i = 0; x <= x2; ++x, ++i)
            if (colour(x, &c)) {
                r[i] = op(r[i], red_of(c));
                g[i] = op(g[i], green_of(c));
                b[i] = op(b[i], blue_of(c));
            }
    });
}

// The arguments come as x1, y, x2, not x1, x2, y as in the other run writers.
void rgb_span_solid(int x1, int y, int x2, int) {
    GvRgbData *d = cur;
    size_t off;
    if (!d || !run_clip(d, &x1, &x2, y, &off)) return;
    GvColor fg = d->canvas->fg_color;
    int n = x2 - x1 + 1, mode = d->canvas->combine_mode;
    // Each plane is filled as a whole run with its own component of the foreground colour.
    fill_combine(d->red + off, red_of(fg), n, mode);
    fill_combine(d->green + off, green_of(fg), n, mode);
    fill_combine(d->blue + off, blue_of(fg), n, mode);
}

// A solid box, one plane at a time.
void rgb_box_solid(int xmin, int xmax, int ymin, int ymax) {
    GvRgbData *d = cur;
    if (!d) return;
    // The rows are ordered and cut to the window here; run_clip then orders and cuts the columns
    // and gives the offset of the first row's first column.
    if (ymin > ymax) std::swap(ymin, ymax);
    size_t off;
    ymin = std::max(ymin, d->clip_ymin);
    ymax = std::min(ymax, d->clip_ymax);
    if (ymin > ymax || !run_clip(d, &xmin, &xmax, ymin, &off)) return;
    GvColor fg = d->canvas->fg_color;
    int n = xmax - xmin + 1, mode = d->canvas->combine_mode, rows = ymax - ymin + 1;
    const unsigned char comps[3] = {red_of(fg), green_of(fg), blue_of(fg)};
    unsigned char *planes[3] = {d->red + off, d->green + off, d->blue + off};
    // Each row of a plane starts d->width bytes after the one before, with the same columns in
    // every row.
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < rows; ++k) fill_combine(planes[c] + size_t(k) * d->width, comps[c], n, mode);
}

// A pattern row of w colours repeated across the run; a w of zero or less draws nothing.
void rgb_span_pattern(int x1, int x2, int y, int w, const GvColor *row) {
    if (w <= 0) return;
    // k stays -1 until the first visible column, where the pattern index is taken from x itself
    // with gv_mod, so the pattern stays tied to canvas columns wherever the run was cut; after
    // that it steps and wraps at w without a division. With w = 4 and a first index of 2, the next
    // columns use 3, 0, 1, 2.
    int k = -1;
    run_draw(x1, x2, y, [&](int x, GvColor *c) {
        k = k < 0 ? gv_mod(x, w) : (k + 1 == w ? 0 : k + 1);
        *c = row[k];
        return true;
    });
}

void rgb_span_stipple(int x1, int x2, int y, int w, const unsigned char *row) {
    if (w <= 0) return;
    const GvCanvasRec *rec = cur ? cur->canvas : nullptr;
    if (!rec) return;
    GvColor fg = rec->fg_color, bg = rec->bg_color;
    // With a transparent background, pixels whose stipple entry is zero are left as they are; with
    // an opaque one they take the background colour.
    bool opaque = rec->bg_opacity == GV_BG_OPAQUE;
    int k = -1;
    run_draw(x1, x2, y, [&](int x, GvColor *c) {
        k = k < 0 ? gv_mod(x, w) : (k + 1 == w ? 0 : k + 1);
        *c = row[k] ? fg : bg;
        return row[k] || opaque;
    });
}

void rgb_span_hatch(int x1, int x2, int y, unsigned char bits) {
    const GvCanvasRec *rec = cur ? cur->canvas : nullptr;
    if (!rec) return;
    GvColor fg = rec->fg_color, bg = rec->bg_color;
    bool opaque = rec->bg_opacity == GV_BG_OPAQUE;
    run_draw(x1, x2, y, [&](int x, GvColor *c) {
        // Bit 7 of bits is column 0 of each group of eight: x = 10 gives x & 7 = 2, so bit 5
        // decides.
        bool on = (bits >> (7 - (x & 7))) & 1;
        *c = on ? fg : bg;
        return on || opaque;
    });
}

void rgb_pixel(int x, int y, GvColor color) {
    GvRgbData *d = cur;
    // The single pixel is checked against the clip window, then combined by the mode like a run.
    if (!d || x < d->clip_xmin || x > d->clip_xmax || y < d->clip_ymin || y > d->clip_ymax) return;
    size_t i = size_t(y) * size_t(d->width) + size_t(x);
    gv_rgb_by_mode(d->canvas->combine_mode, [&](auto op) {
        d->red[i] = op(d->red[i], red_of(color));
        d->green[i] = op(d->green[i], green_of(color));
        d->blue[i] = op(d->blue[i], blue_of(color));
    });
}

void rgb_clear() {
    GvRgbData *d = cur;
    if (!d) return;
    GvColor bg = d->canvas->bg_color;
    size_t n = size_t(d->width) * size_t(d->height);
    // The whole canvas takes the background colour, whatever the clip window and combine mode are.
    std::memset(d->red, red_of(bg), n);
    std::memset(d->green, green_of(bg), n);
    std::memset(d->blue, blue_of(bg), n);
}

// The clip window set to the whole canvas: columns 0 to width-1, rows 0 to height-1.
void window_whole(GvRgbData *d) {
    d->clip_xmin = 0, d->clip_ymin = 0;
    d->clip_xmax = d->width - 1, d->clip_ymax = d->height - 1;
}

int rgb_clip_mode(int mode) {
    GvRgbData *d = cur;
    if (!d) return mode;
    // Only GV_CLIP_RECT copies the canvas's clip rectangle into the window; any other mode opens
    // it to the whole canvas. The mode is returned unchanged.
    if (mode == GV_CLIP_RECT) {
        const GvCanvasRec *rec = d->canvas;
        d->clip_xmin = rec->clip_xmin, d->clip_xmax = rec->clip_xmax;
        d->clip_ymin = rec->clip_ymin, d->clip_ymax = rec->clip_ymax;
    } else {
        window_whole(d);
    }
    return mode;
}

// The rectangle is clamped to the canvas and written back to the caller; it becomes the window
// only while the canvas is in clip mode GV_CLIP_RECT, otherwise the window stays as it is.
void rgb_clip_rect(int *xmin, int *xmax, int *ymin, int *ymax) {
    GvRgbData *d = cur;
    if (!d) return;
    *xmin = std::clamp(*xmin, 0, d->width - 1);
    *xmax = std::clamp(*xmax, 0, d->width - 1);
    *ymin = std::clamp(*ymin, 0, d->height - 1);
    *ymax = std::clamp(*ymax, 0, d->height - 1);
    if (d->canvas->clip_mode == GV_CLIP_RECT) {
        d->clip_xmin = *xmin, d->clip_xmax = *xmax;
        d->clip_ymin = *ymin, d->clip_ymax = *ymax;
    }
}

// Getters for the attribute extensions registered at creation: each gives a plane of the current
// canvas, or null when no canvas is active.
void *red_get() { return cur ? cur->red : nullptr; }
void *green_get() { return cur ? cur->green : nullptr; }
void *blue_get() { return cur ? cur->blue : nullptr; }
GvAttrExt red_attr = {"REDIMAGE", nullptr, red_get};
GvAttrExt green_attr = {"GREENIMAGE", nullptr, green_get};
GvAttrExt blue_attr = {"BLUEIMAGE", nullptr, blue_get};

void rgb_kill(void *data) {
    GvRgbData *d = static_cast<GvRgbData *>(data);
    if (!d) return;
    // Planes supplied by the caller stay the caller's; only planes from gv_rgb_planes_alloc are
    // freed here.
    if (!d->borrowed) {
        std::free(d->red);
        std::free(d->green);
        std::free(d->blue);
    }
    // A released canvas that was active must not stay current, or later drawing would go to freed
    // memory.
    if (cur == d) cur = nullptr;
    std::free(d);
}

int rgb_activate(void *data) {
    // Activation only makes this canvas's data current and reports success.
    cur = static_cast<GvRgbData *>(data);
    return 0;
}

void rgb_deactivate() { cur = nullptr; }

// A whole number in int range at *p, with p moved past it.
bool read_int(const char **p, int *v) {
    char *end;
    // errno is cleared so that ERANGE afterwards can only come from this strtol; values outside
    // int range are rejected too, as long may be wider than int.
    errno = 0;
    long n = std::strtol(*p, &end, 10);
    if (end == *p || errno == ERANGE || n < INT_MIN || n > INT_MAX) return false;
    *v = int(n);
    *p = end;
    return true;
}

// "WxH [red green blue] [-r resolution]".
void rgb_create(GvCanvasRec *rec, void *data) {
    const char *text = static_cast<const char *>(data);
    if (!text) return;
    const char *p = text;
    int w, h;
    // "640x480" gives w = 640 and h = 480, with p left just after 480; a missing number or any
    // character other than 'x' between them ends creation with nothing made.
    if (!read_int(&p, &w) || *p++ != 'x' || !read_int(&p, &h)) return;
    void *planes[3] = {nullptr, nullptr, nullptr};
    // The planes are taken only when all three addresses are read and none is null; otherwise
    // fresh planes are allocated below.
    bool given = std::sscanf(p, " %p %p %p", &planes[0], &planes[1], &planes[2]) == 3 &&
                 planes[0] && planes[1] && planes[2];
    double res = 3.78;
    // "-r" is searched for in the whole text, not only after the size; without a valid value the
    // default 3.78 stays.
    if (const char *r = std::strstr(text, "-r")) {
        char *end;
        float v = std::strtof(r + 2, &end);
        // A resolution must be a positive number: millimetre sizes divide by it.
        if (end != r + 2 && std::isfinite(v) && v > 0) res = v;
    }
    GvRgbData *d = static_cast<GvRgbData *>(std::calloc(1, sizeof(GvRgbData)));
    if (!d) return;
    d->width = w, d->height = h;
    if (given) {
        // Supplied planes bypass gv_rgb_planes_alloc, so the size checks it would make are
        // repeated here.
        if (w <= 0 || h <= 0 || (long long)w * h > INT_MAX) {
            std::free(d);
            return;
        }
        d->red = static_cast<unsigned char *>(planes[0]);
        d->green = static_cast<unsigned char *>(planes[1]);
        d->blue = static_cast<unsigned char *>(planes[2]);
        d->borrowed = 1;
    } else if (!gv_rgb_planes_alloc(w, h, &d->red, &d->green, &d->blue)) {
        std::free(d);
        return;
    }
    // Canvas fields are set only once the planes are in place, so each failure above leaves the
    // canvas untouched. With res 3.78, a width of 378 gives width_mm = 100.
    rec->width = w, rec->height = h;
    rec->xres = rec->yres = res;
    rec->width_mm = w / res, rec->height_mm = h / res;
    rec->bpp = 24;
    rec->invert_y = 0;
    window_whole(d);
    d->canvas = rec;
    rec->driver_data = d;
    // The text slot draws glyphs from the canvas's glyph cache, which is made ready here.
    gv_glyphcache_ensure(rec->sim);
    gv_attrext_register(rec, &red_attr);
    gv_attrext_register(rec, &green_attr);
    gv_attrext_register(rec, &blue_attr);
}

void rgb_init(GvCanvasRec *rec) {
    // Lines, polygons, boxes, arcs, sectors, fonts and text metrics come from the software
    // renderer; clearing, pixels, images, area moves, clipping and off-screen images are this
    // driver's.
    GvSlots &s = rec->slots;
    s.clear = rgb_clear;
    s.set_pixel = rgb_pixel;
    s.draw_line = gv_sim_line;
    s.draw_vertices = gv_sim_polygon;
    s.fill_box = gv_sim_box;
    s.draw_arc = gv_sim_arc;
    s.fill_sector = gv_sim_sector;
    s.draw_text = gv_rgb_text;
    s.query_font_metrics = gv_sim_ttf_font_metrics;
    s.query_text_extent = gv_sim_ttf_text_extent;
    s.set_font = gv_sim_font;
    s.set_font_desc = gv_sim_font_desc;
    s.draw_rgb_image = gv_rgb_image_rgb_put;
    s.draw_map_image = gv_rgb_image_map_put;
    s.move_area = gv_rgb_area_scroll;
    s.set_clip_mode = rgb_clip_mode;
    s.set_clip_rect = rgb_clip_rect;
    s.draw_rgba_image = gv_rgb_image_rgba_put;
    s.read_rgb_image = gv_rgb_image_rgb_get;
    s.create_offimage = gv_rgb_offimage_create;
    s.copy_to_offimage = gv_rgb_offimage_get;
    s.draw_offimage = gv_rgb_offimage_put;
    s.release_offimage = gv_rgb_offimage_kill;
    s.release = rgb_kill;
    s.on_activate = rgb_activate;
    s.on_deactivate = rgb_deactivate;
    // The software renderer fills through these run writers, so its shapes reach the planes with
    // the canvas's colours, clip window and combine mode.
    if (GvSimRec *sim = rec->sim) {
        sim->span_solid = rgb_span_solid;
        sim->span_pattern = rgb_span_pattern;
        sim->span_stipple = rgb_span_stipple;
        sim->span_hatch = rgb_span_hatch;
        sim->box_solid = rgb_box_solid;
    }
}

GvDriverContext rgb_context = {0xF3FFFFFAu, rgb_create, rgb_init, nullptr, nullptr};
// plane_of compares a canvas's context with the address of rgb_cell to tell this driver's canvases
// from others.
GvDriverContext *rgb_cell = &rgb_context;

unsigned char *plane_of(GvCanvasHandle canvas, int which) {
    // Null handles and canvases of other drivers give null; a canvas of this driver becomes
    // current as a side effect.
    if (!canvas || !canvas->rec || canvas->rec->context != &rgb_cell) return nullptr;
    cur = static_cast<GvRgbData *>(canvas->rec->driver_data);
    return which == 0 ? cur->red : which == 1 ? cur->green : cur->blue;
}

}  // namespace

GvContextCell gv_rgb_driver_get() { return &rgb_cell; }

GvRgbData *gv_rgb_current() { return cur; }

unsigned char *gv_rgb_red_plane(GvCanvasHandle canvas) { return plane_of(canvas, 0); }
unsigned char *gv_rgb_green_plane(GvCanvasHandle canvas) { return plane_of(canvas, 1); }
unsigned char *gv_rgb_blue_plane(GvCanvasHandle canvas) { return plane_of(canvas, 2); }

int gv_rgb_planes_alloc(int w, int h, unsigned char **r, unsigned char **g, unsigned char **b) {
    // The product is checked in long long, so w * h cannot overflow before it is compared with
    // INT_MAX.
    if (w <= 0 || h <= 0 || (long long)w * h > INT_MAX) return 0;
    size_t n = size_t(w) * size_t(h);
    unsigned char *p[3];
    for (int i = 0; i < 3; ++i) {
        p[i] = static_cast<unsigned char *>(std::malloc(n));
        if (!p[i]) {
            while (i--) std::free(p[i]);
            return 0;
        }
        // Bytes of 255 in all three planes make a new canvas or image start white.
        std::memset(p[i], 255, n);
    }
    *r = p[0], *g = p[1], *b = p[2];
    return 1;
}

void gv_rgb_row_combine(unsigned char *d, const unsigned char *c, int n, int mode) {
    // Replace copies the row as it is; the other modes combine byte by byte with the row already
    // there.
    if (mode == GV_COMBINE_REPLACE) {
        std::memcpy(d, c, size_t(n));
        return;
    }
    gv_rgb_by_mode(mode, [&](auto op) {
        for (int i = 0; i < n; ++i) d[i] = op(d[i], c[i]);
    });
}
