#include "kel/kel_memory.h"

#include <limits.h>
#include <stdlib.h>

#include "kel/kel_call.h"
#include "kel/kel_state.h"

// Requests this large are refused before the allocator sees them.
constexpr size_t KEL_BLOCK_LIMIT = 0xFFFFFFFD;

void *kel_memory_resize(KelState *state, void *block, size_t size) {
    if (size == 0) {
        free(block);
        return nullptr;
    }
    if (size >= KEL_BLOCK_LIMIT) {
        if (!state) return nullptr;
        kel_error_raise(state, "memory allocation error: block too big");
    }
    void *resized = realloc(block, size);
    if (!resized && state) kel_run_abort(state, KEL_STATUS_MEMORY);
    return resized;
}

int kel_capacity_round(int count) {
    long long capacity = 4;
    while (capacity <= count) capacity <<= 1;
    // Beyond the int range the callers' own limits refuse the size.
    return capacity > INT_MAX ? INT_MAX : static_cast<int>(capacity);
}

void *kel_array_grow(KelState *state, void *array, int count, int increment, size_t element_size,
                     const char *overflow_message, int limit) {
    unsigned c = static_cast<unsigned>(count);
    if (c >= static_cast<unsigned>(limit - increment)) kel_error_raise(state, overflow_message);
    unsigned m = c + static_cast<unsigned>(increment);
    if (c == 0 || (m >= 4 && (m ^ c) > c)) {
        size_t capacity = static_cast<size_t>(kel_capacity_round(static_cast<int>(m)));
        array = kel_memory_resize(state, array, element_size * capacity);
    }
    return array;
}

char *kel_buffer_reserve(KelState *state, size_t size) {
    if (state->buffer_size < size) {
        state->buffer = static_cast<char *>(kel_memory_resize(state, state->buffer, size));
        state->bytes_in_use += size - state->buffer_size;
        state->buffer_size = size;
    }
    return state->buffer;
}
