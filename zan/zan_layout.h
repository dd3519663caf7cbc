// Layout: natural sizes bottom-up, current sizes top-down, then positions.
//
// Positions are relative to the client area of the element's dialog. Sizes asked by the user
// come from RASTERSIZE (pixels) or SIZE (a quarter of the average character width, an eighth of
// the character height), whose parts may also be FULL, HALF, THIRD, QUARTER or EIGHTH of the
// screen.
#pragma once

struct ZanElement;

enum ZanExpandFlags {
    ZAN_FILL_V = 0x10,   // a share of a vbox's free height when no sibling has ZAN_EXPAND_V
    ZAN_EXPAND_V = 0x20, // a share of a vbox's free height
    ZAN_EXPAND_H = 0x40, // a share of an hbox's free width
    ZAN_FILL_H = 0x80,   // a share of an hbox's free width when no sibling has ZAN_EXPAND_H
};

// Set only while the current sizes of a dialog whose SHRINK is "YES" are computed.
extern int zan_layout_shrink;

int zan_layout_refresh(ZanElement *element); // 1 for NULL
void zan_layout_expand_flags(ZanElement *element);
// Bit 0: a width was given, bit 1: a height was given.
int zan_user_size_get(ZanElement *element, int *width, int *height);
// 1 width set (in an hbox), 2 height set (in a vbox), 0 none.
int zan_layout_fill_size(ZanElement *fill, int *width, int *height);

int zan_layout_natural(ZanElement *element); // the element's expand flags
void zan_layout_current(ZanElement *element, int width, int height);
void zan_layout_position(ZanElement *element, int x, int y);

int zan_layout_margin_x(ZanElement *element);
int zan_layout_margin_y(ZanElement *element);
int zan_layout_gap(ZanElement *element);
int zan_layout_free_width(ZanElement *box);
int zan_layout_free_height(ZanElement *box);
int zan_layout_count_expand_h(ZanElement *box);
int zan_layout_count_fill_h(ZanElement *box);
int zan_layout_count_expand_v(ZanElement *box);
int zan_layout_count_fill_v(ZanElement *box);
