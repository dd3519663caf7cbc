// The element handlers and the element table of both encodings.
#include "gv/cgm/gv_cgm_elem.h"

#include <cstring>

#include "gv/cgm/gv_cgm_draw.h"

namespace {

// Each word list ends with nullptr, and a word's position in it is the value stored. Here 0 is
// integer VDC and 1 is real VDC; h_begpicbody uses 1 to choose a default extent of (0,0)-(1,1)
// instead of (0,0)-(32767,32767).
const char *const w_vdctype[] = {"integer", "real", nullptr};
// Position 0 is abstract and 1 is metric; h_scalemode forces the factor to 1.0 in abstract mode
// whatever factor the file gives.
const char *const w_scalemode[] = {"abstract", "metric", nullptr};
// A stored value of 1 (direct) makes GvCgmIn::colr read an RGB triple; 0 makes it read a colour
// index.
const char *const w_colrmode[] = {"indexed", "direct", nullptr};
// Outside writers write the short word of the absolute mode.
const char *const w_widthmode[] = {"abstract", "scaled", "abs", nullptr};
// Off is 0 and on is 1: transparency on selects a transparent background, clip on selects
// rectangle clipping, and an edge visibility of 1 is what the draw code tests before stroking
// edges.
const char *const w_onoff[] = {"off", "on", nullptr};
const char *const w_final[] = {"final", "notfinal", nullptr};
// polygonset reads one of these flags after every point, so the flag values 0 to 3 travel beside
// the points into gv_cgm_play_polygonset.
const char *const w_edgeflag[] = {"invis", "vis", "closeinvis", "closevis", nullptr};
// Pie reads as 0 and chord as 1; the arc and ellipse handlers add 1 before drawing, so the draw
// code sees 1 for pie and 2 for chord, with 0 left for an open arc.
const char *const w_closure[] = {"pie", "chord", nullptr};
// The positions 0 to 4 are stored as align_h.
const char *const w_horiz[] = {"normhoriz", "left", "ctr", "right", "conthoriz", nullptr};
// The positions 0 to 6 are stored as align_v.
const char *const w_vert[] = {"normvert", "top", "cap", "half", "base", "bottom", "contvert",
                              nullptr};
// Position 4 (empty) makes the circle and arc code skip the fill, and the centre arc also skips it
// for 0 (hollow).
const char *const w_intstyle[] = {"hollow", "solid", "pat", "hatch", "empty", nullptr};

// Elements read and dropped.
int h_drop(GvCgmIn &in) { return in.binary() ? 0 : gv_cgm_txt_pass(in); }

// Returns 1 when the word does not parse or the element has more data. The field is written only
// once the whole element has been read, so a bad element leaves the old value in place.
int h_enum(GvCgmIn &in, const char *const *words, int *field)
{
    int v;
    if (in.enumv(&v, words) || in.end()) return 1;
    *field = v;
    return 0;
}

// "abs" at position 2 is stored as 0, the same value as abstract, so every stored mode is 0 or 1.
// For example, "abs" gives 2, which is stored as 0, and later widths are then read as VDC by
// h_size.
int width_mode(GvCgmIn &in, int *field)
{
    int v;
    if (in.enumv(&v, w_widthmode) || in.end()) return 1;
    *field = v == 2 ? 0 : v;
    return 0;
}

// A width or size: real when its mode is scaled, VDC when absolute.
int h_size(GvCgmIn &in, int mode, double *field)
{
    double v;
    if ((mode == 1 ? in.real(&v) : in.vdc(&v)) || in.end()) return 1;
    *field = v;
    return 0;
}

// The colour is read through GvCgmIn::colr, so whether it is an index or an RGB triple depends on
// the colour mode at the moment this element is read. A later colour mode element does not change
// colours already stored.
int h_colr(GvCgmIn &in, GvCgmColor *field)
{
    GvCgmColor c;
    if (in.colr(&c) || in.end()) return 1;
    *field = c;
    return 0;
}

// The index is read as a long and stored through int(v) into the int field.
int h_index(GvCgmIn &in, int *field)
{
    long v;
    if (in.index(&v) || in.end()) return 1;
    *field = int(v);
    return 0;
}

// The vector is cleared first, so no points from an earlier element remain. A bad point returns 1
// with p only partly filled; otherwise the result is that of in.end().
int points(GvCgmIn &in, std::vector<GvCgmPoint> &p)
{
    p.clear();
    while (in.more()) {
        GvCgmPoint q;
        if (in.point(&q)) return 1;
        p.push_back(q);
    }
    return in.end();
}

// The points are kept in the shared play state's buffer, which the next point element reuses. For
// the incremental forms the buffer is passed through gv_cgm_points_accumulate before the play
// function sees it.
int h_points(GvCgmIn &in, void (*play)(const std::vector<GvCgmPoint> &), bool incr)
{
    std::vector<GvCgmPoint> &p = gv_cgm_st().points;
    if (points(in, p)) return 1;
    if (incr) gv_cgm_points_accumulate(p);
    play(p);
    return 0;
}

// The points and edge flags are read in pairs, so flags always has the same length as p when they
// are played.
int h_polygonset(GvCgmIn &in, bool incr)
{
    std::vector<GvCgmPoint> &p = gv_cgm_st().points;
    std::vector<int> flags;
    p.clear();
    while (in.more()) {
        GvCgmPoint q;
        int f;
        if (in.point(&q) || in.enumv(&f, w_edgeflag)) return 1;
        p.push_back(q);
        flags.push_back(f);
    }
    // Nothing is drawn if the element has trailing data, even though every pair was read.
    if (in.end()) return 1;
    if (incr) gv_cgm_points_accumulate(p);
    gv_cgm_play_polygonset(p, flags);
    return 0;
}

// The metafile name is optional and is read only to move past it. The callback gets pointers to
// the VDC bounds, so it may change them, and a nonzero result from it becomes -1.
int h_begmf(GvCgmIn &in)
{
    GvCgmPlayState &s = gv_cgm_st();
    std::string name;
    if (in.more() && in.string(&name)) return 1;
    if (in.end()) return 1;
    return gv_cgm_callback(GV_CGM_CB_BEGIN_METAFILE, &s.vxmin, &s.vymin, &s.vxmax, &s.vymax) ? -1
                                                                                             : 0;
}

// In binary nothing is read and 0 is returned. In clear text the element's end is consumed and 1
// is returned in every case.
int h_endmf(GvCgmIn &in)
{
    if (in.binary()) return 0;
    in.end();
    return 1;
}

// The first picture keeps the picture descriptor and fit it finds; every later one starts
// again from them and fits its own extent, so it is placed and culled as it would be if played
// alone (an extent that cannot be fitted keeps that first fit, not the previous picture's).
// Attributes and the colour table carry over from the picture before.
void picture_start(GvCgmPlayState &s)
{
    GvCgmPlayState::PictureStart &p = s.picture_start;
    if (s.first_picture) {
        // The brace list fills PictureStart by position, so s.extent_fitted becomes extent_given:
        // an extent declared before the first picture becomes the default extent for every
        // picture. The two empty braces are the extent and the clip, which are filled in just
        // below.
        p = {s.scale_mode, s.scale_factor, s.metric, s.colr_mode, s.line_width_mode,
             s.marker_size_mode, s.edge_width_mode, s.extent_fitted, {},
             gv_bg_color_set(GV_COLOR_QUERY), s.fit, {}};
        // ext_declared holds the last extent as the file gave it, before any change the callback
        // made.
        std::memcpy(p.ext, s.ext_declared, sizeof p.ext);
        gv_clip_rect_get(&p.clip[0], &p.clip[1], &p.clip[2], &p.clip[3]);
        // Cleared here so that the snapshot is taken once, at the first picture only.
        s.first_picture = 0;
        return;
    }
    s.scale_mode = p.scale_mode, s.scale_factor = p.scale_factor, s.metric = p.metric;
    s.colr_mode = p.colr_mode;
    s.line_width_mode = p.line_width_mode, s.marker_size_mode = p.marker_size_mode;
    s.edge_width_mode = p.edge_width_mode;
    // Cleared so that h_begpicbody fits the default extent unless this picture declares its own
    // before its body.
    s.extent_fitted = 0;
    s.fit = p.fit;
    gv_clip_rect_set(p.clip[0], p.clip[1], p.clip[2], p.clip[3]);
    gv_bg_color_set(p.back_colr);
}

int h_begpic(GvCgmIn &in)
{
    GvCgmPlayState &s = gv_cgm_st();
    std::string name;
    if (in.more() && in.string(&name)) return 1;
    if (in.end()) return 1;
    // Each picture after the first flushes the output of the one before it, before its state is
    // reset.
    if (!s.first_picture) gv_output_flush();
    picture_start(s);
    // Rectangle clipping is switched on at the start of every picture, whatever clip element came
    // before it.
    gv_clip_mode_set(GV_CLIP_RECT);
    return gv_cgm_callback(GV_CGM_CB_BEGIN_PICTURE, name.c_str()) ? -1 : 0;
}

// The extent in force: shown to the callback, which may change it, kept and fitted.
int extent_set(double x1, double y1, double x2, double y2)
{
    GvCgmPlayState &s = gv_cgm_st();
    double e[4] = {x1, y1, x2, y2};
    std::memcpy(s.ext_declared, e, sizeof e);
    // ext_declared is already updated at this point, so a callback that asks to stop leaves s.ext
    // and the fit as they were, while the declared extent is new.
    if (gv_cgm_callback(GV_CGM_CB_VDC_EXTENT, short(s.vdc_type), &e[0], &e[1], &e[2], &e[3]))
        return -1;
    std::memcpy(s.ext, e, sizeof e);
    s.extent_fitted = 1;
    // The fit is made with the extent as the callback left it.
    gv_cgm_play_vdcext(e[0], e[1], e[2], e[3]);
    return 0;
}

int h_begpicbody(GvCgmIn &in)
{
    GvCgmPlayState &s = gv_cgm_st();
    if (in.end()) return 1;
    // A picture that declares no extent draws in the default one, fitted like a declared one:
    // the metafile defaults' extent, else the whole VDC range.
    const GvCgmPlayState::PictureStart &p = s.picture_start;
    double top = s.vdc_type == 1 ? 1 : 32767;
    // extent_set runs only when the picture declared no extent of its own; its -1 ends the body
    // with the callback's stop.
    if (!s.extent_fitted && (p.extent_given ? extent_set(p.ext[0], p.ext[1], p.ext[2], p.ext[3])
                                            : extent_set(0, 0, top, top)))
        return -1;
    // The pixels per millimetre passed to the callback are multiplied by the scale factor.
    if (gv_cgm_callback(GV_CGM_CB_PICTURE_BODY, 1.0, 1.0, s.fit.sx, s.fit.sy, s.fit.ppmm_x * s.scale_factor,
                        s.fit.ppmm_y * s.scale_factor, int(s.metric), s.fit.X1, s.fit.Y1, s.fit.X2, s.fit.Y2))
        return -1;
    double w = s.ext[2] - s.ext[0], h = s.ext[3] - s.ext[1];
    // A metric size is given only in metric scale mode. For example, an extent 1000 wide with a
    // factor of 0.1 gives mw = 100; in abstract mode both sizes are 0.
    double mw = s.scale_mode == 1 ? w * s.scale_factor : 0.0;
    double mh = s.scale_mode == 1 ? h * s.scale_factor : 0.0;
    // Clamps to ±1e9 before the int conversion and maps NaN (where v == v is false) to 0. For
    // example, 3e12 becomes 1000000000.
    auto trunc = [](double v) { return int(v > 1e9 ? 1e9 : v < -1e9 ? -1e9 : v == v ? v : 0); };
    // Integer VDC reports the extent's own width; real VDC reports the txmin to txmax span
    // instead.
    int iw = s.vdc_type == 0 ? trunc(w) : s.txmax - s.txmin;
    int ih = s.vdc_type == 0 ? trunc(h) : s.tymax - s.tymin;
    return gv_cgm_callback(GV_CGM_CB_PICTURE_SIZE, iw, ih, mw, mh) ? -1 : 0;
}

int h_maxcolrindex(GvCgmIn &in)
{
    long v;
    if (in.colr_index(&v) || in.end()) return 1;
    // Below 1 there is no room for the two fixed entries; the cap bounds the table.
    if (v < 1) return 1;
    // Any index at or above GV_CGM_MAX_COLORS returns whatever gv_cgm_limit gives, and the table
    // is left unchanged.
    if (v >= GV_CGM_MAX_COLORS) return gv_cgm_limit();
    gv_cgm_colors_reset(v);
    return 0;
}

int h_colrvalueext(GvCgmIn &in)
{
    GvCgmColor a, b;
    // Both values are stored only after both colours and the element's end have been read.
    if (in.rgb(&a) || in.rgb(&b) || in.end()) return 1;
    gv_cgm_st().ext_min = a;
    gv_cgm_st().ext_max = b;
    return 0;
}

// Names are appended without clearing, so a second font list extends the first. font_from_name
// counts the entries from 1.
int h_fontlist(GvCgmIn &in)
{
    while (in.more()) {
        std::string name;
        if (in.string(&name)) return 1;
        gv_cgm_st().fonts.push_back(name);
    }
    return in.end();
}

int h_scalemode(GvCgmIn &in)
{
    GvCgmPlayState &s = gv_cgm_st();
    int mode;
    double factor;
    if (in.enumv(&mode, w_scalemode)) return 1;
    // The binary factor comes from gv_cgm_bin_scale_factor, while clear text reads it as a real.
    if (in.binary() ? gv_cgm_bin_scale_factor(&factor) : in.real(&factor)) return 1;
    if (in.end()) return 1;
    s.scale_mode = mode;
    s.scale_factor = mode == 0 ? 1.0 : factor;
    // metric is reset before the callback, which may set it and may change the factor. The visible
    // window is then recomputed from what the callback leaves.
    s.metric = 0;
    if (gv_cgm_callback(GV_CGM_CB_SCALE_MODE, short(mode), &s.metric, &s.scale_factor)) return -1;
    gv_cgm_visible_window();
    return 0;
}

int h_vdcext(GvCgmIn &in)
{
    GvCgmPoint a, b;
    if (in.point(&a) || in.point(&b) || in.end()) return 1;
    return extent_set(a.x, a.y, b.x, b.y);
}

int h_backcolr(GvCgmIn &in)
{
    GvCgmColor c;
    if (in.rgb(&c) || in.end()) return 1;
    // Each component is masked to its low 8 bits; for example, 300 becomes 44.
    gv_bg_color_set(gv_color_encode(c.r & 255, c.g & 255, c.b & 255));
    return 0;
}

int h_transparency(GvCgmIn &in)
{
    int v;
    if (in.enumv(&v, w_onoff) || in.end()) return 1;
    gv_bg_opacity_set(v == 1 ? GV_BG_TRANSPARENT : GV_BG_OPAQUE);
    return 0;
}

int h_cliprect(GvCgmIn &in)
{
    GvCgmPoint a, b;
    if (in.point(&a) || in.point(&b) || in.end()) return 1;
    // Both corners are mapped to device coordinates and then ordered with min and max, so corners
    // given in any order give the same rectangle. For example, x values mapping to 50 and 10 give
    // 10 to 50.
    int x1 = gv_cgm_x_map(a.x), x2 = gv_cgm_x_map(b.x);
    int y1 = gv_cgm_y_map(a.y), y2 = gv_cgm_y_map(b.y);
    gv_clip_rect_set(std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2));
    return 0;
}

int h_clip(GvCgmIn &in)
{
    int v;
    if (in.enumv(&v, w_onoff) || in.end()) return 1;
    gv_clip_mode_set(v == 1 ? GV_CLIP_RECT : GV_CLIP_OFF);
    return 0;
}

// Every text element is drawn at once, whatever its final flag says.
int text_tail(GvCgmIn &in, const GvCgmPoint &p)
{
    int fin;
    std::string text;
    if (in.enumv(&fin, w_final) || in.string(&text) || in.end()) return 1;
    gv_cgm_play_text(p, text);
    return 0;
}

int h_text(GvCgmIn &in)
{
    GvCgmPoint p;
    return in.point(&p) ? 1 : text_tail(in, p);
}

int h_restrtext(GvCgmIn &in)
{
    double w, h;
    GvCgmPoint p;
    // Only the height is kept, as the character height for this and later text. Unlike
    // h_charheight, this does not call gv_cgm_char_height_apply.
    if (in.vdc(&w) || in.vdc(&h) || in.point(&p)) return 1;
    gv_cgm_st().char_height = h;
    return text_tail(in, p);
}

int h_cellarray(GvCgmIn &in)
{
    GvCgmPoint P, Q, R;
    long nx, ny, local;
    if (in.point(&P) || in.point(&Q) || in.point(&R) || in.integer(&nx) || in.integer(&ny) ||
        in.integer(&local))
        return 1;
    // Only the cells whose pixels reach the canvas are kept.
    GvCgmCellPlan plan;
    // The plan is made before the cells are read, so the reader keeps only the cells it picks. A
    // negative result returns gv_cgm_limit's value, and 0 still reads the cells to move past them
    // but draws nothing.
    int drawn = gv_cgm_cellarray_plan(P, Q, R, nx, ny, &plan);
    if (drawn < 0) return gv_cgm_limit();
    GvCgmCells &cells = gv_cgm_st().cells;
    if (in.binary()) {
        int mode;
        // In binary the local colour precision and the cell mode are passed to the cell reader;
        // the mode is read by position, with no word list.
        if (in.enumv(&mode, nullptr) || gv_cgm_bin_cells(nx, ny, local, mode, true, plan.pick, &cells))
            return 1;
    } else if (gv_cgm_txt_cells(in, nx, ny, plan.pick, &cells) || in.end()) {
        return 1;
    }
    if (drawn) gv_cgm_play_cellarray(plan, cells);
    return 0;
}

int h_rect(GvCgmIn &in)
{
    GvCgmPoint a, b;
    if (in.point(&a) || in.point(&b) || in.end()) return 1;
    gv_cgm_play_rect(a, b);
    return 0;
}

int h_circle(GvCgmIn &in)
{
    GvCgmPoint c;
    double r;
    if (in.point(&c) || in.vdc(&r) || in.end()) return 1;
    gv_cgm_play_circle(c, r);
    return 0;
}

// *v is always set to 0, so an open arc passes 0. The closure word is read only for closed forms,
// and the && means an open arc returns 0.
int closure(GvCgmIn &in, bool closed, int *v)
{
    *v = 0;
    return closed && in.enumv(v, w_closure);
}

int h_arc3pt(GvCgmIn &in, bool closed)
{
    GvCgmPoint p[3];
    int c;
    if (in.point(&p[0]) || in.point(&p[1]) || in.point(&p[2]) || closure(in, closed, &c) ||
        in.end())
        return 1;
    // c is still 0 for pie and 1 for chord here; gv_cgm_play_arc3pt adds 1.
    gv_cgm_play_arc3pt(p, c, closed);
    return 0;
}

// The start and end vectors of an arc: VDC pairs, read as points are (clear text may put them
// in parentheses).
int vectors(GvCgmIn &in, double *v)
{
    GvCgmPoint a, b;
    if (in.point(&a) || in.point(&b)) return 1;
    v[0] = a.x, v[1] = a.y, v[2] = b.x, v[3] = b.y;
    return 0;
}

int h_arcctr(GvCgmIn &in, bool closed)
{
    GvCgmPoint ctr;
    double v[4], r;
    int c;
    if (in.point(&ctr) || vectors(in, v) || in.vdc(&r) || closure(in, closed, &c) || in.end())
        return 1;
    gv_cgm_play_arcctr(ctr, v, r, c, closed);
    return 0;
}

// mode -1 full ellipse, 0 open arc, 1 pie, 2 chord.
int h_ellipse(GvCgmIn &in, int mode)
{
    GvCgmPoint p[3];
    // Zeroed because a full ellipse (mode -1) reads no vectors.
    double v[4] = {0, 0, 0, 0};
    if (in.point(&p[0]) || in.point(&p[1]) || in.point(&p[2])) return 1;
    if (mode >= 0 && vectors(in, v)) return 1;
    int c = 0;
    if (closure(in, mode > 0, &c) || in.end()) return 1;
    // For closed arcs pie 0 becomes 1 and chord 1 becomes 2, while -1 and 0 pass through
    // unchanged.
    gv_cgm_play_ellipse(p, v, mode > 0 ? c + 1 : mode);
    return 0;
}

// The face and style named by the font list's entry at the font index.
void font_from_name()
{
    GvCgmPlayState &s = gv_cgm_st();
    // The font index counts from 1; 0, a negative index or one past the list falls back to
    // "SYSTEM". For example, index 2 with the list {"A", "TIMES-BOLD"} gives TIMES and BOLD.
    const char *name = s.font_index >= 1 && size_t(s.font_index) <= s.fonts.size()
                           ? s.fonts[size_t(s.font_index) - 1].c_str()
                           : "SYSTEM";
    // The position of the first face found in the name is stored as s.face, and matching is a
    // case-sensitive substring search.
    static const char *const faces[] = {"SYSTEM", "COURIER", "TIMES", "HELVETICA"};
    // BOLDITALIC is tested first because "BOLD" and "ITALIC" also occur inside it; testing them
    // first would lose the combined style.
    static const char *const styles[] = {"BOLDITALIC", "ITALIC", "BOLD", "PLAIN"};
    static const int style_ids[] = {GV_STYLE_BOLD_ITALIC, GV_STYLE_ITALIC, GV_STYLE_BOLD,
                                    GV_STYLE_PLAIN};
    s.face = GV_FACE_SYSTEM;
    for (int i = 0; i < 4; i++)
        if (std::strstr(name, faces[i])) {
            s.face = i;
            break;
        }
    s.style = GV_STYLE_PLAIN;
    for (int i = 0; i < 4; i++)
        if (std::strstr(name, styles[i])) {
            s.style = style_ids[i];
            break;
        }
}

int h_fontindex(GvCgmIn &in)
{
    if (h_index(in, &gv_cgm_st().font_index)) return 1;
    // The face and style are updated from the new index, then the character height is applied
    // again.
    font_from_name();
    gv_cgm_char_height_apply();
    return 0;
}

int h_charheight(GvCgmIn &in)
{
    double h;
    if (in.vdc(&h) || in.end()) return 1;
    gv_cgm_st().char_height = h;
    gv_cgm_char_height_apply();
    return 0;
}

int h_textalign(GvCgmIn &in)
{
    int h, v;
    double a, b;
    // The two continuous alignment reals are read and not kept.
    if (in.enumv(&h, w_horiz) || in.enumv(&v, w_vert) || in.real(&a) || in.real(&b) || in.end())
        return 1;
    gv_cgm_st().align_h = h;
    gv_cgm_st().align_v = v;
    gv_cgm_play_textalign();
    return 0;
}

int h_hatchindex(GvCgmIn &in)
{
    int v;
    if (h_index(in, &v)) return 1;
    // Indexes 3 and 4 are swapped when stored, and every other index is kept as given. For
    // example, 3 is stored as 4.
    gv_cgm_st().hatch_index = v == 3 ? 4 : v == 4 ? 3 : v;
    return 0;
}

int h_pattable(GvCgmIn &in)
{
    long index, nx, ny, local;
    if (in.index(&index) || in.integer(&nx) || in.integer(&ny) || in.integer(&local)) return 1;
    // Both sizes must be positive. Dividing the cap by ny checks nx * ny against it without
    // computing a product that could overflow.
    if (nx <= 0 || ny <= 0) return 1;
    if (nx > GV_CGM_MAX_CELLS / ny) return gv_cgm_limit();
    // The serial is incremented before the cells are read, so a pattern that fails to read still
    // uses up a number.
    GvCgmPattern pat{int(index), {}, ++gv_cgm_st().pattern_serial};
    GvCgmCellPick all;
    all.all = true;
    if (in.binary() ? gv_cgm_bin_cells(nx, ny, local, 1, false, all, &pat.cells)
                    : gv_cgm_txt_cells(in, nx, ny, all, &pat.cells) || in.end())
        return 1;
    std::vector<GvCgmPattern> &t = gv_cgm_st().patterns;
    // Any pattern with the same index is removed and the new one appended, so each index has at
    // most one entry and the newest sits at the end.
    for (size_t i = 0; i < t.size(); i++)
        if (t[i].index == pat.index) {
            t.erase(t.begin() + long(i));
            break;
        }
    t.push_back(std::move(pat));
    return 0;
}

int h_colrtable(GvCgmIn &in)
{
    GvCgmPlayState &s = gv_cgm_st();
    long start;
    if (in.colr_index(&start)) return 1;
    // Entries from a start outside the table are read and dropped; counting from the table's
    // end keeps any start a file gives from overflowing.
    long at = start >= 0 && start <= s.max_colr_index ? start : s.max_colr_index + 1;
    while (in.binary() ? gv_cgm_bin_colr_table_more() : in.more()) {
        GvCgmColor c;
        if (in.rgb(&c)) return 1;
        // at stops advancing one past max_colr_index, so colours beyond the table are read and
        // dropped. For example, with a maximum of 255 and a start of 254, three colours set 254
        // and 255 and the third is dropped.
        if (at <= s.max_colr_index) gv_cgm_color_set(at++, c);
    }
    return in.end();
}

int h_gdp(GvCgmIn &in) { return in.binary() ? gv_cgm_bin_gdp(in) : gv_cgm_txt_gdp(in); }

int h_defaults_txt(GvCgmIn &in) { return in.end(); }

int h_nop(GvCgmIn &) { return 0; }

} // namespace

int GvCgmIn::colr(GvCgmColor *c)
{
    if (gv_cgm_st().colr_mode == 1) return rgb(c);
    long i;
    if (colr_index(&i)) return 1;
    *c = {uint32_t(i), 0, 0};
    return 0;
}

// Makes a handler that stores the position of the word read into the named play-state field.
#define ENUM(field, words) [](GvCgmIn &in) { return h_enum(in, words, &gv_cgm_st().field); }
// Uses one handler for both encodings.
#define BOTH(f) f, f

// Each entry gives the element class, the element id, the clear-text name, the binary handler and
// the clear-text handler. Entries with a negative id have no binary handler and exist only as
// clear-text forms. The precision elements are parsed in binary and dropped in clear text. The
// table ends with an all-null entry.
const GvCgmElem gv_cgm_elems[] = {
    {0, 0, nullptr, h_nop, nullptr},
    {0, 1, "begmf", BOTH(h_begmf)},
    {0, 2, "endmf", BOTH(h_endmf)},
    {0, 3, "begpic", BOTH(h_begpic)},
    {0, 4, "begpicbody", BOTH(h_begpicbody)},
    {0, 5, "endpic", BOTH([](GvCgmIn &in) { return in.end(); })},
    {1, 1, "mfversion", BOTH(h_drop)},
    {1, 2, "mfdesc", BOTH(h_drop)},
    {1, 3, "vdctype", BOTH(ENUM(vdc_type, w_vdctype))},
    {1, 4, "integerprec", [](GvCgmIn &in) { return gv_cgm_bin_precision(in, &gv_cgm_st().int_prec); },
     h_drop},
    {1, 5, "realprec", [](GvCgmIn &in) { return gv_cgm_bin_real_precision(in, &gv_cgm_st().real_prec); },
     h_drop},
    {1, 6, "indexprec", [](GvCgmIn &in) { return gv_cgm_bin_precision(in, &gv_cgm_st().index_prec); },
     h_drop},
    {1, 7, "colrprec", [](GvCgmIn &in) { return gv_cgm_bin_precision(in, &gv_cgm_st().colr_prec); },
     h_drop},
    {1, 8, "colrindexprec",
     [](GvCgmIn &in) { return gv_cgm_bin_precision(in, &gv_cgm_st().colr_index_prec); }, h_drop},
    {1, 9, "maxcolrindex", BOTH(h_maxcolrindex)},
    {1, 10, "colrvalueext", BOTH(h_colrvalueext)},
    {1, 11, "mfelemlist", BOTH(h_drop)},
    {1, 12, "begmfdefaults", gv_cgm_bin_defaults, h_defaults_txt},
    {1, -12, "endmfdefaults", nullptr, h_defaults_txt},
    {1, 13, "fontlist", BOTH(h_fontlist)},
    {1, 14, "charsetlist", BOTH(h_drop)},
    {1, 15, "charcoding", BOTH(h_drop)},
    {2, 1, "scalemode", BOTH(h_scalemode)},
    {2, 2, "colrmode", BOTH(ENUM(colr_mode, w_colrmode))},
    {2, 3, "linewidthmode", BOTH([](GvCgmIn &in) { return width_mode(in, &gv_cgm_st().line_width_mode); })},
    {2, 4, "markersizemode",
     BOTH([](GvCgmIn &in) { return width_mode(in, &gv_cgm_st().marker_size_mode); })},
    {2, 5, "edgewidthmode", BOTH([](GvCgmIn &in) { return width_mode(in, &gv_cgm_st().edge_width_mode); })},
    {2, 6, "vdcext", BOTH(h_vdcext)},
    {2, 7, "backcolr", BOTH(h_backcolr)},
    {3, 1, "vdcintegerprec",
     [](GvCgmIn &in) { return gv_cgm_bin_precision(in, &gv_cgm_st().vdc_int_prec); }, h_drop},
    {3, 2, "vdcrealprec",
     [](GvCgmIn &in) { return gv_cgm_bin_real_precision(in, &gv_cgm_st().vdc_real_prec); }, h_drop},
    {3, 3, "auxcolr", BOTH(h_drop)},
    {3, 4, "transparency", BOTH(h_transparency)},
    {3, 5, "cliprect", BOTH(h_cliprect)},
    {3, 6, "clip", BOTH(h_clip)},
    {4, 1, "line", BOTH([](GvCgmIn &in) { return h_points(in, gv_cgm_play_line, false); })},
    {4, -1, "incrline", nullptr, [](GvCgmIn &in) { return h_points(in, gv_cgm_play_line, true); }},
    {4, 2, "disjtline",
     BOTH([](GvCgmIn &in) { return h_points(in, gv_cgm_play_disjtline, false); })},
    {4, -2, "incrdisjtline", nullptr,
     [](GvCgmIn &in) { return h_points(in, gv_cgm_play_disjtline, true); }},
    {4, 3, "marker", BOTH([](GvCgmIn &in) { return h_points(in, gv_cgm_play_marker, false); })},
    {4, -3, "incrmarker", nullptr,
     [](GvCgmIn &in) { return h_points(in, gv_cgm_play_marker, true); }},
    {4, 4, "text", BOTH(h_text)},
    {4, 5, "restrtext", BOTH(h_restrtext)},
    {4, 6, "apndtext", BOTH(h_drop)},
    {4, 7, "polygon", BOTH([](GvCgmIn &in) { return h_points(in, gv_cgm_play_polygon, false); })},
    {4, -7, "incrpolygon", nullptr,
     [](GvCgmIn &in) { return h_points(in, gv_cgm_play_incrpolygon, true); }},
    {4, 8, "polygonset", BOTH([](GvCgmIn &in) { return h_polygonset(in, false); })},
    {4, -8, "incrpolygonset", nullptr, [](GvCgmIn &in) { return h_polygonset(in, true); }},
    {4, 9, "cellarray", BOTH(h_cellarray)},
    {4, 10, "gdp", BOTH(h_gdp)},
    {4, 11, "rect", BOTH(h_rect)},
    {4, 12, "circle", BOTH(h_circle)},
    {4, 13, "arc3pt", BOTH([](GvCgmIn &in) { return h_arc3pt(in, false); })},
    {4, 14, "arc3ptclose", BOTH([](GvCgmIn &in) { return h_arc3pt(in, true); })},
    {4, 15, "arcctr", BOTH([](GvCgmIn &in) { return h_arcctr(in, false); })},
    {4, 16, "arcctrclose", BOTH([](GvCgmIn &in) { return h_arcctr(in, true); })},
    {4, 17, "ellipse", BOTH([](GvCgmIn &in) { return h_ellipse(in, -1); })},
    {4, 18, "elliparc", BOTH([](GvCgmIn &in) { return h_ellipse(in, 0); })},
    {4, 19, "elliparcclose", BOTH([](GvCgmIn &in) { return h_ellipse(in, 1); })},
    {5, 1, "lineindex", BOTH(h_drop)},
    {5, 2, "linetype", BOTH([](GvCgmIn &in) { return h_index(in, &gv_cgm_st().line_type); })},
    {5, 3, "linewidth",
     BOTH([](GvCgmIn &in) { return h_size(in, gv_cgm_st().line_width_mode, &gv_cgm_st().line_width); })},
    {5, 4, "linecolr", BOTH([](GvCgmIn &in) { return h_colr(in, &gv_cgm_st().line_colr); })},
    {5, 5, "markerindex", BOTH(h_drop)},
    {5, 6, "markertype", BOTH([](GvCgmIn &in) { return h_index(in, &gv_cgm_st().marker_type); })},
    {5, 7, "markersize",
     BOTH([](GvCgmIn &in) { return h_size(in, gv_cgm_st().marker_size_mode, &gv_cgm_st().marker_size); })},
    {5, 8, "markercolr", BOTH([](GvCgmIn &in) { return h_colr(in, &gv_cgm_st().marker_colr); })},
    {5, 9, "textindex", BOTH(h_drop)},
    {5, 10, "textfontindex", BOTH(h_fontindex)},
    {5, 11, "textprec", BOTH(h_drop)},
    {5, 12, "charexpan", BOTH(h_drop)},
    {5, 13, "charspace", BOTH(h_drop)},
    {5, 14, "textcolr", BOTH([](GvCgmIn &in) { return h_colr(in, &gv_cgm_st().text_colr); })},
    {5, 15, "charheight", BOTH(h_charheight)},
    {5, 16, "charori", BOTH(h_drop)},
    {5, 17, "textpath", BOTH(h_drop)},
    {5, 18, "textalign", BOTH(h_textalign)},
    {5, 19, "charsetindex", BOTH(h_drop)},
    {5, 20, "altcharsetindex", BOTH(h_drop)},
    {5, 21, "fillindex", BOTH(h_drop)},
    {5, 22, "intstyle", BOTH(ENUM(int_style, w_intstyle))},
    {5, 23, "fillcolr", BOTH([](GvCgmIn &in) { return h_colr(in, &gv_cgm_st().fill_colr); })},
    {5, 24, "hatchindex", BOTH(h_hatchindex)},
    {5, 25, "patindex", BOTH([](GvCgmIn &in) { return h_index(in, &gv_cgm_st().pat_index); })},
    {5, 26, "edgeindex", BOTH(h_drop)},
    {5, 27, "edgetype", BOTH([](GvCgmIn &in) { return h_index(in, &gv_cgm_st().edge_type); })},
    {5, 28, "edgewidth",
     BOTH([](GvCgmIn &in) { return h_size(in, gv_cgm_st().edge_width_mode, &gv_cgm_st().edge_width); })},
    {5, 29, "edgecolr", BOTH([](GvCgmIn &in) { return h_colr(in, &gv_cgm_st().edge_colr); })},
    {5, 30, "edgevis", BOTH(ENUM(edge_vis, w_onoff))},
    {5, 31, "fillrefpt", BOTH(h_drop)},
    {5, 32, "pattable", BOTH(h_pattable)},
    {5, 33, "patsize", BOTH(h_drop)},
    {5, 34, "colrtable", BOTH(h_colrtable)},
    {5, 35, "asf", BOTH(h_drop)},
    {6, 1, "escape", BOTH(h_drop)},
    {7, 1, "message", BOTH(h_drop)},
    {7, 2, "appldata", BOTH(h_drop)},
    {0, 0, nullptr, nullptr, nullptr},
};
