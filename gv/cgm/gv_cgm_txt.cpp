// Clear-text metafile elements read straight from the stream.
#include "gv/cgm/gv_cgm_txt.h"

#include "gv/cgm/gv_cgm_draw.h"

#include <cctype>
#include <cstring>

namespace {

FILE *f() { return gv_cgm_state->file; }

bool is_sep(int c) { return c == ' ' || c == ',' || (c >= '\t' && c <= '\r'); }

// Skips separators; the count of those skipped and whether a comma was among them.
int blanks(bool *comma = nullptr)
{
    int c, n = 0;
    while ((c = std::getc(f())) != EOF && is_sep(c)) {
        if (c == ',' && comma) *comma = true;
        n++;
    }
    if (c != EOF) std::ungetc(c, f());
    return n;
}

void comments()
{
    int c;
    while ((c = std::getc(f())) == '%') {
        while ((c = std::getc(f())) != EOF && c != '%') {
        }
        blanks();
    }
    if (c != EOF) std::ungetc(c, f());
}

void skip() { blanks(); comments(); }

// The longest run of characters outside the stop set.
std::string word(const char *stops)
{
    std::string w;
    int c;
    while ((c = std::getc(f())) != EOF && !is_sep(c) && !std::strchr(stops, c)) w += char(c);
    if (c != EOF) std::ungetc(c, f());
    return w;
}

// The parameters of an element nobody handles: up to its terminator, quotes read whole.
int pass_over()
{
    int c;
    while ((c = std::getc(f())) != EOF) {
        if (c == '/' || c == ';') return 0;
        if (c == '"' || c == '\'') {
            int q = c;
            while ((c = std::getc(f())) != EOF && c != q) {
            }
        }
    }
    return 1;
}

} // namespace

std::string gv_cgm_lower(const std::string &word)
{
    std::string r;
    for (char c : word)
        if (c != '_' && c != '$') r += char(std::tolower((unsigned char)c));
    return r;
}

int GvCgmTxtIn::integer(long *v)
{
    skip();
    return std::fscanf(f(), "%ld", v) != 1;
}

int GvCgmTxtIn::real(double *v)
{
    skip();
    return std::fscanf(f(), "%lg", v) != 1;
}

int GvCgmTxtIn::vdc(double *v)
{
    if (gv_cgm_st().vdc_type == 1) return real(v);
    long i;
    if (integer(&i)) return 1;
    *v = double(i);
    return 0;
}

int GvCgmTxtIn::enumv(int *v, const char *const *words)
{
    skip();
    std::string w = gv_cgm_lower(word("/;%\"'"));
    for (int i = 0; words[i]; i++)
        if (w == words[i]) {
            *v = i;
            return 0;
        }
    return 1;
}

int GvCgmTxtIn::paren()
{
    blanks();
    int c;
    while ((c = std::getc(f())) == '(' || c == ')') blanks();
    if (c != EOF) std::ungetc(c, f());
    return 0;
}

// The closing parentheses of a point: blanks are passed, a comma after it is left for the
// element (a GDP's points end at one).
int GvCgmTxtIn::point(GvCgmPoint *p)
{
    paren();
    if (vdc(&p->x) || vdc(&p->y)) return 1;
    int c;
    while ((c = std::getc(f())) != EOF && (c == ')' || (c != ',' && is_sep(c)))) {
    }
    if (c != EOF) std::ungetc(c, f());
    return 0;
}

int gv_cgm_txt_gdp(GvCgmIn &in)
{
    long id;
    if (in.integer(&id)) return 1;
    std::vector<GvCgmPoint> p;
    for (;;) {
        bool comma = false;
        blanks(&comma);
        int c = std::getc(f());
        if (c != EOF) std::ungetc(c, f());
        if (comma || c == EOF || c == '"' || c == '\'' || c == '/' || c == ';') break;
        GvCgmPoint q;
        if (in.point(&q)) return 1;
        p.push_back(q);
    }
    std::string text;
    if (in.string(&text) || in.end()) return 1;
    gv_cgm_play_gdp(id, p, text);
    return 0;
}

int GvCgmTxtIn::rgb(GvCgmColor *c)
{
    long r, g, b;
    if (integer(&r) || integer(&g) || integer(&b)) return 1;
    *c = {uint32_t(r), uint32_t(g), uint32_t(b)};
    return 0;
}

int GvCgmTxtIn::string(std::string *s)
{
    skip();
    int q = std::getc(f());
    if (q != '"' && q != '\'') {
        if (q != EOF) std::ungetc(q, f());
        return 1;
    }
    s->clear();
    for (;;) {
        int c = std::getc(f());
        if (c == EOF) return 1;
        if (c == q) {
            int d = std::getc(f());
            if (d != q) {
                if (d != EOF) std::ungetc(d, f());
                return 0;
            }
        }
        *s += char(c);
    }
}

int GvCgmTxtIn::end()
{
    if (ended) return 0;
    comments();
    blanks();
    int c = std::getc(f());
    if (c == '/' || c == ';') {
        ended = 1;
        return 0;
    }
    if (c != EOF) std::ungetc(c, f());
    return 1;
}

int GvCgmTxtIn::more()
{
    if (ended) return 0;
    if (feof(f())) return 0;
    return end() != 0;
}

int gv_cgm_txt_pass(GvCgmIn &in)
{
    GvCgmTxtIn &t = static_cast<GvCgmTxtIn &>(in);
    if (t.ended) return 0;
    t.ended = 1;
    return pass_over();
}

int gv_cgm_txt_cells(GvCgmIn &in, long nx, long ny, const GvCgmCellPick &pick, GvCgmCells *cells)
{
    GvCgmTxtIn &t = static_cast<GvCgmTxtIn &>(in);
    if (nx <= 0 || ny <= 0) return 1;
    // Each component takes a digit and a separator at least: a claim the rest of the file
    // cannot hold fails before anything is allocated. The picked cells are kept in 32 bits a
    // component, at most twice what their text took.
    int per_cell = gv_cgm_st().colr_mode == 1 ? 3 : 1;
    double least = double(nx) * double(ny) * per_cell * 2 - 1;
    if (least > double(gv_cgm_st().file_size - std::ftell(f()))) return 1;
    if (gv_cgm_cells_init(cells, long(pick.col_count(nx)), long(pick.row_count(ny)), 32, per_cell))
        return gv_cgm_limit();
    t.paren();
    size_t kept = 0, rows = pick.row_count(ny), cols = pick.col_count(nx);
    for (long row = 0; row < ny; row++) {
        bool keep = kept < rows && pick.row(kept) == row;
        size_t k = 0, out = kept * cols;
        for (long i = 0; i < nx; i++) {
            GvCgmColor c;
            if (in.colr(&c)) return 1;
            if (keep && k < cols && pick.col(k) == i) gv_cgm_cells_put(*cells, out + k++, c);
        }
        kept += keep;
        gv_cgm_progress();
    }
    return t.paren();
}

int gv_cgm_txt_next()
{
    skip();
    std::string key = gv_cgm_lower(word("/;%\"()"));
    if (key.empty()) {
        // A stray terminator is an empty element; anything else cannot start one.
        int c = std::getc(f());
        if (c == '/' || c == ';') return 0;
        return 1;
    }
    for (const GvCgmElem *e = gv_cgm_elems; e->bin || e->txt; ++e)
        if (e->keyword && e->txt && key == e->keyword) {
            GvCgmTxtIn in;
            int r = e->txt(in);
            gv_cgm_progress();
            return r;
        }
    GvCgmTxtIn in;
    return gv_cgm_txt_pass(in);
}
