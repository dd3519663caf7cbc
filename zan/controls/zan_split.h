// The split box "sbox": a layout container holding one child with a 5-pixel bar on one of its
// sides ("DIRECTION" "NORTH", "SOUTH", "WEST" or "EAST", the default). Dragging the bar makes
// the box wider or taller, never smaller than its natural size, and lays the dialog out again.
// It is made of three elements: its own canvas, an hbox holding the child and a canvas for the
// bar, both inside the own canvas's window.
//
// Attributes: "COLOR" (the bar's), "RASTERSIZE" and "SIZE" (the box's size once mapped),
// "DIRECTION"; "EXPAND" and "SCROLLBAR" read "NO", "GAP" "0" and "MARGIN" "0x0".
#pragma once

struct ZanElement;

// The box's record, kept by pointer in the own element's attribute "sbox_internal_data"; the
// bar reaches it by inheritance.
struct ZanSboxData {
    ZanElement *bar;
    ZanElement *child_box;
    ZanElement *own;
    int width, height; // -1 until set by the user size or a layout
    int child_width, child_height;
    int child_x, child_y; // inside the box's window
    int natural_width, natural_height;
    int direction;      // ZanSboxDirection
    char *saved_cursor; // the bar's "CURSOR" before the resize cursor replaced it; owned
};

enum ZanSboxDirection {
    ZAN_SBOX_NORTH = 1,
    ZAN_SBOX_SOUTH = 2,
    ZAN_SBOX_WEST = 4,
    ZAN_SBOX_EAST = 8
};

// Registers the class "sbox" and the bar's callbacks (done by zan_controls_open).
void zan_sbox_class_open();
// A split box around the child; NULL without the class.
ZanElement *zan_sbox_new(ZanElement *child);
