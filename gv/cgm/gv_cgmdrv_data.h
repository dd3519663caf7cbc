// The metafile driver's per-canvas record, shared by its creation and its slots.
#pragma once

#include "gv/cgm/gv_cgmw.h"
#include "gv/gv_canvas.h"

constexpr int GV_CGM_FILE_NAME_SIZE = 256;

struct GvCgmDriverData {
    GvCanvasRec *canvas;
    char file_name[GV_CGM_FILE_NAME_SIZE];
    int encoding;
    GvCgmWriter *writer;
    int vdc_bits;
    int box_empty;
    long extent_pos;
    int size_given;
    int next_pattern;
    float clip_xmin, clip_xmax, clip_ymin, clip_ymax;
    int clip_empty;
    float box_xmin, box_xmax, box_ymin, box_ymax;
};

// The active metafile canvas's record, or null.
extern GvCgmDriverData *gv_cgmdrv_current;

// Fills the slots of a metafile canvas.
void gv_cgmdrv_init(GvCanvasRec *rec);
// The release slot: the last picture ended, the metafile closed, the record freed.
void gv_cgmdrv_kill(void *data);
// Extends the drawing box by a point.
void gv_cgmdrv_box_extend(GvCgmDriverData *d, double x, double y);
// Ends the current picture: its extent written over the placeholder, then END_PIC.
void gv_cgmdrv_picture_end(GvCgmDriverData *d);
// BEG_PIC and the picture descriptor with the extent's placeholder.
void gv_cgmdrv_picture_begin(GvCgmDriverData *d);
// A packed colour as a direct colour.
GvCgmColr gv_cgmdrv_colr(GvColor colour);
