// The clear-text encoding: separators, comments, keywords and the scanners.
#pragma once

#include "gv/cgm/gv_cgm_elem.h"

// The handler's result: 0 to go on, non-zero ends the play.
int gv_cgm_txt_next();
// Lower case with every "_" and "$" removed.
std::string gv_cgm_lower(const std::string &word);

struct GvCgmTxtIn : GvCgmIn {
    int integer(long *v) override;
    int index(long *v) override { return integer(v); }
    int enumv(int *v, const char *const *words) override;
    int real(double *v) override;
    int vdc(double *v) override;
    int point(GvCgmPoint *p) override;
    int rgb(GvCgmColor *c) override;
    int colr_index(long *v) override { return integer(v); }
    int string(std::string *s) override;
    int more() override;
    int end() override;
    bool binary() const override { return false; }
    int paren();
    int ended = 0; // a list consumed the terminator
};
