// Colours of attributes, the shared cache of solid brushes, and class background brushes.
#pragma once

#include <windows.h>

struct ZanElement;

// 0 when the element is NULL or the attribute has no value; else 1 with the native colour: a
// system colour name, three numbers, "TRANSPARENT" (white) or a colour element's name. A value
// of another form gives black.
int zan_win_color_get(ZanElement *element, const char *name, COLORREF *color);
// "%d %d %d" of a system colour, in a buffer shared by the colour texts.
const char *zan_win_syscolor_text(int index);

// Index of the cache entry with a solid brush of the colour; 0 when all 256 hold other colours.
int zan_win_brush_get(COLORREF color);
HBRUSH zan_win_brush_handle(int index);
void zan_win_brushes_reset();
void zan_win_brushes_free();

// The background brush of the element's own window class from its BGCOLOR.
void zan_win_class_brush_set(ZanElement *element);
