#include "vy/formats/vy_gif_lzw.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr int lzw_width_max = 12;
// The decoder's running code stops here: its entry, running code - 2, lies past the table,
// so a stream that runs on without a clear code adds nothing more.
constexpr int lzw_running_cap = VY_LZW_CODES + 2;
constexpr uint32_t lzw_hash_empty = 0xFFFFF000; // slot values from here on are free
constexpr int lzw_encoder_last = 4095;          // the encoder clears when it reaches this code

// The next sub-block's bytes into the block: their count, or 0 when the stream fails or
// the data ends (a 0 length here ends it while codes are still wanted: damage).
int block_fetch(VyGifLzw *lzw, VyStreamHandle *stream) {
    unsigned char n;
    if (vy_stream_read(stream, &n, 1, 1) != 1 || n == 0) return 0;
    return vy_stream_read(stream, lzw->block, n, 1) == n ? n : 0;
}

uint64_t le64_load(const unsigned char *p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return std::endian::native == std::endian::little ? v : __builtin_bswap64(v);
}

void le64_store(unsigned char *p, uint64_t v) {
    if constexpr (std::endian::native != std::endian::little) v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

// The entries from the clear code up to the end marked undefined; the characters keep
// their prefix (not the mark).
void prefixes_clear(VyGifLzw *lzw, int end) {
    std::fill(lzw->prefix + lzw->clear_code, lzw->prefix + end, VY_LZW_NO_CODE);
}

// The head of a string one character longer than one of length characters and that head.
uint64_t head_grown(uint64_t head, int length, int character) {
    return length < VY_LZW_HEAD ? head | uint64_t(character) << 8 * length : head;
}

// The characters of the string of code from the head's end to its length, from the last
// back. Each entry's prefix is an earlier code, so the walk stays within its links.
void tail_write(const VyGifLzw *lzw, int code, int length, unsigned char *out) {
    for (int k = length - 1; k >= VY_LZW_HEAD; --k) {
        out[k] = lzw->suffix[code];
        code = lzw->prefix[code];
    }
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
    lzw->pending_at = lzw->pending_end = 0;
    lzw->previous_code = VY_LZW_NO_CODE;
    lzw->bit_buffer = 0;
    lzw->bit_count = 0;
    lzw->block_at = lzw->block_end = 0;
    for (int c = 0; c < lzw->clear_code; ++c) {
        lzw->prefix[c] = 0;
        lzw->length[c] = 1;
        lzw->head[c] = uint64_t(c & 0xFF); // sizes past 8 bits keep the low byte of a pixel
    }
    prefixes_clear(lzw, VY_LZW_CODES);
    return VY_ERR_NONE;
}

VyError vy_gif_lzw_decode(VyGifLzw *lzw, VyStreamHandle *stream, unsigned char *line, int width) {
    int i = 0;
    if (lzw->pending_at < lzw->pending_end) {
        i = lzw->pending_end - lzw->pending_at < width ? lzw->pending_end - lzw->pending_at : width;
        std::memcpy(line, lzw->stack + lzw->pending_at, size_t(i));
        lzw->pending_at += i;
    }
    // The state in locals: the pixels are bytes, whose stores could otherwise alias it.
    const int clear = lzw->clear_code, end_code = lzw->end_code;
    uint64_t bits = lzw->bit_buffer;
    int count = lzw->bit_count, at = lzw->block_at, end = lzw->block_end;
    int code_width = lzw->code_width, running = lzw->running_code;
    int previous = lzw->previous_code;
    VyError result = VY_ERR_NONE;
    while (i < width) {
        while (count < code_width) {
            if (at == end) {
                end = block_fetch(lzw, stream);
                at = 0;
                if (end == 0) break;
            }
            if (end - at >= 8) { // as many whole bytes as the buffer holds
                int take = (63 - count) >> 3;
                bits |= (le64_load(lzw->block + at) & ((uint64_t(1) << 8 * take) - 1)) << count;
                at += take;
                count += 8 * take;
            } else {
                bits |= uint64_t(lzw->block[at++]) << count;
                count += 8;
            }
        }
        if (count < code_width) {
            result = VY_ERR_ACCESS;
            break;
        }
        int code = int(bits & ((1u << code_width) - 1));
        bits >>= code_width;
        count -= code_width;
        if (running < lzw_running_cap) ++running;
        if (running > 1 << code_width && code_width < lzw_width_max) ++code_width;
        if (unsigned(code - clear) < 2) {
            if (code == end_code) {
                // The data may end one pixel early; that pixel is left as it is.
                if (i != width - 1) result = VY_ERR_ACCESS;
                break;
            }
            // Since the last clear each code has made at most the entry at running - 2, and
            // this one made none: the entries below running - 2 are all that can be defined,
            // so a clear costs the codes it drops, not the table.
            prefixes_clear(lzw, running - 2);
            running = end_code + 1;
            code_width = lzw->min_code_size + 1;
            previous = VY_LZW_NO_CODE;
            continue;
        }
        // A character is a string of one. Only the string being defined comes before its
        // entry: the previous string and its own first character.
        bool defining = lzw->prefix[code] == VY_LZW_NO_CODE;
        if (defining && (code != running - 2 || previous == VY_LZW_NO_CODE)) {
            result = VY_ERR_ACCESS;
            break;
        }
        int known = defining ? previous : code;
        uint64_t head = lzw->head[known];
        int known_length = lzw->length[known];
        int first = int(head & 0xFF);
        int length = known_length;
        if (defining) head = head_grown(head, length++, first);
        // Short strings go out as one store of their head while the line has room for it
        // short of its last pixel (which an early end code leaves as it is); a string longer
        // than the rest of the line goes on in the next one.
        bool fits = length <= width - i && width - i > VY_LZW_HEAD;
        unsigned char *out = fits ? line + i : lzw->stack;
        le64_store(out, head);
        if (length > VY_LZW_HEAD) {
            if (defining) out[length - 1] = (unsigned char)first;
            tail_write(lzw, known, known_length, out);
        }
        if (fits) {
            i += length;
        } else {
            int n = length < width - i ? length : width - i;
            std::memcpy(line + i, lzw->stack, size_t(n));
            lzw->pending_at = n;
            lzw->pending_end = length;
            i += n;
        }
        int entry = running - 2;
        if (previous != VY_LZW_NO_CODE && entry < VY_LZW_CODES) {
            lzw->prefix[entry] = uint16_t(previous);
            lzw->suffix[entry] = (unsigned char)first;
            lzw->length[entry] = uint16_t(lzw->length[previous] + 1);
            lzw->head[entry] = head_grown(lzw->head[previous], lzw->length[previous], first);
        }
        previous = code;
    }
    lzw->bit_buffer = bits;
    lzw->bit_count = count;
    lzw->block_at = at;
    lzw->block_end = end;
    lzw->code_width = code_width;
    lzw->running_code = running;
    lzw->previous_code = previous;
    return result;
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
    if (lzw->running_code >= 1 << lzw->code_width && code < VY_LZW_CODES) ++lzw->code_width;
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
