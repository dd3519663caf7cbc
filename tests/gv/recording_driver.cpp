// The recording test driver.
#include "tests/gv/recording_driver.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Every slot the driver fills appends one formatted line here; tests read it through rec_log_text
// or index it directly, and rec_log_clear empties it between steps.
std::vector<std::string> rec_log;
// Overwritten by each draw_rgb_image call, so only the latest image and its arguments are kept.
RecImage rec_last_image;

namespace {

// Per-canvas driver data, made by rec_create and deleted by r_release; pixels holds width*height
// colours, row-major from the bottom row, all starting white.
struct RecData {
    RecConfig config;
    std::vector<GvColor> pixels;
    // Only its address is used: r_off_create hands it out as the off-screen image handle, so every
    // off-image of one canvas gets the same handle.
    int offimages = 0;
};
// The canvas whose data the slots use: set by r_activate, cleared by r_deactivate and by r_release
// of that canvas; slots that read config or pixels check it for null so they still log when none
// is current.
RecData *current = nullptr;

void log(const char *format, ...) __attribute__((format(printf, 1, 2)));
// vsnprintf cuts each line at 255 characters, so a long argument such as the text of r_text is
// truncated in the log.
void log(const char *format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    rec_log.push_back(line);
}

void r_flush() { log("flush"); }
void r_clear() { log("clear"); }
void r_pixel(int x, int y, GvColor c)
{
    // Every call is logged, even off-canvas ones; only in-range pixels are stored, with the top
    // byte masked off, so 0x12ABCDEF is stored as 0xABCDEF.
    log("pixel %d %d %06X", x, y, c);
    if (current && x >= 0 && y >= 0 && x < current->config.width && y < current->config.height)
        current->pixels[(size_t)y * current->config.width + x] = c & 0xFFFFFF;
}
void r_marker(int x, int y) { log("marker %d %d", x, y); }
void r_line(int x1, int y1, int x2, int y2) { log("line %d %d %d %d", x1, y1, x2, y2); }
// Built with std::string instead of log so a long vertex list is not cut by the 256-byte line
// buffer; each vertex shows as x,y, e.g. "vertices 3 0,0 50,0 50,50".
void r_vertices(int mode, GvPoint *p, int n)
{
    std::string s = "vertices " + std::to_string(mode);
    for (int i = 0; i < n; i++)
        s += " " + std::to_string(p[i].x) + "," + std::to_string(p[i].y);
    rec_log.push_back(s);
}
void r_rect(int a, int b, int c, int d) { log("rect %d %d %d %d", a, b, c, d); }
void r_box(int a, int b, int c, int d) { log("box %d %d %d %d", a, b, c, d); }
void r_arc(int x, int y, int w, int h, double a1, double a2)
{
    log("arc %d %d %d %d %g %g", x, y, w, h, a1, a2);
}
void r_sector(int x, int y, int w, int h, double a1, double a2)
{
    log("sector %d %d %d %d %g %g", x, y, w, h, a1, a2);
}
void r_text(int x, int y, const char *t) { log("text %d %d %s", x, y, t); }
// Fixed metrics that agree with r_extent: height 12 is ascent 9 plus descent 3; null outputs are
// skipped.
void r_metrics(int *mw, int *h, int *a, int *d)
{
    if (mw)
        *mw = 8;
    if (h)
        *h = 12;
    if (a)
        *a = 9;
    if (d)
        *d = 3;
}
// Every character is 8 pixels wide, one line 12 high.
void r_extent(const char *t, int *w, int *h)
{
    // strlen counts bytes, so a multi-byte character counts several times and a newline is not a
    // line break; "AB" gives 16 by 12.
    if (w)
        *w = 8 * (int)strlen(t);
    if (h)
        *h = 12;
}
void r_rgb(int iw, int ih, const unsigned char *r, const unsigned char *g, const unsigned char *b,
           int x, int y, int w, int h, int xmin, int xmax, int ymin, int ymax)
{
    log("rgb %d %d %d %d %d %d %d %d %d %d", iw, ih, x, y, w, h, xmin, xmax, ymin, ymax);
    // Each plane is copied as iw*ih bytes, so the caller's planes must hold at least that many.
    size_t n = (size_t)iw * ih;
    rec_last_image = {iw, ih, x, y, w, h, xmin, xmax, ymin, ymax, {r, r + n}, {g, g + n},
                      {b, b + n}};
}
void r_map(int iw, int ih, const unsigned char *, const GvColor *colors, int x, int y, int w,
           int h, int xmin, int xmax, int ymin, int ymax)
{
    // Only palette entry 255 is logged, so colors must hold at least 256 entries.
    log("map %d %d %d %d %d %d %d %d %d %d %06X", iw, ih, x, y, w, h, xmin, xmax, ymin, ymax,
        colors[255]);
}
void r_move(int a, int b, int c, int d, int dx, int dy)
{
    log("move %d %d %d %d %d %d", a, b, c, d, dx, dy);
}
void r_wd_marker(double x, double y) { log("wd_marker %g %g", x, y); }
void r_wd_line(double a, double b, double c, double d) { log("wd_line %g %g %g %g", a, b, c, d); }
// Only the mode and the vertex count are logged, not the points.
void r_wd_vertices(int mode, GvWdPoint *p, int n) { log("wd_vertices %d %d", mode, n); }
void r_wd_rect(double a, double b, double c, double d) { log("wd_rect %g %g %g %g", a, b, c, d); }
void r_wd_box(double a, double b, double c, double d) { log("wd_box %g %g %g %g", a, b, c, d); }
// The two angles are dropped from the world arc and sector lines.
void r_wd_arc(double x, double y, double w, double h, double, double)
{
    log("wd_arc %g %g %g %g", x, y, w, h);
}
void r_wd_sector(double x, double y, double w, double h, double, double)
{
    log("wd_sector %g %g %g %g", x, y, w, h);
}
void r_wd_text(double x, double y, const char *t) { log("wd_text %g %g %s", x, y, t); }
// Returns the requested mode, so the core sees each request accepted.
int r_clip_mode(int m)
{
    log("clip_mode %d", m);
    return m;
}
// The rectangle comes by pointer; the recorder only reads it and leaves it as given.
void r_clip_rect(int *a, int *b, int *c, int *d) { log("clip_rect %d %d %d %d", *a, *b, *c, *d); }
// Each setter logs its label and value and returns the value unchanged, so the core sees the
// requested value accepted.
#define REC_SETTER(fn, label)                                                                  \
    int fn(int v)                                                                              \
    {                                                                                          \
        log(label " %d", v);                                                                   \
        return v;                                                                              \
    }
REC_SETTER(r_opacity, "opacity")
REC_SETTER(r_combine, "combine")
REC_SETTER(r_marker_type, "marker_type")
REC_SETTER(r_marker_size, "marker_size")
REC_SETTER(r_line_type, "line_type")
REC_SETTER(r_line_width, "line_width")
REC_SETTER(r_fill_style, "fill_style")
REC_SETTER(r_hatch, "hatch")
REC_SETTER(r_align, "align")
#undef REC_SETTER
void r_stipple(int w, int h, const unsigned char *) { log("stipple %d %d", w, h); }
void r_pattern(int w, int h, const GvColor *) { log("pattern %d %d", w, h); }
// With font_size_px set, a positive size is rewritten through the pointer after logging; sizes of
// 0 or less stay.
void r_font(int *face, int *style, int *size)
{
    log("font %d %d %d", *face, *style, *size);
    if (current && current->config.font_size_px && *size > 0)
        *size = current->config.font_size_px;
}
void r_font_desc(char *t) { log("font_desc %s", t); }
double r_angle(double a)
{
    log("angle %g", a);
    return a;
}
void r_palette(int n, const GvColor *, int mode) { log("palette %d %d", n, mode); }
GvColor r_bg(GvColor c)
{
    log("bg %06X", c);
    return c;
}
GvColor r_fg(GvColor c)
{
    log("fg %06X", c);
    return c;
}
void r_rgba(int iw, int ih, const unsigned char *, const unsigned char *, const unsigned char *,
            const unsigned char *, int x, int y, int w, int h, int xmin, int xmax, int ymin,
            int ymax)
{
    log("rgba %d %d %d %d %d %d %d %d %d %d", iw, ih, x, y, w, h, xmin, xmax, ymin, ymax);
}
// Row i of the output is device row y+i, stored at i*w+j; pixels off the canvas, or with no canvas
// current, read as 0, and each plane must hold w*h bytes.
void r_read(unsigned char *r, unsigned char *g, unsigned char *b, int x, int y, int w, int h)
{
    log("read %d %d %d %d", x, y, w, h);
    for (int i = 0; i < h; i++) {
        for (int j = 0; j < w; j++) {
            int px = x + j, py = y + i;
            GvColor c = 0;
            if (current && px >= 0 && py >= 0 && px < current->config.width &&
                py < current->config.height)
                c = current->pixels[(size_t)py * current->config.width + px];
            size_t k = (size_t)i * w + j;
            r[k] = (unsigned char)(c >> 16);
            g[k] = (unsigned char)(c >> 8);
            b[k] = (unsigned char)c;
        }
    }
}
// Null when no canvas is current.
void *r_off_create(int w, int h)
{
    log("off_create %d %d", w, h);
    return current ? &current->offimages : nullptr;
}
void r_off_copy(void *, int x, int y) { log("off_copy %d %d", x, y); }
void r_off_draw(void *, int x, int y, int a, int b, int c, int d)
{
    log("off_draw %d %d %d %d %d %d", x, y, a, b, c, d);
}
void r_off_release(void *) { log("off_release"); }
void r_wd_window(double a, double b, double c, double d) { log("wd_window %g %g %g %g", a, b, c, d); }
void r_wd_viewport(int a, int b, int c, int d) { log("wd_viewport %d %d %d %d", a, b, c, d); }
void r_wd_clip(double *a, double *b, double *c, double *d)
{
    log("wd_clip %g %g %g %g", *a, *b, *c, *d);
}
// Clears current first when it is this canvas's data, so later slots do not reach the deleted
// RecData.
void r_release(void *data)
{
    RecData *d = (RecData *)data;
    log("release %s", d->config.name);
    if (current == d)
        current = nullptr;
    delete d;
}
// Returns the configured activate_result so a test can make activation fail.
int r_activate(void *data)
{
    current = (RecData *)data;
    log("activate %s", current->config.name);
    return current->config.activate_result;
}
// Logs "?" and returns 0 when no canvas is current.
int r_reactivate()
{
    log("reactivate %s", current ? current->config.name : "?");
    return current ? current->config.reactivate_result : 0;
}
void r_deactivate()
{
    log("deactivate %s", current ? current->config.name : "?");
    current = nullptr;
}
void r_world_mode(int mode) { log("world_mode %d", mode); }

// A null config or create_fails leaves rec->driver_data unset, which gv_canvas_create turns into a
// null handle. The size in millimetres is pixels over res: 100 pixels at 4 per millimetre give 25,
// the world window maximum the canvas tests expect.
void rec_create(GvCanvasRec *rec, void *data)
{
    const RecConfig *config = (const RecConfig *)data;
    if (!config || config->create_fails)
        return;
    RecData *d = new RecData;
    d->config = *config;
    d->pixels.assign((size_t)config->width * config->height, 0xFFFFFF);
    rec->width = config->width;
    rec->height = config->height;
    rec->xres = rec->yres = config->res;
    rec->width_mm = config->width / config->res;
    rec->height_mm = config->height / config->res;
    rec->bpp = config->bpp;
    rec->invert_y = config->invert_y;
    rec->driver_data = d;
}

// Reads the config through driver_data, so rec_create must have succeeded first. rgba and readback
// slots are set to null when turned off; world and off-image slots are only assigned when the
// config asks.
void rec_init(GvCanvasRec *rec)
{
    const RecConfig &c = ((RecData *)rec->driver_data)->config;
    GvSlots &s = rec->slots;
    s.flush = r_flush;
    s.clear = r_clear;
    s.set_pixel = r_pixel;
    s.draw_marker = r_marker;
    s.draw_line = r_line;
    s.draw_vertices = r_vertices;
    s.draw_rect = r_rect;
    s.fill_box = r_box;
    s.draw_arc = r_arc;
    s.fill_sector = r_sector;
    s.draw_text = r_text;
    s.query_font_metrics = r_metrics;
    s.query_text_extent = r_extent;
    s.draw_rgb_image = r_rgb;
    s.draw_map_image = r_map;
    s.move_area = r_move;
    if (c.world_slots) {
        s.draw_wd_marker = r_wd_marker;
        s.draw_wd_line = r_wd_line;
        s.draw_wd_vertices = r_wd_vertices;
        s.draw_wd_rect = r_wd_rect;
        s.fill_wd_box = r_wd_box;
        s.draw_wd_arc = r_wd_arc;
        s.fill_wd_sector = r_wd_sector;
        s.draw_wd_text = r_wd_text;
        s.wd_window_changed = r_wd_window;
        s.wd_viewport_changed = r_wd_viewport;
        s.set_wd_clip_rect = r_wd_clip;
    }
    s.set_clip_mode = r_clip_mode;
    s.set_clip_rect = r_clip_rect;
    s.set_bg_opacity = r_opacity;
    s.set_combine_mode = r_combine;
    s.set_marker_type = r_marker_type;
    s.set_marker_size = r_marker_size;
    s.set_line_type = r_line_type;
    s.set_line_width = r_line_width;
    s.set_fill_style = r_fill_style;
    s.set_hatch = r_hatch;
    s.set_stipple = r_stipple;
    s.set_pattern = r_pattern;
    s.set_font = r_font;
    s.set_font_desc = r_font_desc;
    s.set_text_align = r_align;
    s.set_text_angle = r_angle;
    s.set_palette = r_palette;
    s.set_bg_color = r_bg;
    s.set_fg_color = r_fg;
    s.draw_rgba_image = c.rgba ? r_rgba : nullptr;
    s.read_rgb_image = c.readback ? r_read : nullptr;
    if (c.offimage) {
        s.create_offimage = r_off_create;
        s.copy_to_offimage = r_off_copy;
        s.draw_offimage = r_off_draw;
        s.release_offimage = r_off_release;
    }
    s.release = r_release;
    s.on_activate = r_activate;
    s.on_reactivate = r_reactivate;
    s.on_deactivate = r_deactivate;
    s.on_world_mode = r_world_mode;
}

// Logs its bounds and data as text, so data must be a C string here, and returns 7 for tests to
// match.
int rec_play(int xmin, int xmax, int ymin, int ymax, void *data)
{
    log("play %d %d %d %d %s", xmin, xmax, ymin, ymax, (const char *)data);
    return 7;
}

// The first member is the caps word that gv_context_caps_get returns; the tests compare it as it
// stands.
GvDriverContext rec_context = {0x12345678u, rec_create, rec_init, rec_play, nullptr};
// rec_driver_get returns this pointer's address, giving the pointer-to-context-pointer form that
// the empty-cell case in the tests also uses.
GvDriverContext *rec_cell = &rec_context;

} // namespace

GvContextCell rec_driver_get() { return &rec_cell; }

// Lines are joined with "; " between them and none at the ends; an empty log gives an empty
// string.
std::string rec_log_text()
{
    std::string s;
    for (const auto &line : rec_log)
        s += (s.empty() ? "" : "; ") + line;
    return s;
}

void rec_log_clear() { rec_log.clear(); }

// The canvas must come from this driver, since driver_data is cast to RecData without a check.
std::vector<GvColor> &rec_pixels(GvCanvasHandle canvas)
{
    return ((RecData *)canvas->rec->driver_data)->pixels;
}
