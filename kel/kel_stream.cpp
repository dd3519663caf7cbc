/*
 * Feeds bytes to readers through one cursor. available and position describe the current window,
 * and refill is called when the window is empty: it returns the next byte and leaves the rest of
 * the window after it. Memory streams walk their block in windows of int size without copying,
 * while file streams read up to the buffer's size on each refill.
 */
#include "kel/kel_stream.h"

#include <limits.h>
#include <string.h>

// The count of available bytes is an int: a longer block comes in windows of at most INT_MAX
// bytes, each one following on in memory where the last ended.
static void memory_window_open(KelStream *stream) {
    size_t window = stream->rest < size_t(INT_MAX) ? stream->rest : size_t(INT_MAX);
    stream->available = static_cast<int>(window);
    stream->rest -= window;
}

int kel_stream_memory_fill(KelStream *stream) {
    if (stream->rest == 0) return KEL_STREAM_END;
    memory_window_open(stream);
    // The byte returned is consumed here, as kel_stream_byte_get expects of any refill.
    --stream->available;
    return *stream->position++;
}

KelStream *kel_stream_buffer_init(KelStream *stream, const char *block, size_t size,
                                  const char *name) {
    // A null block gives null and leaves the stream untouched.
    if (!block) return nullptr;
    stream->position = reinterpret_cast<const unsigned char *>(block);
    stream->rest = size;
    memory_window_open(stream);
    stream->refill = kel_stream_memory_fill;
    stream->data = nullptr;
    stream->name = name;
    return stream;
}

KelStream *kel_stream_text_init(KelStream *stream, const char *text, const char *name) {
    if (!text) return nullptr;
    return kel_stream_buffer_init(stream, text, strlen(text), name);
}

int kel_stream_file_fill(KelStream *stream) {
    if (feof(stream->data)) return KEL_STREAM_END;
    size_t read = fread(stream->buffer, 1, sizeof stream->buffer, stream->data);
    if (read == 0) return KEL_STREAM_END;
    // One byte of the read is returned, so available counts only the others; e.g. 256 bytes read
    // leave 255.
    stream->available = static_cast<int>(read) - 1;
    stream->position = stream->buffer + 1;
    return stream->buffer[0];
}

KelStream *kel_stream_file_init(KelStream *stream, FILE *file, const char *name) {
    if (!file) return nullptr;
    stream->available = 0;
    stream->position = stream->buffer;
    stream->refill = kel_stream_file_fill;
    stream->data = file;
    stream->rest = 0;
    stream->name = name;
    return stream;
}

size_t kel_stream_bytes_take(KelStream *stream, void *out, size_t n) {
    auto *to = static_cast<unsigned char *>(out);
    while (n > 0) {
        if (stream->available == 0) {
            // When the source ends, the count of bytes still unread is returned; 0 means all n
            // were copied.
            if (stream->refill(stream) == KEL_STREAM_END) return n;
            // Put the byte the refill returned back in front of the buffer.
            ++stream->available;
            --stream->position;
        }
        size_t count = n < static_cast<size_t>(stream->available) ? n : stream->available;
        memcpy(to, stream->position, count);
        to += count;
        stream->position += count;
        stream->available -= static_cast<int>(count);
        n -= count;
    }
    return 0;
}
