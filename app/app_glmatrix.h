// OpenGL matrices of a calibrated camera, 16 doubles in OpenGL's column order (element
// (row, column) at index column x 4 + row).
#pragma once

// The calibrated transform with the camera's and the world's z axes flipped, so that the
// camera looks along -z as OpenGL expects.
void app_modelview_build(const double T[3], const double R[9], double m[16]);
// The frustum of focal length f (pixels) over an image of width x height pixels centred on
// the optical axis, between the near and far planes.
void app_projection_build(double f, double near, double far, int width, int height, double p[16]);
