/*
 * Converts between a JPEG's EXIF block and image attributes through libexif. Reading loads the
 * block and turns each entry of the first image directory and the EXIF directory whose tag libexif
 * names into an attribute of that name: numbers as ushort, int or float, the rest as bytes, and
 * ResolutionUnit as the text DPI or DPC. Writing walks libexif's tag table and gives each tag with
 * a same-named attribute an entry in the matching directory. It fills each entry with
 * exif_entry_fill and saves the block in the CPU's byte order, passing floats bound for rational
 * fields through vy_float_to_rational.
 */
#include "vy/formats/vy_exif.h"

#include <libexif/exif-data.h>

#include <cmath>
#include <cstring>

#include "vy/formats/vy_format_io.h"
#include "vy/formats/vy_number.h"
#include "vy/vy_stream.h"

namespace {

constexpr ExifTag exif_last_image_tag = ExifTag(0x8298); // higher tags go to the EXIF directory
// Bound for vy_float_to_rational's scaling by eights.
constexpr float exif_scale_limit = 268435456.0f;         // 2^28

// The IEEE value of a 4- or 8-byte component in the block's byte order.
double exif_real(const unsigned char *p, int size, ExifByteOrder order) {
    if (size == 4) {
        uint32_t bits = exif_get_long(p, order);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    uint64_t first = exif_get_long(p, order), second = exif_get_long(p + 4, order);
    // Each half is read in the block's order; big-endian blocks hold the high half first,
    // little-endian ones the low half, so the pair joins the other way round.
    uint64_t bits = order == EXIF_BYTE_ORDER_MOTOROLA ? first << 32 | second : second << 32 | first;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

template <class T, class ValueOf>
void exif_attr_set(VyAttrHolder *attrs, const char *name, VyDataType type, int count,
                   ValueOf value_of) {
    std::vector<T> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) values[size_t(i)] = value_of(i);
    attrs->set(name, type, count, values.data());
}

void exif_entry_read(const ExifEntry *e, ExifIfd ifd, ExifByteOrder order, VyAttrHolder *attrs) {
    const char *name = exif_tag_get_name_in_ifd(e->tag, ifd);
    int size = int(exif_format_get_size(e->format));
    // Skips tags unnamed in this directory, empty entries and entries with less data than their
    // components; capping components at INT32_MAX / 8 keeps components * size (at most 8 bytes
    // each) within 32 bits and n within an int.
    if (!name || e->components == 0 || e->components > INT32_MAX / 8 ||
        e->size < e->components * unsigned(size))
        return;
    int n = int(e->components);
    const unsigned char *d = e->data;
    // 2 (inches) becomes DPI and 3 (centimetres) DPC; any other value, or a format other than
    // SHORT, sets nothing.
    if (e->tag == EXIF_TAG_RESOLUTION_UNIT) {
        int unit = e->format == EXIF_FORMAT_SHORT ? exif_get_short(d, order) : 0;
        if (unit == 2) vy_attr_text_set(attrs, "ResolutionUnit", "DPI", 3);
        if (unit == 3) vy_attr_text_set(attrs, "ResolutionUnit", "DPC", 3);
        return;
    }
    switch (e->format) {
    case EXIF_FORMAT_BYTE:
    case EXIF_FORMAT_ASCII:
    case EXIF_FORMAT_SBYTE:
    case EXIF_FORMAT_UNDEFINED: attrs->set(name, VY_BYTE, n, d); break;
    case EXIF_FORMAT_SHORT:
    case EXIF_FORMAT_SSHORT:
        exif_attr_set<uint16_t>(attrs, name, VY_USHORT, n,
                                [&](int i) { return exif_get_short(d + 2 * i, order); });
        break;
    case EXIF_FORMAT_LONG:
    case EXIF_FORMAT_SLONG:
        exif_attr_set<int32_t>(attrs, name, VY_INT, n,
                               [&](int i) { return exif_get_slong(d + 4 * i, order); });
        break;
    case EXIF_FORMAT_RATIONAL:
        exif_attr_set<float>(attrs, name, VY_FLOAT, n, [&](int i) {
            ExifRational r = exif_get_rational(d + 8 * i, order);
            // A rational becomes its quotient: 72/1 gives 72.0, 1/3 about 0.333.
            return float(double(r.numerator) / double(r.denominator));
        });
        break;
    case EXIF_FORMAT_SRATIONAL:
        exif_attr_set<float>(attrs, name, VY_FLOAT, n, [&](int i) {
            ExifSRational r = exif_get_srational(d + 8 * i, order);
            return float(double(r.numerator) / double(r.denominator));
        });
        break;
    // IEEE components become float attributes like the rationals.
    case EXIF_FORMAT_FLOAT:
    case EXIF_FORMAT_DOUBLE:
        exif_attr_set<float>(attrs, name, VY_FLOAT, n,
                             [&](int i) { return float(exif_real(d + size * i, size, order)); });
        break;
    }
}

// Every type but VY_USHORT and VY_INT is read as float; exif_entry_fill only passes those three.
double exif_attr_value(VyDataType type, const void *data, int i) {
    switch (type) {
    case VY_USHORT: return static_cast<const uint16_t *>(data)[i];
    case VY_INT: return static_cast<const int32_t *>(data)[i];
    default: return static_cast<const float *>(data)[i];
    }
}

// Fills an initialised entry from the attribute; false when the attribute's type does not
// fit the tag's format or the format is one that is not written.
bool exif_entry_fill(ExifEntry *e, ExifMem *mem, ExifByteOrder order, VyDataType type, int count,
                     const void *data) {
    if (e->format == EXIF_FORMAT_BYTE || e->format == EXIF_FORMAT_ASCII ||
        e->format == EXIF_FORMAT_UNDEFINED) {
        // Sized from the attribute: libexif's default value has its own length.
        if (type != VY_BYTE) return false;
        // The data is resized to the attribute's length, so a 5-byte attribute gives an entry of 5
        // components.
        void *bytes = exif_mem_realloc(mem, e->data, ExifLong(count));
        if (!bytes) return false;
        std::memcpy(bytes, data, size_t(count));
        e->data = static_cast<unsigned char *>(bytes);
        e->components = unsigned(count);
        e->size = unsigned(count);
        return true;
    }
    int size = int(exif_format_get_size(e->format));
    bool numeric = e->format == EXIF_FORMAT_SHORT || e->format == EXIF_FORMAT_LONG ||
                   e->format == EXIF_FORMAT_SLONG || e->format == EXIF_FORMAT_RATIONAL ||
                   e->format == EXIF_FORMAT_SRATIONAL;
    // SBYTE, SSHORT, FLOAT and DOUBLE entries, and attributes of any other type, are not written.
    if (!numeric || (type != VY_USHORT && type != VY_INT && type != VY_FLOAT)) return false;
    // A tag with no default components takes one per attribute value.
    if (e->components == 0) {
        void *bytes = exif_mem_alloc(mem, ExifLong(count * size));
        if (!bytes) return false;
        exif_mem_free(mem, e->data);
        e->data = static_cast<unsigned char *>(bytes);
        e->components = unsigned(count);
        e->size = unsigned(count * size);
    }
    // Components beyond the attribute's values keep libexif's defaults.
    int n = int(e->components) < count ? int(e->components) : count;
    // Attribute values beyond the entry's components are dropped: a 3-component default filled
    // from a 1-value attribute changes only the first.
    for (int i = 0; i < n; ++i) {
        double v = exif_attr_value(type, data, i);
        unsigned char *p = e->data + size * i;
        int64_t numerator = vy_clamp_to<int64_t>(v);
        uint32_t denominator = 1;
        bool whole = type != VY_FLOAT;
        switch (e->format) {
        case EXIF_FORMAT_SHORT: exif_set_short(p, order, vy_clamp_to<ExifShort>(v)); break;
        case EXIF_FORMAT_LONG: exif_set_long(p, order, vy_clamp_to<ExifLong>(v)); break;
        case EXIF_FORMAT_SLONG: exif_set_slong(p, order, vy_clamp_to<ExifSLong>(v)); break;
        case EXIF_FORMAT_RATIONAL:
            // Floats become a fraction through vy_float_to_rational; sign 1 keeps RATIONAL
            // unsigned, so a negative float gives 0/1.
            if (!whole) vy_float_to_rational(float(v), &numerator, &denominator, 1);
            exif_set_rational(p, order, {vy_clamp_to<ExifLong>(double(numerator)), denominator});
            break;
        default:
            if (!whole) vy_float_to_rational(float(v), &numerator, &denominator, -1);
            exif_set_srational(p, order,
                               {vy_clamp_to<ExifSLong>(double(numerator)), ExifSLong(denominator)});
            break;
        }
    }
    return true;
}

} // namespace

void vy_jpeg_exif_read(const unsigned char *data, int length, VyAttrHolder *attrs) {
    ExifData *exif = exif_data_new();
    if (!exif) return;
    // The block as it is: libexif's fix-ups toward the EXIF standard would add tags the file lacks.
    exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(exif, data, unsigned(length));
    ExifByteOrder order = exif_data_get_byte_order(exif);
    // Only the first image directory and the EXIF directory are read.
    for (ExifIfd ifd : {EXIF_IFD_0, EXIF_IFD_EXIF}) {
        const ExifContent *content = exif->ifd[ifd];
        for (unsigned i = 0; i < content->count; ++i)
            exif_entry_read(content->entries[i], ifd, order, attrs);
    }
    exif_data_unref(exif);
}

std::vector<unsigned char> vy_jpeg_exif_block(const VyAttrHolder *attrs) {
    std::vector<unsigned char> block;
    // One allocator serves the data, its entries and the saved block.
    ExifMem *mem = exif_mem_new_default();
    ExifData *exif = mem ? exif_data_new_mem(mem) : nullptr;
    if (!exif) {
        exif_mem_unref(mem);
        return block;
    }
    exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    ExifByteOrder order =
        vy_cpu_byte_order() == VY_LITTLE_ENDIAN ? EXIF_BYTE_ORDER_INTEL : EXIF_BYTE_ORDER_MOTOROLA;
    exif_data_set_byte_order(exif, order);
    bool any = false;
    for (unsigned row = 0; const char *name = exif_tag_table_get_name(row); ++row) {
        ExifTag tag = exif_tag_table_get_tag(row);
        // Tags up to exif_last_image_tag go to the first image directory, higher ones to the EXIF
        // directory.
        ExifIfd ifd = tag <= exif_last_image_tag ? EXIF_IFD_0 : EXIF_IFD_EXIF;
        // Only tags of that directory: GPS and interoperability tags share its numbers.
        const char *known = exif_tag_get_name_in_ifd(tag, ifd);
        VyDataType type;
        int count;
        const void *data = attrs->get(name, &type, &count);
        if (!known || std::strcmp(known, name) != 0 || !data || count < 1) continue;
        ExifEntry *entry = exif_entry_new_mem(mem);
        if (!entry) continue;
        ExifContent *content = exif->ifd[ifd];
        exif_content_add_entry(content, entry);
        exif_entry_initialize(entry, tag);
        bool filled;
        if (tag == EXIF_TAG_RESOLUTION_UNIT) {
            int length;
            const char *unit = vy_attr_text(attrs, name, &length);
            // DPI writes 2; any other unit text writes 3.
            uint16_t value = unit && std::strcmp(unit, "DPI") == 0 ? 2 : 3;
            filled = exif_entry_fill(entry, mem, order, VY_USHORT, 1, &value);
        } else {
            filled = exif_entry_fill(entry, mem, order, type, count, data);
        }
        if (filled)
            any = true;
        else
            exif_content_remove_entry(content, entry);
        // Drops this function's reference; a kept entry stays held by its directory, which took
        // its own in exif_content_add_entry.
        exif_entry_unref(entry);
    }
    unsigned char *saved = nullptr;
    unsigned size = 0;
    // Saves only when some entry was filled, so no matching attributes give an empty vector.
    if (any) exif_data_save_data(exif, &saved, &size);
    if (saved) block.assign(saved, saved + size);
    exif_mem_free(mem, saved);
    exif_data_unref(exif);
    exif_mem_unref(mem);
    return block;
}

// sign 1 is for unsigned fields and refuses negatives; non-finite and refused values give 0/1.
void vy_float_to_rational(float value, int64_t *numerator, uint32_t *denominator, int sign) {
    *numerator = 0;
    *denominator = 1;
    if (!std::isfinite(value) || (sign == 1 && value < 0)) return;
    // Whole values need no fraction: 300.0 gives 300/1, clamped to the field kind's 32-bit range.
    if (value == std::trunc(value)) {
        *numerator = sign == 1 ? int64_t(vy_clamp_to<uint32_t>(value))
                               : int64_t(vy_clamp_to<int32_t>(value));
        return;
    }
    float inverse = 1 / value;
    // Exact reciprocals become 1/n: 0.25 gives 1/4, -0.5 gives -1/2; the bound keeps n within 32
    // bits.
    if (inverse == std::trunc(inverse) && std::fabs(inverse) < 4294967296.0f) {
        *numerator = inverse < 0 ? -1 : 1;
        *denominator = uint32_t(std::fabs(inverse));
        return;
    }
    float v = std::fabs(value);
    uint32_t d = 1;
    // Scaling by eights keeps v exact; it stops once the numerator reaches 2^28 or the denominator
    // passes it: 1.5 ends at 1610612736 / 2^30, 1000.5 at 2098200576 / 2^21.
    while (v > 0 && v < exif_scale_limit && d < uint32_t(exif_scale_limit)) {
        v *= 8;
        d *= 8;
    }
    // Rounded to the nearest whole numerator, with the sign put back on it.
    int64_t n = int64_t(double(v) + 0.5);
    *numerator = value < 0 ? -n : n;
    *denominator = d;
}
