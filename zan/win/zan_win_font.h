// Fonts: the toolkit's font names, native font texts ("face:STYLE,...:size") and the cache of
// created fonts shared by all windows.
#pragma once

#include <windows.h>

struct ZanElement;

// The native text of a toolkit font name ("TIMES_BOLD_12"), NULL for any other text.
const char *zan_win_font_map(const char *name);
// FONT and WINFONT both become the native text of the value (dictionary only); NULL: nothing.
void zan_win_font_attrs_sync(ZanElement *element, const char *text);

// The FONT and WINFONT setters.
void zan_win_font_set(ZanElement *element, const char *name, const char *value);
void zan_win_winfont_set(ZanElement *element, const char *name, const char *value);
// Applies the global WIN_DEFAULTFONT.
void zan_win_font_default(ZanElement *element);
// Finds or creates the font and gives it to the element's window.
void zan_win_font_create(ZanElement *element, const char *face, int size, int bold, int italic,
                         int underline, int strikeout);
void zan_win_font_apply(ZanElement *element, HFONT font);

// At mapping: the element's FONT, then its WINFONT or the default font.
void zan_win_font_init(ZanElement *element);
void zan_win_winfont_init(ZanElement *element);

// At toolkit close: deletes every cached font, then the cached brushes.
void zan_win_fonts_free();
