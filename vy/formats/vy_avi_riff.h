// The bytes of an AVI file the format writes, beside the platform's AVI file library, through
// a handle on the file taken when it was created (never the file found again by its name).
// That library reports no failed write (a full disk, a size limit: it buffers and drops the
// error) and wraps its offsets past 2 GiB, so room for every frame and the index is set aside
// ahead of the frames; and it writes a main header whose frame duration disagrees with the
// stream's rate, which readers of that header trust, so the headers are put right once the
// library has finished the file.
#pragma once

#include <windows.h>

#include <cstdint>

// A stream's rate as its header holds it: rate / scale frames a second.
struct VyAviRate {
    uint32_t rate = 0, scale = 0;
};

// The rate of fps frames a second, rounded to thousandths, or N x 1000 / 1001 for the rates of
// that family (29.97 is 30000 / 1001); rate 0 when no header holds it (not above 0, or
// beyond 32 bits).
VyAviRate vy_avi_rate(double fps);

// Microseconds a frame of a stream of rate / scale frames a second, rounded; 0 without a rate,
// and at most what the header's 32 bits hold.
uint32_t vy_avi_frame_duration(uint32_t rate, uint32_t scale);

// Room for the library's writes below needed, so that none of them can fail: the file's end
// is set at target (else at needed) and the disk's blocks up to it are set aside without
// writing them (Wine allocates them for the file's valid data), within the process's
// file-size limit. *reserved holds the bytes of room the file has. False when the room
// cannot reach needed.
bool vy_avi_reserve(HANDLE file, uint64_t *reserved, uint64_t needed, uint64_t target);

// The file the library finished: the first video stream's rate and scale become rate, the main
// header's frame duration follows them, and room beyond the RIFF chunk is cut off. False
// when the headers cannot be found, read or written.
bool vy_avi_headers_fix(HANDLE file, VyAviRate rate);
