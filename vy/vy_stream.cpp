/*
 * Byte stream handles built on a small table of stream factories. open and create use the current
 * module's factory to make a stream, open it for reading or create it for writing, and wrap it in
 * a handle unless it failed. The other calls pass straight to the stream. Item transfers are
 * size-checked and byte-swapped when the stream's order differs from the CPU's. close or discard
 * ends the stream and frees the handle.
 */
#include "vy/vy_stream.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "vy/vy_mode.h"

// Defined by the vy_win library; programs without it use the stdio stream as module 0.
__attribute__((weak)) VyByteStream *vy_win_stream_make();

namespace {

struct ModuleTable {
    VyStreamFactory factories[VY_STREAM_MODULES_MAX];
    int count;
    int current;
};

ModuleTable &modules() {
    // Module 0 is the vy_win stream when it is linked, else stdio; 1 is stdio, 2 memory and 3 the
    // sub-stream. Added factories follow from index 4.
    static ModuleTable table = {
        {vy_win_stream_make ? vy_win_stream_make : vy_stdio_stream_make, vy_stdio_stream_make,
         vy_memory_stream_make, vy_sub_stream_make},
        4,
        0,
    };
    return table;
}

VyStreamHandle *stream_start(const void *name, bool create) {
    ModuleTable &table = modules();
    VyByteStream *stream = table.factories[table.current]();
    // A factory may return no stream, and a stream that fails to open is deleted here, so callers
    // only ever see null.
    if (!stream) return nullptr;
    if (create)
        stream->create_write(name);
    else
        stream->open_read(name);
    if (stream->failed()) {
        delete stream;
        return nullptr;
    }
    return new VyStreamHandle{stream};
}

// Bytes of count items, or -1 when the transfer is refused.
int transfer_bytes(int count, int item_size) {
    // A negative count, or more than VY_SIZE_LIMIT bytes, gives -1; for example, 1000 items of 4
    // bytes give 4000.
    return item_size < 1 ? -1 : int(vy_size_mul(count, item_size));
}

} // namespace

int vy_cpu_byte_order() {
    static const int order = [] {
        // The first byte of the value 1 is 1 only on a little-endian CPU. The result is computed
        // once.
        const uint16_t probe = 1;
        return *reinterpret_cast<const unsigned char *>(&probe) == 1 ? VY_LITTLE_ENDIAN
                                                                     : VY_BIG_ENDIAN;
    }();
    return order;
}

int vy_stream_module_select(int index) {
    ModuleTable &table = modules();
    if (index < 0 || index >= table.count) return -1;
    int previous = table.current;
    table.current = index;
    return previous;
}

int vy_stream_module_add(VyStreamFactory factory) {
    ModuleTable &table = modules();
    if (table.count == VY_STREAM_MODULES_MAX) return -1;
    table.factories[table.count] = factory;
    return table.count++;
}

VyStreamHandle *vy_stream_open(const void *name) {
    return stream_start(name, false);
}

VyStreamHandle *vy_stream_create(const void *name) {
    return stream_start(name, true);
}

namespace {

void stream_end(VyStreamHandle *handle, bool discard) {
    if (discard)
        handle->stream->discard();
    else
        handle->stream->close();
    delete handle->stream;
    delete handle;
}

} // namespace

void vy_stream_close(VyStreamHandle *handle) {
    stream_end(handle, false);
}

void vy_stream_discard(VyStreamHandle *handle) {
    stream_end(handle, true);
}

int vy_stream_order_set(VyStreamHandle *handle, int order) {
    VyByteStream *stream = handle->stream;
    int previous = stream->byte_order;
    stream->byte_order = order;
    // Swapping is needed exactly when the stream's order differs from the CPU's.
    stream->swap = order != vy_cpu_byte_order();
    return previous;
}

int vy_stream_failed(VyStreamHandle *handle) {
    return handle->stream->failed();
}
int vy_stream_size(VyStreamHandle *handle) {
    return handle->stream->size();
}
int vy_stream_tell(VyStreamHandle *handle) {
    return handle->stream->tell();
}
int vy_stream_at_end(VyStreamHandle *handle) {
    return handle->stream->at_end();
}

int vy_stream_seek_set(VyStreamHandle *handle, int offset) {
    return handle->stream->seek_set(offset);
}

int vy_stream_seek_cur(VyStreamHandle *handle, int offset) {
    return handle->stream->seek_cur(offset);
}

int vy_stream_seek_end(VyStreamHandle *handle, int offset) {
    return handle->stream->seek_end(offset);
}

void vy_stream_flush(VyStreamHandle *handle) {
    handle->stream->flush();
}

void vy_stream_truncate(VyStreamHandle *handle, int size) {
    handle->stream->truncate(size);
}

int vy_stream_read(VyStreamHandle *handle, void *buffer, int count, int item_size) {
    int bytes = transfer_bytes(count, item_size);
    if (bytes < 0) return 0;
    int done = handle->stream->read(buffer, bytes);
    // The buffer is swapped in place after the read. The result counts whole items, so 10 bytes
    // read as 4-byte items gives 2.
    if (item_size != 1 && handle->stream->swap) vy_swap_items(buffer, count, item_size);
    return done / item_size;
}

int vy_stream_write(VyStreamHandle *handle, void *buffer, int count, int item_size) {
    int bytes = transfer_bytes(count, item_size);
    if (bytes < 0) return 0;
    // Swapped in place before the write, so afterwards the caller's buffer is left in file order.
    if (item_size != 1 && handle->stream->swap) vy_swap_items(buffer, count, item_size);
    return handle->stream->write(buffer, bytes) / item_size;
}

int vy_stream_printf(VyStreamHandle *handle, const char *format, ...) {
    std::vector<char> text(4096);
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    if (n < 0) return 0;
    // vsnprintf returns the full length needed, so a second pass into n + 1 bytes holds all of it;
    // the NUL is not written to the stream.
    if (size_t(n) >= text.size()) { // longer than the usual line: format it again whole
        text.resize(size_t(n) + 1);
        va_start(args, format);
        std::vsnprintf(text.data(), text.size(), format, args);
        va_end(args);
    }
    return handle->stream->write(text.data(), n);
}

VyByteStream *vy_stream_object(VyStreamHandle *handle) {
    return handle->stream;
}

void vy_swap_items(void *buffer, int count, int item_size) {
    // Other item sizes are left as they are. Otherwise each item's bytes are reversed, so 0x12
    // 0x34 becomes 0x34 0x12.
    if (item_size != 2 && item_size != 4 && item_size != 8) return;
    auto *p = static_cast<unsigned char *>(buffer);
    for (int i = 0; i < count; ++i, p += item_size)
        for (int a = 0, b = item_size - 1; a < b; ++a, --b) {
            unsigned char t = p[a];
            p[a] = p[b];
            p[b] = t;
        }
}
