#include "vy/formats/vy_avi_riff.h"

#include <windows.h>
#include <vfw.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>

namespace {

// A header list holds a few chunks a stream: more is no file this library wrote.
constexpr int chunk_walk_max = 64;

// The file behind a handle, read and written in place; the handle stays the caller's.
class AviBytes {
  public:
    explicit AviBytes(HANDLE file) : handle(file) {
        LARGE_INTEGER bytes;
        if (handle != INVALID_HANDLE_VALUE && GetFileSizeEx(handle, &bytes))
            size = uint64_t(bytes.QuadPart);
    }

    bool read(uint64_t at, void *out, DWORD count) {
        DWORD done = 0;
        return seek(at) && ReadFile(handle, out, count, &done, nullptr) && done == count;
    }
    bool write(uint64_t at, const void *data, DWORD count) {
        DWORD done = 0;
        return seek(at) && WriteFile(handle, data, count, &done, nullptr) && done == count;
    }
    // Cuts the file to its first `end` bytes.
    bool cut(uint64_t end) { return seek(end) && SetEndOfFile(handle); }

    uint64_t size = 0; // 0 when the size cannot be read

  private:
    bool seek(uint64_t at) {
        LARGE_INTEGER to;
        to.QuadPart = LONGLONG(at);
        return at <= size && SetFilePointerEx(handle, to, nullptr, FILE_BEGIN);
    }

    HANDLE handle;
};

// The process's file-size limit (ulimit -f). Wine's server, not this process, sets a file's
// end, past that limit too, and the library's writes beyond it then fail without a word.
uint64_t process_size_limit() {
    rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
    return uint64_t(limit.rlim_cur);
}

uint32_t le32(const unsigned char *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One chunk: its id, a list's type (0 for other chunks), where its data lies and where the
// next chunk starts (sizes are padded to even).
struct Chunk {
    uint32_t id = 0, type = 0;
    uint64_t data = 0, end = 0, next = 0;
};

// The chunk that starts at `at`, which must lie inside [at, end).
bool chunk_at(AviBytes &file, uint64_t at, uint64_t end, Chunk *chunk) {
    unsigned char head[12];
    if (at + 8 > end || !file.read(at, head, 8)) return false;
    chunk->id = le32(head);
    uint32_t size = le32(head + 4);
    chunk->data = at + 8;
    chunk->end = chunk->data + size;
    chunk->next = chunk->end + (size & 1);
    chunk->type = 0;
    if (chunk->end > end) return false;
    if (chunk->id == FOURCC_RIFF || chunk->id == FOURCC_LIST) {
        if (size < 4 || !file.read(chunk->data, head + 8, 4)) return false;
        chunk->type = le32(head + 8);
        chunk->data += 4;
    }
    return true;
}

// The first chunk of the id (and list type, when not 0) among those from `at` to `end`.
bool chunk_find(AviBytes &file, uint64_t at, uint64_t end, uint32_t id, uint32_t type,
                Chunk *chunk) {
    for (int n = 0; n < chunk_walk_max && chunk_at(file, at, end, chunk); ++n, at = chunk->next)
        if (chunk->id == id && (type == 0 || chunk->type == type)) return true;
    return false;
}

// The header of the first video stream in the header list, and its chunk.
bool video_header_find(AviBytes &file, const Chunk &header_list, Chunk *chunk,
                       AVIStreamHeader *header) {
    Chunk list;
    for (uint64_t at = header_list.data;
         chunk_find(file, at, header_list.end, FOURCC_LIST, listtypeSTREAMHEADER, &list);
         at = list.next) {
        if (chunk_find(file, list.data, list.end, ckidSTREAMHEADER, 0, chunk) &&
            chunk->end - chunk->data >= sizeof *header &&
            file.read(chunk->data, header, sizeof *header) && header->fccType == streamtypeVIDEO)
            return true;
    }
    return false;
}

} // namespace

VyAviRate vy_avi_rate(double fps) {
    if (!(fps > 0)) return {};
    // N x 1000 / 1001 given to a few decimals (29.97, 23.976) lies within a millionth or so of
    // it; a rate of this family read back from a header (a float) nearer still.
    double whole = std::round(fps * 1.001);
    if (whole >= 1 && whole * 1000 <= UINT32_MAX && std::fabs(fps * 1.001 - whole) <= whole * 1e-5)
        return {uint32_t(whole) * 1000u, 1001};
    double thousandths = std::round(fps * 1000);
    if (thousandths < 1 || thousandths > UINT32_MAX) return {};
    return {uint32_t(thousandths), 1000};
}

uint32_t vy_avi_frame_duration(uint32_t rate, uint32_t scale) {
    if (rate == 0) return 0;
    uint64_t duration = (uint64_t(scale) * 1000000u + rate / 2) / rate;
    return duration > UINT32_MAX ? UINT32_MAX : uint32_t(duration);
}

bool vy_avi_reserve(HANDLE file, uint64_t *reserved, uint64_t needed, uint64_t target) {
    target = std::min(target, process_size_limit());
    if (needed > target) return false;
    if (*reserved >= needed) return true;
    // As much room as asked for when the disk holds it, else what this frame needs.
    for (uint64_t end : {target, needed}) {
        LARGE_INTEGER to;
        to.QuadPart = LONGLONG(end);
        if (SetFilePointerEx(file, to, nullptr, FILE_BEGIN) && SetEndOfFile(file) &&
            SetFileValidData(file, LONGLONG(end))) {
            *reserved = end;
            return true;
        }
    }
    return false;
}

bool vy_avi_headers_fix(HANDLE handle, VyAviRate rate) {
    AviBytes file(handle);
    Chunk riff, header_list, main_header, stream_header;
    AVIStreamHeader stream = {};
    if (!chunk_at(file, 0, file.size, &riff) || riff.id != FOURCC_RIFF ||
        riff.type != formtypeAVI ||
        !chunk_find(file, riff.data, riff.end, FOURCC_LIST, listtypeAVIHEADER, &header_list) ||
        !chunk_find(file, header_list.data, header_list.end, ckidAVIMAINHDR, 0, &main_header) ||
        main_header.end - main_header.data < 4 ||
        !video_header_find(file, header_list, &stream_header, &stream))
        return false;
    stream.dwScale = rate.scale;
    stream.dwRate = rate.rate;
    unsigned char duration[4];
    uint32_t us = vy_avi_frame_duration(rate.rate, rate.scale);
    for (int i = 0; i < 4; ++i) duration[i] = (unsigned char)(us >> (8 * i));
    return file.write(stream_header.data, &stream, sizeof stream) &&
           file.write(main_header.data, duration, sizeof duration) &&
           (riff.next >= file.size || file.cut(riff.next));
}
