/*
 * Renders synthetic patterns and noise by evaluating a function at every pixel of every plane.
 * Each generator puts its numbers in a Pattern. pattern() or noise() completes it with the type's
 * full scale and the centre, then passes it as params to vy_render_param. Speckle uses
 * vy_render_plain instead, so that unchosen pixels keep the source. Both frames run through
 * render_frame, which steps the progress counter once per line, so a stop takes effect at the next
 * line.
 */
#include "vy/process/vy_render.h"

#include <cmath>
#include <ctime>

#include "vy/process/vy_process.h"
#include "vy/process/vy_random.h"

namespace {

// Stores of a rendered value: truncation with the low bits kept, or an addition to the
// sample (byte clamped).
template <class T>
T replace(float v) {
    // Float samples take the value as it is; other types go through vy_trunc_int and a cast, so a
    // fraction is dropped rather than rounded: 93.8 stores 93.
    if constexpr (std::is_same_v<T, float>)
        return v;
    else
        return T(vy_trunc_int(v));
}

template <class T>
T add_to(T sample, float v) {
    if constexpr (std::is_same_v<T, float>)
        return sample + v;
    else if constexpr (std::is_same_v<T, uint8_t>)
        return vy_clamp_byte(v + float(sample));
    else
        return T(vy_trunc_int(v + float(sample)));
}

// Runs the plane routine fill<T>(plane samples, plane index) -> 0 when stopped, on every
// plane of a byte, ushort, int or float raster.
template <class Fill>
int render_frame(VyRaster *raster, const char *title, Fill &&fill) {
    // The counter's total is depth x height, one step for each line of each plane.
    return vy_counted(title, raster->depth * raster->height, "Rendering...", [&](int id) {
        int result = 0;
        for (int p = 0; p < raster->depth; ++p) {
            // Reset for each plane so that a type with no routine, whose lambda never runs, leaves
            // 0 and stops the loop.
            result = 0;
            vy_with_type<uint8_t, uint16_t, int32_t, float>(
                raster->type, [&]<class T>() { result = fill(vy_plane<T>(raster, p), p, id); });
            if (!result) break;
        }
        return result;
    });
}

// The parameters of every generator: full scale, centre and the generator's own numbers.
struct Pattern {
    VyDataType type;
    float max;
    int cx, cy;     // truncated centre
    float fcx, fcy; // centre in floating point
    float f[2];
    int n[3];
};

float uniform() {
    return vy_random() / 32767.0f;
}

int pattern(VyRaster *raster, const char *title, VyRenderParamFn fn, Pattern p) {
    p.type = raster->type;
    p.max = vy_level_max(raster->type);
    // Example: width 5 gives fcx 2.5 and cx 2; width 4 gives 2.0 and 2. The integer patterns
    // measure offsets from cx, cosine and sinc from fcx.
    p.fcx = raster->width / 2.0f;
    p.fcy = raster->height / 2.0f;
    p.cx = int(p.fcx);
    p.cy = int(p.fcy);
    return vy_render_param(raster, fn, title, &p, 0);
}

// The two-raster noise: the source's pixels, then the noise added at the source's scale.
int noise(const VyRaster *source, VyRaster *destination, const char *title, VyRenderParamFn fn,
          float mean, float deviation) {
    // Seeding from time(nullptr) means two calls within the same second produce the same noise.
    vy_random_seed(unsigned(std::time(nullptr)));
    vy_raster_copy_pixels(source, destination);
    Pattern p{};
    p.max = vy_level_max(source->type);
    p.f[0] = mean;
    p.f[1] = deviation;
    return vy_render_param(destination, fn, title, &p, 1);
}

const Pattern &of(void *p) {
    return *static_cast<const Pattern *>(p);
}

double sinc(double t) {
    return t == 0 ? 1.0 : std::sin(t) / t;
}

// Period to angular frequency; a zero period gives 0.
float frequency(float period) {
    // 6.2832 is 2 pi to four decimals: a period of 8 gives about 0.785 radians per pixel.
    return period == 0 ? 0.0f : 6.2832f / period;
}

// A zero step matches only the offset 0.
bool multiple(int d, int step) {
    // d % step keeps the sign of d but is 0 for every multiple, so step 4 matches -8, 0 and 4
    // alike.
    return step == 0 ? d == 0 : d % step == 0;
}

// The bells divide by 2 s^2: a deviation whose square is 0 or not finite has no bell.
bool has_bell(float s) {
    // s = 0 gives 0, and an s so large that 2 s^2 overflows gives infinity; both make the bell
    // patterns return 0 without writing.
    return std::isfinite(2 * s * s) && 2 * s * s != 0;
}

} // namespace

int vy_render_plain(VyRaster *raster, VyRenderPlainFn fn, const char *title, void *params) {
    return render_frame(raster, title, [&]<class T>(T *samples, int plane, int id) {
        // write starts at 1 for each plane and keeps whatever the function last stored, so a
        // function that never sets it writes every sample.
        int write = 1;
        for (int y = 0; y < raster->height; ++y) {
            T *line = samples + size_t(y) * raster->width;
            for (int x = 0; x < raster->width; ++x) {
                float v = fn(x, y, plane, &write, params);
                if (write) line[x] = replace<T>(v);
            }
            if (!vy_progress_step(id)) return 0;
        }
        return 1;
    });
}

int vy_render_param(VyRaster *raster, VyRenderParamFn fn, const char *title, void *params,
                    int add) {
    return render_frame(raster, title, [&]<class T>(T *samples, int plane, int id) {
        for (int y = 0; y < raster->height; ++y) {
            T *line = samples + size_t(y) * raster->width;
            for (int x = 0; x < raster->width; ++x) {
                float v = fn(x, y, plane, params);
                line[x] = add ? add_to(line[x], v) : replace<T>(v);
            }
            if (!vy_progress_step(id)) return 0;
        }
        return 1;
    });
}

int vy_noise_speckle(const VyRaster *source, VyRaster *destination, float percent) {
    vy_random_seed(unsigned(std::time(nullptr)));
    vy_raster_copy_pixels(source, destination);
    Pattern p{};
    p.max = vy_level_max(source->type);
    // 5 percent gives 0.05; a pixel is hit when uniform() falls below it, independently of its
    // neighbours.
    p.f[0] = percent / 100;
    auto fn = [](int, int, int, int *write, void *params) {
        *write = uniform() < of(params).f[0];
        return *write ? vy_random() * of(params).max / 32767 : 0.0f;
    };
    return vy_render_plain(destination, fn, "Add Speckle Noise", &p);
}

int vy_noise_gauss(const VyRaster *source, VyRaster *destination, float mean, float deviation) {
    auto fn = [](int, int, int, void *params) {
        float a, b, s;
        // Polar method: draws points in the square until one falls strictly inside the unit
        // circle, rejecting s = 0 where log(s) would be infinite.
        do {
            a = 2 * uniform() - 1;
            b = 2 * uniform() - 1;
            s = a * a + b * b;
        } while (s >= 1 || s == 0);
        return float(a * std::sqrt(-2 * std::log(double(s)) / s) * of(params).f[1] +
                     of(params).f[0]);
    };
    return noise(source, destination, "Add Gaussian Noise", fn, mean, deviation);
}

int vy_noise_uniform(const VyRaster *source, VyRaster *destination, float mean, float deviation) {
    auto fn = [](int, int, int, void *params) {
        // 2u - 1 spans -1..1 when u spans 0..1. A uniform spread of half-width h has deviation h /
        // sqrt(3), so the factor 1.7320508 (sqrt 3) makes the deviation f[1].
        return float((2 * uniform() - 1) * 1.7320508 * of(params).f[1] + of(params).f[0]);
    };
    return noise(source, destination, "Add Uniform Noise", fn, mean, deviation);
}

int vy_noise_random(VyRaster *raster) {
    vy_random_seed(unsigned(std::time(nullptr)));
    auto fn = [](int, int, int, void *params) { return vy_random() * of(params).max / 32767; };
    return pattern(raster, "Random Noise", fn, {});
}

int vy_fill_constant(VyRaster *raster, const float *values) {
    auto fn = [](int, int, int plane, void *params) {
        // params is the caller's array indexed by plane, so it needs one value per plane; the
        // const_cast only fits the void pointer, and the array is only read.
        return static_cast<const float *>(params)[plane];
    };
    return vy_render_param(raster, fn, "Constant", const_cast<float *>(values), 0);
}

int vy_pattern_gauss(VyRaster *raster, float s) {
    if (!has_bell(s)) return 0;
    Pattern p{};
    // Storing -1/(2 s^2) turns the per-pixel exponent into one multiplication. Example s = 1: at
    // r^2 = 2 the value is exp(-1), about 0.368 of full scale.
    p.f[0] = -1.0f / (2 * s * s);
    auto fn = [](int x, int y, int, void *params) {
        const Pattern &q = of(params);
        int dx = x - q.cx, dy = y - q.cy;
        return float(q.max * std::exp(double((dx * dx + dy * dy) * q.f[0])));
    };
    return pattern(raster, "Gaussian", fn, p);
}

int vy_pattern_log(VyRaster *raster, float s) {
    if (!has_bell(s)) return 0;
    Pattern p{};
    p.f[0] = 2 * s * s;
    auto fn = [](int x, int y, int, void *params) {
        const Pattern &q = of(params);
        int dx = x - q.cx, dy = y - q.cy, r2 = dx * dx + dy * dy;
        float b = q.f[0];
        // With b = 2 s^2, the value is minus full scale at the centre, 0 on the ring r^2 = b and
        // positive beyond it, fading as exp(-r^2 / b).
        return float(std::exp(double(r2 * (-1 / b))) * (r2 - b) * (q.max / b));
    };
    return pattern(raster, "Laplacian of Gaussian", fn, p);
}

int vy_pattern_cosine(VyRaster *raster, float period_x, float period_y) {
    Pattern p{};
    p.f[0] = frequency(period_x);
    p.f[1] = frequency(period_y);
    auto fn = [](int x, int y, int, void *params) {
        const Pattern &q = of(params);
        double c = std::cos((x - q.fcx) * q.f[0]) * std::cos((y - q.fcy) * q.f[1]);
        // For bytes the product, in -1..1, is shifted by 1 and scaled by half the full scale, so
        // it spans 0..full scale. Float keeps the sign at full scale; ushort and int get half the
        // full scale with no shift.
        return float((c + (q.type == VY_BYTE ? 1 : 0)) * (q.type == VY_FLOAT ? q.max : q.max / 2));
    };
    return pattern(raster, "Cosine", fn, p);
}

int vy_pattern_sinc(VyRaster *raster, float period_x, float period_y) {
    Pattern p{};
    p.f[0] = frequency(period_x);
    p.f[1] = frequency(period_y);
    auto fn = [](int x, int y, int, void *params) {
        const Pattern &q = of(params);
        double c = sinc((x - q.fcx) * q.f[0]) * sinc((y - q.fcy) * q.f[1]);
        // For bytes the 0.3 shift lifts sinc's lowest value, about -0.217, above 0, and dividing
        // by 1.3 maps the peak 1 + 0.3 exactly to full scale.
        return float((c + (q.type == VY_BYTE ? 0.3 : 0)) *
                     (q.type == VY_FLOAT ? q.max : q.max / 1.3));
    };
    return pattern(raster, "Sinc", fn, p);
}

int vy_pattern_box(VyRaster *raster, int width, int height) {
    Pattern p{};
    p.n[0] = int(width / 2.0);
    p.n[1] = int(height / 2.0);
    auto fn = [](int x, int y, int, void *params) {
        const Pattern &q = of(params);
        int dx = x - q.cx, dy = y - q.cy;
        bool in = -q.n[0] <= dx && dx <= q.n[0] && -q.n[1] <= dy && dy <= q.n[1];
        return in ? q.max : 0.0f;
    };
    return pattern(raster, "Box", fn, p);
}

int vy_pattern_ramp(VyRaster *raster, int start, int end, int direction) {
    Pattern p{};
    p.n[0] = start;
    p.n[1] = end;
    p.n[2] = direction;
    auto fn = [](int x, int y, int, void *params) {
        const Pattern &q = of(params);
        int c = q.n[2] == 0 ? x : y;
        if (c < q.n[0] || c > q.n[1]) return 0.0f;
        if (q.n[1] == q.n[0]) return q.max; // a ramp of no length is all end
        return (c - q.n[0]) * q.max / (q.n[1] - q.n[0]);
    };
    return pattern(raster, "Ramp", fn, p);
}

int vy_pattern_tent(VyRaster *raster, int width, int height) {
    Pattern p{};
    p.f[0] = width / 2.0f;
    p.f[1] = height / 2.0f;
    p.n[0] = int(p.f[0]);
    p.n[1] = int(p.f[1]);
    auto fn = [](int x, int y, int, void *params) {
        const Pattern &q = of(params);
        int dx = x - q.cx, dy = y - q.cy;
        if (dx < -q.n[0] || dx > q.n[0] || dy < -q.n[1] || dy > q.n[1]) return 0.0f;
        if (q.f[0] * q.f[1] == 0) return 0.0f; // a tent of no width has no height
        // a and b count from the tent's edge to the pixel. Example width and height 4: f = 2 and n
        // = 2, so the centre gets 2 x 2 x full scale / 4 = full scale, and offset (1, 0) gets
        // half.
        int a = dx < 0 ? dx + q.n[0] : q.n[0] - dx;
        int b = dy < 0 ? dy + q.n[1] : q.n[1] - dy;
        return a * b * q.max / (q.f[0] * q.f[1]);
    };
    return pattern(raster, "Tent", fn, p);
}

int vy_pattern_cone(VyRaster *raster, int radius) {
    Pattern p{};
    p.n[0] = radius;
    auto fn = [](int x, int y, int, void *params) {
        const Pattern &q = of(params);
        int dx = x - q.cx, dy = y - q.cy;
        // The distance is raised by 0.5, so even the centre sits at 0.5. A radius of 0 or less
        // always takes the 0 branch and never divides, and radius 4 gives the centre 3.5 / 4 of
        // full scale.
        float d = float(std::sqrt(double(dx * dx + dy * dy)) + 0.5);
        return d > q.n[0] ? 0.0f : (q.n[0] - d) * q.max / q.n[0];
    };
    return pattern(raster, "Cone", fn, p);
}

int vy_pattern_wheel(VyRaster *raster, int inner, int outer) {
    Pattern p{};
    p.n[0] = inner;
    p.n[1] = outer;
    auto fn = [](int x, int y, int, void *params) {
        const Pattern &q = of(params);
        int dx = x - q.cx, dy = y - q.cy;
        int d = int(std::sqrt(double(dx * dx + dy * dy)) + 0.5);
        return q.n[0] <= d && d <= q.n[1] ? q.max : 0.0f;
    };
    return pattern(raster, "Wheel", fn, p);
}

int vy_pattern_grid(VyRaster *raster, int step_x, int step_y) {
    Pattern p{};
    p.n[0] = step_x;
    p.n[1] = step_y;
    auto fn = [](int x, int y, int, void *params) {
        const Pattern &q = of(params);
        // Both offsets must be multiples, so the result is a lattice of single points rather than
        // lines; step 4 lights offsets (0, 0), (4, 0), (0, -4) and so on.
        return multiple(x - q.cx, q.n[0]) && multiple(y - q.cy, q.n[1]) ? q.max : 0.0f;
    };
    return pattern(raster, "Grid", fn, p);
}

int vy_pattern_chess(VyRaster *raster, int square_width, int square_height) {
    Pattern p{};
    p.n[0] = square_width;
    p.n[1] = square_height;
    auto fn = [](int x, int y, int, void *params) {
        const Pattern &q = of(params);
        int dx = x - q.cx, dy = y - q.cy;
        int e = 2 * q.n[0], c = 2 * q.n[1];
        if (e == 0 || c == 0) return 0.0f; // squares of no size: no board
        // f and d take the signs of dx and dy, and e and c take them too after halving. Example
        // squares 4 by 4: offset (1, 1) gives f = 1 < 4 and d = 1 < 4, so full scale; (5, 1) gives
        // f = 5 > 4 with d < 4, so 0; (-1, 1) gives f = -1 > -4 with d = 1 < 4, so 0.
        int f = dx % e, d = dy % c;
        e = dx < 0 ? e / -2 : e / 2;
        c = dy < 0 ? c / -2 : c / 2;
        return (f < e && d < c) || (f > e && d > c) ? q.max : 0.0f;
    };
    return pattern(raster, "Chessboard", fn, p);
}
