// The metafile writer: one record per open metafile, the eighteen encoder operations of the
// binary, clear-text and character encodings, and one writer per element. Element writers
// call only the encoder operations, so one call writes any encoding.
#pragma once

#include <cstdint>
#include <cstdio>

struct GvCgmWriter;

// One colour: the index when the writer's colour selection mode is indexed, else the three
// components in 0..1.
struct GvCgmColr {
    uint32_t index;
    double rgb[3];
};

// A point of a point list, as the element writers receive them.
struct GvCgmwPoint {
    float x, y;
};

struct GvCgmEncoder {
    void (*header)(GvCgmWriter *w, int cls, int id, int length);
    void (*colr_index)(GvCgmWriter *w, uint32_t index);
    void (*colr_comp)(GvCgmWriter *w, double value);
    void (*colr_rgb)(GvCgmWriter *w, double red, double green, double blue);
    void (*index)(GvCgmWriter *w, long value);
    void (*enumv)(GvCgmWriter *w, int value, const char *const *keywords);
    void (*intv)(GvCgmWriter *w, long value);
    void (*uintv)(GvCgmWriter *w, unsigned long value);
    void (*real)(GvCgmWriter *w, double value);
    void (*string)(GvCgmWriter *w, const char *text, size_t length);
    void (*vdc)(GvCgmWriter *w, double value);
    void (*point)(GvCgmWriter *w, double x, double y);
    void (*colr)(GvCgmWriter *w, const GvCgmColr *colour);
    void (*sep)(GvCgmWriter *w, const char *text);
    int (*column)(GvCgmWriter *w);
    void (*align)(GvCgmWriter *w, int column);
    void (*newline)(GvCgmWriter *w);
    void (*end)(GvCgmWriter *w);
};

enum { GV_CGM_CHARACTER = 0, GV_CGM_BINARY = 1, GV_CGM_CLEAR_TEXT = 2 };
constexpr int GV_CGM_LEVELS = 5;

struct GvCgmWriter {
    FILE *file;
    const GvCgmEncoder *encoder;
    int encoding;
    int vdc_type;
    int integer_prec, real_prec, index_prec, colr_prec, colr_index_prec;
    int colr_mode;
    int line_width_mode, marker_size_mode, edge_width_mode;
    int vdc_integer_prec, vdc_real_prec;
    int vdc_size, integer_size, real_size, index_size, direct_colr_size, colr_index_size,
        colr_size;
    int line_width_size, marker_size_size, edge_width_size;
    int column;
    int level;
    int counts[GV_CGM_LEVELS];
    long length_pos[GV_CGM_LEVELS];
    int error; // set by any failed write, seek or position read; close reports it
    // Output passes through this buffer, so a long element's length word still in it is
    // patched in memory; buf_start is the file position of buf[0].
    long buf_start;
    int buf_len;
    unsigned char buf[65536];
};

// One row of the real-precision table.
struct GvCgmRealPrec {
    int form; // 0 floating, 1 fixed
    int first, second;
    int digits;
    double minimum, maximum;
};
extern const GvCgmRealPrec gv_cgm_real_prec[4];

extern const GvCgmEncoder gv_cgmenc_chr, gv_cgmenc_bin, gv_cgmenc_txt;

// The element's clear-text name; class -1 holds the element-list names.
const char *gv_cgm_element_name(int cls, int id);

// Opens the file and writes BEGMF; null when the record or the file cannot be had.
GvCgmWriter *gv_cgmw_open(const char *file_name, int encoding, const char *description);
// Writes ENDMF, closes the file and frees the record: 0, or -1 when any write failed.
int gv_cgmw_close(GvCgmWriter *w);
// Flushes the stream: 0, or -1 when this or any earlier write failed.
int gv_cgmw_flush(GvCgmWriter *w);
// The output position, and a move to one (no element may be open); -1 on failure.
long gv_cgmw_tell(GvCgmWriter *w);
int gv_cgmw_seek(GvCgmWriter *w, long position);
// Output of bytes, and a 16-bit big-endian word written over earlier output at a position.
void gv_cgmw_put(GvCgmWriter *w, const void *bytes, size_t n);
void gv_cgmw_patch_word(GvCgmWriter *w, long position, unsigned word);

// Delimiters and metafile descriptor.
void gv_cgmw_beg_pic(GvCgmWriter *w, const char *name);
void gv_cgmw_beg_pic_body(GvCgmWriter *w);
void gv_cgmw_end_pic(GvCgmWriter *w);
void gv_cgmw_mf_version(GvCgmWriter *w, int version);
void gv_cgmw_mf_desc(GvCgmWriter *w, const char *text);
void gv_cgmw_vdc_type(GvCgmWriter *w, int type);
void gv_cgmw_integer_prec(GvCgmWriter *w, int bits);
void gv_cgmw_real_prec(GvCgmWriter *w, int row);
void gv_cgmw_index_prec(GvCgmWriter *w, int bits);
void gv_cgmw_colr_prec(GvCgmWriter *w, int bits);
void gv_cgmw_colr_index_prec(GvCgmWriter *w, int bits);
void gv_cgmw_max_colr_index(GvCgmWriter *w, uint32_t index);
void gv_cgmw_colr_value_ext(GvCgmWriter *w, const double minimum[3], const double maximum[3]);
void gv_cgmw_mf_elem_list(GvCgmWriter *w, int n, const int *classes, const int *ids);
void gv_cgmw_beg_mf_defaults(GvCgmWriter *w);
void gv_cgmw_end_mf_defaults(GvCgmWriter *w);
void gv_cgmw_font_list(GvCgmWriter *w, const char *const *names);

// Picture descriptor and control.
void gv_cgmw_scale_mode(GvCgmWriter *w, int mode, float factor);
void gv_cgmw_colr_mode(GvCgmWriter *w, int mode);
void gv_cgmw_line_width_mode(GvCgmWriter *w, int mode);
void gv_cgmw_marker_size_mode(GvCgmWriter *w, int mode);
void gv_cgmw_edge_width_mode(GvCgmWriter *w, int mode);
void gv_cgmw_vdc_ext(GvCgmWriter *w, double x1, double y1, double x2, double y2);
void gv_cgmw_back_colr(GvCgmWriter *w, double red, double green, double blue);
void gv_cgmw_vdc_integer_prec(GvCgmWriter *w, int bits);
void gv_cgmw_vdc_real_prec(GvCgmWriter *w, int row);
void gv_cgmw_aux_colr(GvCgmWriter *w, const GvCgmColr *colour);
void gv_cgmw_transparency(GvCgmWriter *w, int on);
void gv_cgmw_clip_rect(GvCgmWriter *w, double x1, double y1, double x2, double y2);
void gv_cgmw_clip(GvCgmWriter *w, int on);

// Graphical primitives.
void gv_cgmw_line(GvCgmWriter *w, int n, const GvCgmwPoint *points);
void gv_cgmw_marker(GvCgmWriter *w, int n, const GvCgmwPoint *points);
void gv_cgmw_text(GvCgmWriter *w, int final_flag, double x, double y, const char *text);
void gv_cgmw_polygon(GvCgmWriter *w, int n, const GvCgmwPoint *points);
void gv_cgmw_cell_array(GvCgmWriter *w, const GvCgmwPoint *p, const GvCgmwPoint *q,
                        const GvCgmwPoint *r, int nx, int ny, int local_prec,
                        const GvCgmColr *colours);
void gv_cgmw_rect(GvCgmWriter *w, double x1, double y1, double x2, double y2);
void gv_cgmw_ellip_arc(GvCgmWriter *w, double cx, double cy, double d1x, double d1y,
                       double d2x, double d2y, double sdx, double sdy, double edx, double edy);
void gv_cgmw_ellip_arc_close(GvCgmWriter *w, double cx, double cy, double d1x, double d1y,
                             double d2x, double d2y, double sdx, double sdy, double edx,
                             double edy, int closure);

// Attributes.
void gv_cgmw_line_index(GvCgmWriter *w, int index);
void gv_cgmw_marker_index(GvCgmWriter *w, int index);
void gv_cgmw_text_index(GvCgmWriter *w, int index);
void gv_cgmw_fill_index(GvCgmWriter *w, int index);
void gv_cgmw_line_type(GvCgmWriter *w, int index);
void gv_cgmw_marker_type(GvCgmWriter *w, int index);
void gv_cgmw_text_font_index(GvCgmWriter *w, int index);
void gv_cgmw_hatch_index(GvCgmWriter *w, int index);
void gv_cgmw_pat_index(GvCgmWriter *w, int index);
void gv_cgmw_line_width(GvCgmWriter *w, double value);
void gv_cgmw_marker_size(GvCgmWriter *w, double value);
void gv_cgmw_edge_width(GvCgmWriter *w, double value);
void gv_cgmw_line_colr(GvCgmWriter *w, const GvCgmColr *colour);
void gv_cgmw_marker_colr(GvCgmWriter *w, const GvCgmColr *colour);
void gv_cgmw_text_colr(GvCgmWriter *w, const GvCgmColr *colour);
void gv_cgmw_fill_colr(GvCgmWriter *w, const GvCgmColr *colour);
void gv_cgmw_edge_colr(GvCgmWriter *w, const GvCgmColr *colour);
void gv_cgmw_text_prec(GvCgmWriter *w, int precision);
void gv_cgmw_char_expan(GvCgmWriter *w, double value);
void gv_cgmw_char_space(GvCgmWriter *w, double value);
void gv_cgmw_char_height(GvCgmWriter *w, double height);
void gv_cgmw_char_ori(GvCgmWriter *w, double upx, double upy, double basex, double basey);
void gv_cgmw_text_path(GvCgmWriter *w, int path);
void gv_cgmw_text_align(GvCgmWriter *w, int horizontal, int vertical, double cont_horizontal,
                        double cont_vertical);
void gv_cgmw_int_style(GvCgmWriter *w, int style);
void gv_cgmw_edge_vis(GvCgmWriter *w, int on);
void gv_cgmw_fill_ref_pt(GvCgmWriter *w, double x, double y);
void gv_cgmw_pat_table(GvCgmWriter *w, int index, int nx, int ny, int local_prec,
                       const GvCgmColr *colours);
void gv_cgmw_pat_size(GvCgmWriter *w, double hx, double hy, double wx, double wy);
void gv_cgmw_colr_table(GvCgmWriter *w, uint32_t start, int n, const double (*colours)[3]);
void gv_cgmw_asf(GvCgmWriter *w, int n, const int *types, const int *values);

// External.
void gv_cgmw_message(GvCgmWriter *w, int action, const char *text);
