/*
 * Builds OpenGL matrices for the calibrated camera: a modelview from R and T and a symmetric
 * perspective frustum from f.
 */
#include "app/app_glmatrix.h"

void app_modelview_build(const double T[3], const double R[9], double m[16]) {
    const double rows[4][4] = {{R[0], R[1], -R[2], T[0]},
                               {R[3], R[4], -R[5], T[1]},
                               {-R[6], -R[7], R[8], -T[2]},
                               {0, 0, 0, 1}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) m[column * 4 + row] = rows[row][column];
}

void app_projection_build(double f, double near, double far, int width, int height, double p[16]) {
    // Half-width at the near plane: width 640, f 800 and near 1 give right = 0.4.
    double right = near * width / 2 / f, left = -right;
    double top = near * height / 2 / f, bottom = -top;
    for (int i = 0; i < 16; ++i) p[i] = 0;
    p[0] = 2 * near / (right - left);
    p[8] = (right + left) / (right - left);
    p[5] = 2 * near / (top - bottom);
    p[9] = (top + bottom) / (top - bottom);
    p[10] = -(far + near) / (far - near);
    p[14] = -2 * far * near / (far - near);
    p[11] = -1;
}
