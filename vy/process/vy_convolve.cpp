#include "vy/process/vy_convolve.h"
#include "vy/process/vy_kernel.h"

#include <cstring>
#include <type_traits>
#include <vector>

#include "vy/process/vy_convolve_line.h"
#include "vy/process/vy_process.h"

namespace {

// The taps of a kernel as the plane routines use them: rows 0..2hh and columns 0..2hw
// (an even side's last row or column is left out), with the divisor over all entries.
template <class A>
struct Taps {
    int hw, hh;
    std::vector<A> weights;
    A divisor;
};

template <class A, class K>
Taps<A> taps_of(const VyRaster *kernel, bool scaled) {
    const K *k = vy_plane<K>(kernel, 0);
    Taps<A> t;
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

// Source lines converted to the accumulator type and widened by the mirrored border, kept
// in a ring indexed by line number: the lines one output line reads never share a slot.
template <class A, class E>
class LineRing {
  public:
    LineRing(const E *plane, int width, int channels, int half, int slots)
        : plane_(plane), width_(width), channels_(channels), half_(half), slots_(slots),
          stride_((width + 2 * half) * channels + VY_CONVOLVE_SLACK),
          data_(size_t(stride_) * slots, A(0)), held_(slots, -1) {}

    const A *line(int y) {
        int slot = y % slots_;
        A *out = data_.data() + size_t(slot) * stride_;
        if (held_[slot] != y) {
            held_[slot] = y;
            const E *in = plane_ + size_t(y) * width_ * channels_;
            for (int c = 0; c < half_; ++c) border(out, in, c);
            for (int i = 0; i < width_ * channels_; ++i) out[half_ * channels_ + i] = A(in[i]);
            for (int c = half_ + width_; c < width_ + 2 * half_; ++c) border(out, in, c);
        }
        return out;
    }

  private:
    void border(A *out, const E *in, int c) {
        int x = vy_mirror_index(c - half_, width_);
        for (int ch = 0; ch < channels_; ++ch) out[c * channels_ + ch] = A(in[x * channels_ + ch]);
    }

    const E *plane_;
    int width_, channels_, half_, slots_, stride_;
    std::vector<A> data_;
    std::vector<int> held_;
};

int32_t divide(int32_t sum, int32_t divisor) {
    return divisor == -1 ? int32_t(0u - uint32_t(sum)) : sum / divisor;
}

// The store of one finished line by source type and accumulator: clamped for byte and
// ushort, float quotients truncated.
template <class S, class A>
void store_line(const A *acc, A divisor, S *out, int count) {
    if constexpr (std::is_same_v<A, float>) {
        if constexpr (std::is_same_v<S, float> || std::is_same_v<S, VyComplex>)
            std::memcpy(out, acc, count * sizeof(float));
        else
            vy_convolve_store(acc, out, count);
    } else {
        for (int i = 0; i < count; ++i) {
            int32_t q = divide(acc[i], divisor);
            if constexpr (std::is_same_v<S, uint8_t>)
                out[i] = vy_clamp_byte(q);
            else if constexpr (std::is_same_v<S, uint16_t>)
                out[i] = vy_clamp_ushort(q);
            else
                out[i] = S(q);
        }
    }
}

template <class S, class A>
int convolve_plane(const S *source, S *destination, int width, int height, const Taps<A> &t,
                   int counter) {
    constexpr bool complex = std::is_same_v<S, VyComplex>;
    using E = std::conditional_t<complex, float, S>;
    constexpr int channels = complex ? 2 : 1;
    int rows = 2 * t.hh + 1, taps = 2 * t.hw + 1, count = width * channels;
    LineRing<A, E> ring(reinterpret_cast<const E *>(source), width, channels, t.hw, rows);
    std::vector<const A *> lines(rows);
    std::vector<A> acc(count);
    E *out = reinterpret_cast<E *>(destination);
    for (int y = 0; y < height; ++y) {
        for (int k = 0; k < rows; ++k) lines[k] = ring.line(vy_mirror_index(y - t.hh + k, height));
        if constexpr (std::is_same_v<A, float>)
            vy_convolve_line_float(lines.data(), rows, t.weights.data(), taps, channels, count,
                                   t.divisor, acc.data());
        else
            vy_convolve_line_int(lines.data(), rows, t.weights.data(), taps, channels, count,
                                 acc.data());
        store_line(acc.data(), t.divisor, out + size_t(y) * count, count);
        if (!vy_progress_step(counter)) return 0;
    }
    return 1;
}

template <class A, class K>
int planes_with(const VyRaster *source, VyRaster *destination, const VyRaster *kernel, int counter,
                bool scaled) {
    Taps<A> t = taps_of<A, K>(kernel, scaled);
    int result = 0;
    for (int p = 0; p < source->depth; ++p) {
        result = 0;
        auto run = [&]<class S>() {
            if constexpr (std::is_same_v<A, float> ||
                          !(std::is_same_v<S, float> || std::is_same_v<S, VyComplex>))
                result = convolve_plane(vy_plane<S>(source, p), vy_plane<S>(destination, p),
                                        source->width, source->height, t, counter);
        };
        vy_with_type<uint8_t, uint16_t, int32_t, float, VyComplex>(source->type, run);
        if (!result) break;
    }
    return result;
}

int planes(const VyRaster *source, VyRaster *destination, const VyRaster *kernel, int counter,
           bool scaled) {
    if (kernel->type == VY_FLOAT)
        return planes_with<float, float>(source, destination, kernel, counter, scaled);
    if (kernel->type != VY_INT) return 0;
    // Float sources take an int kernel's entries and divisor as floats.
    if (source->type == VY_FLOAT || source->type == VY_CFLOAT)
        return planes_with<float, int32_t>(source, destination, kernel, counter, scaled);
    return planes_with<int32_t, int32_t>(source, destination, kernel, counter, scaled);
}

int convolve_counted(const VyRaster *source, VyRaster *destination, const VyRaster *kernel,
                     bool scaled) {
    return vy_counted("Convolution", source->depth * source->height, vy_kernel_message(kernel),
                      [&](int id) { return planes(source, destination, kernel, id, scaled); });
}

} // namespace

int vy_convolve_planes(const VyRaster *source, VyRaster *destination, const VyRaster *kernel,
                       int counter) {
    return planes(source, destination, kernel, counter, true);
}

int vy_convolve(const VyRaster *source, VyRaster *destination, const VyRaster *kernel) {
    return convolve_counted(source, destination, kernel, true);
}

int vy_convolve_unscaled(const VyRaster *source, VyRaster *destination, const VyRaster *kernel) {
    return convolve_counted(source, destination, kernel, false);
}

int vy_convolve_repeat(const VyRaster *source, VyRaster *destination, const VyRaster *kernel,
                       int count) {
    VyRasterPtr work(vy_raster_twin(destination));
    if (!work) return 0;
    int total = source->depth * source->height * (count > 0 ? count : 0);
    int result = vy_counted("Repeated Convolution", total, vy_kernel_message(kernel), [&](int id) {
        const VyRaster *from = source;
        for (int pass = 1; pass <= count; ++pass) {
            VyRaster *to = pass % 2 ? destination : work.get();
            if (!vy_convolve_planes(from, to, kernel, id)) return 0;
            from = to;
        }
        return 1;
    });
    if (result && count > 0 && count % 2 == 0) std::swap(destination->planes, work->planes);
    return result;
}
