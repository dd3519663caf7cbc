// A plane-to-image homography from point pairs, and a grid of world points mapped through it.
#pragma once

#include "app/app_solve.h"

constexpr int APP_HOMOGRAPHY_PAIRS_MAX = 129; // n + 8 unknowns in a 137-unknown system

// The normal equations of a homography, too large for a stack: the caller holds them (on the
// heap, say) and may use them for one solve after another.
struct AppHomographySystem {
    double normal[APP_GAUSS_COLUMNS][APP_GAUSS_COLUMNS];
    double rhs[APP_GAUSS_COLUMNS];
};

// H (row-major h1 .. h9) with l_i (x_i, y_i, 1) = H (X_i, Y_i, 1), the last pair's scale 1;
// 1 on success, 0 when the system cannot be solved or n is not 1 to 129.
int app_homography_solve(double H[9], int n, const double *X, const double *Y, const double *x,
                         const double *y, AppHomographySystem *system);
// Where H puts the plane point (X, Y).
void app_homography_map(const double H[9], double X, double Y, double *x, double *y);
// A b x c grid over the world points' bounding box (b, c at least 2; the outputs hold b x c
// entries, the second index fastest) with its image points; 1, or 0 without a homography.
int app_grid_map(int n, const double *X, const double *Y, const double *x, const double *y, int b,
                 int c, double *grid_X, double *grid_Y, double *grid_x, double *grid_y,
                 AppHomographySystem *system);
