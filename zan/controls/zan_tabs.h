// The tabs control "tabs": pages shown one at a time in one place, with a row (or column) of
// tabs along one side to pick the page. The pages sit in a zbox inside the control's canvas.
// A page is picked by clicking its tab, with the arrow keys along the tabs (wrapping), and,
// when the tabs don't all fit, with three scroll buttons: previous, a menu of all pages, next.
// The tabs are drawn through an off-screen image of the canvas's size.
//
// Attributes of the control: "TABTYPE" ("TOP", "BOTTOM", "LEFT", "RIGHT"), "VALUE" (the shown
// page's handle name; setting it picks the page without asking), "ALIGNMENT" (of the pages),
// "FONT", "FONT_ACTIVE", "FONT_INACTIVE" (toolkit font names) and "WIN_FONT", "WIN_FONT_ACTIVE",
// "WIN_FONT_INACTIVE" (native descriptions) for all tabs, the current one and inactive pages,
// "BGCOLOR", "FGCOLOR" (text), "REPAINT" "YES", "TABSIZE" (least text length of every tab) and
// "TABCHANGE_CB", called (tabs, new page, old page) before a change made by the user; -1 keeps
// the page. Of each page: "TABTITLE", "TABSIZE", and "ACTIVE" ("NO" can't be picked by the user;
// anything but "YES" draws the tab greyed).
#pragma once

#include "gv/gv.h"
#include "zan/controls/zan_tabs_range.h"

#include <vector>

struct ZanElement;

// "TABCHANGE_CB".
using ZanTabsChangeFn = int (*)(ZanElement *tabs, ZanElement *new_page, ZanElement *old_page);

enum ZanTabsType { ZAN_TABS_TOP, ZAN_TABS_BOTTOM, ZAN_TABS_LEFT, ZAN_TABS_RIGHT };

// The control's record, kept by pointer in its attribute "TABS_DATA".
struct ZanTabsData {
    int type;                     // ZanTabsType
    GvCanvasHandle window_canvas; // NULL until mapped
    GvCanvasHandle saved_canvas;  // active before a redraw
    GvCanvasHandle buffer_canvas;
    GvOffImage *buffer_image;
    ZanElement *pages; // the zbox
    ZanElement *own;
    int count;
    int current;
    ZanTabsRange range;
    int button_state; // 1 next, 2 menu, 3 previous pressed; 3 more once button 1 is released
    std::vector<ZanTabsTab> tabs;
    int band;  // thickness of the tab band
    int total; // of the tab lengths
    int pages_width, pages_height, pages_x, pages_y;
    int width, height;
    int active_look;    // the current tab may use the active font
    GvColor background; // -1 until first mapped
    GvColor foreground, light, mid, dark;
    char *font, *active_font, *inactive_font; // native descriptions; owned
};

// Registers the class "tabs" (done by zan_controls_open).
void zan_tabs_class_open();
// A tabs control of the pages (a NULL-terminated array, or list); NULL without the class.
ZanElement *zan_tabs_new(ZanElement **pages);
ZanElement *zan_tabs_new_list(ZanElement *first, ...);

// The length of the side the tabs are on.
int zan_tabs_length(const ZanTabsData *data);
bool zan_tabs_vertical(const ZanTabsData *data);
// The tabs' font on the active canvas: the control's own, else its "FONT", else Helvetica 8.
void zan_tabs_font_select(const ZanTabsData *data);
// Draws the control into its buffer and copies it to the window; nothing before it is mapped.
void zan_tabs_redraw(ZanTabsData *data);
// The menu of all pages the middle scroll button pops up, the current one checked.
ZanElement *zan_tabs_menu_new(ZanTabsData *data);
