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

// Character heights alternating before each one-letter text, and the font index cycling three
// faces, keep their faces and sizes open: each change opened the face again (60 KB: 2.7 s).
TEST(CgmPlayText, FontChangesOpenNothingAgain)
{
    std::string body = "BEGMF 'm';\nFONTLIST 'HELVETICA', 'TIMES', 'COURIER';\nBEGPIC 'p';\n"
                       "VDCEXT 0 0 100 100;\nBEGPICBODY;\n";
    for (int k = 0; k < 1500; k++)
        body += std::string("CHARHEIGHT ") + (k % 2 ? "5" : "9") + ";\nTEXT (10,10) final 'a';\n" +
                "TEXTFONTINDEX " + std::to_string(1 + k % 3) + ";\nTEXT (50,50) final 'b';\n";
    CgmTempFile file(body + "ENDPIC;\nENDMF;\n");
    RgbCanvas canvas(200, 200);
    ASSERT_NE(canvas.canvas, nullptr);
    canvas.clear();
    const CgmPlayCost cost = cgm_play_cost(file.path, 200, 200);
    std::printf("%zu bytes of font changes: %ld kB at the peak, %.3f s\n", body.size(), cost.kb,
                cost.seconds);
    EXPECT_EQ(cost.result, 0);
    EXPECT_LT(cost.seconds, 0.3);
    EXPECT_GT(canvas.inked(), 20);
}

} // namespace
