// Fuzz targets of the text, on a small RGB canvas. With GV_FUZZ_VFONT each input is a stroke
// font, parsed from memory and drawn, measured and boxed at a small and a huge size in pixels
// and in world units. Without it each input is a TrueType file, drawn with every code along a
// row of places at a small and at the largest size, and measured.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "gv/gv.h"
#include "gv/vectortext.h"

namespace {

GvCanvasHandle canvas() {
    static GvCanvasHandle c = [] {
        GvCanvasHandle made = gv_canvas_create_fmt(gv_rgb_driver_get(), "%dx%d", 64, 48);
        gv_canvas_activate(made);
        return made;
    }();
    return c;
}

std::string every_code() {
    std::string all;
    for (int code = 1; code < 256; ++code) all += char(code);
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    gv_canvas_activate(canvas());
    static const std::string all = every_code();
    int w = 0, h = 0;
#ifdef GV_FUZZ_VFONT
    if (size == 0) return 0;
    FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "r");
    if (!f) return 0;
    GvVectorText *vt = gv_vfont_select(nullptr);
    int ok = gv_vfont_parse(vt, f);
    std::fclose(f);
    if (!ok) return 0;
    int corners[8];
    double wd_corners[8], ww, wh;
    for (int height : {12, 100000}) {
        gv_vchar_size_set(height);
        gv_vtext_draw(5, 20, "AB\nCz~\n\xe9");
        gv_vtext_line_draw(-10, 5, all.c_str());
        gv_vtext_extent_get(all.c_str(), &w, &h);
        gv_vtext_bounds_get(0, 0, all.c_str(), corners);
        gv_vtext_size_set(50, height, "Az");
        gv_vtext_line_draw(0, 0, "Az");
        gv_wd_vchar_size_set(height / 7.0);
        gv_wd_vtext_draw(0.5, 0.25, "AB\nC");
        gv_wd_vtext_extent_get(all.c_str(), &ww, &wh);
        gv_wd_vtext_bounds_get(0, 0, all.c_str(), wd_corners);
    }
    gv_vfont_select(nullptr);
#else
    static const std::string path = "/tmp/gv_fuzz_ttf_" + std::to_string(getpid()) + ".ttf";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    for (const char *points : {", 12", ", 2000"}) {
        gv_font_desc_set((path + points).c_str());
        for (int x : {-1100, -300, 10}) gv_text_draw(x, 20, all.c_str());
        gv_text_extent_get(all.c_str(), &w, &h);
        int mw, fh, a, d;
        gv_font_metrics_get(&mw, &fh, &a, &d);
    }
    std::remove(path.c_str());
#endif
    return 0;
}
