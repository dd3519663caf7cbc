// The player's entry: detects the encoding, sets up the state and runs the element loop.
#include "gv/cgm/gv_cgm_play.h"

#include "gv/cgm/gv_cgm_bin.h"
#include "gv/cgm/gv_cgm_txt.h"

// The running play's state, pointed at the local state of gv_cgm_play and cleared before it
// returns; while it is set, a second play is refused.
GvCgmPlayState *gv_cgm_state = nullptr;

void gv_cgm_progress()
{
    GvCgmPlayState &s = *gv_cgm_state;
    // Progress is the read offset as a percentage of the file's size: offset 250 of 1000 bytes
    // reports 25. Nothing is reported without a registered callback, or when the size stayed 0
    // because seeking to the end failed.
    if (!gv_cgm_callback_get(GV_CGM_CB_PROGRESS) || s.file_size <= 0) return;
    gv_cgm_callback(GV_CGM_CB_PROGRESS, std::ftell(s.file) * 100.0 / s.file_size);
}

int gv_cgm_limit()
{
    gv_cgm_state->limited = 1;
    return 1;
}

void gv_cgm_colors_reset(long max)
{
    GvCgmPlayState &s = *gv_cgm_state;
    // Entries of an older table read as unset: a reset costs the same whatever the size.
    s.max_colr_index = max;
    s.colors_table++;
    // Entries 0 and 1 are set after the bump, so they belong to the new table and read as set.
    gv_cgm_color_set(0, {255, 255, 255});
    gv_cgm_color_set(1, {0, 0, 0});
}

void gv_cgm_color_set(long index, const GvCgmColor &c)
{
    GvCgmPlayState &s = *gv_cgm_state;
    // The vectors only grow; new slots are black and marked with table 0, older than any table
    // after the first reset, so they read as unset until written.
    if (size_t(index) >= s.colors.size()) {
        s.colors.resize(size_t(index) + 1, GvCgmColor{0, 0, 0});
        s.colors_set.resize(size_t(index) + 1, 0);
    }
    s.colors[size_t(index)] = c;
    s.colors_set[size_t(index)] = s.colors_table;
    // Bumping the version makes cached pattern colours keyed on it convert again.
    s.colors_version++;
}

int gv_cgm_binary_detect(const char *file)
{
    FILE *f = std::fopen(file, "rb");
    if (!f) return 0;
    // b is EOF when the file holds fewer than two bytes, which reads as not binary.
    int a = std::getc(f), b = a == EOF ? EOF : std::getc(f);
    std::fclose(f);
    if (b == EOF) return 0;
    unsigned w = unsigned(a) << 8 | unsigned(b);
    // The first word holds the class in its top 4 bits and the id in the next 7: bytes 0x00 0x22
    // give 0x0022, class 0, id (0x0020 >> 5) = 1, so binary.
    return w >> 12 == 0 && (w & 0x0FE0) >> 5 == 1;
}

int gv_cgm_play(const char *file, int xmin, int xmax, int ymin, int ymax)
{
    // Playing needs a canvas: its size sets the mapping.
    if (!file || gv_cgm_state || !gv_canvas_active_get()) return -1;
    int binary = gv_cgm_binary_detect(file);
    FILE *f = std::fopen(file, binary ? "rb" : "r");
    if (!f) return -1;
    GvCgmPlayState s;
    s.file = f;
    s.encoding = binary ? 1 : 2;
    if (std::fseek(f, 0, SEEK_END) == 0) s.file_size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    s.txmin = s.vxmin = xmin;
    s.txmax = s.vxmax = xmax;
    s.tymin = s.vymin = ymin;
    s.tymax = s.vymax = ymax;
    s.elem.resize(1024);
    s.points.reserve(500);
    // Must be set before the calls below, which reach the state through this pointer.
    gv_cgm_state = &s;
    gv_line_width_set(1);
    gv_cgm_colors_reset(63);
    // Reads element after element until a reader returns non-zero: the file's end, a failure or a
    // callback's stop.
    while (!(binary ? gv_cgm_bin_next() : gv_cgm_txt_next())) {
    }
    // Cleared before the local state goes out of scope, so the pointer never outlives it.
    gv_cgm_state = nullptr;
    std::fclose(f);
    return s.limited;
}
