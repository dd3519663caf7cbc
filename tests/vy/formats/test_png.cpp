// PNG: every colour type and depth written (pngcheck and the Python imaging library check
// them) and read back, interlaced files against plain ones, the chunks both ways, doubtful
// chunks dropped, broken files refused, all without a word on standard error.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "tests/vy/formats/lib_test.h"

namespace {

// A PNG made by libpng itself: rows as stored (packed bits, 16-bit samples big-endian).
struct PngFixture {
    // Defaults give a 1 x 1, 8-bit, grey, non-interlaced image; each test sets only the fields it
    // needs before calling png_fixture_write.
    int width = 1;
    int height = 1;
    int depth = 8;
    int color = PNG_COLOR_TYPE_GRAY;
    int interlace = PNG_INTERLACE_NONE;
    // One entry per image row, already packed as png_rows makes them; they are handed to libpng
    // unchanged, so each must be as long as width, depth and colour type require.
    std::vector<Bytes> rows;
    // Becomes a PLTE chunk only when not empty; the palette colour type needs one.
    std::vector<png_color> palette;
    // Runs after IHDR and PLTE are set and before png_write_info, so it can add chunks through
    // libpng's png_set_ calls and they land in the file's head.
    std::function<void(png_structp, png_infop)> chunks;
};

void png_fixture_write(const std::string &path, const PngFixture &f) {
    std::FILE *out = std::fopen(path.c_str(), "wb");
    // The header and palette are set, then the extra chunks, then png_write_info; libpng needs
    // these settings in place before it writes the head.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, out);
    png_set_IHDR(png, info, png_uint_32(f.width), png_uint_32(f.height), f.depth, f.color,
                 f.interlace, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (!f.palette.empty()) png_set_PLTE(png, info, f.palette.data(), int(f.palette.size()));
    if (f.chunks) f.chunks(png, info);
    png_write_info(png, info);
    // For Adam7 libpng reports seven passes and picks each pass's pixels out of full rows, so
    // every row is handed over once per pass; a plain image has one pass.
    int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (const Bytes &row : f.rows) png_write_row(png, row.data());
    // With no info given, only the end of the file is written; the texts and other chunks already
    // went out with png_write_info.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

// Rows of samples of depth bits, samples per pixel each, valued by value(x, y, c).
std::vector<Bytes> png_rows(int width, int height, int depth, int samples,
                            const std::function<unsigned(int, int, int)> &value) {
    std::vector<Bytes> rows;
    for (int y = 0; y < height; ++y) {
        // Rows round up to whole bytes: width 5 with one 2-bit sample is 10 bits, so 2 bytes, and
        // the spare low bits of the last byte stay 0.
        Bytes row(size_t((width * samples * depth + 7) / 8), 0);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < samples; ++c) {
                // Only the low depth bits are kept, so values beyond the depth's range wrap: at
                // depth 2, 5 becomes 1.
                unsigned v = value(x, y, c) & ((1u << depth) - 1);
                int i = x * samples + c;
                // 16-bit samples go high byte first, as PNG stores them.
                if (depth == 16) {
                    row[size_t(2 * i)] = (unsigned char)(v >> 8);
                    row[size_t(2 * i + 1)] = (unsigned char)v;
                } else {
                    // Smaller samples fill each byte from its high bits: at depth 2, sample 5
                    // starts at bit 10, so it lands in byte 1 shifted left by 8 - 2 - 2 = 4; at
                    // depth 8 the shift is always 0.
                    int bit = i * depth;
                    row[size_t(bit / 8)] |= (unsigned char)(v << (8 - depth - bit % 8));
                }
            }
        rows.push_back(row);
    }
    return rows;
}

unsigned png_value(int x, int y, int c) {
    // The x * y term keeps rows from being shifted copies of one another; at x 2, y 1, c 0 it
    // gives 10 + 3 + 0 + 2 = 15.
    return unsigned(x * 5 + y * 3 + c * 7 + x * y);
}

// Offset of the first chunk of that name in the file's bytes, or 0.
size_t png_chunk_at(const Bytes &file, const char *name) {
    // Starts past the 8-byte signature and steps chunk by chunk: a 4-byte big-endian length, the
    // 4-byte name, the data and a 4-byte checksum, hence 12 plus the length.
    for (size_t at = 8; at + 8 <= file.size();) {
        size_t length = size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 |
                        size_t(file[at + 2]) << 8 | file[at + 3];
        if (std::memcmp(&file[at + 4], name, 4) == 0) return at;
        at += 12 + length;
    }
    // 0 can never be a chunk's offset, since the signature sits there, so it means not found.
    return 0;
}

// A grey image of side x side with the text chunk "Note".
PngFixture png_noted(int side, int interlace) {
    PngFixture f;
    f.width = side;
    f.height = side;
    f.interlace = interlace;
    f.rows = png_rows(side, side, 8, 1, png_value);
    f.chunks = [](png_structp png, png_infop info) {
        // Arrays, not literals, because png_text holds non-const char pointers; static so they
        // stay alive whenever the callback runs.
        static char key[] = "Note", text[] = "kept when sound";
        // 15 is the length of the text, without its NUL.
        png_text t = {PNG_TEXT_COMPRESSION_NONE, key, text, 15, 0, nullptr, nullptr};
        png_set_text(png, info, &t, 1);
    };
    return f;
}

std::string pngcheck(const std::string &path) {
    std::string out = temp_path("pngcheck.txt");
    // A non-zero exit from pngcheck gives "FAILED"; otherwise the verbose report is returned for
    // callers to search.
    if (shell("pngcheck -v " + path + " > " + out) != 0) return "FAILED";
    Bytes text = file_get(out);
    return std::string(text.begin(), text.end());
}

void float_attr(Writer &w, const char *name, std::vector<float> values) {
    // Goes through the C call so one attribute can hold several values, such as WhitePoint's two.
    vy_file_attr_set(w.file, name, VY_FLOAT, int(values.size()), values.data());
}

void int_attr(Writer &w, const char *name, std::vector<int32_t> values) {
    vy_file_attr_set(w.file, name, VY_INT, int(values.size()), values.data());
}

std::vector<float> floats_of(const Reader &r, const char *name) {
    int count = 0;
    // A missing attribute gives an empty vector, so callers check the size before indexing.
    auto *p = static_cast<const float *>(vy_file_attr_get(r.file, name, nullptr, &count));
    return p ? std::vector<float>(p, p + count) : std::vector<float>();
}

TEST(VyPng, WrittenFilesPassPeersAndReadBack) {
    struct Case {
        VyColorMode mode;
        VyDataType type;
    };
    const Case cases[] = {
        {VY_BINARY, VY_BYTE},
        {VY_MAP, VY_BYTE},
        {VY_GRAY, VY_BYTE},
        {VY_GRAY | VY_TOPDOWN, VY_USHORT},
        {VY_GRAY | VY_ALPHA | VY_PACKED, VY_BYTE},
        {VY_GRAY | VY_ALPHA | VY_PACKED, VY_USHORT},
        {VY_RGB | VY_PACKED, VY_BYTE},
        {VY_RGB, VY_USHORT},
        {VY_RGB | VY_ALPHA | VY_PACKED | VY_TOPDOWN, VY_BYTE},
        {VY_RGB | VY_ALPHA | VY_PACKED, VY_USHORT},
    };
    std::string path = temp_path("written.png");
    // Everything printed to standard error inside the block is captured; libpng warnings would
    // show up here.
    std::string printed = stderr_of([&] {
        for (const Case &c : cases)
            for (int interlaced : {0, 1})
                for (int width : {1, 5, 33}) {
                    SCOPED_TRACE(testing::Message()
                                 << "mode " << c.mode << " type " << c.type << " interlaced "
                                 << interlaced << " width " << width);
                    // Height 9 and widths 1, 5 and 33 cover rows that do and do not fill whole
                    // bytes for the 1-bit case.
                    Image written = image_pattern(width, 9, c.mode, c.type, 100);
                    {
                        Writer w(path, "PNG");
                        // 1 asks for an interlaced file; the read below expects the attribute
                        // present exactly when it was 1.
                        vy_file_attr_set(w.file, "Interlaced", VY_INT, 1, &interlaced);
                        ASSERT_EQ(w.write(written), VY_ERR_NONE);
                    }
                    EXPECT_NE(pngcheck(path), "FAILED");
                    Reader r(path);
                    Image read;
                    // The case's mode without its low byte is passed as the read flags, so the
                    // data comes back in the written layout for the byte comparison.
                    ASSERT_EQ(r.read(0, &read, c.mode & ~0xFF), VY_ERR_NONE);
                    EXPECT_EQ(read.data, written.data);
                    EXPECT_EQ(r.has("Interlaced"), interlaced == 1);
                    if (vy_color_space(c.mode) == VY_MAP) {
                        EXPECT_EQ(read.palette, written.palette);
                    }
                    // The Python imaging library check runs only for the widest 8-bit cases.
                    if (width != 33 || c.type != VY_BYTE) continue;
                    int w, h;
                    Bytes rgb, alpha;
                    ASSERT_TRUE(pil_decode(path, &w, &h, &rgb, &alpha));
                    EXPECT_EQ(rgb, image_rgb(written));
                    if (vy_mode_has_alpha(c.mode)) {
                        EXPECT_EQ(alpha, image_alpha(written));
                    }
                }
    });
    EXPECT_EQ(printed, "");
}

TEST(VyPng, InterlacedFilesReadLikePlainOnes) {
    struct Case {
        // Samples is per pixel: 1 for grey and palette, 2 grey with alpha, 3 RGB, 4 RGBA.
        int depth, color, samples;
    };
    const Case cases[] = {{1, PNG_COLOR_TYPE_GRAY, 1},       {2, PNG_COLOR_TYPE_GRAY, 1},
                          {4, PNG_COLOR_TYPE_GRAY, 1},       {8, PNG_COLOR_TYPE_GRAY, 1},
                          {16, PNG_COLOR_TYPE_GRAY, 1},      {4, PNG_COLOR_TYPE_PALETTE, 1},
                          {16, PNG_COLOR_TYPE_RGB, 3},       {8, PNG_COLOR_TYPE_RGB_ALPHA, 4},
                          {16, PNG_COLOR_TYPE_GRAY_ALPHA, 2}};
    for (const Case &c : cases)
        for (int width : {1, 3, 21}) {
            SCOPED_TRACE(testing::Message()
                         << "depth " << c.depth << " colour " << c.color << " width " << width);
            PngFixture f;
            f.width = width;
            f.height = 11;
            f.depth = c.depth;
            f.color = c.color;
            f.rows = png_rows(width, 11, c.depth, c.samples, png_value);
            // Sixteen entries, one for each index a 4-bit sample can hold.
            for (int i = 0; i < 16 && c.color == PNG_COLOR_TYPE_PALETTE; ++i)
                f.palette.push_back({png_byte(i * 16), png_byte(255 - i), png_byte(i * 3)});
            std::string plain = temp_path("plain.png"), interlaced = temp_path("adam7.png");
            png_fixture_write(plain, f);
            // The same rows written again, this time interlaced, so both files hold the same
            // pixels.
            f.interlace = PNG_INTERLACE_ADAM7;
            png_fixture_write(interlaced, f);
            // In the file's layout and as bytes: the second reads 16-bit rows into a
            // caller buffer of half their size.
            for (int convert : {0, 1}) {
                Image a, b;
                ASSERT_EQ(Reader(plain).read(0, &a, -1, convert), VY_ERR_NONE);
                // The watch records the progress reports of the interlaced read only.
                ProgressWatch watch;
                ASSERT_EQ(Reader(interlaced).read(0, &b, -1, convert), VY_ERR_NONE);
                EXPECT_EQ(b.data, a.data);
                // 77 is one step per row of the 11 in each of Adam7's seven passes.
                EXPECT_EQ(watch.steps, 7 * 11);
                EXPECT_EQ(watch.message, "Reading PNG...");
            }
        }
    // Grey samples of 2 and 4 bits are scaled to 0..255 once.
    for (int interlace : {PNG_INTERLACE_NONE, PNG_INTERLACE_ADAM7})
        for (int depth : {2, 4}) {
            PngFixture f;
            f.width = 2;
            f.height = 9;
            f.depth = depth;
            f.interlace = interlace;
            f.rows = png_rows(2, 9, depth, 1,
                              [depth](int x, int, int) { return x == 0 ? 1u : (1u << depth) - 1; });
            std::string path = temp_path("grey.png");
            png_fixture_write(path, f);
            Image image;
            // Read top line first, so y matches the written row.
            ASSERT_EQ(image_load(path, &image, 0, VY_TOPDOWN), VY_ERR_NONE);
            for (int y = 0; y < 9; ++y) {
                // Scaled by 255 / (2^depth - 1): 1 at depth 2 becomes 85, at depth 4 17; a second
                // scaling would move these, while the largest value stays 255.
                EXPECT_EQ(image.at(0, y), depth == 2 ? 85 : 17) << depth << interlace;
                EXPECT_EQ(image.at(1, y), 255) << depth << interlace;
            }
        }
}

TEST(VyPng, ColourTypesAndPalettes) {
    struct Case {
        int depth, color, samples;
        std::vector<png_color> palette;
        VyColorMode mode;
        VyDataType type;
        Bytes rgb; // of the first two pixels, samples 0 and 1, read as a bitmap
    };
    const png_color black = {0, 0, 0}, white = {255, 255, 255}, red = {255, 0, 0},
                    blue = {0, 0, 255};
    const Case cases[] = {
        {1, PNG_COLOR_TYPE_GRAY, 1, {}, VY_BINARY, VY_BYTE, {0, 0, 0, 255, 255, 255}},
        {4, PNG_COLOR_TYPE_GRAY, 1, {}, VY_GRAY, VY_BYTE, {0, 0, 0, 17, 17, 17}},
        {16, PNG_COLOR_TYPE_GRAY, 1, {}, VY_GRAY, VY_USHORT, {0, 0, 0, 0, 0, 0}},
        {8, PNG_COLOR_TYPE_RGB, 3, {}, VY_RGB | VY_PACKED, VY_BYTE, {0, 0, 0, 1, 1, 1}},
        {16,
         PNG_COLOR_TYPE_RGB_ALPHA,
         4,
         {},
         VY_RGB | VY_ALPHA | VY_PACKED,
         VY_USHORT,
         {0, 0, 0, 0, 0, 0}},
        {8,
         PNG_COLOR_TYPE_GRAY_ALPHA,
         2,
         {},
         VY_GRAY | VY_ALPHA | VY_PACKED,
         VY_BYTE,
         {0, 0, 0, 1, 1, 1}},
        {1,
         PNG_COLOR_TYPE_PALETTE,
         1,
         {black, white},
         VY_BINARY,
         VY_BYTE,
         {0, 0, 0, 255, 255, 255}},
        // Two-level palettes of other colours keep them.
        {1, PNG_COLOR_TYPE_PALETTE, 1, {white, black}, VY_GRAY, VY_BYTE, {255, 255, 255, 0, 0, 0}},
        {1, PNG_COLOR_TYPE_PALETTE, 1, {red, blue}, VY_MAP, VY_BYTE, {255, 0, 0, 0, 0, 255}},
        {2, PNG_COLOR_TYPE_PALETTE, 1, {red, blue, black}, VY_MAP, VY_BYTE, {255, 0, 0, 0, 0, 255}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " colour " << c.color);
        PngFixture f;
        // Height is left at 1, so each case is a single row of two pixels.
        f.width = 2;
        f.depth = c.depth;
        f.color = c.color;
        f.palette = c.palette;
        // Pixel 0 is 0 and pixel 1 is 1 in every sample, so palette cases show the first two
        // entries.
        f.rows = png_rows(2, 1, c.depth, c.samples, [](int x, int, int) { return unsigned(x); });
        std::string path = temp_path("types.png");
        png_fixture_write(path, f);
        Reader r(path);
        Image image, bitmap;
        ASSERT_EQ(r.read(0, &image), VY_ERR_NONE);
        // Read without flags the rows come top-down, so the mode carries VY_TOPDOWN besides the
        // colour mode the file maps to.
        EXPECT_EQ(image.mode, c.mode | VY_TOPDOWN);
        EXPECT_EQ(image.type, c.type);
        // The bitmap form gives 8-bit RGB: 4-bit grey 1 shows as 17, a palette index as its
        // entry's colour.
        ASSERT_EQ(r.read(0, &bitmap, -1, 1), VY_ERR_NONE);
        EXPECT_EQ(image_rgb(bitmap), c.rgb);
    }
}

TEST(VyPng, ChunksBecomeAttributes) {
    PngFixture f;
    f.width = 4;
    f.height = 2;
    f.rows = png_rows(4, 2, 8, 1, png_value);
    f.chunks = [](png_structp png, png_infop info) {
        png_set_gAMA(png, info, 0.5);
        // 3780 pixels per metre, read back as 37.8 per centimetre with the unit DPC.
        png_set_pHYs(png, info, 3780, 3780, PNG_RESOLUTION_METER);
        // 10000 and 20000 micrometres read back as positions 1 and 2, in centimetres.
        png_set_oFFs(png, info, 10000, 20000, PNG_OFFSET_MICROMETER);
        png_set_cHRM(png, info, 0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06);
        static char p0[] = "1.5", p1[] = "-2e3";
        static png_charp params[] = {p0, p1};
        // Limits -10 and 300, two parameters and unit K, read back as the Calibration attributes.
        png_set_pCAL(png, info, "temperature", -10, 300, PNG_EQUATION_LINEAR, 2, "K", params);
        png_color_16 grey = {};
        grey.gray = 7;
        // A grey transparent value of 7 reads back as TransparencyIndex 7.
        png_set_tRNS(png, info, nullptr, 0, &grey);
        static char creation[] = "Creation Time", when[] = "2024-05-01", author[] = "Author",
                    who[] = "someone", empty_key[] = "Empty", empty[] = "";
        // The Creation Time text reads back as DateTime, the compressed Author text as Author, and
        // the empty text is not kept.
        png_text texts[3] = {};
        texts[0] = {PNG_TEXT_COMPRESSION_NONE, creation, when, 10, 0, nullptr, nullptr};
        texts[1] = {PNG_TEXT_COMPRESSION_zTXt, author, who, 7, 0, nullptr, nullptr};
        texts[2] = {PNG_TEXT_COMPRESSION_NONE, empty_key, empty, 0, 0, nullptr, nullptr};
        png_set_text(png, info, texts, 3);
        png_time t = {2020, 2, 29, 12, 30, 15};
        // The time chunk reads back as DateTimeModified, day, month name, year, time and +0000.
        png_set_tIME(png, info, &t);
        png_set_sCAL(png, info, PNG_SCALE_METER, 0.25, 0.5);
    };
    std::string path = temp_path("chunks.png");
    png_fixture_write(path, f);
    Reader r(path);
    Image image;
    ASSERT_EQ(r.read(0, &image), VY_ERR_NONE);
    EXPECT_FLOAT_EQ(r.number("Gamma"), 0.5f);
    EXPECT_FLOAT_EQ(r.number("XResolution"), 37.8f);
    EXPECT_FLOAT_EQ(r.number("YResolution"), 37.8f);
    EXPECT_EQ(r.text("ResolutionUnit"), "DPC");
    EXPECT_FLOAT_EQ(r.number("XPosition"), 1.0f);
    EXPECT_FLOAT_EQ(r.number("YPosition"), 2.0f);
    std::vector<float> white = floats_of(r, "WhitePoint");
    ASSERT_EQ(white.size(), 2u);
    EXPECT_NEAR(white[1], 0.329, 1e-6);
    EXPECT_EQ(floats_of(r, "PrimaryChromaticities").size(), 6u);
    EXPECT_EQ(r.text("CalibrationName"), "temperature");
    EXPECT_EQ(r.text("CalibrationUnits"), "K");
    // The two parameters come back joined, each followed by a newline.
    EXPECT_EQ(r.text("CalibrationParam"), "1.5\n-2e3\n");
    EXPECT_EQ(r.number("CalibrationEquation"), PNG_EQUATION_LINEAR);
    // The limits come back as one attribute of two values.
    EXPECT_EQ(r.attr_count("CalibrationLimits"), 2);
    EXPECT_EQ(r.number("TransparencyIndex"), 7);
    EXPECT_EQ(r.text("DateTime"), "2024-05-01");
    EXPECT_EQ(r.text("Author"), "someone");
    EXPECT_FALSE(r.has("Empty"));
    EXPECT_EQ(r.text("DateTimeModified"), "29 Feb 2020 12:30:15 +0000");
    EXPECT_FLOAT_EQ(r.number("XScale"), 0.25f);
    EXPECT_EQ(r.text("ScaleUnit"), "meters");
    EXPECT_FALSE(r.has("sRGBIntent")); // none in the file
}

TEST(VyPng, AttributesBecomeChunks) {
    std::string path = temp_path("attrs.png");
    Image image = image_pattern(6, 4, VY_RGB | VY_PACKED);
    {
        Writer w(path, "PNG");
        // Resolution in inches here; the file stores it per metre and the read gives it per
        // centimetre.
        w.text("ResolutionUnit", "DPI");
        w.real("XResolution", 72);
        w.real("YResolution", 72);
        w.real("XPosition", 1);
        // With inches as the unit, positions 1 and 0.5 read back as 2.54 and 1.27 centimetres.
        w.real("YPosition", 0.5f);
        w.real("Gamma", 0.45455f);
        int_attr(w, "sRGBIntent", {1});
        float_attr(w, "WhitePoint", {0.3127f, 0.329f});
        float_attr(w, "PrimaryChromaticities", {0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f});
        w.text("CalibrationName", "depth");
        int_attr(w, "CalibrationLimits", {0, 255});
        w.text("CalibrationUnits", "m");
        unsigned char linear = PNG_EQUATION_LINEAR;
        vy_file_attr_set(w.file, "CalibrationEquation", VY_BYTE, 1, &linear);
        // The read below expects only the first two parameters back; the third is dropped.
        w.text("CalibrationParam", "0\n2.5\ndropped");
        vy_file_attr_set(w.file, "TransparentColor", VY_BYTE, 3, "\x01\x02\x03");
        // 999 characters and their NUL make a count of 1000, which goes out as a compressed text;
        // 998 makes 999 and does not.
        w.text("Long", std::string(999, 'l'));
        w.text("Shorter", std::string(998, 's'));
        w.text("Tiny", "ab");         // count 3: not written
        w.text("Unended", "abcd", 4); // no NUL: not written
        // Even a time that cannot be parsed leaves a DateTimeModified in the file, as the check
        // below shows.
        w.text("DateTimeModified", "x");
        w.text("ScaleUnit", "radians");
        w.real("XScale", 2);
        w.real("YScale", 3);
        ASSERT_EQ(w.write(image), VY_ERR_NONE);
    }
    std::string check = pngcheck(path);
    // 72 per inch is about 2834.6 per metre, written as 2834.
    EXPECT_NE(check.find("2834x2834 pixels/meter"), std::string::npos) << check;
    EXPECT_NE(check.find("zTXt"), std::string::npos) << check;
    EXPECT_NE(check.find("tIME"), std::string::npos) << check;
    EXPECT_NE(check.find("oFFs"), std::string::npos) << check;
    Reader r(path);
    Image read;
    ASSERT_EQ(r.read(0, &read, VY_PACKED), VY_ERR_NONE);
    EXPECT_EQ(read.data, image.data);
    // 2834 per metre comes back as 28.34 per centimetre.
    EXPECT_NEAR(r.number("XResolution"), 28.34, 1e-4); // pixels per centimetre
    // One inch and half an inch, in centimetres.
    EXPECT_NEAR(r.number("XPosition"), 2.54, 1e-3);
    EXPECT_NEAR(r.number("YPosition"), 1.27, 1e-3);
    EXPECT_NEAR(r.number("Gamma"), 0.45455, 1e-5);
    EXPECT_EQ(r.number("sRGBIntent"), 1);
    std::vector<float> white = floats_of(r, "WhitePoint");
    ASSERT_EQ(white.size(), 2u);
    EXPECT_NEAR(white[0], 0.3127, 1e-6);
    EXPECT_EQ(r.text("CalibrationParam"), "0\n2.5\n");
    EXPECT_EQ(r.text("CalibrationName"), "depth");
    int count;
    auto *colour = static_cast<const unsigned char *>(
        vy_file_attr_get(r.file, "TransparentColor", nullptr, &count));
    ASSERT_TRUE(colour);
    EXPECT_EQ(Bytes(colour, colour + count), (Bytes{1, 2, 3}));
    EXPECT_EQ(r.text("Long"), std::string(999, 'l'));
    EXPECT_EQ(r.text("Shorter"), std::string(998, 's'));
    EXPECT_FALSE(r.has("Tiny"));
    EXPECT_FALSE(r.has("Unended"));
    EXPECT_TRUE(r.has("DateTimeModified"));
    EXPECT_EQ(r.text("ScaleUnit"), "radians");
    EXPECT_FLOAT_EQ(r.number("YScale"), 3);
    // Which texts went compressed: count 1000 and more.
    Bytes file = file_get(path);
    // The first compressed text chunk, found by walking the file's chunks.
    size_t z = png_chunk_at(file, "zTXt");
    ASSERT_NE(z, 0u);
    // Skipping the length and name, 8 bytes, reaches the keyword's first four bytes.
    EXPECT_EQ(std::string(file.begin() + long(z) + 8, file.begin() + long(z) + 12), "Long");
    // Positions without a resolution are pixels; positions in centimetres micrometres.
    {
        Writer w(path, "PNG");
        w.text("ResolutionUnit", "DPC");
        w.real("XResolution", 10);
        w.real("YResolution", 10);
        w.real("XPosition", 1);
        w.real("YPosition", 1);
        ASSERT_EQ(w.write(image), VY_ERR_NONE);
    }
    // With centimetres as the unit, position 1 is written as 10000 micrometres.
    EXPECT_NE(pngcheck(path).find("10000x10000 micrometers"), std::string::npos) << pngcheck(path);
}

TEST(VyPng, DoubtfulAttributesDropOnlyTheirChunk) {
    std::string path = temp_path("doubtful.png");
    Image image = image_pattern(3, 3, VY_GRAY);
    std::string printed = stderr_of([&] {
        Writer w(path, "PNG");
        // Each attribute here has one thing wrong with it: NaN gamma, a white point of 1e9, intent
        // 9, a 10-byte profile, a negative scale, a keyword of spaces.
        w.real("Gamma", NAN);
        float_attr(w, "WhitePoint", {1e9f, 0.3f});
        float_attr(w, "PrimaryChromaticities", {0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f});
        int_attr(w, "sRGBIntent", {9});
        vy_file_attr_set(w.file, "ICCProfile", VY_BYTE, 10, "not a prof");
        w.text("CalibrationName", "calibration");
        int_attr(w, "CalibrationLimits", {0, 1});
        w.text("CalibrationUnits", "u");
        unsigned char linear = PNG_EQUATION_LINEAR;
        vy_file_attr_set(w.file, "CalibrationEquation", VY_BYTE, 1, &linear);
        w.text("CalibrationParam", "one\ntwo\n"); // no numbers: libpng drops the chunk
        w.text("ScaleUnit", "meters");
        w.real("XScale", -1);
        w.real("YScale", 1);
        w.text("    ", "a text without a keyword");
        w.text("Kept", "this one stays");
        float_attr(w, "XPosition", {1}); // no YPosition: no oFFs
        vy_file_attr_set(w.file, "TransparencyIndex", VY_USHORT, 1, "\x01\x00"); // not bytes
        EXPECT_EQ(w.write(image), VY_ERR_NONE);
    });
    // Dropping these chunks must not let libpng print a warning.
    EXPECT_EQ(printed, "");
    EXPECT_NE(pngcheck(path), "FAILED");
    Reader r(path);
    Image read;
    ASSERT_EQ(r.read(0, &read, 0), VY_ERR_NONE);
    EXPECT_EQ(read.data, image.data);
    EXPECT_EQ(r.text("Kept"), "this one stays");
    // The image and the one sound text are kept while each doubtful chunk is absent.
    for (const char *gone : {"Gamma", "WhitePoint", "ICCProfile", "CalibrationName", "XScale",
                             "XPosition", "TransparencyIndex"})
        EXPECT_FALSE(r.has(gone)) << gone;
}

TEST(VyPng, BrokenFilesAndRefusals) {
    std::string path = temp_path("broken.png");
    png_fixture_write(path, png_noted(40, PNG_INTERLACE_NONE));
    Bytes good = file_get(path);
    std::string printed = stderr_of([&] {
        // An empty file gives VY_ERR_ACCESS, a GIF signature VY_ERR_FORMAT, a missing file
        // VY_ERR_OPEN.
        file_put(path, Bytes());
        EXPECT_EQ(format_open("PNG", path), VY_ERR_ACCESS);
        file_put(path, std::string("GIF89a\x01\x00\x01\x00"));
        EXPECT_EQ(format_open("PNG", path), VY_ERR_FORMAT);
        EXPECT_EQ(format_open("PNG", temp_path("missing.png")), VY_ERR_OPEN);
        Image image;
        // Cut in the image data, or with a damaged image data checksum: the read fails.
        file_put(path, Bytes(good.begin(), good.begin() + long(good.size() / 2)));
        EXPECT_EQ(image_load(path, &image), VY_ERR_ACCESS);
        Bytes bad = good;
        // Offset 10 is 2 bytes into the data, past the 8 bytes of length and name, so the
        // compressed stream itself is damaged.
        bad[png_chunk_at(bad, "IDAT") + 10] ^= 0xFF;
        file_put(path, bad);
        EXPECT_EQ(image_load(path, &image), VY_ERR_ACCESS);
        // A damaged text chunk only loses the text.
        bad = good;
        // Offset 9 is inside the keyword, so the chunk's checksum no longer matches its bytes.
        bad[png_chunk_at(bad, "tEXt") + 9] ^= 0xFF;
        file_put(path, bad);
        Reader r(path);
        EXPECT_EQ(r.read(0, &image), VY_ERR_NONE);
        EXPECT_FALSE(r.has("Note"));
        // Palette images cannot have alpha: refused before anything is written.
        EXPECT_EQ(image_save(path, "PNG", image_pattern(2, 2, VY_MAP | VY_ALPHA | VY_PACKED)),
                  VY_ERR_DATA);
    });
    EXPECT_EQ(printed, "");
    // Each entry gives a compression, a colour mode and a data type with the result the write
    // check is expected to report; LZW is refused as a compression.
    expect_write_checks("PNG", {
                                   {nullptr, VY_RGB, VY_BYTE, 0},
                                   {"DEFLATE", VY_GRAY, VY_USHORT, 0},
                                   {"", VY_MAP, VY_BYTE, 0},
                                   {"LZW", VY_RGB, VY_BYTE, VY_ERR_COMPRESSION},
                                   {nullptr, VY_CMYK, VY_BYTE, 4},
                                   {nullptr, VY_YCBCR, VY_BYTE, 4},
                                   {nullptr, VY_RGB, VY_FLOAT, 4},
                                   {nullptr, VY_GRAY, VY_INT, 4},
                                   {nullptr, VY_BINARY | VY_ALPHA, VY_BYTE, 4},
                                   {nullptr, VY_MAP | VY_ALPHA, VY_BYTE, 4},
                               });
}

// The checksum of a chunk: of its name and data, which lie at name.
uLong png_crc(const unsigned char *name, size_t length) {
    // crc32(0, nullptr, 0) is zlib's start value; the checksum covers the 4 name bytes and the
    // length data bytes after them.
    return crc32(crc32(0, nullptr, 0), name, uInt(length + 4));
}

// Sets a big-endian word at offset in the data of the first chunk of that name and mends
// the chunk's checksum.
void png_word_patch(Bytes &file, const char *name, size_t offset, uint32_t value) {
    // The chunk must exist; its length locates the checksum after the data.
    size_t at = png_chunk_at(file, name);
    size_t length = size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 |
                    size_t(file[at + 2]) << 8 | file[at + 3];
    // The value is written high byte first, offset bytes into the chunk's data.
    for (int i = 0; i < 4; ++i)
        file[at + 8 + offset + size_t(i)] = (unsigned char)(value >> (24 - 8 * i));
    // The checksum is mended so the reader meets a sound chunk and only the patched claim is under
    // test.
    uLong crc = png_crc(&file[at + 4], length);
    for (int i = 0; i < 4; ++i)
        file[at + 8 + length + size_t(i)] = (unsigned char)(crc >> (24 - 8 * i));
}

// Headers and chunks that claim more than the file holds or the caps allow give the read
// error before anything that large is allocated.
TEST(VyPng, ClaimsBeyondTheFileAreRefused) {
    std::string path = temp_path("claims.png");
    png_fixture_write(path, png_noted(8, PNG_INTERLACE_ADAM7));
    const Bytes good = file_get(path);
    struct Case {
        const char *what;
        const char *chunk;
        size_t offset; // in the chunk's data; -8 is its length field
        uint32_t value;
        VyError error;
    };
    const Case cases[] = {
        {"text of 2 GB", "tEXt", size_t(-8), 0x7E000010u, VY_ERR_ACCESS},
        {"interlaced rows beyond the data", "IHDR", 4, 100000u, VY_ERR_ACCESS},
        {"wider than the limit", "IHDR", 0, 1000001u, VY_ERR_ACCESS},
    };
    std::string printed = stderr_of([&] {
        for (const Case &c : cases) {
            Bytes bad = good;
            // The length field is patched directly, leaving the checksum as it was.
            if (c.offset == size_t(-8)) {
                size_t at = png_chunk_at(bad, c.chunk);
                for (int i = 0; i < 4; ++i)
                    bad[at + size_t(i)] = (unsigned char)(c.value >> (24 - 8 * i));
            } else {
                png_word_patch(bad, c.chunk, c.offset, c.value);
            }
            file_put(path, bad);
            Image image;
            EXPECT_EQ(image_load(path, &image), c.error) << c.what;
        }
    });
    EXPECT_EQ(printed, "");
}

// A chunk of that name and data, with its checksum.
Bytes png_chunk(const char *name, const Bytes &data) {
    ByteBuilder b(true);
    b.u32(uint32_t(data.size())).text(name).bytes(data);
    // b.b[4] is the chunk's name, so the checksum covers the name and data as PNG requires.
    return b.u32(uint32_t(png_crc(&b.b[4], data.size()))).b;
}

// A 1 x 1 grey file with these chunks before its image data.
Bytes png_carrying(const Bytes &chunks) {
    ByteBuilder b(true);
    b.text("\x89PNG\r\n\x1a\n");
    // Width 1, height 1, depth 8, colour type 0 (grey), then default compression, filter and no
    // interlace.
    b.bytes(png_chunk("IHDR", ByteBuilder(true).u32(1).u32(1).u8(8).u8(0).u8(0).u8(0).u8(0).b));
    b.bytes(chunks);
    // Filter byte 0 (none), then the single grey sample 0x80.
    Bytes row = {0, 0x80};
    Bytes idat(compressBound(uLong(row.size())));
    uLongf length = uLongf(idat.size());
    // compressBound makes the buffer large enough for any result; it is then cut to the compressed
    // length.
    compress(idat.data(), &length, row.data(), uLong(row.size()));
    idat.resize(length);
    return b.bytes(png_chunk("IDAT", idat)).bytes(png_chunk("IEND", {})).b;
}

// A compressed text or profile chunk: the keyword, then head (the bytes between its NUL and
// the stream: zTXt and iCCP the method, iTXt the flag, method and two empty texts), then
// body deflated.
Bytes png_inflating(const char *name, const char *key, const Bytes &head, const Bytes &body) {
    Bytes z(compressBound(uLong(body.size())));
    uLongf length = uLongf(z.size());
    // Level 9, so large runs of one byte stay small in the file while inflating to their full
    // size.
    compress2(z.data(), &length, body.data(), uLong(body.size()), 9);
    z.resize(length);
    // The keyword, its NUL, the head bytes, then the deflated body.
    return png_chunk(name, ByteBuilder(true).text(key).u8(0).bytes(head).bytes(z).b);
}

// A grey colour profile of size bytes: a header a reader accepts, no tags.
Bytes icc_profile(uint32_t size) {
    ByteBuilder b(true);
    // Size, a zero CMM field and the version, then class, colour space and connection space, then
    // zeros up to the signature at byte 36.
    b.u32(size).u32(0).u32(0x02100000).text("mntrGRAYXYZ ").zeros(12).text("acsp").zeros(24);
    // Intent at byte 64, the D50 white point as 16.16 fixed-point values, and a tag count of 0 at
    // byte 128.
    b.u32(0).u32(63190).u32(65536).u32(54061).zeros(48).u32(0); // intent, D50, tag count
    // Pads to the requested size, which must be at least the 132 header bytes written.
    return b.zeros(size - b.b.size()).b;
}

// Compressed texts and profiles inflate to what a real file carries at most, each and all
// together: one beyond is dropped and the image reads, in little time and memory; what real
// files hold stays.
TEST(VyPng, InflatedChunksKeepToTheirLimits) {
    const Bytes mb60(60 << 20, 'a'), mb2(2 << 20, 'a'), kb300(300000, 'a'), kb1(1000, 'a');
    // A compression method of 0 for zTXt and iCCP; for iTXt the compressed flag 1, method 0 and
    // the NULs of the empty language and translated keyword.
    const Bytes deflate = {0}, deflated_itxt = {1, 0, 0, 0};
    Bytes many, real = png_inflating("iCCP", "ICC", deflate, icc_profile(4 << 20));
    // Thirty 2 MB texts, 60 MB in all, so only the total limit is exceeded, not the limit on each.
    for (int i = 0; i < 30; ++i)
        many = ByteBuilder()
                   .bytes(many)
                   .bytes(png_inflating("zTXt", ("M" + std::to_string(i)).c_str(), deflate, mb2))
                   .b;
    // A 4 MB profile, a 300 kB text, fifty 1 kB texts and a plain 1 MB text, together below the
    // limits.
    real = ByteBuilder().bytes(real).bytes(png_inflating("zTXt", "Long", deflate, kb300)).b;
    for (int i = 0; i < 50; ++i)
        real = ByteBuilder()
                   .bytes(real)
                   .bytes(png_inflating("zTXt", ("K" + std::to_string(i)).c_str(), deflate, kb1))
                   .b;
    real = ByteBuilder()
               .bytes(real)
               .bytes(png_chunk("tEXt", ByteBuilder().text("Big").u8(0).bytes(Bytes(1 << 20, 'b')).b))
               .b;
    struct Case {
        const char *what;
        Bytes chunks;
        std::vector<std::pair<const char *, int>> counts; // of attributes, -1 absent
    };
    const Case cases[] = {
        {"a text of 60 MB", png_inflating("zTXt", "Comment", deflate, mb60), {{"Comment", -1}}},
        {"an international text of 60 MB", png_inflating("iTXt", "Note", deflated_itxt, mb60),
         {{"Note", -1}}},
        {"a profile of 60 MB", png_inflating("iCCP", "ICC", deflate, icc_profile(60 << 20)),
         {{"ICCProfile", -1}}},
        {"30 texts of 2 MB", many, {{"M6", (2 << 20) + 1}, {"M7", -1}, {"M29", -1}}},
        {"what real files carry",
         real,
         {{"ICCProfile", 4 << 20}, {"Long", 300001}, {"K49", 1001}, {"Big", (1 << 20) + 1}}},
    };
    std::string path = temp_path("inflating.png");
    for (const Case &c : cases) {
        file_put(path, png_carrying(c.chunks));
        Image image;
        // The load's result, time and memory are measured in one call.
        LoadCost cost = load_cost(path, &image);
        EXPECT_EQ(cost.result, VY_ERR_NONE) << c.what;
        EXPECT_LT(cost.seconds, 1.0) << c.what;
        // 64 << 10 kilobytes is 64 MB, less than a 60 MB chunk inflated beside its compressed
        // form.
        EXPECT_LT(cost.kb, 64 << 10) << c.what;
        Reader r(path);
        ASSERT_EQ(r.read(0, &image), VY_ERR_NONE) << c.what;
        // A text's count includes its NUL: 300000 characters give 300001.
        for (const auto &[name, count] : c.counts)
            EXPECT_EQ(r.attr_count(name), count) << c.what << ": " << name;
    }
}

TEST(VyPng, AbortAndSecondLook) {
    std::string path = temp_path("abort.png");
    Image image = image_pattern(8, 8, VY_RGB | VY_PACKED);
    {
        // With 3 given, the watch makes the save stop with VY_ERR_ABORTED; the message shows the
        // save reported progress.
        ProgressWatch watch(3);
        EXPECT_EQ(image_save(path, "PNG", image), VY_ERR_ABORTED);
        EXPECT_EQ(watch.message, "Writing PNG...");
    }
    // After an aborted save the same path still takes a full save.
    ASSERT_EQ(image_save(path, "PNG", image), VY_ERR_NONE);
    {
        ProgressWatch watch(3);
        Image read;
        EXPECT_EQ(image_load(path, &read), VY_ERR_ABORTED);
    }
    // The header read again, as a player of one-image files does, reads the file anew.
    Reader r(path);
    Image read;
    ASSERT_EQ(r.read(0, &read, VY_PACKED), VY_ERR_NONE);
    // Reading image 0 a second time through the same Reader succeeds and gives the same pixels.
    ASSERT_EQ(r.read(0, &read, VY_PACKED), VY_ERR_NONE);
    EXPECT_EQ(read.data, image.data);
}

// The compression level reaches zlib: level 1 makes a larger file than level 9 of the same
// pixels, and both read back as written.
TEST(VyPng, ZipQualityIsTheDeflateLevel) {
    // Smooth shading with a little noise, as a camera frame.
    Image image = image_make(128, 96, VY_RGB | VY_PACKED);
    uint32_t seed = 1;
    for (unsigned char &v : image.data) {
        // One linear congruential step; the top two bits of the seed add noise of 0 to 3.
        seed = seed * 1664525u + 1013904223u;
        // Offset % 384 / 4 rises 0 to 95 along each 384-byte row (128 pixels of 3 bytes), so
        // values stay from 128 to 226.
        v = (unsigned char)(128 + (&v - image.data.data()) % 384 / 4 + (seed >> 30));
    }
    Bytes sizes[2];
    const int32_t levels[2] = {1, 9};
    for (int i = 0; i < 2; ++i) {
        std::string path = temp_path("level" + std::to_string(levels[i]) + ".png");
        {
            Writer w(path, "PNG");
            // Level 1 for the first file, 9 for the second.
            vy_file_attr_set(w.file, "ZIPQuality", VY_INT, 1, &levels[i]);
            ASSERT_EQ(w.write(image), VY_ERR_NONE);
        }
        sizes[i] = file_get(path);
        Image read;
        ASSERT_EQ(image_load(path, &read, 0, VY_PACKED), VY_ERR_NONE);
        EXPECT_EQ(read.data, image.data) << "level " << levels[i];
    }
    // The faster level must give the larger file for the same pixels.
    EXPECT_GT(sizes[0].size(), sizes[1].size());
}

// The fuzz corpus seed: 16-bit RGBA, interlaced, with texts and a resolution.
TEST(VyPng, SeedFixtureReads) {
    std::string path = fixture_path("seed_adam7.png");
    Reader r(path);
    Image image;
    // Read with the last argument 1, so the 16-bit samples come out as bytes, the form compared
    // with the imaging library's.
    ASSERT_EQ(r.read(0, &image, -1, 1), VY_ERR_NONE);
    EXPECT_EQ(r.text("Description"), "seed");
    int w, h;
    Bytes rgb;
    // Only RGB is asked of the imaging library; alpha is not compared.
    ASSERT_TRUE(pil_decode(path, &w, &h, &rgb));
    EXPECT_EQ(image_rgb(image), rgb);
}

} // namespace
