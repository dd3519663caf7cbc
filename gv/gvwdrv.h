// The two Windows canvas drivers: canvases on toolkit canvas elements (drawing on their
// windows) and on off-screen images made by another GDI-based canvas; and the table of
// alternative driver contexts their getters consult.
#pragma once

#include "gv/gv_canvas.h"

struct ZanElement;

void gv_zan_driver_create(GvCanvasRec *rec, void *element);
void gv_zan_driver_init(GvCanvasRec *rec);
void gv_zan_kill(void *data);
int gv_zan_activate(void *data);
// Re-reads the active window canvas's client size; 0.
int gv_zan_size_update();

void gv_offimage_driver_create(GvCanvasRec *rec, void *image);
void gv_offimage_driver_init(GvCanvasRec *rec);
void gv_offimage_driver_kill(void *data);

// -1 queries; returns the previous flag.
int gv_altctx_use(int flag);
// Each non-empty entry of the 8 replaces the table's entry at its index.
void gv_altctx_register(GvContextCell *table);
GvContextCell gv_altctx_get(int index);
