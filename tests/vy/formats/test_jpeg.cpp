// JPEG: written files against djpeg's decoding of them, cjpeg's files against djpeg's
// pixels, the header fields, comment and EXIF block both ways (exiftool reads what was
// written), EXIF rationals, broken files, all without a word on standard error.
#include <gtest/gtest.h>

#include <cstdio>

#include <jpeglib.h>

#include <cmath>
#include <set>

#include "tests/vy/formats/lib_test.h"
#include "vy/formats/vy_exif.h"

namespace {

// Colour pixels change slowly, as photographs do, so that the lossy coding stays close.
Image smooth_image(int width, int height, VyColorMode mode) {
    Image image = image_make(width, height, mode);
    // The sample is 40 + 3x + 2y + 30c, cast to unsigned char, so it wraps modulo 256 once the sum
    // passes 255. For a 19 x 13 RGB image the largest sample is 40 + 54 + 24 + 60 = 178, which
    // does not wrap, but a 512 x 512 grey image wraps many times across a row.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < image.depth(); ++c)
                image.at(x, y, c) = (unsigned char)(40 + x * 3 + y * 2 + c * 30);
    return image;
}

// The toolkit's bitmap reading of a file as RGB, top line first.
Bytes toolkit_rgb(const std::string &path) {
    Image image;
    Reader r(path);
    // A failed read gives an empty buffer rather than an error code, so callers see the failure as
    // a size mismatch in the comparison.
    if (r.read(0, &image, -1, 1) != VY_ERR_NONE) return {};
    return image_rgb(image);
}

Bytes djpeg_rgb(const std::string &path) {
    int w, h;
    Bytes rgb;
    // The width and height from djpeg's PNM output are dropped. An empty result means djpeg
    // failed, and callers check for that before comparing.
    return peer_decode("djpeg -pnm " + path, &w, &h, &rgb) ? rgb : Bytes();
}

std::string exiftool(const std::string &args, const std::string &path) {
    std::string out = temp_path("exiftool.txt");
    // With -s -s -s exiftool prints only each tag's value, one per line, so the expected strings
    // are values joined by line feeds. Output goes through a temporary file because shell returns
    // only the exit status.
    shell("exiftool -s -s -s " + args + " " + path + " > " + out);
    Bytes text = file_get(out);
    return std::string(text.begin(), text.end());
}

std::set<std::string> attr_names(const Reader &r) {
    int count = 0;
    // Two calls: the first, with no array, only reports how many names there are; the second fills
    // an array of that size. The names are copied into strings before the reader goes away.
    vy_file_attr_list(r.file, nullptr, &count);
    std::vector<const char *> names(static_cast<size_t>(count));
    vy_file_attr_list(r.file, names.data(), &count);
    return std::set<std::string>(names.begin(), names.end());
}

TEST(VyJpeg, WrittenFilesDecodeAlikeWithDjpeg) {
    struct Case {
        VyColorMode mode;
        VyColorMode read_mode; // of the file
        int tolerance;         // the toolkit's Y'CbCr to RGB against libjpeg's
    };
    // A JPEG file holds only grey, YCbCr or CMYK here, so binary reads back as grey and RGB reads
    // back as YCbCr. Grey has a tolerance of 0 because no colour conversion stands between the
    // toolkit and djpeg.
    const Case cases[] = {
        {VY_GRAY, VY_GRAY, 0},
        {VY_BINARY, VY_GRAY, 0},
        {VY_RGB | VY_PACKED, VY_YCBCR | VY_PACKED, 2},
        {VY_RGB, VY_YCBCR | VY_PACKED, 2},
        {VY_RGB | VY_ALPHA | VY_PACKED | VY_TOPDOWN, VY_YCBCR | VY_PACKED, 2},
        {VY_YCBCR | VY_PACKED, VY_YCBCR | VY_PACKED, 2},
    };
    std::string path = temp_path("written.jpg");
    std::string printed = stderr_of([&] {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode);
            // 19 x 13 is not a multiple of the 8 x 8 block, so the encoder must pad partial blocks
            // on the right and bottom.
            Image image = smooth_image(19, 13, c.mode);
            // Binary pixels are written as 0 and 255 (in whole blocks, which code exactly).
            if (vy_color_space(c.mode) == VY_BINARY)
                for (int y = 0; y < 13; ++y)
                    for (int x = 0; x < 19; ++x) image.at(x, y) = x >= 8;
            ASSERT_EQ(image_save(path, "JPEG", image), VY_ERR_NONE);
            Reader r(path);
            Image read;
            ASSERT_EQ(r.read(0, &read), VY_ERR_NONE);
            // Whatever the written row order, the file is read top line first.
            EXPECT_EQ(read.mode, c.read_mode | VY_TOPDOWN);
            Bytes ours = toolkit_rgb(path), theirs = djpeg_rgb(path);
            ASSERT_FALSE(theirs.empty());
            EXPECT_LE(max_difference(ours, theirs), c.tolerance);
            // The lossy coding is allowed 8 levels against the source image itself. YCbCr sources
            // are left out of that check.
            if (vy_color_space(c.mode) != VY_YCBCR) {
                EXPECT_LE(max_difference(ours, image_rgb(image)), 8);
            }
        }
        // CMYK goes through as it is.
        Image cmyk = smooth_image(16, 16, VY_CMYK | VY_PACKED);
        ASSERT_EQ(image_save(path, "JPEG", cmyk), VY_ERR_NONE);
        Image read;
        // CMYK is loaded packed and compared on the raw samples, because no RGB conversion is
        // involved.
        ASSERT_EQ(image_load(path, &read, 0, VY_PACKED), VY_ERR_NONE);
        EXPECT_LE(max_difference(read.data, cmyk.data), 8);
    });
    // Nothing at all may reach standard error during the writes and reads, so libjpeg's warnings
    // must not be printed.
    EXPECT_EQ(printed, "");
}

TEST(VyJpeg, CjpegFilesReadToDjpegPixels) {
    struct Case {
        const char *switches;
        VyColorMode mode;
        bool progressive;
        int tolerance;
    };
    // -rgb stores the RGB components unconverted, so the file reads as RGB with no tolerance.
    // -restart 1 puts restart markers after every MCU row, and -sample 1x1 leaves the chroma at
    // full size.
    const Case cases[] = {
        {"-baseline", VY_YCBCR | VY_PACKED, false, 2},
        {"-progressive", VY_YCBCR | VY_PACKED, true, 2},
        {"-grayscale", VY_GRAY, false, 0},
        {"-arithmetic", VY_YCBCR | VY_PACKED, false, 2},
        {"-rgb -optimize", VY_RGB | VY_PACKED, false, 0},
        {"-restart 1 -sample 1x1", VY_YCBCR | VY_PACKED, false, 2},
    };
    std::string source = temp_path("source.ppm"), path = temp_path("cjpeg.jpg");
    // A single 45 x 31 source gives edge blocks in both directions for every set of switches.
    netpbm_put(source, image_pattern(45, 31, VY_RGB | VY_PACKED));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.switches);
        ASSERT_EQ(shell(std::string("cjpeg ") + c.switches + " -outfile " + path + " " + source),
                  0);
        Reader r(path);
        Image read;
        ASSERT_EQ(r.read(0, &read), VY_ERR_NONE);
        EXPECT_EQ(read.mode, c.mode | VY_TOPDOWN);
        // Interlaced is present only for progressive files, not set to 0 for the others.
        EXPECT_EQ(r.has("Interlaced"), c.progressive);
        EXPECT_EQ(r.text("ResolutionUnit"), ""); // cjpeg leaves the density unit 0
        Bytes theirs = djpeg_rgb(path);
        ASSERT_FALSE(theirs.empty());
        EXPECT_LE(max_difference(toolkit_rgb(path), theirs), c.tolerance);
    }
}

TEST(VyJpeg, HeaderFieldsAndComment) {
    std::string path = temp_path("fields.jpg");
    Image image = smooth_image(24, 16, VY_RGB | VY_PACKED);
    {
        Writer w(path, "JPEG");
        w.text("ResolutionUnit", "DPI");
        w.real("XResolution", 72);
        // The JFIF density field holds whole numbers, so exiftool reads 96 from it (checked
        // below), while the EXIF rational keeps 96.7.
        w.real("YResolution", 96.7f);
        w.text("Description", "hello");
        int quality = 75, progressive = 1;
        vy_file_attr_set(w.file, "JPEGQuality", VY_INT, 1, &quality);
        vy_file_attr_set(w.file, "Interlaced", VY_INT, 1, &progressive);
        ASSERT_EQ(w.write(image), VY_ERR_NONE);
    }
    // The comment marker is written from Description.
    EXPECT_EQ(exiftool("-Comment", path), "hello\n");
    EXPECT_EQ(exiftool("-JFIF:XResolution -JFIF:YResolution -JFIF:ResolutionUnit", path),
              "72\n96\ninches\n");
    EXPECT_NE(exiftool("-EncodingProcess", path).find("Progressive"), std::string::npos);
    Reader r(path);
    Image read;
    ASSERT_EQ(r.read(0, &read), VY_ERR_NONE);
    EXPECT_EQ(r.text("Description"), "hello");
    // The count is the five letters of "hello" plus a terminating zero.
    EXPECT_EQ(r.attr_count("Description"), 6);
    EXPECT_EQ(r.text("ResolutionUnit"), "DPI");
    // The resolutions are EXIF tags too, and those values replace the JFIF ones.
    EXPECT_EQ(r.number("XResolution"), 72);
    EXPECT_FLOAT_EQ(r.number("YResolution"), 96.7f);
    EXPECT_EQ(r.number("Interlaced"), 1);
    // A comment put in by another program; centimetres.
    {
        Writer w(path, "JPEG");
        w.text("ResolutionUnit", "DPC");
        w.real("XResolution", 1e9f); // beyond the field: the largest density
        w.real("YResolution", 20);
        ASSERT_EQ(w.write(image), VY_ERR_NONE);
    }
    std::string commented = temp_path("commented.jpg");
    // wrjpgcom adds a comment marker to a file whose writer set no Description. The count of 6
    // below is therefore "five!" plus its terminating zero.
    ASSERT_EQ(shell("wrjpgcom -comment 'five!' " + path + " > " + commented), 0);
    Reader c(commented);
    ASSERT_EQ(c.read(0, &read), VY_ERR_NONE);
    EXPECT_EQ(c.attr_count("Description"), 6);
    EXPECT_EQ(c.text("ResolutionUnit"), "DPC");
    // The density field is 16 bits wide, so 1e9 is written as 65535, with the unit in centimetres.
    EXPECT_EQ(exiftool("-JFIF:XResolution -JFIF:ResolutionUnit", commented), "65535\ncm\n");
}

TEST(VyJpeg, ExifBothWays) {
    std::string path = temp_path("exif.jpg");
    Image image = smooth_image(16, 16, VY_GRAY);
    {
        Writer w(path, "JPEG");
        w.text("Make", "Mk"); // shorter than libexif's own default text
        w.text("Model", "A model name longer than the default of libexif");
        w.text("DateTime", "2024:01:02 03:04:05");
        w.text("ResolutionUnit", "DPC");
        w.real("XResolution", 118.5f);
        w.real("ExposureTime", 0.004f);
        w.real("ExposureBiasValue", -0.5f);
        w.real("FNumber", 2.8f);
        int32_t iso = 400, focal = 35;
        // ISOSpeedRatings is stored as a short and FocalLength as a rational, so both integer
        // paths are used.
        vy_file_attr_set(w.file, "ISOSpeedRatings", VY_INT, 1, &iso); // a short tag
        vy_file_attr_set(w.file, "FocalLength", VY_INT, 1, &focal);   // a rational tag
        w.ushort("Orientation", 6);
        // The 12 bytes are the 8-byte character-code prefix that EXIF requires on UserComment,
        // followed by the four letters that exiftool prints.
        vy_file_attr_set(w.file, "UserComment", VY_BYTE, 12, "ASCII\0\0\0note");
        w.real("Software", 1);          // a number for a text tag: not written
        w.text("ExposureProgram", "2"); // a text for a number tag: not written
        w.text("GPSLatitudeRef", "N");  // not a tag of these directories
        ASSERT_EQ(w.write(image), VY_ERR_NONE);
    }
    // -f prints "-" for each absent tag, which gives the last three lines for the tags that were
    // not written. Orientation# asks for the number rather than its description.
    std::string tags = exiftool("-f -Make -Model -ModifyDate -XResolution -ResolutionUnit "
                                "-ExposureTime -ExposureCompensation -FNumber -ISO "
                                "-FocalLength -Orientation# -UserComment -Software "
                                "-ExposureProgram -GPSLatitudeRef",
                                path);
    // 0.004 comes back as 1/250, -0.5 as -1/2, and the integer focal length as 35.0 mm.
    EXPECT_EQ(tags, "Mk\nA model name longer than the default of libexif\n2024:01:02 03:04:05\n"
                    "118.5\ncm\n1/250\n-1/2\n2.8\n400\n35.0 mm\n6\nnote\n-\n-\n-\n");
    Reader r(path);
    Image read;
    ASSERT_EQ(r.read(0, &read), VY_ERR_NONE);
    EXPECT_EQ(r.text("Make"), "Mk");
    EXPECT_EQ(r.text("DateTime"), "2024:01:02 03:04:05");
    EXPECT_EQ(r.text("ResolutionUnit"), "DPC");
    EXPECT_FLOAT_EQ(r.number("XResolution"), 118.5f);
    EXPECT_FLOAT_EQ(r.number("ExposureTime"), 0.004f);
    EXPECT_FLOAT_EQ(r.number("ExposureBiasValue"), -0.5f);
    EXPECT_EQ(r.number("ISOSpeedRatings"), 400);
    EXPECT_EQ(r.number("Orientation"), 6);
    // UserComment comes back as its 12 bytes, prefix included.
    EXPECT_EQ(r.attr_count("UserComment"), 12);
    // Only the tags the block holds: none made up by the library.
    {
        Writer w(path, "JPEG");
        w.text("Make", "Only");
        ASSERT_EQ(w.write(image), VY_ERR_NONE);
    }
    Reader only(path);
    ASSERT_EQ(only.read(0, &read), VY_ERR_NONE);
    EXPECT_EQ(attr_names(only), (std::set<std::string>{"Make"}));
    // A block written by exiftool.
    ASSERT_EQ(shell("exiftool -q -overwrite_original -Artist=Someone -Copyright=Free "
                    "-ExposureCompensation=-0.7 " +
                    path),
              0);
    // exiftool rewrites the EXIF block with its own layout. Make must survive next to the added
    // tags, and the negative bias goes in as a signed rational.
    Reader other(path);
    ASSERT_EQ(other.read(0, &read), VY_ERR_NONE);
    EXPECT_EQ(other.text("Make"), "Only");
    EXPECT_EQ(other.text("Artist"), "Someone");
    EXPECT_EQ(other.text("Copyright"), "Free");
    EXPECT_NEAR(other.number("ExposureBiasValue"), -0.7, 1e-6);
}

// The sign argument is 1 for unsigned rationals and -1 for signed ones. Exact short fractions come
// out reduced (0.25 as 1/4), while others come out over a power of two: 0.3f gives 322122560 /
// 2^30 and 2.5 gives 335544320 / 2^27. NaN and infinity both give 0/1.
TEST(VyJpeg, FloatsToRationals) {
    struct Case {
        float value;
        int sign;
        int64_t numerator;
        uint32_t denominator;
    };
    const Case cases[] = {
        {72, 1, 72, 1},
        {0.25f, 1, 1, 4},
        {0.5f, 1, 1, 2},
        {0.3f, 1, 322122560, 1073741824},
        {2.5f, 1, 335544320, 134217728},
        {-1.5f, 1, 0, 1}, // no negative unsigned rational
        {-3, -1, -3, 1},
        {-0.25f, -1, -1, 4},
        {-2.5f, -1, -335544320, 134217728},
        {5e9f, 1, 4294967295, 1}, // the largest numerator
        {NAN, -1, 0, 1},
        {INFINITY, 1, 0, 1},
    };
    for (const Case &c : cases) {
        int64_t numerator;
        uint32_t denominator;
        // The outputs are overwritten on every case, so no earlier value can leak into a later
        // check.
        vy_float_to_rational(c.value, &numerator, &denominator, c.sign);
        EXPECT_EQ(numerator, c.numerator) << c.value;
        EXPECT_EQ(denominator, c.denominator) << c.value;
    }
}

// A YCCK file made by libjpeg from samples as Adobe programs store them: inverted.
void ycck_write(const std::string &path, const Image &cmyk) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    std::FILE *out = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(cmyk.width);
    cinfo.image_height = JDIMENSION(cmyk.height);
    // The scanlines handed to libjpeg hold four components as CMYK.
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    // Asking for YCCK makes libjpeg convert each CMYK row to YCCK while compressing. It also
    // writes the Adobe marker that tells a reader how the components are stored.
    jpeg_set_colorspace(&cinfo, JCS_YCCK);
    // Quality 100 keeps the loss within the tolerance of 3 that the test allows.
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(size_t(cmyk.width) * 4);
    // Samples are read through a non-const alias because at is called on it; nothing is written to
    // the image.
    Image &image = const_cast<Image &>(cmyk);
    for (int y = 0; y < cmyk.height; ++y) {
        for (int x = 0; x < cmyk.width; ++x)
            for (int c = 0; c < 4; ++c) row[size_t(4 * x + c)] = 255 - image.at(x, y, c);
        // jpeg_write_scanlines takes an array of row pointers; here it is an array of one, so one
        // row goes in per call.
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    // Finishing writes the closing marker and flushes libjpeg's buffer, which must happen before
    // the file is closed.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

TEST(VyJpeg, AdobeYcckReadsAsCmyk) {
    std::string path = temp_path("ycck.jpg");
    Image cmyk = smooth_image(16, 8, VY_CMYK | VY_PACKED | VY_TOPDOWN);
    // The file is written with inverted samples. The reader must undo both the YCCK conversion and
    // the inversion to come within 3 of the source.
    ycck_write(path, cmyk);
    Image read;
    ASSERT_EQ(image_load(path, &read), VY_ERR_NONE);
    EXPECT_EQ(read.mode, VY_CMYK | VY_PACKED | VY_TOPDOWN);
    EXPECT_LE(max_difference(read.data, cmyk.data), 3);
}

TEST(VyJpeg, BrokenFilesAndRefusals) {
    std::string path = temp_path("broken.jpg");
    // A 64 x 64 image leaves enough entropy-coded data that half the file still holds rows.
    ASSERT_EQ(image_save(path, "JPEG", smooth_image(64, 64, VY_RGB | VY_PACKED)), VY_ERR_NONE);
    Bytes good = file_get(path);
    std::string printed = stderr_of([&] {
        file_put(path, Bytes());
        // An empty file fails at open with an access error, not a format error, because there is
        // no marker to judge by.
        EXPECT_EQ(format_open("JPEG", path), VY_ERR_ACCESS);
        file_put(path, std::string("\xFF\xD9 not a start"));
        // The first marker is an end of image rather than a start of image.
        EXPECT_EQ(format_open("JPEG", path), VY_ERR_FORMAT);
        EXPECT_EQ(format_open("JPEG", temp_path("missing.jpg")), VY_ERR_OPEN);
        Image image;
        // Cut in the middle: read as far as the data go.
        file_put(path, Bytes(good.begin(), good.begin() + long(good.size() / 2)));
        // A truncated file loads without error and keeps the width from its header.
        EXPECT_EQ(image_load(path, &image), VY_ERR_NONE);
        EXPECT_EQ(image.width, 64);
        // Only a start marker: no header.
        file_put(path, std::string("\xFF\xD8\xFF\xD9"));
        Reader r(path);
        EXPECT_EQ(r.error, VY_ERR_NONE);
        // Opening succeeds on the start marker alone, but reading finds no frame header and fails.
        EXPECT_EQ(r.read(0, &image), VY_ERR_ACCESS);
        // Damaged entropy-coded data still decodes to an image.
        Bytes bad = good;
        // Forty 0xFF bytes put false marker prefixes into the middle of the scan data.
        for (size_t i = bad.size() / 2; i < bad.size() / 2 + 40; ++i) bad[i] = 0xFF;
        file_put(path, bad);
        // Only running out of memory is ruled out; a decoding error or a damaged image are both
        // accepted.
        EXPECT_NE(image_load(path, &image), VY_ERR_MEMORY);
    });
    EXPECT_EQ(printed, "");
    // JPEG accepts no compression name, "JPEG" or an empty name. It refuses DEFLATE, and it
    // refuses palette, Lab and XYZ images and 16-bit samples with one common result.
    expect_write_checks("JPEG", {
                                    {nullptr, VY_RGB, VY_BYTE, 0},
                                    {"JPEG", VY_CMYK, VY_BYTE, 0},
                                    {"", VY_BINARY, VY_BYTE, 0},
                                    {"DEFLATE", VY_GRAY, VY_BYTE, VY_ERR_COMPRESSION},
                                    {nullptr, VY_MAP, VY_BYTE, 4},
                                    {nullptr, VY_LAB, VY_BYTE, 4},
                                    {nullptr, VY_XYZ, VY_BYTE, 4},
                                    {nullptr, VY_GRAY, VY_USHORT, 4},
                                });
}

TEST(VyJpeg, AbortAndSecondLook) {
    std::string path = temp_path("abort.jpg");
    Image image = smooth_image(16, 16, VY_GRAY);
    {
        ProgressWatch watch(3);
        // Under the watch, the save stops with VY_ERR_ABORTED and the progress message it reported
        // is recorded.
        EXPECT_EQ(image_save(path, "JPEG", image), VY_ERR_ABORTED);
        EXPECT_EQ(watch.message, "Writing JPEG...");
    }
    // A save without a watch overwrites the aborted file with a complete one for the reading
    // checks.
    ASSERT_EQ(image_save(path, "JPEG", image), VY_ERR_NONE);
    {
        ProgressWatch watch(3);
        Image read;
        EXPECT_EQ(image_load(path, &read), VY_ERR_ABORTED);
        EXPECT_EQ(watch.message, "Reading JPEG...");
    }
    Reader r(path);
    Image first, second;
    ASSERT_EQ(r.read(0, &first), VY_ERR_NONE);
    // A second read from the same reader must decode the same pixels, so reading can begin again
    // from the start.
    ASSERT_EQ(r.read(0, &second), VY_ERR_NONE);
    EXPECT_EQ(first.data, second.data);
}

// The fuzz corpus seed: progressive, with a comment and an EXIF block.
TEST(VyJpeg, SeedFixtureReads) {
    std::string path = fixture_path("seed_exif.jpg");
    Reader r(path);
    Image image;
    ASSERT_EQ(r.read(0, &image), VY_ERR_NONE);
    EXPECT_EQ(r.text("Make"), "Seed");
    EXPECT_EQ(r.text("Description"), "seed");
    EXPECT_EQ(r.number("Interlaced"), 1);
    // The fixture is progressive, so this compares the toolkit's progressive decoding with djpeg's
    // within 2 levels.
    EXPECT_LE(max_difference(toolkit_rgb(path), djpeg_rgb(path)), 2);
}

// A progressive header claiming a huge frame would make the decoder keep gigabytes of
// coefficients: it is refused instead.
TEST(VyJpeg, HugeProgressiveFrameRefused) {
    Bytes bytes = file_get(fixture_path("seed_exif.jpg"));
    // The search looks for the progressive frame marker FF C2. After it come a 2-byte length and a
    // 1-byte precision, then the height at offsets 5 and 6 and the width at 7 and 8.
    size_t at = 0;
    while (at + 9 < bytes.size() && !(bytes[at] == 0xFF && bytes[at + 1] == 0xC2)) ++at;
    // The marker must be found with all nine of its bytes inside the file before any of them are
    // changed.
    ASSERT_LT(at + 9, bytes.size());
    for (size_t i : {at + 5, at + 7}) bytes[i] = 0x75; // height and width 30000 (0x7530)
    for (size_t i : {at + 6, at + 8}) bytes[i] = 0x30;
    std::string path = temp_path("huge.jpg");
    file_put(path, bytes);
    Reader r(path);
    Image image;
    // The refusal is an access error made at read time, and it prints nothing.
    std::string printed = stderr_of([&] { EXPECT_EQ(r.read(0, &image), VY_ERR_ACCESS); });
    EXPECT_EQ(printed, "");
}

// A progressive grey file of 512 x 512 whose last scan is repeated until it has scans, with
// markers before its frame.
Bytes jpeg_scans_with(int scans, const Bytes &markers) {
    std::string path = temp_path("scans.jpg");
    {
        Writer w(path, "JPEG");
        int progressive = 1;
        vy_file_attr_set(w.file, "Interlaced", VY_INT, 1, &progressive);
        EXPECT_EQ(w.write(smooth_image(512, 512, VY_GRAY)), VY_ERR_NONE);
    }
    Bytes file = file_get(path);
    int count = 0;
    size_t last = 0;
    // The loop starts at 2 to skip the start marker. Byte stuffing keeps FF DA out of
    // entropy-coded data, so each match is a scan header; the last match found is kept.
    for (size_t i = 2; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA) ++count, last = i;
    // scan runs from the last scan header up to, but not including, the end marker. out begins
    // with the start marker alone.
    Bytes scan(file.begin() + long(last), file.end() - 2), out(file.begin(), file.begin() + 2);
    // The extra markers go right after the start marker, ahead of the frame header.
    out.insert(out.end(), markers.begin(), markers.end());
    out.insert(out.end(), file.begin() + 2, file.end() - 2);
    // The last scan is appended until the file holds scans in all. When the encoder already wrote
    // that many, nothing is added.
    for (; count < scans; ++count) out.insert(out.end(), scan.begin(), scan.end());
    // The end marker is put back after the repeated scans.
    return ByteBuilder().bytes(out).u8(0xFF).u8(0xD9).b;
}

// Markers of any number cost their bytes; a file of more scans than a real one has (each a
// pass over the image) is refused with libjpeg's error and a message that says so.
TEST(VyJpeg, RepeatedMarkersAndScans) {
    ByteBuilder comments(true), blocks(true);
    // A comment's length counts its own two bytes, so 7 covers "first" and 2 is an empty comment.
    comments.u8(0xFF).u8(0xFE).u16(7).text("first");
    for (int i = 0; i < 60000; ++i) comments.u8(0xFF).u8(0xFE).u16(2);
    comments.u8(0xFF).u8(0xFE).u16(6).text("last");
    // APP1 blocks of length 2 carry no data, so none of them holds an EXIF block.
    for (int i = 0; i < 60000; ++i) blocks.u8(0xFF).u8(0xE1).u16(2);
    struct Case {
        const char *what;
        Bytes file;
        VyError result;
        const char *description; // nullptr: none
    };
    const Case cases[] = {
        {"60,000 empty comments between two", jpeg_scans_with(6, comments.b), VY_ERR_NONE, "last"},
        {"60,000 empty APP1 blocks", jpeg_scans_with(6, blocks.b), VY_ERR_NONE, nullptr},
        {"100 scans", jpeg_scans_with(100, {}), VY_ERR_NONE, nullptr},
        {"101 scans", jpeg_scans_with(101, {}), VY_ERR_ACCESS, nullptr},
        {"1650 scans", jpeg_scans_with(1650, {}), VY_ERR_ACCESS, nullptr},
    };
    std::string path = temp_path("repeated.jpg");
    for (const Case &c : cases) {
        file_put(path, c.file);
        Image image;
        LoadCost cost = load_cost(path, &image);
        EXPECT_EQ(cost.result, c.result) << c.what;
        // Neither tens of thousands of markers nor a refused file may take as long as a second.
        EXPECT_LT(cost.seconds, 1.0) << c.what;
        Reader r(path);
        std::string printed = stderr_of([&] { EXPECT_EQ(r.read(0, &image), c.result); });
        EXPECT_EQ(printed, "") << c.what;
        if (c.result != VY_ERR_NONE) {
            // The native handle is libjpeg's decompressor, which still holds the error that ended
            // the read. format_message turns that error into text.
            auto *d = static_cast<j_decompress_ptr>(vy_file_native_handle(r.file));
            char message[JMSG_LENGTH_MAX];
            (*d->err->format_message)(reinterpret_cast<j_common_ptr>(d), message);
            EXPECT_STREQ(message, "File has more than 100 scans") << c.what;
        }
        if (c.description) EXPECT_EQ(r.text("Description"), c.description) << c.what;
        else EXPECT_FALSE(r.has("Description")) << c.what;
    }
}

} // namespace
