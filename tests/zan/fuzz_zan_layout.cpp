// Fuzz target of the layout over the driver double: each input is an attribute list, given to
// every element of a dialog of boxes, a frame, a radio, a fill and controls, which is then laid
// out, and laid out again in place from a box (as a control does after a change).
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/zan/zan_driver_double.h"
#include "zan/zan.h"

namespace {

void list_give(ZanElement *element, const char *list) {
    zan_attr_list_set(element, list);
    for (ZanElement *child = element->first_child; child; child = child->next_sibling)
        list_give(child, list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool open = zan_double_core_open() == 0;
    if (!open) return 0;
    zan_double().record_setattrs = false;
    std::string list(reinterpret_cast<const char *>(data), size);
    list = list.substr(0, list.find('\0'));
    ZanElement *hbox = zan_hbox_new(zan_button_new("OK", nullptr), zan_label_new("a\nb"),
                                    zan_fill_new(), nullptr);
    ZanElement *zbox = zan_zbox_new(zan_canvas_new(nullptr), zan_text_new(nullptr), nullptr);
    ZanElement *radio = zan_radio_new(zan_vbox_new(zan_toggle_new("t", nullptr), nullptr));
    ZanElement *dialog = zan_dialog_new(
        zan_vbox_new(hbox, zan_frame_new(zbox), radio, zan_fill_new(), zan_list_new(nullptr), nullptr));
    list_give(dialog, list.c_str());
    zan_layout_refresh(dialog);
    zan_layout_refresh(hbox);
    zan_element_destroy(dialog);
    return 0;
}
