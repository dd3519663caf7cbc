// Line buffer conversions: a format moves one file line at a time, in its file's layout,
// between its file and the file's line buffer; vy_line_put and vy_line_get move the line
// between the buffer and the caller's pixels, with bit packing, sign offsets and doubles,
// layout, line order, data type and (reading) colour-space conversion.
#pragma once

#include "vy/vy_file.h"

int vy_line_samples(int width, VyColorMode mode);                // samples of one file line
int vy_line_bytes(int width, VyColorMode mode, VyDataType type); // bytes of one file line
// Bytes of a line of width samples of that many bits, padded to alignment 4, 2 or 1 bytes.
int vy_packed_line_bytes(int width, int bits, int alignment);

// Sizes the line buffer for the current transfer: 0, 4 when a line is too large, or 6
// when the buffer cannot be grown. Called by the file layer before each read and write.
VyError vy_line_buffer_fit(VyImageFile *file);
int vy_line_total(const VyImageFile *file); // line transfers of one image
void vy_line_advance(const VyImageFile *file, int *line, int *plane);

// line: the index in storage order (0 = first stored line); plane: 0 for packed files.
void vy_line_put(VyImageFile *file, const void *buffer, int line, int plane);
void vy_line_get(VyImageFile *file, void *buffer, int line, int plane);
