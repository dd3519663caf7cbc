/*
 * Turns a chunk held in a file or a memory block into a function left on the stack. Each loader
 * looks at the first byte: KEL_CHUNK_ESCAPE picks the precompiled image reader, anything else the
 * parser. Both go through kel_chunk_load_protected, which runs chunk_load under kel_guarded_run
 * and raises the collector's threshold by the memory the new code takes; the run variants then
 * call the loaded function. kel_source_label_format shortens chunk names for messages.
 */
#include "kel/kel_load.h"

#include <stdio.h>
#include <string.h>

#include "kel/kel_call.h"
#include "kel/kel_compiler.h"
#include "kel/kel_func.h"
#include "kel/kel_gc.h"
#include "kel/kel_state.h"
#include "kel/kel_stream.h"
#include "kel/kel_undump.h"

// Carries the stream and the chunk kind through kel_guarded_run's untyped data pointer.
struct ChunkLoad {
    KelStream *stream;
    int precompiled;
};

static void chunk_load(KelState *state, void *data) {
    auto *load = static_cast<ChunkLoad *>(data);
    // Runs inside the guard, so an error from the image reader or the parser unwinds to
    // kel_chunk_load_protected instead of reaching the push.
    KelFunctionDef *proto = load->precompiled ? kel_chunk_image_load(state, load->stream)
                                              : kel_parse(state, load->stream);
    kel_script_function_push(state, proto, 0);
}

int kel_chunk_load_protected(KelState *state, KelStream *stream, int precompiled) {
    // Collects first once the bytes in use reach about 80% of the threshold: with a threshold of
    // 1000 and 800 bytes in use, 800 / 8 = 100 meets 1000 / 10 = 100.
    if (state->bytes_in_use / 8 >= state->gc_threshold / 10) kel_gc_collect(state);
    size_t before = state->bytes_in_use;
    ChunkLoad load = {stream, precompiled};
    int status = kel_guarded_run(state, chunk_load, &load);
    // A runtime error raised while loading is reported as a syntax error; other failures keep
    // their status.
    if (status == KEL_STATUS_RUNTIME) return KEL_STATUS_SYNTAX;
    if (status != 0) return status;
    // The new code does not bring the next collection nearer by itself.
    state->gc_threshold += state->bytes_in_use - before;
    return 0;
}

int kel_file_load(KelState *state, const char *name) {
    // No name reads standard input, which is neither reopened nor closed.
    FILE *file = name ? fopen(name, "r") : stdin;
    if (!file) return KEL_STATUS_FILE;
    // The first byte is peeked and pushed back so the reader still sees it.
    int c = getc(file);
    ungetc(c, file);
    int precompiled = c == KEL_CHUNK_ESCAPE;
    // Only a named file is reopened in binary mode for a precompiled image; standard input keeps
    // its mode.
    if (precompiled && name) {
        file = freopen(name, "rb", file);
        if (!file) return KEL_STATUS_FILE;
    }
    // The chunk name is "@" plus the file name, which kel_source_label_format shows as a file.
    kel_string_push(state, "@");
    kel_string_push(state, name ? name : "(stdin)");
    kel_values_join(state, 2);
    KelStream stream;
    kel_stream_file_init(&stream, file, kel_string_get(state, -1));
    int status = kel_chunk_load_protected(state, &stream, precompiled);
    // The chunk name goes; the new function, if any, takes its place.
    kel_value_remove(state, status == 0 ? -2 : -1);
    if (file != stdin) fclose(file);
    return status;
}

int kel_buffer_load(KelState *state, const char *block, size_t size, const char *name) {
    KelStream stream;
    // No block: nothing could be read, as with a file that does not open.
    if (!kel_stream_buffer_init(&stream, block, size, name ? name : "?")) return KEL_STATUS_FILE;
    // An empty block is read as source.
    int precompiled = size > 0 && static_cast<unsigned char>(block[0]) == KEL_CHUNK_ESCAPE;
    return kel_chunk_load_protected(state, &stream, precompiled);
}

// Calls the function just loaded with no arguments, keeping every result.
static int loaded_run(KelState *state, int status) {
    // A failed load returns its status without calling anything.
    if (status != 0) return status;
    return kel_call_protected(state, 0, -1);
}

int kel_file_run(KelState *state, const char *file_name) {
    return loaded_run(state, kel_file_load(state, file_name));
}

int kel_buffer_run(KelState *state, const char *block, size_t size, const char *name) {
    return loaded_run(state, kel_buffer_load(state, block, size, name));
}

int kel_text_run(KelState *state, const char *text) {
    if (!text) return KEL_STATUS_FILE;
    // The text is its own chunk name, so messages show its start as a string.
    return kel_buffer_run(state, text, strlen(text), text);
}

// Writes at most size bytes: a name starting with '=' is shown as is, one starting with '@' as a
// file, keeping only its last size - 13 bytes after "..." when longer, and any other as a string
// of its first line. E.g. with size 80, the source "x = 1\ny = 2" becomes string "x = 1...".
void kel_source_label_format(char *out, const char *source, int size) {
    size_t room = static_cast<size_t>(size);
    if (*source == '=') {
        snprintf(out, room, "%s", source + 1);
    } else if (*source == '@') {
        const char *file = source + 1;
        size_t length = strlen(file);
        size_t keep = room > 13 ? room - 13 : 0;
        if (length > keep) {
            snprintf(out, room, "file `...%.99s'", file + length - keep);
        } else {
            snprintf(out, room, "file `%.99s'", file);
        }
    } else {
        size_t keep = room > 17 ? room - 17 : 0;
        // The string form stops at the first newline; "..." marks text cut either by that newline
        // or by the room left after the 17 bytes kept for the surrounding words.
        size_t line = strcspn(source, "\n");
        if (source[line] == '\0' && line <= keep) {
            snprintf(out, room, "string \"%.99s\"", source);
        } else {
            if (line > keep) line = keep;
            snprintf(out, room, "string \"%.*s...\"", static_cast<int>(line), source);
        }
    }
}
