/*
 * Solves the calibration's linear systems: app_gauss_solve eliminates with scaled partial pivoting
 * and back-substitutes into b, and app_lsq_solve forms the k x k normal equations AᵀA x = Aᵀb and
 * hands them to it.
 */
#include "app/app_solve.h"

#include <cmath>
#include <utility>

namespace {
constexpr double TINY = 1e-10;
}

int app_gauss_solve(int n, double (*m)[APP_GAUSS_COLUMNS], double *b) {
    if (n < 1 || n > APP_GAUSS_COLUMNS) return -1;
    for (int i = 0; i < n - 1; ++i) {
        double best = 0;
        int pivot = i;
        for (int k = i; k < n; ++k) {
            double row_max = 0;
            for (int l = i; l < n; ++l) row_max = std::fmax(row_max, std::fabs(m[k][l]));
            if (row_max < TINY) return -1;
            double v = std::fabs(m[k][i]);
            // Compares each candidate relative to its row's largest remaining entry: 2 in a row
            // whose largest is 4 (0.5) beats 3 in a row whose largest is 10 (0.3).
            if (v > best * row_max && v >= TINY) {
                best = v / row_max;
                pivot = k;
            }
        }
        if (std::fabs(m[pivot][i]) < TINY) return 1;
        if (pivot != i) {
            // Columns left of i are no longer read, so only the rest of each row is swapped.
            for (int l = i; l < n; ++l) std::swap(m[i][l], m[pivot][l]);
            std::swap(b[i], b[pivot]);
        }
        for (int k = i + 1; k < n; ++k) {
            double factor = m[k][i] / m[i][i];
            for (int l = i + 1; l < n; ++l) m[k][l] -= factor * m[i][l];
            b[k] -= factor * b[i];
        }
    }
    if (std::fabs(m[n - 1][n - 1]) <= TINY) return -1;
    b[n - 1] /= m[n - 1][n - 1];
    for (int i = n - 2; i >= 0; --i) {
        for (int j = i + 1; j < n; ++j) b[i] -= m[i][j] * b[j];
        b[i] /= m[i][i];
    }
    return 0;
}

int app_lsq_solve(int m, int k, const double (*a)[APP_LSQ_COLUMNS], double *b) {
    if (k < 1 || k > APP_LSQ_COLUMNS) return 0;
    // The rows have app_gauss_solve's row length; only the k x k corner is filled.
    double normal[APP_LSQ_COLUMNS][APP_GAUSS_COLUMNS] = {};
    double c[APP_LSQ_COLUMNS] = {};
    for (int p = 0; p < k; ++p) {
        for (int r = 0; r < k; ++r)
            for (int q = 0; q < m; ++q) normal[p][r] += a[q][r] * a[q][p];
        for (int q = 0; q < m; ++q) c[p] += a[q][p] * b[q];
    }
    if (app_gauss_solve(k, normal, c) != 0) return 0;
    for (int p = 0; p < k; ++p) b[p] = c[p];
    return 1;
}
