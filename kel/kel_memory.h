// The memory layer: the one allocation routine of the runtime, array growth and the scratch
// buffer. Callers charge and credit the state's bytes in use themselves.
#pragma once

#include <stddef.h>

struct KelState;

// Allocates (block NULL), resizes or frees (size 0) a block; state NULL only for the state record.
void *kel_memory_resize(KelState *state, void *block, size_t size);

// Room for count + increment elements; the capacity is implied by the count.
void *kel_array_grow(KelState *state, void *array, int count, int increment, size_t element_size,
                     const char *overflow_message, int limit);

int kel_capacity_round(int count);

// The scratch buffer is halved after a collection while it is larger than this.
constexpr size_t KEL_BUFFER_KEEP = 512;

char *kel_buffer_reserve(KelState *state, size_t size);

template <typename T>
T *kel_array_grow(KelState *state, T *array, int count, int increment, const char *message,
                  int limit) {
    return static_cast<T *>(kel_array_grow(state, static_cast<void *>(array), count, increment,
                                           sizeof(T), message, limit));
}
