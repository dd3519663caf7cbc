// Address space for blocks of many gigabytes that costs only the pages a test touches: the
// pages read as zero bytes, or fault at once when the mapping is made inaccessible.
#pragma once

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <stddef.h>

class KelMapping {
  public:
    KelMapping(size_t size, int protection) : size_(size) {
        void *at =
            mmap(nullptr, size, protection, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        EXPECT_NE(at, MAP_FAILED) << "mapping " << size << " bytes";
        bytes_ = at == MAP_FAILED ? nullptr : static_cast<char *>(at);
    }
    ~KelMapping() {
        if (bytes_) munmap(bytes_, size_);
    }
    KelMapping(const KelMapping &) = delete;
    KelMapping &operator=(const KelMapping &) = delete;

    char *bytes() const { return bytes_; }

  private:
    char *bytes_;
    size_t size_;
};

constexpr size_t KEL_MEGABYTE = size_t(1) << 20;
