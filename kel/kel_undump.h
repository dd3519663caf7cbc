// The precompiled-chunk format read by kel_chunk_image_load (kel_compiler.h): what its header
// holds. Nothing in the runtime writes chunks.
#pragma once

// The first byte of a precompiled chunk.
constexpr int KEL_CHUNK_ESCAPE = 27;
constexpr char KEL_CHUNK_SIGNATURE[] = "Kel";
constexpr int KEL_CHUNK_VERSION = 0x40;
// The byte-order byte of a chunk in the loading machine's own order.
constexpr int KEL_CHUNK_OWN_ORDER = 1;
// Only its integer part is compared.
constexpr double KEL_CHUNK_TEST_NUMBER = 314159265.35897934;

// The size bytes of the header, in order, as messages name them.
struct KelChunkSize {
    const char *name;
    int value;
};
constexpr KelChunkSize kel_chunk_sizes[] = {
    {"sizeof(int)", 4}, {"sizeof(size_t)", 4}, {"sizeof(Instruction)", 4}, {"SIZE_INSTRUCTION", 32},
    {"SIZE_OP", 6},     {"SIZE_B", 9},         {"sizeof(Number)", 8}};
