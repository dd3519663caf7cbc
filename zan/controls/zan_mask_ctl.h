// Input masks of one-line text elements on the mask pattern engine (zan_pattern.h): keys whose
// new text is neither acceptable nor an unfinished beginning of an acceptable text (or out of an
// integer or float range) are swallowed, forced characters can be filled in, and the value can
// be checked and read. Independent of the toolkit's own "MASK" attribute.
#pragma once

#include "zan/zan_registry.h"

#include <functional>

struct ZanElement;

// Registers the key callback "zanmaskACTION" (done by zan_controls_open).
void zan_mask_open();

// Each gives 1, or 0 when the pattern does not compile (nothing is changed). The pattern text is
// kept by pointer; the element's previous "ACTION" is still called after every accepted key.
int zan_mask_set(ZanElement *element, const char *pattern, int autofill, int caseless);
int zan_mask_int_set(ZanElement *element, int autofill, int minimum, int maximum);
int zan_mask_float_set(ZanElement *element, int autofill, float minimum, float maximum);

// 1 when there is no mask or no value, or when the whole value is acceptable and in range.
int zan_mask_check(ZanElement *element);
// The value (null when absent) and the check's result.
int zan_mask_value_get(ZanElement *element, const char **value);
// 1 and the number when the value is present and acceptable, else 0 and 0.
int zan_mask_double_get(ZanElement *element, double *number);
int zan_mask_float_get(ZanElement *element, float *number);
int zan_mask_int_get(ZanElement *element, int *number);

// Numbers as the masks read them: leading blanks, a sign, digits (and for floats a fraction and
// an exponent); 0 when unreadable; out-of-range values are held at the type's limits.
int zan_mask_int_read(const char *text);
double zan_mask_double_read(const char *text);

// Shared with the masks of matrix cells (zan_matrix_mask.h), whose attributes carry the cell's
// "%d:%d" after their names: suffix ("" for a text element).
//
// Installs the mask when the pattern compiles (1; else 0 and nothing changes): the function
// named by the element's action_attribute becomes the previous ACTION (unless it is the mask's
// own), "ACTION" names callback_name, and the mask's attributes are set.
int zan_mask_install(ZanElement *element, const char *suffix, const char *pattern, int autofill,
                     int caseless, const char *action_attribute, const char *callback_name);
int zan_mask_int_install(ZanElement *element, const char *suffix, int autofill, int minimum,
                         int maximum, const char *action_attribute, const char *callback_name);
int zan_mask_float_install(ZanElement *element, const char *suffix, int autofill, float minimum,
                           float maximum, const char *action_attribute,
                           const char *callback_name);
// The key check of a new text (old_text: the element's "VALUE" is the text before the key):
// -1 swallows the key; else what call_previous answers for the previous ACTION and the checked
// text (-2 without one), after which "zanmaskMATCH_CB" hears of a completed match.
int zan_mask_key_run(ZanElement *element, const char *suffix, int key, const char *new_text,
                     int old_text,
                     const std::function<int(ZanCallback, const char *)> &call_previous);
// 1 when there is no mask or no value, or when the value is acceptable and in range.
int zan_mask_value_check(ZanElement *element, const char *suffix, const char *value);
// The value when it is not empty and acceptable, else null.
const char *zan_mask_typed_value(ZanElement *element, const char *suffix, const char *value);
