#include "kel/kel_memory.h"

#include <limits.h>
#include <sanitizer/asan_interface.h>
#include <stdlib.h>

#include "kel/kel_call.h"
#include "kel/kel_state.h"

// Requests this large are refused before the allocator sees them.
constexpr size_t KEL_BLOCK_LIMIT = 0xFFFFFFFD;

void kel_block_size_check(KelState *state, size_t size) {
    if (size >= KEL_BLOCK_LIMIT) kel_error_raise(state, "memory allocation error: block too big");
}

void *kel_memory_resize(KelState *state, void *block, size_t size) {
    if (size == 0) {
        free(block);
        return nullptr;
    }
    if (!state && size >= KEL_BLOCK_LIMIT) return nullptr;
    kel_block_size_check(state, size);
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

// Eight sizes per doubling waste at most an eighth of a block, and blocks whose sizes differ
// by a few bytes, as a text and the same text one piece longer, share one.
static size_t block_bytes(size_t size) {
    if (size < KEL_BLOCK_LARGE || size >= KEL_BLOCK_LIMIT) return size;
    size_t step = KEL_BLOCK_LARGE / 8;
    while (step * 16 <= size) step <<= 1;
    size_t rounded = (size + step - 1) & ~(step - 1);
    return rounded < KEL_BLOCK_LIMIT ? rounded : size;
}

// A kept block of the size, else a smaller one grown: a text that outgrows its size class then
// takes the blocks of the shorter texts before it instead of leaving them to go back.
void *kel_block_new(KelState *state, size_t size) {
    size_t bytes = block_bytes(size);
    KelSpareBlocks &spare = state->spare;
    int pick = -1;
    for (int i = 0; bytes >= KEL_BLOCK_LARGE && bytes < KEL_BLOCK_LIMIT && i < spare.count; ++i) {
        if (spare.sizes[i] == bytes) {
            pick = i;
            break;
        }
        if (spare.sizes[i] < bytes) pick = i;
    }
    if (pick < 0) return kel_memory_resize(state, nullptr, bytes);
    void *block = spare.blocks[pick];
    size_t kept = spare.sizes[pick];
    --spare.count;
    spare.blocks[pick] = spare.blocks[spare.count];
    spare.sizes[pick] = spare.sizes[spare.count];
    spare.bytes -= kept;
    ASAN_UNPOISON_MEMORY_REGION(block, kept);
    if (kept == bytes) return block;
    void *grown = realloc(block, bytes);
    if (!grown) {
        free(block);
        kel_run_abort(state, KEL_STATUS_MEMORY);
    }
    return grown;
}

void kel_block_free(KelState *state, void *block, size_t size) {
    size_t bytes = block_bytes(size);
    KelSpareBlocks &spare = state->spare;
    if (bytes < KEL_BLOCK_LARGE || spare.count == KEL_SPARE_SLOTS ||
        spare.bytes + bytes > kel_spare_bytes_limit(state)) {
        kel_memory_resize(state, block, 0);
        return;
    }
    // A kept block is still a freed record: the sanitizer reports reads through stale pointers.
    ASAN_POISON_MEMORY_REGION(block, bytes);
    spare.blocks[spare.count] = block;
    spare.sizes[spare.count] = bytes;
    ++spare.count;
    spare.bytes += bytes;
}

size_t kel_spare_bytes_limit(const KelState *state) {
    return 2 * state->bytes_in_use;
}

void kel_spare_blocks_trim(KelState *state, size_t limit) {
    KelSpareBlocks &spare = state->spare;
    while (spare.bytes > limit) {
        --spare.count;
        ASAN_UNPOISON_MEMORY_REGION(spare.blocks[spare.count], spare.sizes[spare.count]);
        kel_memory_resize(state, spare.blocks[spare.count], 0);
        spare.bytes -= spare.sizes[spare.count];
    }
}
