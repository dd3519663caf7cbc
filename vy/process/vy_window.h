// The lines around an output line of a neighbourhood operation, each widened by the
// mirrored border and converted to the type the operation computes in, so that the sample
// at window column j of output column x is row(i)[x + j] with no border test per tap.
#pragma once

#include <vector>

#include "vy/process/vy_process.h"

template <class A, class E>
class VyWindowRows {
  public:
    // A window of (2 half_h + 1) lines and (2 half_w + 1) columns over a width x height plane.
    VyWindowRows(const E *plane, int width, int height, int half_w, int half_h)
        : plane_(plane), width_(width), height_(height), half_w_(half_w), half_h_(half_h),
          stride_(width + 2 * half_w), data_(size_t(stride_) * (2 * half_h + 1)) {}

    // Fills row i with source line y - half_h + i (mirrored) for every i.
    void load(int y) {
        for (int i = 0; i <= 2 * half_h_; ++i) {
            const E *in = plane_ + size_t(vy_mirror_index(y - half_h_ + i, height_)) * width_;
            A *out = data_.data() + size_t(i) * stride_;
            for (int c = 0; c < half_w_; ++c) out[c] = A(in[vy_mirror_index(c - half_w_, width_)]);
            for (int x = 0; x < width_; ++x) out[half_w_ + x] = A(in[x]);
            for (int c = half_w_ + width_; c < stride_; ++c)
                out[c] = A(in[vy_mirror_index(c - half_w_, width_)]);
        }
    }

    const A *row(int i) const { return data_.data() + size_t(i) * stride_; }

  private:
    const E *plane_;
    int width_, height_, half_w_, half_h_, stride_;
    std::vector<A> data_;
};
