// Measurements on a grey image (one plane of bytes) from the gradient structure tensor: the
// Sobel gradient at a pixel, the covariance of the gradients over an n x n window, its 2 x 2
// eigen decomposition (the larger eigenvector is the edge normal, the smaller eigenvalue the
// corner strength), and the search of a disc for the strongest corner.
#pragma once

struct VyRaster;

// Integer Sobel gradients at (x, y), the position clamped into the interior (images smaller
// than 3 x 3 have no interior: gradients 0).
void app_sobel_at(const VyRaster *image, int x, int y, int *gx, int *gy);
// Unbiased sample (co)variances of the gradients over the n x n window centred on (x, y).
// n <= 0 releases the gradient tables instead and writes nothing; n must not be 1.
void app_gradient_covariance(const VyRaster *image, int x, int y, int n, double *cxx, double *cyy,
                             double *cxy);
void app_covariance_free();

// The matrix [[a, c], [c, b]]: eigenvalue 1 has the larger magnitude. 0, or -1 when the
// discriminant is negative.
int app_eigen_solve(double a, double b, double c, double *eig1, double *eigv1_x, double *eigv1_y,
                    double *eig2, double *eigv2_x, double *eigv2_y);
int app_gradient_eigen(const VyRaster *image, int x, int y, int n, double *eig1, double *eigv1_x,
                       double *eigv1_y, double *eig2, double *eigv2_x, double *eigv2_y);

constexpr int APP_REFINE_WINDOW_MAX = 45; // window sums of squared gradients fit 32 bits

// The pixel within `radius` of (x, y) with the largest smaller eigenvalue (ties to the
// nearer, then the earlier in scan order), never in column 0 or row 0: 0 with it in the
// outputs, or -1 with the outputs untouched when none has a positive strength or (x, y) lies
// outside the image (or the window is not 2 to 45).
int app_corner_refine(const VyRaster *image, int x, int y, int n, int radius, int *out_x,
                      int *out_y);
