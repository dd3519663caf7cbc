// The teapot's silhouette against freeglut's glutSolidTeapot, both drawn by Mesa into one
// offscreen framebuffer on an Xvfb display of the test's own, from several directions.
#include "tests/app/gl_display.h"

#include <algorithm>

#include "app/app_teapot.h"

namespace {

constexpr int SIZE = 256;

// The pixels a drawing covers, seen along a direction, in an offscreen framebuffer.
std::vector<bool> silhouette(void (*draw)(double), double tilt, double turn) {
    Framebuffer target(SIZE, SIZE);
    glViewport(0, 0, SIZE, SIZE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(tilt, 1, 0, 0);
    glRotated(turn, 0, 1, 0);
    glColor3f(1, 1, 1);
    draw(1.0);
    std::vector<unsigned char> pixels = target.read();
    glDisable(GL_DEPTH_TEST); // as a fresh context has it, for the tests that follow
    std::vector<bool> mask(SIZE * SIZE);
    for (int i = 0; i < SIZE * SIZE; ++i) mask[i] = pixels[3 * i] > 127;
    return mask;
}

// freeglut centres its teapot on the height of its bounding box (3.15 patch units, so 0.0375
// scale lower than the classic one, which stands on y = -0.75 scale): lifted by that, the
// shapes compare.
void glut_teapot(double scale) {
    glPushMatrix();
    glTranslated(0, 0.0375 * scale, 0);
    glutSolidTeapot(scale);
    glPopMatrix();
}

} // namespace

TEST(AppTeapot, SilhouetteMatchesGlut) {
    const double views[][2] = {{0, 0}, {90, 0}, {-90, 0}, {30, 40}, {-20, 120}, {60, 200}, {10, 270}};
    for (auto &v : views) {
        std::vector<bool> ours = silhouette(app_teapot_solid, v[0], v[1]);
        std::vector<bool> glut = silhouette(glut_teapot, v[0], v[1]);
        int both = 0, either = 0;
        for (int i = 0; i < SIZE * SIZE; ++i) both += ours[i] && glut[i], either += ours[i] || glut[i];
        ASSERT_GT(either, SIZE * SIZE / 20) << "nothing drawn";
        EXPECT_GE(double(both) / either, 0.97) << "view " << v[0] << ", " << v[1];
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Seen from the front the base lies at y = -0.75: row (2 - 0.75) / 4 x 256 = 80, so the
// program's teapot, lifted by 0.75 x 36 = 27, stands on the target.
TEST(AppTeapot, StandsOnItsBase) {
    std::vector<bool> ours = silhouette(app_teapot_solid, 0, 0);
    int lowest = SIZE;
    for (int i = 0; i < SIZE * SIZE; ++i)
        if (ours[i]) lowest = std::min(lowest, i / SIZE);
    EXPECT_NEAR(lowest, 80, 1);
}
