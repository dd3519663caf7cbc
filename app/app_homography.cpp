/*
 * Fits a homography to point pairs by least squares through explicitly formed normal equations,
 * held in the caller's AppHomographySystem. app_grid_map solves for H once, then maps each node of
 * a regular grid through app_homography_map.
 */
#include "app/app_homography.h"

#include <algorithm>

#include "app/app_solve.h"

int app_homography_solve(double H[9], int n, const double *X, const double *Y, const double *x,
                         const double *y, AppHomographySystem *system) {
    if (n < 1 || n > APP_HOMOGRAPHY_PAIRS_MAX) return 0;
    // Nine entries of H plus one scale per pair except the last: n = 4 gives 12 unknowns.
    const int unknowns = n + 8;
    double(*normal)[APP_GAUSS_COLUMNS] = system->normal;
    double *rhs = system->rhs;
    // Only the unknowns x unknowns corner is cleared and used, so a system reused from a larger
    // solve still starts from zero.
    for (int r = 0; r < unknowns; ++r) std::fill(normal[r], normal[r] + unknowns, 0.0);
    std::fill(rhs, rhs + unknowns, 0.0);
    // Equation q of 3n: the rows of x, then of y, then of the scale, pair by pair; every
    // pair but the last has its own scale unknown, the last one's is 1.
    double row[APP_GAUSS_COLUMNS];
    for (int q = 0; q < 3 * n; ++q) {
        int part = q / n, i = q % n;
        std::fill(row, row + unknowns, 0.0);
        row[3 * part] = X[i];
        row[3 * part + 1] = Y[i];
        row[3 * part + 2] = 1;
        const double target = part == 0 ? x[i] : part == 1 ? y[i] : 1;
        double side = 0;
        if (i < n - 1)
            row[9 + i] = -target;
        else
            side = target;
        // Adds row^T row to the normal matrix and row^T side to rhs. Zero entries contribute
        // nothing and are skipped.
        for (int p = 0; p < unknowns; ++p) {
            if (row[p] == 0) continue;
            for (int s = 0; s < unknowns; ++s) normal[p][s] += row[p] * row[s];
            rhs[p] += row[p] * side;
        }
    }
    // The solution comes back in rhs; any nonzero result is taken as failure.
    if (app_gauss_solve(unknowns, normal, rhs) != 0) return 0;
    for (int i = 0; i < 9; ++i) H[i] = rhs[i];
    return 1;
}

void app_homography_map(const double H[9], double X, double Y, double *x, double *y) {
    const double w = H[6] * X + H[7] * Y + H[8];
    *x = (H[0] * X + H[1] * Y + H[2]) / w;
    *y = (H[3] * X + H[4] * Y + H[5]) / w;
}

int app_grid_map(int n, const double *X, const double *Y, const double *x, const double *y, int b,
                 int c, double *grid_X, double *grid_Y, double *grid_x, double *grid_y,
                 AppHomographySystem *system) {
    double H[9];
    if (!app_homography_solve(H, n, X, Y, x, y, system)) return 0;
    double x_min = *std::min_element(X, X + n), x_max = *std::max_element(X, X + n);
    double y_min = *std::min_element(Y, Y + n), y_max = *std::max_element(Y, Y + n);
    // Example: X from 0 to 100 with b = 5 gives dx = 25 and nodes at 0, 25, 50, 75, 100.
    double dx = (x_max - x_min) / (b - 1), dy = (y_max - y_min) / (c - 1);
    int k = 0;
    double gx = x_min;
    for (int i = 0; i < b; ++i, gx += dx) {
        double gy = y_min;
        for (int j = 0; j < c; ++j, gy += dy, ++k) {
            grid_X[k] = gx;
            grid_Y[k] = gy;
            app_homography_map(H, gx, gy, &grid_x[k], &grid_y[k]);
        }
    }
    return 1;
}
