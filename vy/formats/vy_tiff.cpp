// TIFF: multi-image files through libtiff, one image per directory, read from strips or
// tiles and written in strips, with the directory's tags as file attributes.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "vy/formats/vy_format_io.h"
#include "vy/formats/vy_formats.h"
#include "vy/formats/vy_number.h"
#include "vy/vy_line.h"
#include "vy/vy_progress.h"

namespace {

constexpr int tiff_compression_count = 15;
const char *const tiff_compression_names[tiff_compression_count] = {
    "NONE",     "CCITTRLE", "CCITTFAX3",    "CCITTFAX4", "LZW",
    "JPEG",     "NEXT",     "CCITTRLEW",    "RLE",       "THUNDERSCAN",
    "PIXARLOG", "DEFLATE",  "ADOBEDEFLATE", "SGILOG",    "SGILOG24"};
const int tiff_compression_codes[tiff_compression_count] = {
    COMPRESSION_NONE,          COMPRESSION_CCITTRLE,  COMPRESSION_CCITTFAX3,
    COMPRESSION_CCITTFAX4,     COMPRESSION_LZW,       COMPRESSION_JPEG,
    COMPRESSION_NEXT,          COMPRESSION_CCITTRLEW, COMPRESSION_PACKBITS,
    COMPRESSION_THUNDERSCAN,   COMPRESSION_PIXARLOG,  COMPRESSION_DEFLATE,
    COMPRESSION_ADOBE_DEFLATE, COMPRESSION_SGILOG,    COMPRESSION_SGILOG24};

int vy_tiff_compression_index(int code) {
    for (int i = 0; i < tiff_compression_count; ++i)
        if (tiff_compression_codes[i] == code) return i;
    return -1;
}

// The file record keeps 11 characters of a name, so "ADOBEDEFLATE" comes back cut short:
// a name of that length also stands for the longer one it begins.
int vy_tiff_compression_by_name(const char *name) {
    size_t kept = VY_COMPRESSION_SIZE - 1;
    for (int i = 0; i < tiff_compression_count; ++i) {
        const char *known = tiff_compression_names[i];
        if (std::strcmp(known, name) == 0 ||
            (std::strlen(name) == kept && std::strncmp(known, name, kept) == 0))
            return tiff_compression_codes[i];
    }
    return -1;
}

int vy_tiff_compression_default(VyColorMode mode, VyDataType type) {
    switch (vy_color_space(mode)) {
    case VY_BINARY: return COMPRESSION_CCITTRLE;
    case VY_MAP: return COMPRESSION_PACKBITS;
    case VY_XYZ: return COMPRESSION_SGILOG;
    case VY_YCBCR:
        if (type == VY_BYTE) return COMPRESSION_JPEG;
        break;
    }
    return type == VY_FLOAT || type == VY_CFLOAT ? COMPRESSION_NONE : COMPRESSION_LZW;
}

int vy_tiff_compression_code(const char *name, VyColorMode mode, VyDataType type) {
    return name && *name ? vy_tiff_compression_by_name(name)
                         : vy_tiff_compression_default(mode, type);
}

bool tiff_is_sgilog(int code) {
    return code == COMPRESSION_SGILOG || code == COMPRESSION_SGILOG24;
}

// The most bytes a coding decodes from one stored byte: deflate's 258-byte matches, an LZW
// code of 12 bits standing for up to 3839 bytes, a PackBits or SGILog run (LogLuv turned into
// three floats a pixel), ThunderScan's runs of 63 4-bit pixels. PixarLog inflates 16-bit
// values that may become floats. The fax codings and NeXT may code a row in one code and
// JPEG blocks in a fraction of a bit: they are held to deflate's ratio, which a real file of
// theirs stays far below.
int64_t vy_tiff_decode_ratio(int code) {
    switch (code) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;
    case COMPRESSION_THUNDERSCAN: return 32;
    case COMPRESSION_SGILOG:
    case COMPRESSION_SGILOG24: return 194;
    case COMPRESSION_LZW: return 2560;
    case COMPRESSION_PIXARLOG: return 2 * 1032;
    }
    return 1032;
}

// Tags carried as attributes of their own name. Kinds: 0 uint32; 1 text (count -1: counted
// bytes); 2 uint16; 3 two uint16; 4 float (count > 0: that many floats); 5 double
// (count -1: counted doubles).
struct TiffTag {
    const char *name;
    ttag_t tag;
    int kind;
    int count;
};

const TiffTag tiff_tags[] = {
    {"ReferenceBlackWhite", TIFFTAG_REFERENCEBLACKWHITE, 4, 6},
    {"WhitePoint", TIFFTAG_WHITEPOINT, 4, 2},
    {"PrimaryChromaticities", TIFFTAG_PRIMARYCHROMATICITIES, 4, 6},
    {"YCbCrCoefficients", TIFFTAG_YCBCRCOEFFICIENTS, 4, 3},
    {"YCbCrSubSampling", TIFFTAG_YCBCRSUBSAMPLING, 3, 0},
    {"YCbCrPositioning", TIFFTAG_YCBCRPOSITIONING, 2, 0},
    {"DocumentName", TIFFTAG_DOCUMENTNAME, 1, 0},
    {"PageNumber", TIFFTAG_PAGENUMBER, 3, 0},
    {"PageName", TIFFTAG_PAGENAME, 1, 0},
    {"XPosition", TIFFTAG_XPOSITION, 4, 0},
    {"YPosition", TIFFTAG_YPOSITION, 4, 0},
    {"InkSet", TIFFTAG_INKSET, 2, 0},
    {"NumberOfInks", TIFFTAG_NUMBEROFINKS, 2, 0},
    {"TargetPrinter", TIFFTAG_TARGETPRINTER, 1, 0},
    {"DotRange", TIFFTAG_DOTRANGE, 3, 0},
    {"StoNits", TIFFTAG_STONITS, 5, 0},
    {"SMinSampleValue", TIFFTAG_SMINSAMPLEVALUE, 5, 0},
    {"SMaxSampleValue", TIFFTAG_SMAXSAMPLEVALUE, 5, 0},
    {"HalftoneHints", TIFFTAG_HALFTONEHINTS, 3, 0},
    {"SubfileType", TIFFTAG_SUBFILETYPE, 0, 0},
    {"Description", TIFFTAG_IMAGEDESCRIPTION, 1, 0},
    {"Author", TIFFTAG_ARTIST, 1, 0},
    {"Copyright", TIFFTAG_COPYRIGHT, 1, 0},
    {"DateTime", TIFFTAG_DATETIME, 1, 0},
    {"Make", TIFFTAG_MAKE, 1, 0},
    {"Model", TIFFTAG_MODEL, 1, 0},
    {"Software", TIFFTAG_SOFTWARE, 1, 0},
    {"HostComputer", TIFFTAG_HOSTCOMPUTER, 1, 0},
    {"GeoTiePoints", 33922, 5, -1},
    {"GeoTransMatrix", 34264, 5, -1},
    {"IntergraphMatrix", 33920, 5, -1},
    {"GeoPixelScale", 33550, 5, -1},
    {"GeoDoubleParams", 34736, 5, -1},
    {"GeoASCIIParams", 34737, 1, -1},
};

// The GeoTIFF tags are not libtiff's own: every TIFF handle learns them, with 32-bit counts,
// through the tag extender.
char geo_tie_points[] = "GeoTiePoints";
char geo_trans_matrix[] = "GeoTransMatrix";
char geo_intergraph_matrix[] = "IntergraphMatrix";
char geo_pixel_scale[] = "GeoPixelScale";
char geo_double_params[] = "GeoDoubleParams";
char geo_ascii_params[] = "GeoASCIIParams";

const TIFFFieldInfo tiff_geo_fields[] = {
    {33922, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, geo_tie_points},
    {34264, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, geo_trans_matrix},
    {33920, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, geo_intergraph_matrix},
    {33550, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, geo_pixel_scale},
    {34736, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, geo_double_params},
    {34737, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_ASCII, FIELD_CUSTOM, 1, 1, geo_ascii_params},
};

TIFFExtendProc tiff_previous_extender = nullptr;

void tiff_tags_extend(TIFF *tif) {
    TIFFMergeFieldInfo(tif, tiff_geo_fields, sizeof tiff_geo_fields / sizeof tiff_geo_fields[0]);
    if (tiff_previous_extender) tiff_previous_extender(tif);
}

void tiff_library_setup() {
    static bool done = false;
    if (done) return;
    done = true;
    // The process-wide handlers print to standard error; each handle has its own.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    tiff_previous_extender = TIFFSetTagExtender(tiff_tags_extend);
}

// Errors are counted for the handle's format, warnings dropped; neither is shown.
int tiff_error_cb(TIFF *, void *user, const char *, const char *, va_list) {
    ++*static_cast<int *>(user);
    return 1;
}

int tiff_warning_cb(TIFF *, void *, const char *, const char *, va_list) {
    return 1;
}

VyStreamHandle *tiff_stream(thandle_t handle) {
    return static_cast<VyStreamHandle *>(handle);
}

tmsize_t vy_tiff_read_proc(thandle_t handle, void *buffer, tmsize_t count) {
    if (count < 0 || count > INT32_MAX) return -1;
    return vy_stream_read(tiff_stream(handle), buffer, int(count), 1);
}

tmsize_t vy_tiff_write_proc(thandle_t handle, void *buffer, tmsize_t count) {
    if (count < 0 || count > INT32_MAX) return -1;
    return vy_stream_write(tiff_stream(handle), buffer, int(count), 1);
}

toff_t vy_tiff_seek_proc(thandle_t handle, toff_t offset, int whence) {
    VyStreamHandle *stream = tiff_stream(handle);
    auto relative = int64_t(offset); // a backward move comes as a wrapped offset
    if (relative < INT32_MIN || relative > INT32_MAX) return toff_t(-1);
    switch (whence) {
    case SEEK_SET: vy_stream_seek_set(stream, int(relative)); break;
    case SEEK_CUR: vy_stream_seek_cur(stream, int(relative)); break;
    case SEEK_END: vy_stream_seek_end(stream, int(relative)); break;
    }
    return vy_stream_failed(stream) ? toff_t(-1) : toff_t(vy_stream_tell(stream));
}

// The stream is the format's: it is closed once the file is finished (VyTiffFormat::release).
int vy_tiff_close_proc(thandle_t) {
    return 0;
}

toff_t vy_tiff_size_proc(thandle_t handle) {
    return toff_t(vy_stream_size(tiff_stream(handle)));
}

int vy_tiff_map_proc(thandle_t, void **, toff_t *) {
    return 0;
}

void vy_tiff_unmap_proc(thandle_t, void *, toff_t) {}

// name only titles libtiff's messages.
TIFF *vy_tiff_client_open(VyStreamHandle *stream, const char *name, const char *mode, int *errors) {
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiff_error_cb, errors);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiff_warning_cb, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(VY_READ_ALLOC_MAX));
    TIFF *tif = TIFFClientOpenExt(name, mode, stream, vy_tiff_read_proc, vy_tiff_write_proc,
                                  vy_tiff_seek_proc, vy_tiff_close_proc, vy_tiff_size_proc,
                                  vy_tiff_map_proc, vy_tiff_unmap_proc, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

// mode "r" reads, "w" writes. A refused file's stream is closed here; an opened one's is the
// caller's to close after TIFFClose.
TIFF *vy_tiff_open(const char *path, const char *mode, int *errors) {
    tiff_library_setup();
    VyStreamHandle *stream = mode[0] == 'r' ? vy_stream_open(path) : vy_stream_create(path);
    if (!stream) return nullptr;
    // The stream's name may be a memory block or a stream handle rather than a text.
    TIFF *tif = vy_tiff_client_open(stream, "TIFF", mode, errors);
    if (!tif) vy_stream_close(stream);
    return tif;
}

// Complex samples of two signed integers as two floats: 16-bit parts from the last back
// (the line grows), 32-bit parts in place.
void vy_tiff_complex_int_to_float(unsigned char *line, int samples, int kind) {
    int parts = 2 * samples;
    if (kind == 1) {
        for (int i = parts - 1; i >= 0; --i) {
            int16_t v;
            std::memcpy(&v, line + 2 * i, sizeof v);
            float f = v;
            std::memcpy(line + 4 * i, &f, sizeof f);
        }
    } else {
        for (int i = 0; i < parts; ++i) {
            int32_t v;
            std::memcpy(&v, line + 4 * i, sizeof v);
            float f = float(v);
            std::memcpy(line + 4 * i, &f, sizeof f);
        }
    }
}

// The file's signed a* and b* against offset values with 0 at the middle of the range:
// samples 1 and 2 of every pixel of depth samples, or the whole line of planes 1 and 2 when
// the planes are separate (depth 1).
void vy_tiff_lab_ab_offset(unsigned char *line, int width, VyDataType type, int depth, int plane,
                           int direction) {
    if (depth == 1 && plane != 1 && plane != 2) return;
    auto shift = [&](auto *samples, unsigned offset) {
        using T = std::remove_pointer_t<decltype(samples)>;
        unsigned delta = direction == 0 ? offset : 0u - offset;
        for (int x = 0; x < width; ++x)
            for (int c = depth == 1 ? 0 : 1; c < (depth == 1 ? 1 : 3); ++c) {
                T &v = samples[size_t(depth) * size_t(x) + size_t(c)];
                v = T(v + delta);
            }
    };
    if (type == VY_BYTE) shift(line, 0x80u);
    if (type == VY_USHORT) shift(reinterpret_cast<uint16_t *>(line), 0x8000u);
}

class VyTiffFormat : public VyFormat {
  public:
    VyTiffFormat()
        : VyFormat("TIFF", "Tagged Image File Format", "*.tif;*.tiff;", tiff_compression_names,
                   tiff_compression_count, 1) {}
    ~VyTiffFormat() override { release(); }

    VyError open_read(const char *path) override {
        tif = vy_tiff_open(path, "r", &library_errors);
        if (!tif) return VY_ERR_FORMAT;
        uint16_t code = COMPRESSION_NONE;
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &code);
        int index = vy_tiff_compression_index(code);
        if (index < 0) {
            release();
            return VY_ERR_COMPRESSION;
        }
        vy_str_copy(compression, VY_COMPRESSION_SIZE, tiff_compression_names[index]);
        image_count = int(TIFFNumberOfDirectories(tif));
        images_spent.clear();
        file_bytes_spent = 0;
        directory = 0; // the open reads the first one, and counting the others moves nothing
        return VY_ERR_NONE;
    }

    VyError create_write(const char *path) override {
        tif = vy_tiff_open(path, "w", &library_errors);
        return tif ? VY_ERR_NONE : VY_ERR_OPEN;
    }

    // What libtiff still holds goes out before the stream is closed, where a failure is lost.
    // After a refused frame the file ends with the frames it took (release cuts the chain of
    // directories there), and the refused frame's data fails the flush as it failed before.
    VyError close() override {
        bool whole = true;
        if (tif && is_new && !frame_refused) {
            VyStreamHandle *stream = tiff_stream(TIFFClientdata(tif));
            whole = TIFFFlush(tif) != 0;
            vy_stream_flush(stream);
            whole = whole && !vy_stream_failed(stream);
        }
        const bool finished = release();
        return whole && finished ? VY_ERR_NONE : VY_ERR_ACCESS;
    }
    void *native_handle() override { return tif; }

    VyError read_info(int index) override {
        min_is_white = false;
        complex_kind = 0;
        cielab = false;
        compact = false;
        tiled = false;
        tile_band.reset();
        tile_row_start = -1;
        if (!directory_select(index)) return VY_ERR_ACCESS;
        vy_format_attrs_clear(attrs);
        uint16_t code = COMPRESSION_NONE;
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &code);
        int c = vy_tiff_compression_index(code);
        if (c < 0) return VY_ERR_COMPRESSION;
        vy_str_copy(compression, VY_COMPRESSION_SIZE, tiff_compression_names[c]);
        uint32_t w, h;
        uint16_t photometric;
        if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) ||
            !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) ||
            !TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
            return VY_ERR_FORMAT;
        if (w > INT32_MAX || h > INT32_MAX) return VY_ERR_DATA;
        width = int(w);
        height = int(h);
        vy_attr_ushort_set(attrs, "Photometric", photometric);
        VyError result = photometric_read(photometric, code);
        if (result != VY_ERR_NONE) return result;
        uint16_t bits = 1, samples = 1, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        if (bits == 1 && file_mode == VY_GRAY) file_mode = VY_BINARY;
        if (photometric == PHOTOMETRIC_PALETTE && (samples != 1 || bits > 8)) return VY_ERR_DATA;
        if (photometric == PHOTOMETRIC_MASK && (samples != 1 || bits != 1)) return VY_ERR_DATA;
        TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
        bool contiguous = planar == PLANARCONFIG_CONTIG;
        if (contiguous && samples > 1) file_mode |= VY_PACKED;
        uint16_t extra_count;
        uint16_t *extra;
        if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra_count, &extra) && extra_count == 1) {
            vy_attr_ushort_set(attrs, "ExtraSampleInfo", extra[0]);
            if (extra[0] <= EXTRASAMPLE_UNASSALPHA) file_mode |= VY_ALPHA;
        }
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
        if (!sample_type(format, bits)) return VY_ERR_DATA;
        // Packed bits are unpacked by the line layer one sample per pixel only.
        if (bits < 8 && contiguous && samples > 1) return VY_ERR_DATA;
        uint16_t *red, *green, *blue;
        if (photometric == PHOTOMETRIC_PALETTE &&
            TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) {
            palette_count = 1 << bits;
            for (int i = 0; i < palette_count; ++i)
                palette[i] = vy_rgb_pack(red[i] >> 8, green[i] >> 8, blue[i] >> 8);
        }
        scan_size = TIFFScanlineSize(tif);
        tiled = TIFFIsTiled(tif);
        if (tiled && (result = tiles_prepare()) != VY_ERR_NONE) return result;
        int depth = vy_mode_depth(file_mode);
        if (samples < depth) return VY_ERR_DATA;
        if (!decode_cost_spend(index, code, contiguous, depth, samples)) return VY_ERR_ACCESS;
        // Samples beyond the mode's are dropped from each pixel of a read line.
        compact = contiguous && samples > depth;
        samples_per_pixel = samples;
        if (compact) {
            if (scan_size > VY_READ_ALLOC_MAX) return VY_ERR_DATA;
            scan_row.reset(new (std::nothrow) unsigned char[size_t(scan_size)]);
            if (!scan_row) return VY_ERR_MEMORY;
        }
        uint16_t orientation = ORIENTATION_TOPLEFT;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
        if (orientation == ORIENTATION_TOPLEFT || orientation == ORIENTATION_TOPRIGHT ||
            orientation == ORIENTATION_LEFTTOP || orientation == ORIENTATION_RIGHTTOP)
            file_mode |= VY_TOPDOWN;
        vy_tiff_attrs_read(bits, samples);
        return VY_ERR_NONE;
    }

    VyError read_data(void *buffer) override {
        if (scan_size <= 0 || (!compact && scan_size > allocated)) return VY_ERR_DATA;
        unsigned char *dest = compact ? scan_row.get() : line_buffer;
        if (tiled && !tile_band) {
            tile_band.reset(new (std::nothrow) unsigned char[size_t(tile_band_size())]);
            if (!tile_band) return VY_ERR_MEMORY;
        }
        int total = vy_line_total(this);
        vy_progress_total(progress, total, "Reading TIFF...");
        int line = 0, plane = 0;
        for (int i = 0; i < total; ++i) {
            int got = tiled ? vy_tiff_tile_line_read(dest, line, plane)
                            : TIFFReadScanline(tif, dest, uint32_t(line), uint16_t(plane));
            if (got <= 0) return VY_ERR_ACCESS;
            if (compact) samples_compact();
            line_decode(plane);
            vy_line_get(this, buffer, line, plane);
            if (!vy_progress_step(progress)) return VY_ERR_ABORTED;
            vy_line_advance(this, &line, &plane);
        }
        return VY_ERR_NONE;
    }

    VyError write_info() override {
        file_mode = caller_mode;
        file_type = caller_type;
        int space = vy_color_space(caller_mode);
        int code = vy_tiff_compression_code(compression, caller_mode, caller_type);
        int c = vy_tiff_compression_index(code);
        if (c < 0) return VY_ERR_COMPRESSION;
        vy_str_copy(compression, VY_COMPRESSION_SIZE, tiff_compression_names[c]);
        if (!TIFFSetField(tif, TIFFTAG_COMPRESSION, code)) return VY_ERR_COMPRESSION;
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
        int photometric;
        switch (space) {
        case VY_RGB: photometric = PHOTOMETRIC_RGB; break;
        case VY_MAP: photometric = PHOTOMETRIC_PALETTE; break;
        case VY_GRAY:
        case VY_BINARY: photometric = PHOTOMETRIC_MINISBLACK; break;
        case VY_CMYK: photometric = PHOTOMETRIC_SEPARATED; break;
        case VY_YCBCR: photometric = PHOTOMETRIC_YCBCR; break;
        case VY_LAB: photometric = PHOTOMETRIC_CIELAB; break;
        case VY_XYZ: photometric = PHOTOMETRIC_LOGLUV; break;
        default: return VY_ERR_DATA;
        }
        // RGB lines become Y'CbCr in libtiff's JPEG coder.
        bool rgb_jpeg = code == COMPRESSION_JPEG && space == VY_RGB;
        if (rgb_jpeg) photometric = PHOTOMETRIC_YCBCR;
        photometric = photometric_asked(photometric);
        min_is_white = photometric == PHOTOMETRIC_MINISWHITE;
        cielab = photometric == PHOTOMETRIC_CIELAB;
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        if (rgb_jpeg) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        int depth = vy_mode_depth(file_mode);
        if (depth > 1) file_mode |= VY_PACKED;
        double v;
        if ((code == COMPRESSION_DEFLATE || code == COMPRESSION_ADOBE_DEFLATE) &&
            vy_attr_number(attrs, "ZIPQuality", &v))
            TIFFSetField(tif, TIFFTAG_ZIPQUALITY, vy_clamp_to<int>(v));
        if (code == COMPRESSION_JPEG && vy_attr_number(attrs, "JPEGQuality", &v))
            TIFFSetField(tif, TIFFTAG_JPEGQUALITY, vy_clamp_to<int>(v));
        TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        file_mode |= VY_TOPDOWN;
        static const int formats[] = {SAMPLEFORMAT_UINT, SAMPLEFORMAT_UINT, SAMPLEFORMAT_INT,
                                      SAMPLEFORMAT_IEEEFP, SAMPLEFORMAT_COMPLEXIEEEFP};
        TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, formats[caller_type]);
        int bits = 8 * vy_type_size(caller_type);
        if (space == VY_BINARY) {
            bits = 1;
            bit_pack = VY_BITS_1;
        }
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
        if (tiff_is_sgilog(code)) TIFFSetField(tif, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, depth);
        if (vy_mode_has_alpha(caller_mode)) {
            uint16_t meaning = EXTRASAMPLE_UNASSALPHA;
            if (vy_attr_number(attrs, "ExtraSampleInfo", &v)) meaning = vy_clamp_to<uint16_t>(v);
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &meaning);
        }
        if (space == VY_MAP) colormap_write();
        vy_tiff_attrs_write(bits);
        // Y'CbCr lines hold every pixel's chroma: readers take 2 x 2 subsampling otherwise.
        if (photometric == PHOTOMETRIC_YCBCR && !rgb_jpeg)
            TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, uint32_t(-1)));
        return VY_ERR_NONE;
    }

    VyError write_data(const void *buffer) override {
        VyError result = frame_write(buffer);
        if (result != VY_ERR_NONE) frame_refused = true;
        return result;
    }

    VyError frame_write(const void *buffer) {
        int errors_before = library_errors;
        int total = vy_line_total(this);
        vy_progress_total(progress, total, "Writing TIFF...");
        int line = 0, plane = 0;
        for (int i = 0; i < total; ++i) {
            vy_line_put(this, buffer, line, plane);
            if (cielab)
                vy_tiff_lab_ab_offset(line_buffer, width, file_type, line_depth(), plane, 1);
            if (min_is_white) line_invert();
            if (TIFFWriteScanline(tif, line_buffer, uint32_t(line), uint16_t(plane)) <= 0)
                return VY_ERR_ACCESS;
            if (!vy_progress_step(progress)) return VY_ERR_ABORTED;
            vy_line_advance(this, &line, &plane);
        }
        if (!TIFFWriteDirectory(tif) || library_errors != errors_before) return VY_ERR_ACCESS;
        ++image_count;
        return VY_ERR_NONE;
    }

    VyError check_write(const char *compression, VyColorMode mode, VyDataType type) const override {
        if (!compression) return VY_ERR_NONE;
        int space = vy_color_space(mode);
        // libtiff refuses Y'CbCr pixels with an extra sample; 1-bit and colour-map pixels and
        // LogLuv's three floats have no room for one in what the reader takes.
        bool alpha = vy_mode_has_alpha(mode);
        if (space == VY_LUV || (alpha && (space == VY_YCBCR || space == VY_BINARY ||
                                          space == VY_MAP || space == VY_XYZ)))
            return VY_ERR_DATA;
        int code = vy_tiff_compression_code(compression, mode, type);
        switch (code) {
        case -1:
        case COMPRESSION_THUNDERSCAN:
        case COMPRESSION_NEXT:
        // libtiff's word-aligned coder writes lines its own decoder does not read back.
        case COMPRESSION_CCITTRLEW: return VY_ERR_COMPRESSION;
        case COMPRESSION_CCITTRLE:
        case COMPRESSION_CCITTFAX3:
        case COMPRESSION_CCITTFAX4:
            if (space != VY_BINARY) return VY_ERR_COMPRESSION;
            break;
        case COMPRESSION_JPEG:
            if (type != VY_BYTE || space == VY_MAP || space == VY_BINARY) return VY_ERR_COMPRESSION;
            // libtiff's JPEG coder takes no extra sample beside RGB or CMYK.
            if (vy_mode_has_alpha(mode) && (space == VY_RGB || space == VY_CMYK))
                return VY_ERR_COMPRESSION;
            break;
        case COMPRESSION_PIXARLOG:
            // libtiff's PixarLog coder spoils every line after the first but for byte pixels
            // of three or four samples.
            if (type != VY_BYTE || vy_mode_depth(mode) < 3 || vy_mode_depth(mode) > 4)
                return VY_ERR_COMPRESSION;
            break;
        }
        // XYZ pixels are stored only as LogLuv, which exists only SGILog-coded from floats,
        // and the SGILog coders code only them.
        if (tiff_is_sgilog(code) != (space == VY_XYZ) || (space == VY_XYZ && type != VY_FLOAT))
            return VY_ERR_COMPRESSION;
        return VY_ERR_NONE;
    }

    VyError check_size(const char *compression, int width, int height, VyColorMode mode,
                       VyDataType type) const override {
        bool jpeg = vy_tiff_compression_code(compression, mode, type) == COMPRESSION_JPEG;
        return jpeg && (width > vy_jpeg_side_max || height > vy_jpeg_side_max) ? VY_ERR_DATA
                                                                                : VY_ERR_NONE;
    }

  private:
    // False when the file written could not be finished.
    bool release() {
        tile_band.reset();
        scan_row.reset();
        if (!tif) return true;
        VyStreamHandle *stream = tiff_stream(TIFFClientdata(tif));
        TIFFClose(tif);
        tif = nullptr;
        bool finished = !frame_refused || directories_end(stream);
        frame_refused = false;
        vy_stream_close(stream);
        return finished;
    }

    // After a refused frame libtiff may have linked in a directory it could not write (its
    // link is rewritten in place, the directory appended): the file's chain of directories
    // ends with the last frame written.
    bool directories_end(VyStreamHandle *stream) {
        unsigned char head[8];
        if (image_count == 0) return true;
        if (!bytes_read(stream, 0, head, 8)) return false;
        bool little = head[0] == 'I';
        auto word = [little](const unsigned char *p, int size) {
            uint32_t v = 0;
            for (int i = 0; i < size; ++i) v |= uint32_t(p[little ? i : size - 1 - i]) << (8 * i);
            return v;
        };
        uint32_t at = word(head + 4, 4), link = 0;
        unsigned char next[4];
        for (int k = 0; k < image_count; ++k) {
            unsigned char entries[2];
            if (!bytes_read(stream, at, entries, 2)) return false;
            link = at + 2 + 12 * word(entries, 2);
            if (!bytes_read(stream, link, next, 4)) return false;
            at = word(next, 4);
        }
        if (at == 0) return true;
        unsigned char end[4] = {};
        vy_stream_seek_set(stream, int(link));
        return vy_stream_write(stream, end, 4, 1) == 4 && !vy_stream_failed(stream);
    }

    // Images read in turn step along the chain of directories, so playing a file costs what
    // its pages hold. Any other image is found from the first directory again, as is any after
    // a directory that could not be read: whether the library's place moved on past it
    // depends on how the read failed.
    bool directory_select(int index) {
        if (index == directory) return true;
        bool next = directory >= 0 && index == directory + 1;
        bool read = next ? TIFFReadDirectory(tif) : TIFFSetDirectory(tif, tdir_t(index));
        directory = read ? index : -1;
        return read;
    }

    static bool bytes_read(VyStreamHandle *stream, uint32_t at, unsigned char *out, int count) {
        if (at > uint32_t(INT32_MAX - 16)) return false;
        vy_stream_seek_set(stream, int(at));
        return !vy_stream_failed(stream) && vy_stream_read(stream, out, count, 1) == count &&
               !vy_stream_failed(stream);
    }

    VyError photometric_read(uint16_t photometric, uint16_t code) {
        switch (photometric) {
        case PHOTOMETRIC_MINISWHITE: min_is_white = true; [[fallthrough]];
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MASK: file_mode = VY_GRAY; return VY_ERR_NONE;
        case PHOTOMETRIC_RGB: file_mode = VY_RGB; return VY_ERR_NONE;
        case PHOTOMETRIC_PALETTE: file_mode = VY_MAP; return VY_ERR_NONE;
        case PHOTOMETRIC_SEPARATED: file_mode = VY_CMYK; return VY_ERR_NONE;
        case PHOTOMETRIC_YCBCR:
            if (code == COMPRESSION_JPEG) {
                // Subsampled JPEG lines cannot be read raw one scanline at a time: libtiff
                // hands them on as RGB.
                file_mode = VY_RGB;
                return TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB) ? VY_ERR_NONE
                                                                                   : VY_ERR_DATA;
            } else {
                uint16_t across, down;
                TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, &across, &down);
                file_mode = VY_YCBCR;
                return across == 1 && down == 1 ? VY_ERR_NONE : VY_ERR_DATA;
            }
        case PHOTOMETRIC_CIELAB: cielab = true; [[fallthrough]];
        case PHOTOMETRIC_ICCLAB:
        case PHOTOMETRIC_ITULAB: file_mode = VY_LAB; return VY_ERR_NONE;
        case PHOTOMETRIC_LOGL:
        case PHOTOMETRIC_LOGLUV:
            file_mode = photometric == PHOTOMETRIC_LOGL ? VY_GRAY : VY_XYZ;
            return TIFFSetField(tif, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT) ? VY_ERR_NONE
                                                                                 : VY_ERR_DATA;
        }
        return VY_ERR_DATA;
    }

    // The file data type, bit-pack mode, representation and complex kind of a sample.
    bool sample_type(uint16_t format, uint16_t bits) {
        switch (format) {
        case SAMPLEFORMAT_UINT:
        case SAMPLEFORMAT_VOID:
            switch (bits) {
            case 1:
            case 2:
            case 4: file_type = VY_BYTE, bit_pack = bits; return true;
            case 8: file_type = VY_BYTE; return true;
            case 16: file_type = VY_USHORT; return true;
            case 32: file_type = VY_INT, repr = 1; return true;
            }
            return false;
        case SAMPLEFORMAT_INT:
            switch (bits) {
            case 8: file_type = VY_BYTE, repr = 1; return true;
            case 16: file_type = VY_USHORT, repr = 1; return true;
            case 32: file_type = VY_INT; return true;
            }
            return false;
        case SAMPLEFORMAT_IEEEFP:
            if (bits != 32 && bits != 64) return false;
            file_type = VY_FLOAT;
            repr = bits == 64;
            return true;
        case SAMPLEFORMAT_COMPLEXINT:
            if (bits != 32 && bits != 64) return false;
            file_type = VY_CFLOAT;
            complex_kind = bits == 32 ? 1 : 2;
            return true;
        case SAMPLEFORMAT_COMPLEXIEEEFP:
            if (bits != 64 && bits != 128) return false;
            file_type = VY_CFLOAT;
            repr = bits == 128;
            return true;
        }
        return false;
    }

    // A row of tiles of one plane is decoded down to the last line of the image it holds, so
    // tiles longer or wider than the image cost the lines it takes of them, not their size.
    VyError tiles_prepare() {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tile_width);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tile_length);
        tile_row_size = TIFFTileRowSize(tif);
        if (tile_width == 0 || tile_length == 0 || TIFFTileSize(tif) <= 0 || tile_row_size <= 0)
            return VY_ERR_DATA;
        tiles_across = uint32_t((int64_t(width) + tile_width - 1) / tile_width);
        int64_t band = tile_band_size();
        return band < 0 || band > VY_READ_ALLOC_MAX ? VY_ERR_DATA : VY_ERR_NONE;
    }

    int tile_rows(int row_start) const {
        return int(std::min(int64_t(tile_length), int64_t(height) - row_start));
    }

    // Bytes of the band of tiles across at their most rows, -1 beyond the size limit.
    int64_t tile_band_size() const {
        return vy_size_mul(vy_size_mul(tiles_across, tile_rows(0)), tile_row_size);
    }

    // Line y of plane from the row of tiles that holds it, read when it is not held yet.
    int vy_tiff_tile_line_read(unsigned char *dest, int y, int plane) {
        int row_start = y - y % int(tile_length);
        size_t tile_bytes = size_t(tile_rows(row_start)) * size_t(tile_row_size);
        size_t tile_held = size_t(tile_rows(0)) * size_t(tile_row_size);
        if (row_start != tile_row_start || plane != tile_plane) {
            tile_row_start = -1;
            for (uint32_t k = 0; k < tiles_across; ++k) {
                ttile_t tile = TIFFComputeTile(tif, k * tile_width, uint32_t(row_start), 0,
                                               uint16_t(plane));
                if (TIFFReadEncodedTile(tif, tile, tile_band.get() + k * tile_held,
                                        tmsize_t(tile_bytes)) != tmsize_t(tile_bytes))
                    return -1;
            }
            tile_row_start = row_start;
            tile_plane = plane;
        }
        size_t at = size_t(y - row_start) * size_t(tile_row_size);
        size_t done = 0, line_bytes = size_t(scan_size);
        for (uint32_t k = 0; k < tiles_across && done < line_bytes; ++k) {
            size_t n = std::min(size_t(tile_row_size), line_bytes - done);
            std::memcpy(dest + done, tile_band.get() + k * tile_held + at, n);
            done += n;
        }
        return 1;
    }

    // What a read decodes beyond the image's own samples (samples past the mode's depth, tiles
    // past the image's right edge) comes from the file's bytes, at most the coding's ratio
    // from each, and each byte of the file serves one image: images that share their data
    // cannot make a small file decode without end. The image's own samples always pass, and an
    // image read again costs nothing more. False for an image beyond what is left. (libtiff's
    // open options bound one allocation only.)
    bool decode_cost_spend(int index, int code, bool contiguous, int depth, int samples) {
        if (size_t(index) < images_spent.size() && images_spent[size_t(index)]) return true;
        double planes = contiguous ? 1 : depth;
        double line = tiled ? double(tiles_across) * double(tile_row_size) : double(scan_size);
        double kept = contiguous ? double(scan_size) * depth / samples : double(scan_size);
        double beyond = (line - kept) * double(height) * planes;
        double bytes = beyond / double(vy_tiff_decode_ratio(code));
        double file_size = vy_stream_size(tiff_stream(TIFFClientdata(tif)));
        if (bytes > file_size - file_bytes_spent) return false;
        file_bytes_spent += bytes;
        if (size_t(index) >= images_spent.size()) images_spent.resize(size_t(index) + 1, false);
        images_spent[size_t(index)] = true;
        return true;
    }

    void samples_compact() {
        int depth = vy_mode_depth(file_mode);
        size_t sample = size_t(scan_size) / size_t(width) / size_t(samples_per_pixel);
        size_t keep = sample * size_t(depth), pixel = sample * size_t(samples_per_pixel);
        for (int x = 0; x < width; ++x)
            std::memcpy(line_buffer + keep * size_t(x), scan_row.get() + pixel * size_t(x), keep);
    }

    // Samples of one stored line as a packed line holds them per pixel: 1 when planar.
    int line_depth() const { return vy_mode_is_packed(file_mode) ? vy_mode_depth(file_mode) : 1; }

    void line_decode(int plane) {
        if (min_is_white) line_invert();
        if (complex_kind)
            vy_tiff_complex_int_to_float(line_buffer, width * line_depth(), complex_kind);
        if (cielab) vy_tiff_lab_ab_offset(line_buffer, width, file_type, line_depth(), plane, 0);
    }

    // White is zero in the file: byte samples (packed bits too) and ushort samples turn over.
    void line_invert() {
        if (file_type == VY_BYTE)
            for (int i = 0; i < line_size; ++i) line_buffer[i] = (unsigned char)~line_buffer[i];
        if (file_type == VY_USHORT) {
            auto *s = reinterpret_cast<uint16_t *>(line_buffer);
            for (int i = 0; i < line_size / 2; ++i) s[i] = uint16_t(~s[i]);
        }
    }

    // The "Photometric" attribute may ask for a variant the pixels can take: min-is-white or
    // a transparency mask for black-is-zero, ICC or ITU Lab for CIELab.
    int photometric_asked(int photometric) const {
        double v;
        if (!vy_attr_number(attrs, "Photometric", &v)) return photometric;
        int asked = vy_clamp_to<int>(v);
        int space = vy_color_space(caller_mode);
        if (photometric == PHOTOMETRIC_MINISBLACK && asked == PHOTOMETRIC_MINISWHITE &&
            (caller_type == VY_BYTE || caller_type == VY_USHORT))
            return asked;
        if (photometric == PHOTOMETRIC_MINISBLACK && asked == PHOTOMETRIC_MASK &&
            space == VY_BINARY)
            return asked;
        if (photometric == PHOTOMETRIC_CIELAB &&
            (asked == PHOTOMETRIC_ICCLAB || asked == PHOTOMETRIC_ITULAB))
            return asked;
        return photometric;
    }

    void colormap_write() {
        uint16_t maps[3][VY_PALETTE_SIZE] = {};
        for (int i = 0; i < palette_count && i < VY_PALETTE_SIZE; ++i) {
            unsigned char rgb[3];
            vy_rgb_unpack(&rgb[0], &rgb[1], &rgb[2], palette[i]);
            for (int c = 0; c < 3; ++c) maps[c][i] = uint16_t(rgb[c] * 256);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, maps[0], maps[1], maps[2]);
    }

    void vy_tiff_attrs_read(int bits, int samples) {
        uint16_t unit = RESUNIT_INCH;
        TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        float x = 0, y = 0;
        if (unit != RESUNIT_NONE && TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) &&
            TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) && x != 0 && y != 0) {
            vy_attr_text_set(attrs, "ResolutionUnit", unit == RESUNIT_INCH ? "DPI" : "DPC", 3);
            vy_attr_float_set(attrs, "XResolution", x);
            vy_attr_float_set(attrs, "YResolution", y);
        }
        uint16_t *tables[3];
        int colours = samples - extra_samples();
        if (bits <= 16) {
            int entries = 1 << bits;
            bool three = colours >= 2;
            bool found = three ? TIFFGetField(tif, TIFFTAG_TRANSFERFUNCTION, &tables[0], &tables[1],
                                              &tables[2])
                               : TIFFGetField(tif, TIFFTAG_TRANSFERFUNCTION, &tables[0]);
            static const char *const names[] = {"TransferFunction0", "TransferFunction1",
                                                "TransferFunction2"};
            for (int i = 0; found && i < (three ? 3 : 1); ++i)
                attrs->set(names[i], VY_USHORT, entries, tables[i]);
        }
        char *inks;
        uint16_t ink_count = 0;
        if (TIFFGetField(tif, TIFFTAG_INKNAMES, &inks) &&
            TIFFGetField(tif, TIFFTAG_NUMBEROFINKS, &ink_count)) {
            int total = 0;
            for (int i = 0; i < ink_count; ++i) total += int(std::strlen(inks + total)) + 1;
            attrs->set("InkNames", VY_BYTE, total, inks);
        }
        uint32_t profile_length;
        void *profile;
        if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &profile_length, &profile) &&
            profile_length <= INT32_MAX)
            attrs->set("ICCProfile", VY_BYTE, int(profile_length), profile);
        vy_tiff_tag_table_read();
    }

    void vy_tiff_tag_table_read() {
        for (const TiffTag &row : tiff_tags) tag_read(row);
    }

    int extra_samples() {
        uint16_t count = 0;
        uint16_t *meanings;
        TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &count, &meanings);
        return count;
    }

    void tag_read(const TiffTag &row) {
        uint32_t u32, n;
        uint16_t u16[2];
        float f;
        double d;
        void *p;
        char *text;
        switch (row.kind) {
        case 0:
            if (TIFFGetField(tif, row.tag, &u32)) {
                int32_t v = int32_t(u32);
                attrs->set(row.name, VY_INT, 1, &v);
            }
            break;
        case 1:
            if (row.count < 0 && TIFFGetField(tif, row.tag, &n, &p) && n <= INT32_MAX)
                attrs->set(row.name, VY_BYTE, int(n), p);
            if (row.count >= 0 && TIFFGetField(tif, row.tag, &text))
                vy_attr_text_set(attrs, row.name, text, int(std::strlen(text)));
            break;
        case 2:
            if (TIFFGetField(tif, row.tag, &u16[0])) attrs->set(row.name, VY_USHORT, 1, u16);
            break;
        case 3:
            if (TIFFGetField(tif, row.tag, &u16[0], &u16[1]))
                attrs->set(row.name, VY_USHORT, 2, u16);
            break;
        case 4:
            if (row.count == 0 && TIFFGetField(tif, row.tag, &f))
                attrs->set(row.name, VY_FLOAT, 1, &f);
            if (row.count > 0 && TIFFGetField(tif, row.tag, &p))
                attrs->set(row.name, VY_FLOAT, row.count, p);
            break;
        case 5:
            if (row.count == 0 && TIFFGetField(tif, row.tag, &d))
                vy_attr_float_set(attrs, row.name, d);
            if (row.count < 0 && TIFFGetField(tif, row.tag, &n, &p) && n <= INT32_MAX) {
                std::vector<float> values(static_cast<const double *>(p),
                                          static_cast<const double *>(p) + n);
                attrs->set(row.name, VY_FLOAT, int(n), values.data());
            }
            break;
        }
    }

    // An attribute of the type and at least count values; null otherwise.
    const void *attr_of(const char *name, VyDataType type, int count, int *n) const {
        VyDataType t;
        const void *data = attrs->get(name, &t, n);
        return data && t == type && *n >= count ? data : nullptr;
    }

    void vy_tiff_attrs_write(int bits) {
        int length, n;
        double x, y;
        const char *unit = vy_attr_text(attrs, "ResolutionUnit", &length);
        if (unit && vy_attr_number(attrs, "XResolution", &x) &&
            vy_attr_number(attrs, "YResolution", &y)) {
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT,
                         std::strcmp(unit, "DPI") == 0 ? RESUNIT_INCH : RESUNIT_CENTIMETER);
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, x);
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, y);
        }
        // libtiff reads 2^bits values from each table.
        int entries = bits <= 16 ? 1 << bits : 0;
        const void *t0 = attr_of("TransferFunction0", VY_USHORT, entries, &n);
        const void *t1 = attr_of("TransferFunction1", VY_USHORT, entries, &n);
        const void *t2 = attr_of("TransferFunction2", VY_USHORT, entries, &n);
        uint16_t samples = 1;
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        if (entries && t0 && samples - extra_samples() < 2)
            TIFFSetField(tif, TIFFTAG_TRANSFERFUNCTION, t0);
        else if (entries && t0 && t1 && t2)
            TIFFSetField(tif, TIFFTAG_TRANSFERFUNCTION, t0, t1, t2);
        const void *inks = attr_of("InkNames", VY_BYTE, 1, &n);
        if (inks && n <= UINT16_MAX) TIFFSetField(tif, TIFFTAG_INKNAMES, n, inks);
        const void *profile = attr_of("ICCProfile", VY_BYTE, 1, &n);
        if (profile) TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(n), profile);
        vy_tiff_tag_table_write();
    }

    void vy_tiff_tag_table_write() {
        for (const TiffTag &row : tiff_tags) tag_write(row);
    }

    void tag_write(const TiffTag &row) {
        int n;
        double v;
        bool number = vy_attr_number(attrs, row.name, &v);
        switch (row.kind) {
        case 0:
            if (number) TIFFSetField(tif, row.tag, vy_clamp_to<uint32_t>(v));
            break;
        case 1:
            if (const void *bytes = attr_of(row.name, VY_BYTE, 1, &n)) {
                if (row.count < 0) {
                    TIFFSetField(tif, row.tag, uint32_t(n), bytes);
                } else {
                    int length;
                    const char *text = vy_attr_text(attrs, row.name, &length);
                    TIFFSetField(tif, row.tag, std::string(text, size_t(length)).c_str());
                }
            }
            break;
        case 2:
            if (number) TIFFSetField(tif, row.tag, int(vy_clamp_to<uint16_t>(v)));
            break;
        case 3:
            if (const void *pair = attr_of(row.name, VY_USHORT, 2, &n)) {
                auto *p = static_cast<const uint16_t *>(pair);
                TIFFSetField(tif, row.tag, int(p[0]), int(p[1]));
            }
            break;
        case 4:
            if (row.count == 0 && number) TIFFSetField(tif, row.tag, v);
            if (const void *floats =
                    row.count > 0 ? attr_of(row.name, VY_FLOAT, row.count, &n) : nullptr)
                TIFFSetField(tif, row.tag, floats);
            break;
        case 5:
            if (row.count == 0 && number) TIFFSetField(tif, row.tag, v);
            if (const void *floats = row.count < 0 ? attr_of(row.name, VY_FLOAT, 1, &n) : nullptr) {
                auto *p = static_cast<const float *>(floats);
                std::vector<double> values(p, p + n);
                TIFFSetField(tif, row.tag, uint32_t(n), values.data());
            }
            break;
        }
    }

    TIFF *tif = nullptr;
    int directory = -1;         // reading: the directory the library holds, -1 when unknown
    int library_errors = 0;     // errors libtiff reported for this handle
    bool frame_refused = false; // writing: a frame was refused since the file was created
    bool min_is_white = false;
    int complex_kind = 0;   // 1: complex of two 16-bit integers, 2: of two 32-bit integers
    bool cielab = false;    // CIELab with signed a* and b*
    tmsize_t scan_size = 0; // bytes of one line as libtiff hands it on
    int samples_per_pixel = 1;
    bool compact = false;                      // lines hold more samples per pixel than the mode
    std::unique_ptr<unsigned char[]> scan_row; // a line of a compacted read
    bool tiled = false;
    // The row of tiles being read, each tile at its most rows within the image.
    std::unique_ptr<unsigned char[]> tile_band;
    uint32_t tile_width = 0, tile_length = 0, tiles_across = 0;
    tmsize_t tile_row_size = 0;
    int tile_row_start = -1; // first line of the row of tiles held, -1 for none
    int tile_plane = 0;
    std::vector<bool> images_spent; // images whose decoding beyond their samples was counted
    double file_bytes_spent = 0;    // of the file's bytes, on the images counted
};

} // namespace

VyFormat *vy_tiff_make() {
    return new (std::nothrow) VyTiffFormat();
}

void vy_tiff_register() {
    vy_format_register(vy_tiff_make);
}
