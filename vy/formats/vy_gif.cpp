// GIF: any number of images (animations too), interlaced or not, with the graphic-control,
// comment and looping extensions as attributes; the pixels go through the LZW coder.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "vy/formats/vy_format_io.h"
#include "vy/formats/vy_formats.h"
#include "vy/formats/vy_gif_lzw.h"
#include "vy/vy_line.h"

namespace {

const char *const gif_compressions[] = {"LZW"};
// What the reader takes and the writer writes: beyond it a file is refused whole rather than
// cut short, and the positions table stays a few MB for any file.
constexpr int gif_images_max = 1 << 20;
constexpr int gif_comment_max = 25500;
constexpr unsigned char gif_extension = 0x21, gif_image = 0x2C, gif_trailer = 0x3B;
constexpr unsigned char gif_control = 0xF9, gif_comment = 0xFE, gif_application = 0xFF;

const char *const gif_disposals[] = {"UNDEF", "LEAVE", "RBACK", "RPREV"};

// Display rows in storage order: the four interlace passes, or top to bottom.
struct GifRows {
    int row = 0;
    int pass = 0;
    void next(bool interlaced, int height) {
        static const int first[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        if (!interlaced) {
            ++row;
            return;
        }
        row += step[pass];
        while (row >= height && pass < 3) row = first[++pass];
    }
};

int gif_table_size(int flags) {
    return 1 << ((flags & 7) + 1);
}

class VyGifFormat : public VyStreamFormat {
  public:
    VyGifFormat()
        : VyStreamFormat("GIF", "Graphics Interchange Format", "*.gif;", gif_compressions, 1, 1,
                         VY_LITTLE_ENDIAN) {}

    VyError header_open(VyFieldReader &in) override {
        char signature[3];
        int got = vy_stream_read(stream, signature, 3, 1);
        if (got == 0) return VY_ERR_ACCESS;
        if (got != 3 || std::memcmp(signature, "GIF", 3) != 0) return VY_ERR_FORMAT;
        std::strcpy(compression, "LZW");
        in.skip(3);
        screen_width = in.u16();
        screen_height = in.u16();
        unsigned flags = in.u8();
        in.skip(2);
        global_count = flags & 0x80 ? gif_table_size(int(flags)) : 0;
        in.bytes(global_table, 3 * global_count);
        if (in.failed) return VY_ERR_ACCESS;
        positions.clear();
        for (;;) {
            int at = vy_stream_tell(stream);
            bool found;
            if (!image_scan(&found)) {
                // A file cut off within an image (a transfer broken off, a recording that was
                // stopped mid-frame) keeps the whole images before the cut.
                if (positions.empty()) return VY_ERR_ACCESS;
                break;
            }
            if (!found) break;
            // Refused as a file this reader cannot read, which ends the registry's search.
            if (positions.size() == size_t(gif_images_max)) return VY_ERR_ACCESS;
            positions.push_back(at);
        }
        image_count = int(positions.size());
        return image_count ? VY_ERR_NONE : VY_ERR_FORMAT;
    }

    VyError header_create() override {
        VyFieldWriter out(stream);
        out.bytes("GIF89a", 6);
        return !out.failed && trailer_write(6) ? VY_ERR_NONE : VY_ERR_ACCESS;
    }

    // The file ends with its last whole image and the trailer already; a live source's rate,
    // known only now, goes into the delays. A GIF that took no image would be a signature
    // without a screen, which no reader opens: it goes.
    VyError close() override {
        if (stream && is_new && image_count == 0) {
            vy_stream_discard(stream);
            stream = nullptr;
            return VY_ERR_NONE;
        }
        bool whole = true;
        if (stream && is_new) {
            whole = !unfinished && (vy_stream_tell(stream) == finished || cut()) && delays_patch();
            vy_stream_flush(stream);
            whole = whole && !stream_bad();
        }
        VyError result = VyStreamFormat::close();
        return whole ? result : VY_ERR_ACCESS;
    }

    VyError read_info(int index) override {
        vy_format_attrs_clear(attrs);
        if (screen_width) vy_attr_ushort_set(attrs, "ScreenWidth", unsigned(screen_width));
        if (screen_height) vy_attr_ushort_set(attrs, "ScreenHeight", unsigned(screen_height));
        if (!seek_to(positions[index])) return VY_ERR_ACCESS;
        for (;;) {
            unsigned char block;
            if (vy_stream_read(stream, &block, 1, 1) != 1) return VY_ERR_ACCESS;
            if (block == gif_extension) {
                if (!extension_read()) return VY_ERR_ACCESS;
            } else if (block == gif_image) {
                VyError result = descriptor_read();
                if (result) return result;
                break;
            } else {
                return VY_ERR_ACCESS; // no image where the scan found one
            }
        }
        unsigned char code_size;
        if (vy_stream_read(stream, &code_size, 1, 1) != 1) return VY_ERR_ACCESS;
        return vy_gif_decoder_start(&lzw, code_size);
    }

    VyError read_data(void *buffer) override {
        progress_total(height, "Reading GIF...");
        GifRows rows;
        for (int i = 0; i < height; ++i) {
            if (vy_gif_lzw_decode(&lzw, stream, line_buffer, width)) return VY_ERR_ACCESS;
            vy_line_get(this, buffer, rows.row, 0);
            if (!progress_step()) return VY_ERR_ABORTED;
            rows.next(interlaced, height);
        }
        return blocks_skip() ? VY_ERR_NONE : VY_ERR_ACCESS;
    }

    VyError write_info() override {
        file_mode = vy_color_space(caller_mode) | VY_TOPDOWN;
        file_type = caller_type;
        if (image_count == gif_images_max) return VY_ERR_DATA;
        if (unfinished) return VY_ERR_ACCESS;
        // Whatever an image begun and not ended left goes.
        if (vy_stream_tell(stream) != finished && !cut()) return refused(VY_ERR_ACCESS);
        VyFieldWriter out(stream);
        if (image_count == 0) {
            double fps = 0;
            vy_attr_number(attrs, "FPS", &fps);
            rate = fps;
            double w = width, h = height;
            vy_attr_number(attrs, "ScreenWidth", &w);
            vy_attr_number(attrs, "ScreenHeight", &h);
            out.u16(vy_field_value(w, 65535));
            out.u16(vy_field_value(h, 65535));
            out.zeros(3); // no global table, background and aspect 0
        }
        comment_write(out);
        double iterations;
        if (vy_attr_number(attrs, "Iterations", &iterations)) {
            out.u8(gif_extension);
            out.u8(gif_application);
            out.u8(11);
            out.bytes("NETSCAPE2.0", 11);
            out.u8(3);
            out.u8(1);
            out.u16(vy_field_value(iterations, 65535));
            out.u8(0);
        }
        control_write(out);
        descriptor_write(out);
        out.u8(8); // minimum code size
        if (out.failed) return refused(VY_ERR_ACCESS);
        rows = GifRows();
        return vy_gif_encoder_start(&lzw, stream) ? refused(VY_ERR_ACCESS) : VY_ERR_NONE;
    }

    // An image counts once it is in the file with the trailer after it: a full device or a
    // size limit refuses it whole, and the file still ends with the images before it.
    VyError write_data(const void *buffer) override {
        progress_total(height, "Writing GIF...");
        for (int i = 0; i < height; ++i) {
            vy_line_put(this, buffer, rows.row, 0);
            if (vy_gif_lzw_encode(&lzw, stream, line_buffer, width)) return refused(VY_ERR_ACCESS);
            if (!progress_step()) return refused(VY_ERR_ABORTED);
            rows.next(interlaced, height);
        }
        if (vy_gif_lzw_finish(&lzw, stream)) return refused(VY_ERR_ACCESS);
        if (!trailer_write(vy_stream_tell(stream))) return refused(VY_ERR_ACCESS);
        delay_fields.push_back(delay_field);
        ++image_count;
        return VY_ERR_NONE;
    }

    VyError check_write(const char *compression, VyColorMode mode, VyDataType type) const override {
        int space = vy_color_space(mode);
        if ((space != VY_MAP && space != VY_GRAY && space != VY_BINARY) || type != VY_BYTE)
            return VY_ERR_DATA;
        return vy_compression_in(compression, {"LZW"}) ? VY_ERR_NONE : VY_ERR_COMPRESSION;
    }

    VyError check_size(const char *, int width, int height, VyColorMode,
                       VyDataType) const override {
        return vy_size_check_16(width, height);
    }

  private:
    // The trailer at end, after a whole image, handed to the file: end is then where the file
    // is finished, and the position stays there, where the next image begins.
    bool trailer_write(int end) {
        unsigned char trailer = gif_trailer;
        if (!stream_bad()) vy_stream_seek_set(stream, end);
        if (!stream_bad()) vy_stream_write(stream, &trailer, 1, 1);
        if (!stream_bad()) vy_stream_flush(stream);
        if (!stream_bad()) vy_stream_seek_set(stream, end);
        if (stream_bad()) return false;
        finished = end;
        return true;
    }

    // The file cut back to its last whole image and the trailer (false when even that fails).
    bool cut() {
        vy_stream_truncate(stream, finished);
        return trailer_write(finished);
    }

    // After a refused image; a file that could not be cut takes nothing more, and its close
    // reports it.
    VyError refused(VyError error) {
        if (!cut()) unfinished = true;
        return error;
    }

    // Hundredths of a second of image index at rate images a second (0: no rate). Rounding the
    // times rather than each delay keeps the pace of a rate like 30 (3, 4, 3, 3, 4 ...).
    static unsigned rate_delay(double rate, int index) {
        if (!(rate > 0) || !std::isfinite(rate)) return 0;
        if (rate < 100.0 / 65535) return 65535;
        double delay = std::round(100.0 * (index + 1) / rate) - std::round(100.0 * index / rate);
        return unsigned(std::clamp(delay, 1.0, 65535.0)); // 0 would leave the player's pace
    }

    // The delays that came from the rate, rewritten when "FPS" now holds another one.
    bool delays_patch() {
        double fps = rate;
        vy_attr_number(attrs, "FPS", &fps);
        if (fps == rate || !(fps > 0)) return true;
        VyFieldWriter out(stream);
        for (size_t i = 0; i < delay_fields.size() && !out.failed; ++i) {
            if (delay_fields[i] < 0) continue;
            vy_stream_seek_set(stream, delay_fields[i]);
            out.failed = stream_bad();
            out.u16(rate_delay(fps, int(i)));
        }
        rate = fps;
        vy_stream_seek_set(stream, finished);
        return !out.failed && !stream_bad();
    }

    // Skips length-prefixed sub-blocks up to their 0 terminator. Each sub-block is read with
    // the next one's length: a seek per sub-block would cost a system call each.
    bool blocks_skip() {
        unsigned char data[256];
        if (vy_stream_read(stream, data, 1, 1) != 1) return false;
        for (int n = data[0]; n; n = data[n])
            if (vy_stream_read(stream, data, n + 1, 1) != n + 1) return false;
        return true;
    }

    // Walks one image: its extensions, descriptor, local table and data. found is false at
    // any other block; false on a failed stream. It reads what it skips: a seek would cost a
    // buffered stream its buffer, image after image.
    bool image_scan(bool *found) {
        *found = false;
        for (;;) {
            unsigned char block[2];
            if (vy_stream_read(stream, block, 1, 1) != 1) return false;
            if (block[0] == gif_extension) {
                if (vy_stream_read(stream, block + 1, 1, 1) != 1 || !blocks_skip()) return false;
                continue;
            }
            if (block[0] != gif_image) return true;
            VyFieldReader in(stream);
            unsigned char fields[9]; // position, size, flags
            in.bytes(fields, 9);
            int flags = fields[8];
            unsigned char table[3 * 256 + 1]; // and the minimum code size
            in.bytes(table, (flags & 0x80 ? 3 * gif_table_size(flags) : 0) + 1);
            if (in.failed || !blocks_skip()) return false;
            *found = true;
            return true;
        }
    }

    bool extension_read() {
        VyFieldReader in(stream);
        unsigned label = in.u8();
        if (in.failed) return false;
        if (label == gif_control) {
            in.skip(1);
            unsigned flags = in.u8();
            if (in.failed) return false;
            if (flags & 2) {
                unsigned char one = 1;
                attrs->set("UserInput", VY_BYTE, 1, &one);
            }
            unsigned disposal = (flags >> 2) & 7;
            if (disposal)
                vy_attr_text_set(attrs, "Disposal", gif_disposals[disposal < 4 ? disposal : 0], 5);
            unsigned delay = in.u16();
            if (in.failed) return false;
            if (delay) vy_attr_ushort_set(attrs, "Delay", delay);
            unsigned char transparent = in.u8();
            if (in.failed) return false;
            if (flags & 1) attrs->set("TransparencyIndex", VY_BYTE, 1, &transparent);
            in.skip(1);
            return !in.failed;
        }
        if (label == gif_comment) return comment_read();
        if (label == gif_application) {
            char id[11];
            in.skip(1);
            in.bytes(id, 11);
            if (in.failed) return false;
            if (std::memcmp(id, "NETSCAPE2.0", 11) != 0) return blocks_skip();
            in.skip(2);
            unsigned iterations = in.u16();
            in.skip(1);
            if (in.failed) return false;
            vy_attr_ushort_set(attrs, "Iterations", iterations);
            return true;
        }
        return blocks_skip();
    }

    // The sub-blocks joined, a 0 ending a sub-block dropped; a longer text is cut.
    bool comment_read() {
        std::string text;
        for (;;) {
            unsigned char n, data[255];
            if (vy_stream_read(stream, &n, 1, 1) != 1) return false;
            if (n == 0) break;
            if (vy_stream_read(stream, data, n, 1) != n) return false;
            int keep = data[n - 1] == 0 ? n - 1 : n;
            size_t room = gif_comment_max - 1 - text.size();
            text.append(reinterpret_cast<char *>(data), size_t(keep) < room ? size_t(keep) : room);
        }
        if (!text.empty() && text[0] != '\0')
            vy_attr_text_set(attrs, "Description", text.data(), int(text.size()));
        return true;
    }

    VyError descriptor_read() {
        VyFieldReader in(stream);
        unsigned left = in.u16(), top = in.u16();
        width = in.u16();
        height = in.u16();
        unsigned flags = in.u8();
        if (in.failed) return VY_ERR_ACCESS;
        if (left) vy_attr_ushort_set(attrs, "XScreen", left);
        if (top) vy_attr_ushort_set(attrs, "YScreen", top);
        interlaced = (flags & 0x40) != 0;
        if (interlaced) {
            int32_t one = 1;
            attrs->set("Interlaced", VY_INT, 1, &one);
        }
        file_mode = VY_MAP | VY_TOPDOWN;
        file_type = VY_BYTE;
        unsigned char table[3 * 256];
        int count = global_count;
        if (flags & 0x80) {
            count = gif_table_size(int(flags));
            in.bytes(table, 3 * count);
            if (in.failed) return VY_ERR_ACCESS;
        } else if (count) {
            std::memcpy(table, global_table, 3 * size_t(count));
        } else {
            return VY_ERR_FORMAT;
        }
        uint32_t colours[256];
        for (int i = 0; i < count; ++i)
            colours[i] = vy_rgb_pack(table[3 * i], table[3 * i + 1], table[3 * i + 2]);
        vy_file_palette_set(this, colours, count);
        return VY_ERR_NONE;
    }

    void comment_write(VyFieldWriter &out) {
        VyDataType type;
        int count = 0;
        const char *text = static_cast<const char *>(attrs->get("Description", &type, &count));
        if (!text || type != VY_BYTE) return;
        out.u8(gif_extension);
        out.u8(gif_comment);
        for (int at = 0; at < count; at += 255) {
            int n = count - at < 255 ? count - at : 255;
            out.u8(unsigned(n));
            out.bytes(text + at, n);
        }
        out.u8(0);
    }

    // Every image has one, so that a rate given at close can still set its delay.
    void control_write(VyFieldWriter &out) {
        double user = 0, delay = 0, transparent = 0;
        vy_attr_number(attrs, "UserInput", &user);
        bool has_delay = vy_attr_number(attrs, "Delay", &delay);
        bool has_transparent = vy_attr_number(attrs, "TransparencyIndex", &transparent);
        int length;
        const char *disposal = vy_attr_text(attrs, "Disposal", &length);
        if (!has_delay) delay = rate_delay(rate, image_count);
        delay_field = has_delay ? -1 : vy_stream_tell(stream) + 4;
        unsigned code = 0;
        for (unsigned i = 1; disposal && i < 4; ++i)
            if (std::strcmp(disposal, gif_disposals[i]) == 0) code = i;
        unsigned flags = (user == 1 ? 2 : 0) | (has_transparent ? 1 : 0) | code << 2;
        out.u8(gif_extension);
        out.u8(gif_control);
        out.u8(4);
        out.u8(flags);
        out.u16(vy_field_value(delay, 65535));
        out.u8(vy_field_value(transparent, 255));
        out.u8(0);
    }

    void descriptor_write(VyFieldWriter &out) {
        double value = 0;
        interlaced = vy_attr_number(attrs, "Interlaced", &value) && value != 0;
        double left = 0, top = 0;
        vy_attr_number(attrs, "XScreen", &left);
        vy_attr_number(attrs, "YScreen", &top);
        // Bits of the table: enough for the palette of a Map image (at least one, as the
        // format has no smaller table), all eight for Gray and Binary.
        int n = 8;
        if (vy_color_space(file_mode) == VY_MAP) {
            n = 1;
            while (n < 8 && (1 << n) < palette_count) ++n;
        }
        out.u8(gif_image);
        out.u16(vy_field_value(left, 65535));
        out.u16(vy_field_value(top, 65535));
        out.u16(unsigned(width));
        out.u16(unsigned(height));
        out.u8(0x80u | (interlaced ? 0x40u : 0) | unsigned(n - 1));
        for (int i = 0; i < 1 << n; ++i) {
            unsigned char e[3];
            vy_rgb_unpack(e, e + 1, e + 2, palette[i]);
            out.bytes(e, 3);
        }
    }

    unsigned char global_table[3 * 256] = {};
    int global_count = 0;
    bool interlaced = false;
    int screen_width = 0;
    int screen_height = 0;
    std::vector<int> positions;
    GifRows rows; // writing: the display row of the next stored line
    int finished = 0;         // writing: the end of the last whole image, where the trailer is
    bool unfinished = false;  // writing: a refused image could not be cut away
    double rate = 0;          // writing: "FPS" of the first image, the delays' rate
    int delay_field = -1;     // writing: the delay of the image under way, -1 for "Delay"'s
    std::vector<int> delay_fields; // of each image written
    VyGifLzw lzw = {};
};

} // namespace

VyFormat *vy_gif_make() {
    return new VyGifFormat();
}

void vy_gif_register() {
    vy_format_register(vy_gif_make);
}
