// The RGB image driver's images: client RGB, RGBA and indexed images drawn (copied or zoomed
// by nearest neighbour), the canvas read back, areas moved, and off-screen images.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gv/gv_rgb.h"

namespace {

// Target positions of one axis mapped to source positions: the visible target run
// [first, last) and the source index of each of its positions.
struct AxisMap {
    // first and last are target coordinates; source[t - first] is the source index for target
    // position t.
    int first = 0, last = 0;
    std::vector<int> source;
};

// False when the target run misses the window [lo, hi] or the source region is empty.
bool axis_map(int start, int size, int lo, int hi, int smin, int smax, int extent, AxisMap *m) {
    // An empty target or an inverted source region leaves nothing to draw.
    if (size <= 0 || smin > smax) return false;
    long long end = (long long)start + size;  // exclusive
    // end is exclusive, so end == lo still passes here and is caught below once first >= last.
    if (start > hi || end < lo) return false;
    m->first = std::max(start, lo);
    m->last = int(std::min(end, (long long)hi + 1));
    if (m->first >= m->last) return false;
    m->source.resize(size_t(m->last - m->first));
    long long span = (long long)smax - smin + 1;
    // When source and target have the same length, positions map one to one with no rounding.
    bool direct = span == size;
    for (int t = m->first; t < m->last; ++t) {
        long long i = (long long)t - start;
        // Otherwise the offset is scaled by span / size and rounded half up: zooming 10 source
        // columns onto 20 targets gives source offsets 0, 1, 1, 2, 2, 3 for the first six.
        long long s = direct ? smin + i : smin + (long long)std::trunc(double(i) * double(span) / size + 0.5);
        // The region may reach past the image; never read outside it.
        s = std::clamp(std::min(s, (long long)smax), 0LL, (long long)extent - 1);
        m->source[size_t(t - m->first)] = int(s);
    }
    return true;
}

// Calls row (destination offset, source row, column map, count) for every visible row.
template <typename Row>
void image_put(int iw, int ih, int x, int y, int w, int h, int xmin, int xmax, int ymin, int ymax,
               Row row) {
    GvRgbData *d = gv_rgb_current();
    if (!d || iw <= 0 || ih <= 0) return;
    AxisMap cols, rows;
    // Both axes are cut to the clip window, so source positions are computed only for visible
    // target pixels.
    if (!axis_map(x, w, d->clip_xmin, d->clip_xmax, xmin, xmax, iw, &cols) ||
        !axis_map(y, h, d->clip_ymin, d->clip_ymax, ymin, ymax, ih, &rows))
        return;
    int n = cols.last - cols.first;
    // Row reuse is limited to replace mode: under XOR the result depends on what each destination
    // row held, so the row above cannot stand in for it.
    bool replace = d->canvas->combine_mode == GV_COMBINE_REPLACE;
    for (int ty = rows.first; ty < rows.last; ++ty) {
        size_t dst = size_t(ty) * size_t(d->width) + size_t(cols.first);
        int k = ty - rows.first;
        // A zoomed row that repeats the source row above it repeats the written row.
        if (replace && k > 0 && rows.source[size_t(k)] == rows.source[size_t(k - 1)]) {
            // Because k > 0, the row above is row ty - 1 of this same call and already holds
            // finished pixels.
            size_t prev = dst - size_t(d->width);
            std::memcpy(d->red + dst, d->red + prev, size_t(n));
            std::memcpy(d->green + dst, d->green + prev, size_t(n));
            std::memcpy(d->blue + dst, d->blue + prev, size_t(n));
            continue;
        }
        // The source row becomes an offset into each plane by scaling with iw; the callback adds
        // the column map.
        size_t src = size_t(rows.source[size_t(k)]) * size_t(iw);
        row(d, dst, src, cols.source.data(), n);
    }
}

// Target columns that repeat one source column (a zoom by 2 gives runs of 2). A run with
// doubled set stands for `length` source columns from `source`, each written twice.
struct ColumnRun {
    // length counts target columns for a plain run, and source columns for a doubled one, which
    // then fills 2 * length target columns.
    int source, length;
    bool doubled;
};

std::vector<ColumnRun> column_runs(const int *map, int n) {
    std::vector<ColumnRun> single;
    // Consecutive equal entries of the map merge, so the map 4, 4, 5, 5, 7 gives runs (4, 2), (5,
    // 2) and (7, 1).
    for (int i = 0; i < n; ++i)
        if (!single.empty() && single.back().source == map[i])
            ++single.back().length;
        else
            single.push_back({map[i], 1, false});
    // Stretches of pairs over consecutive source columns are copied 16 source bytes at a time.
    std::vector<ColumnRun> runs;
    for (size_t i = 0; i < single.size();) {
        size_t j = i;
        // A stretch grows while each run has length 2 and its source is one past the previous
        // run's.
        while (j < single.size() && single[j].length == 2 &&
               single[j].source == single[i].source + int(j - i))
            ++j;
        // Stretches shorter than 16 stay as separate runs, since bytes_double would double them
        // one byte at a time anyway.
        if (j - i >= 16) {
            runs.push_back({single[i].source, int(j - i), true});
            i = j;
        } else {
            runs.push_back(single[i++]);
        }
    }
    return runs;
}

typedef unsigned char Bytes16 __attribute__((vector_size(16)));

// Each of m source bytes twice.
void bytes_double(unsigned char *d, const unsigned char *s, int m) {
    // Shuffle masks: lo repeats source bytes 0-7 twice each and hi bytes 8-15, so 16 source bytes
    // give 32 output bytes.
    const Bytes16 lo = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};
    const Bytes16 hi = {8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15};
    int j = 0;
    for (; j + 16 <= m; j += 16) {
        Bytes16 v;
        std::memcpy(&v, s + j, 16);
        Bytes16 a = __builtin_shuffle(v, lo), b = __builtin_shuffle(v, hi);
        std::memcpy(d + 2 * j, &a, 16);
        std::memcpy(d + 2 * j + 16, &b, 16);
    }
    // The last m % 16 bytes are doubled one at a time.
    for (; j < m; ++j) d[2 * j] = d[2 * j + 1] = s[j];
}

// One zoomed row of the three planes: each source pixel read once per run.
void runs_copy(const std::vector<ColumnRun> &runs, unsigned char *R, unsigned char *G,
               unsigned char *B, const unsigned char *sr, const unsigned char *sg,
               const unsigned char *sb) {
    // R, G and B advance by the target columns each run fills, so the runs must cover the row in
    // order.
    for (const ColumnRun &run : runs) {
        if (run.doubled) {
            bytes_double(R, sr + run.source, run.length);
            bytes_double(G, sg + run.source, run.length);
            bytes_double(B, sb + run.source, run.length);
            R += 2 * run.length, G += 2 * run.length, B += 2 * run.length;
            continue;
        }
        // A plain run reads its source byte once per plane and repeats it length times.
        unsigned char r = sr[run.source], g = sg[run.source], b = sb[run.source];
        for (int j = 0; j < run.length; ++j) R[j] = r, G[j] = g, B[j] = b;
        R += run.length, G += run.length, B += run.length;
    }
}

// True when the column map is one contiguous run (an unzoomed copy).
bool contiguous(const int *map, int n) { return n > 0 && map[n - 1] - map[0] == n - 1; }

}  // namespace

void gv_rgb_image_rgb_put(int iw, int ih, const unsigned char *r, const unsigned char *g,
                          const unsigned char *b, int x, int y, int w, int h, int xmin, int xmax,
                          int ymin, int ymax) {
    // The column map is the same for every row, so runs built on the first zoomed row serve all
    // later ones.
    std::vector<ColumnRun> runs;  // the column map as runs, made on the first zoomed row
    image_put(iw, ih, x, y, w, h, xmin, xmax, ymin, ymax,
              [&](GvRgbData *d, size_t dst, size_t src, const int *map, int n) {
                  int mode = d->canvas->combine_mode;
                  // An unzoomed row is a straight copy or combine starting at the source column of
                  // its first target pixel.
                  if (contiguous(map, n)) {
                      size_t s = src + size_t(map[0]);
                      gv_rgb_row_combine(d->red + dst, r + s, n, mode);
                      gv_rgb_row_combine(d->green + dst, g + s, n, mode);
                      gv_rgb_row_combine(d->blue + dst, b + s, n, mode);
                      return;
                  }
                  if (mode == GV_COMBINE_REPLACE) {
                      if (runs.empty()) runs = column_runs(map, n);
                      runs_copy(runs, d->red + dst, d->green + dst, d->blue + dst, r + src,
                                g + src, b + src);
                      return;
                  }
                  // XOR modes with zoom go pixel by pixel through the column map.
                  unsigned char *planes[3] = {d->red + dst, d->green + dst, d->blue + dst};
                  const unsigned char *srcs[3] = {r + src, g + src, b + src};
                  gv_rgb_by_mode(mode, [&](auto op) {
                      for (int c = 0; c < 3; ++c) {
                          unsigned char *p = planes[c];
                          const unsigned char *s = srcs[c];
                          for (int i = 0; i < n; ++i) p[i] = op(p[i], s[map[i]]);
                      }
                  });
              });
}

void gv_rgb_image_rgba_put(int iw, int ih, const unsigned char *r, const unsigned char *g,
                           const unsigned char *b, const unsigned char *a, int x, int y, int w,
                           int h, int xmin, int xmax, int ymin, int ymax) {
    image_put(iw, ih, x, y, w, h, xmin, xmax, ymin, ymax,
              [&](GvRgbData *d, size_t dst, size_t src, const int *map, int n) {
                  unsigned char *planes[3] = {d->red + dst, d->green + dst, d->blue + dst};
                  const unsigned char *srcs[3] = {r + src, g + src, b + src};
                  // Alpha is read at the same source positions as the colour, through the column
                  // map.
                  const unsigned char *alpha = a + src;
                  gv_rgb_by_mode(d->canvas->combine_mode, [&](auto op) {
                      for (int c = 0; c < 3; ++c) {
                          unsigned char *p = planes[c];
                          const unsigned char *s = srcs[c];
                          for (int i = 0; i < n; ++i) {
                              int k = map[i], al = alpha[k];
                              // A weighted average of source and plane, rounded down: al = 128, s
                              // = 255 and p = 0 give 32640 / 255 = 128. The combine mode then
                              // applies to the blend, so under XOR the plane byte is XORed with
                              // it.
                              int v = (s[k] * al + p[i] * (255 - al)) / 255;
                              p[i] = op(p[i], v);
                          }
                      }
                  });
              });
}

void gv_rgb_image_map_put(int iw, int ih, const unsigned char *index, const GvColor *colors,
                          int x, int y, int w, int h, int xmin, int xmax, int ymin, int ymax) {
    if (iw <= 0 || ih <= 0) return;
    // The image is scanned for its largest index so that only colors[0 .. largest] is read; table
    // entries above it stay zero.
    int largest = 0;
    size_t count = size_t(iw) * size_t(ih);
    for (size_t i = 0; i < count; ++i) largest = std::max(largest, int(index[i]));
    unsigned char tr[256] = {}, tg[256] = {}, tb[256] = {};
    for (int i = 0; i <= largest; ++i) {
        tr[i] = (unsigned char)(colors[i] >> 16);
        tg[i] = (unsigned char)(colors[i] >> 8);
        tb[i] = (unsigned char)colors[i];
    }
    image_put(iw, ih, x, y, w, h, xmin, xmax, ymin, ymax,
              [&](GvRgbData *d, size_t dst, size_t src, const int *map, int n) {
                  unsigned char *R = d->red + dst, *G = d->green + dst, *B = d->blue + dst;
                  const unsigned char *s = index + src;
                  gv_rgb_by_mode(d->canvas->combine_mode, [&](auto op) {
                      for (int i = 0; i < n; ++i) {
                          // Each target column's index is looked up in the three tables, one
                          // lookup per plane per pixel.
                          int k = s[map[i]];
                          R[i] = op(R[i], tr[k]);
                          G[i] = op(G[i], tg[k]);
                          B[i] = op(B[i], tb[k]);
                      }
                  });
              });
}

void gv_rgb_image_rgb_get(unsigned char *r, unsigned char *g, unsigned char *b, int x, int y,
                          int w, int h) {
    // Reading back uses the canvas bounds rather than the clip window; the caller's buffers are
    // laid out as w x h.
    GvRgbData *d = gv_rgb_current();
    if (!d || w <= 0 || h <= 0) return;
    if (x >= d->width || y >= d->height || (long long)x + w < 0 || (long long)y + h < 0) return;
    int x0 = std::max(x, 0), x1 = int(std::min((long long)x + w, (long long)d->width));
    int y0 = std::max(y, 0), y1 = int(std::min((long long)y + h, (long long)d->height));
    if (x0 >= x1) return;
    size_t n = size_t(x1 - x0);
    for (int cy = y0; cy < y1; ++cy) {
        size_t from = size_t(cy) * size_t(d->width) + size_t(x0);
        // Buffer row and column are offsets from (x, y), so pixels of the area lying off the
        // canvas stay as the caller left them.
        size_t to = size_t(cy - y) * size_t(w) + size_t(x0 - x);
        std::memcpy(r + to, d->red + from, n);
        std::memcpy(g + to, d->green + from, n);
        std::memcpy(b + to, d->blue + from, n);
    }
}

void gv_rgb_area_scroll(int xmin, int xmax, int ymin, int ymax, int dx, int dy) {
    GvRgbData *d = gv_rgb_current();
    if (!d) return;
    if (xmin > xmax) std::swap(xmin, xmax);
    if (ymin > ymax) std::swap(ymin, ymax);
    // The source rectangle is ordered and clamped to the canvas; the target, moved by dx and dy,
    // is then cut to the clip window.
    xmin = std::clamp(xmin, 0, d->width - 1), xmax = std::clamp(xmax, 0, d->width - 1);
    ymin = std::clamp(ymin, 0, d->height - 1), ymax = std::clamp(ymax, 0, d->height - 1);
    long long tx0 = (long long)xmin + dx, tx1 = (long long)xmax + dx;
    long long ty0 = (long long)ymin + dy, ty1 = (long long)ymax + dy;
    if (tx0 > d->clip_xmax || tx1 < d->clip_xmin || ty0 > d->clip_ymax || ty1 < d->clip_ymin) return;
    int x0 = int(std::max(tx0, (long long)d->clip_xmin)), x1 = int(std::min(tx1, (long long)d->clip_xmax));
    int y0 = int(std::max(ty0, (long long)d->clip_ymin)), y1 = int(std::min(ty1, (long long)d->clip_ymax));
    if (x0 > x1 || y0 > y1) return;
    int n = x1 - x0 + 1, mode = d->canvas->combine_mode;
    unsigned char *planes[3] = {d->red, d->green, d->blue};
    // Overlapping areas: rows and columns are taken in the order that reads each source pixel
    // before it is overwritten.
    for (int k = 0; k <= y1 - y0; ++k) {
        // With dy < 0 each source row lies above its target, so walking upward reads it before the
        // walk overwrites it; with dy >= 0 the walk goes downward for the same reason.
        int ty = dy < 0 ? y0 + k : y1 - k;
        size_t dst = size_t(ty) * size_t(d->width) + size_t(x0);
        // Source offsets are the target's moved back by dx and dy, so only the part of the
        // rectangle that lands in the window is read.
        size_t src = size_t(ty - dy) * size_t(d->width) + size_t(x0 - dx);
        for (unsigned char *p : planes) {
            if (mode == GV_COMBINE_REPLACE) {
                // memmove copes with source and target overlapping within the row.
                std::memmove(p + dst, p + src, size_t(n));
                continue;
            }
            gv_rgb_by_mode(mode, [&](auto op) {
                for (int i = 0; i < n; ++i) {
                    // When combining, columns are taken as the rows are: ascending when dx < 0,
                    // descending otherwise, so no source byte is changed before it is read.
                    int c = dx < 0 ? i : n - 1 - i;
                    p[dst + c] = op(p[dst + c], p[src + c]);
                }
            });
        }
    }
}

void *gv_rgb_offimage_create(int w, int h) {
    GvRgbImage *image = static_cast<GvRgbImage *>(std::calloc(1, sizeof(GvRgbImage)));
    if (!image) return nullptr;
    // When the planes cannot be allocated the record is freed and null is returned.
    if (!gv_rgb_planes_alloc(w, h, &image->red, &image->green, &image->blue)) {
        std::free(image);
        return nullptr;
    }
    image->width = w, image->height = h;
    return image;
}

void gv_rgb_offimage_get(void *data, int x, int y) {
    GvRgbImage *image = static_cast<GvRgbImage *>(data);
    // The canvas area at (x, y), of the image's size, is copied into the image planes; parts off
    // the canvas leave the image as it was.
    gv_rgb_image_rgb_get(image->red, image->green, image->blue, x, y, image->width, image->height);
}

void gv_rgb_offimage_put(void *data, int x, int y, int xmin, int xmax, int ymin, int ymax) {
    const GvRgbImage *image = static_cast<const GvRgbImage *>(data);
    // The target size equals the region's, so axis_map takes its one-to-one path and the region is
    // drawn unzoomed at (x, y).
    gv_rgb_image_rgb_put(image->width, image->height, image->red, image->green, image->blue, x, y,
                         xmax - xmin + 1, ymax - ymin + 1, xmin, xmax, ymin, ymax);
}

void gv_rgb_offimage_kill(void *data) {
    GvRgbImage *image = static_cast<GvRgbImage *>(data);
    // Null is accepted; the planes were allocated with the image and are freed with it.
    if (!image) return;
    std::free(image->red);
    std::free(image->green);
    std::free(image->blue);
    std::free(image);
}
