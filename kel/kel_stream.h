// Buffered byte sources over a file or a memory block, read by the lexer and the chunk loader.
#pragma once

#include <stdio.h>
#include <stddef.h>

enum { KEL_STREAM_END = -1, KEL_STREAM_BUFFER_SIZE = 256 };

struct KelStream {
    int available; // bytes left after the read position
    const unsigned char *position;
    int (*refill)(KelStream *stream); // the next byte after refilling, or KEL_STREAM_END
    FILE *data;                       // the file of a file stream
    const char *name;
    size_t rest; // bytes of a memory block after the current window
    unsigned char buffer[KEL_STREAM_BUFFER_SIZE];
};

KelStream *kel_stream_buffer_init(KelStream *stream, const char *block, size_t size,
                                  const char *name);
KelStream *kel_stream_text_init(KelStream *stream, const char *text, const char *name);
KelStream *kel_stream_file_init(KelStream *stream, FILE *file, const char *name);
int kel_stream_memory_fill(KelStream *stream);
int kel_stream_file_fill(KelStream *stream);
size_t kel_stream_bytes_take(KelStream *stream, void *out, size_t n);

inline int kel_stream_byte_get(KelStream *stream) {
    if (stream->available > 0) {
        --stream->available;
        return *stream->position++;
    }
    return stream->refill(stream);
}
