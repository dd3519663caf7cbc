// Peer checks: the frame chain's operations against OpenCV, SciPy and a NumPy float32
// reference (peer_process.py, run by /usr/bin/python3 on images in a temporary directory).
#include "tests/vy/process/process_fixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "vy/process/vy_gauss.h"
#include "vy/process/vy_sobel.h"
#include "vy/process/vy_threshold.h"

namespace {

namespace fs = std::filesystem;

constexpr int W = 97, H = 61;

// Reads count raw samples of T with no header, as the script writes them; a short file fails the
// good() check.
template <class T>
std::vector<T> read_file(const fs::path &path, size_t count) {
    std::vector<T> v(count);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char *>(v.data()), std::streamsize(count * sizeof(T)));
    EXPECT_TRUE(in.good()) << path;
    return v;
}

// Writes total_size bytes from plane 0 with no header; the script learns the width and height from
// its command line.
void write_file(const fs::path &path, const VyRaster *r) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(r->planes[0]), r->total_size);
}

class Peer : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp rewrites the six X's in place, so the name must be a writable array.
        char name[] = "/tmp/vy_peer_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        // texture with a bright disc and a dark bar: edges of every direction
        grey_ = noise_bytes(W, H, 5);
        bimodal_ = noise_bytes(W, H, 9);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint8_t &g = grey_->planes[0][y * W + x];
                // A disc of radius 20 around (60, 30) is lifted to 200..249, and columns 11 to 24
                // drop to 0..39.
                if ((x - 60) * (x - 60) + (y - 30) * (y - 30) < 400) g = uint8_t(200 + g % 50);
                if (x > 10 && x < 25) g = uint8_t(g % 40);
                uint8_t &b = bimodal_->planes[0][y * W + x];
                // Left of column 40 the levels sit in 50..79 and right of it in 180..209, which
                // gives two clear modes.
                b = uint8_t((x < 40 ? 50 : 180) + b % 30);
            }
        write_file(dir_ / "grey.raw", grey_.get());
        write_file(dir_ / "bimodal.raw", bimodal_.get());
        // The script is found under the source tree named by this variable, and setup fails
        // without it.
        const char *src = std::getenv("STELVO_SOURCE_DIR");
        ASSERT_NE(src, nullptr);
        std::string cmd = std::string("/usr/bin/python3 ") + src +
                          "/tests/vy/process/peer_process.py " + dir_.string() + " " +
                          std::to_string(W) + " " + std::to_string(H);
        // system returns 0 only when the script exits with 0; every reference file must exist
        // before the tests read them.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    VyRasterPtr grey_, bimodal_;
};

TEST_F(Peer, GaussianBlur) {
    VyRasterPtr out = make_raster(W, H);
    ASSERT_EQ(vy_gauss_blur(grey_.get(), out.get(), 1.0f), 1);
    std::vector<uint8_t> ours = samples_of<uint8_t>(out.get());
    // The result must match the float32 reference exactly and stay within one level of SciPy's
    // double result.
    EXPECT_EQ(ours, read_file<uint8_t>(dir_ / "blur_f32.raw", W * H));
    std::vector<double> scipy = read_file<double>(dir_ / "blur_scipy.raw", W * H);
    for (int i = 0; i < W * H; ++i) ASSERT_LE(std::abs(ours[i] - scipy[i]), 1.0) << i;
}

TEST_F(Peer, SobelInterior) {
    VyRasterPtr out = make_raster(W, H);
    ASSERT_EQ(vy_sobel(grey_.get(), out.get()), 1);
    std::vector<uint8_t> cv = read_file<uint8_t>(dir_ / "sobel.raw", W * H);
    int lit = 0;
    // The border rows and columns are left out of the comparison.
    for (int y = 1; y < H - 1; ++y)
        for (int x = 1; x < W - 1; ++x) {
            ASSERT_EQ(sample_at<uint8_t>(out.get(), x, y), cv[y * W + x]) << x << " " << y;
            lit += cv[y * W + x] == 255;
        }
    EXPECT_GT(lit, 0); // the clamp is exercised
}

TEST_F(Peer, ThresholdAndOtsu) {
    VyRasterPtr out = make_raster(W, H);
    vy_threshold(grey_.get(), out.get(), 127, 127);
    EXPECT_EQ(samples_of<uint8_t>(out.get()), read_file<uint8_t>(dir_ / "threshold.raw", W * H));
    vy_threshold_otsu(bimodal_.get(), out.get());
    EXPECT_EQ(samples_of<uint8_t>(out.get()), read_file<uint8_t>(dir_ / "otsu.raw", W * H));
}

} // namespace
