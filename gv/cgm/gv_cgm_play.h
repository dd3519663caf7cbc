// The metafile player: plays a binary or clear-text metafile into a rectangle of the active
// canvas. Reached through the metafile driver context's play operation.
#pragma once

// Callback ids registered on the metafile driver context (gv_context_callback_set).
enum {
    GV_CGM_CB_PICTURE_SIZE = 0,
    GV_CGM_CB_PROGRESS = 1,
    GV_CGM_CB_SCALE_MODE = 2,
    GV_CGM_CB_VDC_EXTENT = 3,
    GV_CGM_CB_BEGIN_PICTURE = 4,
    GV_CGM_CB_PICTURE_BODY = 5,
    GV_CGM_CB_BEGIN_METAFILE = 6
};

// 0 when the play has run (to its end or to an abort by a callback), 1 when it has run but
// dropped an element for one of the player's limits, -1 when the file cannot be opened. The rectangle is in canvas pixels, origin at the bottom left.
int gv_cgm_play(const char *file, int xmin, int xmax, int ymin, int ymax);

// 1 when the file starts with a binary begin-metafile element.
int gv_cgm_binary_detect(const char *file);
