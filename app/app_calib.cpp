/*
 * Calibrates a camera from point pairs on the target plane in stages that must run in order. A
 * linear least-squares solve gives U, the pose's first two rows and Tx divided by Ty. The scale
 * stage recovers Ty and its sign. The rotation stage completes R from U and Ty. A second solve
 * gives f and Tz. The stages pass U, T and R through the caller's arrays. app_calib_coplanar and
 * app_calib_refine chain the stages and settle the third column's sign. The projection functions
 * then map between world and image with the resulting pose.
 */
#include "app/app_calib.h"

#include <cmath>

#include "app/app_solve.h"

namespace {

// Threshold under which a component of U counts as zero when the scale stage picks its formula.
constexpr double SMALL = 1e-8;

// A rotation entry from the two others of its row. Rounding alone can take 1 - a^2 - b^2 a
// little below 0 for a valid pose (a pure tilt about the camera's x axis): that is 0.
double third_of_row(double a, double b) {
    // Each row of a rotation has unit length, so the third entry squared is 1 - a^2 - b^2. The
    // root is never negative, so callers choose the sign.
    double radicand = 1 - a * a - b * b;
    return std::sqrt(radicand < 0 ? 0 : radicand);
}

// Negates the third entries of rows one and two and the first two of row three. Row three is row
// one crossed with row two, so it stays that cross product; r9 (R[8]) does not depend on the
// flipped entries.
void flip_third_column(double R[9]) {
    R[2] = -R[2];
    R[5] = -R[5];
    R[6] = -R[6];
    R[7] = -R[7];
}

bool pose_finite(double f, const double T[3], const double R[9]) {
    bool finite = std::isfinite(f);
    for (int i = 0; i < 3; ++i) finite = finite && std::isfinite(T[i]);
    for (int i = 0; i < 9; ++i) finite = finite && std::isfinite(R[i]);
    return finite;
}

// Keeps n within the fixed-size stack arrays the solves fill.
bool pairs_fit(int n, int max) {
    return n >= 1 && n <= max;
}

} // namespace

// Since Z = 0, x / y = xc / yc. Dividing x (r4 X + r5 Y + Ty) = y (r1 X + r2 Y + Tx) by Ty gives
// one equation per pair, linear in the five entries of U. The solution is read back from b.
int app_calib_linear(int n, const double *X, const double *Y, const double *x, const double *y,
                     double U[5]) {
    if (!pairs_fit(n, APP_CALIB_LINEAR_MAX)) return 0;
    double a[APP_CALIB_LINEAR_MAX][APP_LSQ_COLUMNS], b[APP_CALIB_LINEAR_MAX];
    for (int i = 0; i < n; ++i) {
        a[i][0] = y[i] * X[i];
        a[i][1] = y[i] * Y[i];
        a[i][2] = y[i];
        a[i][3] = -x[i] * X[i];
        a[i][4] = -x[i] * Y[i];
        b[i] = x[i];
    }
    if (!app_lsq_solve(n, 5, a, b)) return 0;
    for (int i = 0; i < 5; ++i) U[i] = b[i];
    return 1;
}

void app_calib_scale(int n, const double *X, const double *Y, const double *x, const double *y,
                     const double U[5], double T[3]) {
    const double u1 = U[0], u2 = U[1], u3 = U[2], u4 = U[3], u5 = U[4];
    auto small = [](double v) { return std::fabs(v) < SMALL; };
    double ty2;
    // The general formula divides by d^2, which is near zero when a row or column of [[u1, u2],
    // [u4, u5]] vanishes. Those cases take Ty^2 from the remaining pair instead. Example for the
    // general case: u1 = u5 = 0.5 and u2 = u4 = 0 give sr = 0.5 and d = 0.25, so Ty^2 = 0.5 /
    // 0.125 = 4 and Ty = 2.
    if (small(u1) && small(u2))
        ty2 = 1 / (u4 * u4 + u5 * u5);
    else if (small(u4) && small(u5))
        ty2 = 1 / (u1 * u1 + u2 * u2);
    else if (small(u1) && small(u4))
        ty2 = 1 / (u2 * u2 + u5 * u5);
    else if (small(u2) && small(u5))
        ty2 = 1 / (u1 * u1 + u4 * u4);
    else {
        double sr = u1 * u1 + u2 * u2 + u4 * u4 + u5 * u5;
        double d = u1 * u5 - u4 * u2;
        ty2 = (sr - std::sqrt(sr * sr - 4 * d * d)) / (2 * d * d);
    }
    // The point with the largest image radius, whose coordinates lie farthest from the zero the
    // sign test compares against.
    int far = 0;
    double far_r2 = -1;
    for (int i = 0; i < n; ++i) {
        double r2 = x[i] * x[i] + y[i] * y[i];
        if (r2 > far_r2) {
            far_r2 = r2;
            far = i;
        }
    }
    double ty = std::sqrt(ty2);
    double r1 = u1 * ty, r2 = u2 * ty, tx = u3 * ty, r4 = u4 * ty, r5 = u5 * ty;
    double xt = r1 * X[far] + r2 * Y[far] + tx;
    double yt = r4 * X[far] + r5 * Y[far] + ty;
    // With f > 0 and the point in front of the camera, xc and yc have the signs of x and y. A
    // mismatch for the positive Ty means Ty is negative.
    if ((xt <= 0) != (x[far] <= 0) || (yt <= 0) != (y[far] <= 0)) ty = -ty;
    T[0] = u3 * ty;
    T[1] = ty;
}

void app_calib_rotation(const double U[5], const double T[3], double R[9]) {
    const double ty = T[1];
    R[0] = U[0] * ty;
    R[1] = U[1] * ty;
    R[2] = third_of_row(R[0], R[1]);
    R[3] = U[3] * ty;
    R[4] = U[4] * ty;
    R[5] = third_of_row(R[3], R[4]);
    // Rows one and two must be orthogonal: r1 r4 + r2 r5 + r3 r6 = 0 with r3 >= 0. A positive sum
    // of the first two products therefore needs a negative r6.
    if (R[0] * R[3] + R[1] * R[4] > 0) R[5] = -R[5];
    R[6] = R[1] * R[5] - R[2] * R[4];
    R[7] = R[2] * R[3] - R[0] * R[5];
    R[8] = R[0] * R[4] - R[1] * R[3];
}

int app_calib_focal(int n, const double *X, const double *Y, const double *x, const double *y,
                    double *f, double T[3], const double R[9]) {
    if (!pairs_fit(n, APP_CALIB_PAIRS_MAX)) return 0;
    double a[2 * APP_CALIB_PAIRS_MAX][APP_LSQ_COLUMNS], b[2 * APP_CALIB_PAIRS_MAX];
    for (int i = 0; i < n; ++i) {
        // x = f xc / zc with zc = w + Tz gives f xc - x Tz = x w. The rows from x fill 0 to n - 1
        // and the rows from y fill n to 2n - 1.
        double w = R[6] * X[i] + R[7] * Y[i];
        a[i][0] = R[0] * X[i] + R[1] * Y[i] + T[0];
        a[i][1] = -x[i];
        b[i] = w * x[i];
        a[n + i][0] = R[3] * X[i] + R[4] * Y[i] + T[1];
        a[n + i][1] = -y[i];
        b[n + i] = w * y[i];
    }
    if (!app_lsq_solve(2 * n, 2, a, b)) return 0;
    *f = b[0];
    T[2] = b[1];
    return 1;
}

namespace {

// Linear, scale, rotation and focal stages: 0 when the linear or the focal stage fails.
int calib_stages(int n, const double *X, const double *Y, const double *x, const double *y,
                 double *f, double T[3], double R[9]) {
    double U[5];
    // Pairs over APP_CALIB_PAIRS_MAX fail here, before the linear stage writes. The linear stage
    // alone would accept up to APP_CALIB_LINEAR_MAX.
    if (n > APP_CALIB_PAIRS_MAX || !app_calib_linear(n, X, Y, x, y, U)) return 0;
    app_calib_scale(n, X, Y, x, y, U, T);
    app_calib_rotation(U, T, R);
    return app_calib_focal(n, X, Y, x, y, f, T, R);
}

} // namespace

int app_calib_coplanar(int n, const double *X, const double *Y, const double *x, const double *y,
                       double *f, double T[3], double R[9]) {
    if (!calib_stages(n, X, Y, x, y, f, T, R)) return 0;
    if (*f < 0) {
        // The rotation stage chose the wrong sign for the third column.
        flip_third_column(R);
        app_calib_focal(n, X, Y, x, y, f, T, R);
    }
    // Degenerate views (the target facing the camera) leave values that are not numbers, or
    // a focal length that is no camera's: no pose.
    return *f > 0 && pose_finite(*f, T, R);
}

int app_calib_tz(int n, const double *X, const double *Y, const double *x, const double *y,
                 double f, double T[3], const double R[9]) {
    if (!pairs_fit(n, APP_CALIB_PAIRS_MAX)) return 0;
    double a[2 * APP_CALIB_PAIRS_MAX][APP_LSQ_COLUMNS], b[2 * APP_CALIB_PAIRS_MAX];
    for (int i = 0; i < n; ++i) {
        double w = R[6] * X[i] + R[7] * Y[i];
        a[i][0] = -x[i];
        b[i] = w * x[i] - f * (R[0] * X[i] + R[1] * Y[i] + T[0]);
        a[n + i][0] = -y[i];
        b[n + i] = w * y[i] - f * (R[3] * X[i] + R[4] * Y[i] + T[1]);
    }
    if (!app_lsq_solve(2 * n, 1, a, b)) return 0;
    T[2] = b[0];
    return 1;
}

int app_calib_refine(int n, const double *X, const double *Y, const double *x, const double *y,
                     double f, double T[3], double R[9]) {
    double own_f;
    if (!calib_stages(n, X, Y, x, y, &own_f, T, R)) return 0;
    // own_f only decides the third column's sign; Tz is then solved again with the given f.
    if (own_f < 0) flip_third_column(R);
    return app_calib_tz(n, X, Y, x, y, f, T, R);
}

void app_camera_position(double *cx, double *cy, double *cz, const double T[3], const double R[9]) {
    double m[3][APP_GAUSS_COLUMNS];
    double c[3] = {-T[0], -T[1], -T[2]};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = R[i * 3 + j];
    // The camera centre c satisfies R c + T = 0.
    app_gauss_solve(3, m, c);
    *cx = c[0];
    *cy = c[1];
    *cz = -c[2];
}

void app_world_to_image(double X, double Y, double Z, double *x, double *y, double f,
                        const double T[3], const double R[9]) {
    double xc = R[0] * X + R[1] * Y + R[2] * Z + T[0];
    double yc = R[3] * X + R[4] * Y + R[5] * Z + T[1];
    double zc = R[6] * X + R[7] * Y + R[8] * Z + T[2];
    *x = f * xc / zc;
    *y = f * yc / zc;
}

void app_image_to_world(double x, double y, double *X, double *Y, double Z, double f,
                        const double T[3], const double R[9]) {
    // From x zc = f xc and y zc = f yc, the point at height Z satisfies a X + b Y = e and c X + d
    // Y = g. These are solved by Cramer's rule; det is zero when the ray runs parallel to the
    // plane.
    double a = x * R[6] - f * R[0], b = x * R[7] - f * R[1];
    double c = y * R[6] - f * R[3], d = y * R[7] - f * R[4];
    double e = f * (R[2] * Z + T[0]) - x * (R[8] * Z + T[2]);
    double g = f * (R[5] * Z + T[1]) - y * (R[8] * Z + T[2]);
    double det = a * d - b * c;
    *X = (e * d - b * g) / det;
    *Y = (a * g - e * c) / det;
}
