// The tabs control "tabs": class, sizing, layout, selection, keys, mouse and the page menu.
#include "zan/controls/zan_tabs.h"

#include "zan/controls/zan_ctl_buffer.h"
#include "zan/controls/zan_ctl_class.h"
#include "zan/controls/zan_ctl_draw.h"
#include "zan/win/zan_win_font.h"
#include "zan/win/zan_win_layout.h"
#include "zan/win/zan_win_metrics.h"
#include "zan/win/zan_win_show.h"
#include "zan/zan_driver.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <new>
#include <string>

// Attribute that holds the record's pointer. It is set on the control, and also on each page-menu
// item so the menu callback can find the record.
static const char zan_tabs_data_name[] = "TABS_DATA";
// Counter shared by every tabs control in the process. It only grows, so each generated handle
// name is different.
static int zan_tabs_names; // pages named by the control

// Tab positions run along this length: the height for left or right tabs, else the width.
int zan_tabs_length(const ZanTabsData *data) {
    return zan_tabs_vertical(data) ? data->height : data->width;
}

bool zan_tabs_vertical(const ZanTabsData *data) {
    return data->type == ZAN_TABS_LEFT || data->type == ZAN_TABS_RIGHT;
}

// Only the control's own element has the record: its callback names are also inherited by
// everything on its pages, which must not be taken for it.
static ZanTabsData *zan_tabs_data(ZanElement *element) {
    return zan_ctl_record_get<ZanTabsData>(element, zan_tabs_data_name);
}

// Lays out the whole dialog the control sits in, not only the control.
static void zan_tabs_relayout(ZanElement *element) {
    zan_win_dialog_relayout(zan_element_dialog_get(element));
}

// A number the text reads as, or -1.
static int zan_tabs_size_read(const char *text) {
    // sscanf reads a leading number, so "30px" gives 30. NULL, or text with no leading number,
    // gives -1, which never beats a text width.
    int size;
    return text && sscanf(text, "%d", &size) == 1 ? size : -1;
}

// Needs at least one page, since the character height is measured on the first; the caller checks
// this. Each tab's length becomes its border plus a margin at both ends plus its text width
// (horizontal) or the character height (vertical). total sums the lengths and band becomes the
// depth of the tab strip.
static void zan_tabs_sizing(ZanTabsData *data) {
    int count = data->count;
    int char_height = 0;
    zan_win_char_size_get(data->tabs[0].page, nullptr, &char_height);
    data->band = char_height;
    // Text lengths; from the first page without a title on, what the last sizing left.
    std::vector<int> text(count);
    bool titled = true;
    for (int i = 0; i < count; i++) {
        ZanElement *page = data->tabs[i].page;
        const char *title = titled ? zan_attr_get(page, "TABTITLE") : nullptr;
        if (!title) {
            titled = false;
            text[i] = data->tabs[i].length;
            continue;
        }
        zan_win_text_width_get(page, title, &text[i]);
        // A page's own TABSIZE wins if it exceeds the text width; otherwise the control's TABSIZE
        // is tried. Example: text 40, page TABSIZE 0 and control TABSIZE 60 give 60.
        int own = zan_tabs_size_read(zan_attr_get(page, "TABSIZE"));
        int all = zan_tabs_size_read(zan_attr_get(data->own, "TABSIZE"));
        if (own > text[i])
            text[i] = own;
        else if (all > text[i])
            text[i] = all;
    }
    bool vertical = zan_tabs_vertical(data);
    int margin = vertical ? 2 : 10;
    data->total = 0;
    for (int i = 0; i < count; i++) {
        ZanElement *page = data->tabs[i].page;
        // Borders depend on distance from the current tab: neighbours get 1 and other tabs 2; the
        // current tab gets 2 at either end and 3 in the middle. Example: 4 tabs with current 1
        // give borders 1, 3, 1, 2.
        int border = abs(data->current - i) == 1 ? 1
                     : i != data->current        ? 2
                     : i == 0 || i == count - 1  ? 2
                                                 : 3;
        // Example: horizontal, border 2, text 40 gives 2 + 2*10 + 40 = 62.
        data->tabs[i].length = border + 2 * margin + (vertical ? char_height : text[i]);
        // Filling in TABTITLE and TABSIZE means later sizings find every page titled with TABSIZE
        // set. A page TABSIZE of 0 never exceeds a width, so the control's TABSIZE then decides.
        if (!zan_attr_get(page, "TABTITLE")) zan_attr_set(page, "TABTITLE", "   ");
        data->total += data->tabs[i].length;
        // For side tabs the band must hold the widest title, so it grows to the largest text
        // width.
        if (vertical && text[i] > data->band) data->band = text[i];
        if (!zan_attr_get(page, "TABSIZE")) zan_attr_set(page, "TABSIZE", "0");
    }
    // Example: character height 13 with top tabs gives 13 + 6 + 1 = 20. For side tabs the floor of
    // 51 plus 1 gives 52, the room the three 17-pixel scroll buttons take when stacked across the
    // band.
    data->band += vertical ? 22 : 6;
    if (vertical && data->band < 51) data->band = 51;
    data->band += 1;
}

// The natural size is the pages box's natural size, plus the band on the tab side and 10 pixels on
// each side. Example: pages 200x100, top tabs, band 20 give 220x140.
static int zan_tabs_setnaturalsize(ZanElement *element) {
    ZanTabsData *data = zan_tabs_data(element);
    if (!data) return 0;
    zan_method_setnaturalsize(data->pages);
    data->pages_width = data->pages->natural_w;
    data->pages_height = data->pages->natural_h;
    // With no pages the sizing is skipped, since it reads the first page.
    if (data->count > 0) zan_tabs_sizing(data);
    bool vertical = zan_tabs_vertical(data);
    element->natural_w = data->pages_width + (vertical ? data->band : 0) + 20;
    element->natural_h = data->pages_height + (vertical ? 0 : data->band) + 20;
    return 0;
}

// The pages box inside the band and a margin of 10 round it.
static void zan_tabs_pages_place(ZanTabsData *data) {
    // Only left tabs shift x, and only top tabs shift y. Example: left tabs, band 63, width 300
    // give a pages width of 300 - 63 - 20 = 217 at x 73.
    bool vertical = zan_tabs_vertical(data);
    data->pages_width = data->width - (vertical ? data->band : 0) - 20;
    data->pages_height = data->height - (vertical ? 0 : data->band) - 20;
    data->pages_x = data->type == ZAN_TABS_LEFT ? data->band + 10 : 10;
    data->pages_y = data->type == ZAN_TABS_TOP ? data->band + 10 : 10;
}

static int zan_tabs_setcurrentsize(ZanElement *element, int width, int height) {
    ZanTabsData *data = zan_tabs_data(element);
    if (!data) return 0;
    // The size is stored in both the element and the record; the drawing reads the record.
    element->current_w = data->width = width;
    element->current_h = data->height = height;
    zan_tabs_pages_place(data);
    // Before mapping there is no window canvas, so only the pages are sized. Once mapped, the
    // off-screen buffer is rebuilt at the new size on every resize.
    if (data->window_canvas) {
        GvCanvasHandle kept = gv_canvas_active_get(), old_buffer = data->buffer_canvas;
        // The window canvas is made active while the old buffer is killed and the new image made.
        // The previously active canvas is handed back afterwards.
        gv_canvas_activate(data->window_canvas);
        zan_ctl_buffer_kill(data);
        // A window of no size has no buffer: the tabs are then drawn on the window itself.
        data->buffer_image = gv_offimage_create(width, height);
        // If the image exists but its canvas can't be made, the image is freed so no half-built
        // buffer remains.
        if (data->buffer_image) {
            data->buffer_canvas = gv_canvas_create(gv_offimage_driver_get(), data->buffer_image);
            if (!data->buffer_canvas) {
                gv_offimage_kill(data->buffer_image);
                data->buffer_image = nullptr;
            }
        }
        // Text on the buffer draws with a transparent background, and the tabs' font is chosen for
        // it.
        if (data->buffer_canvas) {
            gv_canvas_activate(data->buffer_canvas);
            gv_bg_opacity_set(GV_BG_TRANSPARENT);
            zan_tabs_font_select(data);
        }
        zan_ctl_reactivate(kept, old_buffer, nullptr);
    }
    zan_method_setcurrentsize(data->pages, data->pages_width, data->pages_height);
    return 0;
}

static int zan_tabs_setposition(ZanElement *element, int, int) {
    ZanTabsData *data = zan_tabs_data(element);
    if (!data) return 0;
    // Inside the control's own window.
    zan_method_setposition(data->pages, data->pages_x, data->pages_y);
    zan_win_layout_apply(data->pages);
    return 0;
}

static int zan_tabs_map(ZanElement *element, ZanElement *parent) {
    ZanTabsData *data = zan_tabs_data(element);
    if (!data) return 0;
    // Colours are derived on the first map only; a later BGCOLOR set recomputes them in setattr.
    if (data->background == (GvColor)-1) {
        data->background = zan_ctl_color_encode(zan_ctl_bgcolor_get(element));
        zan_ctl_colors_3d(data->background, &data->light, &data->mid, &data->dark);
    }
    // The window is made on the parent's colour without a border; the element keeps its own.
    const char *own = zan_env_get(element, "BGCOLOR");
    // The value is copied before the temporary store replaces it, so it can be put back after
    // mapping.
    bool had = own != nullptr;
    std::string kept = had ? own : "";
    if (!had) zan_env_store(element, "BGCOLOR", zan_ctl_parent_bgcolor_get(element));
    zan_env_set(element, "BORDER", "NO");
    zan_base_map(element, parent);
    if (had)
        zan_env_store(element, "BGCOLOR", kept.c_str());
    else
        zan_env_set(element, "BGCOLOR", nullptr);
    zan_env_set(element, "BORDER", nullptr);
    // The pages are mapped after the control, with the control as their parent.
    zan_method_map(data->pages, element);
    return 0;
}

static int zan_tabs_unmap(ZanElement *element) {
    // Elements without the record are left alone and report 0.
    return zan_tabs_data(element) ? zan_base_unmap(element) : 0;
}

static int zan_tabs_destroy(ZanElement *element) {
    // The lambda frees the three font strings the record owns, on top of what the shared destroy
    // does.
    return zan_ctl_buffered_destroy<ZanTabsData>(element, zan_tabs_data_name,
                                                 [](ZanTabsData *data) {
                                                     free(data->font);
                                                     free(data->active_font);
                                                     free(data->inactive_font);
                                                 });
}

// Linear search; returns -1 when the element is not one of the pages, NULL included.
static int zan_tabs_index_of(const ZanTabsData *data, ZanElement *page) {
    for (int i = 0; i < data->count; i++)
        if (data->tabs[i].page == page) return i;
    return -1;
}

// Shows the current page in the pages box.
static void zan_tabs_page_show(ZanTabsData *data) {
    // Every page gets a handle name at creation, so the zbox can pick it by name.
    if (const char *name = zan_handle_name_get(data->tabs[data->current].page))
        zan_attr_set(data->pages, "VALUE", name);
}

// The user's way to a page: refused by its "ACTIVE" "NO" or by "TABCHANGE_CB".
static int zan_tabs_select(ZanTabsData *data, int index) {
    // ACTIVE is compared exactly, so only "NO" blocks. TABCHANGE_CB gets the new page and the
    // still-current old page. A refusal leaves current untouched; otherwise the tabs are redrawn
    // and the zbox shows the page.
    ZanElement *page = data->tabs[index].page;
    const char *active = zan_attr_get(page, "ACTIVE");
    if (active && strcmp(active, "NO") == 0) return ZAN_CB_REFUSE;
    int result = zan_ctl_call<ZanTabsChangeFn>(data->own, "TABCHANGE_CB", page,
                                               data->tabs[data->current].page);
    if (result == ZAN_CB_REFUSE) return result;
    data->current = index;
    zan_tabs_redraw(data);
    zan_tabs_page_show(data);
    return result;
}

// Wraps: with 3 pages, the next of 2 is 0. zan_tabs_previous likewise turns 0 into count - 1.
static int zan_tabs_next(const ZanTabsData *data) {
    return data->current + 1 < data->count ? data->current + 1 : 0;
}

static int zan_tabs_previous(const ZanTabsData *data) {
    return data->current > 0 ? data->current - 1 : data->count - 1;
}

static int zan_tabs_setattr(ZanElement *element, const char *name, const char *value) {
    ZanTabsData *data = zan_tabs_data(element);
    if (!data) return zan_base_setattr(element, name, value);
    // Each font comes in two forms that fill the same field: a toolkit name mapped through
    // zan_win_font_map, and a native description stored as given.
    static const struct {
        const char *name, *native_name;
        char *ZanTabsData::*field;
    } fonts[] = {{"FONT", "WIN_FONT", &ZanTabsData::font},
                 {"FONT_ACTIVE", "WIN_FONT_ACTIVE", &ZanTabsData::active_font},
                 {"FONT_INACTIVE", "WIN_FONT_INACTIVE", &ZanTabsData::inactive_font}};
    for (const auto &font : fonts) {
        if (zan_text_is(name, font.name)) {
            // An unknown toolkit font, or NULL, leaves the field as it was but still counts as
            // handled.
            const char *mapped = value ? zan_win_font_map(value) : nullptr;
            if (mapped) zan_ctl_text_set(&(data->*font.field), mapped);
            return 0;
        }
        if (zan_text_is(name, font.native_name)) {
            zan_ctl_text_set(&(data->*font.field), value);
            return 0;
        }
    }
    if (zan_text_is(name, "TABTYPE")) {
        static const char *const types[] = {"TOP", "BOTTOM", "LEFT", "RIGHT"};
        // Unknown or NULL values give top tabs. The index into types matches ZanTabsType's order.
        data->type = ZAN_TABS_TOP;
        for (int type = 0; type < 4; type++)
            if (zan_text_is(value, types[type])) data->type = type;
        // Relayout and redraw happen only once mapped; before that the type takes effect at the
        // first layout.
        if (zan_element_handle_get(element)) {
            zan_tabs_relayout(element);
            zan_tabs_redraw(data);
        }
    } else if (zan_text_is(name, "VALUE") && value) {
        // Unknown handle names are ignored. A known page is shown without checking ACTIVE or
        // calling TABCHANGE_CB.
        int index = zan_tabs_index_of(data, zan_handle_get(value));
        if (index >= 0) {
            data->current = index;
            zan_tabs_redraw(data);
            zan_tabs_page_show(data);
        }
    } else if (zan_text_is(name, "ACTION") && value) {
        // Any ACTION the user sets is replaced by the control's own repaint callback name.
        zan_env_set(element, "ACTION", "zantabs_repaint_cb");
    } else if (zan_text_is(name, "BGCOLOR")) {
        if (value) {
            // The 3-D light, mid and dark colours follow every new background.
            data->background = zan_ctl_color_encode(value);
            zan_ctl_colors_3d(data->background, &data->light, &data->mid, &data->dark);
        }
    } else if (zan_text_is(name, "FGCOLOR")) {
        if (value) data->foreground = zan_ctl_color_encode(value);
    } else if (zan_text_is(name, "REPAINT")) {
        if (zan_text_is(value, "YES")) {
            zan_tabs_redraw(data);
            zan_tabs_page_show(data);
        }
    } else {
        // ALIGNMENT is passed on to the pages zbox as well as stored on the control.
        if (zan_text_is(name, "ALIGNMENT")) zan_attr_set(data->pages, "ALIGNMENT", value);
        return zan_base_setattr(element, name, value);
    }
    return 0;
}

static const char *zan_tabs_getattr(ZanElement *element, const char *name) {
    ZanTabsData *data = zan_tabs_data(element);
    // VALUE is read back from the zbox, which holds the shown page's name.
    if (data && zan_text_is(name, "VALUE")) return zan_attr_get(data->pages, "VALUE");
    return zan_base_getattr(element, name);
}

// Serves both MAP_CB and RESIZE_CB, but does work only until the window canvas exists. The canvas
// is made before the relayout so that the resulting setcurrentsize builds the off-screen buffer.
static int zan_tabs_map_cb(ZanElement *element) {
    ZanTabsData *data = zan_tabs_data(element);
    if (!data || data->window_canvas) return ZAN_CB_DEFAULT;
    if (zan_element_handle_get(element)) {
        data->window_canvas = gv_canvas_create(gv_zan_driver_get(), element);
        data->button_state = 0;
    }
    zan_tabs_relayout(element);
    return ZAN_CB_DEFAULT;
}

static int zan_tabs_repaint_cb(ZanElement *element) {
    if (ZanTabsData *data = zan_tabs_data(element)) zan_tabs_redraw(data);
    return ZAN_CB_DEFAULT;
}

// Focus changes need no action.
static int zan_tabs_focus_cb(ZanElement *) {
    return ZAN_CB_DEFAULT;
}

// Key codes of the toolkit.
enum { ZAN_TABS_K_UP = 328, ZAN_TABS_K_LEFT = 331, ZAN_TABS_K_RIGHT = 333, ZAN_TABS_K_DOWN = 336 };

// Arrows along the tab side move between pages, wrapping at either end: up and down for vertical
// tabs, left and right for horizontal ones. Handled keys return ZAN_CB_REFUSE whether or not the
// change was allowed; other keys get the default.
static int zan_tabs_k_any_cb(ZanElement *element, int key) {
    ZanTabsData *data = zan_tabs_data(element);
    if (!data) return ZAN_CB_DEFAULT;
    bool vertical = zan_tabs_vertical(data);
    if (key == (vertical ? ZAN_TABS_K_DOWN : ZAN_TABS_K_RIGHT))
        zan_tabs_select(data, zan_tabs_next(data));
    else if (key == (vertical ? ZAN_TABS_K_UP : ZAN_TABS_K_LEFT))
        zan_tabs_select(data, zan_tabs_previous(data));
    else
        return ZAN_CB_DEFAULT;
    return ZAN_CB_REFUSE;
}

// Reads the record and page index stored on the menu item. A missing or out-of-range index does
// nothing, and picking the current page does not call TABCHANGE_CB.
static int zan_tabs_popup_menu(ZanElement *item) {
    auto *data = zan_pointer_attr<ZanTabsData *>(zan_attr_get(item, zan_tabs_data_name));
    int index;
    const char *id = zan_attr_get(item, "ZANTABS_ID");
    if (!data || !id || sscanf(id, "%d", &index) != 1 || index < 0 || index >= data->count)
        return ZAN_CB_DEFAULT;
    if (index != data->current) zan_tabs_select(data, index);
    return ZAN_CB_DEFAULT;
}

ZanElement *zan_tabs_menu_new(ZanTabsData *data) {
    zan_function_set("zantabs_popup_menu", zan_ctl_callback<zan_tabs_popup_menu>());
    ZanElement *menu = zan_menu_new(nullptr);
    for (int i = 0; i < data->count; i++) {
        ZanElement *item =
            zan_item_new(zan_attr_get(data->tabs[i].page, "TABTITLE"), "zantabs_popup_menu");
        // The index is written padded to width 4, which sscanf in zan_tabs_popup_menu reads back.
        zan_attr_format_store(item, "ZANTABS_ID", "%4d", i);
        // The record's pointer on each item lets zan_tabs_popup_menu find the record from the item
        // alone.
        zan_attr_set(item, zan_tabs_data_name, zan_pointer_value(data));
        if (i == data->current) zan_attr_set(item, "VALUE", "ON");
        zan_element_append(menu, item);
    }
    return menu;
}

// The strip of scroll buttons: a press marks the button, a release on the same one acts.
static void zan_tabs_buttons_hit(ZanTabsData *data, int pressed, int v) {
    // v runs along the 51-pixel strip from its start. 1 to 17 is button 3 (previous), 18 to 34 is
    // button 2 (the menu), and above 34 is button 1 (next).
    int button = v > 34 ? 1 : v > 17 ? 2 : 3;
    if (pressed) {
        data->button_state = button;
        return;
    }
    // zan_tabs_button_cb has already added 3 on release, so acting needs the release on the button
    // that was pressed. Example: a press on the menu sets 2 and the release makes 5; only a
    // release on the menu (2 + 3) pops it up.
    if (data->button_state != button + 3) return;
    if (button == 1) {
        zan_tabs_select(data, zan_tabs_next(data));
    } else if (button == 3) {
        zan_tabs_select(data, zan_tabs_previous(data));
    } else {
        // The menu is built for this popup and destroyed once zan_element_popup returns.
        ZanElement *menu = zan_tabs_menu_new(data);
        zan_element_popup(menu, ZAN_POS_MOUSE, ZAN_POS_MOUSE);
        zan_element_destroy(menu);
    }
}

// The tab under the position along the band, in drawing order; -1 for none.
static int zan_tabs_hit(const ZanTabsData *data, int along) {
    const ZanTabsRange &r = data->range;
    // The offset of 1 matches the one-pixel shift tab() gives the first drawn tab when page 0
    // isn't current.
    int offset = data->current != 0 ? 1 : 0;
    auto covers = [&](int length) {
        bool hit = along >= offset && along <= offset + length - 1;
        offset += length;
        return hit;
    };
    if (r.left_partial && covers(r.left_length)) return r.first - 1;
    for (int i = r.first; i <= r.last; i++)
        if (covers(data->tabs[i].length)) return i != data->current ? i : -1;
    if (r.right_partial && covers(r.right_length)) return r.last + 1;
    return -1;
}

static int zan_tabs_button_cb(ZanElement *element, int button, int pressed, int x, int y,
                              const char *) {
    ZanTabsData *data = zan_tabs_data(element);
    if (!data) return ZAN_CB_DEFAULT;
    // A button-1 release after a press on a scroll button adds 3 to the state.
    // zan_tabs_buttons_hit uses this to tell a release on the same button.
    if (button == '1' && !pressed && data->button_state != 0) data->button_state += 3;
    if (button != '1') return ZAN_CB_DEFAULT;
    int band = data->band, length = zan_tabs_length(data);
    bool vertical = zan_tabs_vertical(data);
    int along = vertical ? y : x;
    // across is the depth into the band counted from the panel edge: 0 next to the panel, band - 1
    // at the outer edge. Example: top tabs with band 20 turn y 0 into 19.
    int across = data->type == ZAN_TABS_TOP      ? band - 1 - y
                 : data->type == ZAN_TABS_BOTTOM ? y - data->height + band
                 : data->type == ZAN_TABS_LEFT   ? band - 1 - x
                                                 : x - data->width + band;
    // On any event outside the band, a release also drops a pending scroll-button press.
    if (along < 0 || across < 0 || along > length - 1 || across > band - 1) {
        if (!pressed && data->button_state) data->button_state = 0;
        return ZAN_CB_DEFAULT;
    }
    if (data->range.scroll_buttons) {
        // u and v place the point in the scroll strip at the far end of the side. For horizontal
        // tabs, u is the depth from the panel and v runs along the last 51 pixels. For vertical
        // tabs, u is the distance from the end of the side and v runs across the band.
        int u = vertical ? length - along - 1 : across;
        int v = vertical ? 49 - across : along - length + 51;
        if (u <= 17 && v > 0) {
            zan_tabs_buttons_hit(data, pressed, v);
            return ZAN_CB_DEFAULT;
        }
    }
    // A release elsewhere after a scroll-button press only clears the press and redraws; no tab is
    // picked.
    if (!pressed && data->button_state) {
        data->button_state = 0;
        zan_tabs_redraw(data);
        return ZAN_CB_DEFAULT;
    }
    // The outermost row of the band is excluded from tab hits.
    int index = across <= band - 2 ? zan_tabs_hit(data, along) : -1;
    if (index >= 0) zan_tabs_select(data, index);
    return ZAN_CB_DEFAULT;
}

// MAP_CB reuses the name RESIZE_CB registers and has no function of its own, so both events run
// zan_tabs_map_cb.
static const ZanCtlCallback zan_tabs_callbacks[] = {
    {"ACTION", "zantabs_repaint_cb", zan_ctl_callback<zan_tabs_repaint_cb>()},
    {"RESIZE_CB", "zantabs_map_cb", zan_ctl_callback<zan_tabs_map_cb>()},
    {"MAP_CB", "zantabs_map_cb", nullptr},
    {"BUTTON_CB", "zantabs_button_cb", zan_ctl_callback<zan_tabs_button_cb>()},
    {"GETFOCUS_CB", "zantabs_getfocus_cb", zan_ctl_callback<zan_tabs_focus_cb>()},
    {"KILLFOCUS_CB", "zantabs_killfocus_cb", zan_ctl_callback<zan_tabs_focus_cb>()},
    {"K_ANY", "zantabs_k_any_cb", zan_ctl_callback<zan_tabs_k_any_cb>()},
};

static ZanElement *zan_tabs_create(ZanClassRec *, void **params) {
    ZanTabsData *data;
    ZanElement *own = zan_ctl_canvas_new("", zan_tabs_data_name, &data);
    if (!own) return nullptr;
    data->own = own;
    data->pages = zan_zbox_new(nullptr);
    zan_element_append(own, data->pages);
    data->active_look = 1;
    // params is NULL-terminated; a NULL params array gives a control with no pages.
    for (void **param = params; param && *param; param++) {
        auto *page = static_cast<ZanElement *>(*param);
        // Unnamed pages get a generated handle name, since the zbox shows a page by name.
        if (!zan_handle_name_get(page)) {
            char name[48];
            snprintf(name, sizeof name, "##$$@TABSNAME%d", zan_tabs_names++);
            zan_handle_set(name, page);
        }
        data->count++;
        zan_element_append(data->pages, page);
    }
    // The tab list is built from the zbox's children after all are appended, so its order is the
    // order of params.
    for (ZanElement *page = data->pages->first_child; page; page = page->next_sibling)
        data->tabs.push_back({page, 0});
    zan_ctl_callbacks_set(own, zan_tabs_callbacks);
    // -1 marks the background as unset until zan_tabs_map derives it. The greys are the 3-D
    // colours used until then.
    data->background = (GvColor)-1;
    data->light = 0xFFFFFF;
    data->mid = 0xC0C0C0;
    data->dark = 0x808080;
    return own;
}

ZanElement *zan_tabs_new(ZanElement **pages) {
    return zan_element_new_array("tabs", reinterpret_cast<void **>(pages));
}

// The pages are counted first, so that their array is one allocation, which fails without
// throwing.
ZanElement *zan_tabs_new_list(ZanElement *first, ...) {
    va_list list, counting;
    va_start(list, first);
    // va_copy lets the arguments be walked twice: once to count them, once to fill the array.
    va_copy(counting, list);
    // count starts at 1 for the terminating NULL. Example: (a, b, NULL) counts 3. With first NULL
    // the array holds only the terminator, giving a control with no pages.
    size_t count = 1;
    for (ZanElement *page = first; page; page = va_arg(counting, ZanElement *)) count++;
    va_end(counting);
    // A failed allocation yields NULL instead of throwing. unique_ptr frees the array after
    // zan_tabs_new returns.
    std::unique_ptr<ZanElement *[]> pages(new (std::nothrow) ZanElement *[count]);
    ZanElement *tabs = nullptr;
    if (pages) {
        size_t i = 0;
        for (ZanElement *page = first; page; page = va_arg(list, ZanElement *)) pages[i++] = page;
        pages[i] = nullptr;
        tabs = zan_tabs_new(pages.get());
    }
    va_end(list);
    return tabs;
}

static constexpr ZanCtlMethods zan_tabs_methods = {.setnaturalsize = zan_tabs_setnaturalsize,
    .setcurrentsize = zan_tabs_setcurrentsize, .setposition = zan_tabs_setposition,
    .create = zan_tabs_create, .destroy = zan_tabs_destroy, .map = zan_tabs_map,
    .unmap = zan_tabs_unmap, .setattr = zan_tabs_setattr, .getattr = zan_tabs_getattr};
void zan_tabs_class_open() { zan_ctl_class_open<zan_tabs_methods>("tabs", "C"); }
