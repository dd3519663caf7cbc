// Byte stream tests that every file module must pass (the stdio module natively, the
// Windows module under Wine). The including file provides GoogleTest and instantiates
// VyFileStreamTest with the module indices it covers.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vy/vy_stream.h"

// The fixture runs every test once per module index. SetUp makes that module current, and TearDown
// restores the previous one and deletes each file the test named through path().
class VyFileStreamTest : public testing::TestWithParam<int> {
  protected:
    // vy_stream_module_select returns the module that was current, which TearDown needs to restore
    // it.
    void SetUp() override { previous = vy_stream_module_select(GetParam()); }
    void TearDown() override {
        vy_stream_module_select(previous);
        // Paths whose creation failed are listed too, so std::remove simply fails for them.
        for (const std::string &p : paths) std::remove(p.c_str());
    }
    // A file in the working directory, removed after the test.
    std::string path(const char *name) {
        // The module index is part of the name, so runs for different modules never share a file.
        std::string p = "vy_stream_" + std::to_string(GetParam()) + "_" + name;
        paths.push_back(p);
        return p;
    }
    std::string file_with(const char *name, const std::vector<unsigned char> &bytes) {
        std::string p = path(name);
        VyStreamHandle *h = vy_stream_create(p.c_str());
        EXPECT_NE(h, nullptr);
        // The path is returned even when creation failed. The EXPECT above has already recorded
        // the failure.
        if (!h) return p;
        // The bytes are copied because a write may reorder the caller's buffer in place, as the
        // big-endian write test shows.
        std::vector<unsigned char> copy = bytes;
        EXPECT_EQ(vy_stream_write(h, copy.data(), int(copy.size()), 1), int(copy.size()));
        vy_stream_close(h);
        return p;
    }
    std::vector<unsigned char> bytes_of(const std::string &p) {
        VyStreamHandle *h = vy_stream_open(p.c_str());
        std::vector<unsigned char> bytes;
        if (!h) return bytes;
        // The whole file is sized first and then read in one call of 1-byte items. A file that
        // cannot be opened yields an empty vector.
        bytes.resize(size_t(vy_stream_size(h)));
        vy_stream_read(h, bytes.data(), int(bytes.size()), 1);
        vy_stream_close(h);
        return bytes;
    }

    int previous = 0;
    std::vector<std::string> paths;
};

TEST_P(VyFileStreamTest, BigEndianItemsSwap) {
    std::string p = file_with("be16", {1, 2, 3, 4, 5, 6});
    VyStreamHandle *h = vy_stream_open(p.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(vy_stream_object(h)->is_new, 0);
    // With big-endian order set, the file bytes 01 02 read as 0x0102 whatever the CPU order is.
    EXPECT_EQ(vy_stream_order_set(h, VY_BIG_ENDIAN), vy_cpu_byte_order());
    uint16_t items[3];
    EXPECT_EQ(vy_stream_read(h, items, 3, 2), 3);
    EXPECT_EQ(items[0], 0x0102);
    EXPECT_EQ(items[1], 0x0304);
    EXPECT_EQ(items[2], 0x0506);
    // The bytes are reread as 1-byte items, which are never swapped, to show the reads above
    // changed nothing in the file.
    vy_stream_seek_set(h, 0);
    unsigned char raw[6];
    EXPECT_EQ(vy_stream_read(h, raw, 6, 1), 6);
    EXPECT_EQ(raw[0], 1);
    EXPECT_EQ(raw[5], 6);
    vy_stream_close(h);

    std::string q = path("be32");
    h = vy_stream_create(q.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(vy_stream_object(h)->is_new, 1);
    vy_stream_order_set(h, VY_BIG_ENDIAN);
    unsigned char item[4] = {0x44, 0x33, 0x22, 0x11};
    // The call writes one 4-byte item. The bytes 44 33 22 11 reach the file as 11 22 33 44 on
    // either CPU order.
    EXPECT_EQ(vy_stream_write(h, item, 1, 4), 1);
    vy_stream_close(h);
    EXPECT_EQ(item[0], 0x11); // the caller's item is left in file order
    EXPECT_EQ(bytes_of(q), (std::vector<unsigned char>{0x11, 0x22, 0x33, 0x44}));
}

TEST_P(VyFileStreamTest, ShortReadFailsUntilTheNextOperation) {
    std::string p = file_with("short", {1, 2, 3, 4, 5});
    VyStreamHandle *h = vy_stream_open(p.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(vy_stream_size(h), 5);
    EXPECT_FALSE(vy_stream_failed(h));
    EXPECT_FALSE(vy_stream_at_end(h));
    unsigned char buffer[8];
    // Asking for 8 bytes with only 5 present returns the 5 it got and marks both failure and end.
    EXPECT_EQ(vy_stream_read(h, buffer, 8, 1), 5);
    EXPECT_TRUE(vy_stream_failed(h));
    EXPECT_TRUE(vy_stream_at_end(h));
    // A seek clears the failure left by the short read.
    vy_stream_seek_set(h, 1);
    EXPECT_FALSE(vy_stream_failed(h));
    EXPECT_EQ(vy_stream_tell(h), 1);
    // Two 4-byte items from 4 bytes left: one whole item.
    EXPECT_EQ(vy_stream_read(h, buffer, 2, 4), 1);
    EXPECT_TRUE(vy_stream_failed(h));
    vy_stream_close(h);
}

TEST_P(VyFileStreamTest, SeeksTellAndCreateTruncates) {
    std::string p = file_with("seek", std::vector<unsigned char>(10, 7));
    VyStreamHandle *h = vy_stream_open(p.c_str());
    ASSERT_NE(h, nullptr);
    // On a 10-byte file, seeking 4 back from the end gives 6, and 2 back from there gives 4.
    vy_stream_seek_end(h, -4);
    EXPECT_EQ(vy_stream_tell(h), 6);
    vy_stream_seek_cur(h, -2);
    EXPECT_EQ(vy_stream_tell(h), 4);
    EXPECT_FALSE(vy_stream_failed(h));
    // 4 − 7 would be −3, so the seek fails.
    vy_stream_seek_cur(h, -7); // before the start
    EXPECT_TRUE(vy_stream_failed(h));
    vy_stream_close(h);

    // Creating over the existing 10-byte file truncates it to 0.
    h = vy_stream_create(p.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(vy_stream_size(h), 0);
    // The printf call returns the bytes written: "w=42;" is 5.
    EXPECT_EQ(vy_stream_printf(h, "%s=%d;", "w", 42), 5);
    vy_stream_close(h);
    EXPECT_EQ(bytes_of(p), (std::vector<unsigned char>{'w', '=', '4', '2', ';'}));
}

// A writer cuts back what it wrote past a point (an image the device refused) and goes on
// from there; the buffered bytes written after the cut point are not written later.
TEST_P(VyFileStreamTest, TruncateCutsAndWritingGoesOn) {
    std::string p = path("cut");
    VyStreamHandle *h = vy_stream_create(p.c_str());
    ASSERT_NE(h, nullptr);
    std::vector<unsigned char> bytes(100, 7);
    vy_stream_write(h, bytes.data(), 100, 1);
    vy_stream_flush(h);
    EXPECT_FALSE(vy_stream_failed(h));
    // These 50 bytes may still be buffered. The truncate must drop them rather than flush them
    // past the cut.
    vy_stream_write(h, bytes.data(), 50, 1); // buffered, then given up
    vy_stream_truncate(h, 10);
    EXPECT_FALSE(vy_stream_failed(h));
    EXPECT_EQ(vy_stream_tell(h), 10);
    unsigned char end = ';';
    // The ';' lands at offset 10, so the file ends as 10 sevens and ';', 11 bytes in all.
    vy_stream_write(h, &end, 1, 1);
    vy_stream_flush(h);
    EXPECT_FALSE(vy_stream_failed(h));
    vy_stream_close(h);
    std::vector<unsigned char> want(10, 7);
    want.push_back(';');
    EXPECT_EQ(bytes_of(p), want);
}

// A discarded stream removes the file it created, and only that: a file opened for reading
// stays.
TEST_P(VyFileStreamTest, DiscardRemovesOnlyAFileItCreated) {
    std::string kept = file_with("kept", {1, 2, 3});
    VyStreamHandle *h = vy_stream_open(kept.c_str());
    ASSERT_NE(h, nullptr);
    // A stream opened for reading is discarded, and its file must keep its 3 bytes.
    vy_stream_discard(h);
    EXPECT_EQ(bytes_of(kept), (std::vector<unsigned char>{1, 2, 3}));
    std::string gone = path("gone");
    h = vy_stream_create(gone.c_str());
    ASSERT_NE(h, nullptr);
    unsigned char byte = 7;
    EXPECT_EQ(vy_stream_write(h, &byte, 1, 1), 1);
    vy_stream_discard(h);
    // After discard, the created file no longer exists, so opening it gives no handle.
    EXPECT_EQ(vy_stream_open(gone.c_str()), nullptr);
}

TEST_P(VyFileStreamTest, MissingFileGivesNoHandle) {
    EXPECT_EQ(vy_stream_open("vy_stream_no_such_file.bin"), nullptr);
    // Creation inside a missing directory fails rather than creating the directory.
    EXPECT_EQ(vy_stream_create("vy_no_such_dir/x.bin"), nullptr);
}

TEST_P(VyFileStreamTest, SubStreamCountsFromItsStart) {
    std::vector<unsigned char> bytes(120);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (unsigned char)i;
    std::string p = file_with("sub", bytes);
    VyStreamHandle *parent = vy_stream_open(p.c_str());
    ASSERT_NE(parent, nullptr);
    vy_stream_order_set(parent, VY_BIG_ENDIAN);
    vy_stream_seek_set(parent, 100);
    // The sub-stream module is selected only for this open. The previous one is restored at once,
    // so later opens use the module under test.
    int module = vy_stream_module_select(VY_STREAM_SUB);
    VyStreamHandle *sub = vy_stream_open(parent);
    vy_stream_module_select(module);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(vy_stream_tell(sub), 0);
    // The size reports 120, the parent's whole size, not the 20 bytes after the sub-stream's
    // start.
    EXPECT_EQ(vy_stream_size(sub), 120);
    vy_stream_seek_set(sub, 2);
    // Positions in the sub-stream map to 100 + offset in the parent.
    EXPECT_EQ(vy_stream_tell(parent), 102);
    uint16_t item = 0;
    EXPECT_EQ(vy_stream_read(sub, &item, 1, 2), 1); // in the parent's byte order
    // Bytes 102 and 103 are combined big-endian, the order set on the parent.
    EXPECT_EQ(item, 102 << 8 | 103);
    vy_stream_close(sub);
    // Closing the sub-stream leaves the parent open, positioned after the 2 bytes read through it.
    EXPECT_EQ(vy_stream_tell(parent), 104); // still open
    vy_stream_close(parent);
}
