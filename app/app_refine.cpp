#include "app/app_refine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "vy/process/vy_simd.h"
#include "vy/vy_raster.h"

namespace {

// The gradient tables of the last covariance window, grown to the largest n seen.
struct Tables {
    std::vector<int> gx, gy;
    int capacity = 0;
} tables;

// The corner search's work planes, kept for the run so that frames allocate nothing.
struct Scratch {
    std::vector<int32_t> patch, rows, sums;
    std::vector<double> strength;
} scratch;

constexpr double EPS = 1e-5;

// The covariance from the exact integer sums of N = n x n gradients.
void covariance_of(double sx, double sy, double sxx, double syy, double sxy, int n, double *cxx,
                   double *cyy, double *cxy) {
    double N = double(n) * n;
    *cxx = sxx / (N - 1) - sx * sx / (N * (N - 1));
    *cyy = syy / (N - 1) - sy * sy / (N * (N - 1));
    *cxy = sxy / (N - 1) - sx * sy / (N * (N - 1));
}

// The eigenvalues of [[a, c], [c, b]], the larger magnitude first; false when the
// discriminant is negative (a NaN one is not).
bool eigenvalues_of(double a, double b, double c, double *l1, double *l2) {
    double h = -(a + b), det = a * b - c * c;
    double disc = h * h - 4 * det;
    if (disc < 0) return false;
    double r = std::sqrt(disc);
    *l1 = (-h + r) / 2;
    *l2 = (-h - r) / 2;
    if (std::fabs(*l1) < std::fabs(*l2)) std::swap(*l1, *l2);
    return true;
}

// The Sobel gradients at column x from the lines above (a), at (b) and below (c).
inline void sobel3(const unsigned char *a, const unsigned char *b, const unsigned char *c, int x,
                   int *gx, int *gy) {
    *gx = c[x + 1] - c[x - 1] + 2 * b[x + 1] - 2 * b[x - 1] + a[x + 1] - a[x - 1];
    *gy = c[x + 1] - a[x + 1] + 2 * c[x] - 2 * a[x] + c[x - 1] - a[x - 1];
}

bool inside(const VyRaster *image, int x, int y) {
    return x >= 0 && x < image->width && y >= 0 && y < image->height;
}

} // namespace

void app_sobel_at(const VyRaster *image, int x, int y, int *gx, int *gy) {
    const int w = image->width, h = image->height;
    if (w < 3 || h < 3) {
        *gx = *gy = 0;
        return;
    }
    x = x <= 0 ? 1 : x >= w - 1 ? w - 2 : x;
    y = y <= 0 ? 1 : y >= h - 1 ? h - 2 : y;
    const unsigned char *a = image->planes[0] + size_t(y - 1) * w;
    sobel3(a, a + w, a + 2 * w, x, gx, gy);
}

void app_gradient_covariance(const VyRaster *image, int x, int y, int n, double *cxx, double *cyy,
                             double *cxy) {
    if (n <= 0) {
        tables = Tables();
        return;
    }
    if (n > tables.capacity) {
        tables.capacity = n;
        tables.gx.assign(size_t(n) * n, 0);
        tables.gy.assign(size_t(n) * n, 0);
    }
    const int half = (n - 1) / 2;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            int &gx = tables.gx[size_t(i) * n + j], &gy = tables.gy[size_t(i) * n + j];
            app_sobel_at(image, x + i - half, y + j - half, &gx, &gy);
            sx += gx;
            sy += gy;
            sxx += double(gx) * gx;
            syy += double(gy) * gy;
            sxy += double(gx) * gy;
        }
    covariance_of(sx, sy, sxx, syy, sxy, n, cxx, cyy, cxy);
}

void app_covariance_free() {
    app_gradient_covariance(nullptr, 0, 0, 0, nullptr, nullptr, nullptr);
}

int app_eigen_solve(double a, double b, double c, double *eig1, double *eigv1_x, double *eigv1_y,
                    double *eig2, double *eigv2_x, double *eigv2_y) {
    double l1, l2;
    if (!eigenvalues_of(a, b, c, &l1, &l2)) return -1;
    double v1x, v1y, v2x, v2y;
    if (std::fabs(c) > EPS) {
        auto unit = [&](double l, double *vx, double *vy) {
            double t = (l - b) / c, len = std::sqrt(t * t + 1);
            *vx = t / len;
            *vy = 1 / len;
        };
        unit(l1, &v1x, &v1y);
        unit(l2, &v2x, &v2y);
    } else if (std::fabs(a) < EPS || std::fabs(b) > std::fabs(a)) {
        // Diagonal: the larger eigenvalue is b, along the y axis.
        v1x = 0, v1y = 1, v2x = 1, v2y = 0;
    } else {
        v1x = 1, v1y = 0, v2x = 0, v2y = 1;
    }
    *eig1 = l1;
    *eigv1_x = v1x;
    *eigv1_y = v1y;
    *eig2 = l2;
    *eigv2_x = v2x;
    *eigv2_y = v2y;
    return 0;
}

int app_gradient_eigen(const VyRaster *image, int x, int y, int n, double *eig1, double *eigv1_x,
                       double *eigv1_y, double *eig2, double *eigv2_x, double *eigv2_y) {
    double cxx, cyy, cxy;
    app_gradient_covariance(image, x, y, n, &cxx, &cyy, &cxy);
    return app_eigen_solve(cxx, cyy, cxy, eig1, eigv1_x, eigv1_y, eig2, eigv2_x, eigv2_y);
}

namespace {

// The strength (smaller eigenvalue) of every window position of the disc's square, from
// the planes of window sums; -1 where the solver fails. Compiled for each instruction set:
// the arithmetic is that of covariance_of and eigenvalues_of, lane by lane.
template <int N>
VY_INLINE void strengths_of(const int32_t *const *sums, int count, int n, double *out) {
    const double m = double(n) * n, m1 = m - 1, mm1 = m * m1;
    for (int i = 0; i < count; ++i) {
        double sx = sums[0][i], sy = sums[1][i], sxx = sums[2][i], syy = sums[3][i], sxy = sums[4][i];
        double a = sxx / m1 - sx * sx / mm1, b = syy / m1 - sy * sy / mm1, c = sxy / m1 - sx * sy / mm1;
        double h = -(a + b), det = a * b - c * c;
        double disc = h * h - 4 * det;
        double r = std::sqrt(disc < 0 ? 0 : disc);
        double l1 = (-h + r) / 2, l2 = (-h - r) / 2;
        double s = std::fabs(l1) < std::fabs(l2) ? l1 : l2;
        out[i] = disc < 0 ? -1 : s;
    }
}

// The products of the gradient planes, then the sums of n x n of each of the five planes
// (side x side) at every window position: element (row, col) of the sums, for col below
// out, at row x side + col. Every loop runs over the planes as flat arrays: a sum that
// straddles two lines lands in a column past out, which nothing reads.
template <int N>
VY_INLINE void window_sums(int32_t *const *p, int32_t *const *c, int32_t *const *s, int side,
                           int out, int n) {
    const int patch = side * side, rows = out * side, sums = rows - (n - 1);
    for (int m = 0; m < patch; ++m) {
        p[2][m] = p[0][m] * p[0][m];
        p[3][m] = p[1][m] * p[1][m];
        p[4][m] = p[0][m] * p[1][m];
    }
    for (int k = 0; k < 5; ++k) {
        for (int m = 0; m < rows; ++m) c[k][m] = p[k][m];
        for (int t = 1; t < n; ++t)
            for (int m = 0; m < rows; ++m) c[k][m] += p[k][m + t * side];
        for (int m = 0; m < sums; ++m) s[k][m] = c[k][m];
        for (int t = 1; t < n; ++t)
            for (int m = 0; m < sums; ++m) s[k][m] += c[k][m + t];
        for (int m = sums; m < rows; ++m) s[k][m] = 0;
    }
}

VY_SIMD_DISPATCH(window_sums_dispatch, window_sums,
                 (int32_t *const *p, int32_t *const *c, int32_t *const *s, int side, int out, int n),
                 (p, c, s, side, out, n))

VY_SIMD_DISPATCH(strengths_dispatch, strengths_of,
                 (const int32_t *const *sums, int count, int n, double *out), (sums, count, n, out))

} // namespace

// The candidates' windows overlap: the gradients of the disc's square (widened by the
// window) and their products are taken once and summed over every window position. The
// sums are of integers, exact in any order, so every candidate gets the covariance and the
// eigenvalues that app_gradient_eigen gives it.
int app_corner_refine(const VyRaster *image, int x, int y, int n, int radius, int *out_x,
                      int *out_y) {
    if (!inside(image, x, y) || n < 2 || n > APP_REFINE_WINDOW_MAX || radius < 0) return -1;
    const int w = image->width, h = image->height, r = radius, half = (n - 1) / 2;
    const int x0 = x - r - half, y0 = y - r - half, side = 2 * r + n, out = 2 * r + 1;
    const size_t patch_size = size_t(side) * side, rows_size = size_t(out) * side;
    // Planes of the patch: gx, gy, gx^2, gy^2, gx gy; the sums of n down each column; the
    // sums of n of those along each line: the window sums, one plane each.
    scratch.patch.resize(patch_size * 5);
    scratch.rows.resize(rows_size * 5);
    scratch.sums.resize(rows_size * 5);
    scratch.strength.resize(rows_size);
    int32_t *p[5], *c[5], *s[5];
    for (int k = 0; k < 5; ++k) {
        p[k] = scratch.patch.data() + k * patch_size;
        c[k] = scratch.rows.data() + k * rows_size;
        s[k] = scratch.sums.data() + k * rows_size;
    }
    const bool interior = x0 >= 1 && y0 >= 1 && x0 + side <= w - 1 && y0 + side <= h - 1;
    for (int j = 0; j < side; ++j) {
        const int i = j * side;
        if (interior) {
            // No clamp needed: the lines above, at and below, read directly.
            const unsigned char *b = image->planes[0] + size_t(y0 + j) * w + x0, *a = b - w, *c2 = b + w;
            for (int col = 0; col < side; ++col) sobel3(a, b, c2, col, &p[0][i + col], &p[1][i + col]);
        } else {
            for (int col = 0; col < side; ++col)
                app_sobel_at(image, x0 + col, y0 + j, &p[0][i + col], &p[1][i + col]);
        }
    }
    window_sums_dispatch(p, c, s, side, out, n);
    strengths_dispatch(s, int(rows_size), n, scratch.strength.data());
    double best = 0.0, best_d = r;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int cx = x + dx, cy = y + dy;
            // sqrt(n) <= r exactly when n <= r^2: the root is correctly rounded.
            if (cx <= 0 || cx >= w || cy <= 0 || cy >= h || dx * dx + dy * dy > r * r) continue;
            const double st = scratch.strength[size_t(dy + r) * side + (dx + r)];
            if (st < best || st == 0) continue; // a failed solver gives -1
            const double d = std::sqrt(double(dx * dx + dy * dy));
            if (st > best || (st == best && d < best_d)) {
                best = st;
                best_d = d;
                *out_x = cx;
                *out_y = cy;
            }
        }
    return best == 0 ? -1 : 0;
}
