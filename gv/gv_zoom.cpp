// The zoom helpers the drivers' image slots share: nearest-neighbour index maps and the
// clipping of a zoomed target run to the canvas.
#include <cmath>

#include "gv/gv_core.h"

void gv_zoom_index_map(int n, int m, int *map)
{
    // An empty source or target has nothing to spread (and m is a divisor).
    if (n <= 0 || m <= 0)
        return;
    int q = n / m, r = n % m, e = 0, k = 0;
    for (int j = 0; j < m; j++) {
        e += 2 * r;
        int count = q;
        if (e >= m) {
            count++;
            e -= 2 * m;
        }
        for (int i = 0; i < count && k < n; i++)
            map[k++] = j;
    }
}

int gv_zoom_clip(int n, int b, int c, int *start_out, int *size_out, int s0, int d,
                 int *source_start_out, int *source_size_out, int keep_start)
{
    if (c == 0)
        return 0; // no target run: nothing to map onto
    float f = (float)d / (float)c;
    int start = b, size = c;
    if (c <= 0) {
        if (b + c >= n || b < 0)
            return 0;
        if (b >= n) {
            start = n - 1;
            size = b + c - n + 1;
        }
        if (b + c < 0)
            size = -start - 1;
    } else {
        if (b >= n || b + c < 0)
            return 0;
        if (b < 0) {
            int g = (int)ceil((double)(int)ceil(b * f) / f);
            start -= g;
            size += g;
        }
        if (start + size > n)
            size -= (int)((int)(f * (start + size - n)) / f);
    }
    int source_start = s0;
    if (keep_start) {
        if (start != b)
            source_start += (int)(f * (start - b));
    } else if (start + size != b + c) {
        source_start += (int)(f * (b + c - start - size));
    }
    *start_out = start;
    *size_out = size;
    *source_start_out = source_start;
    *source_size_out = (int)(f * size);
    return 1;
}
