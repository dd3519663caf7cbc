// Byte stream module 0 of the program: a file through KERNEL32 file handles. Every
// operation but tell and at_end starts by clearing the error of the previous one.
#include <windows.h>

#include <string>

#include "vy/vy_stream.h"

namespace {

// Every operation works on the file's current pointer; error only reflects the most recent
// operation that set it.
class VyWinFileStream : public VyByteStream {
  public:
    ~VyWinFileStream() override { close(); }

    int read(void *buffer, int count) override {
        error = 0;
        DWORD done = 0;
        // A short read counts as a failure too: at the end of the file ReadFile succeeds with
        // fewer bytes, and error is still set.
        if (!ReadFile(file, buffer, DWORD(count), &done, nullptr) || done < DWORD(count)) error = 1;
        return int(done);
    }
    int write(const void *buffer, int count) override {
        error = 0;
        DWORD done = 0;
        if (!WriteFile(file, buffer, DWORD(count), &done, nullptr) || done < DWORD(count))
            error = 1;
        return int(done);
    }
    void open_read(const void *name) override {
        start(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    }
    void create_write(const void *name) override {
        start(name, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 1);
    }
    void close() override {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
        // start clears this again once a new file is opened.
        error = 1; // a closed stream reports failure
    }
    int size() override {
        error = 0;
        DWORD low = GetFileSize(file, nullptr);
        // INVALID_FILE_SIZE is also a real size, so it is a failure only when the last error is
        // set. Only the low 32 bits of the size are read.
        if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) error = 1;
        return error ? 0 : int(low);
    }
    int failed() override { return error; }
    int seek_set(int offset) override { return seek(offset, FILE_BEGIN); }
    int seek_cur(int offset) override { return seek(offset, FILE_CURRENT); }
    int seek_end(int offset) override { return seek(offset, FILE_END); }
    int tell() override { return int(SetFilePointer(file, 0, nullptr, FILE_CURRENT)); }
    // Moves to the end and back to compare the two positions; error is left as it was.
    int at_end() override {
        DWORD here = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
        DWORD end = SetFilePointer(file, 0, nullptr, FILE_END);
        SetFilePointer(file, LONG(here), nullptr, FILE_BEGIN);
        return here == end;
    }
    // Writes go straight to the system: nothing is held back.
    void flush() override { error = file == INVALID_HANDLE_VALUE; }
    void truncate(int size) override {
        // The file is cut at the new pointer, so the position ends at size.
        seek(size, FILE_BEGIN);
        if (!error && !SetEndOfFile(file)) error = 1;
    }
    void discard() override {
        close();
        // Only a file this stream created is deleted, by the name kept at opening.
        if (is_new) DeleteFileA(name.c_str());
    }

  private:
    void start(const void *name, DWORD access, DWORD share, DWORD disposition, int created) {
        close();
        error = 0;
        this->name = name ? static_cast<const char *>(name) : "";
        // Reading shares the file with other readers; creating shares nothing, and CREATE_ALWAYS
        // empties an existing file.
        file = CreateFileA(this->name.c_str(), access, share, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) error = 1;
        // CreateFileA can leave a last error even on success, so it is cleared before later checks
        // read it.
        SetLastError(NO_ERROR);
        byte_order = vy_cpu_byte_order();
        swap = 0;
        is_new = created;
    }
    int seek(int offset, DWORD origin) {
        error = 0;
        SetLastError(NO_ERROR);
        DWORD at = SetFilePointer(file, LONG(offset), nullptr, origin);
        // INVALID_SET_FILE_POINTER is also a valid position, so the last error, cleared just
        // before, decides whether the seek failed.
        if (at == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) error = 1;
        return int(at);
    }

    HANDLE file = INVALID_HANDLE_VALUE;
    // A stream that was never opened reports failure.
    int error = 1;
    std::string name; // of the file opened or created
};

} // namespace

VyByteStream *vy_win_stream_make() {
    return new VyWinFileStream();
}
