// The player's text on an RGB canvas with TrueType fonts (GVDIR): a character height far beyond
// the canvas plays in bounded memory and still inks the canvas.
#include <gtest/gtest.h>

#include <string>

#include "gv/cgm/gv_cgm_play.h"
#include "tests/gv/cgm/cgm_play_files.h"
#include "tests/gv/rgb_canvas.h"

namespace {

TEST(CgmPlayText, HugeCharacterHeightsPlayInBoundedMemory)
{
    for (const char *height : {"1500", "4000", "1000000"}) {
        SCOPED_TRACE(height);
        // Each font change and each text asks for the font at the height.
        CgmTempFile file(std::string("BEGMF 'm';\nBEGPIC 'p';\nVDCEXT 0 0 100 100;\nBEGPICBODY;\n"
                                     "CHARHEIGHT ") +
                         height +
                         ";\nTEXTFONTINDEX 2;\nTEXT (10,10) final 'Hello';\n"
                         "TEXTFONTINDEX 3;\nTEXT (0,50) final 'gH';\nENDPIC;\nENDMF;\n");
        RgbCanvas canvas(200, 200);
        ASSERT_NE(canvas.canvas, nullptr);
        canvas.clear();
        const CgmPlayCost cost = cgm_play_cost(file.path, 200, 200);
        EXPECT_EQ(cost.result, 0);
        std::printf("CHARHEIGHT %s: %ld kB at the peak, %.2f s\n", height, cost.kb, cost.seconds);
        EXPECT_LT(cost.kb, 64 * 1024);
        EXPECT_GT(canvas.inked(), 1000);
    }
}

} // namespace
