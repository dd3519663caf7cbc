#include "vy/process/vy_gauss.h"

#include <algorithm>
#include <cmath>

#include "vy/process/vy_arith.h"
#include "vy/process/vy_convolve.h"
#include "vy/process/vy_gauss_split.h"
#include "vy/process/vy_process.h"
#include "vy/process/vy_render.h"

namespace {

// Deviations beyond this give kernels larger than any raster may be.
constexpr float GAUSS_S_LIMIT = 1e6f;

// A Gray kernel of side n with its "Description", or null.
VyRasterPtr kernel(int n, VyDataType type, const char *description) {
    VyRasterPtr k(vy_raster_create(n, n, VY_GRAY, type));
    if (k) vy_raster_attr_set(k.get(), "Description", VY_BYTE, -1, description);
    return k;
}

// A float kernel of side n rendered with the bell of deviation s (the Gaussian or its
// Laplacian), or null.
VyRasterPtr bell(int n, float s, const char *description, int (*render)(VyRaster *, float)) {
    VyRasterPtr k = kernel(n, VY_FLOAT, description);
    if (k && !render(k.get(), s)) k.reset();
    return k;
}

bool usable(float s) {
    return s > 0 && s < GAUSS_S_LIMIT;
}

VyRasterPtr fast_kernel() {
    VyRasterPtr k = kernel(3, VY_INT, "Gaussian");
    if (k) {
        static const int32_t taps[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
        std::copy(taps, taps + 9, vy_plane<int32_t>(k.get(), 0));
    }
    return k;
}

} // namespace

int vy_gauss_size(float s) {
    return int(s * 3.35 + 0.3333) * 2 + 1;
}

int vy_gauss_fast_count(float s) {
    return vy_trunc_int(s * s * 1.7321f + 0.5);
}

int vy_gauss_blur(const VyRaster *source, VyRaster *destination, float s) {
    if (!usable(s)) return 0;
    VyRasterPtr k = bell(vy_gauss_size(s), s, "Gaussian", vy_pattern_gauss);
    if (!k) return 0;
    int split = vy_gauss_split(source, destination, k.get());
    return split >= 0 ? split : vy_convolve(source, destination, k.get());
}

int vy_gauss_fast(const VyRaster *source, VyRaster *destination, float s) {
    VyRasterPtr k = fast_kernel();
    return k ? vy_convolve_repeat(source, destination, k.get(), vy_gauss_fast_count(s)) : 0;
}

// The kernel sums to a small residue, not to a scale: dividing by it would flip the sign
// and blow up the response, so the sum is taken as it is.
int vy_log_filter(const VyRaster *source, VyRaster *destination, float s) {
    if (!usable(s)) return 0;
    VyRasterPtr k = bell(vy_gauss_size(s), s, "Laplacian Of Gaussian", vy_pattern_log);
    if (!k) return 0;
    if (source->type != VY_BYTE && source->type != VY_USHORT)
        return vy_convolve_unscaled(source, destination, k.get());
    VyRasterPtr work(vy_raster_twin(destination));
    if (!work) return 0;
    vy_unary_op(source, work.get(), 0);
    return vy_convolve_unscaled(work.get(), destination, k.get());
}

int vy_dog_fast(const VyRaster *source, VyRaster *destination, float s1, float s2) {
    VyRasterPtr k = fast_kernel();
    VyRasterPtr a(vy_raster_twin(source)), b(vy_raster_twin(source));
    if (!k || !a || !b) return 0;
    if (!vy_convolve_repeat(source, a.get(), k.get(), vy_gauss_fast_count(s1)) ||
        !vy_convolve_repeat(source, b.get(), k.get(), vy_gauss_fast_count(s2)))
        return 0;
    vy_binary_op(a.get(), b.get(), destination, 1);
    return 1;
}

int vy_dog_filter(const VyRaster *source, VyRaster *destination, float s1, float s2) {
    if (!usable(s1) || !usable(s2)) return 0;
    VyRasterPtr a(vy_raster_twin(source)), b(vy_raster_twin(source));
    if (!a || !b) return 0;
    int n = std::max(vy_gauss_size(s1), vy_gauss_size(s2));
    VyRasterPtr k1 = bell(n, s1, "Gaussian1", vy_pattern_gauss);
    VyRasterPtr k2 = bell(n, s2, "Gaussian2", vy_pattern_gauss);
    if (!k1 || !k2) return 0;
    if (!vy_convolve(source, a.get(), k1.get()) || !vy_convolve(source, b.get(), k2.get()))
        return 0;
    vy_binary_op(a.get(), b.get(), destination, 1);
    return 1;
}

// An even side would centre the disc off the convolution's centre and divide by taps that
// are never summed, so only odd sides are taken.
int vy_mean_filter(const VyRaster *source, VyRaster *destination, int n) {
    if (n < 1 || n % 2 == 0) return 0;
    return vy_counted("Mean Convolve", source->depth * source->height, "Filtering...", [&](int id) {
        VyRasterPtr k(vy_raster_create(n, n, VY_GRAY, VY_INT));
        if (!k) return 0;
        int32_t *taps = vy_plane<int32_t>(k.get(), 0);
        int c = n / 2;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                double r = std::sqrt(double((i - c) * (i - c) + (j - c) * (j - c)));
                taps[i * n + j] = c >= int(r + 0.5);
            }
        return vy_convolve_planes(source, destination, k.get(), id);
    });
}
