// Run-time choice of the instruction set for the vectorised loops, so one build runs on
// any x86-64 and uses the widest vectors the processor has.
#pragma once

enum VySimd { VY_SIMD_SSE2, VY_SIMD_AVX2, VY_SIMD_AVX512 };

// The best set the processor runs, or less when limited.
VySimd vy_simd_level();
// Caps the set used from now on (at most what the processor runs); tests compare the paths.
void vy_simd_limit(VySimd level);

#define VY_TARGET_AVX2 __attribute__((target("avx2")))
#define VY_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq")))

// Defines a static function fn (params) that runs body<lanes> (args) built for the chosen
// instruction set; body is an always-inline template on its float lane count, so the
// compiler vectorises it once per set.
#define VY_SIMD_DISPATCH(fn, body, params, args)                                                   \
    VY_TARGET_AVX512 static void fn##_avx512 params {                                              \
        body<16> args;                                                                             \
    }                                                                                              \
    VY_TARGET_AVX2 static void fn##_avx2 params {                                                  \
        body<8> args;                                                                              \
    }                                                                                              \
    static void fn##_sse2 params {                                                                 \
        body<4> args;                                                                              \
    }                                                                                              \
    static void fn params {                                                                        \
        switch (vy_simd_level()) {                                                                 \
        case VY_SIMD_AVX512: fn##_avx512 args; break;                                              \
        case VY_SIMD_AVX2: fn##_avx2 args; break;                                                  \
        default: fn##_sse2 args; break;                                                            \
        }                                                                                          \
    }

// Bodies for VY_SIMD_DISPATCH: inlined into each instruction set's copy.
#define VY_INLINE [[gnu::always_inline]] inline
