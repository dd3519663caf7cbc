/*
 * Keeps the input mask of a text element as a heap record, stored as a pointer attribute under
 * __ZANWIN_TXTINFO__. zan_win_mask_set compiles MASK, fits the current VALUE to it and stores the
 * record. zan_win_mask_accepts and zan_win_mask_focus_lost read that record; the latter calls
 * MASK_CB when the text remains an incomplete match.
 */
#include "zan/win/zan_win_mask.h"

#include "zan/win/zan_win_proc.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_dict.h"
#include "zan/zan_element.h"
#include "zan/zan_mask.h"

#include <string>

static const char zan_win_text_info_name[] = "__ZANWIN_TXTINFO__";

ZanWinTextInfo *zan_win_text_info(ZanElement *element) {
    if (!element) return nullptr;
    return static_cast<ZanWinTextInfo *>(zan_dict_get(element->attributes, zan_win_text_info_name));
}

bool zan_win_mask_accepts(ZanElement *element, const char *value) {
    ZanWinTextInfo *info = zan_win_text_info(element);
    return !value || !info || zan_mask_match(info->mask, value, nullptr) != ZAN_MASK_NONE;
}

void zan_win_mask_set(ZanElement *element, const char *, const char *value) {
    // Only the single-line type is handled; a multiline element keeps no mask.
    if (element->type_name != zan_type_text) return;
    ZanWinTextInfo *info = zan_win_text_info(element);
    // Out of the dictionary while VALUE is fitted, so that the VALUE setter shows any text.
    zan_env_set(element, zan_win_text_info_name, nullptr);
    ZanMask *mask = zan_mask_compile(value);
    // The old compiled mask is freed. When the new pattern fails to compile, the record itself is
    // deleted, leaving the element unmasked.
    if (info) zan_mask_free(info->mask);
    if (!mask) {
        delete info;
        return;
    }
    if (!info) info = new ZanWinTextInfo{};
    info->mask = mask;
    const char *current = zan_attr_get(element, "VALUE");
    std::string text = current ? current : "";
    std::string forced;
    info->match = zan_mask_match(mask, text.c_str(), &forced);
    // Text the mask rejects is replaced by the forced text of an empty match; forced characters
    // after an accepted text are appended to it.
    if (info->match == ZAN_MASK_NONE) {
        info->match = zan_mask_match(mask, "", &forced);
        zan_attr_store(element, "VALUE", forced.c_str());
    } else if (!forced.empty()) {
        zan_attr_store(element, "VALUE", (text + forced).c_str());
    }
    zan_env_set(element, zan_win_text_info_name, zan_pointer_value(info));
}

void zan_win_mask_cb_call(ZanElement *element, int value) {
    zan_win_cb_call(element, "MASK_CB", value);
}

void zan_win_mask_focus_lost(ZanElement *element) {
    ZanWinTextInfo *info = zan_win_text_info(element);
    if (!info) return;
    // An incomplete result is kept as it is; any other is recomputed from the current VALUE.
    if (info->match != ZAN_MASK_INCOMPLETE) {
        const char *value = zan_attr_get(element, "VALUE");
        info->match = zan_mask_match(info->mask, value ? value : "", nullptr);
    }
    if (info->match == ZAN_MASK_INCOMPLETE) zan_win_mask_cb_call(element, 1);
}
