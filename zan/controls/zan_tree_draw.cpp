// The tree's drawing straight onto its window, its scroll ranges and positions, and its size.
#include "zan/controls/zan_tree.h"

#include "zan/zan_attr.h"
#include "zan/zan_registry.h"
#include "zan/zan_text.h"
#include "zan/zan_element.h"
#include "zan/zan_layout.h"

#include <windows.h>

#include <algorithm>
#include <string>

// Every dotted line alternates these two colours; the white also clears the canvas background and
// draws the names of marked nodes.
static const GvColor zan_tree_grey = 0x808080, zan_tree_white = 0xFFFFFF;

// ---- Dotted lines ---------------------------------------------------------------------------

// Grey and white pixels in turn from (x, y1) up to y2, grey first with phase 0.
static void zan_tree_dots_v(int x, int y1, int y2, int phase) {
    // Each step covers two pixels, so an odd span ends on y2 itself: y1 11 and y2 16 run y through
    // 11, 13 and 15 and paint 11 to 16. An even span stops one pixel short, and only phase 1 fills
    // y2, keeping its white in turn.
    int y = y1;
    for (; y < y2; y += 2) {
        gv_pixel_draw(x, y + phase, zan_tree_grey);
        gv_pixel_draw(x, y + 1 - phase, zan_tree_white);
    }
    if (y == y2 && phase == 1) gv_pixel_draw(x, y2, zan_tree_white);
}

// The horizontal twin of zan_tree_dots_v, with the same two-pixel steps and end rule along x.
static void zan_tree_dots_h(int x1, int x2, int y, int phase) {
    int x = x1;
    for (; x < x2; x += 2) {
        gv_pixel_draw(x + phase, y, zan_tree_grey);
        gv_pixel_draw(x + 1 - phase, y, zan_tree_white);
    }
    if (x == x2 && phase == 1) gv_pixel_draw(x2, y, zan_tree_white);
}

// The dotted focus rectangle.
static void zan_tree_focus_draw(int x1, int y1, int x2, int y2) {
    // q flips the grey-white order on the right and bottom edges; a rectangle flat in either
    // direction keeps phase 0 on all four runs.
    int q = x1 != x2 && y1 != y2 ? 1 : 0;
    zan_tree_dots_h(x1, x2, y1, 0);
    zan_tree_dots_v(x2, y1, y2, q);
    zan_tree_dots_h(x1, x2, y2, q);
    zan_tree_dots_v(x1, y1, y2, 0);
}

// ---- Expander boxes -------------------------------------------------------------------------

// 9 x 9, rows from the bottom: grey, darker grey, white and black.
static const char *const zan_tree_box_rows[3][9] = {
    {"001010100", "122222221", "022222220", "122222221", "023333320", "122222221", "022222220",
     "122222221", "010101010"},
    {"001010100", "122222221", "022232220", "122232221", "023333320", "122232221", "022232220",
     "122222221", "010101010"},
    {"001010100", "122222221", "022222220", "122222221", "022222220", "122222221", "022222220",
     "122222221", "010101010"},
};
// Indices into the first dimension of zan_tree_box_rows and of the built pixel table, in the same
// order.
enum { ZAN_TREE_BOX_MINUS, ZAN_TREE_BOX_PLUS, ZAN_TREE_BOX_BLANK };

static void zan_tree_box_draw(int kind, int x, int y) {
    // The digit rows become palette indices once, row-major (pixel i is row i / 9, column i % 9),
    // and are kept for all later boxes; only the first four palette entries are used.
    static unsigned char pixels[3][81];
    static const GvColor palette[256] = {0x888888, 0x777777, 0xFFFFFF, 0x000000};
    static bool built;
    if (!built)
        for (int k = 0; k < 3; k++)
            for (int i = 0; i < 81; i++)
                pixels[k][i] = (unsigned char)(zan_tree_box_rows[k][i / 9][i % 9] - '0');
    built = true;
    gv_image_map_put_rect(9, 9, pixels[kind], palette, x, y, 9, 9, 0, 0, 0, 0);
}

// Both colour tables share the image's pixels, so a marked node keeps its shape in the marked
// colours.
static void zan_tree_image_draw(const ZanTreeImage &image, bool marked, int x, int y) {
    gv_image_map_put_rect(16, 16, image.pixels, marked ? image.marked_colors : image.colors, x, y,
                          16, 16, 0, 0, 0, 0);
}

// ---- Layout ---------------------------------------------------------------------------------

float zan_tree_rows_per_page(const ZanTreeData *data) {
    // Each row takes 18 pixels: a canvas with height_1 360 gives 20 rows.
    return (float)data->height_1 / 18.0f;
}

// A fraction that is not positive (an unset range) counts as everything.
static float zan_tree_fraction(ZanElement *element, const char *name) {
    // zan_tree_origin_get divides by this value, so a zero or negative fraction is replaced by 1.
    float f = (float)zan_attr_float_get(element, name);
    return f > 0 ? f : 1.0f;
}

void zan_tree_origin_get(ZanElement *element, const ZanTreeData *data, float *x0, float *y0,
                         float *sy) {
    // POSX and POSY count in units of the whole tree, and dividing by the visible fraction turns
    // them into pages. Example: width_1 220, POSX 0.25 and DX 0.5 give x0 = 2 - 200 * 0.5 = -98;
    // height_1 360, POSY 0.2 and DY 0.4 give sy 180 and y0 540, from which rows step down by 18.
    float posx = (float)zan_attr_float_get(element, "POSX");
    float posy = (float)zan_attr_float_get(element, "POSY");
    float dx = zan_tree_fraction(element, "DX"), dy = zan_tree_fraction(element, "DY");
    *x0 = 2 - (float)(data->width_1 - 20) * posx / dx;
    *sy = posy / dy * (float)data->height_1;
    *y0 = (posy / dy + 1) * (float)data->height_1;
}

// The lines of the ancestors' levels 1 to d - 1: a level whose ancestor has a later sibling
// (a node of its depth before the next branch one level up) gets a vertical line.
template <class Draw>
static void zan_tree_ancestor_lines(const ZanTreeNode *node, int x, Draw draw) {
    // For each level i the walk runs forward from the node. Reaching a branch at depth d - i - 1
    // first means the ancestor at depth d - i has no later sibling. Meeting a node at depth d - i
    // first draws the line at x - 13 - 20 * i, the column of that ancestor's own connector.
    int d = node->depth;
    for (int i = 1; i <= d - 1; i++) {
        for (const ZanTreeNode *at = node; at; at = at->next) {
            if (at->kind == ZAN_TREE_BRANCH && at->depth == d - i - 1) break;
            if (at->depth == d - i) {
                draw(x - 13 - 20 * i);
                break;
            }
        }
    }
}

static const ZanTreeNode *zan_tree_next_visible(const ZanTreeNode *node) {
    // NULL when every later node is hidden.
    const ZanTreeNode *at = node->next;
    while (at && !at->visible) at = at->next;
    return at;
}

static void zan_tree_branch_draw(ZanTreeData *data, const ZanTreeNode *node, int x, int y) {
    int d = node->depth;
    // The root gets neither an expander box nor connector lines, only its image.
    if (node != data->first) {
        const ZanTreeNode *next = node->next;
        // A branch whose next node is not deeper has no children to show and gets the blank box;
        // otherwise the box follows its state.
        int box = !next || next->depth <= d                ? ZAN_TREE_BOX_BLANK
                  : node->state == ZAN_TREE_EXPANDED ? ZAN_TREE_BOX_MINUS
                                                          : ZAN_TREE_BOX_PLUS;
        zan_tree_box_draw(box, x - 17, y + 3);
        // The box is centred on the column x - 13, where this row's stubs and deeper rows'
        // ancestor lines run; y counts upward, so y + 11 to y + 16 rises from the box's top row
        // toward the row above.
        zan_tree_dots_v(x - 13, y + 11, y + 16, 0);
        const ZanTreeNode *below = zan_tree_next_visible(node);
        // The stub below the box appears only when the next visible row is a sibling at the same
        // depth.
        if (below && below->depth == d) zan_tree_dots_v(x - 13, y - 1, y + 1, 0);
        // Joins the box's right side to the image at x.
        zan_tree_dots_h(x - 8, x, y + 6, 0);
        zan_tree_ancestor_lines(node, x, [y](int lx) { zan_tree_dots_v(lx, y - 1, y + 19, 0); });
    }
    bool collapsed = node->state == ZAN_TREE_COLLAPSED;
    // Only a collapsed branch uses the collapsed image; any other state takes the expanded one,
    // the node's own when it has one.
    const ZanTreeImage &image = collapsed ? (node->own_image ? *node->image : data->collapsed)
                                          : (node->own_expanded_image ? *node->expanded_image
                                                                      : data->expanded);
    zan_tree_image_draw(image, node->marked, x, y);
}

static void zan_tree_leaf_draw(ZanTreeData *data, const ZanTreeNode *node, int x, int y,
                               int prev_branch) {
    // The connector's top is 24 above y after a leaf and 16 after a branch: y 100 gives 124 or
    // 116. zan_tree_draw sets prev_branch for every branch in view, hidden ones included.
    int top = y + 24 - 8 * prev_branch;
    zan_tree_dots_v(x - 13, y + 7, top, 0);
    zan_tree_ancestor_lines(node, x, [y, top](int lx) {
        zan_tree_dots_v(lx, y - 1, top, 0);
        // Each ancestor line is split at top, its part from top + 1 to top + 3 starting again at
        // phase 0.
        zan_tree_dots_v(lx, top + 1, top + 3, 0);
    });
    const ZanTreeNode *next = node->next;
    // When a branch at this depth or deeper follows, the column line continues below the connector
    // down to y - 1.
    if (next && next->kind == ZAN_TREE_BRANCH && next->depth >= node->depth)
        zan_tree_dots_v(x - 13, y - 1, y + 7, 0);
    zan_tree_dots_h(x - 13, x - 2, y + 7, 0);
    // The node's own image when it has one, otherwise the tree's default leaf image.
    zan_tree_image_draw(node->own_image ? *node->image : data->leaf, node->marked, x, y);
}

// The name beside the image: white on a box of the node's colour when marked.
static int zan_tree_name_draw(ZanTreeData *data, const ZanTreeNode *node, int x, int y) {
    // dy centres the text on the 16-pixel image: th 14 gives 2 + 1 + 1 = 4, th 10 gives 2 + 3 = 5,
    // and th 8 gives 6 with the text also moved 2 pixels left.
    int tw = 0, th = 0;
    gv_text_extent_get(node->name, &tw, &th);
    int dy = 2, dx = 0;
    if (th < 16) dy += (16 - th) / 2;
    if (th > 12) dy += (th - 12) / 2;
    if (th < 10) dx = 2;
    gv_fg_color_set(node->color);
    if (node->marked) {
        // The fill spans x + 16 to x + tw + 26, the same box the focus rectangle outlines and the
        // horizontal span zan_tree_name_hit tests.
        gv_box_fill(x + 16, x + tw + 26, y - 1, y + 16);
        gv_fg_color_set(zan_tree_white);
    }
    gv_text_draw(x + 21 - dx, y + dy, node->name);
    if (node == data->current) zan_tree_focus_draw(x + 16, y - 1, x + tw + 26, y + 16);
    // zan_tree_draw widens the horizontal extent to the name's right end with this width.
    return tw;
}

void zan_tree_draw(ZanElement *element, ZanTreeData *data) {
    float x0, y0, sy;
    zan_tree_origin_get(element, data, &x0, &y0, &sy);
    // y starts at the top origin and drops 18 per visible row, so a hidden node keeps the y of the
    // visible row above it; a leaf in view before any branch takes prev_branch 1.
    int H = data->height_1, y = (int)y0, prev_branch = 1, extent = 0, visible = 0;
    // The visible flags are refreshed from the root before the walk reads them.
    zan_tree_visibility_update(data->first);
    gv_canvas_clear();
    for (ZanTreeNode *node = data->first; node; node = node->next) {
        int d = node->depth, x = (int)(x0 + (float)(20 * d));
        if (node->visible) {
            y -= 18;
            // extent collects the widest content in layout pixels, 20 per depth level; it and
            // visible give the fractions stored after the walk.
            extent = std::max(extent, 20 * d + 5);
            visible++;
        }
        // Only rows within one row height beyond either edge are drawn, but every node is still
        // walked to count rows and find the current one.
        if (y >= -18 && y < H + 18) {
            if (node->name && node->visible) {
                int tw = zan_tree_name_draw(data, node, x, y);
                extent = std::max(extent, 20 * d + tw + 15);
            }
            if (node->kind == ZAN_TREE_BRANCH) {
                if (node->visible) zan_tree_branch_draw(data, node, x, y);
                prev_branch = 1;
            } else if (node->visible) {
                zan_tree_leaf_draw(data, node, x, y, prev_branch);
                prev_branch = 0;
            }
        }
        // current_y is recorded even for a current node out of view or hidden, where it holds the
        // y of the visible row above; zan_tree_scroll_adjust compares it with the canvas height.
        if (node == data->current) {
            data->current_y = y;
            // A nameless current node gets its focus rectangle around its image.
            if (!node->name) zan_tree_focus_draw(x - 1, y - 1, x + 16, y + 16);
        }
    }
    float R = zan_tree_rows_per_page(data);
    // DY is the visible share of the rows: 20 rows per page over 50 visible nodes gives 20 / 50.3,
    // about 0.398, and DY reaches 1 only while visible + 0.3 fits in a page. DX compares the width
    // less 20 with the extent.
    zan_attr_format_store(element, "DY", "%f", std::min(1.0f, R / ((float)visible + 0.3f)));
    zan_attr_format_store(element, "DX", "%f",
                          std::min(1.0f, (float)(data->width_1 - 20) / (float)extent));
}

// ---- Scroll positions -----------------------------------------------------------------------

// Everything fits, or the position went negative: back to the start; otherwise the position
// is set again so that the scroll bar follows it and the new visible fraction. The bar is told
// only when one of them changed since it last was: telling it costs far more than a drawing.
static void zan_tree_position_normalise(ZanElement *element, std::string *pushed,
                                        const char *position, const char *fraction) {
    // Example: POSY "0.3" with DY "0.4" gives the key "0.3 0.4", and a later repaint with the same
    // texts returns without storing; a DY of 1 or a POSY of -1 or less stores "0".
    const char *text = zan_attr_get(element, position);
    bool start = (int)zan_attr_float_get(element, position) < 0 ||
                 (int)zan_attr_float_get(element, fraction) == 1;
    std::string wanted = start ? "0" : text ? text : "0";
    const char *shown = zan_attr_get(element, fraction);
    std::string key = wanted + " " + (shown ? shown : "");
    if (key == *pushed) return;
    *pushed = key;
    zan_attr_store(element, position, wanted.c_str());
}

void zan_tree_scroll_adjust(ZanElement *element, ZanTreeData *data, ZanTreeScroll how) {
    // current_y is the current row's y from the last drawing, counted upward from the canvas
    // bottom.
    float posy = (float)zan_attr_float_get(element, "POSY");
    float dy = (float)zan_attr_float_get(element, "DY");
    float R = zan_tree_rows_per_page(data), H = (float)data->height_1;
    int y = data->current_y;
    float to;
    switch (how) {
    case ZAN_TREE_ROW_DOWN:
        // A row step scrolls only when the cursor row lies within 27 pixels of the bottom; dy / R
        // is one row's share of the position, so DY 0.4 over 20 rows moves POSY by 0.02. The R
        // check keeps the division off a zero height.
        if (y >= 27 || R <= 0) return;
        to = posy + dy / R;
        break;
    case ZAN_TREE_ROW_UP:
        // Row up scrolls only when the cursor row's y rises above H - 36, near the top edge.
        if ((float)y <= H - 36 || R <= 0) return;
        to = posy - dy / R;
        break;
    // Page moves keep the position between 0 and 1 - dy.
    case ZAN_TREE_PAGE_UP: to = std::max(0.0f, posy - dy); break;
    case ZAN_TREE_PAGE_DOWN: to = std::min(1 - dy, posy + dy); break;
    case ZAN_TREE_END: to = 1 - dy; break;
    // Home stores its text and returns, skipping the formatted store below.
    case ZAN_TREE_HOME: zan_attr_set(element, "POSY", "0.0"); return;
    case ZAN_TREE_KEEP_IN_VIEW: {
        // A cursor row with y from 0 to H is in view. Above the top it becomes the first row (id /
        // visible); below the bottom, the last: id 30, 50 visible and R 20 give (30 - 19) / 50 =
        // 0.22.
        if (y >= 0 && (float)y <= H) return;
        // Both walk the list: only for a cursor out of view.
        float id = (float)zan_tree_node_id(data->first, data->current);
        float visible = (float)zan_tree_visible_count(data->first);
        to = (float)y > H ? id / visible : (id - (R - 1)) / visible;
        break;
    }
    default: return;
    }
    zan_attr_format_store(element, "POSY", "%f", to);
}

// ---- Callbacks ------------------------------------------------------------------------------

int zan_tree_map(ZanElement *element) {
    ZanTreeData *data = zan_tree_data(element);
    // Only the first map makes the canvas; a failed creation leaves canvas NULL, and painting then
    // skips drawing.
    if (!data || data->canvas) return ZAN_CB_DEFAULT;
    // The caller's active canvas is restored afterwards, as in every callback here that switches
    // canvases.
    GvCanvasHandle kept = gv_canvas_active_get();
    data->canvas = gv_canvas_create(gv_zan_driver_get(), element);
    if (data->canvas) {
        gv_canvas_activate(data->canvas);
        gv_bg_color_set(zan_tree_white);
        int width = 0, height = 0;
        gv_canvas_size_get(&width, &height, nullptr, nullptr);
        data->width_1 = width - 1;
        data->height_1 = height - 1;
        zan_attr_set(element, "BGCOLOR", "255 255 255");
        // DX and DY start at 1, everything fitting, until the first drawing computes them.
        zan_attr_set(element, "DX", "1.0");
        zan_attr_set(element, "DY", "1.0");
        // A FONT attribute, when set, replaces this font at each paint.
        gv_font_set(GV_FACE_HELVETICA, GV_STYLE_PLAIN, 8);
    }
    if (kept) gv_canvas_activate(kept);
    return ZAN_CB_DEFAULT;
}

int zan_tree_resize(ZanElement *element, int width, int height) {
    ZanTreeData *data = zan_tree_data(element);
    // Before the first map there is no canvas; zan_tree_map then reads the sizes from the new
    // canvas.
    if (data && data->canvas) {
        data->width_1 = width - 1;
        data->height_1 = height - 1;
    }
    return ZAN_CB_DEFAULT;
}

// What the drawing's layout depends on besides the nodes and the canvas size.
static std::string zan_tree_scroll_state(ZanElement *element) {
    // The four attribute texts joined with spaces, an unset one counting as empty.
    std::string state;
    for (const char *name : {"POSX", "POSY", "DX", "DY"}) {
        const char *value = zan_attr_get(element, name);
        state += std::string(value ? value : "") + " ";
    }
    return state;
}

// The repaint draws twice, around the normalised scroll position (the second drawing only when
// the scroll values changed, as it would be the same picture); the scroll callback once.
// Either moves the cursor off a node a collapse hid.
static void zan_tree_paint(ZanElement *element, bool repaint) {
    ZanTreeData *data = zan_tree_data(element);
    if (!data) return;
    GvCanvasHandle kept = gv_canvas_active_get();
    // Drawing and flushing happen only when activating the tree's canvas answers 0.
    if (data->canvas && gv_canvas_activate(data->canvas) == 0) {
        if (const char *font = zan_attr_get(element, "FONT")) gv_font_desc_set(font);
        // The snapshot is taken before the drawing, which itself rewrites DX and DY, so the
        // comparison catches changed fractions as well as normalised positions.
        std::string before = repaint ? zan_tree_scroll_state(element) : "";
        zan_tree_draw(element, data);
        if (repaint) {
            zan_tree_position_normalise(element, &data->pushed_y, "POSY", "DY");
            zan_tree_position_normalise(element, &data->pushed_x, "POSX", "DX");
            if (zan_tree_scroll_state(element) != before) zan_tree_draw(element, data);
        }
        gv_output_flush();
    }
    // Runs even when nothing was drawn, with the visible flags of the last drawing; only the
    // repaint passes the callback flag.
    if (!data->current->visible) zan_tree_value_set(element, "PREVIOUS", repaint ? 1 : 0);
    if (kept) gv_canvas_activate(kept);
}

int zan_tree_repaint(ZanElement *element) {
    zan_tree_paint(element, true);
    return ZAN_CB_DEFAULT;
}

int zan_tree_scroll(ZanElement *element) {
    zan_tree_paint(element, false);
    return ZAN_CB_DEFAULT;
}

int zan_tree_setnaturalsize(ZanElement *element) {
    // SCROLLBAR defaults to YES. Without a user size the tree asks for 400 by 200, plus the bar
    // thickness along each barred direction: SCROLLBAR=VERTICAL with a 17-pixel bar gives 417 by
    // 200.
    const char *bars = zan_attr_get(element, "SCROLLBAR");
    if (!bars) bars = "YES";
    bool both = zan_text_is(bars, "YES") || zan_text_is(bars, "ON");
    bool vertical = both || zan_text_is(bars, "VERTICAL");
    bool horizontal = both || zan_text_is(bars, "HORIZONTAL");
    int s = vertical || horizontal
                ? std::max(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL))
                : 0;
    int width = 0, height = 0;
    zan_user_size_get(element, &width, &height);
    if (width == 0) width = 400 + (vertical ? s : 0);
    if (height == 0) height = 200 + (horizontal ? s : 0);
    zan_element_natural_width_set(element, width);
    zan_element_natural_height_set(element, height);
    return 3;
}
