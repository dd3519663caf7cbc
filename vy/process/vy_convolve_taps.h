// The parts of a convolution that the direct form and the Gaussian's split form share: a
// kernel's taps with its divisor, and the ring of source lines widened by the mirrored border.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "vy/process/vy_convolve_line.h"
#include "vy/process/vy_process.h"

// The taps of a kernel as the plane routines use them: rows 0..2hh and columns 0..2hw
// (an even side's last row or column is left out), with the divisor over all entries.
template <class A>
struct VyTaps {
    int hw, hh;
    std::vector<A> weights;
    A divisor;
};

template <class A, class K>
VyTaps<A> vy_taps_of(const VyRaster *kernel, bool scaled) {
    const K *k = vy_plane<K>(kernel, 0);
    VyTaps<A> t;
    t.hw = vy_kernel_half(kernel->width);
    t.hh = vy_kernel_half(kernel->height);
    for (int i = 0; i <= 2 * t.hh; ++i)
        for (int j = 0; j <= 2 * t.hw; ++j) t.weights.push_back(A(k[i * kernel->width + j]));
    // An int kernel sums in wrapping 32-bit integers, a float kernel in single precision.
    std::conditional_t<std::is_same_v<K, float>, float, uint32_t> sum = 0;
    for (int i = 0; i < kernel->pixel_count; ++i) sum += k[i];
    K divisor = K(sum);
    t.divisor = scaled && divisor != 0 ? A(divisor) : A(1);
    return t;
}

// Lines of stride values kept in a ring indexed by line number, each made by fill (y, line)
// when first asked for: the lines one output line reads never share a slot.
template <class A>
class VyRing {
  public:
    VyRing(int stride, int slots)
        : slots_(slots), stride_(stride), data_(size_t(stride) * slots, A(0)), held_(slots, -1) {}

    template <class F>
    const A *line(int y, F &&fill) {
        int slot = y % slots_;
        A *out = data_.data() + size_t(slot) * stride_;
        if (held_[slot] != y) {
            held_[slot] = y;
            fill(y, out);
        }
        return out;
    }

  private:
    int slots_, stride_;
    std::vector<A> data_;
    std::vector<int> held_;
};

// Source lines converted to the accumulator type and widened by the mirrored border.
template <class A, class E>
class VyLineRing {
  public:
    VyLineRing(const E *plane, int width, int channels, int half, int slots)
        : plane_(plane), width_(width), channels_(channels), half_(half),
          ring_((width + 2 * half) * channels + VY_CONVOLVE_SLACK, slots) {}

    const A *line(int y) {
        return ring_.line(y, [this](int y, A *out) {
            const E *in = plane_ + size_t(y) * width_ * channels_;
            for (int c = 0; c < half_; ++c) border(out, in, c);
            for (int i = 0; i < width_ * channels_; ++i) out[half_ * channels_ + i] = A(in[i]);
            for (int c = half_ + width_; c < width_ + 2 * half_; ++c) border(out, in, c);
        });
    }

  private:
    void border(A *out, const E *in, int c) {
        int x = vy_mirror_index(c - half_, width_);
        for (int ch = 0; ch < channels_; ++ch) out[c * channels_ + ch] = A(in[x * channels_ + ch]);
    }

    const E *plane_;
    int width_, channels_, half_;
    VyRing<A> ring_;
};
