// EXIF blocks (the payload of a JPEG file's APP1 marker) to and from file attributes named
// after the EXIF tags.
#pragma once

#include <cstdint>
#include <vector>

#include "vy/vy_attr.h"

// Every entry of the block's first image directory and EXIF directory becomes the
// attribute of its tag's name; a block that is no EXIF block sets nothing.
void vy_jpeg_exif_read(const unsigned char *data, int length, VyAttrHolder *attrs);

// The block holding every attribute whose name is an EXIF tag of the first image or the
// EXIF directory and whose type fits the tag; empty when there is none.
std::vector<unsigned char> vy_jpeg_exif_block(const VyAttrHolder *attrs);

// value as numerator / denominator. sign 1: an unsigned rational, where negative values
// give 0; sign -1: a signed rational whose numerator takes the value's sign. Values that
// are not finite give 0 / 1.
void vy_float_to_rational(float value, int64_t *numerator, uint32_t *denominator, int sign);
