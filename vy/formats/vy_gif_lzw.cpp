#include "vy/formats/vy_gif_lzw.h"

#include <cstring>

namespace {

constexpr int lzw_width_max = 12;
// The decoder's running code stops here: its entry, running code - 2, lies past the table,
// so a stream that runs on without a clear code adds nothing more.
constexpr int lzw_running_cap = VY_LZW_CODES + 2;
constexpr uint32_t lzw_hash_empty = 0xFFFFF000; // slot values from here on are free
constexpr int lzw_encoder_last = 4095;          // the encoder clears when it reaches this code

// Bytes handed out of the sub-blocks. A block's bytes sit at the end of the buffer, so the
// next one is at 256 - bytes left.
bool block_byte_read(VyGifLzw *lzw, VyStreamHandle *stream, unsigned char *byte) {
    if (lzw->block[0] == 0) {
        unsigned char n;
        // A 0 length here ends the data while codes are still wanted: damage.
        if (vy_stream_read(stream, &n, 1, 1) != 1 || n == 0) return false;
        if (vy_stream_read(stream, lzw->block + 256 - n, n, 1) != n) return false;
        lzw->block[0] = n;
    }
    *byte = lzw->block[256 - lzw->block[0]];
    --lzw->block[0];
    return true;
}

bool code_read(VyGifLzw *lzw, VyStreamHandle *stream, int *code) {
    while (lzw->bit_count < lzw->code_width) {
        unsigned char b;
        if (!block_byte_read(lzw, stream, &b)) return false;
        lzw->bit_buffer |= uint32_t(b) << lzw->bit_count;
        lzw->bit_count += 8;
    }
    *code = int(lzw->bit_buffer & ((1u << lzw->code_width) - 1));
    lzw->bit_buffer >>= lzw->code_width;
    lzw->bit_count -= lzw->code_width;
    if (lzw->running_code < lzw_running_cap) ++lzw->running_code;
    if (lzw->running_code > lzw->code_limit && lzw->code_width < lzw_width_max) {
        lzw->code_limit <<= 1;
        ++lzw->code_width;
    }
    return true;
}

void prefixes_clear(VyGifLzw *lzw) {
    for (uint32_t &p : lzw->prefix) p = VY_LZW_NO_CODE;
}

// The first character of the string of code, following its prefix links.
bool code_root(const VyGifLzw *lzw, int code, int *root) {
    for (int steps = 0; code > lzw->clear_code && code < VY_LZW_CODES && steps < VY_LZW_CODES;
         ++steps)
        code = int(lzw->prefix[code]);
    if (code > lzw->clear_code) return false;
    *root = code;
    return true;
}

bool block_byte_write(VyGifLzw *lzw, VyStreamHandle *stream, unsigned char byte) {
    if (lzw->block[0] == 255) {
        if (vy_stream_write(stream, lzw->block, 256, 1) != 256) return false;
        lzw->block[0] = 0;
    }
    lzw->block[++lzw->block[0]] = byte;
    return true;
}

uint32_t hash_slot(uint32_t key) {
    return (key ^ (key >> 12)) & (VY_LZW_HASH_SIZE - 1);
}

void hash_clear(VyGifLzw *lzw) {
    std::memset(lzw->hash, 0xFF, sizeof lzw->hash);
}

void hash_insert(VyGifLzw *lzw, uint32_t key, int code) {
    uint32_t slot = hash_slot(key);
    while (lzw->hash[slot] < lzw_hash_empty) slot = (slot + 1) & (VY_LZW_HASH_SIZE - 1);
    lzw->hash[slot] = key << 12 | (uint32_t(code) & 0xFFF);
}

int hash_find(const VyGifLzw *lzw, uint32_t key) {
    for (uint32_t slot = hash_slot(key); lzw->hash[slot] < lzw_hash_empty;
         slot = (slot + 1) & (VY_LZW_HASH_SIZE - 1))
        if (lzw->hash[slot] >> 12 == key) return int(lzw->hash[slot] & 0xFFF);
    return -1;
}

void widths_restart(VyGifLzw *lzw) {
    lzw->code_width = lzw->min_code_size + 1;
    lzw->code_limit = 1 << lzw->code_width;
}

} // namespace

VyError vy_gif_decoder_start(VyGifLzw *lzw, int min_code_size) {
    // Larger sizes leave no room for codes in 12 bits; smaller ones are no code at all.
    if (min_code_size < 1 || min_code_size > 11) return VY_ERR_ACCESS;
    lzw->min_code_size = min_code_size;
    lzw->clear_code = 1 << min_code_size;
    lzw->end_code = lzw->clear_code + 1;
    lzw->running_code = lzw->clear_code + 2;
    widths_restart(lzw);
    lzw->pending = 0;
    lzw->previous_code = VY_LZW_NO_CODE;
    lzw->bit_buffer = 0;
    lzw->bit_count = 0;
    lzw->block[0] = 0;
    prefixes_clear(lzw);
    return VY_ERR_NONE;
}

VyError vy_gif_lzw_decode(VyGifLzw *lzw, VyStreamHandle *stream, unsigned char *line, int width) {
    int i = 0;
    while (lzw->pending > 0 && i < width) line[i++] = lzw->stack[--lzw->pending];
    const int clear = lzw->clear_code;
    while (i < width) {
        int code;
        if (!code_read(lzw, stream, &code)) return VY_ERR_ACCESS;
        if (code == lzw->end_code) {
            // The data may end one pixel early; that pixel is left as it is.
            if (i != width - 1) return VY_ERR_ACCESS;
            return VY_ERR_NONE;
        }
        if (code == clear) {
            prefixes_clear(lzw);
            lzw->running_code = lzw->end_code + 1;
            widths_restart(lzw);
            lzw->previous_code = VY_LZW_NO_CODE;
            continue;
        }
        int first;
        if (code < clear) {
            line[i++] = (unsigned char)code;
            first = code;
        } else {
            int sp = 0, walk = code;
            if (lzw->prefix[code] == VY_LZW_NO_CODE) {
                // Only the string being defined comes before its entry: the previous string
                // and its own first character.
                int root;
                if (code != lzw->running_code - 2 || lzw->previous_code == VY_LZW_NO_CODE ||
                    !code_root(lzw, lzw->previous_code, &root))
                    return VY_ERR_ACCESS;
                lzw->stack[sp++] = (unsigned char)root;
                walk = lzw->previous_code;
            }
            while (walk > clear && walk < VY_LZW_CODES) {
                if (sp == VY_LZW_CODES - 1) return VY_ERR_ACCESS; // a loop of prefixes
                lzw->stack[sp++] = lzw->suffix[walk];
                walk = int(lzw->prefix[walk]);
            }
            if (walk > clear) return VY_ERR_ACCESS;
            lzw->stack[sp++] = (unsigned char)walk;
            first = walk;
            while (sp > 0 && i < width) line[i++] = lzw->stack[--sp];
            lzw->pending = sp;
        }
        int entry = lzw->running_code - 2;
        if (lzw->previous_code != VY_LZW_NO_CODE && entry < VY_LZW_CODES) {
            lzw->prefix[entry] = uint32_t(lzw->previous_code);
            lzw->suffix[entry] = (unsigned char)first;
        }
        lzw->previous_code = code;
    }
    return VY_ERR_NONE;
}

VyError vy_gif_code_write(VyGifLzw *lzw, VyStreamHandle *stream, int code) {
    if (code == VY_LZW_FLUSH) {
        for (; lzw->bit_count > 0; lzw->bit_count -= 8, lzw->bit_buffer >>= 8)
            if (!block_byte_write(lzw, stream, (unsigned char)lzw->bit_buffer))
                return VY_ERR_ACCESS;
        lzw->bit_count = 0;
        lzw->bit_buffer = 0;
        int n = lzw->block[0] ? lzw->block[0] + 1 : 0;
        unsigned char terminator = 0;
        bool done = vy_stream_write(stream, lzw->block, n, 1) == n &&
                    vy_stream_write(stream, &terminator, 1, 1) == 1;
        lzw->block[0] = 0;
        return done ? VY_ERR_NONE : VY_ERR_ACCESS;
    }
    lzw->bit_buffer |= uint32_t(code) << lzw->bit_count;
    lzw->bit_count += lzw->code_width;
    for (; lzw->bit_count >= 8; lzw->bit_count -= 8, lzw->bit_buffer >>= 8)
        if (!block_byte_write(lzw, stream, (unsigned char)lzw->bit_buffer)) return VY_ERR_ACCESS;
    if (lzw->running_code >= lzw->code_limit && code < VY_LZW_CODES) {
        ++lzw->code_width;
        lzw->code_limit = 1 << lzw->code_width;
    }
    return VY_ERR_NONE;
}

VyError vy_gif_encoder_start(VyGifLzw *lzw, VyStreamHandle *stream) {
    hash_clear(lzw);
    lzw->min_code_size = 8;
    lzw->clear_code = 256;
    lzw->end_code = 257;
    widths_restart(lzw);
    lzw->current_prefix = VY_LZW_NO_PREFIX;
    lzw->bit_buffer = 0;
    lzw->bit_count = 0;
    lzw->block[0] = 0;
    lzw->running_code = 258;
    return vy_gif_code_write(lzw, stream, lzw->clear_code);
}

VyError vy_gif_lzw_encode(VyGifLzw *lzw, VyStreamHandle *stream, const unsigned char *line,
                          int width) {
    int i = 0;
    if (lzw->current_prefix == VY_LZW_NO_PREFIX) lzw->current_prefix = line[i++];
    for (; i < width; ++i) {
        uint32_t key = uint32_t(lzw->current_prefix) << 8 | line[i];
        int found = hash_find(lzw, key);
        if (found >= 0) {
            lzw->current_prefix = found;
            continue;
        }
        if (vy_gif_code_write(lzw, stream, lzw->current_prefix)) return VY_ERR_ACCESS;
        if (lzw->running_code < lzw_encoder_last) {
            hash_insert(lzw, key, lzw->running_code++);
        } else {
            if (vy_gif_code_write(lzw, stream, lzw->clear_code)) return VY_ERR_ACCESS;
            lzw->running_code = lzw->end_code + 1;
            widths_restart(lzw);
            hash_clear(lzw);
        }
        lzw->current_prefix = line[i];
    }
    return VY_ERR_NONE;
}

VyError vy_gif_lzw_finish(VyGifLzw *lzw, VyStreamHandle *stream) {
    if (lzw->current_prefix != VY_LZW_NO_PREFIX &&
        vy_gif_code_write(lzw, stream, lzw->current_prefix))
        return VY_ERR_ACCESS;
    if (vy_gif_code_write(lzw, stream, lzw->end_code)) return VY_ERR_ACCESS;
    return vy_gif_code_write(lzw, stream, VY_LZW_FLUSH);
}
