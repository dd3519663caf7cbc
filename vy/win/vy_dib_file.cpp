// DIBs to and from BMP files: the 14-byte file header, then the packed DIB.
#include "vy/win/vy_dib.h"

#include <cstring>

namespace {

constexpr int file_header_size = 14;

// Closes the handle when the scope ends.
struct FileHandle {
    HANDLE h;
    ~FileHandle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

bool write_all(HANDLE file, const void *data, int size) {
    DWORD done = 0;
    return WriteFile(file, data, DWORD(size), &done, nullptr) && done == DWORD(size);
}

bool read_all(HANDLE file, void *data, int size) {
    DWORD done = 0;
    return ReadFile(file, data, DWORD(size), &done, nullptr) && done == DWORD(size);
}

void put_16(unsigned char *p, unsigned v) {
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
}

void put_32(unsigned char *p, uint32_t v) {
    put_16(p, v & 0xFFFF);
    put_16(p + 2, v >> 16);
}

uint32_t get_32(const unsigned char *p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

// Fills the colour table and the lines of a DIB made for the header read; false on a short
// or failed read.
bool body_read(HANDLE file, VyDib *dib, const unsigned char *file_header) {
    const BITMAPINFOHEADER *header = dib->header;
    // A file lists only the colours it uses; the other entries stay black.
    int listed = dib->color_count;
    if (header->biBitCount <= 8 && header->biClrUsed != 0 && header->biClrUsed < DWORD(listed))
        listed = int(header->biClrUsed);
    std::memset(dib->colors, 0, size_t(dib->color_count) * sizeof(RGBQUAD));
    if (listed != 0 && !read_all(file, dib->colors, listed * int(sizeof(RGBQUAD)))) return false;
    uint32_t offset = get_32(file_header + 10);
    if (offset > INT32_MAX) return false;
    if (SetFilePointer(file, LONG(offset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return false;
    int64_t count = dib->image_size;
    if (header->biBitCount < 16 && header->biCompression != BI_RGB)
        count = int64_t(get_32(file_header + 2)) - offset;
    return count >= 0 && count <= dib->image_size && read_all(file, dib->bits, int(count));
}

} // namespace

int vy_dib_save(const VyDib *dib, const char *path) {
    FileHandle file{CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) return 0;
    int table = dib->color_count * int(sizeof(RGBQUAD));
    int offset = table + file_header_size + VY_DIB_HEADER_SIZE;
    unsigned char head[file_header_size] = {'B', 'M'};
    put_32(head + 2, uint32_t(dib->image_size) + uint32_t(offset));
    put_32(head + 10, uint32_t(offset));
    bool ok = write_all(file.h, head, file_header_size) &&
              write_all(file.h, dib->header, VY_DIB_HEADER_SIZE) &&
              (table == 0 || write_all(file.h, dib->colors, table)) &&
              write_all(file.h, dib->bits, dib->image_size);
    return ok ? 1 : 0;
}

VyDib *vy_dib_load(const char *path) {
    FileHandle file{
        CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) return nullptr;
    unsigned char head[file_header_size];
    BITMAPINFOHEADER header;
    if (!read_all(file.h, head, file_header_size) || head[0] != 'B' || head[1] != 'M' ||
        !read_all(file.h, &header, VY_DIB_HEADER_SIZE) || !vy_dib_header_check(&header))
        return nullptr;
    int bits = header.biCompression == BI_BITFIELDS ? -header.biBitCount : header.biBitCount;
    // The header read then replaces the new one, its line order with it.
    VyDib *dib = vy_dib_create(header.biWidth, header.biHeight, bits);
    if (!dib) return nullptr;
    *dib->header = header;
    if (body_read(file.h, dib, head)) return dib;
    vy_dib_destroy(dib);
    return nullptr;
}
