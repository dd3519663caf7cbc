// Saving a canvas's whole state and applying it again (to the same or another canvas).
#include <cstdlib>
#include <cstring>

#include "gv/gv_core.h"
#include "gv/wd.h"

// Holds a whole copy of the canvas record. gv_state_save fills it, and gv_state_restore applies it
// and then frees it, so a saved state can be applied only once.
struct GvState {
    GvCanvasRec rec; // a copy whose pointer fields point at the state's own copies
};

// Returns nullptr for a null source, for a count of zero or less, and when malloc fails. Callers
// tell these cases apart by checking whether the source actually had data.
template <typename T> static T *cells_dup(const T *cells, int count)
{
    if (!cells || count <= 0)
        return nullptr;
    T *copy = (T *)malloc((size_t)count * sizeof(T));
    if (copy)
        memcpy(copy, cells, (size_t)count * sizeof(T));
    return copy;
}

// free on a null pointer does nothing, so arrays that were never copied need no check here.
static void state_free(GvState *state)
{
    free(state->rec.pattern);
    free(state->rec.stipple);
    free(state->rec.clip_poly);
    free(state->rec.clip_wpoly);
    free(state);
}

GvState *gv_state_save()
{
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return nullptr;
    GvState *state = (GvState *)malloc(sizeof(GvState));
    if (!state)
        return nullptr;
    // The struct assignment copies every scalar field. The pointer fields then get private copies,
    // so the state shares no array with the live canvas.
    state->rec = *rec;
    GvCanvasRec &copy = state->rec;
    copy.pattern = cells_dup(rec->pattern, gv_cell_count(rec->pattern_w, rec->pattern_h));
    copy.stipple = cells_dup(rec->stipple, gv_cell_count(rec->stipple_w, rec->stipple_h));
    copy.clip_poly = cells_dup(rec->clip_poly, rec->clip_poly_count);
    copy.clip_wpoly = cells_dup(rec->clip_wpoly, rec->clip_wpoly_count);
    // A null copy where the canvas has data means an allocation failed. The partial state is
    // released, and the caller gets nullptr just as when no canvas is active.
    if ((rec->pattern_cap && !copy.pattern) || (rec->stipple_cap && !copy.stipple) ||
        (rec->clip_poly_count && !copy.clip_poly) ||
        (rec->clip_wpoly_count && !copy.clip_wpoly)) {
        state_free(state);
        return nullptr;
    }
    // Buffers the canvas owns are not the state's.
    copy.poly = nullptr;
    copy.wpoly = nullptr;
    copy.sim = nullptr;
    copy.vtext = nullptr;
    return state;
}

void gv_state_restore(GvState *state)
{
    GvCanvasRec *rec = gv_active;
    // A null state is ignored. With no active canvas the state is still freed, because a restore
    // always consumes the state it is given.
    if (!state)
        return;
    if (!rec) {
        state_free(state);
        return;
    }
    const GvCanvasRec &s = state->rec;
    // The polygons go to the driver while clipping is off, and only then is the clip mode from the
    // state applied. The world-coordinate polygon is sent only if the slot exists.
    gv_clip_polygons_store(rec, s.clip_poly, s.clip_poly_count, s.clip_wpoly, s.clip_wpoly_count);
    gv_clip_mode_set(GV_CLIP_OFF);
    if (rec->clip_poly_count)
        rec->slots.draw_vertices(GV_POLY_CLIP, rec->clip_poly, rec->clip_poly_count);
    if (rec->clip_wpoly_count && rec->slots.draw_wd_vertices)
        rec->slots.draw_wd_vertices(GV_POLY_CLIP, rec->clip_wpoly, rec->clip_wpoly_count);
    gv_clip_rect_device_set(rec, s.clip_xmin, s.clip_xmax, s.clip_ymin, s.clip_ymax);
    gv_clip_mode_set(s.clip_mode);
    gv_bg_color_set(s.bg_color);
    gv_fg_color_set(s.fg_color);
    gv_bg_opacity_set(s.bg_opacity);
    gv_combine_mode_set(s.combine_mode);
    gv_line_type_set(s.line_type);
    gv_line_width_set(s.line_width);
    gv_hatch_set(s.hatch);
    // Stipple and pattern are applied only when a copy was saved, and both come before the fill
    // style.
    if (s.stipple)
        gv_stipple_set(s.stipple_w, s.stipple_h, s.stipple);
    if (s.pattern)
        gv_pattern_set(s.pattern_w, s.pattern_h, s.pattern);
    gv_fill_style_set(s.fill_style);
    // gv_font_set clears the font description, so the description has to be applied after the
    // font.
    gv_font_set(s.font_face, s.font_style, s.font_size);
    gv_font_desc_set(s.font_desc);
    gv_text_align_set(s.text_align);
    gv_text_angle_set(s.text_angle);
    gv_marker_type_set(s.marker_type);
    gv_marker_size_set(s.marker_size);
    gv_origin_set(s.origin_x, s.origin_y);
    gv_wd_window_set(s.world.window_xmin, s.world.window_xmax, s.world.window_ymin,
                     s.world.window_ymax);
    gv_wd_viewport_set(s.world.viewport_xmin, s.world.viewport_xmax, s.world.viewport_ymin,
                       s.world.viewport_ymax);
    gv_simulation_set(s.sim_bits);
    state_free(state);
}
