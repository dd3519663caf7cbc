// The binary encoding: element framing and the typed readers over the element buffer.
#pragma once

#include <cstdint>
#include <string>

#include "gv/cgm/gv_cgm_elem.h"

// 0 when an element was read and handled, 1 when the play ends.
int gv_cgm_bin_next();
// Runs the handler of the element in the buffer: 1 when it asked to stop.
int gv_cgm_bin_dispatch(int cls, int id);
// Frames one element from bytes [*at, size) of a copy: 0 and the element loaded, else 1.
int gv_cgm_bin_frame_copy(const std::vector<unsigned char> &copy, size_t *at, int *cls, int *id);

int gv_cgm_read_uint_bytes(int bytes, uint32_t *v);
int gv_cgm_read_sint_bytes(int bytes, long *v);
int gv_cgm_read_real_code(int code, double *v);
int gv_cgm_read_bits(int bits, uint32_t *v);
int gv_cgm_read_string(std::string *s);
int gv_cgm_read_enum(int *v);
size_t gv_cgm_bin_left();

// The parameter reader over the element buffer.
struct GvCgmBinIn : GvCgmIn {
    int integer(long *v) override;
    int index(long *v) override;
    int enumv(int *v, const char *const *words) override;
    int real(double *v) override;
    int vdc(double *v) override;
    int point(GvCgmPoint *p) override;
    int rgb(GvCgmColor *c) override;
    int colr_index(long *v) override;
    int string(std::string *s) override { return gv_cgm_read_string(s); }
    int more() override { return gv_cgm_bin_left() > 0; }
    int end() override { return 0; }
    bool binary() const override { return true; }
};
