#include "vy/process/vy_zero_cross.h"

#include "vy/process/vy_process.h"

namespace {

// a - b, wrapping for int samples.
int32_t jump(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) - uint32_t(b));
}
float jump(float a, float b) {
    return a - b;
}

// The jump toward one neighbour n.
template <class T>
T crossing(T s, T n) {
    if (s > 0) return n <= 0 ? jump(s, n) : T(0);
    return n > 0 ? jump(n, s) : T(0);
}

template <class T>
void zero_cross_plane(const T *s, T *d, int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t i = size_t(y) * width + x;
            bool right = x + 1 < width, below = y + 1 < height;
            T v = s[i], out = 0;
            if (right && below) {
                T r = s[i + 1], b = s[i + width];
                // above 0: the lower of the two (the right one on a tie); else the right
                // one unless it lies below the sample
                T n = v > 0 ? (b < r ? b : r) : (r < v ? b : r);
                out = crossing(v, n);
            } else if (right) {
                out = crossing(v, s[i + 1]);
            } else if (below) {
                out = crossing(v, s[i + width]);
            }
            d[i] = out;
        }
}

} // namespace

void vy_zero_cross(const VyRaster *source, VyRaster *destination) {
    for (int p = 0; p < source->depth; ++p)
        vy_with_type<int32_t, float>(source->type, [&]<class T>() {
            zero_cross_plane(vy_plane<T>(source, p), vy_plane<T>(destination, p), source->width,
                             source->height);
        });
}
