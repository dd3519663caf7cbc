// The point operations' type tables against NumPy with explicit dtypes (peer_arith.py):
// every unary code for each source and destination pair with a routine, every binary and
// constant code for every pair of types (a pair without a routine must leave the
// destination as it was), the complex split and join, the blend and the conjugate product.
#include "tests/vy/process/peer_dir.h"
#include "tests/vy/process/process_fixture.h"

#include <climits>

#include "vy/process/vy_arith.h"
#include "vy/process/vy_series.h"

namespace {

// RGB rasters of 4 x 4: 48 samples over three planes.
constexpr int W = 4, H = 4, N = 3 * W * H;
// NAMES and TYPES share an index, t, which picks both a raster's type and the suffix of the raw
// file names it is written under.
const char *const NAMES[] = {"u8", "u16", "i32", "f32", "c64"};
const VyDataType TYPES[] = {VY_BYTE, VY_USHORT, VY_INT, VY_FLOAT, VY_CFLOAT};
// Written in this order to constants.raw; the number at the end of each const file name is an
// index into this list.
const float CONSTANTS[] = {2.0f, 255.0f, -3.7f, 7.9f, 0.5f, 70000.0f};
// Written in this order to alphas.raw. The list includes weights outside 0..1 (2 and -0.5) as well
// as the ends 0 and 1.
const float ALPHAS[] = {0.0f, 1.0f, 0.5f, 0.3f, 2.0f, -0.5f};

// The listed values first, then a pseudo-random fill of the given spread.
template <class T>
std::vector<T> values(std::vector<T> head, unsigned seed, double low, double high) {
    // Steps a linear congruential generator and maps its upper 24 bits to u in [0, 1). Floats are
    // cut toward zero to a multiple of 1/8 and complex parts to a multiple of 1/16, and integers
    // are truncated through int64_t. For example, v = 3.3 as a float gives int(26.4) = 26, which
    // is 3.25.
    while (head.size() < size_t(N)) {
        seed = seed * 1664525u + 1013904223u;
        double u = (seed >> 8) / double(1 << 24);
        double v = low + u * (high - low);
        if constexpr (std::is_same_v<T, VyComplex>) {
            seed = seed * 1664525u + 1013904223u;
            double w = low + (seed >> 8) / double(1 << 24) * (high - low);
            head.push_back({float(int(v * 16) / 16.0), float(int(w * 16) / 16.0)});
        } else if constexpr (std::is_same_v<T, float>) {
            head.push_back(float(int(v * 8) / 8.0));
        } else {
            head.push_back(T(int64_t(v)));
        }
    }
    // Trims a head longer than N, so each operand holds exactly N samples.
    head.resize(N);
    return head;
}

// Operand which (0 first, 1 second, 2 the destination's prior contents) of a type.
VyRasterPtr operand(VyDataType type, int which) {
    VyRasterPtr r = make_raster(W, H, type, VY_RGB);
    // The seed depends on both which and type, so the three operands of one type, and the operands
    // of different types, differ in their random parts.
    unsigned seed = 17 + 31 * which + 7 * type;
    // Copies total_size bytes, which is the byte size of the N samples that values returns for the
    // raster's type.
    auto fill = [&](auto v) { std::memcpy(r->planes[0], v.data(), r->total_size); };
    // Each type leads with values at its limits, such as 127/128, 255, 32767/32768, 65535,
    // INT_MAX, INT_MIN and 46341, whose square exceeds INT_MAX. The random rest spans the type's
    // range for unsigned types, ±70000 for int, ±100 for float and ±2 for complex parts.
    switch (type) {
    case VY_BYTE:
        fill(values<uint8_t>(
            which == 0   ? std::vector<uint8_t>{0, 1, 2, 3, 7, 10, 30, 100, 127, 128, 200, 255}
            : which == 1 ? std::vector<uint8_t>{1, 2, 0, 30, 10, 3, 2, 201, 255, 128, 100, 1}
                         : std::vector<uint8_t>{200, 0, 255},
            seed, 0, 256));
        break;
    case VY_USHORT:
        fill(values<uint16_t>(
            which == 0
                ? std::vector<uint16_t>{0, 1, 2, 3, 10, 255, 256, 300, 1000, 32767, 32768, 65535}
            : which == 1 ? std::vector<uint16_t>{1, 2, 0, 300, 3, 2, 65535, 1, 7, 2, 32768, 65535}
                         : std::vector<uint16_t>{65535, 0, 40000},
            seed, 0, 65536));
        break;
    case VY_INT:
        fill(values<int32_t>(which == 0   ? std::vector<int32_t>{0, 1, -1, 2, -2, 3, -7, 300, -300,
                                                                 65535, 65536, -65536, INT_MAX,
                                                                 INT_MIN, 46341, -46341, 7, 21}
                             : which == 1 ? std::vector<int32_t>{1, 2, 2, 0, -1, 3, 2, -300, 300, 2,
                                                                 -1, 65536, 1, -1, 2, 2, -2, 1}
                                          : std::vector<int32_t>{INT_MAX, -5, 1},
                             seed, -70000, 70000));
        break;
    case VY_FLOAT:
        fill(values<float>(
            which == 0   ? std::vector<float>{0,  -0.0f, 1,     -1,     0.5f,     2,    3,
                                              7,  10,    -2.5f, 255.9f, 65535.5f, 1e6f, -1e-3f,
                                              90, 270,   180,   360,    -45,      3e9f}
            : which == 1 ? std::vector<float>{1,     2,  0, -1, 2, 3, 2,  3,   0.5f, 2,
                                              0.25f, -3, 2, 1,  0, 0, 45, 270, 181,  90}
                         : std::vector<float>{1e30f, -2, 0.125f},
            seed, -100, 100));
        break;
    // The only type in TYPES that reaches here is cfloat.
    default:
        fill(values<VyComplex>(which == 0   ? std::vector<VyComplex>{{1, 0},
                                                                     {0, 1},
                                                                     {-1, 0},
                                                                     {0, -1},
                                                                     {3, 4},
                                                                     {-4, 0},
                                                                     {1, 5},
                                                                     {0, 0},
                                                                     {2, 0},
                                                                     {-1, -1},
                                                                     {-1, 1},
                                                                     {0.5f, -2}}
                               : which == 1 ? std::vector<VyComplex>{{0, 1},
                                                                     {1, 0},
                                                                     {2, 0},
                                                                     {0, -1},
                                                                     {3, 4},
                                                                     {1, 1},
                                                                     {2, 3},
                                                                     {1, 0},
                                                                     {3, 0},
                                                                     {0, 0},
                                                                     {-1, 2},
                                                                     {1.5f, 0.5f}}
                                            : std::vector<VyComplex>{{1, -1}, {0, 0}},
                               seed, -2, 2));
    }
    return r;
}

// SetUp builds three operands for each of the five types and writes them as a_, b_ and d_ files
// with the type's name, together with the constants and alphas, before any test writes its
// results.
class ArithTypes : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int t = 0; t < 5; ++t)
            for (int which = 0; which < 3; ++which) {
                ops_[t][which] = operand(TYPES[t], which);
                // which picks the prefix: for example, operand 1 of u16 is written as b_u16.raw.
                dir_.write(std::string(1, "abd"[which]) + "_" + NAMES[t] + ".raw",
                           ops_[t][which].get());
            }
        dir_.write("constants.raw", CONSTANTS, sizeof CONSTANTS);
        dir_.write("alphas.raw", ALPHAS, sizeof ALPHAS);
    }

    // A destination of type t holding its prior contents.
    VyRasterPtr destination(int t) {
        // Each call returns a fresh copy of operand 2, so a type pair with no routine leaves
        // exactly the contents of d_<name>.raw.
        VyRasterPtr d = make_raster(W, H, TYPES[t], VY_RGB);
        vy_raster_copy_pixels(ops_[t][2].get(), d.get());
        return d;
    }
    const VyRaster *op(int t, int which) { return ops_[t][which].get(); }

    PeerDir dir_;
    VyRasterPtr ops_[5][3];
};

// For example, name("binary", 0, 3, 5) gives "binary_u8_f32_5".
std::string name(const char *kind, int a, int d, int code) {
    return std::string(kind) + "_" + NAMES[a] + "_" + NAMES[d] + "_" + std::to_string(code);
}

TEST_F(ArithTypes, UnaryBinaryAndConstantAgainstNumpy) {
    // Integer sources into every integer type and float; float and cfloat into their own.
    std::vector<std::pair<int, int>> unary_pairs = {{3, 3}, {4, 4}};
    // There are 2 same-type pairs plus 3 integer sources times 4 destinations, 14 pairs in all,
    // each run with the 13 codes 0..12.
    for (int s = 0; s < 3; ++s)
        for (int d = 0; d < 4; ++d) unary_pairs.push_back({s, d});
    for (auto [s, d] : unary_pairs)
        for (int code = 0; code <= 12; ++code) {
            VyRasterPtr out = destination(d);
            vy_unary_op(op(s, 0), out.get(), code);
            dir_.write(name("unary", s, d, code) + ".raw", out.get());
        }
    // All 25 pairs of operand type and destination type run every code, including pairs with no
    // routine, so the peer can check that those destinations were left unchanged.
    for (int a = 0; a < 5; ++a)
        for (int d = 0; d < 5; ++d)
            for (int code = 0; code <= 7; ++code) {
                VyRasterPtr out = destination(d);
                vy_binary_op(op(a, 0), op(a, 1), out.get(), code);
                dir_.write(name("binary", a, d, code) + ".raw", out.get());
                for (size_t c = 0; c < std::size(CONSTANTS); ++c) {
                    // A fresh destination for each constant keeps one constant's result from
                    // standing in for the next.
                    out = destination(d);
                    vy_const_op(op(a, 0), CONSTANTS[c], out.get(), code);
                    dir_.write(name("const", a, d, code) + "_" + std::to_string(c) + ".raw",
                               out.get());
                }
            }
    // A cfloat first operand with a float second one.
    for (int code = 0; code <= 7; ++code) {
        // Operand 0 of cfloat with operand 1 of float, into a cfloat destination.
        VyRasterPtr out = destination(4);
        vy_binary_op(op(4, 0), op(3, 1), out.get(), code);
        dir_.write("mixed_" + std::to_string(code) + ".raw", out.get());
    }
    // run returns the shell's status, which is 0 when the script exits 0, and returns -1 when
    // STELVO_SOURCE_DIR is unset.
    EXPECT_EQ(dir_.run("peer_arith.py", "ops"), 0);
}

TEST_F(ArithTypes, SplitJoinBlendConjugateAgainstNumpy) {
    // polar takes the values 0 and 1, and each value splits the cfloat operand into two float
    // rasters and joins two float operands into a cfloat raster.
    for (int polar = 0; polar < 2; ++polar) {
        VyRasterPtr first = destination(3), second = destination(3), joined = destination(4);
        vy_complex_split(op(4, 0), first.get(), second.get(), polar);
        vy_complex_join(op(3, 0), op(3, 1), joined.get(), polar);
        dir_.write("split_" + std::to_string(polar) + "_first.raw", first.get());
        dir_.write("split_" + std::to_string(polar) + "_second.raw", second.get());
        dir_.write("join_" + std::to_string(polar) + ".raw", joined.get());
    }
    for (int t = 0; t < 5; ++t)
        for (size_t i = 0; i < std::size(ALPHAS); ++i) {
            VyRasterPtr out = destination(t);
            vy_raster_blend(op(t, 0), op(t, 1), out.get(), ALPHAS[i]);
            dir_.write(std::string("blend_") + NAMES[t] + "_" + std::to_string(i) + ".raw",
                       out.get());
        }
    VyRasterPtr conj = destination(4);
    vy_conj_multiply(op(4, 0), op(4, 1), conj.get());
    dir_.write("conj.raw", conj.get());
    EXPECT_EQ(dir_.run("peer_arith.py", "series"), 0);
}

// Codes outside the tables write nothing.
TEST(Arith, UnknownCodesWriteNothing) {
    VyRasterPtr src = raster_of<uint8_t>(2, 1, {5, 6});
    // -1 and 13 lie just outside the unary codes 0..12 that the peer test covers.
    for (int code : {-1, 13}) {
        VyRasterPtr out = raster_of<uint8_t>(2, 1, {9, 9});
        vy_unary_op(src.get(), out.get(), code);
        EXPECT_EQ(samples_of<uint8_t>(out.get()), (std::vector<uint8_t>{9, 9}));
    }
    // -1 and 8 lie just outside the binary and constant codes 0..7. Both calls write into the same
    // raster, so a write by either one would change the 9s.
    for (int code : {-1, 8}) {
        VyRasterPtr out = raster_of<uint8_t>(2, 1, {9, 9});
        vy_binary_op(src.get(), src.get(), out.get(), code);
        vy_const_op(src.get(), 1.0f, out.get(), code);
        EXPECT_EQ(samples_of<uint8_t>(out.get()), (std::vector<uint8_t>{9, 9}));
    }
}

// A float or complex source with a narrower destination has no routine: the destination is
// left as it was rather than written past its end.
TEST(Arith, UnaryIntoNarrowerDestinationWritesNothing) {
    VyRasterPtr floats = raster_of<float>(2, 1, {1.5f, 2.5f});
    VyRasterPtr complexes = raster_of<VyComplex>(2, 1, {{1, 2}, {3, 4}});
    for (const VyRaster *src : {floats.get(), complexes.get()}) {
        VyRasterPtr bytes = raster_of<uint8_t>(2, 1, {9, 9});
        VyRasterPtr shorts = raster_of<uint16_t>(2, 1, {7, 7});
        // Code 0 into both a byte and a ushort destination; their starting values of 9 and 7 must
        // survive unchanged.
        vy_unary_op(src, bytes.get(), 0);
        vy_unary_op(src, shorts.get(), 0);
        EXPECT_EQ(samples_of<uint8_t>(bytes.get()), (std::vector<uint8_t>{9, 9}));
        EXPECT_EQ(samples_of<uint16_t>(shorts.get()), (std::vector<uint16_t>{7, 7}));
    }
}

} // namespace
