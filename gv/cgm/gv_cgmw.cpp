// The writer record: open, close, stream position, the element-name and real-precision tables.
#include "gv/cgm/gv_cgmw.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>

// The rows follow real_row's cases in order: single, double, fixed 16.16 and fixed 32.32. The last
// two fields are the lowest and highest values of each row.
const GvCgmRealPrec gv_cgm_real_prec[4] = {
    {0, 9, 23, FLT_DIG, -FLT_MAX, FLT_MAX},
    {0, 12, 52, DBL_DIG, -DBL_MAX, DBL_MAX},
    {1, 16, 16, 5, -32768.99998474121, 32767.99998474121},
    {1, 32, 32, 9, -2147483649.0, 2147483648.0},
};

namespace {

// Each class's names are indexed by element id, and "" marks ids with no name.
const char *const class0[] = {"", "BEGMF", "ENDMF", "BEG_PIC", "BEG_PIC_BODY", "END_PIC"};
const char *const class1[] = {"END_MF_DEFAULTS", "MF_VERSION", "MF_DESC", "VDC_TYPE",
                              "INTEGER_PREC", "REAL_PREC", "INDEX_PREC", "COLR_PREC",
                              "COLR_INDEX_PREC", "MAX_COLR_INDEX", "COLR_VALUE_EXT",
                              "MF_ELEM_LIST", "BEG_MF_DEFAULTS", "FONT_LIST", "CHAR_SET_LIST",
                              "CHAR_CODING"};
const char *const class2[] = {"", "SCALE_MODE", "COLR_MODE", "LINE_WIDTH_MODE",
                              "MARKER_SIZE_MODE", "EDGE_WIDTH_MODE", "VDC_EXT", "BACK_COLR"};
const char *const class3[] = {"", "VDC_INTEGER_PREC", "VDC_REAL_PREC", "AUX_COLR",
                              "TRANSPARENCY", "CLIP_RECT", "CLIP"};
const char *const class4[] = {"", "LINE", "DISJT_LINE", "MARKER", "TEXT", "RESTR_TEXT",
                              "APND_TEXT", "POLYGON", "POLYGON_SET", "CELL_ARRAY", "GDP",
                              "RECT", "CIRCLE", "ARC_3_PT", "ARC_3_PT_CLOSE", "ARC_CTR",
                              "ARC_CTR_CLOSE", "ELLIPSE", "ELLIP_ARC", "ELLIP_ARC_CLOSE"};
const char *const class5[] = {"", "LINE_INDEX", "LINE_TYPE", "LINE_WIDTH", "LINE_COLR",
                              "MARKER_INDEX", "MARKER_TYPE", "MARKER_SIZE", "MARKER_COLR",
                              "TEXT_INDEX", "TEXT_FONT_INDEX", "TEXT_PREC", "CHAR_EXPAN",
                              "CHAR_SPACE", "TEXT_COLR", "CHAR_HEIGHT", "CHAR_ORI",
                              "TEXT_PATH", "TEXT_ALIGN", "CHAR_SET_INDEX",
                              "ALT_CHAR_SET_INDEX", "FILL_INDEX", "INT_STYLE", "FILL_COLR",
                              "HATCH_INDEX", "PAT_INDEX", "EDGE_INDEX", "EDGE_TYPE",
                              "EDGE_WIDTH", "EDGE_COLR", "EDGE_VIS", "FILL_REF_PT",
                              "PAT_TABLE", "PAT_SIZE", "COLR_TABLE", "ASF"};
const char *const class6[] = {"", "ESCAPE", "DOMAIN_RING"};
const char *const class7[] = {"", "MESSAGE", "APPL_DATA"};
// This row is reached through class -1.
const char *const element_list[] = {"drawing_set", "drawing_plus"};

struct ClassRow {
    const char *const *names;
    int count;
};
// Counts come from the array sizes, so adding a name extends the lookup with no other change.
#define GV_CGM_ROW(a) {a, int(sizeof(a) / sizeof(a[0]))}
const ClassRow classes[] = {GV_CGM_ROW(element_list), GV_CGM_ROW(class0), GV_CGM_ROW(class1),
                            GV_CGM_ROW(class2),       GV_CGM_ROW(class3), GV_CGM_ROW(class4),
                            GV_CGM_ROW(class5),       GV_CGM_ROW(class6), GV_CGM_ROW(class7)};
#undef GV_CGM_ROW

} // namespace

// The row is classes[cls + 1]. Out-of-range classes or ids give "". For example, (4, 7) gives
// "POLYGON" and (-1, 1) gives "drawing_plus".
const char *gv_cgm_element_name(int cls, int id)
{
    if (cls < -1 || cls > 7) return "";
    const ClassRow &row = classes[cls + 1];
    return id >= 0 && id < row.count ? row.names[id] : "";
}

GvCgmWriter *gv_cgmw_open(const char *file_name, int encoding, const char *description)
{
    // Encoding 0 selects the character variant, 1 binary and 2 clear text, matching the order of
    // encoders below.
    if (!file_name || encoding < 0 || encoding > 2) return nullptr;
    // calloc zeroes every field, so the buffer starts empty at position 0 with no error.
    GvCgmWriter *w = static_cast<GvCgmWriter *>(std::calloc(1, sizeof(GvCgmWriter)));
    if (!w) return nullptr;
    w->file = std::fopen(file_name, encoding == GV_CGM_CLEAR_TEXT ? "w" : "w+b");
    if (!w->file) {
        std::free(w);
        return nullptr;
    }
    static const GvCgmEncoder *const encoders[] = {&gv_cgmenc_chr, &gv_cgmenc_bin,
                                                   &gv_cgmenc_txt};
    w->encoder = encoders[encoding];
    w->encoding = encoding;
    // Each precision code is a byte count minus one and matches the size next to it: integer_prec
    // 1 goes with integer_size 2.
    w->integer_prec = 1, w->real_prec = 2, w->index_prec = 1;
    w->line_width_mode = w->marker_size_mode = w->edge_width_mode = 1;
    w->vdc_integer_prec = 1, w->vdc_real_prec = 2;
    w->vdc_size = 2, w->integer_size = 2, w->real_size = 4, w->index_size = 2;
    w->direct_colr_size = 3, w->colr_index_size = 1, w->colr_size = 1;
    w->line_width_size = w->marker_size_size = w->edge_width_size = 4;
    w->column = 1;
    // Level -1 means no element is open, so the first header opens level 0.
    w->level = -1;
    size_t n = description ? std::strlen(description) : 0;
    // BEGMF carries the description. Its length counts the string plus its count byte, so a
    // 40-character description gives 41 and takes the long form. A null description writes an
    // empty string.
    w->encoder->header(w, 0, 1, n + 1 > 30 ? 31 : int(n + 1));
    w->encoder->string(w, description ? description : "", n);
    w->encoder->end(w);
    return w;
}

namespace {

// Hands the buffer to the stream.
void drain(GvCgmWriter *w)
{
    // A short write sets the error flag. The bytes are treated as written anyway, and buf_start
    // still advances so gv_cgmw_tell stays consistent.
    if (w->buf_len && std::fwrite(w->buf, 1, size_t(w->buf_len), w->file) != size_t(w->buf_len))
        w->error = 1;
    w->buf_start += w->buf_len;
    w->buf_len = 0;
}

} // namespace

// Everything passes through the buffer, which is drained each time it fills.
void gv_cgmw_put(GvCgmWriter *w, const void *bytes, size_t n)
{
    const unsigned char *p = static_cast<const unsigned char *>(bytes);
    while (n) {
        if (w->buf_len == int(sizeof w->buf)) drain(w);
        size_t room = sizeof w->buf - size_t(w->buf_len);
        size_t k = n < room ? n : room;
        std::memcpy(w->buf + w->buf_len, p, k);
        w->buf_len += int(k);
        p += k;
        n -= k;
    }
}

void gv_cgmw_patch_word(GvCgmWriter *w, long position, unsigned word)
{
    // The word is written big-endian.
    unsigned char b[2] = {(unsigned char)(word >> 8), (unsigned char)word};
    // When both bytes are still in the buffer, the patch happens in memory. Otherwise the buffer
    // is drained, and the stream seeks back, writes the word and returns to the end.
    if (position >= w->buf_start && position + 2 <= w->buf_start + w->buf_len) {
        std::memcpy(w->buf + (position - w->buf_start), b, 2);
        return;
    }
    long end = gv_cgmw_tell(w);
    drain(w);
    if (std::fseek(w->file, position, SEEK_SET) != 0 || std::fwrite(b, 1, 2, w->file) != 2 ||
        std::fseek(w->file, end, SEEK_SET) != 0)
        w->error = 1;
}

int gv_cgmw_flush(GvCgmWriter *w)
{
    drain(w);
    // Any earlier failure also makes this return -1, because the error flag is never cleared.
    if (std::fflush(w->file) != 0 || std::ferror(w->file)) w->error = 1;
    return w->error ? -1 : 0;
}

int gv_cgmw_close(GvCgmWriter *w)
{
    // ENDMF is written before the final flush. After this call w is freed and must not be used.
    w->encoder->header(w, 0, 2, 0);
    w->encoder->end(w);
    gv_cgmw_flush(w);
    if (std::fclose(w->file) != 0) w->error = 1;
    int result = w->error ? -1 : 0;
    std::free(w);
    return result;
}

// The logical position includes bytes still in the buffer.
long gv_cgmw_tell(GvCgmWriter *w) { return w->buf_start + w->buf_len; }

int gv_cgmw_seek(GvCgmWriter *w, long position)
{
    // The buffer is drained before the move, so buf_start can take the new position.
    drain(w);
    if (std::fseek(w->file, position, SEEK_SET) != 0) {
        w->error = 1;
        return -1;
    }
    w->buf_start = position;
    return 0;
}
