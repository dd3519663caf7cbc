// Byte stream module 1: a file through the run-time library's buffered streams. Like the
// Windows module it reports a short transfer or a failed seek as a failure of that
// operation (the stream's own error indicator misses a short read at the end of the file).
#include <cstdio>
#include <stdio_ext.h>
#include <unistd.h>
#include <memory>
#include <new>
#include <string>

#include "vy/vy_stream.h"

// Defined by the vy_win_path library; without it paths reach fopen as they are.
__attribute__((weak)) bool vy_win_path_host(const char *path, std::string *host);

namespace {

// The formats move a line at a time: the run-time library's default buffer (a few KB) would
// make a system call every line or two.
constexpr size_t stdio_buffer_size = 1 << 16;

class VyStdioStream : public VyByteStream {
  public:
    ~VyStdioStream() override { close(); }

    int read(void *buffer, int count) override {
        if (!begin()) return 0;
        int done = int(std::fread(buffer, 1, size_t(count), file));
        error = done < count;
        return done;
    }
    int write(const void *buffer, int count) override {
        if (!begin()) return 0;
        int done = int(std::fwrite(buffer, 1, size_t(count), file));
        error = done < count;
        return done;
    }
    void open_read(const void *name) override { start(name, "rb", 0); }
    void create_write(const void *name) override { start(name, "w+b", 1); }
    void close() override {
        if (file) std::fclose(file);
        file = nullptr;
        buffer.reset();
    }
    int size() override {
        if (!begin()) return 0;
        long here = std::ftell(file);
        std::fseek(file, 0, SEEK_END);
        long end = std::ftell(file);
        error = here < 0 || end < 0 || std::fseek(file, here, SEEK_SET) != 0;
        return error ? 0 : int(end);
    }
    int failed() override { return !file || error; }
    int seek_set(int offset) override { return seek(offset, SEEK_SET); }
    int seek_cur(int offset) override { return seek(offset, SEEK_CUR); }
    int seek_end(int offset) override { return seek(offset, SEEK_END); }
    int tell() override { return file ? int(std::ftell(file)) : 0; }
    int at_end() override { return file ? std::feof(file) != 0 : 1; }
    void flush() override {
        if (!begin()) return;
        error = std::fflush(file) != 0;
        if (error) __fpurge(file); // the buffer the device refused would be tried again
    }
    void discard() override {
        close();
        if (is_new && !host.empty()) std::remove(host.c_str());
    }
    void truncate(int size) override {
        if (!begin()) return;
        __fpurge(file);
        error = size < 0 || ftruncate(fileno(file), size) != 0 || std::fseek(file, size, SEEK_SET) != 0;
    }

  private:
    void start(const void *name, const char *mode, int created) {
        close();
        const char *path = static_cast<const char *>(name);
        host.clear();
        bool named = path != nullptr;
        if (named && vy_win_path_host)
            named = vy_win_path_host(path, &host);
        else if (named)
            host = path;
        file = named ? std::fopen(host.c_str(), mode) : nullptr;
        if (file) {
            buffer.reset(new (std::nothrow) char[stdio_buffer_size]);
            if (buffer) std::setvbuf(file, buffer.get(), _IOFBF, stdio_buffer_size);
        }
        error = 0;
        byte_order = vy_cpu_byte_order();
        swap = 0;
        is_new = created;
    }
    // Clears the error of the previous operation; false when the stream is not open.
    bool begin() {
        error = 0;
        if (file) std::clearerr(file);
        return file != nullptr;
    }
    int seek(int offset, int origin) {
        if (!begin()) return -1;
        int result = std::fseek(file, offset, origin);
        error = result != 0;
        return result;
    }

    std::FILE *file = nullptr;
    std::string host; // the file's host name
    std::unique_ptr<char[]> buffer; // the file's buffer, released after it is closed
    int error = 0;
};

} // namespace

VyByteStream *vy_stdio_stream_make() {
    return new VyStdioStream();
}
