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

// Character heights alternating before each one-letter text, the font index cycling three
// faces between texts, and cycling every face and style the player names: faces and sizes stay
// open (each change opened the face again: 60 KB took 2.7 s).
TEST(CgmPlayText, FontChangesOpenNothingAgain)
{
    std::string head = "BEGMF 'm';\nFONTLIST 'HELVETICA', 'TIMES', 'COURIER'";
    for (const char *face : {"COURIER", "TIMES", "HELVETICA"})
        for (const char *style : {"BOLD", "ITALIC", "BOLDITALIC"})
            head += std::string(", '") + face + "_" + style + "'";
    head += ";\nBEGPIC 'p';\nVDCEXT 0 0 100 100;\nBEGPICBODY;\n";
    std::string drawn, cycled;
    for (int k = 0; k < 1500; k++)
        drawn += std::string("CHARHEIGHT ") + (k % 2 ? "5" : "9") + ";\nTEXT (10,10) final 'a';\n" +
                 "TEXTFONTINDEX " + std::to_string(1 + k % 3) + ";\nTEXT (50,50) final 'b';\n";
    for (int k = 0; k < 6000; k++) cycled += "TEXTFONTINDEX " + std::to_string(1 + k % 12) + ";\n";
    const struct {
        const char *name;
        std::string body;
        double seconds;
    } cases[] = {{"heights and three faces drawn", drawn, 0.3},
                 {"twelve faces cycled", cycled + "CHARHEIGHT 9;\nTEXT (10,10) final 'a';\n", 0.1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CgmTempFile file(head + c.body + "ENDPIC;\nENDMF;\n");
        RgbCanvas canvas(200, 200);
        ASSERT_NE(canvas.canvas, nullptr);
        canvas.clear();
        const CgmPlayCost cost = cgm_play_cost(file.path, 200, 200);
        std::printf("%s, %zu bytes: %ld kB at the peak, %.3f s\n", c.name, c.body.size(), cost.kb,
                    cost.seconds);
        EXPECT_EQ(cost.result, 0);
        EXPECT_LT(cost.seconds, c.seconds);
        EXPECT_GT(canvas.inked(), 10);
    }
}

} // namespace
