// PNG: single-image files through libpng, with the ancillary chunks as file attributes.
//
// libpng reports errors by long-jumping to the point its caller set. Every operation that
// calls libpng therefore runs its work inside png_guarded, and no object with a destructor
// lives in the frames a jump can cross: what the chunks need is gathered into members of
// the format before libpng is called.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "vy/formats/vy_format_io.h"
#include "vy/formats/vy_formats.h"
#include "vy/formats/vy_number.h"
#include "vy/vy_line.h"

namespace {

const char *const png_compressions[] = {"DEFLATE"};
constexpr int png_text_max = 512;
constexpr int png_pcal_params_max = 255;
constexpr int png_pcal_param_length_max = 99;
constexpr int png_ztxt_count = 1000; // text attributes of this count or more are compressed
// Deflate's greatest expansion of a stored byte.
constexpr int64_t png_deflate_ratio = 1032;
// What the chunks libpng inflates (compressed texts, the colour profile) may take: each at
// most 8 MB (libpng's default is 8,000,000 bytes; a real profile runs to a few MB, a real
// text, XMP included, to some hundred KB), all of a file together 16 MB, in file order. A
// chunk beyond what is left is dropped, as libpng drops one beyond its limit, and the image
// reads. libpng keeps at most 1000 texts and other stored chunks (its own default) and skips
// the rest.
constexpr int64_t png_inflated_max = int64_t(8) << 20;
constexpr int64_t png_inflated_total = int64_t(16) << 20;
constexpr png_uint_32 png_stored_chunks_max = 1000;
// Widths and heights beyond libpng's usual limit are refused, on reading and writing; a row is
// then within the cap.
constexpr png_uint_32 png_side_max = 1000000;
static_assert(int64_t(png_side_max) * 8 + 1 <= VY_READ_ALLOC_MAX);

[[noreturn]] void vy_png_error_cb(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void vy_png_warning_cb(png_structp, png_const_charp) {}

// Where a chunk libpng may inflate starts and ends in the file.
struct PngSpan {
    int64_t at, end;
};

// The stream a read takes its chunks from, and the chunks libpng may inflate with what they
// took: libpng's chunk limit is set at the header of each to what is left.
struct PngSource {
    VyStreamHandle *stream = nullptr;
    png_infop info = nullptr;
    std::vector<PngSpan> inflating;
    size_t next = 0;     // the next of them to start
    bool open = false;   // inflating[next] is being read
    int64_t spent = 0;   // of the total
    int64_t granted = 0; // the open one's limit
    int texts = 0;       // texts libpng held before the open one
    bool profile = false;
};

// At the header of a chunk libpng may inflate: its limit is what is left.
void png_inflating_open(png_structp png, PngSource *s) {
    s->texts = png_get_text(png, s->info, nullptr, nullptr);
    s->profile = png_get_valid(png, s->info, PNG_INFO_iCCP) != 0;
    s->granted = std::min(png_inflated_max, png_inflated_total - s->spent);
    // A limit of 0 would be none.
    png_set_chunk_malloc_max(png, png_alloc_size_t(std::max<int64_t>(s->granted, 1)));
    s->open = true;
}

// What the chunk just read took: what libpng holds of it, or, dropped, what it may have
// inflated (its limit, and no more than deflate makes of its bytes).
void png_inflating_settle(png_structp png, PngSource *s) {
    const PngSpan &span = s->inflating[s->next];
    int64_t took = std::min(s->granted, (span.end - span.at - 12) * png_deflate_ratio);
    png_textp texts;
    int count = png_get_text(png, s->info, &texts, nullptr);
    png_charp name;
    int compression;
    png_bytep profile;
    png_uint_32 length;
    if (count > s->texts)
        took = int64_t(std::max(texts[count - 1].text_length, texts[count - 1].itxt_length));
    else if (!s->profile &&
             png_get_iCCP(png, s->info, &name, &compression, &profile, &length) != 0)
        took = length;
    s->spent += took;
    s->open = false;
    ++s->next;
}

void vy_png_read_cb(png_structp png, png_bytep data, size_t length) {
    auto *source = static_cast<PngSource *>(png_get_io_ptr(png));
    int64_t at = vy_stream_tell(source->stream);
    if (source->open && at == source->inflating[source->next].end)
        png_inflating_settle(png, source);
    if (!source->open && source->next < source->inflating.size() &&
        at == source->inflating[source->next].at)
        png_inflating_open(png, source);
    if (length > INT32_MAX ||
        vy_stream_read(source->stream, data, int(length), 1) != int(length))
        png_error(png, "Read Error");
}

void vy_png_write_cb(png_structp png, png_bytep data, size_t length) {
    auto *stream = static_cast<VyStreamHandle *>(png_get_io_ptr(png));
    if (length > INT32_MAX || vy_stream_write(stream, data, int(length), 1) != int(length) ||
        vy_stream_failed(stream))
        png_error(png, "Write Error");
}

void vy_png_flush_cb(png_structp) {}

// Whether every chunk up to IEND but the image data lies within the stream: libpng allocates
// such a chunk's claimed length before it reads it (image data it reads as it goes, and an
// image cut short is its to report). Notes in source the chunks libpng may inflate: the
// first colour profile (it drops the others unread) and as many texts as it keeps (it skips
// the others unread). The stream is left at its start.
bool png_chunks_fit(VyStreamHandle *stream, PngSource *source) {
    int64_t size = vy_stream_size(stream), at = 8;
    bool fit = true, profile = false;
    size_t texts = 0;
    source->stream = stream;
    source->inflating.clear();
    source->next = 0;
    source->open = false;
    source->spent = 0;
    for (;;) {
        unsigned char head[8];
        vy_stream_seek_set(stream, int(at));
        if (vy_stream_failed(stream) || vy_stream_read(stream, head, 8, 1) != 8)
            break; // a file cut short is libpng's to report
        int64_t length = int64_t(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3];
        if (at + 12 + length > size) {
            fit = std::memcmp(head + 4, "IDAT", 4) == 0;
            break;
        }
        if (std::memcmp(head + 4, "IEND", 4) == 0) break;
        bool text = std::memcmp(head + 4, "zTXt", 4) == 0 || std::memcmp(head + 4, "iTXt", 4) == 0;
        bool first_profile = !profile && std::memcmp(head + 4, "iCCP", 4) == 0;
        if ((text && texts < png_stored_chunks_max) || first_profile)
            source->inflating.push_back({at, at + 12 + length});
        texts += text;
        profile = profile || first_profile;
        at += 12 + length;
    }
    vy_stream_seek_set(stream, 0); // clears what a read past the end set
    return fit && !vy_stream_failed(stream);
}

// Values libpng stores as fixed point (x 100000 in 32 bits): others make it fail the image.
bool png_fixed_fits(double v) {
    return std::isfinite(v) && std::fabs(v) < 21474.0;
}

// A keyword libpng can write: its check keeps Latin-1 letters and drops the rest, and an
// empty result fails the whole image.
bool png_keyword_fits(const char *key) {
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(key); *p; ++p)
        if ((*p > 32 && *p <= 126) || *p >= 161) return true;
    return false;
}

// Attributes that are texts of their own chunk, or no text at all.
bool png_text_excluded(const char *name) {
    static const char *const names[] = {"ResolutionUnit",  "InkNames",   "CalibrationUnits",
                                        "CalibrationName", "ICCProfile", "CalibrationParam",
                                        "ScaleUnit"};
    for (const char *n : names)
        if (std::strcmp(name, n) == 0) return true;
    return false;
}

// A float attribute of at least count values.
const float *png_attr_floats(const VyAttrHolder *attrs, const char *name, int count) {
    VyDataType type;
    int n;
    const void *data = attrs->get(name, &type, &n);
    return data && type == VY_FLOAT && n >= count ? static_cast<const float *>(data) : nullptr;
}

// A byte attribute of at least count bytes.
const unsigned char *png_attr_bytes(const VyAttrHolder *attrs, const char *name, int count,
                                    int *n) {
    VyDataType type;
    const void *data = attrs->get(name, &type, n);
    return data && type == VY_BYTE && *n >= count ? static_cast<const unsigned char *>(data)
                                                  : nullptr;
}

// The ancillary chunks that the attributes ask for, in the form libpng takes them.
struct PngChunks {
    bool gamma = false;
    double gamma_value = 0;
    bool phys = false;
    png_uint_32 phys_x = 0, phys_y = 0;
    bool offs = false;
    png_int_32 offs_x = 0, offs_y = 0;
    int offs_unit = 0;
    bool srgb = false;
    int srgb_intent = 0;
    bool chrm = false;
    double chrm_values[8] = {}; // white x, y, red, green, blue
    bool pcal = false;
    std::string pcal_name, pcal_units;
    png_int_32 pcal_x0 = 0, pcal_x1 = 0;
    int pcal_type = 0;
    std::vector<std::string> pcal_params;
    std::vector<png_charp> pcal_param_ptrs;
    const unsigned char *trns_alpha = nullptr; // palette alpha values
    int trns_count = 0;
    bool trns_color = false;
    png_color_16 trns_value = {};
    std::vector<png_text> texts;
    bool time = false;
    const unsigned char *icc = nullptr;
    int icc_length = 0;
    bool scal = false;
    int scal_unit = 0;
    double scal_width = 0, scal_height = 0;
};

class VyPngFormat : public VyStreamFormat {
  public:
    VyPngFormat()
        : VyStreamFormat("PNG", "Portable Network Graphic Format", "*.png;", png_compressions, 1,
                         0, vy_cpu_byte_order()) {}
    ~VyPngFormat() override { release(); }

    VyError header_open(VyFieldReader &) override {
        unsigned char signature[8] = {};
        if (vy_stream_read(stream, signature, 8, 1) <= 0) return VY_ERR_ACCESS;
        if (png_sig_cmp(signature, 0, 8) != 0) return VY_ERR_FORMAT;
        vy_stream_seek_set(stream, 0);
        if (!library_start()) return VY_ERR_FORMAT;
        std::strcpy(compression, "DEFLATE");
        image_count = 1;
        return VY_ERR_NONE;
    }

    VyError header_create() override {
        writing = true;
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, vy_png_error_cb,
                                      vy_png_warning_cb);
        if (!png) return VY_ERR_ACCESS;
        png_set_benign_errors(png, 1);
        return VY_ERR_NONE;
    }

    VyError close() override {
        release();
        return VY_ERR_NONE;
    }
    void *native_handle() override { return png; }

    VyError read_info(int) override {
        if (info) {
            // A second look at the header reads the file again from its start.
            vy_stream_seek_set(stream, 0);
            if (!library_start()) return VY_ERR_ACCESS;
        }
        if (!info) info = png_create_info_struct(png);
        source.info = info;
        if (!info || !png_chunks_fit(stream, &source)) return VY_ERR_ACCESS;
        // libpng's limit on a chunk, which its inflating keeps to.
        png_set_chunk_malloc_max(png, png_alloc_size_t(png_inflated_max));
        return png_guarded([this] { return header_read(); });
    }

    VyError read_data(void *buffer) override {
        if (!info || png_get_rowbytes(png, info) != size_t(line_size)) return VY_ERR_ACCESS;
        if (passes > 1) {
            // The passes of an interlaced image are combined in rows of the file's layout,
            // so that the caller's buffer (of whatever type) is only written to; the rest of
            // the file must be able to hold them (with a filter byte a row).
            int64_t bytes = int64_t(height) * line_size;
            if (bytes > VY_READ_ALLOC_MAX) return VY_ERR_DATA;
            if (!vy_stream_holds(stream, bytes + height, png_deflate_ratio)) return VY_ERR_ACCESS;
            try {
                rows.assign(size_t(height) * size_t(line_size), 0);
            } catch (const std::bad_alloc &) {
                return VY_ERR_MEMORY;
            }
        }
        VyError result = png_guarded([this, buffer] { return image_read(buffer); });
        rows = std::vector<unsigned char>();
        return result;
    }

    VyError write_info() override {
        int space = vy_color_space(caller_mode);
        file_mode = space | VY_TOPDOWN;
        file_type = caller_type;
        int depth = caller_type == VY_USHORT ? 16 : 8;
        int color;
        switch (space) {
        case VY_RGB: color = PNG_COLOR_TYPE_RGB; break;
        case VY_MAP: color = PNG_COLOR_TYPE_PALETTE; break;
        case VY_GRAY: color = PNG_COLOR_TYPE_GRAY; break;
        case VY_BINARY:
            color = PNG_COLOR_TYPE_GRAY;
            depth = 1;
            bit_pack = VY_BITS_1;
            break;
        default: return VY_ERR_DATA;
        }
        if (vy_mode_has_alpha(caller_mode)) {
            color |= PNG_COLOR_MASK_ALPHA;
            file_mode |= VY_ALPHA;
        }
        if (vy_mode_depth(file_mode) > 1) file_mode |= VY_PACKED;
        double interlaced;
        interlace = vy_attr_number(attrs, "Interlaced", &interlaced) && interlaced != 0
                        ? PNG_INTERLACE_ADAM7
                        : PNG_INTERLACE_NONE;
        chunks_gather(depth);
        if (!info) info = png_create_info_struct(png);
        if (!info) return VY_ERR_ACCESS;
        return png_guarded([this, depth, color] { return header_write(depth, color); });
    }

    VyError write_data(const void *buffer) override {
        return png_guarded([this, buffer] { return image_write(buffer); });
    }

    VyError check_write(const char *compression, VyColorMode mode, VyDataType type) const override {
        if (!vy_space_is_bitmap(mode) || (type != VY_BYTE && type != VY_USHORT)) return VY_ERR_DATA;
        // Palette and 1-bit images have no alpha channel (a palette's transparency is the
        // "TransparencyIndex").
        int space = vy_color_space(mode);
        if ((space == VY_MAP || space == VY_BINARY) && vy_mode_has_alpha(mode)) return VY_ERR_DATA;
        return vy_compression_in(compression, {"DEFLATE"}) ? VY_ERR_NONE : VY_ERR_COMPRESSION;
    }

    VyError check_size(const char *, int width, int height, VyColorMode,
                       VyDataType) const override {
        return png_uint_32(width) > png_side_max || png_uint_32(height) > png_side_max
                   ? VY_ERR_DATA
                   : VY_ERR_NONE;
    }

  private:
    // Runs body with libpng's jump point set: a libpng error gives 2, and so does every
    // later call once libpng has failed (its state is then undefined).
    template <class Body>
    VyError png_guarded(Body body) {
        if (broken) return VY_ERR_ACCESS;
        if (setjmp(png_jmpbuf(png))) {
            broken = true;
            return VY_ERR_ACCESS;
        }
        return body();
    }

    // A fresh read state over the stream at its start.
    bool library_start() {
        if (png) png_destroy_read_struct(&png, &info, nullptr);
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, vy_png_error_cb,
                                     vy_png_warning_cb);
        if (!png) return false;
        png_set_benign_errors(png, 1);
        png_set_user_limits(png, png_side_max, png_side_max);
        png_set_chunk_cache_max(png, png_stored_chunks_max);
        broken = false;
        return true;
    }

    void release() {
        if (png && writing) png_destroy_write_struct(&png, &info);
        if (png && !writing) png_destroy_read_struct(&png, &info, nullptr);
        png = nullptr;
        info = nullptr;
        VyStreamFormat::close();
    }

    VyError header_read() {
        png_set_read_fn(png, &source, vy_png_read_cb);
        png_read_info(png, info);
        png_uint_32 w, h;
        int depth, color, interlace_type;
        png_get_IHDR(png, info, &w, &h, &depth, &color, &interlace_type, nullptr, nullptr);
        width = int(w);
        height = int(h);
        switch (color) {
        case PNG_COLOR_TYPE_GRAY: file_mode = depth == 1 ? VY_BINARY : VY_GRAY; break;
        case PNG_COLOR_TYPE_RGB: file_mode = VY_RGB; break;
        // Every palette is read, two-level ones too: the file layer turns a black and white
        // palette into Binary and any other into the colours it holds.
        case PNG_COLOR_TYPE_PALETTE: file_mode = VY_MAP; break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: file_mode = VY_GRAY | VY_ALPHA; break;
        case PNG_COLOR_TYPE_RGB_ALPHA: file_mode = VY_RGB | VY_ALPHA; break;
        default: return VY_ERR_DATA;
        }
        file_type = depth == 16 ? VY_USHORT : VY_BYTE;
        file_mode |= VY_TOPDOWN;
        if (vy_mode_depth(file_mode) > 1) file_mode |= VY_PACKED;
        if (depth < 8) png_set_packing(png);
        // Grey samples of 2 and 4 bits come one per byte and the line layer scales them.
        if (color == PNG_COLOR_TYPE_GRAY && (depth == 2 || depth == 4))
            bit_pack = depth == 2 ? VY_BITS_2_BYTES : VY_BITS_4_BYTES;
        if (depth == 16 && vy_cpu_byte_order() == VY_LITTLE_ENDIAN) png_set_swap(png);
        if (color == PNG_COLOR_TYPE_PALETTE) {
            png_colorp entries;
            int count;
            if (png_get_PLTE(png, info, &entries, &count) == 0) return VY_ERR_FORMAT;
            palette_count = count < VY_PALETTE_SIZE ? count : VY_PALETTE_SIZE;
            for (int i = 0; i < palette_count; ++i)
                palette[i] = vy_rgb_pack(entries[i].red, entries[i].green, entries[i].blue);
        }
        passes = 1;
        if (interlace_type != PNG_INTERLACE_NONE) {
            int method = interlace_type;
            attrs->set("Interlaced", VY_INT, 1, &method);
            passes = png_set_interlace_handling(png);
        }
        png_read_update_info(png, info);
        vy_png_attrs_read(depth);
        return VY_ERR_NONE;
    }

    void vy_png_attrs_read(int depth) {
        double gamma;
        if (png_get_gAMA(png, info, &gamma)) vy_attr_float_set(attrs, "Gamma", gamma);
        png_uint_32 res_x = 0, res_y = 0;
        int res_unit = PNG_RESOLUTION_UNKNOWN;
        if (png_get_pHYs(png, info, &res_x, &res_y, &res_unit) &&
            res_unit == PNG_RESOLUTION_METER) {
            vy_attr_float_set(attrs, "XResolution", res_x / 100.0);
            vy_attr_float_set(attrs, "YResolution", res_y / 100.0);
            vy_attr_text_set(attrs, "ResolutionUnit", "DPC", 3);
        }
        // Positions in centimetres when the resolution says how large a pixel is.
        bool metric = res_unit == PNG_RESOLUTION_METER && res_x != 0 && res_y != 0;
        png_int_32 off_x, off_y;
        int off_unit;
        if (png_get_oFFs(png, info, &off_x, &off_y, &off_unit)) {
            double x = 0, y = 0;
            if (off_unit == PNG_OFFSET_PIXEL && metric)
                x = off_x / double(res_x) * 100, y = off_y / double(res_y) * 100;
            else if (off_unit == PNG_OFFSET_PIXEL)
                x = off_x, y = off_y;
            else if (metric)
                x = off_x / 10000.0, y = off_y / 10000.0;
            if (x != 0 && y != 0) {
                vy_attr_float_set(attrs, "YPosition", y);
                vy_attr_float_set(attrs, "XPosition", x);
            }
        }
        int intent;
        if (png_get_sRGB(png, info, &intent) && intent != 0)
            attrs->set("sRGBIntent", VY_INT, 1, &intent);
        double c[8];
        if (png_get_cHRM(png, info, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7])) {
            float values[8];
            for (int i = 0; i < 8; ++i) values[i] = float(c[i]);
            attrs->set("WhitePoint", VY_FLOAT, 2, values);
            attrs->set("PrimaryChromaticities", VY_FLOAT, 6, values + 2);
        }
        pcal_read();
        trns_read(depth);
        png_textp texts;
        int text_count;
        if (png_get_text(png, info, &texts, &text_count)) {
            for (int i = 0; i < text_count; ++i) {
                const char *text = texts[i].text;
                if (!text || !*text) continue;
                const char *key = texts[i].key;
                if (std::strcmp(key, "Creation Time") == 0) key = "DateTime";
                vy_attr_text_set(attrs, key, text, int(std::strlen(text)));
            }
        }
        png_timep time;
        char stamp[29];
        if (png_get_tIME(png, info, &time) && png_convert_to_rfc1123_buffer(stamp, time))
            vy_attr_text_set(attrs, "DateTimeModified", stamp, int(std::strlen(stamp)));
        png_charp icc_name;
        int icc_compression;
        png_bytep profile;
        png_uint_32 profile_length;
        if (png_get_iCCP(png, info, &icc_name, &icc_compression, &profile, &profile_length) &&
            profile_length <= INT32_MAX)
            attrs->set("ICCProfile", VY_BYTE, int(profile_length), profile);
        int scale_unit;
        double scale_x, scale_y;
        if (png_get_sCAL(png, info, &scale_unit, &scale_x, &scale_y) &&
            (scale_unit == PNG_SCALE_METER || scale_unit == PNG_SCALE_RADIAN)) {
            vy_attr_float_set(attrs, "XScale", scale_x);
            vy_attr_float_set(attrs, "YScale", scale_y);
            if (scale_unit == PNG_SCALE_METER)
                vy_attr_text_set(attrs, "ScaleUnit", "meters", 6);
            else
                vy_attr_text_set(attrs, "ScaleUnit", "radians", 7);
        }
    }

    void pcal_read() {
        png_charp purpose, units;
        png_int_32 limits[2];
        int type, count;
        png_charpp params;
        if (!png_get_pCAL(png, info, &purpose, &limits[0], &limits[1], &type, &count, &units,
                          &params))
            return;
        vy_attr_text_set(attrs, "CalibrationName", purpose, int(std::strlen(purpose)));
        attrs->set("CalibrationLimits", VY_INT, 2, limits);
        vy_attr_text_set(attrs, "CalibrationUnits", units, int(std::strlen(units)));
        unsigned char equation = (unsigned char)type;
        attrs->set("CalibrationEquation", VY_BYTE, 1, &equation);
        // Each parameter followed by a line feed, then the NUL: made in place in the table.
        int total = 1;
        for (int i = 0; i < count; ++i) total += int(std::strlen(params[i])) + 1;
        if (!attrs->set("CalibrationParam", VY_BYTE, total, nullptr)) return;
        char *out = static_cast<char *>(attrs->get("CalibrationParam", nullptr, nullptr));
        for (int i = 0; i < count; ++i) {
            size_t n = std::strlen(params[i]);
            std::memcpy(out, params[i], n);
            out[n] = '\n';
            out += n + 1;
        }
    }

    void trns_read(int depth) {
        png_bytep alpha;
        int count;
        png_color_16p colour;
        if (!png_get_tRNS(png, info, &alpha, &count, &colour)) return;
        auto level = [depth](png_uint_16 v) { return (unsigned char)(depth == 16 ? v >> 8 : v); };
        int space = vy_color_space(file_mode);
        if (space == VY_MAP) {
            attrs->set("TransparencyIndex", VY_BYTE, count, alpha);
        } else if (space == VY_RGB) {
            unsigned char rgb[3] = {level(colour->red), level(colour->green), level(colour->blue)};
            attrs->set("TransparentColor", VY_BYTE, 3, rgb);
        } else {
            unsigned char grey = level(colour->gray);
            attrs->set("TransparencyIndex", VY_BYTE, 1, &grey);
        }
    }

    VyError image_read(void *buffer) {
        progress_total(height * passes, "Reading PNG...");
        if (passes == 1) {
            for (int y = 0; y < height; ++y) {
                png_read_row(png, line_buffer, nullptr);
                vy_line_get(this, buffer, y, 0);
                if (!progress_step()) return VY_ERR_ABORTED;
            }
        } else {
            for (int pass = 0; pass < passes; ++pass)
                for (int y = 0; y < height; ++y) {
                    png_read_row(png, rows.data() + size_t(y) * size_t(line_size), nullptr);
                    if (!progress_step()) return VY_ERR_ABORTED;
                }
            for (int y = 0; y < height; ++y) {
                std::memcpy(line_buffer, rows.data() + size_t(y) * size_t(line_size),
                            size_t(line_size));
                vy_line_get(this, buffer, y, 0);
            }
        }
        png_read_end(png, nullptr);
        return VY_ERR_NONE;
    }

    // Gathers every chunk the attributes ask for; libpng is not called here.
    void chunks_gather(int depth) {
        chunks = PngChunks();
        PngChunks &c = chunks;
        double v, x, y;
        if (vy_attr_number(attrs, "Gamma", &v) && png_fixed_fits(v)) {
            c.gamma = true;
            c.gamma_value = v;
        }
        int length;
        const char *unit = vy_attr_text(attrs, "ResolutionUnit", &length);
        bool inch = unit && std::strcmp(unit, "DPI") == 0;
        bool resolution = unit && vy_attr_number(attrs, "XResolution", &x) &&
                          vy_attr_number(attrs, "YResolution", &y);
        if (resolution) {
            double per_metre = inch ? 100 / 2.54 : 100;
            c.phys = true;
            c.phys_x = vy_clamp_to<png_uint_32>(x * per_metre);
            c.phys_y = vy_clamp_to<png_uint_32>(y * per_metre);
        }
        if (vy_attr_number(attrs, "XPosition", &x) && vy_attr_number(attrs, "YPosition", &y)) {
            double scale = !resolution ? 1 : inch ? 25400 : 10000;
            c.offs = true;
            c.offs_unit = resolution ? PNG_OFFSET_MICROMETER : PNG_OFFSET_PIXEL;
            c.offs_x = vy_clamp_to<png_int_32>(x * scale);
            c.offs_y = vy_clamp_to<png_int_32>(y * scale);
        }
        if (vy_attr_number(attrs, "sRGBIntent", &v)) {
            c.srgb = true;
            c.srgb_intent = vy_clamp_to<int>(v);
        }
        const float *white = png_attr_floats(attrs, "WhitePoint", 2);
        const float *primaries = png_attr_floats(attrs, "PrimaryChromaticities", 6);
        if (white && primaries) {
            c.chrm = true;
            for (int i = 0; i < 8; ++i) {
                c.chrm_values[i] = i < 2 ? white[i] : primaries[i - 2];
                c.chrm = c.chrm && png_fixed_fits(c.chrm_values[i]);
            }
        }
        pcal_gather();
        int n;
        const unsigned char *index = png_attr_bytes(attrs, "TransparencyIndex", 1, &n);
        int space = vy_color_space(file_mode);
        int scale = depth == 16 ? 256 : 1;
        if (index && space == VY_MAP) {
            c.trns_alpha = index;
            c.trns_count = n;
        } else if (index && space == VY_GRAY) {
            c.trns_color = true;
            c.trns_value.gray = png_uint_16(index[0] * scale);
        }
        const unsigned char *rgb = png_attr_bytes(attrs, "TransparentColor", 3, &n);
        if (rgb && space == VY_RGB) {
            c.trns_color = true;
            c.trns_value.red = png_uint_16(rgb[0] * scale);
            c.trns_value.green = png_uint_16(rgb[1] * scale);
            c.trns_value.blue = png_uint_16(rgb[2] * scale);
        }
        attrs->for_each(&c.texts, vy_png_text_cb);
        c.time = attrs->get("DateTimeModified", nullptr, nullptr) != nullptr;
        c.icc = png_attr_bytes(attrs, "ICCProfile", 1, &c.icc_length);
        const char *scale_unit = vy_attr_text(attrs, "ScaleUnit", &length);
        if (scale_unit && vy_attr_number(attrs, "XScale", &x) &&
            vy_attr_number(attrs, "YScale", &y) && std::isfinite(x) && std::isfinite(y) && x > 0 &&
            y > 0) {
            c.scal_unit = std::strcmp(scale_unit, "meters") == 0    ? PNG_SCALE_METER
                          : std::strcmp(scale_unit, "radians") == 0 ? PNG_SCALE_RADIAN
                                                                    : PNG_SCALE_UNKNOWN;
            c.scal = c.scal_unit != PNG_SCALE_UNKNOWN;
            c.scal_width = x;
            c.scal_height = y;
        }
    }

    // Byte texts of 3 characters or more become text chunks, up to the first 512.
    static int vy_png_text_cb(void *user, int, const char *name, VyDataType type, int count,
                              const void *data) {
        auto *texts = static_cast<std::vector<png_text> *>(user);
        const char *text = static_cast<const char *>(data);
        if (type != VY_BYTE || count < 4 || text[count - 1] != '\0' || png_text_excluded(name) ||
            !png_keyword_fits(name) || texts->size() == size_t(png_text_max))
            return 1;
        png_text entry = {};
        entry.compression =
            count >= png_ztxt_count ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE;
        entry.key = const_cast<char *>(name);
        entry.text = const_cast<char *>(text);
        entry.text_length = size_t(count - 1);
        texts->push_back(entry);
        return 1;
    }

    void pcal_gather() {
        int name_length, units_length, params_length, n;
        const char *name = vy_attr_text(attrs, "CalibrationName", &name_length);
        const char *units = vy_attr_text(attrs, "CalibrationUnits", &units_length);
        const char *params = vy_attr_text(attrs, "CalibrationParam", &params_length);
        const unsigned char *equation = png_attr_bytes(attrs, "CalibrationEquation", 1, &n);
        VyDataType type;
        const void *limits = attrs->get("CalibrationLimits", &type, &n);
        if (!name || !units || !params || !equation || !limits || type != VY_INT || n < 2 ||
            !png_keyword_fits(name))
            return;
        PngChunks &c = chunks;
        // Each piece ended by a line feed is a parameter; a longer one than the chunk's
        // readers take drops the chunk rather than change its number.
        for (const char *p = params, *end = params + params_length; p < end;) {
            const char *feed = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
            if (!feed || c.pcal_params.size() == size_t(png_pcal_params_max)) break;
            if (feed - p > png_pcal_param_length_max) return;
            c.pcal_params.emplace_back(p, feed);
            p = feed + 1;
        }
        for (std::string &param : c.pcal_params) c.pcal_param_ptrs.push_back(param.data());
        c.pcal = true;
        c.pcal_name.assign(name, size_t(name_length));
        c.pcal_units.assign(units, size_t(units_length));
        c.pcal_x0 = static_cast<const int32_t *>(limits)[0];
        c.pcal_x1 = static_cast<const int32_t *>(limits)[1];
        c.pcal_type = equation[0];
    }

    VyError header_write(int depth, int color) {
        png_set_write_fn(png, stream, vy_png_write_cb, vy_png_flush_cb);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, color, interlace,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        if (color == PNG_COLOR_TYPE_PALETTE) {
            png_color entries[VY_PALETTE_SIZE];
            for (int i = 0; i < palette_count; ++i)
                vy_rgb_unpack(&entries[i].red, &entries[i].green, &entries[i].blue, palette[i]);
            png_set_PLTE(png, info, entries, palette_count);
        }
        double level;
        if (vy_attr_number(attrs, "ZIPQuality", &level))
            png_set_compression_level(png, vy_clamp_to<int>(level));
        chunks_set();
        png_write_info(png, info);
        if (depth == 16 && vy_cpu_byte_order() == VY_LITTLE_ENDIAN) png_set_swap(png);
        passes = interlace == PNG_INTERLACE_ADAM7 ? png_set_interlace_handling(png) : 1;
        return VY_ERR_NONE;
    }

    void chunks_set() {
        PngChunks &c = chunks;
        if (c.gamma) png_set_gAMA(png, info, c.gamma_value);
        if (c.phys) png_set_pHYs(png, info, c.phys_x, c.phys_y, PNG_RESOLUTION_METER);
        if (c.offs) png_set_oFFs(png, info, c.offs_x, c.offs_y, c.offs_unit);
        if (c.srgb) png_set_sRGB(png, info, c.srgb_intent);
        const double *h = c.chrm_values;
        if (c.chrm) png_set_cHRM(png, info, h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7]);
        if (c.pcal)
            png_set_pCAL(png, info, c.pcal_name.data(), c.pcal_x0, c.pcal_x1, c.pcal_type,
                         int(c.pcal_params.size()), c.pcal_units.data(), c.pcal_param_ptrs.data());
        if (c.trns_alpha) png_set_tRNS(png, info, c.trns_alpha, c.trns_count, nullptr);
        if (c.trns_color) png_set_tRNS(png, info, nullptr, 0, &c.trns_value);
        if (!c.texts.empty()) png_set_text(png, info, c.texts.data(), int(c.texts.size()));
        if (c.time) {
            png_time now;
            png_convert_from_time_t(&now, std::time(nullptr));
            png_set_tIME(png, info, &now);
        }
        if (c.icc)
            png_set_iCCP(png, info, "ICC Profile", PNG_COMPRESSION_TYPE_BASE, c.icc,
                         png_uint_32(c.icc_length));
        if (c.scal) png_set_sCAL(png, info, c.scal_unit, c.scal_width, c.scal_height);
    }

    VyError image_write(const void *buffer) {
        progress_total(height * passes, "Writing PNG...");
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < height; ++y) {
                vy_line_put(this, buffer, y, 0);
                png_write_row(png, line_buffer);
                if (!progress_step()) return VY_ERR_ABORTED;
            }
        png_write_end(png, nullptr);
        return VY_ERR_NONE;
    }

    png_structp png = nullptr;
    png_infop info = nullptr;
    bool writing = false;
    bool broken = false; // libpng failed: the state may not be used again
    int passes = 1;
    int interlace = PNG_INTERLACE_NONE;
    std::vector<unsigned char> rows; // the image of an interlaced read, in the file's layout
    PngSource source;
    PngChunks chunks;
};

} // namespace

VyFormat *vy_png_make() {
    return new (std::nothrow) VyPngFormat();
}

void vy_png_register() {
    vy_format_register(vy_png_make);
}
