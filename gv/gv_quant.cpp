// Colour quantisation: exact palettes for images with few colours, otherwise the two-pass
// median-cut quantiser (5-6-5 histogram, lazily built inverse map, serpentine
// Floyd-Steinberg diffusion with limited errors).
#include "gv/gv_quant.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Colours are binned 5-6-5: red and blue lose 3 bits, green 2, giving 32 x 64 x 32 cells.
constexpr int kR = 32, kG = 64, kB = 32;  // histogram cells per axis
constexpr int kShiftR = 3, kShiftG = 2, kShiftB = 3;
// Weights on each component of a squared distance: red 2, green 3, blue 1.
constexpr int kScaleR = 2, kScaleG = 3, kScaleB = 1;  // distance weights

// A cell is first a saturating pixel count, then, once the palette is chosen, an inverse-map entry
// holding palette index plus one, with zero meaning not yet computed.
typedef uint16_t Cell;

struct Histogram {
    Cell *cells;
    Cell &at(int r, int g, int b) { return cells[(r * kG + g) * kB + b]; }
};

// A box spans inclusive cell ranges on the three axes; volume is its weighted squared diagonal,
// count its number of occupied cells rather than pixels.
struct Box {
    int c0min, c0max, c1min, c1max, c2min, c2max;
    long volume;
    long count;
};

struct Free {
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using Buffer = std::unique_ptr<T[], Free>;
// A zero count still allocates one element, so null means only an allocation failure.
template <typename T> T *alloc_zero(size_t n) { return static_cast<T *>(std::calloc(n ? n : 1, sizeof(T))); }

// Non-positive sizes count as zero pixels.
size_t pixels_of(int w, int h) { return w > 0 && h > 0 ? size_t(w) * size_t(h) : 0; }

// Trims empty slices from both ends of each axis, never below one cell, then recomputes volume and
// count.
void box_shrink(Histogram &hist, Box &b) {
    auto empty_r = [&](int r) {
        for (int g = b.c1min; g <= b.c1max; ++g)
            for (int bl = b.c2min; bl <= b.c2max; ++bl)
                if (hist.at(r, g, bl)) return false;
        return true;
    };
    auto empty_g = [&](int g) {
        for (int r = b.c0min; r <= b.c0max; ++r)
            for (int bl = b.c2min; bl <= b.c2max; ++bl)
                if (hist.at(r, g, bl)) return false;
        return true;
    };
    auto empty_b = [&](int bl) {
        for (int r = b.c0min; r <= b.c0max; ++r)
            for (int g = b.c1min; g <= b.c1max; ++g)
                if (hist.at(r, g, bl)) return false;
        return true;
    };
    while (b.c0max > b.c0min && empty_r(b.c0min)) ++b.c0min;
    while (b.c0max > b.c0min && empty_r(b.c0max)) --b.c0max;
    while (b.c1max > b.c1min && empty_g(b.c1min)) ++b.c1min;
    while (b.c1max > b.c1min && empty_g(b.c1max)) --b.c1max;
    while (b.c2max > b.c2min && empty_b(b.c2min)) ++b.c2min;
    while (b.c2max > b.c2min && empty_b(b.c2max)) --b.c2max;
    // Extents are weighted per colour unit: red 16 per cell, green 12, blue 8, e.g. a full red
    // span of 31 cells gives 496.
    long d0 = long(b.c0max - b.c0min) << kShiftR << 1;  // 16 per red cell
    long d1 = long(b.c1max - b.c1min) * 12;
    long d2 = long(b.c2max - b.c2min) << kShiftB;
    b.volume = d0 * d0 + d1 * d1 + d2 * d2;
    long n = 0;
    for (int r = b.c0min; r <= b.c0max; ++r)
        for (int g = b.c1min; g <= b.c1max; ++g)
            for (int bl = b.c2min; bl <= b.c2max; ++bl)
                if (hist.at(r, g, bl)) ++n;
    b.count = n;
}

// Splits boxes until desired exist or none can be split, returning the count; boxes needs room for
// desired entries.
int median_cut(Histogram &hist, Box *boxes, int desired) {
    boxes[0] = Box{0, kR - 1, 0, kG - 1, 0, kB - 1, 0, 0};
    box_shrink(hist, boxes[0]);
    int n = 1;
    while (n < desired) {
        Box *pick = nullptr;
        long best = 0;
        // Up to half the target, the box with most occupied cells is split, after that the one
        // with the largest volume; a box of volume 0 is a single cell and is never picked in
        // either mode.
        bool by_count = n * 2 <= desired;
        for (int i = 0; i < n; ++i) {
            long key = by_count ? boxes[i].count : boxes[i].volume;
            if (by_count && boxes[i].volume <= 0) continue;
            if (key > best) {
                best = key;
                pick = &boxes[i];
            }
        }
        if (!pick) break;
        Box &b1 = *pick;
        Box &b2 = boxes[n];
        b2 = b1;
        long l0 = long(b1.c0max - b1.c0min) * 16;
        long l1 = long(b1.c1max - b1.c1min) * 12;
        long l2 = long(b1.c2max - b1.c2min) * 8;
        // The axis with the longest weighted extent is cut; on ties green wins, then red over
        // blue.
        int axis = 1;
        long lmax = l1;
        if (l0 > lmax) {
            lmax = l0;
            axis = 0;
        }
        if (l2 > lmax) axis = 2;
        int *lo1, *hi1, *lo2;
        if (axis == 0) {
            lo1 = &b1.c0min, hi1 = &b1.c0max, lo2 = &b2.c0min;
        } else if (axis == 1) {
            lo1 = &b1.c1min, hi1 = &b1.c1max, lo2 = &b2.c1min;
        } else {
            lo1 = &b1.c2min, hi1 = &b1.c2max, lo2 = &b2.c2min;
        }
        // Cut at the middle cell, e.g. red 0..31 becomes 0..15 and 16..31; both halves are then
        // trimmed.
        int mid = (*hi1 + *lo1) / 2;
        *hi1 = mid;
        *lo2 = mid + 1;
        box_shrink(hist, b1);
        box_shrink(hist, b2);
        ++n;
    }
    return n;
}

// Pixel-weighted mean of cell centres, rounded: a red or blue cell r stands for r*8+4 and a green
// cell g for g*4+2, so red cell 31 alone gives 252. An empty box gives 0.
GvColor box_color(Histogram &hist, const Box &b) {
    long total = 0, s0 = 0, s1 = 0, s2 = 0;
    for (int r = b.c0min; r <= b.c0max; ++r)
        for (int g = b.c1min; g <= b.c1max; ++g)
            for (int bl = b.c2min; bl <= b.c2max; ++bl) {
                long c = hist.at(r, g, bl);
                if (!c) continue;
                total += c;
                s0 += ((r << kShiftR) + 4) * c;
                s1 += ((g << kShiftG) + 2) * c;
                s2 += ((bl << kShiftB) + 4) * c;
            }
    if (!total) return 0;
    unsigned r = unsigned((s0 + total / 2) / total), g = unsigned((s1 + total / 2) / total),
             bl = unsigned((s2 + total / 2) / total);
    // Packed as 0xRRGGBB.
    return GvColor(r << 16 | g << 8 | bl);
}

// One squared weighted distance term from a colour component to a box span.
void span_dist(int x, int lo, int hi, int scale, long &mind, long &maxd) {
    // mind gets the distance to the nearer span end, zero inside the span; maxd gets the distance
    // to the farther end, chosen by the centre when x is inside.
    int centre = (lo + hi) >> 1;
    long t;
    if (x < lo) {
        t = long(x - lo) * scale;
        mind += t * t;
        t = long(x - hi) * scale;
        maxd += t * t;
    } else if (x > hi) {
        t = long(x - hi) * scale;
        mind += t * t;
        t = long(x - lo) * scale;
        maxd += t * t;
    } else {
        t = x <= centre ? long(x - hi) * scale : long(x - lo) * scale;
        maxd += t * t;
    }
}

struct Palette {
    int n;
    unsigned char r[256], g[256], b[256];
};

// Fills the 4 x 8 x 4 block of inverse-map cells holding (c0, c1, c2).
void inverse_fill(Histogram &hist, const Palette &pal, int c0, int c1, int c2) {
    // A block is 4 red, 8 green and 4 blue cells, 32 colour units per axis; minc and maxc are the
    // centres of its first and last cells, e.g. c0 = 13 gives cells 12..15 and red 100..124.
    int b0 = c0 >> 2, b1 = c1 >> 3, b2 = c2 >> 2;
    int minc0 = (b0 << 5) + 4, minc1 = (b1 << 5) + 2, minc2 = (b2 << 5) + 4;
    int maxc0 = minc0 + 24, maxc1 = minc1 + 28, maxc2 = minc2 + 24;
    long mindist[256];
    long minmax = 0x7FFFFFFFL;
    for (int i = 0; i < pal.n; ++i) {
        long mn = 0, mx = 0;
        span_dist(pal.r[i], minc0, maxc0, kScaleR, mn, mx);
        span_dist(pal.g[i], minc1, maxc1, kScaleG, mn, mx);
        span_dist(pal.b[i], minc2, maxc2, kScaleB, mn, mx);
        mindist[i] = mn;
        minmax = std::min(minmax, mx);
    }
    unsigned char cand[256];
    int ncand = 0;
    // A colour whose nearest possible distance exceeds the smallest farthest distance of any
    // colour cannot be closest for any cell of the block, so only the others are scanned.
    for (int i = 0; i < pal.n; ++i)
        if (mindist[i] <= minmax) cand[ncand++] = (unsigned char)i;

    long best[4][8][4];
    unsigned char bestc[4][8][4];
    for (auto &p : best)
        for (auto &q : p)
            for (long &v : q) v = 0x7FFFFFFFL;
    // Moving one cell changes a weighted component by step: 16, 12 and 8.
    constexpr long step0 = (1 << kShiftR) * kScaleR, step1 = (1 << kShiftG) * kScaleG,
                   step2 = (1 << kShiftB) * kScaleB;
    for (int k = 0; k < ncand; ++k) {
        int ic = cand[k];
        long inc0 = long(minc0 - pal.r[ic]) * kScaleR;
        long inc1 = long(minc1 - pal.g[ic]) * kScaleG;
        long inc2 = long(minc2 - pal.b[ic]) * kScaleB;
        long dist0 = inc0 * inc0 + inc1 * inc1 + inc2 * inc2;
        // Distances are stepped incrementally: (d + s)^2 = d^2 + (2ds + s^2), and that increment
        // grows by 2s^2 per further step.
        inc0 = inc0 * (2 * step0) + step0 * step0;
        inc1 = inc1 * (2 * step1) + step1 * step1;
        inc2 = inc2 * (2 * step2) + step2 * step2;
        long x0 = inc0;
        for (int i = 0; i < 4; ++i) {
            long dist1 = dist0, x1 = inc1;
            for (int j = 0; j < 8; ++j) {
                long dist2 = dist1, x2 = inc2;
                for (int l = 0; l < 4; ++l) {
                    if (dist2 < best[i][j][l]) {
                        best[i][j][l] = dist2;
                        bestc[i][j][l] = (unsigned char)ic;
                    }
                    dist2 += x2;
                    x2 += 2 * step2 * step2;
                }
                dist1 += x1;
                x1 += 2 * step1 * step1;
            }
            dist0 += x0;
            x0 += 2 * step0 * step0;
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j)
            for (int l = 0; l < 4; ++l)
                hist.at((b0 << 2) + i, (b1 << 3) + j, (b2 << 2) + l) = Cell(bestc[i][j][l] + 1);
}

// Limits an accumulated error: small ones pass, middle ones are halved, large ones capped.
int error_limit(int e) {
    // e.g. 10 stays 10, 30 becomes 23, 47 becomes 31, and anything from 48 becomes 32; the sign is
    // kept.
    int a = e < 0 ? -e : e;
    int v = a < 16 ? a : a < 48 ? 16 + (a - 16) / 2 : 32;
    return e < 0 ? -v : v;
}

}  // namespace

// Builds a sorted list of distinct 0xRRGGBB colours in colors, which needs room for *limit
// entries; more than *limit distinct colours returns 0 at once with map untouched. On success each
// pixel gets its colour's sorted position and *limit becomes the count.
int gv_rgb_to_map_exact(int w, int h, const unsigned char *red, const unsigned char *green,
                        const unsigned char *blue, unsigned char *map, GvColor *colors,
                        int *limit) {
    size_t n = pixels_of(w, h);
    int cap = *limit;
    int count = 0;
    for (size_t i = 0; i < n; ++i) {
        GvColor c = GvColor(red[i]) << 16 | GvColor(green[i]) << 8 | blue[i];
        // Insertion keeps colors sorted, so one binary search both finds a duplicate and gives the
        // insert position.
        GvColor *at = std::lower_bound(colors, colors + count, c);
        if (at != colors + count && *at == c) continue;
        if (count >= cap) return 0;
        std::memmove(at + 1, at, size_t(colors + count - at) * sizeof *colors);
        *at = c;
        ++count;
    }
    for (size_t i = 0; i < n; ++i) {
        GvColor c = GvColor(red[i]) << 16 | GvColor(green[i]) << 8 | blue[i];
        map[i] = (unsigned char)(std::lower_bound(colors, colors + count, c) - colors);
    }
    *limit = count;
    return 1;
}

int gv_rgb_quantize(int w, int h, const unsigned char *red, const unsigned char *green,
                    const unsigned char *blue, unsigned char *map, int desired,
                    GvColor *colors, int *actual) {
    size_t width = w > 0 ? size_t(w) : 0, n = pixels_of(w, h);
    Buffer<Cell> cells(alloc_zero<Cell>(size_t(kR) * kG * kB));
    // One padding entry at each end of the error row, three components each, absorbs reads and
    // writes beyond the row edges.
    Buffer<int16_t> errors(alloc_zero<int16_t>((width + 2) * 3));
    Buffer<Box> boxes(alloc_zero<Box>(256));
    // Returns 1 only when a work buffer cannot be allocated, 0 otherwise.
    if (!cells || !errors || !boxes) return 1;
    if (desired < 1 || desired > 256) desired = 256;
    Histogram hist{cells.get()};
    for (size_t i = 0; i < n; ++i) {
        Cell &c = hist.at(red[i] >> kShiftR, green[i] >> kShiftG, blue[i] >> kShiftB);
        // Counts stop at 0xFFFF instead of wrapping.
        if (c != 0xFFFF) ++c;
    }
    Palette pal;
    pal.n = median_cut(hist, boxes.get(), desired);
    for (int i = 0; i < pal.n; ++i) {
        GvColor c = box_color(hist, boxes[i]);
        colors[i] = c;
        pal.r[i] = (unsigned char)(c >> 16);
        pal.g[i] = (unsigned char)(c >> 8);
        pal.b[i] = (unsigned char)c;
    }
    // The histogram is cleared to serve as the inverse map.
    std::memset(cells.get(), 0, size_t(kR) * kG * kB * sizeof(Cell));
    const unsigned char *planes[3] = {red, green, blue};
    const unsigned char *palp[3] = {pal.r, pal.g, pal.b};
    // Rows alternate direction: even rows left to right, odd rows right to left.
    for (int y = 0; y < h && width; ++y) {
        bool ltr = (y & 1) == 0;
        int dir = ltr ? 1 : -1;
        size_t row = size_t(y) * width;
        int16_t *err = errors.get() + (ltr ? 0 : (width + 1) * 3);  // entry before the first pixel
        int cur[3] = {0, 0, 0}, below[3] = {0, 0, 0}, bprev[3] = {0, 0, 0};
        for (size_t k = 0; k < width; ++k) {
            size_t x = ltr ? k : width - 1 - k;
            int v[3];
            for (int c = 0; c < 3; ++c) {
                // Errors are kept in sixteenths: the 7/16 carried from the previous pixel plus the
                // stored entry for this column are rounded, limited and added, then the value is
                // clamped to 0..255.
                int e = (cur[c] + err[dir * 3 + c] + 8) >> 4;
                int t = error_limit(e) + planes[c][row + x];
                v[c] = t < 0 ? 0 : t > 255 ? 255 : t;
            }
            Cell &cache = hist.at(v[0] >> kShiftR, v[1] >> kShiftG, v[2] >> kShiftB);
            // cache is a reference, so once the block is filled it holds the new entry.
            if (!cache) inverse_fill(hist, pal, v[0] >> kShiftR, v[1] >> kShiftG, v[2] >> kShiftB);
            int index = cache - 1;
            map[row + x] = (unsigned char)index;
            for (int c = 0; c < 3; ++c) {
                int e = v[c] - palp[c][index];
                // Each stored entry is the sum for the pixel below in the next row: 1 times the
                // error two pixels back, 5 times the error of the pixel directly above and 3 times
                // the current one; 7 times the current error goes to the next pixel in the row.
                err[c] = int16_t(bprev[c] + 3 * e);
                bprev[c] = below[c] + 5 * e;
                below[c] = e;
                cur[c] = 7 * e;
            }
            err += dir * 3;
        }
        // The last pixel's entry gets its 1 and 5 shares once the row ends.
        for (int c = 0; c < 3; ++c) err[c] = int16_t(bprev[c]);
    }
    *actual = pal.n;
    return 0;
}

// An exact palette is tried first; only with more than count distinct colours is the image
// quantised, and if quantising cannot allocate, map and colors stay as they were.
void gv_rgb_to_map(int w, int h, const unsigned char *red, const unsigned char *green,
                   const unsigned char *blue, unsigned char *map, int count,
                   GvColor *colors) {
    // Out-of-range counts become 256.
    if (count < 1 || count > 256) count = 256;
    GvColor table[256] = {};
    int used = count;
    if (!gv_rgb_to_map_exact(w, h, red, green, blue, map, table, &used) &&
        gv_rgb_quantize(w, h, red, green, blue, map, count, table, &used))
        return;
    // colors must hold count entries; those past the used ones are zeroed, e.g. 3 distinct colours
    // with count 16 give 3 sorted colours followed by 13 zeros.
    std::copy(table, table + count, colors);
    std::fill(colors + used, colors + count, 0);
}
