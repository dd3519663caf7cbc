// The tree's keys, mouse presses and the small editor that renames the current node.
#include "zan/controls/zan_tree.h"

#include "zan/win/zan_win.h"
#include "zan/controls/zan_ctl_class.h"
#include "zan/zan_attr.h"
#include "zan/zan_attr_list.h"
#include "zan/zan_element.h"

#include <string.h>

namespace {

int zan_tree_current_id(ZanTreeData *data) {
    return zan_tree_node_id(data->first, data->current);
}

void zan_tree_execute_leaf(ZanElement *element, ZanTreeData *data) {
    zan_ctl_call<ZanTreeIdFn>(element, "EXECUTELEAF_CB", zan_tree_current_id(data));
}

// The name passed is the tree's NAME attribute, which without an id addresses the current node.
void zan_tree_rename_call(ZanElement *element, ZanTreeData *data) {
    zan_ctl_call<ZanTreeTextFn>(element, "RENAMENODE_CB", zan_tree_current_id(data),
                                zan_attr_get(element, "NAME"));
}

// ---- Keys -----------------------------------------------------------------------------------

enum ZanTreeKeyMode { ZAN_TREE_PLAIN, ZAN_TREE_SHIFTED, ZAN_TREE_CTRLED, ZAN_TREE_CTRL_ALWAYS };

// A key with move set becomes that VALUE keyword; mode picks the marking flag it raises first.
struct ZanTreeKey {
    const char *name;
    const char *move; // NULL: the key's own handling
    ZanTreeKeyMode mode;
};

// Shift and Ctrl variants leave the range anchor where it is; K_cHOME raises the Ctrl flag even
// when CTRL is NO. The four keys without a keyword are handled by name in zan_tree_key_handle.
const ZanTreeKey zan_tree_keys[] = {
    {"K_HOME", "ROOT", ZAN_TREE_PLAIN},        {"K_UP", "PREVIOUS", ZAN_TREE_PLAIN},
    {"K_PGUP", "PGUP", ZAN_TREE_PLAIN},        {"K_END", "LAST", ZAN_TREE_PLAIN},
    {"K_DOWN", "NEXT", ZAN_TREE_PLAIN},        {"K_PGDN", "PGDN", ZAN_TREE_PLAIN},
    {"K_sHOME", "ROOT", ZAN_TREE_SHIFTED},     {"K_sUP", "PREVIOUS", ZAN_TREE_SHIFTED},
    {"K_sPGUP", "PGUP", ZAN_TREE_SHIFTED},     {"K_sEND", "LAST", ZAN_TREE_SHIFTED},
    {"K_sDOWN", "NEXT", ZAN_TREE_SHIFTED},     {"K_sPGDN", "PGDN", ZAN_TREE_SHIFTED},
    {"K_cUP", "PREVIOUS", ZAN_TREE_CTRLED},    {"K_cPGUP", "PGUP", ZAN_TREE_CTRLED},
    {"K_cEND", "LAST", ZAN_TREE_CTRLED},       {"K_cDOWN", "NEXT", ZAN_TREE_CTRLED},
    {"K_cPGDN", "PGDN", ZAN_TREE_CTRLED},      {"K_cHOME", "ROOT", ZAN_TREE_CTRL_ALWAYS},
    {"K_CR", nullptr, ZAN_TREE_PLAIN},         {"K_LEFT", nullptr, ZAN_TREE_PLAIN},
    {"K_RIGHT", nullptr, ZAN_TREE_PLAIN},      {"K_cSP", nullptr, ZAN_TREE_PLAIN},
};
constexpr int zan_tree_key_count = sizeof zan_tree_keys / sizeof *zan_tree_keys;

const ZanTreeKey *zan_tree_key_find(int code) {
    // The key names are turned into codes once, on the first lookup; the first entry with a
    // matching code wins.
    static int codes[zan_tree_key_count];
    static bool known;
    if (!known) {
        for (int i = 0; i < zan_tree_key_count; i++) codes[i] = zan_key_code(zan_tree_keys[i].name);
        known = true;
    }
    for (int i = 0; i < zan_tree_key_count; i++)
        if (codes[i] == code) return &zan_tree_keys[i];
    return nullptr;
}

void zan_tree_move(ZanElement *element, ZanTreeData *data, const char *keyword) {
    zan_tree_value_set(element, keyword, 1);
    // Only a plain move carries the range anchor along with the cursor.
    if (!zan_tree_ctrl_mode && !zan_tree_shift_mode) data->starting = data->current;
    zan_tree_repaint(element);
}

void zan_tree_key_handle(ZanElement *element, ZanTreeData *data, const ZanTreeKey &key) {
    if (key.move) {
        if (key.mode == ZAN_TREE_SHIFTED) {
            // A shifted key does nothing at all, not even a plain move, while SHIFT is NO; Ctrl
            // keys behave the same under CTRL.
            if (zan_text_is(zan_attr_get(element, "SHIFT"), "NO")) return;
            zan_tree_shift_mode = 1;
        } else if (key.mode == ZAN_TREE_CTRLED) {
            if (zan_text_is(zan_attr_get(element, "CTRL"), "NO")) return;
            zan_tree_ctrl_mode = 1;
        } else if (key.mode == ZAN_TREE_CTRL_ALWAYS) {
            zan_tree_ctrl_mode = 1;
        }
        zan_tree_move(element, data, key.move);
        return;
    }
    ZanTreeNode *current = data->current;
    if (strcmp(key.name, "K_CR") == 0) {
        if (current->kind == ZAN_TREE_LEAF) {
            zan_tree_execute_leaf(element, data);
            return;
        }
        zan_tree_state_set(element, data, current,
                           current->state == ZAN_TREE_EXPANDED ? "COLLAPSED" : "EXPANDED");
        zan_tree_repaint(element);
    } else if (strcmp(key.name, "K_LEFT") == 0 || strcmp(key.name, "K_RIGHT") == 0) {
        // Left collapses and Right expands the current node; zan_tree_state_set and the branch
        // callbacks decide whether it happens.
        zan_tree_state_set(element, data, current,
                           strcmp(key.name, "K_LEFT") == 0 ? "COLLAPSED" : "EXPANDED");
        zan_tree_repaint(element);
    } else if (zan_text_is(zan_attr_get(element, "CTRL"), "NO")) { // K_cSP
        zan_tree_rename_call(element, data);
    } else {
        zan_tree_ctrl_mode = 1;
        zan_tree_value_set(element, "INVERT", 1);
        data->starting = data->current;
        zan_tree_repaint(element);
    }
}

// ---- Mouse ----------------------------------------------------------------------------------

// A press in window coordinates, against boxes in unscrolled layout coordinates (y upward).
struct ZanTreePress {
    float mx; // the mouse x less the left origin
    int y;    // upward, scrolled, as the boxes count
    float x0, sy; // the left origin and the vertical scroll offset
    // Both ends are inclusive, so a 16-wide box answers to 17 columns.
    bool hits(int bx, int by, int w, int h) const {
        return bx <= mx && mx <= bx + w && by <= y && y <= by + h;
    }
};

ZanTreePress zan_tree_press(ZanElement *element, ZanTreeData *data, int mx, int my) {
    float x0, y0, sy;
    zan_tree_origin_get(element, data, &x0, &y0, &sy);
    // The window's y runs downward; flipping it against height_1 and removing the scroll offset sy
    // puts the press among the unscrolled rows zan_tree_walk lays out.
    return {(float)mx - x0, data->height_1 - (int)((float)my + sy) + 1, x0, sy};
}

// Where a node is laid out in the walk of the hit tests.
struct ZanTreeRow {
    ZanTreeNode *node;
    int id, lx, ly, tw;
};

// Visits the visible nodes with their rows until the visitor answers true; the row it answered
// for, node NULL when none did. Hidden nodes are not hit: one would lie at the row of the
// visible node above it and take a click meant for that row's right.
template <class Visit>
ZanTreeRow zan_tree_walk(ZanTreeData *data, Visit visit) {
    // ly starts at height_1 and drops 18 per visible row; id counts every node, hidden ones too,
    // so it is the node's position in the list from 0.
    ZanTreeRow row = {nullptr, 0, 0, data->height_1, 0};
    for (ZanTreeNode *node = data->first; node; node = node->next, row.id++) {
        if (!node->visible) continue;
        row.ly -= 18;
        row.node = node;
        row.lx = 20 * node->depth + 2;
        row.tw = 0;
        if (node->name) {
            int th;
            // Extents depend on the active canvas's font, which zan_tree_button makes the tree's
            // own before any walk.
            gv_text_extent_get(node->name, &row.tw, &th);
        }
        if (visit(row)) return row;
    }
    row.node = nullptr;
    return row;
}

bool zan_tree_image_hit(const ZanTreePress &press, const ZanTreeRow &row) {
    return press.hits(row.lx, row.ly, 16, 16);
}

bool zan_tree_box_hit(const ZanTreePress &press, const ZanTreeRow &row, ZanTreeData *data) {
    // The root has no box, as in the drawing; the box is the 9 x 9 square drawn at x - 17, y + 3.
    return row.node->kind == ZAN_TREE_BRANCH && row.node != data->first &&
           press.hits(row.lx - 17, row.ly + 3, 9, 9);
}

bool zan_tree_name_hit(const ZanTreePress &press, const ZanTreeRow &row) {
    // The name box starts 16 past the image's left and spans the text width plus 10.
    return row.node->name && press.hits(row.lx + 16, row.ly - 1, row.tw + 10, 16);
}

// The id of the first node whose image, expander box or name the press hits; -1 for none.
int zan_tree_pick(ZanTreeData *data, const ZanTreePress &press) {
    ZanTreeRow row = zan_tree_walk(data, [&](const ZanTreeRow &r) {
        return zan_tree_image_hit(press, r) || zan_tree_box_hit(press, r, data) ||
               zan_tree_name_hit(press, r);
    });
    return row.node ? row.id : -1;
}

void zan_tree_editor_open(ZanElement *element, ZanTreeData *data, const ZanTreePress &press,
                          const ZanTreeRow &row);

// A branch's image or expander box: true when it asked for a collapse or an expansion (the
// branch callbacks may have refused it).
bool zan_tree_branch_click(ZanElement *element, ZanTreeData *data, const ZanTreePress &press,
                           const ZanTreeRow &row, bool doubled, bool *hit) {
    // An image hit counts even without a toggle, so a single click on a branch image still makes
    // it current.
    bool image = zan_tree_image_hit(press, row);
    *hit |= image;
    if (!zan_tree_box_hit(press, row, data) && !(doubled && image)) return false;
    // After a collapse the cursor steps back with PREVIOUS until it is on a visible node again.
    if (row.node->state == ZAN_TREE_EXPANDED) {
        zan_tree_state_set(element, data, row.node, "COLLAPSED");
        while (!data->current->visible) zan_tree_value_set(element, "PREVIOUS", 1);
    } else {
        zan_tree_state_set(element, data, row.node, "EXPANDED");
    }
    // True even when a callback refused, which still ends the walk without touching marks.
    return true;
}

void zan_tree_click(ZanElement *element, ZanTreeData *data, const ZanTreePress &press,
                    bool doubled) {
    // The walk stops at the first visible node hit; a single hit makes that node current before
    // the marking below.
    bool toggled = false;
    ZanTreeRow ended = zan_tree_walk(data, [&](const ZanTreeRow &row) {
        ZanTreeNode *node = row.node;
        bool hit = false;
        if (node->kind == ZAN_TREE_LEAF && zan_tree_image_hit(press, row)) {
            hit = true;
            if (doubled) {
                zan_tree_execute_leaf(element, data);
                return true;
            }
        }
        if (node->kind == ZAN_TREE_BRANCH &&
            zan_tree_branch_click(element, data, press, row, doubled, &hit))
            return toggled = true;
        if (zan_tree_name_hit(press, row)) {
            hit = true;
            if (doubled) {
                // SHOWEDIT opens the editor when it reads as a nonzero number or as YES or ON. The
                // editor is modal, so RENAMENODE_CB runs after it closes, with the NAME the editor
                // may have stored.
                int showedit = zan_attr_int_get(element, "SHOWEDIT");
                const char *text = zan_attr_get(element, "SHOWEDIT");
                if (showedit != 0 || zan_text_is(text, "YES") || zan_text_is(text, "ON"))
                    zan_tree_editor_open(element, data, press, row);
                zan_tree_rename_call(element, data);
                return true;
            }
        }
        if (hit) data->current = node;
        return hit;
    });
    // A toggle only repaints; marks and the anchor stay as they were.
    if (toggled) {
        zan_tree_repaint(element);
        return;
    }
    // Without Ctrl or Shift every mark is cleared first, even by a click on empty space.
    if (!zan_tree_ctrl_mode && !zan_tree_shift_mode) zan_tree_value_set(element, "CLEARALL", 1);
    if (ended.node) {
        // With Ctrl the hit node's mark is inverted; otherwise it is marked only when unmarked and
        // SELECTION_CB allows status 1. Shift then marks the range from the anchor; any other
        // click makes the hit node the new anchor.
        if (zan_tree_ctrl_mode) {
            zan_tree_value_set(element, "INVERT", 1);
        } else if (!data->current->marked &&
                   zan_tree_selection_allowed(element, zan_tree_current_id(data), 1)) {
            data->current->marked = 1;
        }
        if (zan_tree_shift_mode)
            zan_tree_value_set(element, "BLOCK", 1);
        else
            data->starting = data->current;
    }
    zan_tree_repaint(element);
}

void zan_tree_right_click(ZanElement *element, ZanTreeData *data, const ZanTreePress &press,
                          const char *status) {
    int id = zan_tree_pick(data, press);
    // A right click on empty space reports the current node; it never moves the cursor or marks.
    if (id < 0) id = zan_tree_current_id(data);
    zan_ctl_call<ZanTreeTextFn>(element, "RIGHTCLICK_CB", id, status);
}

// ---- Renaming -------------------------------------------------------------------------------

// A borderless one-line editor over the node's name as it is drawn (scrolled), modal until
// Enter or Esc.
void zan_tree_editor_open(ZanElement *element, ZanTreeData *data, const ZanTreePress &press,
                          const ZanTreeRow &row) {
    // A fresh text element holds the current node's name in the tree's FONT, sized to the name
    // width plus 27 by one row.
    ZanElement *text = zan_text_new("zan_tree_text_cb");
    if (!text) return;
    zan_attr_store(text, "VALUE", zan_attr_get(element, "NAME"));
    if (const char *font = zan_attr_get(element, "FONT")) zan_attr_store(text, "FONT", font);
    zan_attr_list_set(text, "BORDER=NO, EXPAND=NO");
    zan_attr_format_store(text, "RASTERSIZE", "%dx%d", row.tw + 27, 18);
    ZanElement *dialog = zan_dialog_new(text);
    if (!dialog) {
        zan_element_destroy(text);
        return;
    }
    for (const char *name : {"MENUBOX", "MINBOX", "MAXBOX", "RESIZE", "BORDER"})
        zan_attr_set(dialog, name, "NO");
    // zan_tree_text_cb finds the tree again through this pointer in the dialog's environment.
    zan_env_set(dialog, "zan_tree", zan_pointer_value(element));
    zan_handle_set("zan_tree_dialog", zan_element_dialog_get(element));
    zan_attr_set(dialog, "PARENTDIALOG", "zan_tree_dialog");
    RECT window = {};
    GetWindowRect(static_cast<HWND>(zan_element_handle_get(element)), &window);
    // Screen position of the drawn name: x0 - 2 is the horizontal scroll shift, and y is flipped
    // back and scrolled; the first row (ly = height_1 - 18) with sy 0 puts the editor 1 pixel
    // below the window's top.
    zan_element_popup(dialog, window.left + row.lx + 16 + (int)(press.x0 - 2),
                      window.top + data->height_1 - row.ly - (int)press.sy - 17);
    zan_focus_set(element);
    // Made anew for every edit.
    zan_element_destroy(dialog);
}

} // namespace

int zan_tree_key(ZanElement *element, int code) {
    ZanTreeData *data = zan_tree_data(element);
    if (!data) return ZAN_CB_DEFAULT;
    GvCanvasHandle kept = gv_canvas_active_get();
    // An application handler named in ZAN_TREE_APP_K_ANY sees each key first: REFUSE, CLOSE and
    // PASS are returned as they are, and any other non-default answer replaces the key code.
    if (const char *name = zan_env_get(element, "ZAN_TREE_APP_K_ANY")) {
        if (ZanCallback f = zan_function_get(name)) {
            int result = zan_function_cast<int (*)(ZanElement *, int)>(f)(element, code);
            if (result == ZAN_CB_REFUSE || result == ZAN_CB_CLOSE || result == ZAN_CB_PASS)
                return result;
            if (result != ZAN_CB_DEFAULT) code = result;
        }
    }
    // The marking flags are global and belong to the last key or press, so each key starts with
    // them cleared.
    zan_tree_ctrl_mode = zan_tree_shift_mode = 0;
    if (const ZanTreeKey *key = zan_tree_key_find(code)) zan_tree_key_handle(element, data, *key);
    if (kept) gv_canvas_activate(kept);
    return ZAN_CB_REFUSE;
}

int zan_tree_button(ZanElement *element, int button, int pressed, int x, int y,
                    const char *status) {
    ZanTreeData *data = zan_tree_data(element);
    if (!data || !pressed || (button != '1' && button != '3')) return ZAN_CB_DEFAULT;
    GvCanvasHandle kept = gv_canvas_active_get();
    if (data->canvas) gv_canvas_activate(data->canvas);
    ZanTreePress press = zan_tree_press(element, data, x, y);
    if (!status) status = "";
    size_t length = strlen(status);
    if (button == '1') {
        // The status text holds S at position 0 for Shift, C at 1 for Ctrl and D at 5 for a double
        // click; the length checks keep short texts in bounds, and the tree's shift and ctrl
        // settings must allow the modes.
        zan_tree_shift_mode = data->shift && length > 0 && status[0] == 'S';
        zan_tree_ctrl_mode = data->ctrl && length > 1 && status[1] == 'C';
        zan_tree_click(element, data, press, length > 5 && status[5] == 'D');
    } else {
        zan_tree_right_click(element, data, press, status);
    }
    if (kept) gv_canvas_activate(kept);
    return ZAN_CB_DEFAULT;
}

int zan_tree_text_cb(ZanElement *text, int c, const char *after) {
    // Esc closes the editor without renaming; keys other than Enter go to the text as usual.
    if (c == 27) return ZAN_CB_CLOSE;
    if (c != 13) return ZAN_CB_DEFAULT;
    ZanElement *dialog = zan_element_dialog_get(text);
    // Enter stores the typed text as the tree's NAME, the current node's name, and redraws;
    // without a dialog or tree it only closes.
    auto *tree = zan_pointer_attr<ZanElement *>(dialog ? zan_env_get(dialog, "zan_tree") : nullptr);
    if (tree) {
        zan_attr_store(tree, "NAME", after);
        zan_attr_set(tree, "REDRAW", "YES");
    }
    return ZAN_CB_CLOSE;
}
