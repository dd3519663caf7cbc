// GIF files: round trips of the written modes, interlaced or not, animations with their
// own extensions per image, the tables written and read, and the header failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "tests/support/file_size_limit.h"
#include "tests/vy/formats/format_test.h"

namespace {

// Signature, logical screen and a global table of entries colours (none for 0).
ByteBuilder gif_start(int global_entries, const char *version = "89a") {
    ByteBuilder b;
    b.text("GIF").text(version).u16(4).u16(3);
    int bits = 0;
    while (global_entries && (2 << bits) < global_entries) ++bits;
    b.u8(global_entries ? 0x80u | unsigned(bits) : 0).u8(0).u8(0);
    for (int i = 0; i < global_entries; ++i) b.u8(unsigned(i)).u8(100).u8(200);
    return b;
}

// An image descriptor and its data: pixels sent as single characters.
ByteBuilder &gif_image(ByteBuilder &b, int width, int height, const Bytes &pixels,
                       int local_entries = 0, bool interlaced = false, unsigned left = 0,
                       unsigned top = 0) {
    int bits = 0;
    while (local_entries && (2 << bits) < local_entries) ++bits;
    b.u8(0x2C).u16(left).u16(top).u16(unsigned(width)).u16(unsigned(height));
    b.u8((local_entries ? 0x80u | unsigned(bits) : 0) | (interlaced ? 0x40u : 0));
    for (int i = 0; i < local_entries; ++i) b.u8(250).u8(unsigned(i)).u8(0);
    return b.u8(8).bytes(lzw_pack(8, lzw_literals(8, pixels)));
}

ByteBuilder &gif_control(ByteBuilder &b, unsigned flags, unsigned delay, unsigned index) {
    return b.u8(0x21).u8(0xF9).u8(4).u8(flags).u16(delay).u8(index).u8(0);
}

Bytes ramp(int n) {
    Bytes pixels;
    for (int i = 0; i < n; ++i) pixels.push_back((unsigned char)i);
    return pixels;
}

TEST(VyGif, RoundTrips) {
    struct Case {
        VyColorMode mode;
        int palette;
        bool interlaced;
    };
    const Case cases[] = {{VY_MAP, 256, false}, {VY_MAP | VY_TOPDOWN, 5, true},
                          {VY_GRAY, 0, false},  {VY_BINARY, 0, true},
                          {VY_MAP, 1, false},   {VY_MAP, 17, false}};
    for (const Case &c : cases) {
        std::string path = temp_path("round.gif");
        Image written = image_pattern(97, 13, c.mode, VY_BYTE, c.palette ? c.palette : 256);
        {
            Writer writer(path, "GIF");
            if (c.interlaced) {
                int32_t one = 1;
                vy_file_attr_set(writer.file, "Interlaced", VY_INT, 1, &one);
            }
            ASSERT_EQ(writer.write(written), VY_ERR_NONE);
        }
        Reader reader(path);
        ASSERT_EQ(reader.error, VY_ERR_NONE);
        EXPECT_EQ(reader.compression(), "LZW");
        Image read;
        ASSERT_EQ(reader.read(0, &read, c.mode & ~0xFF), VY_ERR_NONE) << c.mode;
        EXPECT_EQ(reader.has("Interlaced"), c.interlaced);
        // Binary images go out with a 256-entry table (black, white, then the grey ramp),
        // which reads as Gray.
        int space = vy_color_space(c.mode);
        EXPECT_EQ(vy_color_space(read.mode), space == VY_BINARY ? VY_GRAY : space);
        EXPECT_EQ(image_rgb(read), image_rgb(written)) << c.mode;
    }
}

TEST(VyGif, WrittenTables) {
    struct Case {
        VyColorMode mode;
        int palette;
        unsigned size_field;
    };
    const Case cases[] = {{VY_MAP, 17, 4},  {VY_MAP, 2, 0},  {VY_MAP, 1, 0},
                          {VY_MAP, 256, 7}, {VY_GRAY, 0, 7}, {VY_BINARY, 0, 7}};
    for (const Case &c : cases) {
        std::string path = temp_path("table.gif");
        Image image = image_pattern(3, 2, c.mode, VY_BYTE, c.palette ? c.palette : 256);
        ASSERT_EQ(image_save(path, "GIF", image), VY_ERR_NONE);
        Bytes bytes = file_get(path);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
        EXPECT_EQ(bytes[10], 0); // no global table
        ASSERT_EQ(bytes[13], 0x21); // every image has its graphic control
        ASSERT_EQ(bytes[14], 0xF9);
        ASSERT_EQ(bytes[21], 0x2C);
        EXPECT_EQ(bytes[30], 0x80 | c.size_field) << c.palette;
        size_t table = 3u << (c.size_field + 1);
        EXPECT_EQ(bytes[31 + table], 8); // the minimum code size after the table
        EXPECT_EQ(bytes.back(), ';');
    }
}

TEST(VyGif, Animations) {
    ByteBuilder b = gif_start(4);
    b.u8(0x21).u8(0xFF).u8(11).text("NETSCAPE2.0").u8(3).u8(1).u16(0).u8(0);
    gif_control(b, 2 << 2, 10, 0);
    gif_image(b, 2, 1, {0, 1});
    gif_control(b, 1 << 2 | 2 | 1, 0, 3);
    b.u8(0x21).u8(0xFE).u8(2).text("ab").u8(2).u8('c').u8(0).u8(0);
    gif_image(b, 2, 1, {2, 3}, 0, false, 1, 0);
    gif_control(b, 3 << 2, 25, 0);
    gif_image(b, 2, 1, {3, 2}, 4);
    b.u8(';');
    std::string path = temp_path("anim.gif");
    file_put(path, b.b);
    Reader reader(path);
    ASSERT_EQ(reader.error, VY_ERR_NONE);
    EXPECT_EQ(reader.count(), 3);

    struct Expect {
        Bytes pixels;
        double delay;
        const char *disposal;
        bool user, transparent, description;
    };
    const Expect expects[] = {{{0, 1}, 10, "RBACK", false, false, false},
                              {{2, 3}, NAN, "LEAVE", true, true, true},
                              {{3, 2}, 25, "RPREV", false, false, false}};
    // Each image has its own extensions, read in any order.
    for (int i : {2, 0, 1}) {
        const Expect &e = expects[i];
        Image image;
        ASSERT_EQ(reader.read(i, &image, VY_TOPDOWN), VY_ERR_NONE) << i;
        EXPECT_EQ(image.data, e.pixels) << i;
        EXPECT_EQ(reader.number("ScreenWidth"), 4);
        EXPECT_EQ(reader.number("ScreenHeight"), 3);
        EXPECT_EQ(reader.has("Delay"), !std::isnan(e.delay)) << i;
        if (reader.has("Delay")) {
            EXPECT_EQ(reader.number("Delay"), e.delay) << i;
        }
        EXPECT_EQ(reader.text("Disposal"), e.disposal) << i;
        EXPECT_EQ(reader.attr_count("Disposal"), 6);
        EXPECT_EQ(reader.has("UserInput"), e.user) << i;
        EXPECT_EQ(reader.has("TransparencyIndex"), e.transparent) << i;
        EXPECT_EQ(reader.has("Iterations"), i == 0) << i;
        EXPECT_EQ(reader.has("XScreen"), i == 1) << i;
        EXPECT_EQ(reader.has("Description"), e.description) << i;
    }
    Image image;
    ASSERT_EQ(reader.read(0, &image), VY_ERR_NONE);
    EXPECT_EQ(reader.number("Iterations"), 0);
    EXPECT_EQ(image.palette, (std::vector<uint32_t>{0x0064C8, 0x0164C8, 0x0264C8, 0x0364C8}));
    ASSERT_EQ(reader.read(1, &image), VY_ERR_NONE);
    EXPECT_EQ(reader.text("Description"), "abc");
    EXPECT_EQ(reader.attr_count("Description"), 4);
    EXPECT_EQ(reader.number("TransparencyIndex"), 3);
    ASSERT_EQ(reader.read(2, &image), VY_ERR_NONE);
    EXPECT_EQ(image.palette[1], 0xFA0100u); // the local table
}

TEST(VyGif, WrittenAnimations) {
    std::string path = temp_path("written.gif");
    {
        Writer writer(path, "GIF");
        writer.ushort("Iterations", 5);
        writer.ushort("Delay", 20);
        writer.text("Disposal", "RPREV");
        writer.text("Description", std::string(300, 'x'));
        Image first = image_pattern(5, 4, VY_MAP, VY_BYTE, 8);
        ASSERT_EQ(writer.write(first), VY_ERR_NONE);
        vy_file_attr_set(writer.file, "Description", VY_BYTE, 0, nullptr);
        vy_file_attr_set(writer.file, "Iterations", VY_BYTE, 0, nullptr);
        writer.ushort("XScreen", 2);
        // A Gray image takes its table from the file's palette: the ramp again.
        uint32_t ramp[256];
        for (int i = 0; i < 256; ++i) ramp[i] = vy_rgb_pack(i, i, i);
        vy_file_palette_set(writer.file, ramp, 256);
        ASSERT_EQ(writer.write(image_pattern(3, 2, VY_GRAY)), VY_ERR_NONE);
    }
    Bytes bytes = file_get(path);
    EXPECT_EQ(bytes[6], 5); // the screen is the first image's size
    EXPECT_EQ(bytes.back(), ';');
    Reader reader(path);
    ASSERT_EQ(reader.count(), 2);
    Image image;
    ASSERT_EQ(reader.read(0, &image), VY_ERR_NONE);
    EXPECT_EQ(reader.number("Iterations"), 5);
    EXPECT_EQ(reader.number("Delay"), 20);
    EXPECT_EQ(reader.text("Disposal"), "RPREV");
    EXPECT_EQ(reader.text("Description"), std::string(300, 'x'));
    ASSERT_EQ(reader.read(1, &image), VY_ERR_NONE);
    EXPECT_EQ(vy_color_space(image.mode), VY_GRAY);
    EXPECT_EQ(reader.number("XScreen"), 2);
    EXPECT_EQ(reader.number("Delay"), 20);
    EXPECT_FALSE(reader.has("Iterations"));
    EXPECT_EQ(image_rgb(image), image_rgb(image_pattern(3, 2, VY_GRAY)));
}

TEST(VyGif, InterlacedRows) {
    for (int height : {10, 3, 1, 5}) {
        ByteBuilder b = gif_start(256);
        gif_image(b, 1, height, ramp(height), 0, true).u8(';');
        std::string path = temp_path("interlaced.gif");
        file_put(path, b.b);
        Image image;
        ASSERT_EQ(image_load(path, &image, 0, VY_TOPDOWN), VY_ERR_NONE);
        Bytes order;
        for (int pass_first : {0, 4, 2, 1})
            for (int row = pass_first; row < height; row += pass_first == 0 ? 8 : pass_first * 2)
                order.push_back((unsigned char)row);
        // image row r holds the order index of r
        Bytes expected(static_cast<size_t>(height));
        for (size_t i = 0; i < order.size(); ++i) expected[order[i]] = (unsigned char)i;
        EXPECT_EQ(image.data, expected) << height;
    }
}

TEST(VyGif, Failures) {
    std::string path = temp_path("fail.gif");
    ByteBuilder old = gif_start(2, "87a");
    gif_image(old, 2, 1, {1, 0}).u8(';');
    file_put(path, old.b);
    EXPECT_EQ(format_open("GIF", path), VY_ERR_NONE);

    file_put(path, gif_start(2).u8(';').b);
    EXPECT_EQ(format_open("GIF", path), VY_ERR_FORMAT);
    file_put(path, gif_start(2).u8(0x21).u8(0xFE).u8(5).text("ab").b);
    EXPECT_EQ(format_open("GIF", path), VY_ERR_ACCESS);
    file_put(path, std::string("GIF89a\x01"));
    EXPECT_EQ(format_open("GIF", path), VY_ERR_ACCESS);
    file_put(path, std::string("GIT89a\x01\x00\x01\x00\x00\x00\x00;"));
    EXPECT_EQ(format_open("GIF", path), VY_ERR_FORMAT);

    struct Case {
        const char *what;
        Bytes file;
        VyError error;
    };
    ByteBuilder no_table = gif_start(0);
    gif_image(no_table, 2, 1, {1, 0}).u8(';');
    ByteBuilder code_size = gif_start(4);
    gif_image(code_size, 2, 1, {1, 0}).u8(';');
    code_size.b[13 + 12 + 10] = 12; // the minimum code size byte
    ByteBuilder short_data = gif_start(4);
    short_data.u8(0x2C).u16(0).u16(0).u16(4).u16(1).u8(0).u8(2);
    short_data.bytes(lzw_pack(2, {4, 1, 5})).u8(';');
    const Case cases[] = {
        {"no table at all", no_table.b, VY_ERR_FORMAT},
        {"code size 12", code_size.b, VY_ERR_ACCESS},
        {"data ending early", short_data.b, VY_ERR_ACCESS},
    };
    for (const Case &c : cases) {
        file_put(path, c.file);
        Reader reader(path);
        ASSERT_EQ(reader.error, VY_ERR_NONE) << c.what;
        Image image;
        EXPECT_EQ(reader.read(0, &image), c.error) << c.what;
    }

    // Cut off within its third image, or after the second without the trailer: the whole
    // images before the cut are the file.
    ByteBuilder whole = gif_start(2);
    gif_image(whole, 2, 1, {1, 0});
    gif_image(whole, 2, 1, {0, 1});
    for (size_t extra : {0, 5}) {
        ByteBuilder cut = whole;
        gif_image(cut, 2, 1, {1, 1});
        cut.b.resize(whole.b.size() + extra);
        file_put(path, cut.b);
        Reader reader(path);
        ASSERT_EQ(reader.error, VY_ERR_NONE) << extra;
        EXPECT_EQ(reader.count(), 2) << extra;
        Image image;
        EXPECT_EQ(reader.read(1, &image), VY_ERR_NONE) << extra;
        EXPECT_EQ(image.data, Bytes({0, 1})) << extra;
    }

    EXPECT_EQ(vy_format_write_check("GIF", nullptr, VY_RGB, VY_BYTE), VY_ERR_DATA);
    EXPECT_EQ(vy_format_write_check("GIF", nullptr, VY_GRAY, VY_USHORT), VY_ERR_DATA);
    EXPECT_EQ(vy_format_write_check("GIF", "RLE", VY_MAP, VY_BYTE), VY_ERR_COMPRESSION);
    EXPECT_EQ(vy_format_write_check("GIF", "LZW", VY_BINARY, VY_BYTE), VY_ERR_NONE);
}

// Grey frames that differ from one another and compress little, as edge images do.
std::vector<Image> grey_frames(int count, int width, int height) {
    std::vector<Image> frames;
    uint32_t seed = 12345;
    for (int k = 0; k < count; ++k) {
        Image image = image_make(width, height, VY_GRAY);
        for (unsigned char &v : image.data) {
            seed = seed * 1103515245u + 12345u;
            v = (unsigned char)(seed >> 16);
        }
        frames.push_back(image);
    }
    return frames;
}

// Frames appended until one is refused: how many went in, and the refusal.
int frames_write(VyImageFile *file, const std::vector<Image> &frames, VyError *refused) {
    int accepted = 0;
    *refused = VY_ERR_NONE;
    for (const Image &frame : frames) {
        *refused = vy_file_info_write(file, frame.width, frame.height, frame.mode, frame.type);
        if (!*refused) *refused = vy_file_data_write(file, frame.data.data());
        if (*refused) break;
        ++accepted;
    }
    return accepted;
}

void frames_expect(const std::string &path, const std::vector<Image> &frames, int count) {
    Reader reader(path);
    ASSERT_EQ(reader.count(), count);
    for (int k = 0; k < count; ++k) {
        Image image;
        ASSERT_EQ(reader.read(k, &image), VY_ERR_NONE) << k;
        EXPECT_EQ(image_rgb(image), image_rgb(frames[size_t(k)])) << k;
    }
}

// A file that stops growing, under a size limit or on a full device (a memory block that
// never grows), refuses an image whole: the file is then the one the images before it make,
// trailer included, and its close succeeds.
TEST(VyGif, AnImageTheFileRefusesLeavesTheImagesBefore) {
    std::vector<Image> frames = grey_frames(40, 64, 48);
    const int room = 60000;
    for (bool size_limit : {true, false}) {
        std::string path = temp_path("refused.gif");
        std::remove(path.c_str());
        VyMemoryBlock block = {nullptr, room, 0};
        VyError error = VY_ERR_NONE, refused = VY_ERR_NONE, closed = VY_ERR_NONE;
        int accepted = 0;
        {
            FileSizeLimit limit(size_limit ? room : RLIM_INFINITY);
            int module = vy_stream_module_select(size_limit ? VY_STREAM_STDIO : VY_STREAM_MEMORY);
            const void *name = size_limit ? static_cast<const void *>(path.c_str()) : &block;
            VyImageFile *file = vy_file_create(static_cast<const char *>(name), "GIF", &error);
            vy_stream_module_select(module);
            ASSERT_NE(file, nullptr) << error;
            accepted = frames_write(file, frames, &refused);
            closed = vy_file_close(file);
        }
        EXPECT_GT(accepted, 5) << size_limit;
        EXPECT_LT(accepted, 40) << size_limit;
        EXPECT_EQ(refused, VY_ERR_ACCESS) << size_limit;
        EXPECT_EQ(closed, VY_ERR_NONE) << size_limit;

        std::string clean = temp_path("clean.gif");
        {
            Writer writer(clean, "GIF");
            std::vector<Image> kept(frames.begin(), frames.begin() + accepted);
            frames_write(writer.file, kept, &error);
            ASSERT_EQ(error, VY_ERR_NONE);
        }
        frames_expect(clean, frames, accepted);
        Bytes want = file_get(clean);
        Bytes got = size_limit ? file_get(path) : Bytes(static_cast<unsigned char *>(block.data),
                                                        static_cast<unsigned char *>(block.data) + want.size());
        EXPECT_TRUE(got == want) << size_limit << ": " << got.size() << " bytes for " << want.size();
        std::free(block.data);
    }
}

// A GIF closed before it took an image leaves no file: none written, one refused for its mode,
// one the file refused (a size limit past the signature). With an image, the file stays.
TEST(VyGif, AFileThatTookNoImageIsRemoved) {
    struct Case {
        const char *what;
        VyColorMode mode;
        rlim_t room;
        int images;
    };
    for (const Case &c : {Case{"none written", VY_GRAY, RLIM_INFINITY, 0},
                          Case{"RGB refused", VY_RGB | VY_PACKED, RLIM_INFINITY, 0},
                          Case{"file full", VY_GRAY, 100, 0},
                          Case{"one written", VY_GRAY, RLIM_INFINITY, 1}}) {
        std::string path = temp_path("no_image.gif");
        VyError error;
        VyImageFile *file = vy_file_create(path.c_str(), "GIF", &error);
        ASSERT_NE(file, nullptr) << c.what;
        if (c.what != std::string("none written")) {
            Image image = image_pattern(64, 48, c.mode);
            FileSizeLimit limit(c.room);
            error = vy_file_info_write(file, 64, 48, c.mode, VY_BYTE);
            if (error == VY_ERR_NONE) error = vy_file_data_write(file, image.data.data());
            EXPECT_EQ(error == VY_ERR_NONE, c.images == 1) << c.what;
        }
        EXPECT_EQ(vy_file_close(file), VY_ERR_NONE) << c.what;
        std::FILE *left = std::fopen(path.c_str(), "rb");
        EXPECT_EQ(left != nullptr, c.images == 1) << c.what;
        if (left) std::fclose(left);
        std::remove(path.c_str());
    }
}

// The file must still change at close (a live source's rate comes only then) and cannot.
TEST(VyGif, ACloseThatCannotFinishTheFileFails) {
    std::string path = temp_path("unfinished.gif");
    VyError error;
    VyImageFile *file = vy_file_create(path.c_str(), "GIF", &error);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(frames_write(file, grey_frames(5, 16, 8), &error), 5);
    float fps = 20;
    vy_file_attr_set(file, "FPS", VY_FLOAT, 1, &fps);
    FileSizeLimit limit(1);
    EXPECT_EQ(vy_file_close(file), VY_ERR_ACCESS);
}

// What the Python imaging library takes as the milliseconds of each image.
std::vector<int> pil_durations(const std::string &path) {
    std::string out = temp_path("durations.txt");
    std::remove(out.c_str());
    shell("/usr/bin/python3 -c 'import sys; from PIL import Image, ImageSequence; "
          "print(*[f.info.get(\"duration\", 0) for f in ImageSequence.Iterator(Image.open(sys.argv[1]))])' " +
          path + " > " + out);
    std::ifstream in(out);
    std::vector<int> durations;
    for (int d; in >> d;) durations.push_back(d);
    return durations;
}

// The delays play the file at its rate, "FPS" of the first image or, when it holds another
// rate at close (a live source's, measured), that one.
TEST(VyGif, DelaysFollowTheRate) {
    struct Case {
        float first;
        float at_close;
        int frames;
        std::vector<int> durations;
    };
    const Case cases[] = {
        {25, 0, 3, {40, 40, 40}},
        {30, 0, 6, {30, 40, 30, 30, 40, 30}}, // a third of a second every ten frames
        {0, 20, 3, {50, 50, 50}},
        {25, 12.5, 2, {80, 80}},
        {1000, 0, 2, {10, 10}}, // the shortest delay; 0 would leave the player's own pace
    };
    for (const Case &c : cases) {
        std::string path = temp_path("paced.gif");
        VyError error;
        VyImageFile *file = vy_file_create(path.c_str(), "GIF", &error);
        ASSERT_NE(file, nullptr);
        if (c.first) vy_file_attr_set(file, "FPS", VY_FLOAT, 1, &c.first);
        ASSERT_EQ(frames_write(file, grey_frames(c.frames, 8, 4), &error), c.frames);
        if (c.at_close) vy_file_attr_set(file, "FPS", VY_FLOAT, 1, &c.at_close);
        ASSERT_EQ(vy_file_close(file), VY_ERR_NONE);
        EXPECT_EQ(pil_durations(path), c.durations) << c.first << " " << c.at_close;
    }
}

// A recording of more images than a fixed table held reads back whole.
TEST(VyGif, ManyImagesReadBackWhole) {
    std::vector<Image> frames = grey_frames(600, 4, 3);
    std::string path = temp_path("many.gif");
    {
        Writer writer(path, "GIF");
        VyError error;
        ASSERT_EQ(frames_write(writer.file, frames, &error), 600);
    }
    frames_expect(path, frames, 600);
}

// A file of more images than the reader takes is refused, not cut short; the scan stays within
// a table of that many positions.
TEST(VyGif, ImageCountsBeyondTheLimitAreRefused) {
    const int limit = 1 << 20;
    for (int count : {limit, limit + 1}) {
        ByteBuilder b = gif_start(2);
        b.b.reserve(b.b.size() + size_t(count) * 12 + 1);
        for (int i = 0; i < count; ++i) b.u8(0x2C).zeros(4).u16(1).u16(1).u8(0).u8(2).u8(0);
        b.u8(';');
        std::string path = temp_path("counted.gif");
        file_put(path, b.b);
        Reader reader(path);
        if (count == limit) {
            ASSERT_EQ(reader.error, VY_ERR_NONE);
            EXPECT_EQ(reader.count(), limit);
        } else {
            EXPECT_EQ(reader.error, VY_ERR_ACCESS);
        }
    }
}

} // namespace
