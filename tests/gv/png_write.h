// Writes an RGB canvas as a PNG file, its top row first: the sample sheets' artifacts.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "tests/gv/rgb_canvas.h"

inline bool png_write(const char *path, const RgbCanvas &c) {
    FILE *f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, c.width, c.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(c.width) * 3);
    for (int y = c.height - 1; y >= 0; --y) {  // the file's first row is the canvas's top
        for (int x = 0; x < c.width; ++x) {
            size_t i = size_t(y) * c.width + x;
            row[3 * x] = c.r[i], row[3 * x + 1] = c.g[i], row[3 * x + 2] = c.b[i];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}
