// The camera pose of the tracked target: the eight corners are calibrated against the
// target's geometry, the camera position goes to standard error as one text line, and the
// OpenGL modelview and projection matrices are built for the overlay.
#pragma once

#include <cstdio>

struct AppTracker;

// The last successful calibration, kept for the whole run.
struct AppPose {
    double f = 0;
    double T[3] = {};
    double R[9] = {};
};

// The pose of the eight target corners at the image points (x, y) relative to the image
// centre and the camera position it gives: 0, or -1 when the calibration fails or puts the
// camera behind the target's plane or nearer to it than APP_NEAR_PLANE.
int app_pose_solve(const double x[8], const double y[8], AppPose *pose, double cam[3]);

// From the process-wide tracker into the process-wide pose, the line on standard error:
// 0, or -1 (nothing written, the pose kept) when this frame's corners carry no pose (the
// target not found, lost, its corners failed their check or cannot carry a pose:
// app_track_drawn) or the frame's calibration fails (app_pose_solve).
int app_pose_compute(double *cam_x, double *cam_y, double *cam_z, double modelview[16],
                     double projection[16]);
// The same for a given tracker and pose, the line written to `line`.
int app_pose_of(const AppTracker *tracker, AppPose *pose, FILE *line, double *cam_x, double *cam_y,
                double *cam_z, double modelview[16], double projection[16]);
// "Posição da câmera: x y z\n" with %.16g numbers, the text in the Windows-1252 code page.
void app_camera_line_write(FILE *out, double x, double y, double z);

constexpr double APP_NEAR_PLANE = 50;
constexpr double APP_FAR_PLANE = 1000;
