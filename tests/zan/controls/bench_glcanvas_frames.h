// The frame both GL benchmarks draw, the toolkit's canvases under Wine and a native freeglut
// program beside them: clear, then a 640 x 480 RGB image with glDrawPixels from the bottom-left
// corner. The caller makes the context current before and swaps after.
#pragma once

#include <GL/gl.h>

#include <stddef.h>
#include <vector>

constexpr int bench_frame_width = 640, bench_frame_height = 480;

// A fixed picture: a ramp in red and green, stripes in blue.
inline std::vector<unsigned char> bench_frame_image() {
    std::vector<unsigned char> image((size_t)bench_frame_width * bench_frame_height * 3);
    for (int y = 0; y < bench_frame_height; y++)
        for (int x = 0; x < bench_frame_width; x++) {
            unsigned char *p = &image[((size_t)y * bench_frame_width + x) * 3];
            p[0] = (unsigned char)(x * 255 / bench_frame_width);
            p[1] = (unsigned char)(y * 255 / bench_frame_height);
            p[2] = (unsigned char)((x / 16 + y / 16) % 2 ? 200 : 40);
        }
    return image;
}

inline void bench_frame_draw(const std::vector<unsigned char> &image) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glRasterPos2f(-1, -1);
    glDrawPixels(bench_frame_width, bench_frame_height, GL_RGB, GL_UNSIGNED_BYTE, image.data());
}
