// Byte streams: every file the imaging toolkit reads or writes (but AVI) goes through one.
// An abstract stream class with four modules (Windows file, stdio file, memory block,
// sub-stream) picked by a process-wide module table, and a handle API with typed reads and
// writes that swap items into the file's byte order.
#pragma once

#include <string>

enum : int { VY_LITTLE_ENDIAN = 0, VY_BIG_ENDIAN = 1 };

// Callers test failed() after each operation; the results of open, create, close and the
// seeks carry nothing they rely on.
class VyByteStream {
  public:
    virtual ~VyByteStream() = default;

    virtual int read(void *buffer, int count) = 0;
    virtual int write(const void *buffer, int count) = 0;
    // name: a path, a VyMemoryBlock pointer (memory module) or a VyStreamHandle pointer
    // (sub-stream module).
    virtual void open_read(const void *name) = 0;
    virtual void create_write(const void *name) = 0;
    virtual void close() = 0;
    virtual int size() = 0;
    virtual int failed() = 0;
    virtual int seek_set(int offset) = 0;
    virtual int seek_cur(int offset) = 0;
    virtual int seek_end(int offset) = 0;
    virtual int tell() = 0;
    virtual int at_end() = 0;
    // Hands what was written to the file (a full device refuses it here when the module
    // buffers); what the file refused is dropped, so the stream can still be cut and go on.
    virtual void flush() = 0;
    // The data ends after size bytes, and the position moves there; written data that had
    // not reached the file is dropped.
    virtual void truncate(int size) = 0;
    // Closes the stream and, when it created a file, removes that file: what it wrote is not
    // wanted. A memory block or a sub-stream is only closed.
    virtual void discard() { close(); }

    int is_new = 0;     // 1 when created for writing
    int byte_order = 0; // order of the data in the file
    int swap = 0;       // 1 when that order differs from the processor's
};

using VyStreamFactory = VyByteStream *(*)();

struct VyStreamHandle {
    VyByteStream *stream;
};

// The caller's descriptor of a memory stream; the stream writes a grown block back into it.
// The block stays the caller's (free it with free()).
struct VyMemoryBlock {
    void *data; // may be null for a stream created for writing
    int size;
    float growth; // 0: the block never grows
};

// Module indices in the table's initial order.
enum : int { VY_STREAM_WIN = 0, VY_STREAM_STDIO = 1, VY_STREAM_MEMORY = 2, VY_STREAM_SUB = 3 };
constexpr int VY_STREAM_MODULES_MAX = 10;

// Module 0. In programs linked with the vy_win library it is the Windows file stream;
// elsewhere module 0 makes the stdio file stream.
VyByteStream *vy_win_stream_make();
VyByteStream *vy_stdio_stream_make();
// The stdio module opens its paths with the host's C library. In programs linked with the
// vy_win_path library (Win32 programs), a path first becomes the name of the host file it
// names as a Windows path (*host); false when it names none. Elsewhere paths stay as given.
bool vy_win_path_host(const char *path, std::string *host);
VyByteStream *vy_memory_stream_make();
VyByteStream *vy_sub_stream_make();

int vy_cpu_byte_order();
int vy_stream_module_select(int index);            // previous index, or -1 for a bad index
int vy_stream_module_add(VyStreamFactory factory); // new index, or -1 when full

VyStreamHandle *vy_stream_open(const void *name);
VyStreamHandle *vy_stream_create(const void *name);
void vy_stream_close(VyStreamHandle *handle);
// vy_stream_close, but a file the stream created is removed (VyByteStream::discard).
void vy_stream_discard(VyStreamHandle *handle);
int vy_stream_order_set(VyStreamHandle *handle, int order); // previous order
int vy_stream_failed(VyStreamHandle *handle);
int vy_stream_size(VyStreamHandle *handle);
int vy_stream_tell(VyStreamHandle *handle);
int vy_stream_at_end(VyStreamHandle *handle);
int vy_stream_seek_set(VyStreamHandle *handle, int offset);
int vy_stream_seek_cur(VyStreamHandle *handle, int offset);
int vy_stream_seek_end(VyStreamHandle *handle, int offset);
void vy_stream_flush(VyStreamHandle *handle);
void vy_stream_truncate(VyStreamHandle *handle, int size);
// Items of item_size bytes (1, 2, 4 or 8), swapped to and from the file's order. Return the
// whole items transferred; a negative count or one beyond VY_SIZE_LIMIT bytes moves nothing.
int vy_stream_read(VyStreamHandle *handle, void *buffer, int count, int item_size);
// Swaps the caller's buffer in place (it is left in file order).
int vy_stream_write(VyStreamHandle *handle, void *buffer, int count, int item_size);
int vy_stream_printf(VyStreamHandle *handle, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
VyByteStream *vy_stream_object(VyStreamHandle *handle);
void vy_swap_items(void *buffer, int count, int item_size);
