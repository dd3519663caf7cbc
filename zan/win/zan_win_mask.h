// Input masks of "text" elements on Windows: the MASK setter, the record that the edit
// procedure matches typed text against, and the MASK_CB calls.
#pragma once

struct ZanElement;
struct ZanMask;

// "__ZANWIN_TXTINFO__" of a masked text: the compiled MASK and the latest zan_mask_match result.
struct ZanWinTextInfo {
    ZanMask *mask;
    int match;
};

// The element's own record, NULL when it has no mask.
ZanWinTextInfo *zan_win_text_info(ZanElement *element);
// True for a NULL value, an element without a mask, or a value its mask accepts.
bool zan_win_mask_accepts(ZanElement *element, const char *value);
// MASK of "text", mapped or not: compiles the pattern and fits the current VALUE to it; a NULL
// or malformed pattern removes the mask.
void zan_win_mask_set(ZanElement *element, const char *name, const char *value);
// Calls MASK_CB (element, value) when it names a registered function.
void zan_win_mask_cb_call(ZanElement *element, int value);
// On the loss of the focus: MASK_CB (element, 1) when the text is an incomplete beginning.
void zan_win_mask_focus_lost(ZanElement *element);
