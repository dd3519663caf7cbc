// The memory layer: the one allocation routine of the runtime, array growth and the scratch
// buffer. Callers charge and credit the state's bytes in use themselves.
#pragma once

#include <stddef.h>

struct KelState;

// Allocates (block NULL), resizes or frees (size 0) a block; state NULL only for the state record.
void *kel_memory_resize(KelState *state, void *block, size_t size);
// Raises "block too big" for a size kel_memory_resize would refuse, before any work for it.
void kel_block_size_check(KelState *state, size_t size);

// Room for count + increment elements; the capacity is implied by the count.
void *kel_array_grow(KelState *state, void *array, int count, int increment, size_t element_size,
                     const char *overflow_message, int limit);

int kel_capacity_round(int count);

// The scratch buffer is halved after a collection while it is larger than this.
constexpr size_t KEL_BUFFER_KEEP = 512;

char *kel_buffer_reserve(KelState *state, size_t size);

// Blocks of records that come and go in numbers (strings and boxes). From this size up a block
// gets one of eight sizes per doubling, and the collector keeps some of those it frees for the
// next requests of the same size: a program that makes and drops long texts reuses them instead
// of having the C library give the memory back to the system and take it again around every
// collection.
constexpr size_t KEL_BLOCK_LARGE = 4096;

// At most this many freed blocks are kept, for one collection, and no more bytes than
// kel_spare_bytes_limit.
enum { KEL_SPARE_SLOTS = 8 };

struct KelSpareBlocks {
    void *blocks[KEL_SPARE_SLOTS];
    size_t sizes[KEL_SPARE_SLOTS];
    int count;
    size_t bytes;
};

void *kel_block_new(KelState *state, size_t size);
void kel_block_free(KelState *state, void *block, size_t size);
// Twice the bytes in use, so a collection that frees the two or three long texts a join drops
// each time keeps them all. As the bytes in use climb to the threshold between collections, the
// bound reaches four times the bytes live after the last one.
size_t kel_spare_bytes_limit(const KelState *state);
// Gives kept blocks back to the C library until they hold at most limit bytes.
void kel_spare_blocks_trim(KelState *state, size_t limit);

template <typename T>
T *kel_array_grow(KelState *state, T *array, int count, int increment, const char *message,
                  int limit) {
    return static_cast<T *>(kel_array_grow(state, static_cast<void *>(array), count, increment,
                                           sizeof(T), message, limit));
}
