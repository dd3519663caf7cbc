/*
 * Detects the widest x86 vector set once, on first use, through the compiler's cpu builtins. The
 * AVX-512 level needs all four extensions, and a limit can only lower the level below what
 * detection finds.
 */
#include "vy/process/vy_simd.h"

static VySimd detect() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq"))
        return VY_SIMD_AVX512;
    if (__builtin_cpu_supports("avx2")) return VY_SIMD_AVX2;
    return VY_SIMD_SSE2;
}

static VySimd &current() {
    static VySimd level = detect();
    return level;
}

VySimd vy_simd_level() {
    return current();
}

void vy_simd_limit(VySimd level) {
    VySimd best = detect();
    current() = level < best ? level : best;
}
