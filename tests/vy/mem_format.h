// "MEM": a test image format whose files live in process memory. Its lines are stored as
// the line buffer holds them after vy_line_put (bits packed, offsets and doubles applied),
// so reading them back runs the whole line path of the file layer.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vy/vy_format.h"

struct MemImage {
    int width = 0;
    int height = 0;
    VyColorMode file_mode = VY_GRAY;
    VyDataType file_type = VY_BYTE;
    int bit_pack = 0;
    int repr = 0;
    std::vector<uint32_t> palette;                 // empty: no palette of its own
    std::vector<std::vector<unsigned char>> lines; // in storage order
    std::shared_ptr<VyAttrHolder> attrs;
};

// How the next written image is stored: layout flags replacing the caller's (-1 keeps them),
// bit-pack mode and representation.
struct MemLayout {
    int flags = -1;
    int bit_pack = 0;
    int repr = 0;
};

std::map<std::string, std::vector<MemImage>> &mem_files();
MemLayout &mem_layout();
VyFormat *mem_make();
// Registers MEM once, ahead of the built-in formats when called before any registry use.
void mem_register();
// Bytes of one stored line of the image.
size_t mem_stored_bytes(const VyImageFile *file);
