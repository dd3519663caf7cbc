// Cells of cell arrays and pattern tables kept at the precision they were read at: a table
// holds about the bytes it took in the file, not a word per component.
#include "gv/cgm/gv_cgm_play_state.h"

#include <new>

namespace {

// The bit offset of component m of cell k.
uint64_t offset(uint64_t k, int m, int bits, int per_cell)
{
    return (k * per_cell + m) * bits;
}

} // namespace

int gv_cgm_cells_init(GvCgmCells *c, long nx, long ny, int bits, int per_cell)
{
    c->nx = nx;
    c->ny = ny;
    c->bits = bits;
    c->per_cell = per_cell;
    try {
        c->data.assign(size_t((uint64_t(nx) * ny * per_cell * bits + 7) / 8), 0);
    } catch (const std::bad_alloc &) {
        return 1;
    }
    return 0;
}

void gv_cgm_cells_put(GvCgmCells &c, size_t k, const GvCgmColor &v)
{
    const uint32_t parts[3] = {v.r, v.g, v.b};
    for (int m = 0; m < c.per_cell; m++) {
        uint64_t at = offset(k, m, c.bits, c.per_cell);
        unsigned char *p = c.data.data() + at / 8;
        if (c.bits < 8) {
            int shift = 8 - c.bits - int(at % 8);
            unsigned mask = ((1u << c.bits) - 1) << shift;
            *p = (unsigned char)((*p & ~mask) | ((parts[m] << shift) & mask));
        } else {
            for (int i = c.bits / 8 - 1; i >= 0; i--) *p++ = (unsigned char)(parts[m] >> (8 * i));
        }
    }
}

GvCgmColor gv_cgm_cells_at(const unsigned char *data, uint64_t k, int bits, int per_cell)
{
    uint32_t parts[3] = {0, 0, 0};
    for (int m = 0; m < per_cell; m++) {
        uint64_t at = offset(k, m, bits, per_cell);
        const unsigned char *p = data + at / 8;
        if (bits < 8) {
            parts[m] = (*p >> (8 - bits - int(at % 8))) & ((1u << bits) - 1);
        } else {
            for (int i = 0; i < bits / 8; i++) parts[m] = parts[m] << 8 | *p++;
        }
    }
    return {parts[0], parts[1], parts[2]};
}

GvCgmColor gv_cgm_cells_get(const GvCgmCells &c, size_t k)
{
    return gv_cgm_cells_at(c.data.data(), k, c.bits, c.per_cell);
}
