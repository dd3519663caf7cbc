// The element handlers, shared by the two encodings through a parameter reader.
#pragma once

#include <string>

#include "gv/cgm/gv_cgm_play_state.h"

// Takes one element's parameters in order. Every reader returns 0 on success, 1 when the
// value is missing or malformed.
struct GvCgmIn {
    virtual ~GvCgmIn() = default;
    virtual int integer(long *v) = 0;
    virtual int index(long *v) = 0;
    virtual int enumv(int *v, const char *const *words) = 0;
    virtual int real(double *v) = 0;
    virtual int vdc(double *v) = 0;
    virtual int point(GvCgmPoint *p) = 0;
    virtual int rgb(GvCgmColor *c) = 0;
    virtual int colr_index(long *v) = 0;
    virtual int string(std::string *s) = 0;
    // 1 when another item of a list running to the element's end follows.
    virtual int more() = 0;
    // The element's terminator: 0 when it follows (always in binary).
    virtual int end() = 0;
    virtual bool binary() const = 0;
    int colr(GvCgmColor *c);
};

using GvCgmHandler = int (*)(GvCgmIn &in);

struct GvCgmElem {
    int cls, id;
    const char *keyword; // clear-text keyword, lower case without underscores; null: binary only
    GvCgmHandler bin, txt;
};
// Ends with a row whose keyword and handlers are null.
extern const GvCgmElem gv_cgm_elems[];

// The binary form of the elements whose encodings differ (gv_cgm_bin_elem.cpp).
int gv_cgm_bin_precision(GvCgmIn &in, int *code);
int gv_cgm_bin_real_precision(GvCgmIn &in, int *code);
int gv_cgm_bin_defaults(GvCgmIn &in);
int gv_cgm_bin_scale_factor(double *factor);
int gv_cgm_bin_cells(long nx, long ny, long local, int packed, bool aligned,
                     const GvCgmCellPick &pick, GvCgmCells *cells);
int gv_cgm_bin_colr_table_more();
int gv_cgm_bin_gdp(GvCgmIn &in);

// The clear-text parts (gv_cgm_txt.cpp).
int gv_cgm_txt_cells(GvCgmIn &in, long nx, long ny, const GvCgmCellPick &pick, GvCgmCells *cells);
int gv_cgm_txt_gdp(GvCgmIn &in);
// Passes over the rest of an element up to its terminator: 0, or 1 at the end of the file.
int gv_cgm_txt_pass(GvCgmIn &in);

