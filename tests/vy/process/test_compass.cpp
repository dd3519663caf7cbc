// Kernel rotation, the compass convolution and zero crossings; the compass against
// scipy.ndimage.correlate with mode='reflect' over the eight turns (peer_window.py).
#include "tests/vy/process/peer_dir.h"
#include "tests/vy/process/process_fixture.h"
#include "tests/vy/process/progress_log.h"

#include "vy/process/vy_compass.h"
#include "vy/process/vy_kernel.h"
#include "vy/process/vy_zero_cross.h"

namespace {

// Fills side x side samples with their own raster index, so after a rotation each sample names the
// position it came from.
std::vector<int32_t> counting(int side) {
    std::vector<int32_t> k(side * side);
    for (int i = 0; i < side * side; ++i) k[i] = i;
    return k;
}

// One call turns the kernel by one eighth. In the 3x3 case every sample of the border ring moves
// one place clockwise and the centre stays.
TEST(KernelRotate, RingsMoveByTheirDistance) {
    std::vector<int32_t> k = counting(3);
    vy_kernel_rotate_int(k.data(), 3);
    // Reading the expected values: index 0 now holds 3, so the left-middle sample moved up to the
    // corner; index 2 holds 1, so the top-middle sample moved right.
    EXPECT_EQ(k, (std::vector<int32_t>{3, 0, 1, 6, 4, 2, 7, 8, 5}));

    std::vector<float> sobel = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
    vy_kernel_rotate_float(sobel.data(), 3);
    // A horizontal Sobel kernel turned once: the -2 from the left middle reaches the top-left
    // corner, so the direction it responds to turns by 45 degrees.
    EXPECT_EQ(sobel, (std::vector<float>{-2, -1, 0, -1, 0, 1, 0, 1, 2}));

    // 5x5: the outer ring moves two places, the inner ring one, the centre stays.
    k = counting(5);
    // The outer ring has 16 places and the inner ring 8, so moving two places and one place are
    // both an eighth of a turn.
    vy_kernel_rotate_int(k.data(), 5);
    EXPECT_EQ(k[2], 0);  // top-left corner to the top middle
    EXPECT_EQ(k[14], 4); // top-right corner to the right middle
    EXPECT_EQ(k[7], 6);  // inner top-left to the inner top middle
    EXPECT_EQ(k[12], 12);
    // Index 10 is column 0, row 2, two places below the corner on the outer ring, so it arrives at
    // index 0.
    EXPECT_EQ(k[0], 10); // left middle up to the corner
    // 7x7: the outer ring moves three places
    k = counting(7);
    // The 7x7 outer ring has 24 places, and an eighth of it is three places. Index 3 is the top
    // middle and index 24 the centre.
    vy_kernel_rotate_int(k.data(), 7);
    EXPECT_EQ(k[3], 0);
    EXPECT_EQ(k[24], 24);

    // Eight turns make a full circle. Because t counts from 0, only the eighth call (t == 7) may
    // give back the start, and every earlier call must differ from it.
    for (int side : {3, 5, 7}) {
        std::vector<int32_t> turned = counting(side);
        for (int t = 0; t < 8; ++t) {
            vy_kernel_rotate_int(turned.data(), side);
            EXPECT_EQ(turned == counting(side), t == 7) << side << " " << t;
        }
    }
    // For sides 1, 4 and 9 the call leaves the samples as they were.
    for (int side : {1, 4, 9}) {
        k = counting(side);
        vy_kernel_rotate_int(k.data(), side);
        EXPECT_EQ(k, counting(side)) << side;
    }
}

// vy_kernel_rotate picks its routine from the raster. A 3x3 int32 or float kernel turns as above,
// so index 0 gets the 3 from the left middle.
TEST(KernelRotate, RasterByType) {
    VyRasterPtr ints = raster_of<int32_t>(3, 3, counting(3));
    vy_kernel_rotate(ints.get());
    EXPECT_EQ(samples_of<int32_t>(ints.get())[0], 3);
    VyRasterPtr floats = raster_of<float>(3, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    vy_kernel_rotate(floats.get());
    EXPECT_EQ(samples_of<float>(floats.get())[0], 3.0f);
    // Kernels of other types or shapes are left alone (their samples are not floats).
    VyRasterPtr bytes = raster_of<uint8_t>(3, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    // Index 0 keeps its 0, where a turn would have put 3.
    vy_kernel_rotate(bytes.get());
    EXPECT_EQ(samples_of<uint8_t>(bytes.get())[0], 0);
    VyRasterPtr wide = raster_of<int32_t>(3, 1, {1, 2, 3});
    // The 3x1 kernel keeps its order.
    vy_kernel_rotate(wide.get());
    EXPECT_EQ(samples_of<int32_t>(wide.get()), (std::vector<int32_t>{1, 2, 3}));
}

// A vertical step from 0 to 100 between columns 2 and 3.
template <class T>
VyRasterPtr step_image() {
    std::vector<T> v(6 * 4);
    // i % 6 is the column: columns 3..5 get 100 and columns 0..2 get 0 on every one of the four
    // rows.
    for (int i = 0; i < 24; ++i) v[i] = T(i % 6 >= 3 ? 100 : 0);
    return raster_of<T>(6, 4, v);
}

// Runs the Sobel kernel over step_image with byte, ushort and float destinations, and then a
// one-tap kernel with a divisor.
TEST(Compass, StepResponseAndStores) {
    VyRasterPtr sobel = raster_of<int32_t>(3, 3, {-1, 0, 1, -2, 0, 2, -1, 0, 1});
    VyRasterPtr fsobel = raster_of<float>(3, 3, {-1, 0, 1, -2, 0, 2, -1, 0, 1});
    // bytes: 400 / 1 clamped beside the step, 0 away from it
    VyRasterPtr src = step_image<uint8_t>(), out = make_raster(6, 4);
    EXPECT_EQ(vy_convolve_compass(src.get(), out.get(), sobel.get()), 1);
    // Column 0 mirrors onto columns 0 and 1, both 0, so it gets no response.
    for (int y = 0; y < 4; ++y) EXPECT_EQ(sample_at<uint8_t>(out.get(), 0, y), 0);
    // Column 2 has 0 to its left and 100 to its right, giving 100 x (1 + 2 + 1) = 400. Column 3
    // also has 0 and 100 around it, so it gets 400 too.
    EXPECT_EQ(sample_at<uint8_t>(out.get(), 2, 1), 255);
    EXPECT_EQ(sample_at<uint8_t>(out.get(), 3, 1), 255);
    // The float copy of the same kernel clamps the same 400.
    EXPECT_EQ(vy_convolve_compass(src.get(), out.get(), fsobel.get()), 1);
    EXPECT_EQ(sample_at<uint8_t>(out.get(), 2, 1), 255);
    // wider types are not clamped
    VyRasterPtr us = step_image<uint16_t>(), uout = make_raster(6, 4, VY_USHORT);
    EXPECT_EQ(vy_convolve_compass(us.get(), uout.get(), sobel.get()), 1);
    // A ushort destination holds the 400 as it is.
    EXPECT_EQ(sample_at<uint16_t>(uout.get(), 3, 2), 400);
    VyRasterPtr fs = step_image<float>(), fout = make_raster(6, 4, VY_FLOAT);
    EXPECT_EQ(vy_convolve_compass(fs.get(), fout.get(), sobel.get()), 1);
    // Row 0 also reaches 400: the mirrored row above repeats row 0, and every row of the step is
    // equal.
    EXPECT_EQ(sample_at<float>(fout.get(), 2, 0), 400.0f);
    // A kernel with a sum divides by it: a single 2 gives back the absolute image.
    VyRasterPtr two = raster_of<int32_t>(1, 1, {2});
    VyRasterPtr neg = raster_of<int32_t>(2, 1, {-7, 9}), nout = make_raster(2, 1, VY_INT);
    EXPECT_EQ(vy_convolve_compass(neg.get(), nout.get(), two.get()), 1);
    // -7 x 2 / 2 gives -7, which is stored as 7; 9 stays 9.
    EXPECT_EQ(samples_of<int32_t>(nout.get()), (std::vector<int32_t>{7, 9}));
}

// Each refused kernel must return 0 and leave the destination's 7s in place, so a refusal never
// leaves a half-written image.
TEST(Compass, RefusalsWriteNothing) {
    VyRasterPtr src = step_image<uint8_t>();
    struct Case {
        VyRasterPtr kernel;
        const char *why;
    } cases[] = {
        {raster_of<int32_t>(4, 4, std::vector<int32_t>(16, 1)), "even side"},
        {raster_of<int32_t>(3, 1, {1, 2, 1}), "not square"},
        {raster_of<uint8_t>(3, 3, std::vector<uint8_t>(9, 1)), "byte kernel"},
    };
    for (const Case &c : cases) {
        // The destination is filled with 7 again for each case, so a write by any single case
        // shows.
        VyRasterPtr out = raster_of<uint8_t>(6, 4, std::vector<uint8_t>(24, 7));
        EXPECT_EQ(vy_convolve_compass(src.get(), out.get(), c.kernel.get()), 0) << c.why;
        EXPECT_EQ(samples_of<uint8_t>(out.get()), std::vector<uint8_t>(24, 7)) << c.why;
    }
    // A complex float source is refused even with a valid 3x3 int kernel.
    VyRasterPtr csrc = make_raster(6, 4, VY_CFLOAT), cout = make_raster(6, 4, VY_CFLOAT);
    VyRasterPtr k = raster_of<int32_t>(3, 3, std::vector<int32_t>(9, 1));
    EXPECT_EQ(vy_convolve_compass(csrc.get(), cout.get(), k.get()), 0);
}

// ProgressLog records the title, messages and step count the convolution reports. ProgressLog(1)
// further down makes the run stop.
TEST(Compass, ProgressTitleMessageAndStop) {
    VyRasterPtr src = make_raster(5, 3, VY_BYTE, VY_RGB);
    // The memset covers total_size, so all three planes of the RGB image hold 50.
    std::memset(src->planes[0], 50, src->total_size);
    // Nine taps of 1 divide by 9, so a constant 50 comes back as 50.
    VyRasterPtr k = raster_of<int32_t>(3, 3, std::vector<int32_t>(9, 1));
    {
        ProgressLog log;
        VyRasterPtr out = make_raster(5, 3, VY_BYTE, VY_RGB);
        EXPECT_EQ(vy_convolve_compass(src.get(), out.get(), k.get()), 1);
        EXPECT_EQ(log.titles, std::vector<std::string>{"Compass Convolution"});
        EXPECT_EQ(log.messages, std::vector<std::string>{"Filtering..."});
        // 3 planes x 3 rows = 9 steps, one per row of each plane.
        EXPECT_EQ(log.steps, 9); // depth x height
    }
    // A "Description" attribute on the kernel replaces the default "Filtering..." message.
    vy_raster_attr_set(k.get(), "Description", VY_BYTE, -1, "Box");
    ProgressLog log(1);
    VyRasterPtr out = make_raster(5, 3, VY_BYTE, VY_RGB);
    // Stopped after its first step, the call returns 0. Only the first 5-sample row of plane 0
    // holds 50, and the other 40 of the 45 samples stay 0.
    EXPECT_EQ(vy_convolve_compass(src.get(), out.get(), k.get()), 0);
    EXPECT_EQ(log.messages, std::vector<std::string>{"Box"});
    std::vector<uint8_t> v = samples_of<uint8_t>(out.get());
    for (int i = 0; i < 45; ++i) EXPECT_EQ(v[i], i < 5 ? 50 : 0) << i;
}

// Writes the inputs, the three kernels and four compass results into a PeerDir. It then has
// peer_window.py recompute them and expects exit status 0.
TEST(Compass, AgainstScipyCorrelate) {
    PeerDir dir;
    constexpr int W = 23, H = 17;
    VyRasterPtr bytes = noise_bytes(W, H, 3);
    VyRasterPtr ints = make_raster(W, H, VY_INT), floats = make_raster(W, H, VY_FLOAT);
    for (int i = 0; i < W * H; ++i) {
        // Bytes 0..255 map to ints -4000..5435 and to floats -10..21.875, so both signs occur in
        // the int and float inputs.
        vy_plane<int32_t>(ints.get(), 0)[i] = int32_t(bytes->planes[0][i]) * 37 - 4000;
        vy_plane<float>(floats.get(), 0)[i] = bytes->planes[0][i] / 8.0f - 10.0f;
    }
    std::vector<int32_t> k5(25), k7(49);
    // The modular formulas give mixed-sign taps: -4..6 for the 5x5 kernel and -3..5 for the 7x7
    // one.
    for (int i = 0; i < 25; ++i) k5[i] = (i * 7) % 11 - 4;
    for (int i = 0; i < 49; ++i) k7[i] = (i * 5) % 9 - 3;
    VyRasterPtr kernel5 = raster_of<int32_t>(5, 5, k5), kernel7 = raster_of<int32_t>(7, 7, k7);
    VyRasterPtr kernelf = raster_of<float>(3, 3, {0.5f, 1.25f, -1, 2, -0.75f, 0, 1, -3, 0.25f});
    dir.write("bytes.raw", bytes.get());
    dir.write("ints.raw", ints.get());
    dir.write("floats.raw", floats.get());
    dir.write("k5.raw", kernel5.get());
    dir.write("k7.raw", kernel7.get());
    dir.write("kf.raw", kernelf.get());
    VyRasterPtr b5 = make_raster(W, H), i7 = make_raster(W, H, VY_INT);
    VyRasterPtr ff = make_raster(W, H, VY_FLOAT), bf = make_raster(W, H);
    ASSERT_EQ(vy_convolve_compass(bytes.get(), b5.get(), kernel5.get()), 1);
    ASSERT_EQ(vy_convolve_compass(ints.get(), i7.get(), kernel7.get()), 1);
    ASSERT_EQ(vy_convolve_compass(floats.get(), ff.get(), kernelf.get()), 1);
    // The float kernel is also run on the byte source, pairing a float kernel with a byte image.
    ASSERT_EQ(vy_convolve_compass(bytes.get(), bf.get(), kernelf.get()), 1);
    dir.write("compass_b5.raw", b5.get());
    dir.write("compass_i7.raw", i7.get());
    dir.write("compass_ff.raw", ff.get());
    dir.write("compass_bf.raw", bf.get());
    EXPECT_EQ(dir.run("peer_window.py", "compass " + std::to_string(W) + " " + std::to_string(H)),
              0);
}

TEST(ZeroCross, JumpsAcrossZero) {
    // Each left-column 5 meets a right neighbour of -3, a jump of 5 - (-3) = 8. The right column
    // has no right neighbour, and its lower neighbour is on the same side of zero, so it gets 0.
    VyRasterPtr src = raster_of<int32_t>(2, 2, {5, -3, 5, -3}), out = make_raster(2, 2, VY_INT);
    vy_zero_cross(src.get(), out.get());
    EXPECT_EQ(samples_of<int32_t>(out.get()), (std::vector<int32_t>{8, 0, 8, 0}));
    VyRasterPtr flat = raster_of<int32_t>(3, 2, std::vector<int32_t>(6, 4));
    // out is filled with 9 first, so the zeros show that a flat image writes 0 everywhere rather
    // than skipping samples.
    out = raster_of<int32_t>(3, 2, std::vector<int32_t>(6, 9));
    vy_zero_cross(flat.get(), out.get());
    EXPECT_EQ(samples_of<int32_t>(out.get()), std::vector<int32_t>(6, 0));

    // Both neighbours: above 0 the lower one counts (the right one on a tie); at or below
    // 0 the right one unless it lies below the sample, then the lower one.
    VyRasterPtr f = raster_of<float>(3, 3,
                                     {2, -1, -3, //
                                      -4, 2, 3,  //
                                      1, -2, -1});
    VyRasterPtr fout = make_raster(3, 3, VY_FLOAT);
    // Traced: (0,0) = 2 is above 0, so its lower -4 counts, 2 - (-4) = 6. (1,0) = -1 has its right
    // -3 below it, so the lower 2 counts, giving 3. (1,2) = -2 uses its right -1, also negative,
    // so it gets 0.
    vy_zero_cross(f.get(), fout.get());
    EXPECT_EQ(samples_of<float>(fout.get()), (std::vector<float>{6, 3, 6, //
                                                                 6, 4, 4, //
                                                                 3, 0, 0}));
    // int jumps wrap instead of overflowing
    VyRasterPtr big = raster_of<int32_t>(2, 1, {INT32_MAX, -1}), bout = make_raster(2, 1, VY_INT);
    vy_zero_cross(big.get(), bout.get());
    // INT32_MAX - (-1) is 2^31, which wraps to INT32_MIN.
    EXPECT_EQ(samples_of<int32_t>(bout.get())[0], INT32_MIN);
    // other types write nothing
    VyRasterPtr bytes = raster_of<uint8_t>(2, 1, {5, 0}), bdst = raster_of<uint8_t>(2, 1, {7, 7});
    // A byte source has no routine, so bdst keeps its 7s.
    vy_zero_cross(bytes.get(), bdst.get());
    EXPECT_EQ(samples_of<uint8_t>(bdst.get()), (std::vector<uint8_t>{7, 7}));
}

} // namespace
