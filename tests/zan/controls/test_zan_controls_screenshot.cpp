// A screenshot of a dialog with a GL canvas showing a lit sphere beside two sliders, the second
// inactive, kept as an artifact of the run (zan_controls_screenshot.bmp in this test's build
// directory; a PNG is made from it): the X screen as a person sees it, grabbed from outside Wine.
#include "tests/zan/controls/zan_controls_fixture.h"
#include "tests/support/x_screen.h"

#include "zan/controls/zan_glcanvas.h"

#include <GL/gl.h>

#include <cmath>
#include <set>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

void sphere_draw(double radius, int stacks, int slices) {
    for (int i = 0; i < stacks; i++) {
        double a0 = M_PI * i / stacks - M_PI / 2, a1 = M_PI * (i + 1) / stacks - M_PI / 2;
        glBegin(GL_QUAD_STRIP);
        for (int j = 0; j <= slices; j++) {
            double b = 2 * M_PI * j / slices;
            for (double a : {a1, a0}) {
                double x = cos(a) * cos(b), y = sin(a), z = cos(a) * sin(b);
                glNormal3d(x, y, z);
                glVertex3d(radius * x, radius * y, radius * z);
            }
        }
        glEnd();
    }
}

void lit_scene_draw(int width, int height) {
    glViewport(0, 0, width, height);
    glClearColor(0.1f, 0.1f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    double aspect = (double)width / height;
    glOrtho(-aspect, aspect, -1, 1, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat position[] = {-1, 1, 2, 0}, diffuse[] = {0.2f, 0.5f, 1, 1},
                  specular[] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 40);
    sphere_draw(0.8, 24, 32);
    glFinish();
}

} // namespace

TEST_F(ZanControlsFixture, DialogWithGlCanvasAndSlidersIsCaptured) {
    zan_glcanvas_class_open();
    ZanElement *gl = zan_glcanvas_new(nullptr);
    zan_attr_list_set(gl, "BUFFER=DOUBLE,DEPTH_SIZE=16,RASTERSIZE=200x150,BORDER=NO");
    ZanElement *first = zan_val_new("HORIZONTAL"), *second = zan_val_new("HORIZONTAL");
    zan_attr_set(first, "VALUE", "0.3");
    zan_attr_list_set(second, "VALUE=0.7,ACTIVE=NO,SHOWTICKS=5");
    ZanElement *box = zan_vbox_new(gl, zan_hbox_new(first, second, nullptr), nullptr);
    zan_attr_list_set(box, "MARGIN=6x6,GAP=6");
    ZanElement *dialog = zan_dialog_new(box);
    zan_attr_set(dialog, "TITLE", "GL canvas and sliders");
    ASSERT_EQ(zan_dialog_show_at(dialog, 20, 20), 0);
    SetFocus(nullptr);
    zan_test_settle(300);

    HWND canvas = static_cast<HWND>(zan_element_handle_get(gl));
    RECT client;
    GetClientRect(canvas, &client);
    int cw = client.right, ch = client.bottom;
    zan_glcanvas_make_current(gl);
    lit_scene_draw(cw, ch);
    std::vector<unsigned char> pixels((size_t)cw * ch * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, cw, ch, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    zan_glcanvas_swap_buffers(gl);

    // A lit sphere: many shades, a highlight towards the light, the background at the corner.
    std::set<int> shades;
    for (size_t i = 0; i < pixels.size(); i += 3)
        shades.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    EXPECT_GT(shades.size(), 50u);
    auto at = [&](int x, int y) { return &pixels[((size_t)y * cw + x) * 3]; };
    EXPECT_LT(at(2, 2)[2], 60);
    EXPECT_GT(at(cw / 2 - 15, ch / 2 + 15)[2], at(cw / 2 + 35, ch / 2 - 35)[2]);

    // The screen shows the frame the canvas drew (rows of the read-back run bottom-up).
    XScreen screen = x_screen_grab();
    ASSERT_GT(screen.width, 0) << "the X screen was not grabbed";
    int differing = 0;
    for (int y = 0; y < ch; y++)
        for (int x = 0; x < cw; x++) {
            auto seen = screen.at_client(canvas, x, ch - 1 - y);
            differing += seen[0] != at(x, y)[0] || seen[1] != at(x, y)[1] || seen[2] != at(x, y)[2];
        }
    EXPECT_EQ(differing, 0);

    const char *build = getenv("STELVO_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    std::string path = std::string(build) + "/tests/zan/controls/zan_controls_screenshot.bmp";
    EXPECT_TRUE(x_screen_bmp_write(path, screen, static_cast<HWND>(zan_element_handle_get(dialog))))
        << path;
}
