// The metafile output driver: creation options, the metafile it records, extents, pictures,
// and the faults of its creation text and of failed writes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "gv/cgm/gv_cgmdrv.h"
#include "gv/gv.h"
#include "tests/gv/cgm/cgm_files.h"

namespace {

// Records a canvas created with the data text through body, kills it, returns the file.
std::string record(const std::string &name, const std::string &options,
                   const std::function<void()> &body = [] {})
{
    // Options, if any, follow the path after a single space, as in "dir/options1.cgm 100x50 4 -t".
    std::string path = cgm_test_path(name);
    std::string data = path + (options.empty() ? "" : " " + options);
    GvCanvasHandle h = gv_canvas_create(gv_cgm_driver_get(), const_cast<char *>(data.c_str()));
    EXPECT_NE(h, nullptr);
    // An empty result makes every later content check fail.
    if (!h) return {};
    gv_canvas_activate(h);
    body();
    gv_canvas_kill(h);
    EXPECT_EQ(gv_cgm_driver_status_get(), 0);
    return cgm_file_text(path);
}

bool has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

size_t count(const std::string &text, const std::string &part)
{
    size_t n = 0;
    // The search restarts at at + 1, so overlapping matches count too: "aa" in "aaa" counts 2.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

TEST(CgmDriver, Options)
{
    // The table shows how the options are read: no size gives 32767 square; "100x50 4" gives 400 x
    // 200, so the number after the size multiplies it; -p8 and -p32 set the VDC precision and the
    // default size with it; unknown words such as "junk" and "-x" are passed over.
    struct Case {
        const char *options;
        int width, height;
        bool clear_text;
        const char *vdc_prec; // in clear text
    } cases[] = {
        {"", 32767, 32767, false, nullptr},
        {"100x50 4 -t", 400, 200, true, "VDC_INTEGER_PREC -32768 , 32767;"},
        {"-t -p32", 2147483647, 2147483647, true, "VDC_INTEGER_PREC -2147483648 , 2147483647;"},
        {"-p8 -t", 127, 127, true, "VDC_INTEGER_PREC -128 , 127;"},
        {"junk 20x10 -t -x", 20, 10, true, "VDC_INTEGER_PREC -32768 , 32767;"},
    };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        int w = 0, h = 0;
        std::string text = record("options" + std::to_string(i++) + ".cgm", c.options,
                                  [&] { gv_canvas_size_get(&w, &h, nullptr, nullptr); });
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        // A clear-text file starts with the word BEGMF, while a binary one starts with a header
        // word.
        EXPECT_EQ(text.compare(0, 5, "BEGMF") == 0, c.clear_text);
        if (c.clear_text) {
            EXPECT_TRUE(has(text, "BEGMF\"Gv - Quillot, Brask/OLMAR\";\n"));
            EXPECT_TRUE(has(text, c.vdc_prec));
        } else {
            // Binary: BEGMF with the description (26 parameter bytes, short form).
            ASSERT_GE(text.size(), 4u);
            EXPECT_EQ((unsigned char)text[0], 0x00);
            EXPECT_EQ((unsigned char)text[1], 0x20 | 26);
        }
    }
}

TEST(CgmDriver, HeaderAndFirstPicture)
{
    std::string t = record("header.txt.cgm", "100x50 -t");
    const char *in_order[] = {
        "MF_VERSION 1;", "MF_DESC\"Gv generated\";", "VDC_TYPE integer;",
        "INTEGER_PREC -32768 , 32767;", "REAL_PREC -3.40282e+38 , 3.40282e+38 , 6;",
        "INDEX_PREC -32768 , 32767;", "COLR_PREC 255;", "COLR_INDEX_PREC 65535;",
        "MAX_COLR_INDEX 255;", "COLR_VALUE_EXT 0 0 0\n               255 255 255;",
        "MF_ELEM_LIST \"drawing_plus  \";", "BEG_MF_DEFAULTS;", "VDC_INTEGER_PREC",
        "INT_STYLE SOLID;", "EDGE_VIS OFF;", "END_MF_DEFAULTS;",
        "FONT_LIST\n         \"SYSTEM\"", "\"HELVETICA_BOLDITALIC\";", "BEG_PIC\"Picture x\";",
        "SCALE_MODE metric 1;", "COLR_MODE direct;", "LINE_WIDTH_MODE abstract;",
        "MARKER_SIZE_MODE abstract;", "VDC_EXT 0 0 100 50;", "CLIP_RECT 0 0 100 50;",
        "CLIP OFF;", "BEG_PIC_BODY;", "VDC_REAL_PREC -32769 , 32768 , 5;",
        "AUX_COLR 255 255 255;", "BACK_COLR", "MARKER_COLR", "TEXT_COLR", "FILL_COLR",
        "LINE_COLR", "TRANSPARENCY", "LINE_TYPE", "LINE_WIDTH", "CHAR_HEIGHT",
        "TEXT_FONT_INDEX", "TEXT_ALIGN", "MARKER_TYPE", "MARKER_SIZE", "END_PIC;", "ENDMF;"};
    // Each part is searched from where the previous one was found, so the list checks order as
    // well as presence.
    size_t at = 0;
    for (const char *part : in_order) {
        SCOPED_TRACE(part);
        size_t found = t.find(part, at);
        ASSERT_NE(found, std::string::npos);
        at = found;
    }
}

// Outside readers take the binary header in either reading of the standard: the scale factor
// (always a float to some, a real of the declared precision to others) has the bytes the
// declared real precision gives, and the maximum colour index stays positive read as signed.
TEST(CgmDriver, BinaryHeaderReadsAlikeEverywhere)
{
    std::string b = record("header.cgm", "100x50");
    struct Elem {
        int cls, id;
        std::string params;
    };
    std::vector<Elem> elems;
    // Each element is a 16-bit big-endian header word followed by its parameters, padded to an
    // even length.
    for (size_t at = 0; at + 2 <= b.size();) {
        unsigned w = (unsigned char)b[at] << 8 | (unsigned char)b[at + 1];
        size_t n = w & 31;
        at += 2;
        // A length of 31 means the long form: the next word gives the length, with its top bit
        // masked off; only that first partition's length is used.
        if (n == 31) {
            n = ((unsigned char)b[at] << 8 | (unsigned char)b[at + 1]) & 0x7FFF;
            at += 2;
        }
        // The class is the top four bits and the id the next seven; the header word 0x0020 | 26
        // gives class 0, id 1 and length 26.
        elems.push_back({int(w >> 12), int((w >> 5) & 127), b.substr(at, n)});
        // n % 2 skips the pad byte after an odd length.
        at += n + n % 2;
    }
    // Gives the first element with that class and id; when there is none it records a failure and
    // gives an empty string.
    auto find = [&](int cls, int id) -> const std::string & {
        for (const Elem &e : elems)
            if (e.cls == cls && e.id == id) return e.params;
        static const std::string none;
        ADD_FAILURE() << "no element " << cls << "/" << id;
        return none;
    };
    auto word = [](const std::string &p, size_t i) {
        // A signed big-endian 16-bit word at byte i.
        return int(short((unsigned char)p[i] << 8 | (unsigned char)p[i + 1]));
    };
    const std::string &real = find(1, 5);
    ASSERT_EQ(real.size(), 6u);
    // Element 1/5 holds three words: the form, which must be 0, and two widths whose sum divided
    // by 8 gives the real's byte count, so words that sum to 32 give 4 bytes.
    int form = word(real, 0), bytes = (word(real, 2) + word(real, 4)) / 8;
    EXPECT_EQ(form, 0) << "floating point";
    EXPECT_EQ(find(2, 1).size(), size_t(2 + bytes)) << "the scale factor's bytes";
    const std::string &prec = find(1, 8), &max = find(1, 9);
    ASSERT_EQ(prec.size(), 2u);
    // Element 1/9 must be as many bytes as the bit precision in element 1/8: a precision of 16
    // means 2 bytes.
    ASSERT_EQ(max.size(), size_t(word(prec, 0) / 8));
    long signed_max = (signed char)max[0];
    // The first byte is sign-extended and the rest are added unsigned, so a set top bit would make
    // the value negative and fail the check against 255.
    for (size_t i = 1; i < max.size(); i++) signed_max = signed_max * 256 + (unsigned char)max[i];
    EXPECT_EQ(signed_max, 255);
}

TEST(CgmDriver, Extents)
{
    // The line spans x 10 to 30 and y 5 to 20, which is the box the first check expects.
    auto line = [] { gv_line_draw(10, 20, 30, 5); };
    EXPECT_TRUE(has(record("extent_box.txt.cgm", "-t", line), "VDC_EXT 10 5 30 20;"));
    // Once a clip rectangle is set, the extent is that rectangle rather than the drawn box.
    EXPECT_TRUE(has(record("extent_clip.txt.cgm", "-t", [&] { gv_clip_rect_set(0, 100, 0, 50); line(); }),
                    "VDC_EXT 0 0 100 50;"));
    EXPECT_TRUE(has(record("extent_given.txt.cgm", "40x30 -t", line), "VDC_EXT 0 0 40 30;"));
    // Nothing drawn: the whole canvas.
    EXPECT_TRUE(has(record("extent_empty.txt.cgm", "-t -p8"), "VDC_EXT 0 0 127 127;"));
    // Binary: the extent is rewritten in place with the same length.
    std::string b = record("extent_box.cgm", "", line);
    // By the split in BinaryHeaderReadsAlikeEverywhere, header word 0x20C8 carries length 8; the
    // eight bytes are 10, 5, 30 and 20 as 16-bit words, the same box as the clear-text check.
    const std::string ext = {0x20, char(0xC8), 0, 10, 0, 5, 0, 30, 0, 20};
    EXPECT_TRUE(has(b, ext));
}

TEST(CgmDriver, Primitives)
{
    std::string t = record("primitives.txt.cgm", "200x200 -t", [] {
        // A closed polygon is recorded as a LINE that repeats its first vertex at the end.
        gv_poly_begin(GV_POLY_CLOSED);
        gv_poly_vertex(1, 2);
        gv_poly_vertex(3, 4);
        gv_poly_vertex(5, 6);
        gv_poly_end();
        // The arguments are x0, x1, y0, y1: (1, 9, 2, 8) gives corners (1, 2) and (9, 8), written
        // as a hollow RECT, after which the style goes back to SOLID.
        gv_rect_draw(1, 9, 2, 8);
        gv_sector_fill(50, 60, 5, 10, 0, 90);
        // Face 0 reads back as 1, and these settings are expected as CHAR_HEIGHT 4 and font index
        // 13.
        gv_font_set(0, 3, 12);
        int face, style, size;
        gv_font_get(&face, &style, &size);
        EXPECT_EQ(face, 1);
        gv_hatch_set(2);
        const unsigned char cells[4] = {1, 0, 0, 1};
        gv_stipple_set(2, 2, cells);
        const GvColor colours[2] = {0xFF0000, 0x0000FF};
        gv_pattern_set(2, 1, colours);
        gv_pixel_draw(7, 7, 0);
        gv_text_draw(20, 30, "hi \"you\"");
    });
    EXPECT_TRUE(has(t, "LINE\n        ( 1 , 2 )\n        ( 3 , 4 )\n        ( 5 , 6 )\n        ( 1 , 2 );"));
    EXPECT_TRUE(has(t, "INT_STYLE HOLLOW;\nRECT\n        ( 1 , 2 )\n        ( 9 , 8 );\nINT_STYLE SOLID;"));
    // Halves are real (2.5) and truncated to integer VDC; the end vector is 5 x sin(90 degrees).
    EXPECT_TRUE(has(t, "ELLIP_ARC_CLOSE ( 50 , 60 ) ( 52 , 60 ) ( 50 , 65 ) 2 0 0 5 pie;"));
    EXPECT_TRUE(has(t, "CHAR_HEIGHT 4;\nTEXT_FONT_INDEX 13;"));
    EXPECT_TRUE(has(t, "HATCH_INDEX 4;\nINT_STYLE HATCH;"));
    // The 2 x 2 stipple becomes pattern 1 and the two colours become pattern 2, each selected by
    // its own PAT_INDEX.
    EXPECT_TRUE(has(t, "PAT_TABLE 1 2 2 256\n ("));
    EXPECT_TRUE(has(t, "PAT_INDEX 1;\nINT_STYLE PAT;"));
    EXPECT_TRUE(has(t, "PAT_TABLE 2 2 1 256\n ( 255 0 0 , 0 0 255 );\nPAT_INDEX 2;"));
    // A single pixel is recorded as a marker.
    EXPECT_TRUE(has(t, "MARKER\n        ( 7 , 7 );"));
    // Double quotes inside the text are doubled in clear text.
    EXPECT_TRUE(has(t, "TEXT ( 20 , 30 )\n             FINAL\"hi \"\"you\"\"\";"));
}

TEST(CgmDriver, FlushOpensNextPicture)
{
    std::string t = record("flush.txt.cgm", "-t", [] {
        gv_line_draw(1, 1, 2, 2);
        // The flush ends the first picture and begins another; CLIP_RECT is counted only once, so
        // only the first picture writes it.
        gv_output_flush();
        gv_line_draw(5, 5, 9, 9);
    });
    EXPECT_EQ(count(t, "BEG_PIC\"Picture x\";"), 2u);
    EXPECT_EQ(count(t, "END_PIC;"), 2u);
    EXPECT_EQ(count(t, "BEG_PIC_BODY;"), 2u);
    EXPECT_EQ(count(t, "CLIP_RECT"), 1u);
    // The first picture's extent covers only the first line.
    EXPECT_TRUE(has(t, "VDC_EXT 1 1 2 2;"));
    EXPECT_TRUE(has(t, "VDC_EXT 1 1 9 9;")); // the box keeps growing over pictures
}

TEST(CgmDriver, ImageRegion)
{
    std::vector<unsigned char> r(100), g(100), b(100);
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++) r[y * 10 + x] = (unsigned char)(y * 10 + x);
    std::string t = record("image.txt.cgm", "-t", [&] {
        // The expected cell array is 10 columns by 5 rows, with corners (0, 5) and (10, 0).
        gv_image_rgb_put_rect(10, 10, r.data(), g.data(), b.data(), 0, 0, 10, 5, 0, 9, 5, 9);
    });
    // first row is image row 9: red 90
    EXPECT_TRUE(has(t, "CELL_ARRAY ( 0 , 5 ) ( 10 , 0 ) ( 10 , 5 )\n 10 5 256\n ( 90 0 0 , 91 0 0 ,"));
}

TEST(CgmDriver, LongTextWhole)
{
    // The text comes out as one TEXT and 19 APND_TEXT pieces; counting 'j' over the whole file
    // checks that every character arrives exactly once.
    std::string text(1000, 'j');
    std::string t = record("text_long.txt.cgm", "-t", [&] { gv_text_draw(0, 0, text.c_str()); });
    EXPECT_EQ(count(t, "APND_TEXT"), 19u);
    EXPECT_EQ(count(t, "j"), 1000u);
    std::string big(40000, 'y');
    // 40000 bytes is more than the 15-bit length of a single partition can hold, so the binary
    // text must span several partitions without losing a byte.
    std::string bin = record("text_long.cgm", "", [&] { gv_text_draw(0, 0, big.c_str()); });
    EXPECT_EQ(count(bin, "y"), 40000u);
}

TEST(CgmDriver, CreationTextFaults)
{
    // With an empty name, the result is the output directory with a trailing slash, and the call
    // creates that directory.
    std::string dir = cgm_test_path("");
    // A name longer than the record holds fails the creation and writes nothing.
    std::string name = dir + std::string(300, 'n') + ".cgm";
    EXPECT_EQ(gv_canvas_create(gv_cgm_driver_get(), const_cast<char *>(name.c_str())), nullptr);
    // The failed creation leaves no file behind.
    EXPECT_NE(access(name.c_str(), F_OK), 0);
    std::string blank = "   ";
    // Blank text, a null pointer and a path inside a missing directory each fail creation.
    EXPECT_EQ(gv_canvas_create(gv_cgm_driver_get(), const_cast<char *>(blank.c_str())), nullptr);
    EXPECT_EQ(gv_canvas_create(gv_cgm_driver_get(), nullptr), nullptr);
    std::string missing = "/nonexistent-dir/a.cgm -t";
    EXPECT_EQ(gv_canvas_create(gv_cgm_driver_get(), const_cast<char *>(missing.c_str())), nullptr);
    // A name that just fits works.
    std::string fits = dir + std::string(255 - dir.size() - 4, 'f') + ".cgm";
    ASSERT_EQ(fits.size(), 255u);
    GvCanvasHandle h = gv_canvas_create(gv_cgm_driver_get(), const_cast<char *>(fits.c_str()));
    ASSERT_NE(h, nullptr);
    gv_canvas_kill(h);
    EXPECT_EQ(gv_cgm_driver_status_get(), 0);
    unlink(fits.c_str());
}

TEST(CgmDriver, FullDiskIsReported)
{
    // Both encodings are tried; the leading space separates the option from the path.
    for (const char *options : {"", " -t"}) {
        std::string data = std::string("/dev/full") + options;
        // /dev/full opens, but every write to it fails, so creation succeeds and only the status
        // read after the kill reports the fault.
        GvCanvasHandle h = gv_canvas_create(gv_cgm_driver_get(), const_cast<char *>(data.c_str()));
        ASSERT_NE(h, nullptr);
        gv_canvas_activate(h);
        for (int i = 0; i < 1000; i++) gv_line_draw(i, 0, 0, i);
        gv_canvas_kill(h);
        EXPECT_EQ(gv_cgm_driver_status_get(), -1) << options;
    }
}

// Matches the variadic GvCallbackFunc signature and always returns 0.
int callback(GvContextCell, ...) { return 0; }

TEST(CgmDriver, Callbacks)
{
    GvCallbackFunc f = callback;
    // Slot 6 takes a callback and gv_cgm_callback_get returns it; slot 7 is refused with -1;
    // nullptr clears slot 6 and returns 0.
    EXPECT_EQ(gv_context_callback_set(gv_cgm_driver_get(), 6, f), 0);
    EXPECT_EQ(gv_cgm_callback_get(6), f);
    EXPECT_EQ(gv_context_callback_set(gv_cgm_driver_get(), 7, f), -1);
    EXPECT_EQ(gv_context_callback_set(gv_cgm_driver_get(), 6, nullptr), 0);
}

} // namespace
