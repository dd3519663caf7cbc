// Small text helpers shared by the core's modules.
#pragma once

#include <stddef.h>

// Copies at most size - 1 characters of text, lower-cased, into out (size > 0) and terminates it.
void zan_text_lower(const char *text, char *out, size_t size);
