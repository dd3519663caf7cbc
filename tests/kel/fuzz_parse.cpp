// Fuzz target of the lexer and the parser: any text either compiles or is refused with a compile
// error. What compiles is written back as a chunk, which the loader's checks must accept (the
// code generator's stack accounting and the loader's verification agree), and is then run.
#include <stdint.h>

#include <string>

#include "kel/kel_load.h"
#include "kel/kel_state.h"
#include "tests/kel/fuzz_common.h"
#include "tests/kel/kel_chunk_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string source(reinterpret_cast<const char *>(data), size);
    // Source text only: a first escape byte would select the chunk loader.
    if (!source.empty() && source[0] == 27) source[0] = ' ';
    KelState *state = fuzz_state_open();
    if (kel_buffer_load(state, source.data(), source.size(), "=fuzz") == 0) {
        std::string chunk = kel_chunk_write(kel_index_slot(state, -1)->function->def,
                                            size % 2 ? KelByteOrder::own : KelByteOrder::reversed);
        kel_top_set(state, 0);
        if (kel_buffer_load(state, chunk.data(), chunk.size(), "=fuzz") != 0) __builtin_trap();
        fuzz_run(state);
    }
    kel_state_close(state);
    return 0;
}
