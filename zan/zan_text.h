// Small text helpers shared by the core's modules and the driver.
#pragma once

#include <stddef.h>

// The text exists and equals word exactly.
bool zan_text_is(const char *text, const char *word);
// Copies at most size - 1 characters of text, lower-cased, into out (size > 0) and terminates it.
void zan_text_lower(const char *text, char *out, size_t size);
