// The LZW coder of GIF image data: variable-length codes packed least significant bit
// first into data sub-blocks, coded one image line at a time with the state carried from
// line to line. The tables are fixed arrays, so the state lives in the format object.
#pragma once

#include <cstdint>

#include "vy/vy_file.h"
#include "vy/vy_stream.h"

constexpr int VY_LZW_CODES = 4096;     // codes of at most 12 bits
constexpr int VY_LZW_FLUSH = 4096;     // vy_gif_code_write: flush the bits and end the data
constexpr int VY_LZW_NO_CODE = 4098;   // decoder: no previous code, undefined prefix
constexpr int VY_LZW_NO_PREFIX = 4097; // encoder: no pixel matched yet
constexpr int VY_LZW_HASH_SIZE = 8192;

struct VyGifLzw {
    int clear_code;
    int min_code_size;
    int end_code;
    int running_code; // decoder: codes read since the clear, from clear + 2; encoder: next free
    int code_width;
    int code_limit;
    int previous_code;  // decoder
    int current_prefix; // encoder
    int pending;        // decoder: characters left on the stack from the previous line
    int bit_count;
    unsigned char block[256]; // first byte: bytes left (decoder) or held (encoder)
    uint32_t bit_buffer;
    unsigned char stack[VY_LZW_CODES];
    unsigned char suffix[VY_LZW_CODES];
    uint32_t prefix[VY_LZW_CODES];
    uint32_t hash[VY_LZW_HASH_SIZE];
};

// The decoder for data of that minimum code size: 0, or 2 for a size outside 1 to 11.
VyError vy_gif_decoder_start(VyGifLzw *lzw, int min_code_size);
// Fills width pixel indexes: 0, or 2 on a failed stream or damaged data.
VyError vy_gif_lzw_decode(VyGifLzw *lzw, VyStreamHandle *stream, unsigned char *line, int width);

// The encoder of 8-bit indexes; writes the clear code first. 0, or 2 on a failed stream.
VyError vy_gif_encoder_start(VyGifLzw *lzw, VyStreamHandle *stream);
VyError vy_gif_lzw_encode(VyGifLzw *lzw, VyStreamHandle *stream, const unsigned char *line,
                          int width);
// The pending prefix, the end code and the flush.
VyError vy_gif_lzw_finish(VyGifLzw *lzw, VyStreamHandle *stream);
// Appends one code, or with VY_LZW_FLUSH the remaining bits, the last sub-block and the 0
// terminator.
VyError vy_gif_code_write(VyGifLzw *lzw, VyStreamHandle *stream, int code);
