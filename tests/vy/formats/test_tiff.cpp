// TIFF: every mode and compression written (tiffinfo and tiffcmp check them) and read back,
// files made by tiffcp in strips, tiles, separate planes and several pages against
// tiff2rgba or the Python imaging library, a chain of pages read in turn and out of order,
// the sample formats and layouts read, the tags both ways, refusals and broken files, all
// without a word on standard error.
#include <gtest/gtest.h>

#include <tiffio.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "tests/support/file_size_limit.h"
#include "tests/vy/formats/lib_test.h"
#include "vy/vy_stream.h"

namespace {

// The program's Windows file stream creates files for reading and writing, which libtiff
// needs to link the directories of a file of several pages; the stdio stream of this build
// creates them write-only. Files of several pages are written through this stand-in, which
// also counts the bytes read through it.
class ReadWriteStream : public VyByteStream {
  public:
    // Closing in the destructor flushes and releases the file even when the owner never calls
    // close.
    ~ReadWriteStream() override { close(); }
    // Every byte fread returns is added to the shared bytes_read, short reads included. done also
    // flags a short read as an error.
    int read(void *buffer, int count) override {
        size_t n = std::fread(buffer, 1, size_t(count), file);
        bytes_read += int64_t(n);
        return done(n, count);
    }
    // A short fwrite is flagged as an error by done, and the count actually written is returned.
    int write(const void *buffer, int count) override {
        return done(std::fwrite(buffer, 1, size_t(count), file), count);
    }
    // Opens for reading only; a failed fopen leaves file null, which failed() then reports.
    void open_read(const void *name) override {
        file = std::fopen(static_cast<const char *>(name), "rb");
    }
    void create_write(const void *name) override {
        // "w+b" creates or empties the file and opens it for both writing and reading back through
        // the same handle.
        file = std::fopen(static_cast<const char *>(name), "w+b");
        is_new = 1;
    }
    void close() override {
        if (file) std::fclose(file);
        file = nullptr;
    }
    // The length comes from seeking to the end and back, so the current position is left as it
    // was.
    int size() override {
        long here = std::ftell(file);
        std::fseek(file, 0, SEEK_END);
        long end = std::ftell(file);
        std::fseek(file, here, SEEK_SET);
        return int(end);
    }
    // Reports failure when no file is open or when the latest read, write, seek or flush set the
    // flag. Each of those calls overwrites the flag.
    int failed() override { return !file || error; }
    int seek_set(int offset) override { return seek(offset, SEEK_SET); }
    int seek_cur(int offset) override { return seek(offset, SEEK_CUR); }
    int seek_end(int offset) override { return seek(offset, SEEK_END); }
    int tell() override { return int(std::ftell(file)); }
    int at_end() override { return std::feof(file) != 0; }
    void flush() override { error = std::fflush(file) != 0; }
    // This stream offers no truncation: the call only sets the error flag.
    void truncate(int) override { error = 1; }

  private:
    // Sets the flag when fewer than count bytes moved, and returns the number that did.
    int done(size_t n, int count) {
        error = int(n) < count;
        return int(n);
    }
    // Returns -1 and sets the flag when fseek fails, else returns 0.
    int seek(int offset, int origin) {
        error = std::fseek(file, offset, origin) != 0;
        return error ? -1 : 0;
    }
    std::FILE *file = nullptr;
    int error = 0;

  public:
    // One counter shared by every instance for the whole run. It is never reset, so tests read it
    // before and after a step and take the difference.
    static inline int64_t bytes_read = 0;
};

// The factory handed to vy_stream_module_add; each call makes a new stream with no file open yet.
VyByteStream *read_write_stream_make() {
    return new ReadWriteStream();
}

struct ReadWriteFiles {
    ReadWriteFiles() {
        // The static local's initialiser runs once per process, so the module is registered only
        // once however many of these objects are made. Constructing one selects it, and it must
        // exist before the Writer or Reader that should use it.
        static int index = vy_stream_module_add(read_write_stream_make);
        previous = vy_stream_module_select(index);
    }
    // Restores whichever module was selected before, so later tests go back to the build's own
    // stream.
    ~ReadWriteFiles() { vy_stream_module_select(previous); }
    int previous;
};

// A TIFF made by libtiff itself: one strip of rows as stored (planes one after the other).
struct TiffFixture {
    // One row and one column unless a case says otherwise. The height also becomes the rows per
    // strip, so each plane is written as one strip.
    uint32_t width = 1, height = 1;
    uint16_t bits = 8, samples = 1, photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE;
    // Samples exactly as stored: interleaved for contiguous files, whole planes one after another
    // for separate ones.
    Bytes data;
    // Optional. It is called after the fixed tags and before any strip is written, so the fields
    // it sets go into the same directory.
    std::function<void(TIFF *)> tags;
};

void tiff_fixture_write(const std::string &path, const TiffFixture &f) {
    TIFF *tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, f.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, f.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, f.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, f.samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, f.photometric);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, f.format);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, f.planar);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, f.compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, f.height);
    if (f.tags) f.tags(tif);
    // A separate-plane file gets one strip per sample, so 6 bytes over 3 samples are three strips
    // of 2. A contiguous file is a single strip of all the data.
    tmsize_t plane = tmsize_t(f.data.size()) / (f.planar == PLANARCONFIG_CONTIG ? 1 : f.samples);
    for (tmsize_t at = 0, strip = 0; at < tmsize_t(f.data.size()); at += plane, ++strip)
        TIFFWriteEncodedStrip(tif, uint32_t(strip), const_cast<unsigned char *>(f.data.data()) + at,
                              plane);
    TIFFClose(tif);
}

template <class T>
Bytes bytes_of(std::initializer_list<T> values) {
    // Copies the values' bytes in the machine's byte order, sizeof(T) bytes each: three int16_t
    // give 6 bytes.
    Bytes b(values.size() * sizeof(T));
    std::memcpy(b.data(), std::data(values), b.size());
    return b;
}

std::string command_output(const std::string &command) {
    std::string out = temp_path("command.txt");
    // The old output is removed first, so a command that writes nothing cannot leave an earlier
    // command's text to be read.
    std::remove(out.c_str());
    int status = shell(command + " > " + out);
    Bytes text = file_get(out);
    // Any non-zero exit status gives "FAILED" in place of the output.
    return status == 0 ? std::string(text.begin(), text.end()) : "FAILED";
}

// The same pixels in an uncompressed copy made by tiffcp: tiffcmp compares only files of
// one compression.
bool tiffcmp_agrees(const std::string &path, const std::string &reference) {
    // Both files are recopied uncompressed at one row per strip, so tiffcmp meets the same layout
    // on both sides and prints nothing when the pixels agree.
    std::string a = temp_path("tiffcp_a.tif"), b = temp_path("tiffcp_b.tif");
    return shell("tiffcp -c none -r 1 " + path + " " + a) == 0 &&
           shell("tiffcp -c none -r 1 " + reference + " " + b) == 0 &&
           command_output("tiffcmp " + a + " " + b) == "";
}

// The first image decoded by tiff2rgba (libtiff's RGBA interface) as RGB, top line first.
Bytes tiff2rgba_rgb(const std::string &path) {
    std::string out = temp_path("rgba.tif");
    // Any failure gives an empty vector, which never equals pixels the toolkit read.
    if (shell("tiff2rgba -c none " + path + " " + out) != 0) return {};
    Image rgba;
    if (image_load(out, &rgba, 0, VY_PACKED | VY_TOPDOWN) != VY_ERR_NONE) return {};
    return image_rgb(rgba);
}

Bytes toolkit_rgb(const std::string &path, int index = 0) {
    Image image;
    Reader r(path);
    // Reads the given page with flags -1; a failed read gives an empty vector.
    if (r.read(index, &image, -1, 1) != VY_ERR_NONE) return {};
    return image_rgb(image);
}

Bytes pil_rgb(const std::string &path, int index = 0) {
    int w, h;
    Bytes rgb;
    return pil_decode(path, &w, &h, &rgb, nullptr, index) ? rgb : Bytes();
}

void set_floats(Image &image, const std::function<float(size_t)> &value) {
    // The number of floats is the byte size over 4. memcpy places each value into the byte vector
    // without a float pointer into it, and for complex samples each half gets a value of its own.
    size_t n = image.data.size() / sizeof(float);
    for (size_t i = 0; i < n; ++i) {
        float v = value(i);
        std::memcpy(&image.data[i * sizeof v], &v, sizeof v);
    }
}

TEST(VyTiff, WrittenFilesPassPeersAndReadBack) {
    struct Case {
        VyColorMode mode;
        VyDataType type;
        const char *compression; // null: the default
        const char *stored;      // the compression name read back
    };
    // A null compression takes the writer's default, which comes back as CCITTRLE, RLE, LZW or
    // NONE depending on mode and type. ADOBEDEFLATE is reported back cut to ADOBEDEFLAT.
    const Case cases[] = {
        {VY_BINARY, VY_BYTE, nullptr, "CCITTRLE"},
        {VY_BINARY, VY_BYTE, "CCITTFAX3", "CCITTFAX3"},
        {VY_BINARY, VY_BYTE, "CCITTFAX4", "CCITTFAX4"},
        {VY_BINARY | VY_TOPDOWN, VY_BYTE, "NONE", "NONE"},
        {VY_MAP, VY_BYTE, nullptr, "RLE"},
        {VY_GRAY, VY_BYTE, nullptr, "LZW"},
        {VY_GRAY, VY_BYTE, "DEFLATE", "DEFLATE"},
        {VY_GRAY, VY_BYTE, "ADOBEDEFLATE", "ADOBEDEFLAT"},
        {VY_GRAY, VY_USHORT, "RLE", "RLE"},
        {VY_GRAY, VY_INT, nullptr, "LZW"},
        {VY_GRAY, VY_FLOAT, nullptr, "NONE"},
        {VY_GRAY, VY_CFLOAT, "DEFLATE", "DEFLATE"},
        {VY_RGB | VY_PACKED, VY_BYTE, "PIXARLOG", "PIXARLOG"},
        {VY_RGB, VY_USHORT, "NONE", "NONE"},
        {VY_RGB | VY_ALPHA | VY_PACKED | VY_TOPDOWN, VY_BYTE, "LZW", "LZW"},
        {VY_GRAY | VY_ALPHA | VY_PACKED, VY_USHORT, "DEFLATE", "DEFLATE"},
        {VY_CMYK | VY_PACKED, VY_BYTE, nullptr, "LZW"},
        {VY_CMYK | VY_ALPHA | VY_PACKED, VY_BYTE, "RLE", "RLE"},
        {VY_LAB | VY_PACKED, VY_BYTE, nullptr, "LZW"},
        {VY_LAB | VY_PACKED, VY_USHORT, "NONE", "NONE"},
        {VY_YCBCR | VY_PACKED, VY_BYTE, "LZW", "LZW"},
    };
    std::string path = temp_path("written.tif"), reference = temp_path("reference.tif");
    // stderr_of runs the cases while catching what they write to standard error. A failing ASSERT
    // inside the lambda returns from the lambda, which skips the remaining cases.
    std::string printed = stderr_of([&] {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " type " << c.type << " "
                                            << (c.compression ? c.compression : "default"));
            Image image = image_pattern(21, 7, c.mode, c.type, 100);
            // Values i % 17 / 16 − 0.25 run from −0.25 to 0.75: i = 5 gives 0.0625 and i = 16
            // gives 0.75, so negative and fractional samples both appear.
            if (c.type == VY_FLOAT || c.type == VY_CFLOAT)
                set_floats(image, [](size_t i) { return float(i % 17) / 16 - 0.25f; });
            ASSERT_EQ(image_save(path, "TIFF", image, c.compression), VY_ERR_NONE);
            // An uncompressed copy of the same image, which tiffcmp_agrees compares against.
            ASSERT_EQ(image_save(reference, "TIFF", image, "NONE"), VY_ERR_NONE);
            Reader r(path);
            EXPECT_EQ(r.compression(), c.stored);
            Image read;
            ASSERT_EQ(r.read(0, &read, c.mode & ~0xFF), VY_ERR_NONE);
            EXPECT_EQ(read.data, image.data);
            std::string info = command_output("tiffinfo " + path);
            // "rror" matches both "Error" and "error" in tiffinfo's output.
            EXPECT_EQ(info.find("rror"), std::string::npos) << info;
            EXPECT_TRUE(tiffcmp_agrees(path, reference));
        }
    });
    EXPECT_EQ(printed, "");
    // The bitmap modes as other readers see them.
    for (VyColorMode mode : {int(VY_BINARY), int(VY_MAP), int(VY_GRAY), VY_RGB | VY_PACKED}) {
        // Saved with each mode's default compression, then decoded by the Python imaging library.
        Image image = image_pattern(13, 5, mode, VY_BYTE, 60);
        ASSERT_EQ(image_save(path, "TIFF", image), VY_ERR_NONE);
        EXPECT_EQ(pil_rgb(path), image_rgb(image)) << mode;
    }
}

TEST(VyTiff, LossyWritesAgreeWithLibtiffsReading) {
    std::string path = temp_path("lossy.tif");
    // A smooth gradient: channel c at (x, y) is 30 + 2x + 2y + 40c, from 30 up to 30 + 78 + 46 +
    // 80 = 234 at the last pixel's third channel.
    Image image = image_make(40, 24, VY_RGB | VY_PACKED);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c)
                image.at(x, y, c) = (unsigned char)(30 + 2 * x + 2 * y + 40 * c);
    // RGB as JPEG is stored Y'CbCr and read back as RGB through libtiff's conversion.
    ASSERT_EQ(image_save(path, "TIFF", image, "JPEG"), VY_ERR_NONE);
    // tiffinfo must show that the RGB image was stored as YCbCr.
    EXPECT_NE(command_output("tiffinfo " + path).find("YCbCr"), std::string::npos);
    Reader r(path);
    Image read;
    ASSERT_EQ(r.read(0, &read), VY_ERR_NONE);
    EXPECT_EQ(read.mode, VY_RGB | VY_PACKED | VY_TOPDOWN);
    EXPECT_EQ(r.number("Photometric"), PHOTOMETRIC_YCBCR);
    // The toolkit's RGB must equal tiff2rgba's decoding exactly, and stay within 10 of the source
    // image.
    EXPECT_EQ(image_rgb(read), tiff2rgba_rgb(path));
    EXPECT_LE(max_difference(image_rgb(read), image_rgb(image)), 10);
    // Y'CbCr pixels keep their full chroma, JPEG-coded or not.
    Image ycc = image_make(40, 24, VY_YCBCR | VY_PACKED);
    // Y runs 60 to 177 across the image, Cb 110 to 133 and Cr 140 down to 117 down it.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            ycc.at(x, y, 0) = (unsigned char)(60 + 3 * x);
            ycc.at(x, y, 1) = (unsigned char)(110 + y);
            ycc.at(x, y, 2) = (unsigned char)(140 - y);
        }
    for (const char *compression : {"JPEG", "LZW"}) {
        SCOPED_TRACE(compression);
        ASSERT_EQ(image_save(path, "TIFF", ycc, compression), VY_ERR_NONE);
        EXPECT_NE(command_output("tiffinfo " + path).find("YCbCr Subsampling: 1, 1"),
                  std::string::npos);
        // The toolkit, tiff2rgba and the Python imaging library must agree to within 3 on both
        // compressions.
        EXPECT_LE(max_difference(toolkit_rgb(path), tiff2rgba_rgb(path)), 3);
        EXPECT_LE(max_difference(pil_rgb(path), toolkit_rgb(path)), 3);
    }
    // LogLuv keeps the XYZ of greys to about 1%.
    for (const char *compression : {"SGILOG", "SGILOG24"}) {
        Image xyz = image_make(8, 4, VY_XYZ | VY_PACKED, VY_FLOAT);
        const float white[3] = {0.9505f, 1, 1.089f};
        // Each XYZ triple is the white scaled by 0.1 to 0.9 in steps of 0.1, chosen by i / 3 % 9.
        // Pixel 0 is 0.09505, 0.1, 0.1089.
        set_floats(xyz, [&](size_t i) { return white[i % 3] * (0.1f + float(i / 3 % 9) * 0.1f); });
        ASSERT_EQ(image_save(path, "TIFF", xyz, compression), VY_ERR_NONE);
        Image back;
        ASSERT_EQ(image_load(path, &back, 0, VY_PACKED), VY_ERR_NONE);
        ASSERT_EQ(back.data.size(), xyz.data.size());
        for (size_t i = 0; i < xyz.data.size() / 4; ++i) {
            float a, b;
            std::memcpy(&a, &xyz.data[4 * i], 4);
            std::memcpy(&b, &back.data[4 * i], 4);
            // Each 4-byte float read back must lie within 3% of the value written.
            EXPECT_NEAR(b, a, 0.03 * a) << compression << i;
        }
    }
}

TEST(VyTiff, TiffcpFilesReadToPeerPixels) {
    std::string colour = temp_path("colour.tif"), bilevel = temp_path("bilevel.tif");
    std::string path = temp_path("tiffcp.tif");
    ASSERT_EQ(image_save(colour, "TIFF", image_pattern(45, 40, VY_RGB | VY_PACKED), "NONE"),
              VY_ERR_NONE);
    ASSERT_EQ(image_save(bilevel, "TIFF", image_pattern(45, 40, VY_BINARY), "NONE"), VY_ERR_NONE);
    struct Case {
        const char *options;
        const std::string &source;
        const char *compression;
    };
    // tiffcp copies one of the two source files with each option set: strips, tiles, separate
    // planes and the fax codings. The reader must report the resulting compression name, and its
    // pixels must equal tiff2rgba's.
    const Case cases[] = {
        {"-c none", colour, "NONE"},           {"-c lzw", colour, "LZW"},
        {"-c lzw:2", colour, "LZW"},           {"-c zip", colour, "ADOBEDEFLAT"},
        {"-c packbits", colour, "RLE"},        {"-c jpeg", colour, "JPEG"},
        {"-c jpeg:r", colour, "JPEG"},         {"-s -r 7", colour, "NONE"},
        {"-t -w 16 -l 16", colour, "NONE"},    {"-t -w 32 -l 16 -c lzw", colour, "LZW"},
        {"-p separate -c lzw", colour, "LZW"}, {"-p separate -t -w 16 -l 16", colour, "NONE"},
        {"-c g3", bilevel, "CCITTFAX3"},       {"-c g3:2d", bilevel, "CCITTFAX3"},
        {"-c g4", bilevel, "CCITTFAX4"},       {"-t -w 16 -l 16 -c g4", bilevel, "CCITTFAX4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_EQ(shell(std::string("tiffcp ") + c.options + " " + c.source + " " + path), 0);
        Reader r(path);
        EXPECT_EQ(r.compression(), c.compression);
        Bytes ours = toolkit_rgb(path);
        ASSERT_FALSE(ours.empty());
        EXPECT_EQ(ours, tiff2rgba_rgb(path));
        // Only cases without jpeg in their options are also compared with the Python imaging
        // library.
        if (std::strstr(c.options, "jpeg") == nullptr) {
            EXPECT_EQ(ours, pil_rgb(path));
        }
    }
    // Several pages, each with its own attributes; read in any order.
    std::vector<std::string> pages;
    // The pages are 10 x 5, 11 x 6 and 12 x 7, the middle one grey. Only page 0 carries Author, so
    // an attribute of one page must not show up on another.
    for (int i = 0; i < 3; ++i) {
        pages.push_back(temp_path("page" + std::to_string(i) + ".tif"));
        Writer w(pages.back(), "TIFF");
        w.text("PageName", "page " + std::to_string(i));
        if (i == 0) w.text("Author", "first only");
        ASSERT_EQ(w.write(image_pattern(10 + i, 5 + i, i == 1 ? VY_GRAY : VY_RGB | VY_PACKED)),
                  VY_ERR_NONE);
    }
    // tiffcp joins the three files into one file of three directories.
    ASSERT_EQ(shell("tiffcp " + pages[0] + " " + pages[1] + " " + pages[2] + " " + path), 0);
    Reader r(path);
    ASSERT_EQ(r.count(), 3);
    Image image;
    // Read out of order: the last page first, then back to 0, then 1.
    for (int i : {2, 0, 1}) {
        ASSERT_EQ(r.read(i, &image), VY_ERR_NONE);
        EXPECT_EQ(image.width, 10 + i);
        EXPECT_EQ(r.text("PageName"), "page " + std::to_string(i));
        EXPECT_EQ(r.has("Author"), i == 0);
        EXPECT_EQ(toolkit_rgb(path, i), pil_rgb(path, i));
    }
    // Index 3 is past the last page and is refused as data.
    EXPECT_EQ(r.read(3, &image), VY_ERR_DATA);
}

TEST(VyTiff, PagesWrittenOneAfterAnother) {
    // Selected first, so the Writer's file is created through the read-write stream.
    ReadWriteFiles files;
    std::string path = temp_path("pages.tif");
    std::vector<Image> images;
    {
        Writer w(path, "TIFF");
        for (int i = 0; i < 3; ++i) {
            images.push_back(image_pattern(9 + i, 4 + i, VY_RGB | VY_PACKED | VY_TOPDOWN));
            // Set before each write, the text belongs to that page alone.
            w.text("DocumentName", "document " + std::to_string(i));
            ASSERT_EQ(w.write(images.back()), VY_ERR_NONE);
        }
        int count;
        // The page count is already 3 while the writer is still open.
        vy_file_info(w.file, nullptr, nullptr, &count);
        EXPECT_EQ(count, 3);
    }
    // grep -c counts tiffinfo's directory lines and prints the count with a newline.
    EXPECT_EQ(command_output("tiffinfo " + path + " | grep -c 'TIFF Directory'"), "3\n");
    Reader r(path);
    ASSERT_EQ(r.count(), 3);
    for (int i : {1, 2, 0}) {
        Image read;
        ASSERT_EQ(r.read(i, &read, VY_PACKED | VY_TOPDOWN), VY_ERR_NONE);
        EXPECT_EQ(read.data, images[size_t(i)].data);
        EXPECT_EQ(r.text("DocumentName"), "document " + std::to_string(i));
        EXPECT_EQ(pil_rgb(path, i), image_rgb(images[size_t(i)]));
    }
}

// A chain of 2 x 1 grey pages, page i holding the pixels i % 256 and i / 256 in a strip of
// its own; the damaged page lacks its height.
Bytes tiff_chain(int pages, int damaged) {
    // A little-endian file: "II", 42, then the first directory at offset 8.
    ByteBuilder b;
    b.text("II").u16(42).u32(8);
    for (int i = 0; i < pages; ++i) {
        // A whole directory is 2 + 8 × 12 + 4 = 102 bytes, so its strip starts at at + 102, right
        // after the next-directory link. The damaged page has one entry fewer, so its strip is 12
        // bytes earlier.
        const uint32_t at = uint32_t(b.b.size()), strip = at + 2 + 8 * 12 + 4;
        const bool whole = i != damaged;
        b.u16(whole ? 8 : 7);
        // A SHORT value fills the first two bytes of the 4-byte value field, and the other two are
        // zero.
        auto entry = [&b](unsigned tag, unsigned type, uint32_t value) {
            b.u16(tag).u16(type).u32(1);
            if (type == TIFF_SHORT)
                b.u16(value).u16(0);
            else
                b.u32(value);
        };
        entry(TIFFTAG_IMAGEWIDTH, TIFF_SHORT, 2);
        // Only the damaged page lacks IMAGELENGTH.
        if (whole) entry(TIFFTAG_IMAGELENGTH, TIFF_SHORT, 1);
        entry(TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 8);
        entry(TIFFTAG_COMPRESSION, TIFF_SHORT, COMPRESSION_NONE);
        entry(TIFFTAG_PHOTOMETRIC, TIFF_SHORT, PHOTOMETRIC_MINISBLACK);
        entry(TIFFTAG_STRIPOFFSETS, TIFF_LONG, whole ? strip : strip - 12);
        entry(TIFFTAG_ROWSPERSTRIP, TIFF_SHORT, 1);
        entry(TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, 2);
        // The next directory comes after this one's 4-byte link and 2 pixel bytes, so whole pages
        // lie 104 bytes apart. The last page links to 0.
        b.u32(i + 1 < pages ? uint32_t(b.b.size()) + 4 + 2 : 0);
        // Page i stores i's low byte and then its high byte: page 2500 is 0xC4, 0x09.
        b.u8(unsigned(i) & 0xFF).u8(unsigned(i) >> 8);
    }
    return b.b;
}

// Playback reads a header and then the pixels of each page in turn, and wraps to the first.
TEST(VyTiff, PagesReadInTurnOrNot) {
    ReadWriteFiles files;
    const int pages = 3000, damaged = 1000;
    std::string path = temp_path("chain.tif");
    const Bytes chain = tiff_chain(pages, damaged);
    file_put(path, chain);
    Reader r(path);
    ASSERT_EQ(r.count(), pages);
    // Returns the read error negated, or the page's two pixels rebuilt as a 16-bit number, so page
    // i gives back i.
    auto page_read = [&r](int index) {
        Image image;
        VyError result = r.read(index, &image);
        return result ? -int(result) : image.data[0] | image.data[1] << 8;
    };
    // Each directory is read once, not the chain from the first one for each.
    const int64_t opened = ReadWriteStream::bytes_read;
    // Pages are read in order, starting from the counter value taken just before.
    for (int i = 0; i < pages; ++i) {
        if (i == damaged) {
            // Again after the failure, too: no header is left behind by it.
            ASSERT_EQ(page_read(i), -VY_ERR_ACCESS);
            // Reading the damaged page a second time must give the same result.
            ASSERT_EQ(page_read(i), -VY_ERR_ACCESS);
        } else {
            ASSERT_EQ(page_read(i), i);
        }
    }
    // A pass over 3000 pages must read less than twice the file, about 312 KB. Walking the chain
    // from the first page for each page would read far more than that.
    EXPECT_LT(ReadWriteStream::bytes_read - opened, int64_t(2 * chain.size()));
    // The pass is followed by a jump back to the start.
    EXPECT_EQ(page_read(0), 0);
    EXPECT_EQ(page_read(1), 1);
    // The header again, and the pixels, without a walk along the chain.
    ASSERT_EQ(page_read(pages - 1), pages - 1);
    // Once vy_file_info_read has read the last page's header, reading its pixels must cost fewer
    // than 1000 bytes.
    const int64_t last = ReadWriteStream::bytes_read;
    ASSERT_EQ(vy_file_info_read(r.file, pages - 1, nullptr, nullptr, nullptr, nullptr),
              VY_ERR_NONE);
    EXPECT_EQ(page_read(pages - 1), pages - 1);
    EXPECT_LT(ReadWriteStream::bytes_read - last, 1000);
    // Jumps forward and back, on both sides of the damaged page, with page 0 read twice.
    for (int i : {17, 2500, 16, 999, 1001, 0, 0, 1}) EXPECT_EQ(page_read(i), i);

    // Past a damaged last page, playback wraps to the first page: no step from there.
    std::string short_path = temp_path("chain_last.tif");
    // Four pages, the last one damaged.
    file_put(short_path, tiff_chain(4, 3));
    Reader wrap(short_path);
    ASSERT_EQ(wrap.count(), 4);
    Image image;
    // After the failure at page 3, the second round must start at page 0 and go on in turn just as
    // the first did.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(wrap.read(i, &image), VY_ERR_NONE);
            EXPECT_EQ(image.data[0], i);
        }
        EXPECT_EQ(wrap.read(3, &image), VY_ERR_ACCESS);
    }
}

// The pages are written, but what the file still needs when it is closed cannot go out.
TEST(VyTiff, ACloseThatCannotFinishTheFileFails) {
    std::string path = temp_path("unfinished.tif");
    VyError error;
    VyImageFile *file = vy_file_create(path.c_str(), "TIFF", &error);
    ASSERT_NE(file, nullptr);
    Image image = image_pattern(9, 4, VY_RGB | VY_PACKED | VY_TOPDOWN);
    for (int i = 0; i < 2; ++i) {
        // Each page is its info followed by its data.
        ASSERT_EQ(vy_file_info_write(file, 9, 4, image.mode, VY_BYTE), VY_ERR_NONE);
        ASSERT_EQ(vy_file_data_write(file, image.data.data()), VY_ERR_NONE);
    }
    // The limit object is alive while close runs, and close is expected to report VY_ERR_ACCESS.
    FileSizeLimit limit(1);
    EXPECT_EQ(vy_file_close(file), VY_ERR_ACCESS);
}

TEST(VyTiff, SampleFormatsAndLayouts) {
    struct Case {
        const char *name;
        TiffFixture file;
        VyColorMode mode;
        VyDataType type;
        Bytes pixels; // in the file's layout
    };
    // Builds a one-row fixture, since the height stays 1.
    auto fixture = [](uint32_t width, uint16_t bits, uint16_t samples, uint16_t photometric,
                      uint16_t format, Bytes data) {
        TiffFixture f;
        f.width = width;
        f.bits = bits;
        f.samples = samples;
        f.photometric = photometric;
        f.format = format;
        f.data = data;
        return f;
    };
    TiffFixture five =
        fixture(2, 8, 5, PHOTOMETRIC_RGB, SAMPLEFORMAT_UINT, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // Two unspecified extra samples follow RGB; the reader keeps the first three of each five, so
    // 1, 2, 3 and 6, 7, 8.
    five.tags = [](TIFF *tif) {
        uint16_t extra[2] = {EXTRASAMPLE_UNSPECIFIED, EXTRASAMPLE_UNSPECIFIED};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 2, extra);
    };
    TiffFixture planar = fixture(2, 8, 3, PHOTOMETRIC_RGB, SAMPLEFORMAT_UINT, {1, 2, 3, 4, 5, 6});
    // Three planes of two bytes, read back unpacked in the order stored.
    planar.planar = PLANARCONFIG_SEPARATE;
    TiffFixture palette = fixture(3, 4, 1, PHOTOMETRIC_PALETTE, SAMPLEFORMAT_UINT, {0x12, 0xF0});
    // 4-bit indices 1, 2 and 15 come from 0x12 and 0xF0, the last nibble padding the row. Red i ×
    // 4096 and blue 0xFF00 make entry 15 (0xF000, 0, 0xFF00), which is kept as its high bytes
    // 0xF0, 0, 0xFF.
    palette.tags = [](TIFF *tif) {
        uint16_t map[3][16] = {};
        for (int i = 0; i < 16; ++i) map[0][i] = uint16_t(i * 4096), map[2][i] = 0xFF00;
        TIFFSetField(tif, TIFFTAG_COLORMAP, map[0], map[1], map[2]);
    };
    TiffFixture bottom_up = fixture(1, 8, 1, PHOTOMETRIC_MINISBLACK, SAMPLEFORMAT_UINT, {9});
    bottom_up.tags = [](TIFF *tif) { TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_BOTLEFT); };
    // Signed samples come back moved up by half their range: −5 + 32768 = 32763, and −128 + 128 =
    // 0. The 32-bit 0x800005 is expected as 5, which is 0x800005 − 0x800000. Doubles become
    // floats, and complex integers become complex floats.
    Case cases[] = {
        {"signed 16",
         fixture(3, 16, 1, PHOTOMETRIC_MINISBLACK, SAMPLEFORMAT_INT,
                 bytes_of<int16_t>({0, -5, 100})),
         VY_GRAY, VY_USHORT, bytes_of<uint16_t>({32768, 32763, 32868})},
        {"signed 8",
         fixture(2, 8, 1, PHOTOMETRIC_MINISBLACK, SAMPLEFORMAT_INT, bytes_of<int8_t>({-128, 127})),
         VY_GRAY,
         VY_BYTE,
         {0, 255}},
        {"unsigned 32",
         fixture(1, 32, 1, PHOTOMETRIC_MINISBLACK, SAMPLEFORMAT_UINT,
                 bytes_of<uint32_t>({0x800005})),
         VY_GRAY, VY_INT, bytes_of<int32_t>({5})},
        {"float 64",
         fixture(2, 64, 1, PHOTOMETRIC_MINISBLACK, SAMPLEFORMAT_IEEEFP,
                 bytes_of<double>({0.25, -3.5})),
         VY_GRAY, VY_FLOAT, bytes_of<float>({0.25f, -3.5f})},
        {"complex 16",
         fixture(2, 32, 1, PHOTOMETRIC_MINISBLACK, SAMPLEFORMAT_COMPLEXINT,
                 bytes_of<int16_t>({1, -2, 300, -32768})),
         VY_GRAY, VY_CFLOAT, bytes_of<float>({1, -2, 300, -32768})},
        {"complex 32",
         fixture(1, 64, 1, PHOTOMETRIC_MINISBLACK, SAMPLEFORMAT_COMPLEXINT,
                 bytes_of<int32_t>({-7, 100000})),
         VY_GRAY, VY_CFLOAT, bytes_of<float>({-7, 100000})},
        {"complex double",
         fixture(1, 128, 1, PHOTOMETRIC_MINISBLACK, SAMPLEFORMAT_COMPLEXIEEEFP,
                 bytes_of<double>({0.5, -1})),
         VY_GRAY, VY_CFLOAT, bytes_of<float>({0.5f, -1})},
        {"CIELab",
         fixture(1, 8, 3, PHOTOMETRIC_CIELAB, SAMPLEFORMAT_UINT, bytes_of<int8_t>({50, -10, 20})),
         VY_LAB | VY_PACKED,
         VY_BYTE,
         {50, 118, 148}},
        {"CIELab 16",
         fixture(1, 16, 3, PHOTOMETRIC_CIELAB, SAMPLEFORMAT_UINT,
                 bytes_of<int16_t>({1000, -1000, 2})),
         VY_LAB | VY_PACKED, VY_USHORT, bytes_of<uint16_t>({1000, 31768, 32770})},
        {"min-is-white 8",
         fixture(2, 8, 1, PHOTOMETRIC_MINISWHITE, SAMPLEFORMAT_UINT, {0, 200}),
         VY_GRAY,
         VY_BYTE,
         {255, 55}},
        {"min-is-white 16",
         fixture(1, 16, 1, PHOTOMETRIC_MINISWHITE, SAMPLEFORMAT_UINT, bytes_of<uint16_t>({1000})),
         VY_GRAY, VY_USHORT, bytes_of<uint16_t>({64535})},
        {"min-is-white fax",
         fixture(10, 1, 1, PHOTOMETRIC_MINISWHITE, SAMPLEFORMAT_UINT, {0xA5, 0xC0}),
         VY_BINARY,
         VY_BYTE,
         {0, 1, 0, 1, 1, 0, 1, 0, 0, 0}},
        {"mask",
         fixture(3, 1, 1, PHOTOMETRIC_MASK, SAMPLEFORMAT_UINT, {0xA0}),
         VY_BINARY,
         VY_BYTE,
         {1, 0, 1}},
        {"palette 4-bit", palette, VY_MAP, VY_BYTE, {1, 2, 15}},
        {"more samples than the mode", five, VY_RGB | VY_PACKED, VY_BYTE, {1, 2, 3, 6, 7, 8}},
        {"separate planes", planar, VY_RGB, VY_BYTE, {1, 2, 3, 4, 5, 6}},
        {"bottom-up", bottom_up, VY_GRAY, VY_BYTE, {9}},
    };
    std::string path = temp_path("formats.tif");
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        tiff_fixture_write(path, c.file);
        Reader r(path);
        Image image;
        ASSERT_EQ(r.read(0, &image), VY_ERR_NONE);
        // Only the bottom-up case is read without VY_TOPDOWN.
        bool top_down = std::strcmp(c.name, "bottom-up") != 0;
        EXPECT_EQ(image.mode, c.mode | (top_down ? VY_TOPDOWN : 0));
        EXPECT_EQ(image.type, c.type);
        // In CIELab, a and b move up by half their range (−10 → 118, −1000 → 31768). Min-is-white
        // values are inverted: 200 → 55, 1000 → 64535. The fax bits 1010010111 of 0xA5, 0xC0
        // become 0101101000, while mask bits stay as they are.
        EXPECT_EQ(image.data, c.pixels);
        if (std::strcmp(c.name, "palette 4-bit") == 0) {
            ASSERT_EQ(image.palette.size(), 16u);
            EXPECT_EQ(image.palette[15], vy_rgb_pack(0xF0, 0, 0xFF));
        }
    }
    // Read wrong or refused, never past the line: packed bits of several samples, chroma
    // subsampled outside JPEG, a palette of several samples, a sample format without type.
    TiffFixture refused[] = {
        fixture(4, 2, 3, PHOTOMETRIC_RGB, SAMPLEFORMAT_UINT, {1, 2, 3}),
        fixture(4, 4, 2, PHOTOMETRIC_MINISBLACK, SAMPLEFORMAT_UINT, {1, 2, 3, 4}),
        fixture(2, 8, 3, PHOTOMETRIC_YCBCR, SAMPLEFORMAT_UINT, {1, 2, 3, 4, 5, 6, 7, 8}),
        fixture(1, 4, 2, PHOTOMETRIC_PALETTE, SAMPLEFORMAT_UINT, {0x12}),
        fixture(1, 24, 1, PHOTOMETRIC_MINISBLACK, SAMPLEFORMAT_UINT, {1, 2, 3}),
        fixture(1, 16, 1, PHOTOMETRIC_MINISBLACK, SAMPLEFORMAT_IEEEFP, {1, 2}),
        fixture(1, 8, 1, PHOTOMETRIC_RGB, SAMPLEFORMAT_UINT, {1}),
    };
    // Subsampling 2, 1 is set on an uncompressed Y'CbCr file.
    refused[2].tags = [](TIFF *tif) { TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 2, 1); };
    // The palette case reuses the 16-entry map, this time over two samples.
    refused[3].tags = palette.tags;
    // Every file is refused as data, and none may print to standard error.
    std::string printed = stderr_of([&] {
        for (const TiffFixture &f : refused) {
            tiff_fixture_write(path, f);
            Image image;
            EXPECT_EQ(image_load(path, &image), VY_ERR_DATA) << f.bits << " " << f.photometric;
        }
    });
    EXPECT_EQ(printed, "");
}

// A row of tiles that claims more than the readers' cap is refused before it is allocated:
// one 16 x 16 tile whose tags then claim 16384 x 16384 over an image of 16384 lines (the
// lines of the image in a row of tiles hold 768 MB).
TEST(VyTiff, TilesBeyondTheCapAreRefused) {
    std::string path = temp_path("tiles.tif");
    TiffFixture f;
    f.width = f.height = 16;
    f.samples = 3;
    f.photometric = PHOTOMETRIC_RGB;
    // A 16 x 16 RGB image in a single 16 x 16 tile of 7s, written from the callback.
    f.tags = [](TIFF *tif) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
        std::vector<unsigned char> tile(16 * 16 * 3, 7);
        TIFFWriteEncodedTile(tif, 0, tile.data(), tmsize_t(tile.size()));
    };
    tiff_fixture_write(path, f);
    Bytes bytes = file_get(path);
    ASSERT_EQ(bytes[0], 'I'); // libtiff writes in the machine's order
    auto u16 = [&](size_t at) { return unsigned(bytes[at] | bytes[at + 1] << 8); };
    // The first directory's offset is the 32-bit little-endian value at byte 4.
    size_t ifd = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | size_t(bytes[7]) << 24;
    int patched = 0;
    // Each entry is 12 bytes after the directory's 2-byte count, and an entry's value field starts
    // at its byte 8.
    for (unsigned i = 0, n = u16(ifd); i < n; ++i) {
        size_t entry = ifd + 2 + 12 * i;
        if (u16(entry) != TIFFTAG_TILEWIDTH && u16(entry) != TIFFTAG_TILELENGTH &&
            u16(entry) != TIFFTAG_IMAGELENGTH)
            continue;
        bytes[entry + 8] = 0x00;
        // The original values were 16, so the upper bytes are already zero. 16384 lines × 16384
        // pixels × 3 bytes in one row of tiles come to 805306368 bytes, 768 MB.
        bytes[entry + 9] = 0x40; // 16384, a short or a long
        ++patched;
    }
    // Only the tile width, tile length and image length are patched; the width stays 16.
    ASSERT_EQ(patched, 3);
    file_put(path, bytes);
    Image image;
    EXPECT_EQ(image_load(path, &image), VY_ERR_DATA);
}

// 8-bit grey pages whose strips (rows a strip) or tiles all point at deflate streams in turn,
// the streams after the pages.
struct SharedTiff {
    // rows is rows per strip. tile_width 0 means strips; otherwise tiles are tile_width ×
    // tile_length.
    uint32_t width = 1, height = 1, rows = 0, tile_width = 0, tile_length = 0;
    uint16_t samples = 1;
    int pages = 1;
    // The raw samples of each distinct stream; strips or tiles take them in turn.
    std::vector<Bytes> streams;
};

Bytes shared_tiff(const SharedTiff &f) {
    std::vector<Bytes> packed;
    for (const Bytes &data : f.streams) {
        // compress2 at level 9 writes zlib-wrapped deflate, the form the Adobe deflate compression
        // tag names.
        uLongf size = compressBound(uLong(data.size()));
        Bytes out(size);
        compress2(out.data(), &size, data.data(), uLong(data.size()), 9);
        out.resize(size);
        packed.push_back(out);
    }
    const bool tiled = f.tile_width > 0;
    // n pieces: tiles across × tiles down, or strips. For a 40 x 8 image with 32 x 4096 tiles that
    // is 2 across and 1 down, so n = 2.
    const uint32_t n = tiled ? (f.width + f.tile_width - 1) / f.tile_width *
                                   ((f.height + f.tile_length - 1) / f.tile_length)
                             : (f.height + f.rows - 1) / f.rows;
    // Strip pages have 10 entries and tiled pages 11. A page is its count, entries, next link and
    // the offset and count arrays: 2 + 132 + 4 + 16 = 154 for 11 entries and n = 2.
    const uint32_t entries = tiled ? 11 : 10, page_size = 2 + 12 * entries + 4 + 8 * n;
    std::vector<uint32_t> stream_at;
    // The streams are stored after all the pages.
    uint32_t at = 8 + page_size * uint32_t(f.pages);
    for (const Bytes &p : packed) {
        stream_at.push_back(at);
        at += uint32_t(p.size());
    }
    ByteBuilder b;
    b.text("II").u16(42).u32(8);
    for (int page = 0; page < f.pages; ++page) {
        const uint32_t ifd = uint32_t(b.b.size()), arrays = ifd + page_size - 8 * n;
        // One value is held in its entry.
        const uint32_t offsets = n == 1 ? stream_at[0] : arrays;
        // A single LONG fits in the entry's value field, so with n = 1 the offset and size go
        // there, and the arrays written below are not pointed to.
        const uint32_t counts = n == 1 ? uint32_t(packed[0].size()) : arrays + 4 * n;
        b.u16(entries);
        auto entry = [&b](unsigned tag, unsigned type, uint32_t count, uint32_t value) {
            b.u16(tag).u16(type).u32(count);
            if (type == TIFF_SHORT)
                b.u16(value).u16(0);
            else
                b.u32(value);
        };
        // Entries are written in ascending tag order, as a TIFF directory requires.
        entry(TIFFTAG_IMAGEWIDTH, TIFF_LONG, 1, f.width);
        entry(TIFFTAG_IMAGELENGTH, TIFF_LONG, 1, f.height);
        entry(TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 1, 8);
        entry(TIFFTAG_COMPRESSION, TIFF_SHORT, 1, COMPRESSION_ADOBE_DEFLATE);
        entry(TIFFTAG_PHOTOMETRIC, TIFF_SHORT, 1, PHOTOMETRIC_MINISBLACK);
        if (!tiled) entry(TIFFTAG_STRIPOFFSETS, TIFF_LONG, n, offsets);
        entry(TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, 1, f.samples);
        if (!tiled) entry(TIFFTAG_ROWSPERSTRIP, TIFF_LONG, 1, f.rows);
        if (!tiled) entry(TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, n, counts);
        entry(TIFFTAG_PLANARCONFIG, TIFF_SHORT, 1, PLANARCONFIG_CONTIG);
        if (tiled) {
            entry(TIFFTAG_TILEWIDTH, TIFF_LONG, 1, f.tile_width);
            entry(TIFFTAG_TILELENGTH, TIFF_LONG, 1, f.tile_length);
            entry(TIFFTAG_TILEOFFSETS, TIFF_LONG, n, offsets);
            entry(TIFFTAG_TILEBYTECOUNTS, TIFF_LONG, n, counts);
        }
        b.u32(page + 1 < f.pages ? ifd + page_size : 0);
        // Piece k points at stream k % streams, so several pieces decode the same bytes.
        for (uint32_t k = 0; k < n; ++k) b.u32(stream_at[k % packed.size()]);
        // The counts array gives each piece the compressed size of its stream.
        for (uint32_t k = 0; k < n; ++k) b.u32(uint32_t(packed[k % packed.size()].size()));
    }
    for (const Bytes &p : packed) b.bytes(p);
    return b.b;
}

// Strips and tiles that share their data, or that are longer and wider than the image, cost
// what the file holds and what the image takes. The image's lines within its tiles are read
// however far the tiles reach (their streams here end with the image); what is decoded beyond
// the image's own samples is refused once it outgrows what the file's bytes can give,
// counted over all the pages a file's bytes serve, and a page read again costs nothing more.
TEST(VyTiff, DecodingIsBoundByTheFileAndTheImage) {
    std::string path = temp_path("shared.tif");
    // Tiles 32 x 4096 over a 40 x 8 image: its lines of the two tiles across.
    Bytes left(8 * 32), right(8 * 32);
    // Each stream holds the image's 8 lines of 32 samples, 256 bytes, though its tile claims 4096
    // lines.
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = uint8_t(i);
        right[i] = uint8_t(200 + i % 32);
    }
    SharedTiff outsized;
    outsized.width = 40;
    outsized.height = 8;
    outsized.tile_width = 32;
    outsized.tile_length = 4096;
    outsized.streams = {left, right};
    file_put(path, shared_tiff(outsized));
    Image image;
    ASSERT_EQ(image_load(path, &image, 0, VY_TOPDOWN), VY_ERR_NONE);
    // Columns 0 to 31 come from the left tile and 32 to 39 from the right tile's first 8. The
    // right tile's other 24 columns lie outside the image.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(image.data[size_t(y * 40 + x)], x < 32 ? left[size_t(y * 32 + x)]
                                                              : right[size_t(y * 32 + x - 32)])
                << x << " " << y;

    // Each a few hundred bytes decoding 4 MB beyond its image.
    SharedTiff strips; // 4096 samples a pixel, 64 strips of 16 lines on one stream
    // One pixel wide, 1024 lines of 4096 samples: 64 strips of 16 lines each decode the same
    // 65536-byte stream, 64 × 65536 = 4194304 bytes.
    strips.height = 1024;
    strips.samples = 4096;
    strips.rows = 16;
    strips.streams = {Bytes(16 * 4096)};
    SharedTiff wide; // 4 rows of tiles 65536 pixels wide over 16 on one stream
    // A 16 x 64 image in 4 rows of 65536 x 16 tiles. Each tile decodes 1048576 bytes from the one
    // stream, 4 MB in all for 1024 pixels.
    wide.width = 16;
    wide.height = 64;
    wide.tile_width = 65536;
    wide.tile_length = 16;
    wide.streams = {Bytes(65536 * 16)};
    for (const SharedTiff *f : {&strips, &wide}) {
        file_put(path, shared_tiff(*f));
        // Both files are refused as reads beyond what the file can give.
        EXPECT_EQ(image_load(path, &image), VY_ERR_ACCESS) << f->height;
    }

    // Pages of one row of such tiles on one stream: each alone within the file, not all.
    SharedTiff pages = wide;
    // Eight pages, each one row of such a tile, each decoding 1 MB from the same stream.
    pages.height = 16;
    pages.pages = 8;
    file_put(path, shared_tiff(pages));
    Reader r(path);
    ASSERT_EQ(r.count(), pages.pages);
    int read = 0;
    while (read < pages.pages && r.read(read, &image) == VY_ERR_NONE) ++read;
    // Some pages pass before the first failure, but not all of them.
    EXPECT_GT(read, 0);
    EXPECT_LT(read, pages.pages);
    // The page that failed fails again, while page 0, already read, reads again.
    EXPECT_EQ(r.read(read, &image), VY_ERR_ACCESS);
    EXPECT_EQ(r.read(0, &image), VY_ERR_NONE);
}

TEST(VyTiff, MinIsWhiteWrittenAgainStaysPositive) {
    std::string path = temp_path("white.tif"), again = temp_path("again.tif");
    TiffFixture f;
    f.width = 3;
    f.photometric = PHOTOMETRIC_MINISWHITE;
    // Min-is-white grey with values 0, 100 and 255.
    f.data = {0, 100, 255};
    tiff_fixture_write(path, f);
    Bytes before = pil_rgb(path);
    Reader r(path);
    Image image;
    ASSERT_EQ(r.read(0, &image), VY_ERR_NONE);
    {
        Writer w(again, "TIFF");
        // The attributes read from the source are copied into the writer before the image is
        // written. The copy must then say min-is-white, show the same to the Python imaging
        // library, and hold the same data.
        vy_attrs_copy(r.file->attrs, w.file->attrs);
        ASSERT_EQ(w.write(image), VY_ERR_NONE);
    }
    EXPECT_NE(command_output("tiffinfo " + again).find("min-is-white"), std::string::npos);
    EXPECT_EQ(pil_rgb(again), before);
    Image read;
    ASSERT_EQ(image_load(again, &read), VY_ERR_NONE);
    EXPECT_EQ(read.data, image.data);
}

TEST(VyTiff, TagsBothWays) {
    std::string path = temp_path("tags.tif");
    Image image = image_pattern(5, 3, VY_CMYK | VY_PACKED);
    std::vector<uint16_t> transfer(256);
    // i × 257 maps 0..255 onto 0..65535, since 255 × 257 = 65535.
    for (int i = 0; i < 256; ++i) transfer[size_t(i)] = uint16_t(i * 257);
    {
        Writer w(path, "TIFF", "DEFLATE");
        w.text("ResolutionUnit", "DPC");
        w.real("XResolution", 118);
        w.real("YResolution", 59);
        w.text("DocumentName", "doc");
        w.text("Author", "me");
        w.text("Description", "a picture");
        w.real("XPosition", 1.5f);
        std::vector<uint16_t> pages = {2, 5};
        vy_file_attr_set(w.file, "PageNumber", VY_USHORT, 2, pages.data());
        std::vector<float> white = {0.3127f, 0.329f};
        vy_file_attr_set(w.file, "WhitePoint", VY_FLOAT, 2, white.data());
        w.real("SMinSampleValue", 2);
        int32_t subfile = FILETYPE_PAGE;
        vy_file_attr_set(w.file, "SubfileType", VY_INT, 1, &subfile);
        w.ushort("InkSet", INKSET_CMYK);
        // Four names: 12 characters with three inner NULs, plus the literal's closing NUL, 13
        // bytes.
        vy_file_attr_set(w.file, "InkNames", VY_BYTE, 13, "Cy\0Ma\0Ye\0Blk");
        vy_file_attr_set(w.file, "TransferFunction0", VY_USHORT, 256, transfer.data());
        vy_file_attr_set(w.file, "ICCProfile", VY_BYTE, 6, "opaque");
        std::vector<float> ties = {0, 0, 0, 440720, 3751320, 0};
        vy_file_attr_set(w.file, "GeoTiePoints", VY_FLOAT, 6, ties.data());
        std::vector<float> scale = {60, 60, 0};
        vy_file_attr_set(w.file, "GeoPixelScale", VY_FLOAT, 3, scale.data());
        w.text("GeoASCIIParams", "NAD27 / UTM zone 11N|");
        int quality = 9;
        // ZIPQuality is given to the writer but is not among the attributes read back.
        vy_file_attr_set(w.file, "ZIPQuality", VY_INT, 1, &quality);
        // Too short or of the wrong type for their tags: not written.
        vy_file_attr_set(w.file, "PrimaryChromaticities", VY_FLOAT, 2, white.data());
        vy_file_attr_set(w.file, "TransferFunction1", VY_USHORT, 256, transfer.data());
        vy_file_attr_set(w.file, "TransferFunction2", VY_USHORT, 256, transfer.data());
        vy_file_attr_set(w.file, "DotRange", VY_USHORT, 1, pages.data());
        vy_file_attr_set(w.file, "GeoDoubleParams", VY_INT, 1, &subfile);
        w.real("Model", 3);
        ASSERT_EQ(w.write(image), VY_ERR_NONE);
    }
    std::string info = command_output("tiffinfo " + path);
    // tiffinfo shows Author as Artist, a DPC unit as pixels/cm, and two of the tags by number.
    for (const char *shown :
         {"Resolution: 118, 59 pixels/cm", "DocumentName: doc", "Artist: me", "Page Number: 2-5",
          "Ink Names: Cy, Ma, Ye, Blk", "ICC Profile: <present>, 6 bytes",
          "Transfer Function: (present)", "Tag 33922", "Tag 34737: NAD27 / UTM zone 11N|"})
        EXPECT_NE(info.find(shown), std::string::npos) << shown << "\n" << info;
    Reader r(path);
    Image read;
    ASSERT_EQ(r.read(0, &read, VY_PACKED), VY_ERR_NONE);
    EXPECT_EQ(read.data, image.data);
    EXPECT_EQ(r.text("ResolutionUnit"), "DPC");
    EXPECT_EQ(r.number("YResolution"), 59);
    EXPECT_EQ(r.text("DocumentName"), "doc");
    EXPECT_EQ(r.text("Description"), "a picture");
    EXPECT_EQ(r.number("XPosition"), 1.5);
    EXPECT_EQ(r.attr_count("PageNumber"), 2);
    EXPECT_EQ(r.attr_count("WhitePoint"), 2);
    EXPECT_EQ(r.number("SMinSampleValue"), 2);
    EXPECT_EQ(r.number("SubfileType"), FILETYPE_PAGE);
    EXPECT_EQ(r.number("InkSet"), INKSET_CMYK);
    EXPECT_EQ(r.attr_count("InkNames"), 13);
    EXPECT_EQ(r.attr_count("TransferFunction0"), 256);
    EXPECT_EQ(r.attr_count("TransferFunction1"), 256); // three tables for four inks
    EXPECT_EQ(r.attr_count("ICCProfile"), 6);
    EXPECT_EQ(r.attr_count("GeoTiePoints"), 6);
    EXPECT_EQ(r.number("GeoTiePoints"), 0);
    EXPECT_EQ(r.attr_count("GeoPixelScale"), 3);
    EXPECT_EQ(r.text("GeoASCIIParams"), "NAD27 / UTM zone 11N|");
    // The four-channel image is stored as separated.
    EXPECT_EQ(r.number("Photometric"), PHOTOMETRIC_SEPARATED);
    // None of these attributes are read back.
    for (const char *absent :
         {"PrimaryChromaticities", "DotRange", "GeoDoubleParams", "Model", "ZIPQuality"})
        EXPECT_FALSE(r.has(absent)) << absent;
    // A table shorter than the samples' range is not written.
    {
        Writer w(path, "TIFF");
        // Ten entries, where 8-bit grey needs 256.
        vy_file_attr_set(w.file, "TransferFunction0", VY_USHORT, 10, transfer.data());
        ASSERT_EQ(w.write(image_pattern(4, 4, VY_GRAY)), VY_ERR_NONE);
    }
    Reader grey(path);
    ASSERT_EQ(grey.read(0, &read), VY_ERR_NONE);
    EXPECT_FALSE(grey.has("TransferFunction0"));
}

TEST(VyTiff, DefaultsAndRefusals) {
    // Each row is compression, mode, type and expected result. An empty name is checked as the
    // default compression: RGB passes, but Luv and Y'CbCr with alpha are refused as data.
    expect_write_checks("TIFF", {
                                    {nullptr, VY_LUV, VY_BYTE, 0}, // no name: no question asked
                                    {"", VY_RGB, VY_BYTE, 0},
                                    {"", VY_LUV, VY_BYTE, VY_ERR_DATA},
                                    {"", VY_YCBCR | VY_ALPHA, VY_BYTE, VY_ERR_DATA},
                                    {"FOO", VY_RGB, VY_BYTE, VY_ERR_COMPRESSION},
                                    {"NEXT", VY_GRAY, VY_BYTE, VY_ERR_COMPRESSION},
                                    {"THUNDERSCAN", VY_GRAY, VY_BYTE, VY_ERR_COMPRESSION},
                                    {"CCITTFAX4", VY_RGB, VY_BYTE, VY_ERR_COMPRESSION},
                                    {"CCITTRLE", VY_BINARY, VY_BYTE, 0},
                                    {"CCITTRLEW", VY_BINARY, VY_BYTE, VY_ERR_COMPRESSION},
                                    {"JPEG", VY_GRAY, VY_USHORT, VY_ERR_COMPRESSION},
                                    {"JPEG", VY_MAP, VY_BYTE, VY_ERR_COMPRESSION},
                                    {"JPEG", VY_RGB | VY_ALPHA, VY_BYTE, VY_ERR_COMPRESSION},
                                    {"JPEG", VY_CMYK, VY_BYTE, 0},
                                    {"PIXARLOG", VY_GRAY, VY_BYTE, VY_ERR_COMPRESSION},
                                    {"PIXARLOG", VY_RGB, VY_USHORT, VY_ERR_COMPRESSION},
                                    {"PIXARLOG", VY_RGB | VY_ALPHA, VY_BYTE, 0},
                                    {"SGILOG", VY_RGB, VY_FLOAT, VY_ERR_COMPRESSION},
                                    {"SGILOG24", VY_XYZ, VY_FLOAT, 0},
                                    {"LZW", VY_XYZ, VY_FLOAT, VY_ERR_COMPRESSION},
                                    {"", VY_XYZ, VY_BYTE, VY_ERR_COMPRESSION},
                                    {"LZW", VY_XYZ, VY_BYTE, VY_ERR_COMPRESSION},
                                    {"SGILOG", VY_XYZ | VY_ALPHA, VY_FLOAT, VY_ERR_DATA},
                                    {"", VY_BINARY | VY_ALPHA, VY_BYTE, VY_ERR_DATA},
                                    {"NONE", VY_MAP | VY_ALPHA, VY_BYTE, VY_ERR_DATA},
                                    {"ADOBEDEFLATE", VY_GRAY, VY_FLOAT, 0},
                                });
    const char *names[VY_FORMATS_MAX];
    int count;
    ASSERT_EQ(vy_format_write_compressions("TIFF", names, &count, -1, -1), VY_ERR_NONE);
    // Fifteen names, with ADOBEDEFLATE the thirteenth.
    EXPECT_EQ(count, 15);
    EXPECT_STREQ(names[12], "ADOBEDEFLATE");
}

TEST(VyTiff, BrokenFilesAbortsAndSilence) {
    std::string path = temp_path("broken.tif"), lzma = temp_path("lzma.tif"),
                lzw = temp_path("lzw.tif");
    Image image = image_pattern(64, 64, VY_RGB | VY_PACKED);
    ASSERT_EQ(image_save(path, "TIFF", image, "NONE"), VY_ERR_NONE);
    // Copies in LZMA and LZW made by tiffcp from the uncompressed file.
    ASSERT_EQ(shell("tiffcp -c lzma " + path + " " + lzma), 0);
    ASSERT_EQ(shell("tiffcp -c lzw " + path + " " + lzw), 0);
    Bytes good = file_get(path), damaged = file_get(lzw);
    // Bytes 16 up to half the file's size are set to 0xFF.
    for (size_t i = 16; i < damaged.size() / 2; ++i) damaged[i] = 0xFF;
    std::string printed = stderr_of([&] {
        // The LZMA copy is refused as a compression; empty, garbage and missing files are refused
        // as not TIFF; the damaged LZW copy fails on reading. None of these print anything.
        EXPECT_EQ(format_open("TIFF", lzma), VY_ERR_COMPRESSION);
        file_put(path, Bytes());
        EXPECT_EQ(format_open("TIFF", path), VY_ERR_FORMAT);
        file_put(path, std::string("II*\0garbage", 11));
        EXPECT_EQ(format_open("TIFF", path), VY_ERR_FORMAT);
        EXPECT_EQ(format_open("TIFF", temp_path("missing.tif")), VY_ERR_FORMAT);
        file_put(path, damaged);
        Image read;
        EXPECT_EQ(image_load(path, &read), VY_ERR_ACCESS);
    });
    EXPECT_EQ(printed, "");
    file_put(path, good);
    {
        // Under the watch made with 5, loading and saving are both expected to end with
        // VY_ERR_ABORTED, each leaving its own message.
        ProgressWatch watch(5);
        Image read;
        EXPECT_EQ(image_load(path, &read), VY_ERR_ABORTED);
        EXPECT_EQ(watch.message, "Reading TIFF...");
    }
    {
        ProgressWatch watch(5);
        EXPECT_EQ(image_save(temp_path("aborted.tif"), "TIFF", image), VY_ERR_ABORTED);
        EXPECT_EQ(watch.message, "Writing TIFF...");
    }
}

// The fuzz corpus seed: two tiled LZW pages, colour and bilevel.
TEST(VyTiff, SeedFixtureReads) {
    // fixture_path names a stored file, not a temporary one.
    std::string path = fixture_path("seed_pages.tif");
    Reader r(path);
    ASSERT_EQ(r.count(), 2);
    // Each page's RGB must equal the Python imaging library's decoding of the same page.
    for (int page : {0, 1}) EXPECT_EQ(toolkit_rgb(path, page), pil_rgb(path, page)) << page;
}

} // namespace
