#!/usr/bin/python3
"""NumPy peer of the point operations' type tables, with explicit dtypes.

Usage: peer_arith.py DIR ops|series. DIR holds the operands a_T.raw, b_T.raw and the
destinations' prior contents d_T.raw for T in u8 u16 i32 f32 c64 (48 samples each),
constants.raw and alphas.raw (float32), and the results of the library written by the test:
  ops:    unary_S_D_CODE, binary_A_D_CODE, const_A_D_CODE_I, mixed_CODE (cfloat with float)
  series: split_P_first, split_P_second, join_P, blend_T_I, conj
Integer and plain float results must be identical (transcendental float results within one
float32 step); complex results, magnitudes and phases within 1e-6 of the size of NumPy's
complex64 or float32 result.
Samples whose value the operations leave undefined (integer division by 0, roots and
logarithms of negatives, integers beyond 32 bits) are not compared. Pairs of types without a
routine must leave the destination as it was. Prints each difference; exit status 1 if any.
"""
import os
import sys

import numpy as np

T = {"u8": np.uint8, "u16": np.uint16, "i32": np.int32, "f32": np.float32, "c64": np.complex64}
INTS = ("u8", "u16", "i32")
F32 = np.float32
# (first operand, destination) -> working type, for the binary and the constant form.
BINARY = {("u8", "f32"): "f32", ("u8", "u16"): "u16", ("u8", "i32"): "i32", ("u8", "u8"): "u8",
          ("u16", "f32"): "f32", ("u16", "i32"): "i32", ("u16", "u16"): "u16",
          ("i32", "f32"): "f32", ("i32", "i32"): "i32", ("f32", "f32"): "f32",
          ("c64", "c64"): "c64"}
CONST = dict(BINARY)
CONST.update({("u8", "u8"): "u16", ("u16", "u8"): "u16", ("i32", "u16"): "i32",
              ("i32", "u8"): "i32"})

folder = sys.argv[1]
failures = []


def load(name, dtype):
    return np.fromfile(os.path.join(folder, name + ".raw"), dtype=dtype)


def operand(which, t):
    return load(f"{which}_{t}", T[t])


def as_type(v, t):
    """Integers keep their low bits; anything else converts as NumPy does."""
    v = np.asarray(v)
    if t in INTS and v.dtype.kind in "iu":
        return v.astype(np.int64).astype(T[t])
    return v.astype(T[t])


def cplx(re, im):
    """A complex64 array of exactly these parts."""
    z = np.empty(np.shape(re), np.complex64)
    z.real, z.imag = re, im
    return z


def whole(v):
    """A double result truncated toward zero, and where that fits in 32 bits."""
    v = np.asarray(v, np.float64)
    ok = np.isfinite(v) & (v > -2147483649.0) & (v < 2147483648.0)
    return np.where(ok, np.trunc(np.where(ok, v, 0)), 0).astype(np.int64), ok


def compare(label, ours, want, defined=None, kind="exact", scale=1.0):
    if defined is None:
        defined = np.ones(want.shape, bool)
    if kind == "close":
        tol = 1e-6 * scale * np.abs(want.astype(np.complex128))
        bad = ~(np.abs(ours.astype(np.complex128) - want) <= tol)
        bad &= ~(np.isnan(ours) & np.isnan(want))
    elif kind == "step":
        bad = ~(np.abs(ours.astype(np.float64) - want) <= np.spacing(np.abs(want)))
        bad &= ~((ours == want) | (np.isnan(ours) & np.isnan(want)))
    elif want.dtype.kind == "f":
        bad = ~((ours == want) | (np.isnan(ours) & np.isnan(want)))
    else:
        bad = ours != want
    bad &= defined
    for i in np.flatnonzero(bad)[:4]:
        failures.append(f"{label}[{i}]: ours {ours[i]!r}, numpy {want[i]!r}")


def unary(s, src, dst, code, d0):
    """Expected result, definedness and comparison kind of one unary code."""
    every = np.ones(s.shape, bool)
    if dst == "c64":
        z = s
        conj_like = {0: z, 9: z, 10: z, 11: np.conj(z)}
        if code in conj_like:
            return conj_like[code], every, "exact"
        mag = np.abs(z)
        nonzero = mag != 0
        table = {1: np.where((z.real <= 0) & (z.imag <= 0), -z, z), 2: -z, 3: d0 + z,
                 4: np.complex64(1) / np.where(nonzero, z, 1), 5: z * z, 6: np.sqrt(z),
                 7: np.log(np.where(nonzero, z, 1)), 8: np.exp(z),
                 12: np.where(nonzero, z / np.where(nonzero, mag, 1), 0)}
        return table[code].astype(np.complex64), nonzero if code in (4, 7) else every, "close"
    if dst == "f32":
        x = s.astype(F32)
        if code == 6:
            if src == "f32":
                return np.sqrt(x), every, "exact"
            root, ok = whole(np.sqrt(np.where(s >= 0, s, 0).astype(np.float64)))
            return root.astype(F32), ok & (s >= 0), "exact"
        if code in (7, 8, 9, 10):
            fn = {7: np.log, 8: np.exp, 9: np.sin, 10: np.cos}[code]
            return fn(x.astype(np.float64)).astype(F32), every, "step"
        table = {0: x, 1: np.where(x > 0, x, -x), 2: -x, 3: d0 + x, 4: F32(1) / x, 5: x * x,
                 11: x, 12: x}
        return table[code], every, "exact"
    x = as_type(s, dst).astype(np.int64)
    if code in (0, 11, 12):
        return as_type(x, dst), every, "exact"
    if code in (1, 2, 3, 5):
        v = {1: np.where(x > 0, x, -x), 2: -x, 3: d0.astype(np.int64) + x, 5: x * x}[code]
        return as_type(v, dst), every, "exact"
    if code == 4:
        return as_type(np.where(x == 1, 1, np.where(x == -1, -1, 0)), dst), x != 0, "exact"
    if code == 6:
        v, ok = whole(np.sqrt(np.where(s >= 0, s, 0).astype(np.float64)))
        return as_type(v, dst), ok & (s >= 0), "exact"
    fn = {7: np.log, 8: np.exp, 9: np.sin, 10: np.cos}[code]
    v, ok = whole(fn(x.astype(np.float64)))
    return as_type(v, dst), ok & ((x > 0) if code == 7 else True), "exact"


def combine(a, b, work, code):
    """Expected result of a binary code on operands in the working type, its definedness,
    comparison kind and the scale of its tolerance. The complex power is defined as
    exp(a log b) in single precision, whose error grows with |a log b|: its tolerance is
    scaled by that (at least 1)."""
    every = np.ones(a.shape, bool)
    if work == "c64":
        le = (a.real <= b.real) & (a.imag <= b.imag)
        if code in (0, 1, 4, 6, 7):
            v = {0: b + a, 1: b - a, 4: np.where(le, b - a, a - b), 6: np.where(le, a, b),
                 7: np.where(le, b, a)}[code]
            return v.astype(np.complex64), every, "exact", 1.0
        nonzero = b != 0
        v = {2: b * a, 3: a / np.where(nonzero, b, 1), 5: np.power(np.where(nonzero, b, 1), a)}[code]
        scale = 1.0
        if code == 5:
            scale = np.maximum(1, np.abs(a * np.log(np.where(nonzero, b, 1).astype(np.complex128))))
        return v.astype(np.complex64), nonzero if code in (3, 5) else every, "close", scale
    if work == "f32":
        if code == 5:
            return np.power(a.astype(np.float64), b.astype(np.float64)).astype(F32), every, "exact", 1.0
        v = {0: b + a, 1: b - a, 2: b * a, 3: a / b, 4: np.where(a <= b, b - a, a - b),
             6: np.where(a <= b, a, b), 7: np.where(a <= b, b, a)}[code]
        return v.astype(F32), every, "exact", 1.0
    x, y = a.astype(np.int64), b.astype(np.int64)
    if code == 3:
        safe = np.where(y == 0, 1, y)
        q = np.abs(x) // np.abs(safe) * np.sign(x) * np.sign(safe)
        return as_type(q, work), y != 0, "exact", 1.0
    if code == 5:
        v, ok = whole(np.power(x.astype(np.float64), y.astype(np.float64)))
        return as_type(v, work), ok, "exact", 1.0
    v = {0: y + x, 1: y - x, 2: y * x, 4: np.abs(x - y), 6: np.minimum(x, y),
         7: np.maximum(x, y)}[code]
    return as_type(v, work), every, "exact", 1.0


def check_pair(label, ours, want, defined, kind, scale, dst):
    compare(label, ours, as_type(want, dst) if dst in INTS else want.astype(T[dst]), defined, kind,
            scale)


def ops():
    for src in T:
        for dst in T:
            supported = (src in INTS and dst != "c64") or src == dst
            for code in range(13) if supported else ():
                want, defined, kind = unary(operand("a", src), src, dst, code, operand("d", dst))
                compare(f"unary {src}->{dst} code {code}", load(f"unary_{src}_{dst}_{code}", T[dst]),
                        want, defined, kind)
    constants = load("constants", F32)
    for first in T:
        for dst in T:
            prior = operand("d", dst)
            a = operand("a", first)
            for code in range(8):
                runs = [("binary", BINARY, f"binary_{first}_{dst}_{code}", operand("b", first))]
                for i, c in enumerate(constants):
                    if CONST.get((first, dst)) in INTS:
                        const = np.full(a.shape, as_type(whole(c)[0], CONST[(first, dst)]))
                    else:
                        const = np.full(a.shape, c, T[CONST.get((first, dst), "f32")])
                    runs.append(("const", CONST, f"const_{first}_{dst}_{code}_{i}", const))
                for form, table, name, b in runs:
                    ours = load(name, T[dst])
                    label = f"{form} {first}->{dst} code {code} ({name})"
                    if (first, dst) not in table:
                        compare(label + " untouched", ours, prior)
                        continue
                    work = table[(first, dst)]
                    want, defined, kind, scale = combine(as_type(a, work), as_type(b, work), work, code)
                    check_pair(label, ours, want, defined, kind, scale, dst)
    a, b = operand("a", "c64"), operand("b", "f32").astype(np.complex64)
    for code in range(8):
        want, defined, kind, scale = combine(a, b, "c64", code)
        compare(f"cfloat with float code {code}", load(f"mixed_{code}", np.complex64), want,
                defined, kind, scale)


def series():
    z = operand("a", "c64")
    compare("split real", load("split_0_first", F32), z.real.astype(F32))
    compare("split imaginary", load("split_0_second", F32), z.imag.astype(F32))
    compare("split magnitude", load("split_1_first", F32), np.abs(z).astype(F32), kind="close")
    phase = np.arctan2(z.imag.astype(np.float64), z.real.astype(np.float64)).astype(F32)
    compare("split phase", load("split_1_second", F32), phase, kind="close")
    m, p = operand("a", "f32"), operand("b", "f32")
    compare("join", load("join_0", np.complex64), cplx(m, p))
    r = (np.where(p > 180, p - F32(360), p) / F32(57.29578)).astype(F32)
    polar = cplx(m * np.cos(r.astype(np.float64)), m * np.sin(r.astype(np.float64)))
    compare("join polar", load("join_1", np.complex64), polar, kind="close")
    for t in T:
        a, b = operand("a", t), operand("b", t)
        for i, alpha in enumerate(load("alphas", F32)):
            ours = load(f"blend_{t}_{i}", T[t])
            label = f"blend {t} alpha {alpha}"
            if t in INTS:
                v, ok = whole(a.astype(F32) * alpha + (F32(1) - alpha) * b.astype(F32))
                compare(label, ours, as_type(v, t), ok)
            elif t == "f32":
                compare(label, ours, alpha * a + (F32(1) - alpha) * b)
            else:
                compare(label, ours, cplx(alpha * a.real + (F32(1) - alpha) * b.real,
                                          alpha * a.imag + (F32(1) - alpha) * b.imag))
    a, b = operand("a", "c64"), operand("b", "c64")
    compare("conjugate product", load("conj", np.complex64), (np.conj(a) * b).astype(np.complex64),
            kind="close")


with np.errstate(all="ignore"):
    {"ops": ops, "series": series}[sys.argv[2]]()
for line in failures:
    print(line)
sys.exit(1 if failures else 0)
