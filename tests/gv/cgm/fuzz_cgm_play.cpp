// Fuzz target of the metafile player: each input is played onto a small RGB canvas. Built
// twice: with CGM_FUZZ_BINARY every input is a binary metafile (the begin-metafile word is
// put in front when missing), without it inputs that would be read as binary are passed by.
// The text paths draw with the fonts of the folder GVDIR names (run_fuzz.sh makes one): without
// them the target refuses to run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "gv/cgm/gv_cgm_play.h"
#include "gv/gv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static GvCanvasHandle canvas = [] {
        const char *dir = std::getenv("GVDIR");
        FILE *font = dir ? std::fopen((std::string(dir) + "/arial.ttf").c_str(), "rb") : nullptr;
        if (!font) {
            std::fprintf(stderr, "fuzz_cgm_play: no fonts in GVDIR\n");
            std::abort();
        }
        std::fclose(font);
        GvCanvasHandle c = gv_canvas_create_fmt(gv_rgb_driver_get(), "%dx%d", 64, 48);
        gv_canvas_activate(c);
        return c;
    }();
    static std::string path = "/tmp/cgm_fuzz_" + std::to_string(getpid());
    std::string input(reinterpret_cast<const char *>(data), size);
    bool binary = size >= 2 && data[0] == 0 && (data[1] & 0xE0) == 0x20;
#ifdef CGM_FUZZ_BINARY
    if (!binary) input = std::string("\0\x20", 2) + input;
#else
    if (binary) return 0;
#endif
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(input.data(), 1, input.size(), f);
    std::fclose(f);
    gv_canvas_activate(canvas);
    gv_cgm_play(path.c_str(), 0, 63, 0, 47);
    std::remove(path.c_str());
    return 0;
}
