/*
 * Per-sample arithmetic on rasters. Each public function picks a template instantiation from the
 * source and destination types: vy_unary_op through unary_to or unary_same, and the binary and
 * constant forms through pairs. The per-sample work is done by unary_one or binary_one, in
 * wrapping 32-bit integers, float or complex. to_working and from_working convert operands into
 * the working type and results out of it. Every loop reads pixel_count times depth samples as one
 * run starting at plane 0, so all planes of each raster must lie back to back.
 */
#include "vy/process/vy_arith.h"

#include <cmath>

#include "vy/process/vy_process.h"
#include "vy/vy_color.h"

namespace {

// A double result as an integer: truncated, NaN as 0, the int range's ends beyond it.
int32_t whole(double v) {
    return v != v ? 0 : v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : int32_t(v);
}

// Wrapping 32-bit integer arithmetic.
int32_t wrap(uint32_t v) {
    return int32_t(v);
}

// Every type other than float and VyComplex counts as an integer here (uint8_t, uint16_t,
// int32_t), so all three share the int32_t branches below.
template <class T>
constexpr bool is_integer = !std::is_same_v<T, float> && !std::is_same_v<T, VyComplex>;

// Result for one sample s of a unary code. d is the destination's current sample, which only code
// 3 reads. Codes without a case in a branch fall to its default: 9 and 10 on complex, and 11 and
// 12 on float or integer, return the source unchanged apart from conversion.
template <class S, class D>
D unary_one(S s, D d, int code) {
    if constexpr (std::is_same_v<D, VyComplex>) {
        switch (code) {
        case 1: return vy_complex_le_real(s, 0) ? vy_complex_mul({-1, 0}, s) : s;
        case 2: return vy_complex_mul({-1, 0}, s);
        // Accumulation adds into what the destination already holds, so repeated calls build a
        // running sum.
        case 3: return vy_complex_add(d, s);
        case 4: return vy_complex_div({1, 0}, s);
        case 5: return vy_complex_mul(s, s);
        case 6: return vy_complex_sqrt(s);
        case 7: return vy_complex_log(s);
        case 8: return vy_complex_exp(s);
        case 11: return vy_complex_conj(s);
        case 12: return vy_complex_unit(s);
        default: return s;
        }
    } else if constexpr (std::is_same_v<D, float>) {
        float x = float(s);
        switch (code) {
        case 1: return x > 0 ? x : -x;
        case 2: return -x;
        case 3: return d + x;
        case 4: return 1 / x;
        case 5: return x * x;
        case 6:
            // An integer source's root is truncated before it becomes a float: 10 gives sqrt
            // 3.162, then 3.0.
            if constexpr (is_integer<S>)
                return float(whole(std::sqrt(double(s))));
            else
                return vy_float_sqrt(x);
        case 7: return float(std::log(double(x)));
        case 8: return float(std::exp(double(x)));
        case 9: return float(std::sin(double(x)));
        case 10: return float(std::cos(double(x)));
        default: return x;
        }
    } else {
        // The source is first narrowed to the destination type, then widened to int32_t. For
        // example, an int source of 300 into a byte destination gives x = 44.
        int32_t x = D(s);
        uint32_t u = uint32_t(x);
        switch (code) {
        // The negation wraps, so INT32_MIN stays INT32_MIN.
        case 1: return D(x > 0 ? x : wrap(0u - u));
        case 2: return D(wrap(0u - u));
        case 3: return D(wrap(uint32_t(d) + u));
        // Integer division makes every other x give 0, except 1, which gives 1. For example, 5
        // gives 1/5 = 0.
        case 4: return D(x == 0 ? 0 : x == -1 ? -1 : 1 / x);
        case 5: return D(wrap(u * u));
        // The root is taken from the source's own value, not the narrowed x. An int source of 300
        // into a byte destination gives sqrt 17.32, then 17; a negative source gives NaN, which
        // whole turns into 0.
        case 6: return D(whole(std::sqrt(double(s))));
        // The log of 0 is minus infinity, which whole maps to INT32_MIN before the narrowing to D.
        case 7: return D(whole(std::log(double(x))));
        case 8: return D(whole(std::exp(double(x))));
        case 9: return D(whole(std::sin(double(x))));
        case 10: return D(whole(std::cos(double(x))));
        default: return D(x);
        }
    }
}

template <class S, class D>
void unary(const VyRaster *source, VyRaster *destination, int code) {
    const S *s = vy_plane<S>(source, 0);
    D *d = vy_plane<D>(destination, 0);
    // d[i] is passed in so that code 3 can add to it; the destination must hold at least as many
    // samples as the source.
    for (int i = 0; i < source->pixel_count * source->depth; ++i)
        d[i] = unary_one(s[i], d[i], code);
}

// Samples of the source's own type, for a destination of no routine of its own; one whose
// samples are narrower is left untouched, as those samples would run past its buffer.
template <class S>
void unary_same(const VyRaster *source, VyRaster *destination, int code) {
    if (vy_type_size(destination->type) < int(sizeof(S))) return;
    unary<S, S>(source, destination, code);
}

// The routine of a source type S for the destination's type, or S itself for any other.
template <class S, class... Ds>
void unary_to(const VyRaster *source, VyRaster *destination, int code) {
    // vy_with_type runs the lambda with D set to whichever of Ds matches the destination's type.
    // When none matches, it returns false and the same-type path is taken instead.
    if (!vy_with_type<Ds...>(destination->type,
                             [&]<class D>() { unary<S, D>(source, destination, code); }))
        unary_same<S>(source, destination, code);
}

// Combines one pair in the working type W. Codes 0 to 2 put b first and 3 and 5 put a first; code
// 7 and any higher code give the maximum, but combine lets only 0 to 7 through.
template <class W>
W binary_one(W a, W b, int code) {
    if constexpr (std::is_same_v<W, VyComplex>) {
        // The order from vy_complex_le decides both the sign of the difference in code 4 and the
        // choice in codes 6 and 7.
        bool le = vy_complex_le(a, b);
        switch (code) {
        case 0: return vy_complex_add(b, a);
        case 1: return vy_complex_sub(b, a);
        case 2: return vy_complex_mul(b, a);
        case 3: return vy_complex_div(a, b);
        case 4: return le ? vy_complex_sub(b, a) : vy_complex_sub(a, b);
        case 5: return vy_complex_pow(a, b);
        case 6: return le ? a : b;
        default: return le ? b : a;
        }
    } else if constexpr (std::is_same_v<W, float>) {
        switch (code) {
        case 0: return b + a;
        case 1: return b - a;
        case 2: return b * a;
        case 3: return a / b;
        case 4: return a <= b ? b - a : a - b;
        case 5: return float(std::pow(double(a), double(b)));
        case 6: return a <= b ? a : b;
        default: return a <= b ? b : a;
        }
    } else {
        // Narrow working types are widened to int32_t. The sums wrap in 32 bits, and W() then
        // keeps their low bits: uint16 40000 + 40000 = 80000 becomes 14464.
        int32_t x = a, y = b;
        uint32_t u = uint32_t(x), v = uint32_t(y);
        switch (code) {
        case 0: return W(wrap(v + u));
        case 1: return W(wrap(v - u));
        case 2: return W(wrap(v * u));
        // A divisor of -1 is done as a wrapping negation, because INT32_MIN / -1 does not fit in
        // int32_t; that case gives INT32_MIN.
        case 3: return W(y == 0 ? 0 : y == -1 ? wrap(0u - u) : x / y);
        // The difference is taken larger minus smaller. For uint8 a = 3 and b = 250 it gives 247.
        case 4: return W(x < y ? wrap(v - u) : wrap(u - v));
        case 5: return W(whole(std::pow(double(x), double(y))));
        case 6: return x < y ? a : b;
        default: return x < y ? b : a;
        }
    }
}

// Conversion of an operand into the working type: integers keep their low bits, a float
// becomes (f, 0) as a complex value.
template <class W, class T>
W to_working(T v) {
    if constexpr (std::is_same_v<W, VyComplex> && std::is_same_v<T, float>)
        return {v, 0};
    else if constexpr (std::is_same_v<W, T>)
        return v;
    else if constexpr (is_integer<W>)
        return W(int32_t(v));
    else
        return W(v);
}

// A result in a wider working type is cut to the destination's width through int32_t. uint16 300
// into a byte gives 44.
template <class D, class W>
D from_working(W v) {
    if constexpr (std::is_same_v<D, W>)
        return v;
    else
        return D(int32_t(v));
}

// Runs code over first and b(i), with A the first's type, W the working type and D the
// destination's.
template <class A, class W, class D, class B>
void combine(const VyRaster *first, VyRaster *destination, int code, B &&b) {
    // Codes outside 0 to 7 write nothing.
    if (code < 0 || code > 7) return;
    const A *a = vy_plane<A>(first, 0);
    D *d = vy_plane<D>(destination, 0);
    for (int i = 0; i < first->pixel_count * first->depth; ++i)
        d[i] = from_working<D>(binary_one(to_working<W>(a[i]), b(i), code));
}

// The supported pairs of first operand and destination with their working types; the
// constant form adds pairs that narrow into the destination.
template <class F>
void pairs(VyDataType first, VyDataType destination, bool constant, F &&run) {
    // Only the first operand's type and the destination's type select the routine; a pair that
    // matches no branch calls nothing.
    auto pair = [&](VyDataType a, VyDataType d) { return first == a && destination == d; };
    if (pair(VY_BYTE, VY_FLOAT))
        run.template operator()<uint8_t, float, float>();
    else if (pair(VY_BYTE, VY_USHORT))
        run.template operator()<uint8_t, uint16_t, uint16_t>();
    else if (pair(VY_BYTE, VY_INT))
        run.template operator()<uint8_t, int32_t, int32_t>();
    else if (pair(VY_BYTE, VY_BYTE) && constant)
        run.template operator()<uint8_t, uint16_t, uint8_t>();
    else if (pair(VY_BYTE, VY_BYTE))
        run.template operator()<uint8_t, uint8_t, uint8_t>();
    else if (pair(VY_USHORT, VY_FLOAT))
        run.template operator()<uint16_t, float, float>();
    else if (pair(VY_USHORT, VY_INT))
        run.template operator()<uint16_t, int32_t, int32_t>();
    else if (pair(VY_USHORT, VY_USHORT))
        run.template operator()<uint16_t, uint16_t, uint16_t>();
    else if (pair(VY_USHORT, VY_BYTE) && constant)
        run.template operator()<uint16_t, uint16_t, uint8_t>();
    else if (pair(VY_INT, VY_FLOAT))
        run.template operator()<int32_t, float, float>();
    else if (pair(VY_INT, VY_INT))
        run.template operator()<int32_t, int32_t, int32_t>();
    else if (pair(VY_INT, VY_USHORT) && constant)
        run.template operator()<int32_t, int32_t, uint16_t>();
    else if (pair(VY_INT, VY_BYTE) && constant)
        run.template operator()<int32_t, int32_t, uint8_t>();
    else if (pair(VY_FLOAT, VY_FLOAT))
        run.template operator()<float, float, float>();
    else if (pair(VY_CFLOAT, VY_CFLOAT))
        run.template operator()<VyComplex, VyComplex, VyComplex>();
}

} // namespace

void vy_unary_op(const VyRaster *source, VyRaster *destination, int code) {
    // Codes above 12 or below 0 leave the destination untouched.
    if (code < 0 || code > 12) return;
    switch (source->type) {
    case VY_BYTE: unary_to<uint8_t, float, int32_t, uint16_t>(source, destination, code); break;
    case VY_USHORT: unary_to<uint16_t, uint8_t, int32_t, float>(source, destination, code); break;
    case VY_INT: unary_to<int32_t, uint8_t, uint16_t, float>(source, destination, code); break;
    // Float and complex sources have only the same-type path: a float source into a byte or ushort
    // destination writes nothing.
    case VY_FLOAT: unary_same<float>(source, destination, code); break;
    case VY_CFLOAT: unary_same<VyComplex>(source, destination, code); break;
    }
}

void vy_complex_split(const VyRaster *source, VyRaster *first, VyRaster *second, int polar) {
    const VyComplex *s = vy_plane<VyComplex>(source, 0);
    float *a = vy_plane<float>(first, 0), *b = vy_plane<float>(second, 0);
    for (int i = 0; i < source->pixel_count * source->depth; ++i) {
        a[i] = polar ? vy_complex_abs(s[i].re, s[i].im) : s[i].re;
        b[i] = polar ? vy_complex_phase(s[i]) : s[i].im;
    }
}

void vy_complex_join(const VyRaster *first, const VyRaster *second, VyRaster *destination,
                     int polar) {
    const float *a = vy_plane<float>(first, 0), *b = vy_plane<float>(second, 0);
    VyComplex *d = vy_plane<VyComplex>(destination, 0);
    for (int i = 0; i < first->pixel_count * first->depth; ++i) {
        if (!polar) {
            d[i] = {a[i], b[i]};
            continue;
        }
        // Angles above 180 are shifted down by a full turn, so 270 becomes -90, then divided by
        // 57.29578 degrees per radian. For example, a = 2 and b = 90 give r ≈ 1.5708 and the value
        // (≈0, 2).
        float r = (b[i] > 180 ? b[i] - 360 : b[i]) / 57.29578f;
        d[i] = {float(a[i] * std::cos(double(r))), float(a[i] * std::sin(double(r)))};
    }
}

void vy_binary_op(const VyRaster *first, const VyRaster *second, VyRaster *destination, int code) {
    pairs(first->type, destination->type, false, [&]<class A, class W, class D>() {
        // A complex first operand may take a float second operand, which enters as (f, 0). In
        // every other case the second raster is read as samples of the first's type, whatever its
        // own type.
        if (std::is_same_v<A, VyComplex> && second->type == VY_FLOAT) {
            const float *b = vy_plane<float>(second, 0);
            combine<A, W, D>(first, destination, code, [&](int i) { return to_working<W>(b[i]); });
        } else {
            const A *b = vy_plane<A>(second, 0);
            combine<A, W, D>(first, destination, code, [&](int i) { return to_working<W>(b[i]); });
        }
    });
}

void vy_const_op(const VyRaster *source, float constant, VyRaster *destination, int code) {
    pairs(source->type, destination->type, true, [&]<class A, class W, class D>() {
        W c;
        // For integer working types the constant goes through vy_trunc_int before conversion; for
        // float it stays as it is, and for complex it becomes (constant, 0).
        if constexpr (is_integer<W>)
            c = to_working<W>(vy_trunc_int(constant));
        else
            c = to_working<W>(constant);
        combine<A, W, D>(source, destination, code, [&](int) { return c; });
    });
}
