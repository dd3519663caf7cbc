/*
 * Lays out an element tree in three passes that must run in order. zan_layout_natural works
 * bottom-up, turning EXPAND into flags and deriving natural sizes from children, SIZE or
 * RASTERSIZE and driver measurements. zan_layout_current works top-down, offering each child a
 * size, with boxes dividing their spare room among expanding children. zan_layout_position then
 * places children from the parent's origin using margins, gaps and ALIGNMENT, and
 * zan_layout_refresh runs all three. Elements with a control_class hand each pass to their class
 * methods.
 */
#include "zan/zan_layout.h"

#include "zan/zan_attr.h"
#include "zan/zan_class.h"
#include "zan/zan_dict.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"
#include "zan/zan_text.h"

#include <algorithm>
#include <stdio.h>
#include <string.h>

// When nonzero, elements may take an offered size below their natural one; zan_layout_refresh sets
// it from a dialog's SHRINK only for the current-size pass and resets it to 0 afterwards.
int zan_layout_shrink;

// Sizes, gaps and margins are kept within this many pixels each way, far beyond any screen, so
// that the sums of a box's children cannot overflow.
enum { ZAN_LAYOUT_SIZE_MAX = 1 << 20 };

// Clamps to plus or minus 1,048,576; for example 3,000,000 becomes 1,048,576 while -5 is kept.
static int zan_layout_bound(long long v) {
    return (int)std::clamp<long long>(v, -ZAN_LAYOUT_SIZE_MAX, ZAN_LAYOUT_SIZE_MAX);
}

// One direction of a box: its sizes, its expansion bits and its margin.
struct ZanAxis {
    // Also the slot used in the two-element arrays below, which are ordered width then height.
    int index; // 0 horizontal, 1 vertical
    // Member pointers to the natural and current sizes, so one routine can serve both directions
    // of a box.
    int ZanElement::*natural;
    int ZanElement::*current;
    // The expand and fill bits that belong to this direction.
    int expand, fill;
    // Reads this direction's part of the box's MARGIN.
    int (*margin)(ZanElement *);
};

static const ZanAxis zan_axis_h = {
    0,          &ZanElement::natural_w, &ZanElement::current_w, ZAN_EXPAND_H,
    ZAN_FILL_H, zan_layout_margin_x};
static const ZanAxis zan_axis_v = {
    1,          &ZanElement::natural_h, &ZanElement::current_h, ZAN_EXPAND_V,
    ZAN_FILL_V, zan_layout_margin_y};

// True when the element has either the expand or the fill bit for this direction.
static bool zan_has_bits(const ZanElement *element, const ZanAxis &axis) {
    return element->expand_flags & (axis.expand | axis.fill);
}

// Missing or "YES" sets all four bits, "NO" clears them, "HORIZONTAL" sets the horizontal pair,
// and any other text sets the vertical pair. It runs at the start of each natural pass, so flags
// narrowed by a previous pass are rebuilt each time.
void zan_layout_expand_flags(ZanElement *element) {
    const char *expand = zan_attr_get(element, "EXPAND");
    if (!expand || zan_text_is(expand, "YES"))
        element->expand_flags = ZAN_EXPAND_H | ZAN_FILL_H | ZAN_EXPAND_V | ZAN_FILL_V;
    else if (zan_text_is(expand, "NO"))
        element->expand_flags = 0;
    else if (zan_text_is(expand, "HORIZONTAL"))
        element->expand_flags = ZAN_EXPAND_H | ZAN_FILL_H;
    else
        element->expand_flags = ZAN_EXPAND_V | ZAN_FILL_V;
}

// MARGIN is read as "XxY"; "5x3" gives 5, and a missing MARGIN gives 0.
int zan_layout_margin_x(ZanElement *element) {
    const char *margin = zan_attr_get(element, "MARGIN");
    int x = 0;
    if (margin) sscanf(margin, "%d", &x);
    return zan_layout_bound(x);
}

// "5x3" gives 3; "5" alone leaves y at 0, because sscanf stops after the first number.
int zan_layout_margin_y(ZanElement *element) {
    const char *margin = zan_attr_get(element, "MARGIN");
    int x = 0, y = 0;
    if (margin) sscanf(margin, "%dx%d", &x, &y);
    return zan_layout_bound(y);
}

int zan_layout_gap(ZanElement *element) {
    return zan_layout_bound(zan_attr_int_get(element, "GAP"));
}

// Character units of SIZE in pixels: a quarter of the average width, an eighth of the height.
static int zan_chars_to_pixels(ZanElement *element, int n, const ZanAxis &axis) {
    // The division truncates: horizontally 8 units with a 7-pixel average width give 8*7/4 = 14
    // pixels; vertically 8 units with a 16-pixel height give 8*16/8 = 16.
    int char_width = 0, char_height = 0;
    zan_win_char_size_get(element, &char_width, &char_height);
    return zan_layout_bound(axis.index == 0 ? (long long)n * char_width / 4
                                            : (long long)n * char_height / 8);
}

// RASTERSIZE, else SIZE (in character units) from the element's own dictionary.
static const char *zan_size_text_own(ZanElement *element, bool *in_chars) {
    *in_chars = false;
    if (void *raster = zan_dict_get(element->attributes, "RASTERSIZE"))
        return static_cast<const char *>(raster);
    *in_chars = true;
    return static_cast<const char *>(zan_dict_get(element->attributes, "SIZE"));
}

static bool zan_size_part(ZanElement *element, const char *part, bool in_chars, const ZanAxis &axis,
                          int *size) {
    // Screen words are checked before numbers and ask the driver for a fraction of the screen, so
    // FULL, HALF, THIRD, QUARTER and EIGHTH ignore in_chars.
    static const struct {
        const char *name;
        int n;
    } screen_parts[] = {{"FULL", 1}, {"HALF", 2}, {"THIRD", 3}, {"QUARTER", 4}, {"EIGHTH", 8}};
    for (const auto &screen : screen_parts) {
        if (zan_name_compare(part, screen.name) != 0) continue;
        *size = axis.index == 0 ? zan_win_screen_width_part(element, screen.n)
                                : zan_win_screen_height_part(element, screen.n);
        return true;
    }
    int n;
    // An empty or non-numeric part is reported as not given and leaves *size at the caller's 0;
    // this is how a missing height after "x" is detected.
    if (sscanf(part, "%d", &n) != 1) return false;
    *size = in_chars ? zan_chars_to_pixels(element, n, axis) : zan_layout_bound(n);
    return true;
}

// Longer size texts are truncated by snprintf to this many characters before parsing.
enum { ZAN_USER_SIZE_MAX = 39 };

// Splits at the first lowercase 'x' and returns bit 1 when a width is given and bit 2 when a
// height is given: "200x" gives 1, "x100" gives 2, "HALFxQUARTER" gives 3, and no text gives 0
// with both sizes 0.
static int zan_user_size_parse(ZanElement *element, const char *text, bool in_chars, int *width,
                               int *height) {
    *width = *height = 0;
    if (!text) return 0;
    char part[ZAN_USER_SIZE_MAX + 1];
    snprintf(part, sizeof part, "%s", text);
    const char *height_part = "";
    if (char *x = strchr(part, 'x')) {
        *x = '\0';
        height_part = x + 1;
    }
    int given = 0;
    if (zan_size_part(element, part, in_chars, zan_axis_h, width)) given |= 1;
    if (zan_size_part(element, height_part, in_chars, zan_axis_v, height)) given |= 2;
    return given;
}

int zan_user_size_get(ZanElement *element, int *width, int *height) {
    const char *text = nullptr;
    bool in_chars = false;
    // A mapped dialog answers with its window's client size.
    if (element->type_name == zan_type_dialog) text = zan_method_getattr(element, "RASTERSIZE");
    // When the dialog answer is null, or for any other type, the element's own RASTERSIZE or SIZE
    // is parsed; in_chars stays false on the dialog path, so its answer is taken as pixels.
    if (!text) text = zan_size_text_own(element, &in_chars);
    return zan_user_size_parse(element, text, in_chars, width, height);
}

// Only the first number of the size text is used. The walk goes up to the nearest hbox or vbox
// ancestor, skipping any other kind, and applies that number to width in an hbox or height in a
// vbox, returning 1 or 2. For example, SIZE "10" inside a vbox with a 16-pixel character height
// sets height to 20 and returns 2; with no such ancestor both stay 0 and 0 is returned.
int zan_layout_fill_size(ZanElement *fill, int *width, int *height) {
    *width = *height = 0;
    bool in_chars;
    const char *text = zan_size_text_own(fill, &in_chars);
    if (!text) return 0;
    int n = 0;
    sscanf(text, "%d", &n);
    for (ZanElement *box = fill->parent_element; box; box = box->parent_element) {
        const ZanAxis *axis = box->type_name == zan_type_hbox   ? &zan_axis_h
                              : box->type_name == zan_type_vbox ? &zan_axis_v
                                                                : nullptr;
        if (!axis) continue;
        int size = in_chars ? zan_chars_to_pixels(fill, n, *axis) : zan_layout_bound(n);
        *(axis->index == 0 ? width : height) = size;
        return axis->index + 1;
    }
    return 0;
}

// Counts only direct children, using flags left by the last natural pass.
static int zan_layout_count(ZanElement *box, int flag) {
    int count = 0;
    for (ZanElement *child = box->first_child; child; child = child->next_sibling)
        if (child->expand_flags & flag) count++;
    return count;
}

int zan_layout_count_expand_h(ZanElement *box) {
    return zan_layout_count(box, ZAN_EXPAND_H);
}
int zan_layout_count_fill_h(ZanElement *box) {
    return zan_layout_count(box, ZAN_FILL_H);
}
int zan_layout_count_expand_v(ZanElement *box) {
    return zan_layout_count(box, ZAN_EXPAND_V);
}
int zan_layout_count_fill_v(ZanElement *box) {
    return zan_layout_count(box, ZAN_FILL_V);
}

static int zan_layout_free(ZanElement *box, const ZanAxis &axis) {
    // Adding one gap offsets the fact that n children have only n-1 gaps between them. For
    // example, current 300, gap 5, margin 10 and children of 100 and 80 give 300+5-20-(105+85) =
    // 95; the result is negative when children exceed the box.
    long long free = (long long)(box->*axis.current) + zan_layout_gap(box) - 2LL * axis.margin(box);
    for (ZanElement *child = box->first_child; child; child = child->next_sibling)
        free -= (long long)(child->*axis.natural) + zan_layout_gap(box);
    return zan_layout_bound(free);
}

int zan_layout_free_width(ZanElement *box) {
    return zan_layout_free(box, zan_axis_h);
}
int zan_layout_free_height(ZanElement *box) {
    return zan_layout_free(box, zan_axis_v);
}

// The height a frame's title takes, from its own dictionary.
static int zan_frame_title_height(ZanElement *frame) {
    // Without a TITLE a frame adds nothing; with one it adds a single character height.
    if (!zan_dict_get(frame->attributes, "TITLE")) return 0;
    int char_height = 0;
    zan_win_char_size_get(frame, nullptr, &char_height);
    return char_height;
}

// With no size text the dialog takes its child's natural size, and with both parts given it takes
// the user size. With one part given, the missing one becomes the larger of the dialog's current
// size and the child's natural size; for example RASTERSIZE "400" gives width 400 and height
// max(current_h, child natural_h). The child's flags are OR-ed into the dialog's, while boxes and
// frames AND them.
static void zan_natural_dialog(ZanElement *dialog) {
    bool in_chars;
    const char *text = zan_size_text_own(dialog, &in_chars);
    int width, height;
    int given = zan_user_size_parse(dialog, text, in_chars, &width, &height);
    ZanElement *child = dialog->first_child;
    if (child) {
        dialog->expand_flags |= zan_layout_natural(child);
        if (!given) {
            width = child->natural_w;
            height = child->natural_h;
        }
        if (given && !(given & 1)) width = std::max(dialog->current_w, child->natural_w);
        if (given && !(given & 2)) height = std::max(dialog->current_h, child->natural_h);
    }
    dialog->natural_w = width;
    dialog->natural_h = height;
}

// The main size is the sum of the children plus (count-1) gaps plus two margins, and at least the
// user size in that direction; for example hbox children of 50 and 70 with gap 4 and margin 3 give
// 50+70+4+6 = 130. With no children one gap is subtracted, so the user size or 0 wins. The cross
// size is the largest child plus two margins, and the user size is not consulted for it.
static void zan_natural_box(ZanElement *box, const ZanAxis &main, const ZanAxis &cross) {
    int children_flags = 0, largest = 0, count = 0;
    long long sum = 0;
    for (ZanElement *child = box->first_child; child; child = child->next_sibling) {
        children_flags |= zan_layout_natural(child);
        sum += child->*main.natural;
        largest = std::max(largest, child->*cross.natural);
        count++;
    }
    // The box keeps only the directions in which at least one child expands; an empty box ends
    // with no flags.
    box->expand_flags &= children_flags;
    int user[2];
    zan_user_size_get(box, &user[0], &user[1]);
    box->*main.natural = zan_layout_bound(std::max<long long>(
        sum + (long long)(count - 1) * zan_layout_gap(box) + 2LL * main.margin(box),
        user[main.index]));
    box->*cross.natural = zan_layout_bound(std::max(largest + 2LL * cross.margin(box), 0LL));
}

// Stacked children share one area, so the natural size is the largest of the user size and each
// child's natural size, with no margins or gaps.
static void zan_natural_zbox(ZanElement *box) {
    int width, height, children_flags = 0;
    zan_user_size_get(box, &width, &height);
    for (ZanElement *child = box->first_child; child; child = child->next_sibling) {
        children_flags |= zan_layout_natural(child);
        width = std::max(width, child->natural_w);
        height = std::max(height, child->natural_h);
    }
    box->expand_flags &= children_flags;
    box->natural_w = width;
    box->natural_h = height;
}

// The only child's natural size and flags; a missing child counts as empty.
static int zan_natural_child(ZanElement *element, int *width, int *height) {
    ZanElement *child = element->first_child;
    *width = *height = 0;
    if (!child) return 0;
    int flags = zan_layout_natural(child);
    *width = child->natural_w;
    *height = child->natural_h;
    return flags;
}

// The 4 pixels are a 2-pixel border on each side, matching the +2 child offset in
// zan_layout_position. The frame keeps only the expansion bits its child also has, so with no
// child it keeps none.
static void zan_natural_frame(ZanElement *frame) {
    int width, height, child_w, child_h;
    zan_user_size_get(frame, &width, &height);
    frame->expand_flags &= zan_natural_child(frame, &child_w, &child_h);
    frame->natural_w = std::max(width, child_w) + 4;
    frame->natural_h = std::max(height, child_h) + 4 + zan_frame_title_height(frame);
}

// Flags are reset here rather than taken from EXPAND. An unsized fill gets the fill bit along its
// parent box's direction and so takes a share of the spare room, while a positive size keeps it
// fixed. Only the direct parent is checked, although zan_layout_fill_size walks up to the nearest
// box.
static void zan_natural_fill(ZanElement *fill) {
    zan_layout_fill_size(fill, &fill->natural_w, &fill->natural_h);
    fill->expand_flags = 0;
    const ZanElement *parent = fill->parent_element;
    if (!parent) return;
    if (parent->type_name == zan_type_hbox && fill->natural_w <= 0)
        fill->expand_flags |= ZAN_FILL_H;
    if (parent->type_name == zan_type_vbox && fill->natural_h <= 0)
        fill->expand_flags |= ZAN_FILL_V;
}

// EXPAND is read first, so every kind starts from fresh flags before its own rules narrow them.
// Leaf kinds are measured by the driver, and kinds not listed keep whatever natural size they
// already had. The returned flags let the parent fold its children's expansion into its own.
int zan_layout_natural(ZanElement *element) {
    zan_layout_expand_flags(element);
    if (element->control_class) {
        zan_method_setnaturalsize(element);
        return element->expand_flags;
    }
    const char *type = element->type_name;
    int *width = &element->natural_w, *height = &element->natural_h;
    if (type == zan_type_dialog) {
        zan_natural_dialog(element);
    } else if (type == zan_type_hbox) {
        zan_natural_box(element, zan_axis_h, zan_axis_v);
    } else if (type == zan_type_vbox) {
        zan_natural_box(element, zan_axis_v, zan_axis_h);
    } else if (type == zan_type_zbox) {
        zan_natural_zbox(element);
    } else if (type == zan_type_frame) {
        zan_natural_frame(element);
    } else if (type == zan_type_radio) {
        element->expand_flags &= zan_natural_child(element, width, height);
    } else if (type == zan_type_fill) {
        zan_natural_fill(element);
    } else if (type == zan_type_button) {
        zan_win_button_natural(element, zan_attr_get(element, "TITLE"), width, height);
    } else if (type == zan_type_canvas) {
        zan_win_canvas_natural(element, width, height);
    } else if (type == zan_type_label) {
        zan_win_label_natural(element, zan_attr_get(element, "TITLE"), width, height);
    } else if (type == zan_type_list) {
        zan_win_list_natural(element, width, height);
    } else if (type == zan_type_multiline) {
        zan_win_multiline_natural(element, width, height);
    } else if (type == zan_type_text) {
        zan_win_text_natural(element, width, height);
    } else if (type == zan_type_toggle) {
        zan_win_toggle_natural(element, zan_attr_get(element, "TITLE"), width, height);
    }
    return element->expand_flags;
}

// In a direction where the box has an expand or fill bit it takes the offered size, otherwise its
// natural size. Without shrink it never goes below natural: natural 120 with the bit set gives 300
// when 300 is offered, and 120 when 80 is offered; with shrink and the bit set, 80 is offered and
// kept.
static void zan_current_box_own(ZanElement *box, int width, int height) {
    bool h = zan_has_bits(box, zan_axis_h), v = zan_has_bits(box, zan_axis_v);
    if (zan_layout_shrink) {
        box->current_w = h ? width : box->natural_w;
        box->current_h = v ? height : box->natural_h;
    } else {
        box->current_w = std::max(h ? width : 0, box->natural_w);
        box->current_h = std::max(v ? height : 0, box->natural_h);
    }
}

static void zan_current_box_children(ZanElement *box, const ZanAxis &main, const ZanAxis &cross) {
    // The box shares by its expand bit when it has one, else by its fill bit, else not at all;
    // only children with that same bit get a share.
    int share_flag = box->expand_flags & main.expand ? main.expand
                     : box->expand_flags & main.fill ? main.fill
                                                     : 0;
    int count = share_flag ? zan_layout_count(box, share_flag) : 0;
    // Integer division drops the remainder: 95 free pixels over two expanding children give 47
    // each, leaving 1 pixel unassigned.
    int share = count ? zan_layout_free(box, main) / count : 0;
    // In the cross direction every child is offered the box's inner size, between its margins.
    int across = zan_layout_bound(box->*cross.current - 2LL * cross.margin(box));
    for (ZanElement *child = box->first_child; child; child = child->next_sibling) {
        int offer[2];
        offer[main.index] = child->*main.natural + (child->expand_flags & share_flag ? share : 0);
        offer[cross.index] = across;
        zan_layout_current(child, offer[0], offer[1]);
    }
}

// The child is offered the frame size minus the border and title. The frame then follows the
// child's result plus border and title when it expands in shrink mode, keeps its natural size when
// it does not, and outside shrink mode is at least natural.
static void zan_current_frame(ZanElement *frame, int width, int height) {
    int title = zan_frame_title_height(frame);
    int child_w = 0, child_h = 0;
    if (ZanElement *child = frame->first_child) {
        zan_layout_current(child, width - 4, height - 4 - title);
        child_w = child->current_w;
        child_h = child->current_h;
    }
    if (zan_layout_shrink) {
        frame->current_w = zan_has_bits(frame, zan_axis_h) ? child_w + 4 : frame->natural_w;
        frame->current_h = zan_has_bits(frame, zan_axis_v) ? child_h + 4 + title : frame->natural_h;
    } else {
        frame->current_w = std::max(frame->natural_w, child_w + 4);
        frame->current_h = std::max(frame->natural_h, child_h + 4 + title);
    }
}

// A dialog takes the offered size, at least its natural size unless shrinking, and passes its own
// size to its child. A zbox offers every child its full current size, and a radio adopts its
// child's size, or 0 without a child. Leaf kinds go to zan_base_setcurrentsize, and any other kind
// is left unchanged.
void zan_layout_current(ZanElement *element, int width, int height) {
    if (element->control_class) {
        zan_method_setcurrentsize(element, width, height);
        return;
    }
    const char *type = element->type_name;
    ZanElement *child = element->first_child;
    if (type == zan_type_dialog) {
        element->current_w = zan_layout_shrink ? width : std::max(element->natural_w, width);
        element->current_h = zan_layout_shrink ? height : std::max(element->natural_h, height);
        if (child) zan_layout_current(child, element->current_w, element->current_h);
    } else if (type == zan_type_hbox || type == zan_type_vbox || type == zan_type_zbox) {
        zan_current_box_own(element, width, height);
        if (type == zan_type_hbox) zan_current_box_children(element, zan_axis_h, zan_axis_v);
        if (type == zan_type_vbox) zan_current_box_children(element, zan_axis_v, zan_axis_h);
        if (type == zan_type_zbox)
            for (; child; child = child->next_sibling)
                zan_layout_current(child, element->current_w, element->current_h);
    } else if (type == zan_type_frame) {
        zan_current_frame(element, width, height);
    } else if (type == zan_type_radio) {
        element->current_w = element->current_h = 0;
        if (child) {
            zan_layout_current(child, width, height);
            element->current_w = child->current_w;
            element->current_h = child->current_h;
        }
    } else if (type == zan_type_button || type == zan_type_canvas || type == zan_type_fill ||
               type == zan_type_label || type == zan_type_list || type == zan_type_multiline ||
               type == zan_type_text || type == zan_type_toggle) {
        zan_base_setcurrentsize(element, width, height);
    }
}

// 0 start, 1 centre, 2 end of the cross direction of a box.
static int zan_box_alignment(ZanElement *box, const char *end, const char *end_alias) {
    // ACENTER and the two given end names are matched through zan_text_is; any other value, or
    // none, aligns to the start.
    const char *alignment = zan_attr_get(box, "ALIGNMENT");
    if (zan_text_is(alignment, "ACENTER")) return 1;
    if (zan_text_is(alignment, end) || zan_text_is(alignment, end_alias)) return 2;
    return 0;
}

static void zan_position_box(ZanElement *box, const ZanAxis &main, const ZanAxis &cross,
                             int alignment) {
    int origin[2] = {box->pos_x, box->pos_y};
    // Children are laid out along the main direction from the origin plus margin, each one gap
    // after the previous child's current size; for example a vbox at y 0 with margin 3, gap 4 and
    // children 20 and 30 high places them at y 3 and 27.
    long long run = (long long)origin[main.index] + main.margin(box);
    int gap = zan_layout_gap(box);
    for (ZanElement *child = box->first_child; child; child = child->next_sibling) {
        // Room is the cross space left beside the child inside both margins; a box 100 wide with
        // margin 3 and a child 60 wide gives 34, so centring puts the child at 3+17 = 20.
        int room = box->*cross.current - child->*cross.current - 2 * cross.margin(box);
        int at[2];
        at[main.index] = zan_layout_bound(run);
        at[cross.index] = zan_layout_bound((long long)origin[cross.index] + cross.margin(box) +
                                           (alignment == 0   ? 0
                                            : alignment == 1 ? room / 2
                                                             : room));
        zan_layout_position(child, at[0], at[1]);
        run += child->*main.current + gap;
    }
}

static void zan_position_zbox(ZanElement *box) {
    static const struct {
        const char *name;
        int dx, dy; // 0 start, 1 centre, 2 end
    } placements[] = {{"NORTH", 1, 0}, {"ATOP", 1, 0},  {"SOUTH", 1, 2}, {"ABOTTOM", 1, 2},
                      {"WEST", 0, 1},  {"ALEFT", 0, 1}, {"EAST", 2, 1},  {"ARIGHT", 2, 1},
                      {"NE", 2, 0},    {"SE", 2, 2},    {"NW", 0, 0},    {"SW", 0, 2}};
    // dx and dy are 0 start, 1 centre, 2 end; an alignment matching no entry, or none, centres in
    // both directions. No margins are applied, so "NE" puts a child at x plus (box width minus
    // child width), y.
    const char *alignment = zan_attr_get(box, "ALIGNMENT");
    int dx = 1, dy = 1;
    for (const auto &placement : placements)
        if (zan_text_is(alignment, placement.name)) {
            dx = placement.dx;
            dy = placement.dy;
            break;
        }
    auto offset = [](int where, int room) { return where == 0 ? 0 : where == 1 ? room / 2 : room; };
    for (ZanElement *child = box->first_child; child; child = child->next_sibling)
        zan_layout_position(child, box->pos_x + offset(dx, box->current_w - child->current_w),
                            box->pos_y + offset(dy, box->current_h - child->current_h));
}

void zan_layout_position(ZanElement *element, int x, int y) {
    // The position is stored before any delegation, so elements with a control class record it
    // too. Kinds with no children to place only record it.
    element->pos_x = x;
    element->pos_y = y;
    if (element->control_class) {
        zan_method_setposition(element, x, y);
        return;
    }
    const char *type = element->type_name;
    ZanElement *child = element->first_child;
    if (type == zan_type_dialog || type == zan_type_radio) {
        if (child) zan_layout_position(child, x, y);
    } else if (type == zan_type_frame) {
        // The child sits inside the 2-pixel border and below the title, matching the size taken
        // off in zan_current_frame.
        if (child) zan_layout_position(child, x + 2, y + 2 + zan_frame_title_height(element));
    } else if (type == zan_type_hbox) {
        zan_position_box(element, zan_axis_h, zan_axis_v,
                         zan_box_alignment(element, "SOUTH", "ABOTTOM"));
    } else if (type == zan_type_vbox) {
        zan_position_box(element, zan_axis_v, zan_axis_h,
                         zan_box_alignment(element, "EAST", "ARIGHT"));
    } else if (type == zan_type_zbox) {
        zan_position_zbox(element);
    }
}

// Returns 1 only for a null element. Any other kind is re-measured and re-laid at its present size
// and position, with shrink left as it is. A dialog is offered its natural size in the directions
// its size text gives and 0 in the others; without SHRINK it cannot go below natural, so it ends
// at its natural size either way. Shrink is reset before positioning from 0, 0.
int zan_layout_refresh(ZanElement *element) {
    if (!element) return 1;
    if (element->type_name != zan_type_dialog) {
        int width = element->current_w, height = element->current_h;
        int x = element->pos_x, y = element->pos_y;
        zan_layout_natural(element);
        zan_layout_current(element, width, height);
        zan_layout_position(element, x, y);
        return 0;
    }
    zan_layout_natural(element);
    int width, height;
    int given = zan_user_size_get(element, &width, &height);
    zan_layout_shrink = zan_text_is(zan_attr_get(element, "SHRINK"), "YES");
    zan_layout_current(element, given & 1 ? element->natural_w : 0,
                       given & 2 ? element->natural_h : 0);
    zan_layout_shrink = 0;
    zan_layout_position(element, 0, 0);
    return 0;
}
