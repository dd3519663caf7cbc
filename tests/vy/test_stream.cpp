// Byte streams: the file module (stdio natively), memory blocks, the module table and
// byte swapping.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/vy/stream_file_cases.h"

// Runs the shared file stream cases under the stdio module and under the Windows module number. It
// then tests the memory stream module, the module table and byte swapping. The memory fixture
// selects the memory module before each test and restores the replaced one afterwards, because
// vy_stream_create and vy_stream_open use the selected module. A VyMemoryBlock holds the data
// pointer, its size and a growth factor, and the stream writes a new pointer and size back into it
// when the block changes.
INSTANTIATE_TEST_SUITE_P(Stdio, VyFileStreamTest, testing::Values(VY_STREAM_STDIO));
// Module 0 of a program without the Windows library is the stdio stream.
INSTANTIATE_TEST_SUITE_P(Default, VyFileStreamTest, testing::Values(VY_STREAM_WIN));

namespace {

class VyMemoryStreamTest : public testing::Test {
  protected:
    void SetUp() override { previous = vy_stream_module_select(VY_STREAM_MEMORY); }
    void TearDown() override { vy_stream_module_select(previous); }
    int previous = 0;
};

TEST_F(VyMemoryStreamTest, GrowsByItsFactor) {
    VyMemoryBlock block = {std::malloc(100), 100, 0.5f};
    VyStreamHandle *h = vy_stream_create(&block);
    ASSERT_NE(h, nullptr);
    // A created stream starts empty even over a 100-byte block.
    EXPECT_EQ(vy_stream_size(h), 0);
    vy_stream_seek_set(h, 90);
    unsigned char bytes[40] = {};
    bytes[39] = 0xEE;
    // Writing 40 bytes at offset 90 needs 130 bytes, so the block grows by half of 100 to 150. The
    // stream size is the 130 bytes written up to.
    EXPECT_EQ(vy_stream_write(h, bytes, 40, 1), 40);
    EXPECT_FALSE(vy_stream_failed(h));
    EXPECT_EQ(block.size, 150);
    EXPECT_EQ(vy_stream_size(h), 130);
    EXPECT_EQ(static_cast<unsigned char *>(block.data)[129], 0xEE);
    vy_stream_close(h);
    std::free(block.data);
}

TEST_F(VyMemoryStreamTest, FixedBlockWritesWhatFits) {
    VyMemoryBlock block = {std::malloc(100), 100, 0.0f};
    VyStreamHandle *h = vy_stream_create(&block);
    vy_stream_seek_set(h, 90);
    unsigned char bytes[40] = {};
    // With factor 0 the block does not grow: only the 10 bytes up to 100 are written, and the
    // stream is marked failed.
    EXPECT_EQ(vy_stream_write(h, bytes, 40, 1), 10);
    EXPECT_TRUE(vy_stream_failed(h));
    EXPECT_EQ(block.size, 100);
    vy_stream_close(h);
    std::free(block.data);
}

TEST_F(VyMemoryStreamTest, EmptyBlockGrowsWithoutLooping) {
    // Creating over a null, zero-size block allocates it; the 4-byte write then leaves a block of
    // exactly 4.
    VyMemoryBlock block = {nullptr, 0, 2.0f};
    VyStreamHandle *h = vy_stream_create(&block);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(block.data, nullptr);
    uint32_t item = 0x01020304;
    // Big-endian order puts the high byte 1 first.
    vy_stream_order_set(h, VY_BIG_ENDIAN);
    EXPECT_EQ(vy_stream_write(h, &item, 1, 4), 1);
    EXPECT_EQ(block.size, 4);
    EXPECT_EQ(static_cast<unsigned char *>(block.data)[0], 1);
    vy_stream_close(h);
    std::free(block.data);
}

TEST_F(VyMemoryStreamTest, ReadsAndSeeks) {
    unsigned char data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    VyMemoryBlock block = {data, 10, 0.0f};
    VyStreamHandle *h = vy_stream_open(&block);
    ASSERT_NE(h, nullptr);
    // Seeking -4 from the end lands at 6. Seeking before the start or past the 10-byte end fails
    // and leaves the position unchanged, while seeking to 8 inside clears the failure.
    vy_stream_seek_end(h, -4);
    EXPECT_EQ(vy_stream_tell(h), 6);
    vy_stream_seek_cur(h, -7);
    EXPECT_TRUE(vy_stream_failed(h));
    EXPECT_EQ(vy_stream_tell(h), 6);
    vy_stream_seek_set(h, 11);
    EXPECT_TRUE(vy_stream_failed(h));
    vy_stream_seek_set(h, 8);
    EXPECT_FALSE(vy_stream_failed(h));
    unsigned char out[4];
    // Only 2 of the 4 bytes remain, so the read returns 2 and marks both failure and end.
    EXPECT_EQ(vy_stream_read(h, out, 4, 1), 2);
    EXPECT_TRUE(vy_stream_failed(h));
    EXPECT_TRUE(vy_stream_at_end(h));
    EXPECT_EQ(out[1], 9);
    // A negative item size reads nothing.
    EXPECT_EQ(vy_stream_read(h, out, -1, 1), 0);
    vy_stream_close(h);

    // Open needs existing data; a null pointer fails even with a size.
    VyMemoryBlock none = {nullptr, 10, 0.0f};
    EXPECT_EQ(vy_stream_open(&none), nullptr);
}

TEST(VyStreamTable, SelectAndAdd) {
    // Select returns the previous module, or -1 for an out-of-range number, as the memory then 0
    // sequence shows. Added modules take the numbers from 4 up to the maximum, after which add
    // returns -1.
    EXPECT_EQ(vy_stream_module_select(4), -1);
    EXPECT_EQ(vy_stream_module_select(-1), -1);
    EXPECT_EQ(vy_stream_module_select(VY_STREAM_MEMORY), 0);
    EXPECT_EQ(vy_stream_module_select(0), VY_STREAM_MEMORY);
    for (int i = 4; i < VY_STREAM_MODULES_MAX; ++i)
        EXPECT_EQ(vy_stream_module_add(vy_memory_stream_make), i);
    EXPECT_EQ(vy_stream_module_add(vy_memory_stream_make), -1);
}

TEST(VyStreamSwap, ItemSizes) {
    unsigned char b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The arguments are count then item size. Two items of size 2 swap within pairs, one item of
    // size 8 reverses all eight bytes, and an item of size 3 is left as is.
    vy_swap_items(b, 2, 2);
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(b[3], 3);
    vy_swap_items(b, 1, 8);
    EXPECT_EQ(b[0], 8);
    EXPECT_EQ(b[7], 2);
    unsigned char c[3] = {1, 2, 3};
    vy_swap_items(c, 1, 3);
    EXPECT_EQ(c[0], 1);
    // The test expects a little-endian host.
    EXPECT_EQ(vy_cpu_byte_order(), VY_LITTLE_ENDIAN);
}

} // namespace
