// Fuzz target of the precompiled-chunk loader: any bytes either load or are refused with the
// loader's status, and what loads runs without reading or writing out of bounds.
#include <stdint.h>

#include <string>

#include "kel/kel_load.h"
#include "tests/kel/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string chunk(reinterpret_cast<const char *>(data), size);
    // Always the loader: the first byte selects it.
    if (chunk.empty()) chunk.push_back(' ');
    chunk[0] = 27;
    KelState *state = fuzz_state_open();
    if (kel_buffer_load(state, chunk.data(), chunk.size(), "=fuzz") == 0) fuzz_run(state);
    kel_state_close(state);
    return 0;
}
