// Coplanar camera calibration without lens distortion (principal point at the image centre,
// square pixels): from n world points (X, Y) on the plane Z = 0 and their image points (x, y)
// relative to the image centre, the focal length f, rotation R (row-major r1 .. r9) and
// translation T, so that (xc, yc, zc) = R (X, Y, Z) + T projects to (f xc / zc, f yc / zc).
//
// The stages hand on the linear result U = (r1, r2, Tx, r4, r5) / Ty, which the caller holds:
// linear writes it, scale and rotation read it. Results are 1 on success, 0 on failure;
// a failed calibration leaves in f, T and R what the stages wrote before.
#pragma once

constexpr int APP_CALIB_LINEAR_MAX = 128; // point pairs of the linear stage
constexpr int APP_CALIB_PAIRS_MAX = 64;   // point pairs of the focal and Tz stages

// 1 only with a finite pose and a positive focal length.
int app_calib_coplanar(int n, const double *X, const double *Y, const double *x, const double *y,
                       double *f, double T[3], double R[9]);
int app_calib_linear(int n, const double *X, const double *Y, const double *x, const double *y,
                     double U[5]);
void app_calib_scale(int n, const double *X, const double *Y, const double *x, const double *y,
                     const double U[5], double T[3]);
void app_calib_rotation(const double U[5], const double T[3], double R[9]);
int app_calib_focal(int n, const double *X, const double *Y, const double *x, const double *y,
                    double *f, double T[3], const double R[9]);

// With a known focal length.
int app_calib_refine(int n, const double *X, const double *Y, const double *x, const double *y,
                     double f, double T[3], double R[9]);
int app_calib_tz(int n, const double *X, const double *Y, const double *x, const double *y,
                 double f, double T[3], const double R[9]);

// The camera centre c with R c = -T, returned as (c1, c2, -c3): the world's z axis flipped as
// in the modelview matrix.
void app_camera_position(double *cx, double *cy, double *cz, const double T[3], const double R[9]);

void app_world_to_image(double X, double Y, double Z, double *x, double *y, double f,
                        const double T[3], const double R[9]);
void app_image_to_world(double x, double y, double *X, double *Y, double Z, double f,
                        const double T[3], const double R[9]);
