// The solid teapot: the classic Bezier patches of the teapot, evaluated and drawn by OpenGL
// with normals and seven subdivisions per patch side, in the current context. It stands
// upright along the y axis, its base at y = -0.75 scale, the spout towards +x.
#pragma once

void app_teapot_solid(double scale);
