#include "app/app_draw.h"

#include "app/app_gl.h"
#include "app/app_pose.h"
#include "app/app_process.h"
#include "app/app_target.h"
#include "app/app_teapot.h"
#include <initializer_list>

#include "vy/vy_raster.h"

namespace {

// The overlay in target coordinates, drawn with the calibrated matrices and lit by the light
// given in them: the red quadrilateral on the inner rectangle, facing the camera's side of the
// target (+z), the green lines from the origin to the corners, the blue teapot standing there.
void overlay_draw(const float light[4]) {
    const GLfloat white[4] = {1, 1, 1, 1};
    glEnable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // Given after the modelview is loaded, so the light is taken in target coordinates.
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50);
    glMaterialfv(GL_FRONT, GL_SPECULAR, white);
    glMaterialf(GL_FRONT, GL_SHININESS, 50);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);

    // The quadrilateral pushed back in depth, so that the lines on it stay visible.
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
    glColor3d(1, 0, 0);
    // A normal of its own: the current one is what the drawing before left (the teapot's
    // evaluator can leave one facing away from the light). +z faces the camera, which sees the
    // target from z > 0, and the light, which comes from the camera's direction.
    glNormal3f(0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(-65, -16.5f, 0);
    glVertex3f(54, -16.5f, 0);
    glVertex3f(54, 46.5f, 0);
    glVertex3f(-65, 46.5f, 0);
    glEnd();
    glPopAttrib();

    glColor3d(0, 1, 0);
    glBegin(GL_LINES);
    for (int i : {3, 0, 1, 2}) {
        glVertex3f(0, 0, 0);
        glVertex3f(float(app_target_x[i]), float(app_target_y[i]), 0);
    }
    glEnd();

    glColor3f(0, 0, 1);
    glPushMatrix();
    glTranslatef(0, 0, 27);
    glRotatef(90, 1, 0, 0);
    app_teapot_solid(36.0);
    glPopMatrix();

    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_DEPTH_TEST);
}

} // namespace

void app_viewport_set(int width, int height) {
    glClearColor(0, 0, 0, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, width, 0, height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void app_right_draw() {
    const AppProcess *p = app_process();
    if (!p->processed) return;
    glClear(GL_COLOR_BUFFER_BIT);
    glRasterPos2f(0, 0);
    glDrawPixels(p->draw_width, p->draw_height, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                 p->processed->planes[0]);
}

void app_left_draw() {
    const AppProcess *p = app_process();
    if (!p->frame) return;
    glClear(GL_COLOR_BUFFER_BIT);
    glRasterPos2f(0, 0);
    glDrawPixels(p->draw_width, p->draw_height, GL_RGB, GL_UNSIGNED_BYTE, p->frame);
    double cam[3], modelview[16], projection[16];
    if (app_pose_compute(&cam[0], &cam[1], &cam[2], modelview, projection) != 0) return;
    // A directional light from the camera position's direction.
    const float light[4] = {float(cam[0]), float(cam[1]), float(cam[2]), 0};
    glViewport(0, 0, p->draw_width, p->draw_height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glLoadMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glLoadMatrixd(modelview);
    overlay_draw(light);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
