// What the core's own files share: the active record and the tests every drawing call makes.
#pragma once

#include "gv/gv_canvas.h"

// The active record; every drawing and attribute call acts on it and is made only while one
// is active (the calls do nothing otherwise).
extern GvCanvasRec *gv_active;

// The default slots: the no-op and identity functions the record is reset to.
extern const GvSlots gv_default_slots;

// 1 when the simulation bits ask the core to clip and a clip mode is on.
inline int gv_sim_clips(const GvCanvasRec *rec)
{
    return (rec->sim_bits & (GV_SIM_CLIP_RECT | GV_SIM_CLIP_POLYGON)) && rec->clip_mode != 0;
}

// The simulated clip test of a device point: 1 when it may be drawn.
int gv_sim_point_visible(const GvCanvasRec *rec, int x, int y);

// Puts a device clip rectangle in force through the driver (nothing when it is in force).
void gv_clip_rect_device_set(GvCanvasRec *rec, int xmin, int xmax, int ymin, int ymax);

// Replaces both stored clip polygons by copies (each with one spare pair) of the given ones.
void gv_clip_polygons_store(GvCanvasRec *rec, const GvPoint *poly, int count,
                            const GvWdPoint *wpoly, int wcount);

// Appends a world vertex to the current list (a driver with a world vertex slot draws it).
void gv_wd_vertex_append(GvCanvasRec *rec, double x, double y);

// Stores four values in those of the outputs that are not null.
template <typename T> void gv_out4(T *a, T *b, T *c, T *d, T va, T vb, T vc, T vd)
{
    if (a)
        *a = va;
    if (b)
        *b = vb;
    if (c)
        *c = vc;
    if (d)
        *d = vd;
}
