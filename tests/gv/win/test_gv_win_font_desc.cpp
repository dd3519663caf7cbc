// Font description texts: the colon form, the comma form, bounds and the face search.
#include "tests/support/wine_gtest.h"

#include "gv/gvwin.h"

#include <string>

// Expected result of reading one description: the face, size and weight, the three flags, and the
// style value from gv_gdi_font_spec_style, where BOLD with ITALIC gives 3, ITALIC alone 2 and BOLD
// alone 1.
struct GvDescCase {
    const char *text;
    const char *face;
    int size, weight, italic, underline, strikeout, style;
};

// A text with any colon goes to the colon parser and any other text to the comma scanner. Both
// start from gv_gdi_font_spec_default, so fields the text does not set keep their default values.
static GvGdiFontSpec gv_test_read(const char *text) {
    GvGdiFontSpec font_spec;
    gv_gdi_font_spec_default(&font_spec);
    if (strchr(text, ':')) gv_gdi_font_desc_parse(text, &font_spec);
    else gv_gdi_font_desc_scan(text, &font_spec);
    return font_spec;
}

TEST(GvFontDesc, BothFormsReadFaceStyleAndSize) {
    // In the comma form, the first number is the size and the second is the style (1 bold, 2
    // italic, 3 both). In it, -u sets underline and -k sets strikeout: "Arial, 10 3 -k" gives size
    // 10, bold, italic and strikeout.
    const GvDescCase cases[] = {
        {"Times New Roman:BOLD,ITALIC:14", "Times New Roman", 14, FW_BOLD, 1, 0, 0, 3},
        {"Courier New::10", "Courier New", 10, FW_NORMAL, 0, 0, 0, 0},
        {"Courier New:UNDERLINE:", "Courier New", 9, FW_NORMAL, 0, 1, 0, 0},
        {"Arial:12", "Arial", 9, FW_NORMAL, 0, 0, 0, 0},  // 12 is read as a style word
        {"Arial:STRIKEOUT:big", "Arial", 12, FW_NORMAL, 0, 0, 1, 0},
        {"Arial:bold,ITALIC:-20", "Arial", -20, FW_NORMAL, 1, 0, 0, 2},  // words are exact case
        {"Arial:BOLDER,BOLD", "Arial", 9, FW_BOLD, 0, 0, 0, 1},  // words are compared whole
        {"Arial, 10 1 -u -k", "Arial", 10, FW_BOLD, 0, 1, 1, 1},
        {"Arial, 10 3 -k", "Arial", 10, FW_BOLD, 1, 0, 1, 3},
        {"Times New Roman, 8 2", "Times New Roman", 8, FW_NORMAL, 1, 0, 0, 2},
        {"Helv", "Helv", 12, FW_NORMAL, 0, 0, 0, 0},
    };
    for (const GvDescCase &c : cases) {
        GvGdiFontSpec s = gv_test_read(c.text);
        EXPECT_STREQ(s.face, c.face) << c.text;
        EXPECT_EQ(s.size, c.size) << c.text;
        EXPECT_EQ(s.weight, c.weight) << c.text;
        EXPECT_EQ(s.italic, c.italic) << c.text;
        EXPECT_EQ(s.underline, c.underline) << c.text;
        EXPECT_EQ(s.strikeout, c.strikeout) << c.text;
        // The style value is derived from the parsed weight and italic flag, so it is checked
        // against the case's expectation alongside them.
        EXPECT_EQ(gv_gdi_font_spec_style(&s), c.style) << c.text;
    }
}

// Face names are kept no longer than the system takes them, in both forms.
TEST(GvFontDesc, LongFaceNamesAreCutToTheSystemLimit) {
    // Three texts with faces far beyond the limit, the last also with a 5000-character style part.
    // Each face must come out as the first LF_FACESIZE - 1 characters, which leaves room for the
    // terminator.
    std::string face(300, 'F');
    for (std::string text : {face + ":BOLD:11", face + ", 11 1", face + std::string(2000, 'W') + ":" + std::string(5000, 'B')}) {
        GvGdiFontSpec s = gv_test_read(text.c_str());
        EXPECT_EQ(strlen(s.face), (size_t)LF_FACESIZE - 1);
        EXPECT_EQ(std::string(s.face), face.substr(0, LF_FACESIZE - 1));
    }
    // After the face is cut, the rest of the description is still read: the size is 11 and the
    // weight bold.
    GvGdiFontSpec s = gv_test_read((face + ":BOLD:11").c_str());
    EXPECT_EQ(s.size, 11);
    EXPECT_EQ(s.weight, FW_BOLD);
}

TEST(GvFontDesc, FaceSearchTakesTheLastMatchInItsOrder) {
    EXPECT_EQ(gv_gdi_face_search("Times Arial", 0), 3);
    EXPECT_EQ(gv_gdi_face_search("Courier Times", 0), 1);
    EXPECT_EQ(gv_gdi_face_search("MS Sans Serif", 2), 2);
    EXPECT_EQ(gv_gdi_face_search("System", 3), 0);
    EXPECT_EQ(gv_gdi_face_search("Helvetica", 0), 3);
}

// The value is stored as 8 bytes with no terminator. The reader must terminate it within the given
// buffer size and return 0 with an empty string when the value is missing or the buffer is too
// small.
TEST(GvFontDesc, RegistryStringIsTerminatedAndBounded) {
    HKEY key;
    const char *path = "Software\\StelvoTest\\GvWin";
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Stored without its terminating zero.
    ASSERT_EQ(RegSetValueExA(key, "raw", 0, REG_SZ, (const BYTE *)"ABCDEFGH", 8), ERROR_SUCCESS);
    char out[16];
    // Filling the buffer with 'x' shows that the terminating zero is written by the reader rather
    // than left over in the buffer.
    memset(out, 'x', sizeof out);
    EXPECT_EQ(gv_registry_string_read(HKEY_CURRENT_USER, path, "raw", out, sizeof out), 1);
    EXPECT_STREQ(out, "ABCDEFGH");
    char tiny[5];
    memset(tiny, 'x', sizeof tiny);
    // Five bytes cannot hold eight characters plus a terminator, so the read fails and leaves an
    // empty string.
    EXPECT_EQ(gv_registry_string_read(HKEY_CURRENT_USER, path, "raw", tiny, sizeof tiny), 0);
    EXPECT_STREQ(tiny, "");
    EXPECT_EQ(gv_registry_string_read(HKEY_CURRENT_USER, path, "missing", out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    RegCloseKey(key);
    RegDeleteKeyA(HKEY_CURRENT_USER, path);
    // The system font directory is returned with no backslashes in it.
    std::string fonts = gv_fontdir_system_get();
    EXPECT_EQ(fonts.find('\\'), std::string::npos) << fonts;
}
