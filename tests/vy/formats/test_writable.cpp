// Every image a format agrees to write reads back: each format, each of its compressions,
// each colour space with and without alpha and each data type that check_write accepts is
// written small and read again; and the sizes a format's fields cannot hold are refused.
// What the image check answers before a file exists is what the first image's write gets.
#include <gtest/gtest.h>

#include <string>

#include "tests/vy/formats/format_test.h"

namespace {

TEST(VyWritable, WhatCheckWriteAcceptsReadsBack) {
    const char *names[VY_FORMATS_MAX];
    int count;
    vy_format_names(names, &count);
    for (int f = 0; f < count; ++f) {
        std::string format = names[f];
        const char *compressions[VY_FORMATS_MAX];
        int compression_count;
        ASSERT_EQ(
            vy_format_write_compressions(format.c_str(), compressions, &compression_count, -1, -1),
            VY_ERR_NONE);
        std::vector<std::string> kept(compressions, compressions + compression_count);
        for (const std::string &compression : kept)
            for (int space = VY_RGB; space <= VY_XYZ; ++space)
                for (int alpha : {0, int(VY_ALPHA)})
                    for (int type = VY_BYTE; type <= VY_CFLOAT; ++type) {
                        VyColorMode mode = space | alpha | VY_PACKED;
                        if (vy_raster_data_size(9, 3, mode, type) < 0 ||
                            vy_format_write_check(format.c_str(), compression.c_str(), mode,
                                                  type) != VY_ERR_NONE)
                            continue;
                        std::string what = format + " " + compression + " space " +
                                           std::to_string(space) + " alpha " +
                                           std::to_string(alpha) + " type " + std::to_string(type);
                        std::string path = temp_path("writable." + format);
                        Image image = image_pattern(9, 3, mode, type, 16);
                        ASSERT_EQ(image_save(path, format.c_str(), image, compression.c_str()),
                                  VY_ERR_NONE)
                            << what;
                        Reader reader(path);
                        ASSERT_EQ(reader.error, VY_ERR_NONE) << what;
                        Image read;
                        EXPECT_EQ(reader.read(0, &read), VY_ERR_NONE) << what;
                        EXPECT_EQ(read.width, 9) << what;
                        EXPECT_EQ(read.height, 3) << what;
                    }
    }
}

// Asked before the file exists, the image check refuses exactly the first images whose
// declaration or pixels the format then refuses, with the same code: a caller that asks first
// creates no file the format would refuse. The sizes straddle the formats' field limits.
TEST(VyWritable, ImageCheckAnswersAsTheFirstImageWrite) {
    const char *names[VY_FORMATS_MAX];
    int count;
    vy_format_names(names, &count);
    const int sizes[][2] = {{1, 1},     {255, 255},  {256, 1},     {1, 256},    {65500, 1},
                            {65501, 1}, {65534, 1},  {65535, 1},   {65536, 1},  {1, 65536},
                            {65537, 1}, {1000000, 1}, {1000001, 1}};
    std::string path = temp_path("first_image");
    for (int f = 0; f < count; ++f)
        for (const auto &size : sizes)
            for (int space = VY_RGB; space <= VY_XYZ; ++space)
                for (int alpha : {0, int(VY_ALPHA)})
                    for (int type = VY_BYTE; type <= VY_CFLOAT; ++type) {
                        VyColorMode mode = space | alpha | VY_PACKED;
                        if (vy_raster_data_size(size[0], size[1], mode, type) < 0) continue;
                        // Past 65537 only PNG's limit is left: byte pixels of each space show it.
                        if (size[0] > 65537 && (alpha || type != VY_BYTE)) continue;
                        VyError asked = vy_format_image_write_check(names[f], "", size[0],
                                                                     size[1], mode, type);
                        if (asked == VY_ERR_DATA && vy_format_image_write_check(
                                                        names[f], "", 1, 1, mode, type) != 0)
                            continue; // the mode alone, the other test's table
                        VyImageFile *file = vy_file_create(path.c_str(), names[f], nullptr);
                        ASSERT_NE(file, nullptr) << names[f];
                        Image image = image_make(size[0], size[1], mode, type);
                        VyError written =
                            vy_file_info_write(file, size[0], size[1], mode, VyDataType(type));
                        if (written == VY_ERR_NONE)
                            written = vy_file_data_write(file, image.data.data());
                        vy_file_close(file);
                        EXPECT_EQ(written, asked)
                            << names[f] << " " << size[0] << " x " << size[1] << " space "
                            << space << " alpha " << alpha << " type " << type;
                    }
}

} // namespace
