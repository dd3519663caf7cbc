// Drawing the tabs control: the page panel with its 3-D border, the tabs with their titles, cut
// tabs at the ends and the strip of scroll buttons. Coordinates are the drawing library's
// (origin bottom-left, y up); a position is a distance along the tab side from its start (from
// the left, or from the top for side tabs).
#include "zan/controls/zan_tabs.h"

#include "zan/controls/zan_ctl_draw.h"
#include "zan/zan_attr.h"
#include "zan/zan_element.h"

#include <algorithm>
#include <stdlib.h>
#include <string.h>

void zan_tabs_font_select(const ZanTabsData *data) {
    // With no control element yet, FONT is not looked up.
    const char *font = data->own ? zan_env_get(data->own, "FONT") : nullptr;
    if (data->font)
        gv_font_desc_set(data->font);
    else if (font)
        gv_font_desc_set(font);
    else
        gv_font_set(GV_FACE_HELVETICA, GV_STYLE_PLAIN, 8);
}

namespace {

// EdgeKind picks an edge's colours. TabKind separates whole tabs from the current tab cut short,
// and from the partly shown tabs before the first and after the last.
enum EdgeKind { EDGE_TOP, EDGE_BOTTOM, EDGE_LEFT, EDGE_RIGHT };
enum TabKind { TAB_WHOLE, TAB_CURRENT_CUT, TAB_LEFT_CUT, TAB_RIGHT_CUT };

struct Point {
    int x, y;
};

// Fills the shape, then traces its closed outline in the same colour.
void polygon(std::initializer_list<Point> points, GvColor color) {
    gv_fg_color_set(color);
    for (int mode : {GV_POLY_FILL, GV_POLY_CLOSED}) {
        gv_poly_begin(mode);
        for (Point p : points) gv_poly_vertex(p.x, p.y);
        gv_poly_end();
    }
}

// W and H are the control's size and T the band's thickness. Drawing goes to whichever canvas
// zan_tabs_redraw made active.
struct TabsPainter {
    ZanTabsData *d;
    int W, H, T;

    bool vertical() const { return zan_tabs_vertical(d); }

    // Top and left edges are light; bottom and right ones dark with a mid line inside.
    void edge(int kind, int x1, int y1, int x2, int y2) const {
        gv_fg_color_set(kind == EDGE_TOP || kind == EDGE_LEFT ? d->light : d->dark);
        gv_line_draw(x1, y1, x2, y2);
        // Example: a bottom edge from (0,0) to (99,0) gets a mid line from (1,1) to (98,1). A
        // right edge gets one a pixel to its left, shortened at both ends.
        if (kind == EDGE_BOTTOM) {
            gv_fg_color_set(d->mid);
            gv_line_draw(std::min(x1, x2) + 1, y1 + 1, std::max(x1, x2) - 1, y2 + 1);
        } else if (kind == EDGE_RIGHT) {
            gv_fg_color_set(d->mid);
            gv_line_draw(x1 - 1, std::min(y1, y2) + 1, x2 - 1, std::max(y1, y2) - 1);
        }
    }

    // A torn side: the line broken in fifths, the middle ones shifted out and in.
    void cut_edge(int x1, int y1, int x2, int y2) const {
        // Example: length 20 gives q = 4. Dark runs go 0–4 in line, 4–8 shifted by -1, 8–12 in
        // line, 12–16 shifted by +1 and 16–20 in line, over mid lines at 4–8 and 12–16. The last
        // run takes any remainder of the division, and step lets the line run either way. The
        // previous colour is restored at the end.
        GvColor previous = gv_fg_color_set(d->mid);
        bool upright = x1 == x2;
        int length = upright ? abs(y2 - y1) : abs(x2 - x1), q = length / 5;
        int step = (upright ? y2 - y1 : x2 - x1) < 0 ? -1 : 1;
        auto segment = [&](int from, int to, int shift) {
            if (upright)
                gv_line_draw(x1 + shift, y1 + step * from, x1 + shift, y1 + step * to);
            else
                gv_line_draw(x1 + step * from, y1 + shift, x1 + step * to, y1 + shift);
        };
        segment(3 * q, 4 * q, 0);
        segment(q, 2 * q, 0);
        gv_fg_color_set(d->dark);
        segment(0, q, 0);
        segment(q, 2 * q, -1);
        segment(2 * q, 3 * q, 0);
        segment(3 * q, 4 * q, 1);
        segment(4 * q, length, 0);
        gv_fg_color_set(previous);
    }

    // A rounded-off corner at (x, y), two pixels toward (xi, yi).
    void corner(Point at, Point inward, GvColor color) const {
        // The background lines erase the edge pixels at the very corner before the diagonal is
        // drawn.
        gv_fg_color_set(d->background);
        gv_line_draw(at.x, at.y, inward.x, at.y);
        gv_line_draw(at.x, at.y, at.x, inward.y);
        gv_fg_color_set(color);
        gv_line_draw(at.x, inward.y, inward.x, at.y);
    }

    // The panel's edge on the tab side from position a to b, open under the current tab.
    void base(int a, int b) const {
        // Side tabs convert a position to y-up coordinates with H - 1 - position. The base after
        // the current tab (a nonzero) runs to the bottom; the one before it (a zero) stops at H -
        // 1 - b. Example: H 200 and b 10 give a line from y 199 down to 189.
        switch (d->type) {
        case ZAN_TABS_TOP: edge(EDGE_TOP, a, H - T - 2, b, H - T - 2); break;
        case ZAN_TABS_BOTTOM: edge(EDGE_BOTTOM, a, T, b, T); break;
        case ZAN_TABS_LEFT: edge(EDGE_LEFT, T, H - 1 - a, T, a ? 0 : H - 1 - b); break;
        default: edge(EDGE_RIGHT, W - T - 2, H - 1 - a, W - T - 2, a ? 0 : H - 1 - b); break;
        }
    }

    void panel() const {
        // The whole canvas is first cleared to the parent's colour, so the band around the tabs
        // matches the surroundings.
        gv_bg_color_set(zan_ctl_color_encode(zan_ctl_parent_bgcolor_get(d->own)));
        gv_canvas_clear();
        int x1 = 0, x2 = W - 1, y1 = 0, y2 = H - 1;
        // Only the three panel edges away from the tabs are drawn here; the edge on the tab side
        // comes from base(). For top tabs, the panel reaches up to H - T - 2.
        switch (d->type) {
        case ZAN_TABS_TOP:
            y2 = H - T - 2;
            polygon({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, d->background);
            edge(EDGE_LEFT, 0, y2, 0, 0);
            edge(EDGE_BOTTOM, 0, 0, W - 1, 0);
            edge(EDGE_RIGHT, W - 1, 0, W - 1, y2);
            break;
        case ZAN_TABS_BOTTOM:
            y1 = T;
            polygon({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, d->background);
            edge(EDGE_LEFT, 0, T, 0, H - 1);
            edge(EDGE_TOP, 0, H - 1, W - 1, H - 1);
            edge(EDGE_RIGHT, W - 1, H - 1, W - 1, T);
            break;
        case ZAN_TABS_LEFT:
            x1 = T;
            polygon({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, d->background);
            edge(EDGE_TOP, T, H - 1, W - 1, H - 1);
            edge(EDGE_RIGHT, W - 1, H - 1, W - 1, 0);
            edge(EDGE_BOTTOM, W - 1, 0, T, 0);
            break;
        default:
            x2 = W - T - 2;
            polygon({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, d->background);
            edge(EDGE_TOP, x2, H - 1, 0, H - 1);
            edge(EDGE_LEFT, 0, H - 1, 0, 0);
            edge(EDGE_BOTTOM, 0, 0, x2, 0);
            break;
        }
    }

    void title(int i, bool current, int align, Point at, int xmin, int xmax, int ymin,
               int ymax) const {
        ZanElement *page = d->tabs[i].page;
        const char *active = zan_attr_get(page, "ACTIVE");
        const char *font = nullptr;
        gv_fg_color_set(d->foreground);
        // Exactly "YES" draws in the foreground colour, using the active font for the current tab
        // when active_look is 1. Any other value, or none, draws grey with the inactive font.
        if (active && strcmp(active, "YES") == 0) {
            if (current && d->active_look == 1) font = d->active_font;
        } else {
            gv_fg_color_set(0x808080);
            font = d->inactive_font;
        }
        if (font) gv_font_desc_set(font);
        gv_text_align_set(align);
        gv_clip_mode_set(GV_CLIP_RECT);
        // The title is clipped to the tab's box, so a long title is cut off instead of spilling
        // over.
        gv_clip_rect_set(xmin, xmax, ymin, ymax);
        if (const char *text = zan_attr_get(page, "TABTITLE")) gv_text_draw(at.x, at.y, text);
        // Only a changed font needs the tabs' font put back.
        if (font) zan_tabs_font_select(d);
        gv_clip_mode_set(GV_CLIP_OFF);
    }

    void tab(int i, int p, int len, int kind) const {
        bool current = i == d->current;
        // The current tab is T deep and the others one less, so they sit a pixel lower. n starts
        // their first side one pixel out from the panel.
        int th = current ? T : T - 1, n = current ? 0 : 1;
        bool first_drawn = (i == 0 && d->range.first == 0) || kind == TAB_LEFT_CUT;
        // The first tab drawn moves one pixel in when page 0 isn't current, matching the offset in
        // zan_tabs_hit.
        if (d->current != 0 && first_drawn) {
            p += 1;
            len -= 1;
        }
        // For side tabs positions run down from the top, so y0 is the tab's start in y-up
        // coordinates.
        int y0 = H - p - 1;
        Point p1, p2, p3, p4, away;
        int outer, first_side, second_side;
        switch (d->type) {
        case ZAN_TABS_TOP:
            // p1 and p4 lie on the panel side, p2 and p3 on the outer side, and away points out of
            // the panel. Example: top tabs, H 100, T 20, current tab at 0 with length 50 give p1
            // (0,79), p2 (0,98), p3 (49,98), p4 (49,79).
            p1 = {p, H - T - 1}, p2 = {p, H - T - 2 + th};
            p3 = {p + len - 1, H - T - 2 + th}, p4 = {p + len - 1, H - T - 1};
            away = {0, 1}, outer = EDGE_TOP, first_side = EDGE_LEFT, second_side = EDGE_RIGHT;
            break;
        case ZAN_TABS_BOTTOM:
            p1 = {p, T - 1}, p2 = {p, T - th}, p3 = {p + len - 1, T - th},
            p4 = {p + len - 1, T - 1};
            away = {0, -1}, outer = EDGE_BOTTOM, first_side = EDGE_LEFT, second_side = EDGE_RIGHT;
            break;
        case ZAN_TABS_LEFT:
            p1 = {T - 1, y0}, p2 = {T - th, y0}, p3 = {T - th, y0 - len + 1};
            p4 = {T - 1, y0 - len + 1};
            away = {-1, 0}, outer = EDGE_LEFT, first_side = EDGE_TOP, second_side = EDGE_BOTTOM;
            break;
        default:
            p1 = {W - T - 1, y0}, p2 = {W - T - 2 + th, y0}, p3 = {W - T - 2 + th, y0 - len + 1};
            p4 = {W - T - 1, y0 - len + 1};
            away = {1, 0}, outer = EDGE_RIGHT, first_side = EDGE_TOP, second_side = EDGE_BOTTOM;
            break;
        }
        polygon({p1, p2, p3, p4}, d->background);
        edge(outer, p2.x, p2.y, p3.x, p3.y);
        Point from = {p1.x + n * away.x, p1.y + n * away.y};
        auto first_edge = [&](bool cut) {
            if (cut)
                cut_edge(from.x, from.y, p2.x, p2.y);
            else
                edge(first_side, from.x, from.y, p2.x, p2.y);
        };
        auto second_edge = [&](bool cut) {
            if (cut)
                cut_edge(p3.x, p3.y, p4.x, p4.y);
            else
                edge(second_side, p3.x, p3.y, p4.x, p4.y);
        };
        // Two pixels into the tab from its outer corners.
        int along_x = vertical() ? 0 : 1, along_y = vertical() ? -1 : 0;
        Point in2 = {p2.x + 2 * along_x - 2 * away.x, p2.y + 2 * along_y - 2 * away.y};
        Point in3 = {p3.x - 2 * along_x - 2 * away.x, p3.y - 2 * along_y - 2 * away.y};
        GvColor corner2 = d->type == ZAN_TABS_TOP || d->type == ZAN_TABS_LEFT ? d->light : d->dark;
        // A tab skips the side it shares with the current tab, so the current tab's own side
        // shows.
        bool after_current = i == d->current + 1, before_current = i == d->current - 1;
        bool across_x = !vertical();
        // xl, yl, w and h form the tab's box, which centres and clips its title.
        int xl = std::min({p1.x, p2.x, p3.x}), yl = std::min({p1.y, p2.y, p3.y});
        int w = across_x ? len : th, h = across_x ? th : len;
        int xmin = xl, xmax = xl + w - 1, ymin = yl, ymax = yl + h - 1;
        Point centre = {xl + w / 2, yl + h / 2};
        switch (kind) {
        case TAB_WHOLE:
        case TAB_CURRENT_CUT:
            // The current tab cut short gets torn sides at both ends and no rounded corners.
            if (kind == TAB_CURRENT_CUT) {
                first_edge(true);
                second_edge(true);
            } else {
                if (!after_current) first_edge(false);
                if (!before_current) second_edge(false);
                corner(p2, in2, corner2);
                corner(p3, in3, d->dark);
            }
            title(i, current, GV_ALIGN_CENTER, centre, xmin + 2, xmax - 2, ymin + 2, ymax - 2);
            break;
        // The tab before the first shows only its end. It is torn on its first side, and its title
        // is anchored 10 pixels before the tab's end, or near the bottom for side tabs.
        case TAB_LEFT_CUT:
            first_edge(true);
            if (!before_current) second_edge(false);
            if (across_x) {
                corner(p3, in3, d->dark);
                title(i, current, GV_ALIGN_EAST, {p + len - 11, yl + th / 2}, xmin + 2, xmax, ymin,
                      ymax);
            } else {
                title(i, current, GV_ALIGN_SOUTH, {xl + th / 2, yl + 3}, xmin, xmax, ymin,
                      ymax - 2);
            }
            break;
        // The tab after the last is torn on its second side. Its title is anchored 11 pixels past
        // the tab's middle, or at the top for side tabs.
        default:
            if (!after_current) first_edge(false);
            second_edge(true);
            if (across_x) {
                corner(p2, in2, corner2);
                title(i, current, GV_ALIGN_WEST, {p + len / 2 + 11, yl + th / 2}, xmin, xmax - 2,
                      ymin, ymax);
            } else {
                title(i, current, GV_ALIGN_NORTH, {xl + th / 2, y0 - 2}, xmin, xmax, ymin + 2,
                      ymax);
            }
            break;
        }
    }

    // An 8-pixel triangle inside a 17-pixel button at (x, y), drawn in colour 0. For left tabs
    // back points up; for right tabs forward points up.
    void arrow(int x, int y, bool forward) const {
        // 4 pixels in from the left and bottom, 5 from the right and top.
        int l = x + 4, r = x + 11, b = y + 4, t = y + 11, mx = x + 7, my = y + 7;
        bool flat = !vertical();
        bool up = d->type == ZAN_TABS_LEFT ? !forward : forward;
        Point a, c, apex;
        if (flat && !forward)
            a = {r, b}, c = {r, t}, apex = {l, my};
        else if (flat)
            a = {l, b}, c = {l, t}, apex = {r, my};
        else if (up)
            a = {l, b}, c = {r, b}, apex = {mx, t};
        else
            a = {l, t}, c = {r, t}, apex = {mx, b};
        gv_fg_color_set(0);
        for (int mode : {GV_POLY_CLOSED, GV_POLY_FILL}) {
            gv_poly_begin(mode);
            for (Point q : {a, c, apex}) gv_poly_vertex(q.x, q.y);
            gv_poly_end();
        }
    }

    void button(int x, int y) const {
        // The square spans x to x + 16, matching the 17-pixel steps between the buttons.
        polygon({{x, y}, {x + 16, y}, {x + 16, y + 16}, {x, y + 16}}, d->background);
        edge(EDGE_TOP, x, y + 16, x + 16, y + 16);
        edge(EDGE_LEFT, x, y, x, y + 16);
        edge(EDGE_BOTTOM, x, y, x + 16, y);
        edge(EDGE_RIGHT, x + 16, y, x + 16, y + 16);
    }

    // Previous, menu and next, side by side whatever the side of the tabs.
    void buttons(int p) const {
        // a and b are the strip's lower-left corner. For top and bottom tabs it sits at position
        // p, next to the panel edge. For side tabs it spans the band from T - 52 (left) or W - T
        // (right), with its top at position p.
        GvColor previous = gv_fg_color_set(d->dark);
        int a, b;
        switch (d->type) {
        case ZAN_TABS_TOP: a = p, b = H - T; break;
        case ZAN_TABS_BOTTOM: a = p, b = T - 18; break;
        case ZAN_TABS_LEFT: a = T - 52, b = H - p - 17; break;
        default: a = W - T, b = H - p - 17; break;
        }
        // The third button gets rounded corners on its outer right and the first on its left. The
        // middle button carries three 2-pixel dots for the menu.
        button(a + 34, b);
        corner({a + 50, b + 16}, {a + 48, b + 14}, d->dark);
        corner({a + 50, b}, {a + 48, b + 2}, d->dark);
        button(a + 17, b);
        gv_fg_color_set(0);
        for (int dot : {19, 24, 29}) gv_rect_draw(a + dot, a + dot + 1, b + 7, b + 8);
        button(a, b);
        corner({a, b + 16}, {a + 2, b + 14}, d->light);
        corner({a, b}, {a + 2, b + 2}, d->dark);
        // The first button goes back (left, or up for left tabs), the third forward.
        arrow(a, b, false);
        arrow(a + 34, b, true);
        gv_fg_color_set(previous);
    }

    void sequence() const {
        const ZanTabsRange &r = d->range;
        // p is the running position along the side, advanced by each tab drawn.
        int p = 0;
        if (r.left_partial) {
            tab(r.first - 1, p, r.left_length, TAB_LEFT_CUT);
            p += r.left_length;
        }
        if (!r.current_partial) {
            for (int i = r.first; i <= r.last; i++) {
                bool current = i == d->current;
                // The panel edge runs up to the current tab and again from its last pixel on,
                // leaving the gap that joins the tab to the panel. With page 0 current, the first
                // part is skipped.
                if (current && d->current != 0) base(0, p);
                tab(i, p, d->tabs[i].length, TAB_WHOLE);
                p += d->tabs[i].length;
                if (current) base(p - 1, W);
            }
        } else {
            // When even the current tab doesn't fit whole, it is drawn cut to the leftover length.
            if (d->current != 0) base(0, p);
            tab(d->current, p, r.leftover, TAB_CURRENT_CUT);
            p += r.leftover;
            base(p, W);
        }
        if (r.right_partial) {
            tab(r.last + 1, p, r.right_length, TAB_RIGHT_CUT);
            p += r.right_length;
        }
        // The scroll strip follows the last tab after a 7-pixel gap.
        if (r.scroll_buttons) buttons(p + 7);
    }
};

} // namespace

void zan_tabs_redraw(ZanTabsData *data) {
    // Nothing is drawn before mapping or without pages, since the range and the painter index the
    // tab list.
    if (!data->window_canvas || data->count == 0) return;
    data->saved_canvas = gv_canvas_active_get();
    // Without a buffer (a window of no size), drawing goes straight to the window.
    gv_canvas_activate(data->buffer_canvas ? data->buffer_canvas : data->window_canvas);
    // The visible range is recomputed on every redraw, from the current tab and the lengths
    // zan_tabs_sizing left.
    zan_tabs_range_compute(&data->range, data->tabs.data(), data->count, data->current,
                           zan_tabs_length(data), zan_tabs_vertical(data));
    zan_tabs_font_select(data);
    TabsPainter painter{data, data->width, data->height, data->band};
    painter.panel();
    painter.sequence();
    if (data->buffer_canvas) {
        gv_canvas_activate(data->window_canvas);
        // The finished buffer is copied onto the window.
        gv_offimage_put_rect(data->buffer_image, 0, 0, 0, 0, 0, 0);
    }
    // The canvas that was active before the redraw is made active again.
    if (data->saved_canvas) gv_canvas_activate(data->saved_canvas);
}
