// Operations on values shared by the native interface and the interpreter: conversions, raw
// equality, indexing, globals, order and concatenation, with their tag-method fallbacks.
#pragma once

#include "kel/kel_object.h"

int kel_value_equal_raw(const KelValue *a, const KelValue *b);
int kel_text_to_number(const char *text, double *out);
int kel_value_numeric_convert(KelValue *slot);
// Writes a number as text, as "%.16g" does, unterminated; returns its length.
constexpr size_t KEL_NUMBER_TEXT_SIZE = 32;
size_t kel_number_text(double number, char *text);
int kel_value_text_convert(KelState *state, KelValue *slot);
const KelValue *kel_value_index(KelState *state, const KelValue *object);
void kel_value_index_store(KelState *state, const KelValue *object, const KelValue *key);
const KelValue *kel_global_load(KelState *state, KelString *name);
void kel_global_store(KelState *state, KelString *name);
int kel_value_less(KelState *state, const KelValue *a, const KelValue *b, KelValue *scratch_top);
int kel_binary_method_call(KelState *state, KelValue *top, int event);
void kel_arith_fallback(KelState *state, KelValue *top, int event);
int kel_text_order(const KelString *a, const KelString *b);
void kel_stack_texts_join(KelState *state, int count, KelValue *top);
