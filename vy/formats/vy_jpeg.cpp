// JPEG: single-image JFIF files through libjpeg, with the comment marker and the EXIF block
// as file attributes.
//
// libjpeg reports errors through the error manager, whose exit long-jumps back into the
// operation under way. Every operation that calls libjpeg runs its work inside
// jpeg_guarded, and no object with a destructor lives in the frames a jump can cross.
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "vy/formats/vy_exif.h"
#include "vy/formats/vy_format_io.h"
#include "vy/formats/vy_formats.h"
#include "vy/formats/vy_number.h"
#include "vy/vy_line.h"

namespace {

const char *const jpeg_compressions[] = {"JPEG"};
constexpr int jpeg_buffer_size = 4096;
// Each scan of a file that has several costs a pass over all its image's blocks: libjpeg's
// simple progression writes 6 of them for grey, 10 for colour and 18 for CMYK, optimised
// scripts about as many, so a file of more is refused before the next is decoded.
constexpr int jpeg_scans_max = 100;
// This format's own messages, after libjpeg's.
constexpr int jpeg_message_scans = 1000;
const char *const jpeg_messages[] = {"File has more than %d scans", nullptr};

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// The comment and APP1 markers of a header, in file order, in one buffer.
struct JpegMarker {
    int code;
    size_t at, length;
};
struct JpegMarkers {
    std::vector<unsigned char> bytes;
    std::vector<JpegMarker> list;
};

[[noreturn]] void vy_jpeg_error_exit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrorManager *>(cinfo->err)->jump, 1);
}

// No libjpeg message or warning is ever shown.
void vy_jpeg_message_cb(j_common_ptr) {}
void vy_jpeg_message_cb(j_common_ptr, int) {}

struct JpegSource {
    jpeg_source_mgr pub;
    VyStreamHandle *stream;
    JOCTET *buffer;
    boolean start_of_file;
};

void vy_jpeg_source_init(j_decompress_ptr cinfo) {
    reinterpret_cast<JpegSource *>(cinfo->src)->start_of_file = TRUE;
}

boolean vy_jpeg_source_fill(j_decompress_ptr cinfo) {
    auto *src = reinterpret_cast<JpegSource *>(cinfo->src);
    int n = vy_stream_read(src->stream, src->buffer, jpeg_buffer_size, 1);
    if (n <= 0) {
        if (src->start_of_file) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // A truncated file ends here: it decodes up to its data's end.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = size_t(n);
    src->start_of_file = FALSE;
    return TRUE;
}

void vy_jpeg_source_skip(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr *src = cinfo->src;
    if (count <= 0) return;
    while (count > long(src->bytes_in_buffer)) {
        count -= long(src->bytes_in_buffer);
        vy_jpeg_source_fill(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= size_t(count);
}

void vy_jpeg_source_term(j_decompress_ptr) {}

// Keeps a comment or APP1 marker in the list of the decompressor's client data (libjpeg's
// own saving walks its whole list for each marker it adds). The source never suspends.
boolean vy_jpeg_marker_keep(j_decompress_ptr cinfo) {
    jpeg_source_mgr *src = cinfo->src;
    unsigned char head[2];
    for (unsigned char &byte : head) {
        if (src->bytes_in_buffer == 0) (*src->fill_input_buffer)(cinfo);
        byte = *src->next_input_byte++;
        --src->bytes_in_buffer;
    }
    size_t length = size_t(head[0]) << 8 | head[1];
    if (length < 2) ERREXIT(cinfo, JERR_BAD_LENGTH);
    auto *markers = static_cast<JpegMarkers *>(cinfo->client_data);
    size_t at = markers->bytes.size();
    bool kept = true;
    try {
        markers->bytes.resize(at + length - 2);
        markers->list.push_back({cinfo->unread_marker, at, length - 2});
    } catch (const std::bad_alloc &) {
        kept = false;
    }
    if (!kept) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    for (size_t done = 0; done < length - 2;) {
        if (src->bytes_in_buffer == 0) (*src->fill_input_buffer)(cinfo);
        size_t n = std::min(length - 2 - done, src->bytes_in_buffer);
        std::memcpy(markers->bytes.data() + at + done, src->next_input_byte, n);
        src->next_input_byte += n;
        src->bytes_in_buffer -= n;
        done += n;
    }
    return TRUE;
}

// libjpeg's progress hook, called before each step of decoding: a scan beyond the limit
// ends the read.
void vy_jpeg_scans_check(j_common_ptr cinfo) {
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > jpeg_scans_max)
        ERREXIT1(cinfo, jpeg_message_scans, jpeg_scans_max);
}

// Installing the source again on the same object reuses its record and buffer.
void vy_jpeg_source_set(j_decompress_ptr cinfo, VyStreamHandle *stream) {
    if (!cinfo->src) {
        auto *src = static_cast<JpegSource *>(
            (*cinfo->mem->alloc_small)(j_common_ptr(cinfo), JPOOL_PERMANENT, sizeof(JpegSource)));
        src->buffer = static_cast<JOCTET *>(
            (*cinfo->mem->alloc_small)(j_common_ptr(cinfo), JPOOL_PERMANENT, jpeg_buffer_size));
        cinfo->src = &src->pub;
    }
    auto *src = reinterpret_cast<JpegSource *>(cinfo->src);
    src->pub.init_source = vy_jpeg_source_init;
    src->pub.fill_input_buffer = vy_jpeg_source_fill;
    src->pub.skip_input_data = vy_jpeg_source_skip;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = vy_jpeg_source_term;
    src->pub.next_input_byte = nullptr;
    src->pub.bytes_in_buffer = 0;
    src->stream = stream;
}

struct JpegDest {
    jpeg_destination_mgr pub;
    VyStreamHandle *stream;
    JOCTET *buffer;
};

void vy_jpeg_dest_init(j_compress_ptr cinfo) {
    auto *dest = reinterpret_cast<JpegDest *>(cinfo->dest);
    dest->buffer = static_cast<JOCTET *>(
        (*cinfo->mem->alloc_small)(j_common_ptr(cinfo), JPOOL_IMAGE, jpeg_buffer_size));
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = jpeg_buffer_size;
}

boolean vy_jpeg_dest_flush(j_compress_ptr cinfo) {
    auto *dest = reinterpret_cast<JpegDest *>(cinfo->dest);
    if (vy_stream_write(dest->stream, dest->buffer, jpeg_buffer_size, 1) != jpeg_buffer_size)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = jpeg_buffer_size;
    return TRUE;
}

void vy_jpeg_dest_term(j_compress_ptr cinfo) {
    auto *dest = reinterpret_cast<JpegDest *>(cinfo->dest);
    int n = jpeg_buffer_size - int(dest->pub.free_in_buffer);
    if ((n > 0 && vy_stream_write(dest->stream, dest->buffer, n, 1) != n) ||
        vy_stream_failed(dest->stream))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

void vy_jpeg_dest_set(j_compress_ptr cinfo, VyStreamHandle *stream) {
    if (!cinfo->dest)
        cinfo->dest = static_cast<jpeg_destination_mgr *>(
            (*cinfo->mem->alloc_small)(j_common_ptr(cinfo), JPOOL_PERMANENT, sizeof(JpegDest)));
    auto *dest = reinterpret_cast<JpegDest *>(cinfo->dest);
    dest->pub.init_destination = vy_jpeg_dest_init;
    dest->pub.empty_output_buffer = vy_jpeg_dest_flush;
    dest->pub.term_destination = vy_jpeg_dest_term;
    dest->stream = stream;
}

class VyJpegFormat : public VyStreamFormat {
  public:
    VyJpegFormat()
        : VyStreamFormat("JPEG", "JPEG File Interchange Format",
                         "*.jpg;*.jpeg;*.jpe;*.jfif;*.jif;*.jfi;", jpeg_compressions, 1, 0,
                         vy_cpu_byte_order()) {}
    ~VyJpegFormat() override { release(); }

    VyError header_open(VyFieldReader &) override {
        unsigned char start[2] = {};
        if (vy_stream_read(stream, start, 2, 1) <= 0) return VY_ERR_ACCESS;
        if (start[0] != 0xFF || start[1] != 0xD8) return VY_ERR_FORMAT;
        vy_stream_seek_set(stream, 0);
        errors_install(j_common_ptr(&dinfo));
        VyError result = jpeg_guarded([this] {
            jpeg_create_decompress(&dinfo);
            created = true;
            // A header may claim any size; libjpeg's own buffers (a progressive file keeps
            // the whole image's coefficients) stay under the cap, and a file that needs more
            // is refused rather than allocated.
            dinfo.mem->max_memory_to_use = long(VY_READ_ALLOC_MAX);
            dinfo.progress = &progress;
            dinfo.client_data = &markers;
            jpeg_set_marker_processor(&dinfo, JPEG_COM, vy_jpeg_marker_keep);
            jpeg_set_marker_processor(&dinfo, JPEG_APP0 + 1, vy_jpeg_marker_keep);
            vy_jpeg_source_set(&dinfo, stream);
            return VY_ERR_NONE;
        });
        if (result != VY_ERR_NONE) return VY_ERR_FORMAT;
        std::strcpy(compression, "JPEG");
        image_count = 1;
        return VY_ERR_NONE;
    }

    VyError header_create() override {
        writing = true;
        errors_install(j_common_ptr(&cinfo));
        VyError result = jpeg_guarded([this] {
            jpeg_create_compress(&cinfo);
            created = true;
            vy_jpeg_dest_set(&cinfo, stream);
            return VY_ERR_NONE;
        });
        return result == VY_ERR_NONE ? result : VY_ERR_ACCESS;
    }

    VyError close() override {
        release();
        return VY_ERR_NONE;
    }
    void *native_handle() override {
        return writing ? static_cast<void *>(&cinfo) : static_cast<void *>(&dinfo);
    }

    VyError read_info(int) override {
        inverted_cmyk = false;
        VyError result = jpeg_guarded([this] { return header_read(); });
        if (result != VY_ERR_NONE) return result;
        markers_read();
        return jpeg_guarded([this] {
            started = jpeg_start_decompress(&dinfo);
            return started ? VY_ERR_NONE : VY_ERR_ACCESS;
        });
    }

    VyError read_data(void *buffer) override {
        if (!started || int64_t(dinfo.output_width) * dinfo.output_components != int64_t(line_size))
            return VY_ERR_ACCESS;
        // Y'CbCr read as RGB bytes: libjpeg converts the lines itself, many times faster than
        // the line layer's conversion of each pixel. The file's mode stays Y'CbCr.
        int mode = file_mode;
        if (vy_color_space(mode) == VY_YCBCR && vy_color_space(caller_mode) == VY_RGB &&
            caller_type == VY_BYTE) {
            VyError result = jpeg_guarded([this] { return rgb_restart(); });
            if (result != VY_ERR_NONE) return result;
            file_mode = VY_RGB | VY_PACKED | VY_TOPDOWN;
        }
        VyError result = jpeg_guarded([this, buffer] { return lines_read(buffer); });
        file_mode = mode;
        return result;
    }

    VyError write_info() override {
        int space = vy_color_space(caller_mode);
        file_mode = space | VY_TOPDOWN;
        file_type = VY_BYTE;
        J_COLOR_SPACE input;
        switch (space) {
        case VY_RGB: input = JCS_RGB; break;
        case VY_GRAY: input = JCS_GRAYSCALE; break;
        case VY_BINARY:
            input = JCS_GRAYSCALE;
            bit_pack = VY_BITS_BINARY_BYTES;
            break;
        case VY_CMYK: input = JCS_CMYK; break;
        case VY_YCBCR: input = JCS_YCbCr; break;
        default: return VY_ERR_DATA;
        }
        int components = vy_mode_depth(space);
        if (components > 1) file_mode |= VY_PACKED;
        exif_block = vy_jpeg_exif_block(attrs);
        cinfo.image_width = JDIMENSION(width);
        cinfo.image_height = JDIMENSION(height);
        cinfo.input_components = components;
        cinfo.in_color_space = input;
        return jpeg_guarded([this] { return header_write(); });
    }

    VyError write_data(const void *buffer) override {
        return jpeg_guarded([this, buffer] { return lines_write(buffer); });
    }

    VyError check_write(const char *compression, VyColorMode mode, VyDataType type) const override {
        int space = vy_color_space(mode);
        if (space == VY_MAP || space == VY_LAB || space == VY_LUV || space == VY_XYZ ||
            type != VY_BYTE)
            return VY_ERR_DATA;
        return vy_compression_in(compression, {"JPEG"}) ? VY_ERR_NONE : VY_ERR_COMPRESSION;
    }

    VyError check_size(const char *, int width, int height, VyColorMode,
                       VyDataType) const override {
        static_assert(vy_jpeg_side_max == JPEG_MAX_DIMENSION);
        return width > vy_jpeg_side_max || height > vy_jpeg_side_max ? VY_ERR_DATA : VY_ERR_NONE;
    }

  private:
    // Runs body with the jump point set: a libjpeg error gives 2, and so does every later
    // call once libjpeg has failed.
    template <class Body>
    VyError jpeg_guarded(Body body) {
        if (broken) return VY_ERR_ACCESS;
        if (setjmp(errors.jump)) {
            broken = true;
            return VY_ERR_ACCESS;
        }
        return body();
    }

    void errors_install(j_common_ptr object) {
        object->err = jpeg_std_error(&errors.pub);
        errors.pub.error_exit = vy_jpeg_error_exit;
        errors.pub.output_message = vy_jpeg_message_cb;
        errors.pub.emit_message = vy_jpeg_message_cb;
        errors.pub.addon_message_table = jpeg_messages;
        errors.pub.first_addon_message = jpeg_message_scans;
        errors.pub.last_addon_message = jpeg_message_scans;
    }

    void release() {
        if (created && writing) jpeg_destroy_compress(&cinfo);
        if (created && !writing) jpeg_destroy_decompress(&dinfo);
        created = false;
        VyStreamFormat::close();
    }

    VyError header_read() {
        if (header_seen) {
            // A second look at the header decodes the file again from its start.
            jpeg_abort_decompress(&dinfo);
            vy_stream_seek_set(stream, 0);
            vy_jpeg_source_set(&dinfo, stream);
            started = false;
        }
        header_seen = true;
        markers.bytes.clear();
        markers.list.clear();
        if (jpeg_read_header(&dinfo, TRUE) != JPEG_HEADER_OK) return VY_ERR_ACCESS;
        width = int(dinfo.image_width);
        height = int(dinfo.image_height);
        file_type = VY_BYTE;
        switch (dinfo.jpeg_color_space) {
        case JCS_GRAYSCALE: file_mode = VY_GRAY; break;
        case JCS_RGB: file_mode = VY_RGB; break;
        case JCS_YCbCr:
            dinfo.out_color_space = JCS_YCbCr;
            file_mode = VY_YCBCR;
            break;
        case JCS_CMYK: file_mode = VY_CMYK; break;
        case JCS_YCCK:
            dinfo.out_color_space = JCS_CMYK;
            inverted_cmyk = true;
            file_mode = VY_CMYK;
            break;
        default: return VY_ERR_DATA;
        }
        file_mode |= VY_TOPDOWN;
        if (vy_mode_depth(file_mode) > 1) file_mode |= VY_PACKED;
        return VY_ERR_NONE;
    }

    // Decoding starts again with libjpeg's RGB output (the header is read again).
    VyError rgb_restart() {
        VyError result = header_read();
        if (result != VY_ERR_NONE) return result;
        dinfo.out_color_space = JCS_RGB;
        started = jpeg_start_decompress(&dinfo);
        return started ? VY_ERR_NONE : VY_ERR_ACCESS;
    }

    // The header fields and saved markers as attributes; libjpeg is not called here.
    void markers_read() {
        if (dinfo.progressive_mode) {
            int one = 1;
            attrs->set("Interlaced", VY_INT, 1, &one);
        }
        if (dinfo.density_unit != 0) {
            vy_attr_text_set(attrs, "ResolutionUnit", dinfo.density_unit == 1 ? "DPI" : "DPC", 3);
            vy_attr_float_set(attrs, "XResolution", dinfo.X_density);
            vy_attr_float_set(attrs, "YResolution", dinfo.Y_density);
        }
        for (const JpegMarker &m : markers.list) {
            const unsigned char *data = markers.bytes.data() + m.at;
            if (m.code == JPEG_COM)
                vy_attr_text_set(attrs, "Description", reinterpret_cast<const char *>(data),
                                 int(m.length));
            else
                vy_jpeg_exif_read(data, int(m.length), attrs);
        }
        markers = JpegMarkers();
    }

    VyError lines_read(void *buffer) {
        progress_total(int(dinfo.output_height), "Reading JPEG...");
        int line = 0, plane = 0;
        while (dinfo.output_scanline < dinfo.output_height) {
            JSAMPROW row = line_buffer;
            if (jpeg_read_scanlines(&dinfo, &row, 1) != 1) return VY_ERR_ACCESS;
            if (inverted_cmyk)
                for (int i = 0; i < line_size; ++i)
                    line_buffer[i] = (unsigned char)(255 - line_buffer[i]);
            vy_line_get(this, buffer, line, plane);
            if (!progress_step()) {
                jpeg_abort_decompress(&dinfo);
                started = false;
                return VY_ERR_ABORTED;
            }
            vy_line_advance(this, &line, &plane);
        }
        jpeg_finish_decompress(&dinfo);
        started = false;
        return VY_ERR_NONE;
    }

    VyError header_write() {
        jpeg_set_defaults(&cinfo);
        double v, x, y;
        if (vy_attr_number(attrs, "Interlaced", &v) && v != 0) jpeg_simple_progression(&cinfo);
        if (vy_attr_number(attrs, "JPEGQuality", &v))
            jpeg_set_quality(&cinfo, vy_clamp_to<int>(v), TRUE);
        int length;
        const char *unit = vy_attr_text(attrs, "ResolutionUnit", &length);
        if (unit && vy_attr_number(attrs, "XResolution", &x) &&
            vy_attr_number(attrs, "YResolution", &y)) {
            cinfo.density_unit = std::strcmp(unit, "DPI") == 0 ? 1 : 2;
            cinfo.X_density = vy_clamp_to<UINT16>(x);
            cinfo.Y_density = vy_clamp_to<UINT16>(y);
        }
        jpeg_start_compress(&cinfo, TRUE);
        const char *text = vy_attr_text(attrs, "Description", &length);
        if (text)
            jpeg_write_marker(&cinfo, JPEG_COM, reinterpret_cast<const JOCTET *>(text),
                              unsigned(length));
        if (!exif_block.empty())
            jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif_block.data(),
                              unsigned(exif_block.size()));
        return VY_ERR_NONE;
    }

    VyError lines_write(const void *buffer) {
        progress_total(height, "Writing JPEG...");
        int line = 0, plane = 0;
        while (cinfo.next_scanline < cinfo.image_height) {
            vy_line_put(this, buffer, line, plane);
            JSAMPROW row = line_buffer;
            if (jpeg_write_scanlines(&cinfo, &row, 1) != 1) return VY_ERR_ACCESS;
            if (!progress_step()) {
                jpeg_abort_compress(&cinfo);
                return VY_ERR_ABORTED;
            }
            vy_line_advance(this, &line, &plane);
        }
        jpeg_finish_compress(&cinfo);
        return VY_ERR_NONE;
    }

    jpeg_decompress_struct dinfo = {};
    jpeg_compress_struct cinfo = {};
    JpegErrorManager errors = {};
    jpeg_progress_mgr progress = {vy_jpeg_scans_check, 0, 0, 0, 0};
    JpegMarkers markers; // of the header being read
    bool inverted_cmyk = false; // a YCCK file: libjpeg's CMYK samples are inverted
    bool writing = false;
    bool created = false;     // the libjpeg object exists
    bool broken = false;      // libjpeg failed: the object may not be used again
    bool header_seen = false; // a header was read, so reading it again starts over
    bool started = false;     // decompression started, lines not yet all read
    std::vector<unsigned char> exif_block;
};

} // namespace

VyFormat *vy_jpeg_make() {
    return new (std::nothrow) VyJpegFormat();
}

void vy_jpeg_register() {
    vy_format_register(vy_jpeg_make);
}
