// The precompiled-chunk loader. A chunk is outside input: every count is bounded by its limit,
// arrays grow only as their elements actually arrive, and each prototype is verified before it
// is finished.
#include "kel/kel_undump.h"

#include <string.h>

#include <algorithm>

#include "kel/kel_call.h"
#include "kel/kel_compiler.h"
#include "kel/kel_func.h"
#include "kel/kel_memory.h"
#include "kel/kel_opcodes.h"
#include "kel/kel_state.h"
#include "kel/kel_stream.h"
#include "kel/kel_string.h"
#include "kel/kel_verify.h"

// Strings are read into the scratch buffer in pieces of at least this many bytes.
constexpr size_t KEL_STRING_PIECE = 4096;

namespace {
// Reading state for one chunk, passed to every reader below.
struct ChunkReader {
    KelState *state;
    KelStream *stream;
    const char *name; // the chunk name without a leading "@"
    bool reversed;    // multi-byte fields are in the other byte order
    int depth;        // function records being read inside one another
};
} // namespace

// Raises an error that names the field that failed and the chunk.
[[noreturn]] static void refuse(ChunkReader &r, const char *what) {
    kel_error_format(r.state, "bad %.40s in `%.99s'", what, r.name);
}

// A negative instruction means that the problem has no position in the code.
[[noreturn]] static void code_refuse(ChunkReader &r, const char *what, int instruction) {
    if (instruction < 0) kel_error_format(r.state, "bad code in `%.99s':\n  %.60s", r.name, what);
    kel_error_format(r.state, "bad code in `%.99s':\n  %.60s at instruction %d", r.name, what,
                     instruction);
}

// A non-zero answer from the stream means fewer than n bytes were left.
static void bytes_read(ChunkReader &r, void *out, size_t n) {
    if (kel_stream_bytes_take(r.stream, out, n) != 0) {
        kel_error_format(r.state, "unexpected end of file in `%.99s'", r.name);
    }
}

static int byte_read(ChunkReader &r) {
    unsigned char c;
    bytes_read(r, &c, 1);
    return c;
}

// Reads sizeof(T) raw bytes and reverses them when the chunk's byte order differs. memcpy then
// builds the value without casting the byte array.
template <typename T>
static T field_read(ChunkReader &r) {
    unsigned char bytes[sizeof(T)];
    bytes_read(r, bytes, sizeof bytes);
    if (r.reversed) std::reverse(bytes, bytes + sizeof bytes);
    T value;
    memcpy(&value, bytes, sizeof value);
    return value;
}

static int int_read(ChunkReader &r) {
    return field_read<int32_t>(r);
}

// Negative counts and counts above the limit are refused before anything is allocated for them.
static int count_read(ChunkReader &r, int limit, const char *what) {
    int n = int_read(r);
    if (n < 0 || n > limit) refuse(r, what);
    return n;
}

// A size, then that many bytes ending in a zero; absent strings (size 0) are refused, as the
// compiler never writes them.
static KelString *string_read(ChunkReader &r, const char *what) {
    // The scratch buffer grows at most to twice what has already arrived, with a floor of
    // KEL_STRING_PIECE. For a declared size of 10000, the pieces end at 4096, 8192 and 10000. A
    // huge size on a short file therefore hits end of file before a huge reservation. The bytes
    // already read must survive each reservation, since the next piece is written after them.
    size_t size = field_read<uint32_t>(r);
    if (size == 0) refuse(r, what);
    size_t have = 0;
    while (have < size) {
        size_t want = std::min(size, std::max(2 * have, KEL_STRING_PIECE));
        char *buffer = kel_buffer_reserve(r.state, want);
        bytes_read(r, buffer + have, want - have);
        have = want;
    }
    // The last byte must be the zero; it is left out of the interned length.
    if (r.state->buffer[size - 1] != '\0') refuse(r, what);
    return kel_string_intern(r.state, r.state->buffer, size - 1);
}

// Grows the array so that index count exists.
template <typename T>
static T *element_add(ChunkReader &r, T *array, int count) {
    return kel_array_grow(r.state, array, count, 1, "chunk too large", KEL_INDEX_LIMIT);
}

// Checks the signature, the exact version, the byte order, each size byte and the test number, in
// that order, failing at the first mismatch.
static void header_verify(ChunkReader &r) {
    for (const char *s = KEL_CHUNK_SIGNATURE; *s; ++s) {
        if (byte_read(r) != *s) kel_error_format(r.state, "bad signature in `%.99s'", r.name);
    }
    int version = byte_read(r);
    // The version byte holds the major number in its high four bits and the minor number in its
    // low four.
    if (version > KEL_CHUNK_VERSION) {
        kel_error_format(r.state, "`%.99s' too new:\n  read version %d.%d; expected at most %d.%d",
                         r.name, version >> 4, version & 15, KEL_CHUNK_VERSION >> 4,
                         KEL_CHUNK_VERSION & 15);
    }
    if (version < KEL_CHUNK_VERSION) {
        kel_error_format(r.state, "`%.99s' too old:\n  read version %d.%d; expected at least %d.%d",
                         r.name, version >> 4, version & 15, KEL_CHUNK_VERSION >> 4,
                         KEL_CHUNK_VERSION & 15);
    }
    // Any byte other than KEL_CHUNK_OWN_ORDER is taken as the other order, and all later
    // multi-byte fields are reversed.
    r.reversed = byte_read(r) != KEL_CHUNK_OWN_ORDER;
    for (const KelChunkSize &size : kel_chunk_sizes) {
        int read = byte_read(r);
        if (read != size.value) {
            kel_error_format(r.state,
                             "virtual machine mismatch in `%.99s':\n  %.20s is %d but read %d",
                             r.name, size.name, size.value, read);
        }
    }
    // Comparing integer parts catches a wrong number format without depending on exact rounding of
    // the fraction.
    double test = field_read<double>(r);
    if (kel_number_to_int(test) != kel_number_to_int(KEL_CHUNK_TEST_NUMBER)) {
        kel_error_format(r.state, "unknown number format in `%.99s':\n  read %.16g; expected %.16g",
                         r.name, test, KEL_CHUNK_TEST_NUMBER);
    }
}

// The slot is grown before each entry and local_count is raised only after the entry is read
// whole, so the count never covers a half-read local.
static void locals_read(ChunkReader &r, KelFunctionDef *proto) {
    int count = count_read(r, KEL_INDEX_LIMIT, "local count");
    for (int n = 0; n < count; ++n) {
        proto->locals = element_add(r, proto->locals, proto->local_count);
        KelLocalInfo &local = proto->locals[proto->local_count];
        local.name = string_read(r, "local name");
        local.start = int_read(r);
        local.end = int_read(r);
        ++proto->local_count;
    }
}

static void lines_read(ChunkReader &r, KelFunctionDef *proto) {
    int count = count_read(r, KEL_INDEX_LIMIT, "line table length");
    for (int n = 0; n < count; ++n) {
        proto->lines = element_add(r, proto->lines, proto->line_count);
        proto->lines[proto->line_count++] = int_read(r);
    }
}

// Both counts are bounded by KEL_MAX_ARG_U; each string is interned as it is read.
static void constants_read(ChunkReader &r, KelFunctionDef *proto) {
    int strings = count_read(r, KEL_MAX_ARG_U, "string constant count");
    for (int n = 0; n < strings; ++n) {
        proto->strings = element_add(r, proto->strings, proto->string_count);
        proto->strings[proto->string_count] = string_read(r, "string constant");
        ++proto->string_count;
    }
    int numbers = count_read(r, KEL_MAX_ARG_U, "number constant count");
    for (int n = 0; n < numbers; ++n) {
        proto->numbers = element_add(r, proto->numbers, proto->number_count);
        proto->numbers[proto->number_count++] = field_read<double>(r);
    }
}

static KelFunctionDef *function_read(ChunkReader &r);

// The nested function is read in full, recursing, before the slot is grown for it, so the array
// never holds an unfinished entry.
static void nested_read(ChunkReader &r, KelFunctionDef *proto) {
    int count = count_read(r, KEL_MAX_ARG_A, "nested function count");
    for (int n = 0; n < count; ++n) {
        KelFunctionDef *nested = function_read(r);
        proto->nested = element_add(r, proto->nested, proto->nested_count);
        proto->nested[proto->nested_count++] = nested;
    }
}

// Answers the code length; the prototype is not finished yet.
static int code_read(ChunkReader &r, KelFunctionDef *proto) {
    // A function needs at least one instruction.
    int length = count_read(r, KEL_INDEX_LIMIT, "code length");
    if (length == 0) refuse(r, "code length");
    for (int n = 0; n < length; ++n) {
        proto->code = element_add(r, proto->code, n);
        proto->code[n] = field_read<uint32_t>(r);
    }
    // The last instruction must be the zero word.
    if (proto->code[length - 1] != 0) kel_error_format(r.state, "bad code in `%.99s'", r.name);
    return length;
}

// Reads the fields in the chunk's fixed order and verifies only after everything has arrived,
// because the verifiers need the code together with the constants, nested functions, lines and
// locals.
static KelFunctionDef *function_read(ChunkReader &r) {
    // Bounds the recursion through nested_read; after a refusal the depth is not restored, because
    // the reader is abandoned.
    if (++r.depth > KEL_MAX_NESTING) refuse(r, "nesting of functions");
    // Linked at once, so that a refused chunk leaves everything to the next collection.
    KelFunctionDef *proto = kel_function_def_new(r.state);
    proto->source = string_read(r, "source");
    proto->line_defined = int_read(r);
    proto->parameter_count =
        static_cast<uint16_t>(count_read(r, KEL_MAX_PARAMETERS, "parameter count"));
    int vararg = byte_read(r);
    if (vararg > 1) refuse(r, "variable-arguments flag");
    proto->is_vararg = static_cast<uint16_t>(vararg);
    proto->max_stack = static_cast<uint16_t>(count_read(r, KEL_MAX_STACK, "maximum stack size"));
    locals_read(r, proto);
    lines_read(r, proto);
    constants_read(r, proto);
    nested_read(r, proto);
    int length = code_read(r, proto);
    // The code is checked first, then the line table and locals against the code length; only a
    // prototype that passes all three is finished.
    KelCodeProblem problem = kel_code_verify(proto, length);
    if (problem.what) code_refuse(r, problem.what, problem.instruction);
    if (!kel_line_table_verify(proto, length)) refuse(r, "line table");
    if (!kel_locals_verify(proto, length)) refuse(r, "local variables");
    kel_function_def_finish(r.state, proto, length);
    // Each completed record undoes its own depth increment, so siblings do not count as nesting.
    --r.depth;
    return proto;
}

KelFunctionDef *kel_chunk_image_load(KelState *state, KelStream *stream) {
    const char *name = stream->name;
    // Messages name the chunk without the "@" that marks a file name.
    ChunkReader r = {state, stream, *name == '@' ? name + 1 : name, false, 0};
    // The escape byte is taken through the stream directly, before the header reader starts.
    if (kel_stream_byte_get(stream) != KEL_CHUNK_ESCAPE) {
        kel_error_format(state, "bad signature in `%.99s'", r.name);
    }
    header_verify(r);
    KelFunctionDef *main = function_read(r);
    // The main function is run with no captured values.
    if (kel_captured_needed(main) > 0) code_refuse(r, "captured value in the main function", -1);
    // After the main function only the end of the stream may follow.
    if (kel_stream_byte_get(stream) != KEL_STREAM_END) {
        kel_error_format(state, "`%.99s' apparently contains more than one chunk", r.name);
    }
    return main;
}
