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
constexpr int VY_LZW_HEAD = 8; // decoder: the first characters of a string kept in one word

struct VyGifLzw {
    int clear_code;
    int min_code_size;
    int end_code;
    int running_code; // decoder: codes read since the clear, from clear + 2; encoder: next free
    int code_width;
    int previous_code;  // decoder
    int current_prefix; // encoder
    int pending_at;     // decoder: the previous line's last string, left in stack from here
    int pending_end;    // to here
    int block_at;       // decoder: the next byte of the sub-block in block, and its end
    int block_end;
    int bit_count;
    uint64_t bit_buffer;
    unsigned char block[256]; // a sub-block's bytes (the encoder: their count first)
    unsigned char stack[VY_LZW_CODES];
    unsigned char suffix[VY_LZW_CODES];
    uint16_t prefix[VY_LZW_CODES];
    uint16_t length[VY_LZW_CODES]; // decoder: characters of each code's string
    uint64_t head[VY_LZW_CODES];   // decoder: its first characters, the first lowest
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
