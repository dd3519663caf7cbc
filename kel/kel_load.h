// Loading a chunk from a file or a memory block into a function on the stack.
#pragma once

#include <stddef.h>

struct KelState;
struct KelStream;

int kel_file_load(KelState *state, const char *name);
int kel_buffer_load(KelState *state, const char *block, size_t size, const char *name);
int kel_chunk_load_protected(KelState *state, KelStream *stream, int precompiled);

// The short form of a chunk name used in messages.
void kel_source_label_format(char *out, const char *source, int size);
