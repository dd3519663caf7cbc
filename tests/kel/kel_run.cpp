// Runs a Kel file as a program embedding the runtime would, with nothing set on the process's
// behalf, and writes the values the file returns to the standard output, one a line. The
// process benchmarks time it beside the peers' own shells.
#include <stdio.h>
#include <string.h>

#include "kel/kel.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    KelState *state = kel_state_open(0);
    if (!state) return 4;
    int status = kel_file_run(state, argv[1]);
    for (int i = 1; status == 0 && i <= kel_top_get(state); ++i) {
        const char *text = kel_string_get(state, i);
        size_t length = kel_string_length_get(state, i);
        if (!text) {
            text = kel_type_name(state, kel_type_get(state, i));
            length = strlen(text);
        }
        fwrite(text, 1, length, stdout);
        putchar('\n');
    }
    kel_state_close(state);
    return status;
}
