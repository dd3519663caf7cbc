/*
 * Provides an exact comparison that accepts a NULL text, and a bounded lower-casing copy.
 */
#include "zan/zan_text.h"

#include <ctype.h>
#include <string.h>

bool zan_text_is(const char *text, const char *word) {
    return text && strcmp(text, word) == 0;
}

void zan_text_lower(const char *text, char *out, size_t size) {
    size_t i = 0;
    for (; text[i] && i + 1 < size; i++) out[i] = (char)tolower((unsigned char)text[i]);
    out[i] = '\0';
}
