// The shared helpers of the formats that code their files themselves: the red and blue
// exchange of three- and four-byte pixels on every length around its whole-register steps.
#include <gtest/gtest.h>

#include <vector>

#include "vy/formats/vy_format_io.h"

namespace {

TEST(VyFormatIo, FirstAndThirdBytesTradePlaces) {
    for (int size : {3, 4}) {
        for (int count = 0; count <= 40; ++count) {
            // A guard byte after the pixels must stay.
            std::vector<unsigned char> line(size_t(count * size) + 1), expected;
            for (size_t i = 0; i < line.size(); ++i) line[i] = (unsigned char)(i * 7 + 1);
            expected = line;
            for (int p = 0; p < count; ++p) std::swap(expected[p * size], expected[p * size + 2]);
            vy_swap_first_third(line.data(), count, size);
            EXPECT_EQ(line, expected) << size << "-byte pixels, " << count;
        }
    }
}

} // namespace
