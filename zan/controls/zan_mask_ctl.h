// Input masks of one-line text elements on the mask pattern engine (zan_pattern.h): keys whose
// new text is neither acceptable nor an unfinished beginning of an acceptable text (or out of an
// integer or float range) are swallowed, forced characters can be filled in, and the value can
// be checked and read. Independent of the toolkit's own "MASK" attribute.
#pragma once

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
