// The headers of a written AVI file, read back and put right in place: the main header's
// frame duration must agree with the first video stream's rate and scale, which the AVI file
// library of this platform does not ensure (readers of the main header then see a clip of
// the wrong length).
#pragma once

#include <cstdint>

// Microseconds a frame of a stream of rate / scale frames a second, rounded; 0 without a rate,
// and at most what the header's 32 bits hold.
uint32_t vy_avi_frame_duration(uint32_t rate, uint32_t scale);

// Sets the main header's frame duration of the AVI file at path from its first video stream's
// header when the two disagree. False when the headers cannot be found, read or written.
bool vy_avi_duration_fix(const char *path);
