/*
 * Turns square kernels by 45 degrees and chooses the progress message a kernel gives. The turn
 * rotates each ring of samples about the centre in place, and the raster form picks the int or
 * float routine by sample type.
 */
#include "vy/process/vy_kernel.h"

#include <cstring>
#include <vector>

#include "vy/process/vy_process.h"

namespace {

template <class T>
void rotate(T *samples, int side) {
    if (side != 3 && side != 5 && side != 7) return;
    int c = side / 2;
    std::vector<int> ring;
    std::vector<T> old;
    for (int k = 1; k <= c; ++k) {
        // The ring's positions clockwise from its top-left corner.
        ring.clear();
        // Ring k holds 8k positions, so moving every value k places along it is one eighth of a
        // full turn.
        int top = c - k, bottom = c + k;
        for (int x = top; x < bottom; ++x) ring.push_back(top * side + x);
        for (int y = top; y < bottom; ++y) ring.push_back(y * side + bottom);
        for (int x = bottom; x > top; --x) ring.push_back(bottom * side + x);
        for (int y = bottom; y > top; --y) ring.push_back(y * side + top);
        old.clear();
        for (int p : ring) old.push_back(samples[p]);
        int n = int(ring.size());
        // For side 3, the top-left corner value (ring index 0) lands at index 1, the top middle.
        for (int i = 0; i < n; ++i) samples[ring[(i + k) % n]] = old[i];
    }
}

} // namespace

void vy_kernel_rotate_int(int32_t *samples, int side) {
    rotate(samples, side);
}

void vy_kernel_rotate_float(float *samples, int side) {
    rotate(samples, side);
}

void vy_kernel_rotate(VyRaster *kernel) {
    if (kernel->width != kernel->height) return;
    if (kernel->type == VY_INT)
        vy_kernel_rotate_int(vy_plane<int32_t>(kernel, 0), kernel->width);
    else if (kernel->type == VY_FLOAT)
        vy_kernel_rotate_float(vy_plane<float>(kernel, 0), kernel->width);
}

const char *vy_kernel_message(const VyRaster *kernel) {
    VyDataType type;
    int count;
    auto *text =
        static_cast<const char *>(vy_raster_attr_get(kernel, "Description", &type, &count));
    // The text is returned only if a terminator lies within the attribute's count bytes.
    if (text && type == VY_BYTE && count > 0 && std::memchr(text, 0, count)) return text;
    return "Filtering...";
}
