// Cross-checks with the peer programs (netpbm, ImageMagick, the Python imaging library,
// giflib's tools): every mode each format writes, compressed and not, decodes in the peers
// to the pixels written; files the peers write decode here to the pixels the peers read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/vy/formats/format_test.h"

namespace {

// What a decoder made of a file: RGB bytes, top line first, and alpha when it has any.
struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
    Bytes rgb;
    Bytes alpha;
};

Decoded netpbm(const std::string &tool, const std::string &path) {
    Decoded d;
    d.ok = peer_decode(tool + " " + path, &d.width, &d.height, &d.rgb, &d.alpha);
    return d;
}

Decoded magick(const std::string &path, int index = 0) {
    Decoded d;
    std::string source = path + "[" + std::to_string(index) + "]";
    // Its TGA reader leaves bottom-up rows as stored unless asked to orient them.
    d.ok = peer_decode("/usr/bin/convert '" + source + "' -auto-orient pam:-", &d.width, &d.height,
                       &d.rgb, &d.alpha);
    return d;
}

Decoded pil(const std::string &path, int index = 0) {
    Decoded d;
    d.ok = pil_decode(path, &d.width, &d.height, &d.rgb, &d.alpha, index);
    return d;
}

// giflib's converter writes the screen's RGB bytes; the size is the caller's.
Decoded giflib(const std::string &path, int width, int height) {
    Decoded d;
    std::string out = temp_path("giflib.rgb");
    std::remove(out.c_str());
    d.ok = shell("gif2rgb -1 -o " + out + " " + path) == 0;
    d.rgb = file_get(out);
    d.width = width;
    d.height = height;
    return d;
}

// The RGB bytes a peer shows for an image: 16-bit samples scaled as netpbm files are read
// here.
Bytes shown_rgb(Image image) {
    if (image.type != VY_USHORT) return image_rgb(image);
    Image bytes = image_make(image.width, image.height, image.mode | VY_TOPDOWN);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < image.depth(); ++c)
                bytes.at(x, y, c) = (unsigned char)(image.at16(x, y, c) * 255u / 65535u);
    return image_rgb(bytes);
}

// This toolkit's reading of image index: the bitmap form (16-bit samples as they are) with
// the file's alpha, or the icon mask.
Decoded ours(const std::string &path, int index = 0, bool mask = false) {
    Decoded d;
    Reader reader(path);
    int width, height;
    VyColorMode mode;
    VyDataType type;
    if (reader.error || vy_file_info_read(reader.file, index, &width, &height, &mode, &type))
        return d;
    bool alpha = mask || vy_mode_has_alpha(mode);
    Image image;
    int flags = VY_PACKED | VY_TOPDOWN | (alpha ? VY_ALPHA : 0);
    d.ok = reader.read(index, &image, flags, type == VY_USHORT ? 0 : 1) == VY_ERR_NONE;
    d.width = image.width;
    d.height = image.height;
    d.rgb = shown_rgb(image);
    if (alpha) d.alpha = image_alpha(image);
    return d;
}

// netpbm's reader of each format.
const char *netpbm_reader(const std::string &format) {
    if (format == "PNM") return "pamtopnm";
    if (format == "TGA") return "tgatoppm";
    if (format == "PCX") return "pcxtoppm";
    if (format == "SGI") return "sgitopnm";
    if (format == "RAS") return "rasttopnm";
    if (format == "BMP") return "bmptoppm";
    if (format == "GIF") return "giftopnm";
    return "winicontoppm";
}

// Peers by name, for the variants they read otherwise (their own files as well):
// - netpbm and the imaging library read no uncompressed PCX; ImageMagick takes a set bit of
//   a 1-bit PCX as black;
// - netpbm's icon reader takes the bitmaps as following the directory, not at their
//   offsets (files here reserve room for five entries);
// - the imaging library keeps the high byte of 16-bit SGI samples, takes the bytes of
//   32-bit Sun pixels in another order and misreads encoded 1-bit ones; ImageMagick takes
//   encoded 24-bit Sun pixels as red first.
enum : unsigned { NETPBM = 1, MAGICK = 2, PIL = 4 };

void expect_same(const Decoded &peer, const Decoded &expected, const std::string &what) {
    ASSERT_TRUE(peer.ok) << what;
    EXPECT_EQ(peer.width, expected.width) << what;
    EXPECT_EQ(peer.height, expected.height) << what;
    EXPECT_TRUE(peer.rgb == expected.rgb) << what;
}

TEST(VyPeers, WrittenFilesDecodeInThePeers) {
    struct Case {
        const char *format;
        const char *extension;
        VyColorMode mode;
        VyDataType type;
        const char *compression;
        unsigned skip; // peers that do not read this variant
    };
    const Case cases[] = {
        {"PNM", "pbm", VY_BINARY, VY_BYTE, "ASCII", 0},
        {"PNM", "pbm", VY_BINARY, VY_BYTE, "NONE", 0},
        {"PNM", "pgm", VY_GRAY, VY_BYTE, "ASCII", 0},
        {"PNM", "pgm", VY_GRAY, VY_BYTE, "NONE", 0},
        {"PNM", "ppm", VY_RGB, VY_BYTE, "ASCII", 0},
        {"PNM", "ppm", VY_RGB | VY_PACKED, VY_BYTE, "NONE", 0},
        {"PNM", "pgm", VY_GRAY, VY_USHORT, "NONE", 0},
        {"PNM", "ppm", VY_RGB, VY_USHORT, "ASCII", PIL},
        {"PNM", "ppm", VY_RGB, VY_USHORT, "NONE", PIL},
        {"TGA", "tga", VY_RGB, VY_BYTE, "NONE", 0},
        {"TGA", "tga", VY_RGB, VY_BYTE, "RLE", 0},
        {"TGA", "tga", VY_MAP, VY_BYTE, "NONE", 0},
        {"TGA", "tga", VY_MAP, VY_BYTE, "RLE", 0},
        {"TGA", "tga", VY_GRAY, VY_BYTE, "NONE", 0},
        {"TGA", "tga", VY_GRAY, VY_BYTE, "RLE", 0},
        {"TGA", "tga", VY_BINARY, VY_BYTE, "RLE", 0},
        {"PCX", "pcx", VY_BINARY, VY_BYTE, "NONE", NETPBM | PIL | MAGICK},
        {"PCX", "pcx", VY_BINARY, VY_BYTE, "RLE", MAGICK},
        {"PCX", "pcx", VY_MAP, VY_BYTE, "NONE", NETPBM | PIL},
        {"PCX", "pcx", VY_MAP, VY_BYTE, "RLE", 0},
        {"PCX", "pcx", VY_GRAY, VY_BYTE, "RLE", 0},
        {"PCX", "pcx", VY_RGB, VY_BYTE, "NONE", NETPBM | PIL},
        {"PCX", "pcx", VY_RGB, VY_BYTE, "RLE", 0},
        {"SGI", "sgi", VY_GRAY, VY_BYTE, "NONE", 0},
        {"SGI", "sgi", VY_GRAY, VY_BYTE, "RLE", 0},
        {"SGI", "sgi", VY_RGB, VY_BYTE, "NONE", 0},
        {"SGI", "sgi", VY_RGB, VY_BYTE, "RLE", 0},
        {"SGI", "sgi", VY_RGB | VY_ALPHA, VY_BYTE, "RLE", 0},
        {"SGI", "sgi", VY_BINARY, VY_BYTE, "NONE", 0},
        {"SGI", "sgi", VY_GRAY, VY_USHORT, "NONE", PIL},
        {"SGI", "sgi", VY_GRAY, VY_USHORT, "RLE", PIL},
        {"SGI", "sgi", VY_RGB, VY_USHORT, "RLE", PIL},
        {"RAS", "ras", VY_BINARY, VY_BYTE, "NONE", 0},
        {"RAS", "ras", VY_BINARY, VY_BYTE, "RLE", PIL},
        {"RAS", "ras", VY_MAP, VY_BYTE, "NONE", 0},
        {"RAS", "ras", VY_GRAY, VY_BYTE, "RLE", 0},
        {"RAS", "ras", VY_RGB, VY_BYTE, "NONE", 0},
        {"RAS", "ras", VY_RGB, VY_BYTE, "RLE", MAGICK},
        {"RAS", "ras", VY_RGB | VY_ALPHA, VY_BYTE, "NONE", PIL},
        {"BMP", "bmp", VY_BINARY, VY_BYTE, "NONE", 0},
        {"BMP", "bmp", VY_MAP, VY_BYTE, "NONE", 0},
        {"BMP", "bmp", VY_MAP, VY_BYTE, "RLE", 0},
        {"BMP", "bmp", VY_GRAY, VY_BYTE, "NONE", 0},
        {"BMP", "bmp", VY_GRAY, VY_BYTE, "RLE", 0},
        {"BMP", "bmp", VY_RGB, VY_BYTE, "NONE", 0},
        {"BMP", "bmp", VY_RGB | VY_ALPHA, VY_BYTE, "NONE", 0},
        {"GIF", "gif", VY_MAP, VY_BYTE, nullptr, 0},
        {"GIF", "gif", VY_GRAY, VY_BYTE, nullptr, 0},
        {"GIF", "gif", VY_BINARY, VY_BYTE, nullptr, 0},
        {"ICO", "ico", VY_BINARY, VY_BYTE, nullptr, NETPBM},
        {"ICO", "ico", VY_MAP, VY_BYTE, nullptr, NETPBM},
        {"ICO", "ico", VY_GRAY, VY_BYTE, nullptr, NETPBM},
        {"ICO", "ico", VY_RGB, VY_BYTE, nullptr, NETPBM},
        {"ICO", "ico", VY_RGB | VY_ALPHA, VY_BYTE, nullptr, NETPBM},
    };
    for (const Case &c : cases) {
        std::string what = std::string(c.format) + " mode " + std::to_string(c.mode) + " type " +
                           std::to_string(c.type) + " " + (c.compression ? c.compression : "");
        std::string path = temp_path(std::string("ours.") + c.extension);
        // ImageMagick and the imaging library decode encoded Sun rows of odd width short
        // (netpbm's files too): those cases have an even width.
        bool encoded_ras = std::string(c.format) == "RAS" && vy_str_equal(c.compression, "RLE");
        int width = encoded_ras ? 38 : 37;
        Image written = image_pattern(width, 21, c.mode, c.type, 60);
        for (int x = 3; x < 30; ++x)
            for (int k = 0; k < written.depth(); ++k) written.at(x, 5, k) = 1; // a run
        bool alpha = vy_mode_has_alpha(c.mode);
        if (alpha)
            for (int y = 0; y < 21; ++y)
                for (int x = 0; x < width; ++x) written.at(x, y, 3) = (x + y) % 4 ? 255 : 0;
        ASSERT_EQ(image_save(path, c.format, written, c.compression), VY_ERR_NONE) << what;

        Decoded expected;
        expected.ok = true;
        expected.width = width;
        expected.height = 21;
        expected.rgb = shown_rgb(written);
        expect_same(ours(path), expected, what + " (ours)");

        if (!(c.skip & NETPBM))
            expect_same(netpbm(netpbm_reader(c.format), path), expected, what + " netpbm");
        if (!(c.skip & MAGICK)) expect_same(magick(path), expected, what + " magick");
        if (!(c.skip & PIL)) {
            Decoded d = pil(path);
            expect_same(d, expected, what + " pil");
            // The imaging library gives alpha where these formats have it (an icon's mask
            // bit set is transparent).
            bool icon = std::string(c.format) == "ICO";
            if (alpha && (icon || std::string(c.format) == "SGI")) {
                Bytes want = image_alpha(written);
                if (icon)
                    for (unsigned char &a : want) a = a ? 0 : 255;
                EXPECT_TRUE(d.alpha == want) << what << " pil alpha";
            }
        }
        if (std::string(c.format) == "GIF")
            expect_same(giflib(path, width, 21), expected, what + " giflib");
    }
}

// Reference images for the peers to encode: many colours, few colours, grey, bits.
struct References {
    std::string rgb, few, gray, bits, gray16;
};

References references() {
    References r{temp_path("ref.ppm"), temp_path("few.ppm"), temp_path("ref.pgm"),
                 temp_path("ref.pbm"), temp_path("ref16.pgm")};
    Image rgb = image_pattern(33, 19, VY_RGB | VY_PACKED | VY_TOPDOWN);
    for (int x = 2; x < 30; ++x) rgb.at(x, 4, 0) = rgb.at(x, 4, 1) = rgb.at(x, 4, 2) = 77;
    netpbm_put(r.rgb, rgb);
    Image few = image_pattern(33, 19, VY_MAP | VY_TOPDOWN, VY_BYTE, 13);
    Image few_rgb = image_make(33, 19, VY_RGB | VY_PACKED | VY_TOPDOWN);
    few_rgb.data = image_rgb(few);
    netpbm_put(r.few, few_rgb);
    netpbm_put(r.gray, image_pattern(33, 19, VY_GRAY | VY_TOPDOWN));
    netpbm_put(r.bits, image_pattern(33, 19, VY_BINARY | VY_TOPDOWN));
    netpbm_put(r.gray16, image_pattern(33, 19, VY_GRAY | VY_TOPDOWN, VY_USHORT));
    return r;
}

TEST(VyPeers, PeerFilesDecodeAsThePeersReadThem) {
    References ref = references();
    struct Case {
        const char *command; // {in} the reference, {out} the peer's file
        const char *input;   // rgb, few, gray, bits, gray16
        const char *extension;
        const char *reader; // the peer that reads the file back: a netpbm tool, magick, pil
    };
    const std::string pil_save = "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                                 "Image.open(sys.argv[1]).";
    const Case cases[] = {
        {"pnmtoplainpnm {in} > {out}", "bits", "pbm", "pamtopnm"},
        {"pnmtoplainpnm {in} > {out}", "gray", "pgm", "pamtopnm"},
        {"pnmtoplainpnm {in} > {out}", "rgb", "ppm", "pamtopnm"},
        {"pnmtoplainpnm {in} > {out}", "gray16", "pgm", "pamtopnm"},
        {"pamtopnm {in} > {out}", "gray16", "pgm", "pamtopnm"},
        {"SAVE convert('L').save(sys.argv[2])\" {in} {out}", "rgb", "pgm", "pil"},
        {"/usr/bin/convert {in} -compress none {out}", "rgb", "ppm", "magick"},
        {"ppmtotga -rgb -norle {in} > {out}", "rgb", "tga", "tgatoppm"},
        {"ppmtotga -rgb {in} > {out}", "rgb", "tga", "tgatoppm"},
        {"ppmtotga -cmap {in} > {out}", "few", "tga", "tgatoppm"},
        {"ppmtotga -mono {in} > {out}", "gray", "tga", "tgatoppm"},
        {"SAVE save(sys.argv[2], compression='tga_rle')\" {in} {out}", "rgb", "tga", "pil"},
        {"SAVE convert('P').save(sys.argv[2])\" {in} {out}", "few", "tga", "pil"},
        {"/usr/bin/convert {in} -compress RLE {out}", "rgb", "tga", "magick"},
        {"ppmtopcx {in} > {out}", "few", "pcx", "pcxtoppm"},
        {"ppmtopcx -24bit {in} > {out}", "rgb", "pcx", "pcxtoppm"},
        {"ppmtopcx -8bit {in} > {out}", "few", "pcx", "pcxtoppm"},
        {"ppmtopcx -packed {in} > {out}", "few", "pcx", "pcxtoppm"},
        {"ppmtopcx {in} > {out}", "bits", "pcx", "pcxtoppm"},
        {"SAVE save(sys.argv[2])\" {in} {out}", "rgb", "pcx", "pil"},
        {"SAVE convert('L').save(sys.argv[2])\" {in} {out}", "gray", "pcx", "pil"},
        {"/usr/bin/convert {in} {out}", "rgb", "pcx", "magick"},
        {"pnmtosgi -rle {in} > {out}", "rgb", "sgi", "sgitopnm"},
        {"pnmtosgi -verbatim {in} > {out}", "gray", "sgi", "sgitopnm"},
        {"pnmtosgi -rle {in} > {out}", "gray16", "sgi", "sgitopnm"},
        {"SAVE save(sys.argv[2])\" {in} {out}", "rgb", "sgi", "pil"},
        {"/usr/bin/convert {in} -compress RLE {out}", "rgb", "sgi", "magick"},
        {"pnmtorast -rle {in} > {out}", "rgb", "ras", "rasttopnm"},
        {"pnmtorast -standard {in} > {out}", "bits", "ras", "rasttopnm"},
        {"pnmtorast -rle {in} > {out}", "gray", "ras", "rasttopnm"},
        {"pnmtorast -standard {in} > {out}", "few", "ras", "rasttopnm"},
        // (ImageMagick writes true colour and grey in the red-first variant this format
        // refuses.)
        {"/usr/bin/convert {in} -type palette {out}", "few", "ras", "magick"},
        {"ppmtobmp -bpp 1 {in} > {out}", "bits", "bmp", "bmptoppm"},
        {"ppmtobmp -bpp 4 {in} > {out}", "few", "bmp", "bmptoppm"},
        {"ppmtobmp -bpp 8 {in} > {out}", "gray", "bmp", "bmptoppm"},
        {"ppmtobmp -bpp 24 {in} > {out}", "rgb", "bmp", "bmptoppm"},
        {"ppmtobmp -windows -bpp 24 {in} > {out}", "rgb", "bmp", "bmptoppm"},
        {"SAVE convert('RGBA').save(sys.argv[2])\" {in} {out}", "rgb", "bmp", "pil"},
        {"SAVE convert('P').save(sys.argv[2])\" {in} {out}", "few", "bmp", "pil"},
        {"/usr/bin/convert {in} -compress RLE BMP3:{out}", "few", "bmp", "magick"},
        {"/usr/bin/convert {in} -compress RLE BMP3:{out}", "gray", "bmp", "magick"},
        {"pamtogif {in} > {out}", "few", "gif", "giftopnm"},
        {"pamtogif -interlace {in} > {out}", "few", "gif", "giftopnm"},
        {"SAVE save(sys.argv[2])\" {in} {out}", "rgb", "gif", "pil"},
        {"SAVE convert('L').save(sys.argv[2], interlace=1)\" {in} {out}", "gray", "gif", "pil"},
        {"/usr/bin/convert {in} {out}", "bits", "gif", "magick"},
        {"/usr/bin/convert {in} -interlace GIF {out}", "few", "gif", "magick"},
        // netpbm's icon reader fails on its own files; the other peers read them. Its icon
        // writer sizes rows of odd width wrong: the icons are cut to 32 x 16.
        {"pamcut -width 32 -height 16 {in} | ppmtowinicon > {out}", "few", "ico", "pil"},
        {"pamcut -width 32 -height 16 {in} | pamtowinicon > {out}", "gray", "ico", "magick"},
        {"pamcut -width 32 -height 16 {in} | pamtowinicon > {out}", "bits", "ico", "pil"},
    };
    for (const Case &c : cases) {
        std::string input = std::string(c.input) == "rgb"    ? ref.rgb
                            : std::string(c.input) == "few"  ? ref.few
                            : std::string(c.input) == "gray" ? ref.gray
                            : std::string(c.input) == "bits" ? ref.bits
                                                             : ref.gray16;
        std::string out = temp_path(std::string("peer.") + c.extension);
        std::string command = c.command;
        if (command.rfind("SAVE ", 0) == 0) command = pil_save + command.substr(5);
        for (const char *key : {"{in}", "{out}"})
            for (size_t at; (at = command.find(key)) != std::string::npos;)
                command.replace(at, std::strlen(key), key[1] == 'i' ? input : out);
        std::remove(out.c_str());
        ASSERT_EQ(shell(command), 0) << command;
        std::string reader = c.reader;
        Decoded truth = reader == "pil"      ? pil(out)
                        : reader == "magick" ? magick(out)
                                             : netpbm(reader, out);
        ASSERT_TRUE(truth.ok) << command;
        expect_same(ours(out), truth, command);
    }
}

TEST(VyPeers, Animations) {
    References ref = references();
    std::string path = temp_path("peer_anim.gif");
    ASSERT_EQ(shell("/usr/bin/convert -delay 7 " + ref.few + " " + ref.gray + " " + ref.bits +
                    " -loop 3 " + path),
              0);
    Reader reader(path);
    ASSERT_EQ(reader.error, VY_ERR_NONE);
    EXPECT_EQ(reader.count(), 3);
    for (int i = 0; i < 3; ++i) {
        expect_same(ours(path, i), pil(path, i), "image " + std::to_string(i));
        Image image;
        ASSERT_EQ(reader.read(i, &image), VY_ERR_NONE);
        EXPECT_EQ(reader.number("Delay"), 7) << i;
    }
    Image first;
    ASSERT_EQ(reader.read(0, &first), VY_ERR_NONE);
    // The loop count as giflib's dump tells it (ImageMagick stores -loop 3 as 2).
    std::string dump = temp_path("dump.txt");
    ASSERT_EQ(shell("gifbuild -d " + path + " | grep 'netscape loop' > " + dump), 0);
    Bytes line = file_get(dump);
    EXPECT_EQ(reader.number("Iterations"),
              std::atoi(std::string(line.begin() + 14, line.end()).c_str()));

    // Ours, written frame by frame, play in the peers.
    std::string ours_path = temp_path("ours_anim.gif");
    {
        Writer writer(ours_path, "GIF");
        writer.ushort("Delay", 9);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(writer.write(image_pattern(20, 10, VY_MAP, VY_BYTE, 5 + 50 * i)), 0);
    }
    for (int i = 0; i < 3; ++i) {
        Decoded expected;
        expected.ok = true;
        expected.width = 20;
        expected.height = 10;
        expected.rgb = image_rgb(image_pattern(20, 10, VY_MAP, VY_BYTE, 5 + 50 * i));
        expect_same(pil(ours_path, i), expected, "pil frame " + std::to_string(i));
        expect_same(magick(ours_path, i), expected, "magick frame " + std::to_string(i));
    }
}

} // namespace
