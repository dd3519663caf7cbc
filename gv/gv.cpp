// Canvas core: default slots, creation and destruction, activation, the simulation switch
// and the context operations.
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "gv/gv_core.h"
#include "gv/gv_sim.h"
#include "gv/gv_ttf.h"
#include "gv/vectortext.h"
#include "gv/wd.h"

// Always points to the record behind active_handle; gv_canvas_activate and active_clear set the
// two together.
GvCanvasRec *gv_active = nullptr;
static GvCanvasHandle active_handle = nullptr;

namespace {

// These fill the default table: drawing slots do nothing, and setters return their argument
// unchanged.
void nop0() {}
void nop_pixel(int, int, GvColor) {}
void nop_line(int, int, int, int) {}
void nop_vertices(int, GvPoint *, int) {}
void nop_arc(int, int, int, int, double, double) {}
void nop_text(int, int, const char *) {}
void nop_rgb(int, int, const unsigned char *, const unsigned char *, const unsigned char *, int,
             int, int, int, int, int, int, int)
{
}
void nop_map(int, int, const unsigned char *, const GvColor *, int, int, int, int, int, int, int,
             int)
{
}
void nop_move(int, int, int, int, int, int) {}
int identity(int v) { return v; }
void nop_clip_rect(int *, int *, int *, int *) {}
void nop_stipple(int, int, const unsigned char *) {}
void nop_pattern(int, int, const GvColor *) {}
void nop_font(int *, int *, int *) {}
void nop_font_desc(char *) {}
double identity_angle(double a) { return a; }
void nop_palette(int, const GvColor *, int) {}
GvColor identity_color(GvColor c) { return c; }
void *null_offimage(int, int) { return nullptr; }
void nop_offimage_copy(void *, int, int) {}
void nop_offimage_draw(void *, int, int, int, int, int, int) {}
void nop_offimage_release(void *) {}
int reactivate_ok() { return 0; }
void nop_world_mode(int) {}

} // namespace

// The entries must follow GvSlots' declaration order; slots_clear relies on the slot numbers in
// the comments. World and stroke-text slots start empty, and the marker, rectangle and font-query
// slots start on the software renderer.
const GvSlots gv_default_slots = {
    nop0,               // flush
    nop0,               // clear
    nop_pixel,          // set_pixel
    gv_sim_marker,      // draw_marker
    nop_line,           // draw_line
    nop_vertices,       // draw_vertices
    gv_sim_rect,        // draw_rect
    nop_line,           // fill_box
    nop_arc,            // draw_arc
    nop_arc,            // fill_sector
    nop_text,           // draw_text
    gv_sim_font_metrics, // query_font_metrics
    gv_sim_text_extent, // query_text_extent
    nop_rgb,            // draw_rgb_image
    nop_map,            // draw_map_image
    nop_move,           // move_area
    nullptr, nullptr,   // 16, 17 stroke text
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, // 18-25 world
    nullptr, nullptr,   // 26, 27 world stroke text
    identity,           // set_clip_mode
    nop_clip_rect,      // set_clip_rect
    identity,           // set_bg_opacity
    identity,           // set_combine_mode
    identity,           // set_marker_type
    identity,           // set_marker_size
    identity,           // set_line_type
    identity,           // set_line_width
    identity,           // set_fill_style
    identity,           // set_hatch
    nop_stipple,        // set_stipple
    nop_pattern,        // set_pattern
    nop_font,           // set_font
    nop_font_desc,      // set_font_desc
    identity,           // set_text_align
    identity_angle,     // set_text_angle
    nop_palette,        // set_palette
    identity_color,     // set_bg_color
    identity_color,     // set_fg_color
    nullptr,            // draw_rgba_image
    nullptr,            // read_rgb_image
    null_offimage,      // create_offimage
    nop_offimage_copy,  // copy_to_offimage
    nop_offimage_draw,  // draw_offimage
    nop_offimage_release, // release_offimage
    nullptr, nullptr, nullptr, // 53-55 world window, viewport, clip
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, // 56-63 stroke text
    nullptr,            // release
    nullptr,            // on_activate
    reactivate_ok,      // on_reactivate
    nullptr,            // on_deactivate
    nop_world_mode,     // on_world_mode
};

const char *gv_version_get() { return "4.3.2"; }

// The product is checked in long long: 50000 × 50000 = 2.5e9 is over INT_MAX, so it gives -1, as
// do zero and negative sizes.
int gv_cell_count(int w, int h)
{
    if (w <= 0 || h <= 0 || (long long)w * h > INT_MAX)
        return -1;
    return w * h;
}

// Copying the whole table discards every binding a driver or the simulation made.
void gv_canvas_slots_reset(GvCanvasRec *rec) { rec->slots = gv_default_slots; }

void gv_canvas_attrs_default(GvCanvasRec *rec)
{
    rec->clip_mode = GV_CLIP_OFF;
    rec->fg_color = 0x000000;
    rec->bg_color = 0xFFFFFF;
    rec->bg_opacity = GV_BG_TRANSPARENT;
    rec->combine_mode = GV_COMBINE_REPLACE;
    rec->marker_type = GV_MARK_STAR;
    rec->marker_size = 10;
    rec->line_type = GV_LINE_CONTINUOUS;
    rec->line_width = 1;
    rec->fill_style = GV_FILL_SOLID;
    rec->hatch = GV_HATCH_HORIZONTAL;
    rec->font_face = GV_FACE_SYSTEM;
    rec->font_style = GV_STYLE_PLAIN;
    rec->font_size = 12;
    rec->text_align = GV_ALIGN_BASE_LEFT;
    rec->text_angle = 0.0;
}

// No active canvas: the core and the three modules forget it.
static void active_clear()
{
    active_handle = nullptr;
    gv_active = nullptr;
    gv_wd_active_set(nullptr);
    gv_sim_active_set(nullptr);
    gv_vtext_active_set(nullptr);
}

void gv_canvas_attrs_push(GvCanvasRec *rec)
{
    // The record is activated only while its attributes go to the driver, and the canvas that was
    // active before is made active again afterwards. If that was none, the final call deactivates
    // and clears.
    GvCanvasHandle kept = active_handle;
    gv_canvas_activate(rec->handle);
    GvSlots &s = rec->slots;
    // The slots' results are not stored back: the record holds the caller's values.
    s.set_bg_color(rec->bg_color);
    s.set_fg_color(rec->fg_color);
    s.set_bg_opacity(rec->bg_opacity);
    s.set_combine_mode(rec->combine_mode);
    s.set_line_type(rec->line_type);
    s.set_line_width(rec->line_width);
    s.set_hatch(rec->hatch);
    s.set_fill_style(rec->fill_style);
    s.set_font(&rec->font_face, &rec->font_style, &rec->font_size);
    s.set_text_align(rec->text_align);
    s.set_text_angle(rec->text_angle);
    s.set_marker_type(rec->marker_type);
    s.set_marker_size(rec->marker_size);
    gv_canvas_activate(kept);
}

static void canvas_free(GvCanvasRec *rec)
{
    // canvas_free accepts a partly built record, because calloc leaves every pointer it does not
    // set at null.
    free(rec->pattern);
    free(rec->stipple);
    free(rec->poly);
    free(rec->wpoly);
    free(rec->clip_poly);
    free(rec->clip_wpoly);
    if (rec->sim)
        gv_sim_kill(rec->sim);
    gv_vtext_kill(rec->vtext);
    // The handle is read before the record is freed, and freed last.
    GvCanvasHandle handle = rec->handle;
    free(rec);
    free(handle);
}

GvCanvasHandle gv_canvas_create(GvContextCell context, void *data)
{
    // The context cell must hold a driver context.
    if (!context || !*context)
        return nullptr;
    // Handle and record are separate allocations linked both ways, so the handle can be given out
    // while the record stays internal.
    GvCanvasHandle handle = (GvCanvasHandle)calloc(1, sizeof(GvCanvasCell));
    GvCanvasRec *rec = (GvCanvasRec *)calloc(1, sizeof(GvCanvasRec));
    if (!handle || !rec) {
        free(handle);
        free(rec);
        return nullptr;
    }
    handle->rec = rec;
    rec->handle = handle;
    rec->context = context;
    rec->vtext = gv_vtext_create();
    rec->sim = gv_sim_create(rec);
    gv_canvas_attrs_default(rec);
    GvDriverContext *ctx = *context;
    // The driver's create runs only if the simulation record exists, and it signals success by
    // setting driver_data; without it the canvas is freed and null returned.
    if (rec->sim && ctx->create)
        ctx->create(rec, data);
    if (!rec->driver_data) {
        canvas_free(rec);
        return nullptr;
    }
    // The slots are reset after create so that the driver's init binds its own slots over the
    // defaults.
    gv_canvas_slots_reset(rec);
    if (ctx->init)
        ctx->init(rec);
    gv_canvas_attrs_push(rec);
    // Clipping starts as the whole canvas; a 640 × 480 canvas gives x 0..639 and y 0..479.
    rec->clip_xmin = 0;
    rec->clip_xmax = rec->width - 1;
    rec->clip_ymin = 0;
    rec->clip_ymax = rec->height - 1;
    gv_wd_defaults(rec);
    return handle;
}

GvCanvasHandle gv_canvas_create_fmt(GvContextCell context, const char *format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // The formatted data is limited to 1023 characters; vsnprintf cuts off anything longer.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return gv_canvas_create(context, text);
}

void gv_canvas_kill(GvCanvasHandle canvas)
{
    if (!canvas)
        return;
    GvCanvasRec *rec = canvas->rec;
    // Clearing the active state before freeing leaves no module holding the freed record.
    if (canvas == active_handle)
        active_clear();
    if (rec->slots.release)
        rec->slots.release(rec->driver_data);
    canvas_free(rec);
}

int gv_canvas_activate(GvCanvasHandle canvas)
{
    // Activating the canvas that is already active only asks on_reactivate, and a -1 from it
    // leaves no canvas active.
    if (gv_active && canvas == active_handle) {
        if (gv_active->slots.on_reactivate && gv_active->slots.on_reactivate() == -1) {
            active_clear();
            return -1;
        }
        return 0;
    }
    // A different canvas first lets the current driver deactivate.
    if (gv_active && gv_active->slots.on_deactivate)
        gv_active->slots.on_deactivate();
    if (!canvas) {
        active_clear();
        return -1;
    }
    GvCanvasRec *rec = canvas->rec;
    active_handle = canvas;
    gv_active = rec;
    gv_wd_active_set(rec);
    gv_sim_active_set(rec);
    gv_vtext_active_set(rec->vtext);
    // If the driver refuses activation, no canvas stays active, not even the earlier one.
    if (rec->slots.on_activate && rec->slots.on_activate(rec->driver_data) == -1) {
        active_clear();
        return -1;
    }
    return 0;
}

GvCanvasHandle gv_canvas_active_get() { return active_handle; }

GvCanvasRec *gv_canvas_active_rec() { return gv_active; }

GvContextCell gv_canvas_context_get(GvCanvasHandle canvas)
{
    return canvas ? canvas->rec->context : nullptr;
}

uint32_t gv_context_caps_get(GvContextCell context)
{
    return context && *context ? (*context)->caps : 0;
}

int gv_range_check(int xmin, int xmax, int ymin, int ymax)
{
    // The span is computed in unsigned arithmetic so that extreme bounds cannot overflow: xmin =
    // INT_MIN with xmax = INT_MAX gives 0xFFFFFFFF and fails.
    auto span = [](int a, int b) {
        return a > b ? (unsigned)a - (unsigned)b : (unsigned)b - (unsigned)a;
    };
    return span(xmin, xmax) < 0x7FFFFFFFu && span(ymin, ymax) < 0x7FFFFFFFu;
}

int gv_context_play(GvContextCell context, int xmin, int xmax, int ymin, int ymax, void *data)
{
    if (!context || !*context || !(*context)->play || !gv_range_check(xmin, xmax, ymin, ymax))
        return -1;
    return (*context)->play(xmin, xmax, ymin, ymax, data);
}

int gv_context_callback_set(GvContextCell context, int id, GvCallbackFunc function)
{
    if (!context || !*context || !(*context)->register_callback)
        return -1;
    return (*context)->register_callback(id, function);
}

void gv_output_flush()
{
    // Flush and clear act only on the active canvas and do nothing when there is none.
    if (gv_active)
        gv_active->slots.flush();
}

void gv_canvas_clear()
{
    if (gv_active)
        gv_active->slots.clear();
}

// Empties slots by their number in the table (an empty slot is never called).
static void slots_clear(GvSlots &s, std::initializer_list<int> numbers)
{
    // This relies on GvSlots being a sequence of same-sized function pointers, so slot n lies at n
    // pointer-widths from the start.
    unsigned char *table = reinterpret_cast<unsigned char *>(&s);
    for (int n : numbers)
        memset(table + n * sizeof(void (*)()), 0, sizeof(void (*)()));
}

// The bits that rebind slots to the software renderer, in the order they apply; each also
// empties the world slot of its primitive.
static void sim_bind(GvCanvasRec *rec, int bits)
{
    GvSlots &s = rec->slots;
    if (bits & GV_SIM_LINE)
        s.draw_line = gv_sim_line;
    if (bits & GV_SIM_MARKER)
        s.draw_marker = gv_sim_marker;
    if (bits & GV_SIM_RECT)
        s.draw_rect = gv_sim_rect;
    if (bits & GV_SIM_BOX)
        s.fill_box = gv_sim_box;
    if (bits & GV_SIM_ARC)
        s.draw_arc = gv_sim_arc;
    if (bits & GV_SIM_SECTOR)
        s.fill_sector = gv_sim_sector;
    // Simulated text also takes over font selection and metrics, returns the angle setter to the
    // default, and sends the current font through the new set_font so the renderer starts with it.
    if (bits & GV_SIM_TEXT) {
        s.draw_text = gv_sim_text;
        s.set_text_angle = gv_default_slots.set_text_angle;
        s.set_font = gv_sim_font;
        s.set_font_desc = gv_sim_font_desc;
        s.query_font_metrics = gv_sim_ttf_font_metrics;
        s.query_text_extent = gv_sim_ttf_text_extent;
        gv_glyphcache_ensure(rec->sim);
        s.set_font(&rec->font_face, &rec->font_style, &rec->font_size);
    }
    // Polyline, polygon and clip polygon share world slot 20, so any one of those bits empties it.
    const struct {
        int bit, slot;
    } world[] = {{GV_SIM_LINE, 19},     {GV_SIM_MARKER, 18},       {GV_SIM_RECT, 21},
                 {GV_SIM_BOX, 22},      {GV_SIM_ARC, 23},          {GV_SIM_SECTOR, 24},
                 {GV_SIM_TEXT, 25},     {GV_SIM_POLYLINE, 20},     {GV_SIM_POLYGON, 20},
                 {GV_SIM_CLIP_POLYGON, 20}};
    for (const auto &w : world)
        if (bits & w.bit)
            slots_clear(s, {w.slot});
}

static void sim_clip_bind(GvCanvasRec *rec)
{
    GvSlots &s = rec->slots;
    // When clipping is simulated, the driver is told to stop clipping before its clip slots are
    // replaced, and any stored clip polygon goes to the renderer instead.
    if (rec->sim_bits & (GV_SIM_CLIP_RECT | GV_SIM_CLIP_POLYGON)) {
        s.set_clip_mode(GV_CLIP_OFF); // the driver stops clipping
        s.set_clip_mode = gv_default_slots.set_clip_mode;
        s.set_clip_rect = gv_default_slots.set_clip_rect;
        s.set_wd_clip_rect = nullptr;
        if (rec->clip_poly_count)
            gv_sim_polygon(GV_POLY_CLIP, rec->clip_poly, rec->clip_poly_count);
    } else {
        if (rec->clip_poly_count)
            s.draw_vertices(GV_POLY_CLIP, rec->clip_poly, rec->clip_poly_count);
        s.set_clip_mode(rec->clip_mode);
    }
}

int gv_simulation_set(int bits)
{
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return -1;
    int previous = rec->sim_bits;
    // -1 only queries the bits, and the RGB driver's canvases are never changed; the earlier bits
    // are returned in every case.
    if (bits == -1 || rec->context == gv_rgb_driver_get())
        return previous;
    rec->sim_bits = bits;
    // Zero is stored, and the function returns without touching the slots.
    if (bits == 0)
        return previous;
    // The slots are rebuilt from the defaults and the driver's init, so any bit dropped since the
    // last call loses its simulation.
    gv_canvas_slots_reset(rec);
    if ((*rec->context)->init)
        (*rec->context)->init(rec);
    sim_bind(rec, bits);
    sim_clip_bind(rec);
    if (bits & GV_SIM_NO_WORLD_SLOTS)
        slots_clear(rec->slots, {21, 19, 18, 22, 23, 24, 20, 25, 26, 27, 61, 62, 63, 53, 54, 55});
    if (bits & GV_SIM_NO_VECTOR_SLOTS)
        slots_clear(rec->slots, {16, 17, 56, 58, 57, 59, 60, 26, 27, 61, 62, 63});
    gv_sim_line_sync();
    return previous;
}
