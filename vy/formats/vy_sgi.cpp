// SGI: planar 8- or 16-bit channels, verbatim or run-length encoded with tables of line
// offsets and lengths.
#include <cstring>
#include <vector>

#include "vy/formats/vy_format_io.h"
#include "vy/formats/vy_formats.h"
#include "vy/vy_line.h"

namespace {

const char *const sgi_compressions[] = {"NONE", "RLE"};
constexpr int sgi_magic = 474;
constexpr int sgi_header_size = 512;
constexpr int sgi_name_size = 80;

// Decodes packets into width values; stops at a count of 0, at the end of the input or
// where a packet would pass the width (the line is used as far as it was filled).
template <class T>
void sgi_rle_decode(const T *in, int n, T *out, int width) {
    int x = 0;
    for (int i = 0; i < n;) {
        int header = in[i++];
        int count = header & 0x7F;
        if (count == 0 || x + count > width) return;
        if (header & 0x80) {
            if (i + count > n) return;
            for (int k = 0; k < count; ++k) out[x++] = in[i++];
        } else {
            if (i == n) return;
            T v = in[i++];
            for (int k = 0; k < count; ++k) out[x++] = v;
        }
    }
}

// Encodes n values: literal packets up to the next three equal values, then the run that
// starts there, each at most 126 long; a 0 ends the line. Returns the values written.
template <class T>
int sgi_rle_encode(const T *in, int n, T *out) {
    int o = 0;
    for (int i = 0; i < n;) {
        int start = i;
        i += 2;
        while (i < n && (in[i - 2] != in[i - 1] || in[i - 1] != in[i])) ++i;
        i -= 2;
        for (int count = i - start; count > 0;) {
            int todo = count > 126 ? 126 : count;
            out[o++] = T(0x80 | todo);
            for (int k = 0; k < todo; ++k) out[o++] = in[start++];
            count -= todo;
        }
        start = i;
        T v = in[i++];
        while (i < n && in[i] == v) ++i;
        for (int count = i - start; count > 0;) {
            int todo = count > 126 ? 126 : count;
            out[o++] = T(todo);
            out[o++] = v;
            count -= todo;
        }
    }
    out[o++] = 0;
    return o;
}

// Room behind the line for its encoding: the values of a line and a header for every 126 of
// them, but a short line's two last values can take a packet each, and the ending 0.
int sgi_room(int line_bytes, int channel_bytes) {
    return 2 * line_bytes + 8 * channel_bytes;
}

class VySgiFormat : public VyStreamFormat {
  public:
    VySgiFormat()
        : VyStreamFormat("SGI", "Silicon Graphics Image File Format", "*.rgb;*.rgba;*.bw;*.sgi;",
                         sgi_compressions, 2, 0, VY_BIG_ENDIAN) {}

    VyError header_open(VyFieldReader &in) override {
        if (VyError result = vy_magic_check(in, in.u16() == sgi_magic)) return result;
        storage = in.u8();
        if (in.failed) return VY_ERR_ACCESS;
        if (storage > 1) return VY_ERR_COMPRESSION;
        std::strcpy(compression, storage ? "RLE" : "NONE");
        image_count = 1;
        return VY_ERR_NONE;
    }

    VyError read_info(int) override {
        VyFieldReader in = fields_at(3);
        channel_bytes = in.u8();
        unsigned dimension = in.u16();
        width = in.u16();
        height = in.u16();
        int channels = in.u16();
        in.skip(12);
        char name[sgi_name_size];
        in.bytes(name, sgi_name_size);
        uint32_t map_id = in.u32();
        if (in.failed) return VY_ERR_ACCESS;
        // Samples of other sizes would be read as bytes, every line askew.
        if (channel_bytes != 1 && channel_bytes != 2) return VY_ERR_DATA;
        file_type = channel_bytes == 2 ? VY_USHORT : VY_BYTE;
        if (name[0])
            vy_attr_text_set(attrs, "Description", name, vy_str_bounded_len(name, sgi_name_size));
        if (dimension == 1) height = 1;
        if (dimension == 1 || dimension == 2)
            channels = 1;
        else if (dimension != 3)
            return VY_ERR_DATA;
        switch (map_id) {
        case 0:
            if (channels == 1)
                file_mode = VY_GRAY;
            else if (channels == 3)
                file_mode = VY_RGB;
            else if (channels == 4)
                file_mode = VY_RGB | VY_ALPHA;
            else
                return VY_ERR_DATA;
            break;
        case 1: file_mode = VY_MAP; break;
        case 2: file_mode = VY_GRAY; break;
        case 3: file_mode = VY_RGB; break;
        default: return VY_ERR_DATA;
        }
        // Every plane the mode has must be in the file (and in its tables).
        if (channels < vy_mode_depth(file_mode)) return VY_ERR_DATA;
        in.skip(404);
        // Verbatim lines all follow the header; a run-length line is found through the
        // tables (which must lie in the file) and makes at most a packet's worth of a byte.
        int64_t line = int64_t(width) * channel_bytes;
        if (storage
                ? !rows_fit(sgi_header_size, line, 1, vy_rle_ratio)
                : !rows_fit(sgi_header_size, line, int64_t(vy_mode_depth(file_mode)) * height, 1))
            return VY_ERR_ACCESS;
        if (storage) {
            int64_t entries = int64_t(channels) * height;
            // Both tables lie in the file: a count it cannot hold is damage.
            if (in.failed || sgi_header_size + 8 * entries > vy_stream_size(stream))
                return VY_ERR_ACCESS;
            starts.resize(size_t(entries));
            lengths.resize(size_t(entries));
            vy_stream_read(stream, starts.data(), int(entries), 4);
            vy_stream_read(stream, lengths.data(), int(entries), 4);
            if (stream_bad()) return VY_ERR_ACCESS;
            extra = sgi_room(vy_line_bytes(width, file_mode, file_type), channel_bytes);
        }
        if (map_id == 1) {
            static const unsigned char level8[] = {0, 36, 73, 109, 146, 182, 218, 255};
            static const unsigned char level4[] = {0, 85, 170, 255};
            for (int i = 0; i < VY_PALETTE_SIZE; ++i)
                palette[i] = vy_rgb_pack(level8[i & 7], level8[(i >> 3) & 7], level4[i >> 6]);
            palette_count = VY_PALETTE_SIZE;
        }
        return in.failed ? VY_ERR_ACCESS : VY_ERR_NONE;
    }

    VyError read_data(void *buffer) override {
        int total = vy_line_total(this);
        progress_total(total, "Reading SGI...");
        if (!storage && !seek_to(sgi_header_size)) return VY_ERR_ACCESS;
        int values = line_size / channel_bytes;
        unsigned char *packets = line_buffer + line_size;
        int row = 0, channel = 0;
        for (int i = 0; i < total; ++i) {
            if (storage) {
                size_t at = size_t(channel) * size_t(height) + size_t(row);
                uint32_t length = lengths[at];
                // The encoded line is read behind the decoded one, in room of twice its size.
                if (length > uint32_t(extra) || !seek_to(starts[at])) return VY_ERR_ACCESS;
                int n = int(length) / channel_bytes;
                if (vy_stream_read(stream, packets, n, channel_bytes) != n) return VY_ERR_ACCESS;
                std::memset(line_buffer, 0, size_t(line_size));
                if (channel_bytes == 2)
                    sgi_rle_decode(reinterpret_cast<const uint16_t *>(packets), n,
                                   reinterpret_cast<uint16_t *>(line_buffer), width);
                else
                    sgi_rle_decode(packets, n, line_buffer, width);
            } else if (vy_stream_read(stream, line_buffer, values, channel_bytes) != values) {
                return VY_ERR_ACCESS;
            }
            vy_line_get(this, buffer, row, channel);
            if (!progress_step()) return VY_ERR_ABORTED;
            vy_line_advance(this, &row, &channel);
        }
        return VY_ERR_NONE;
    }

    VyError write_info() override {
        storage = std::strcmp(compression, "RLE") == 0;
        file_type = caller_type;
        channel_bytes = file_type == VY_USHORT ? 2 : 1;
        int space = vy_color_space(caller_mode);
        file_mode = space;
        if (space == VY_RGB && vy_mode_has_alpha(caller_mode)) file_mode |= VY_ALPHA;
        if (space == VY_BINARY) bit_pack = VY_BITS_BINARY_BYTES;
        int channels = vy_mode_depth(file_mode);
        VyFieldWriter out(stream);
        out.u16(sgi_magic);
        out.u8(unsigned(storage));
        out.u8(unsigned(channel_bytes));
        out.u16(space == VY_RGB ? 3 : 2);
        out.u16(unsigned(width));
        out.u16(unsigned(height));
        out.u16(unsigned(channels));
        out.u32(0);
        out.u32(channel_bytes == 2 ? 65535 : 255);
        out.u32(0);
        if (out.failed) return VY_ERR_ACCESS;
        char name[sgi_name_size] = {};
        VyDataType type;
        int count = 0;
        const char *text = static_cast<const char *>(attrs->get("Description", &type, &count));
        if (text && type == VY_BYTE)
            std::memcpy(name, text, size_t(count < sgi_name_size ? count : sgi_name_size - 1));
        out.bytes(name, sgi_name_size);
        out.u32(0);
        out.zeros(404);
        if (storage) {
            size_t entries = size_t(channels) * size_t(height);
            starts.assign(entries, 0);
            lengths.assign(entries, 0);
            out.zeros(int(8 * entries)); // the tables, written again at the end
            extra = sgi_room(vy_line_bytes(width, file_mode, file_type), channel_bytes);
        }
        return out.failed ? VY_ERR_ACCESS : VY_ERR_NONE;
    }

    VyError write_data(const void *buffer) override {
        int total = vy_line_total(this);
        progress_total(total, "Writing SGI...");
        int values = line_size / channel_bytes;
        unsigned char *packets = line_buffer + line_size;
        int row = 0, channel = 0;
        for (int i = 0; i < total; ++i) {
            vy_line_put(this, buffer, row, channel);
            if (storage) {
                int n = channel_bytes == 2
                            ? sgi_rle_encode(reinterpret_cast<const uint16_t *>(line_buffer),
                                             values, reinterpret_cast<uint16_t *>(packets))
                            : sgi_rle_encode(line_buffer, values, packets);
                size_t at = size_t(channel) * size_t(height) + size_t(row);
                starts[at] = uint32_t(vy_stream_tell(stream));
                lengths[at] = uint32_t(n * channel_bytes);
                vy_stream_write(stream, packets, n, channel_bytes);
            } else {
                vy_stream_write(stream, line_buffer, values, channel_bytes);
            }
            if (stream_bad()) return VY_ERR_ACCESS;
            if (!progress_step()) return VY_ERR_ABORTED;
            vy_line_advance(this, &row, &channel);
        }
        if (!storage) return VY_ERR_NONE;
        int entries = int(starts.size());
        if (!seek_to(sgi_header_size)) return VY_ERR_ACCESS;
        vy_stream_write(stream, starts.data(), entries, 4);
        vy_stream_write(stream, lengths.data(), entries, 4);
        return stream_bad() ? VY_ERR_ACCESS : VY_ERR_NONE;
    }

    VyError check_write(const char *compression, VyColorMode mode, VyDataType type) const override {
        int space = vy_color_space(mode);
        if (space != VY_RGB && space != VY_GRAY && space != VY_BINARY) return VY_ERR_DATA;
        if (type != VY_BYTE && type != VY_USHORT) return VY_ERR_DATA;
        return vy_compression_in(compression, {"NONE", "RLE"}) ? VY_ERR_NONE : VY_ERR_COMPRESSION;
    }

    VyError check_size(const char *, int width, int height, VyColorMode,
                       VyDataType) const override {
        return vy_size_check_16(width, height);
    }

  private:
    int storage = 0; // 1: run-length
    int channel_bytes = 1;
    std::vector<uint32_t> starts;  // entry channel x height + row
    std::vector<uint32_t> lengths; // bytes
};

} // namespace

VyFormat *vy_sgi_make() {
    return new VySgiFormat();
}

void vy_sgi_register() {
    vy_format_register(vy_sgi_make);
}
