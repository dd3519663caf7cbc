/*
 * Draws 255-valued marks into a raster's first plane: 3 x 3 dots, given by coordinates or by
 * linear offset, and whole lines through a point across the image, perpendicular to its normal.
 */
#include "app/app_marks.h"

#include <cmath>

#include "app/app_track.h"
#include "vy/vy_raster.h"

namespace {

constexpr double EPS = 1e-5;
constexpr unsigned char MARK = 255;

} // namespace

void app_dot_draw(VyRaster *image, int x, int y) {
    app_dot_draw_offset(image, x + (long long)y * image->width);
}

void app_dot_draw_offset(VyRaster *image, long long offset) {
    const long long w = image->width, size = image->total_size;
    const long long around[9] = {0, 1, w, -1, -w, w + 1, w - 1, -w - 1, -w + 1};
    for (long long d : around)
        if (offset + d >= 0 && offset + d < size) image->planes[0][offset + d] = MARK;
}

void app_line_draw(VyRaster *image, const AppEdgePoint *p) {
    const int w = image->width, h = image->height;
    unsigned char *pixels = image->planes[0];
    int i;
    // A line flatter than diagonal gets one pixel per column, a steeper one one pixel per row, so
    // it has no gaps; for example, normal (0, 1) through (5, 7) marks row 7 in every column.
    if (std::fabs(p->ny) > EPS && std::fabs(p->nx) < std::fabs(p->ny)) {
        for (int c = 0; c < w; ++c)
            if (app_index_round(p->y - (c - p->x) * p->nx / p->ny, h, &i)) pixels[size_t(i) * w + c] = MARK;
    } else if (std::fabs(p->nx) > EPS) {
        for (int r = 0; r < h; ++r)
            if (app_index_round(p->x - (r - p->y) * p->ny / p->nx, w, &i)) pixels[size_t(r) * w + i] = MARK;
    }
}
