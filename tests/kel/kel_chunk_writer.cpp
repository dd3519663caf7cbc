/*
 * Serializes a compiled function definition tree into the byte layout the chunk loader reads. The
 * chunk starts with a header: escape byte, signature, version, a byte-order flag, one byte per
 * entry of kel_chunk_sizes, and a test number. The main function follows, with its nested
 * functions written depth first inside it. ChunkWriter gathers every byte in out, and each
 * multi-byte field goes through field, so the one reversed flag sets the byte order of the whole
 * chunk. kel_chunk_write writes the header and then calls function once on the main definition,
 * which recurses into the nested ones.
 */
#include "tests/kel/kel_chunk_writer.h"

#include <string.h>

#include <algorithm>

#include "kel/kel_object.h"
#include "kel/kel_undump.h"

namespace {
struct ChunkWriter {
    std::string out;
    bool reversed;

    template <typename T>
    void field(T value) {
        char bytes[sizeof(T)];
        memcpy(bytes, &value, sizeof bytes);
        // The value's bytes are copied as they lie in memory and reversed only when the other byte
        // order is asked. Single bytes such as is_vararg are pushed directly because they have no
        // order.
        if (reversed) std::reverse(bytes, bytes + sizeof bytes);
        out.append(bytes, sizeof bytes);
    }

    void string(const KelString *s) {
        // The length counts the terminating zero and that many bytes are written, so an empty
        // string writes length 1 and one zero byte.
        field<uint32_t>(s->length + 1);
        out.append(kel_string_text(s), s->length + 1);
    }

    void function(const KelFunctionDef *p) {
        string(p->source);
        field<int32_t>(p->line_defined);
        field<int32_t>(p->parameter_count);
        out.push_back(static_cast<char>(p->is_vararg));
        field<int32_t>(p->max_stack);
        field<int32_t>(p->local_count);
        for (int n = 0; n < p->local_count; ++n) {
            string(p->locals[n].name);
            field<int32_t>(p->locals[n].start);
            field<int32_t>(p->locals[n].end);
        }
        field<int32_t>(p->line_count);
        for (int n = 0; n < p->line_count; ++n) field<int32_t>(p->lines[n]);
        field<int32_t>(p->string_count);
        for (int n = 0; n < p->string_count; ++n) string(p->strings[n]);
        field<int32_t>(p->number_count);
        for (int n = 0; n < p->number_count; ++n) field<double>(p->numbers[n]);
        field<int32_t>(p->nested_count);
        // Nested definitions are written in full, recursively, before this function's own code
        // array.
        for (int n = 0; n < p->nested_count; ++n) function(p->nested[n]);
        field<int32_t>(p->code_length);
        for (int n = 0; n < p->code_length; ++n) field<uint32_t>(p->code[n]);
    }
};
} // namespace

std::string kel_chunk_write(const KelFunctionDef *main, KelByteOrder order) {
    ChunkWriter w{std::string(), order == KelByteOrder::reversed};
    w.out.push_back(static_cast<char>(KEL_CHUNK_ESCAPE));
    w.out += KEL_CHUNK_SIGNATURE;
    w.out.push_back(static_cast<char>(KEL_CHUNK_VERSION));
    // A zero byte marks a reversed chunk; a chunk in the loading machine's own order carries
    // KEL_CHUNK_OWN_ORDER.
    w.out.push_back(static_cast<char>(w.reversed ? 0 : KEL_CHUNK_OWN_ORDER));
    for (const KelChunkSize &size : kel_chunk_sizes) w.out.push_back(static_cast<char>(size.value));
    // The test number goes through field, so in a reversed chunk it is byte-swapped like every
    // other multi-byte field.
    w.field<double>(KEL_CHUNK_TEST_NUMBER);
    w.function(main);
    return w.out;
}
