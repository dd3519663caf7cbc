// The metafile output driver: the data text, the metafile header, pictures and their
// extents, release and the driver context.
#include "gv/cgm/gv_cgmdrv.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "gv/cgm/gv_cgm_play.h"
#include "gv/cgm/gv_cgmdrv_data.h"

GvCgmDriverData *gv_cgmdrv_current = nullptr;

namespace {

// The result of the last writer close, reported by gv_cgm_driver_status_get.
int last_status = 0;
// One slot per callback id, 0 to 6; callback_set and gv_cgm_callback_get both keep to that range.
GvCallbackFunc callbacks[7];

const char *const DESCRIPTION = "Gv - Quillot, Brask/OLMAR";
const char *const PICTURE = "Picture x";

struct Options {
    std::string file;
    // With no size word the canvas is 32767 mm a side at 1 pixel per millimetre, so 32767 pixels.
    double width_mm = 32767, height_mm = 32767, res = 1.0;
    int size_given = 0;
    int encoding = GV_CGM_BINARY;
    int bits = 16;
};

// The file name and up to four option words, each tried as WxH, a resolution, then -t or
// -pBITS; a word that is none of them is ignored. False for no name or one that is too long.
bool options_read(const char *text, Options *o)
{
    if (!text) return false;
    std::istringstream in(text);
    // The name plus its terminator must fit file_name, which the memcpy in create relies on.
    if (!(in >> o->file) || o->file.size() >= GV_CGM_FILE_NAME_SIZE) return false;
    std::string word;
    for (int i = 0; i < 4 && in >> word; i++) {
        const char *s = word.c_str();
        double a, b;
        char letter;
        int number;
        // WxH is tried first because "%lg" alone would also accept "210x297", reading only 210. A
        // negative or infinite size still uses up one of the four words.
        if (std::sscanf(s, "%lgx%lg", &a, &b) == 2) {
            if (a >= 0 && b >= 0 && std::isfinite(a) && std::isfinite(b)) {
                o->width_mm = a, o->height_mm = b;
                o->size_given = 1;
            }
        } else if (std::sscanf(s, "%lg", &a) == 1) {
            // Pixel sizes are millimetres times this: it must be a positive number.
            if (a > 0 && std::isfinite(a)) o->res = a;
        } else if (int n = std::sscanf(s, "-%c%d", &letter, &number); n >= 1) {
            if (letter == 't') o->encoding = GV_CGM_CLEAR_TEXT;
            if (letter == 'p' && n == 2 &&
                (number == 8 || number == 16 || number == 24 || number == 32))
                o->bits = number;
        }
    }
    return true;
}

int pixels(double mm, double res)
{
    // Truncates toward zero and caps at INT_MAX: 210 mm at 4 pixels per millimetre gives 840.
    double v = std::trunc(mm * res);
    return v > INT_MAX ? INT_MAX : int(v);
}

void header_write(GvCgmDriverData *d)
{
    GvCgmWriter *w = d->writer;
    gv_cgmw_mf_version(w, 1);
    gv_cgmw_mf_desc(w, "Gv generated");
    gv_cgmw_vdc_type(w, 0);
    gv_cgmw_integer_prec(w, 16);
    // Reals as 32-bit floats: the scale factor is one whichever way a reader takes it.
    gv_cgmw_real_prec(w, 0);
    gv_cgmw_index_prec(w, 16);
    gv_cgmw_colr_prec(w, 8);
    // Readers take an 8-bit maximum index of 255 as -1: 16 bits hold it as written.
    gv_cgmw_colr_index_prec(w, 16);
    gv_cgmw_max_colr_index(w, 255);
    const double black[3] = {0, 0, 0}, white[3] = {1.0, 1.0, 1.0};
    gv_cgmw_colr_value_ext(w, black, white);
    const int cls = -1, id = 1;
    gv_cgmw_mf_elem_list(w, 1, &cls, &id);
    gv_cgmw_beg_mf_defaults(w);
    // The defaults carry the chosen VDC integer precision, so a reader takes coordinates at that
    // width before any picture body.
    gv_cgmw_vdc_integer_prec(w, d->vdc_bits);
    gv_cgmw_int_style(w, 1);
    gv_cgmw_edge_vis(w, 0);
    gv_cgmw_end_mf_defaults(w);
    static const char *const fonts[] = {
        "SYSTEM",           "COURIER",           "TIMES_ROMAN",           "HELVETICA",
        "SYSTEM_BOLD",      "COURIER_BOLD",      "TIMES_ROMAN_BOLD",      "HELVETICA_BOLD",
        "SYSTEM_ITALIC",    "COURIER_ITALIC",    "TIMES_ROMAN_ITALIC",    "HELVETICA_ITALIC",
        "SYSTEM_BOLDITALIC", "COURIER_BOLDITALIC", "TIMES_ROMAN_BOLDITALIC",
        "HELVETICA_BOLDITALIC", nullptr};
    gv_cgmw_font_list(w, fonts);
}

void extent_write(GvCgmDriverData *d)
{
    const GvCanvasRec *c = d->canvas;
    double x1 = 0, y1 = 0, x2 = c->width, y2 = c->height;
    // A given size keeps the whole canvas. With no clip, the extent is the box of what was drawn,
    // or the whole canvas when nothing was. Otherwise it is the clip rectangle.
    if (d->size_given) {
    } else if (d->clip_empty) {
        // Nothing drawn and no clip set: the whole canvas.
        if (!d->box_empty) x1 = d->box_xmin, y1 = d->box_ymin, x2 = d->box_xmax, y2 = d->box_ymax;
    } else {
        x1 = d->clip_xmin, y1 = d->clip_ymin, x2 = d->clip_xmax, y2 = d->clip_ymax;
    }
    GvCgmWriter *w = d->writer;
    // The extent is rewritten at the place picture_begin reserved, then the writer goes back to
    // the end so later output appends. If the seek fails, what was reserved stays.
    long end = gv_cgmw_tell(w);
    if (gv_cgmw_seek(w, d->extent_pos) != 0) return;
    gv_cgmw_vdc_ext(w, x1, y1, x2, y2);
    gv_cgmw_seek(w, end);
}

void create(GvCanvasRec *rec, void *data)
{
    Options o;
    if (!options_read(static_cast<const char *>(data), &o)) return;
    // A width other than 16 bits with no size, or 0x0, makes each side 2^bits / 2 - 1 mm: 8 bits
    // give 127, 24 give 8388607.
    if (o.bits != 16 && (!o.size_given || (o.width_mm == 0 && o.height_mm == 0)))
        o.width_mm = o.height_mm = std::ldexp(1.0, o.bits) / 2 - 1;
    // calloc zeroes every field, so only the non-zero ones are set below.
    GvCgmDriverData *d = static_cast<GvCgmDriverData *>(std::calloc(1, sizeof(GvCgmDriverData)));
    if (!d) return;
    d->canvas = rec;
    std::memcpy(d->file_name, o.file.c_str(), o.file.size() + 1);
    d->encoding = o.encoding;
    d->vdc_bits = o.bits;
    d->box_empty = 1;
    d->size_given = o.size_given;
    d->next_pattern = 1;
    d->clip_empty = 1;
    d->writer = gv_cgmw_open(d->file_name, d->encoding, DESCRIPTION);
    // When the writer cannot open, the canvas record is left untouched and has no driver data.
    if (!d->writer) {
        std::free(d);
        return;
    }
    rec->width_mm = o.width_mm, rec->height_mm = o.height_mm;
    rec->xres = rec->yres = o.res;
    rec->width = pixels(o.width_mm, o.res), rec->height = pixels(o.height_mm, o.res);
    rec->bpp = 24;
    rec->invert_y = 0;
    rec->driver_data = d;
    // Header first, then a picture with its extent reserved, then a clip rectangle covering the
    // canvas with clipping off, then the picture body.
    header_write(d);
    gv_cgmdrv_picture_begin(d);
    GvCgmWriter *w = d->writer;
    gv_cgmw_clip_rect(w, 0, 0, rec->width, rec->height);
    gv_cgmw_clip(w, 0);
    gv_cgmw_beg_pic_body(w);
    gv_cgmw_vdc_integer_prec(w, d->vdc_bits);
    gv_cgmw_vdc_real_prec(w, 2);
    GvCgmColr white = {0, {1.0, 1.0, 1.0}};
    gv_cgmw_aux_colr(w, &white);
}

} // namespace

void gv_cgmdrv_kill(void *data)
{
    GvCgmDriverData *d = static_cast<GvCgmDriverData *>(data);
    if (!d) return;
    // The open picture is ended, writing its extent, before the writer closes.
    gv_cgmdrv_picture_end(d);
    last_status = gv_cgmw_close(d->writer);
    if (gv_cgmdrv_current == d) gv_cgmdrv_current = nullptr;
    std::free(d);
}

namespace {

int callback_set(int id, GvCallbackFunc function)
{
    if (id < 0 || id > 6) return -1;
    callbacks[id] = function;
    return 0;
}

// Plays the metafile named by data into the rectangle of the active canvas.
int play(int xmin, int xmax, int ymin, int ymax, void *data)
{
    return gv_cgm_play(static_cast<const char *>(data), xmin, xmax, ymin, ymax);
}

GvDriverContext context = {0xF0F6CADDu, create, gv_cgmdrv_init, play, callback_set};
GvDriverContext *cell = &context;

} // namespace

void gv_cgmdrv_picture_begin(GvCgmDriverData *d)
{
    GvCgmWriter *w = d->writer;
    gv_cgmw_beg_pic(w, PICTURE);
    gv_cgmw_scale_mode(w, 1, 1.0f);
    gv_cgmw_colr_mode(w, 1);
    gv_cgmw_line_width_mode(w, 0);
    gv_cgmw_marker_size_mode(w, 0);
    // The clear-text extent is not known yet: two lines of 80 spaces and a newline, 81 bytes each,
    // give it room. The binary encoding writes a full-canvas extent of fixed length that is
    // overwritten later.
    d->extent_pos = gv_cgmw_tell(w);
    if (d->encoding == GV_CGM_CLEAR_TEXT) {
        // Room for the extent, rewritten when the picture ends.
        char line[82];
        std::snprintf(line, sizeof line, "%80s\n", "");
        for (int i = 0; i < 2; i++) gv_cgmw_put(w, line, 81);
    } else {
        gv_cgmw_vdc_ext(w, 0, 0, d->canvas->width, d->canvas->height);
    }
}

void gv_cgmdrv_picture_end(GvCgmDriverData *d)
{
    extent_write(d);
    gv_cgmw_end_pic(d->writer);
}

void gv_cgmdrv_box_extend(GvCgmDriverData *d, double x, double y)
{
    float fx = float(x), fy = float(y);
    // The first point sets both bounds; later ones widen them, kept as floats.
    if (d->box_empty) {
        d->box_xmin = d->box_xmax = fx;
        d->box_ymin = d->box_ymax = fy;
        d->box_empty = 0;
        return;
    }
    if (fx < d->box_xmin) d->box_xmin = fx;
    if (fx > d->box_xmax) d->box_xmax = fx;
    if (fy < d->box_ymin) d->box_ymin = fy;
    if (fy > d->box_ymax) d->box_ymax = fy;
}

GvCgmColr gv_cgmdrv_colr(GvColor colour)
{
    unsigned char r, g, b;
    gv_color_decode(colour, &r, &g, &b);
    // Each byte is scaled to 0..1: 255 gives 1.0, 128 about 0.502.
    return GvCgmColr{0, {r / 255.0, g / 255.0, b / 255.0}};
}

GvContextCell gv_cgm_driver_get() { return &cell; }

int gv_cgm_driver_status_get() { return last_status; }

GvCallbackFunc gv_cgm_callback_get(int id) { return id >= 0 && id <= 6 ? callbacks[id] : nullptr; }
