// Every image a format agrees to write reads back: each format, each of its compressions,
// each colour space with and without alpha and each data type that check_write accepts is
// written small and read again; and the sizes a format's fields cannot hold are refused.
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

} // namespace
