#include "app/app_pose.h"

#include "app/app_calib.h"
#include "app/app_glmatrix.h"
#include "app/app_process.h"
#include "app/app_target.h"
#include "app/app_track_check.h"

namespace {
AppPose pose_state;
}

void app_camera_line_write(FILE *out, double x, double y, double z) {
    // ç, ã and â in Windows-1252, whatever the source's encoding.
    std::fprintf(out, "Posi\xE7\xE3o da c\xE2mera: %.16g %.16g %.16g\n", x, y, z);
}

int app_pose_solve(const double x[8], const double y[8], AppPose *pose, double cam[3]) {
    // A frame whose calibration fails (near-frontal views do) shows no pose; the tracking of
    // the next frames is not affected. So does a pose that puts the camera behind the
    // target's plane or nearer to it than the near plane: no camera sees the target from there.
    if (!app_calib_coplanar(APP_TARGET_CORNERS, app_target_x, app_target_y, x, y, &pose->f,
                            pose->T, pose->R))
        return -1;
    app_camera_position(&cam[0], &cam[1], &cam[2], pose->T, pose->R);
    return cam[2] >= APP_NEAR_PLANE ? 0 : -1;
}

int app_pose_of(const AppTracker *tracker, AppPose *pose, FILE *line, double *cam_x, double *cam_y,
                double *cam_z, double modelview[16], double projection[16]) {
    if (!app_track_drawn(tracker)) return -1;
    double x[APP_TARGET_CORNERS], y[APP_TARGET_CORNERS];
    for (int i = 0; i < APP_TARGET_CORNERS; ++i) {
        x[i] = double(tracker->corners[i].x - tracker->centre_x);
        y[i] = double(tracker->corners[i].y - tracker->centre_y);
    }
    AppPose next;
    double cam[3];
    if (app_pose_solve(x, y, &next, cam) != 0) return -1;
    *pose = next;
    *cam_x = cam[0];
    *cam_y = cam[1];
    *cam_z = cam[2];
    app_camera_line_write(line, *cam_x, *cam_y, *cam_z);
    app_modelview_build(pose->T, pose->R, modelview);
    app_projection_build(pose->f, APP_NEAR_PLANE, APP_FAR_PLANE, tracker->width, tracker->height,
                         projection);
    return 0;
}

int app_pose_compute(double *cam_x, double *cam_y, double *cam_z, double modelview[16],
                     double projection[16]) {
    return app_pose_of(&app_process()->tracker, &pose_state, stderr, cam_x, cam_y, cam_z,
                       modelview, projection);
}
