/*
 * Supplies the test helpers declared in the header and registers the built-in formats once, before
 * any test runs. Images are laid out with vy_sample_index, so one Image serves packed or planar
 * and top-down or bottom-up modes, and at() always takes y from the top line. Reader and Writer
 * wrap one open file each and close it when they go out of scope. Files made for a test go to a
 * private directory that is removed at program exit. Peer programs write netpbm output, which
 * netpbm_rgb turns into RGB bytes so they can be compared with image_rgb of the same pixels.
 */
#include "tests/vy/formats/format_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Every test program of the formats links this file: the built-in formats are there from the
// start.
const bool formats_registered = (vy_formats_register(), true);

// The run's own directory, removed when the program ends.
struct TempDir {
    TempDir() {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array rather
        // than a string literal.
        char pattern[] = "/tmp/vy_formats_XXXXXX";
        const char *made = mkdtemp(pattern);
        path = made ? made : "/tmp";
    }
    ~TempDir() {
        // Only a directory this object made is removed, so the /tmp fallback is never wiped.
        if (path != "/tmp") std::filesystem::remove_all(path);
    }
    std::string path;
};

TempDir &temp_dir() {
    // A function-local static is created on the first temp_path call and destroyed at program
    // exit, after every test.
    static TempDir dir;
    return dir;
}

size_t sample_offset(const Image &image, int x, int y, int c) {
    // Line 0 of the buffer is the bottom line unless the mode is top-down.
    int line = vy_mode_is_topdown(image.mode) ? y : image.height - 1 - y;
    size_t index = size_t(vy_sample_index(vy_mode_is_packed(image.mode), image.width, image.height,
                                          image.depth(), x, line, c));
    // The index counts samples, so it is scaled to bytes: a ushort sample at index 10 starts at
    // byte 20.
    return index * size_t(image.sample_size());
}

std::string source_dir() {
    const char *dir = std::getenv("STELVO_SOURCE_DIR");
    // When the variable is unset, fixtures are looked up relative to the current directory.
    return dir ? dir : ".";
}

// Reads whitespace- and comment-separated header numbers of a netpbm file.
bool header_number(std::istream &in, int *value) {
    // Comment lines starting with '#' and any whitespace are skipped before each number; the first
    // other character ends the skipping, and the extraction then succeeds or fails on it.
    for (;;) {
        int c = in.peek();
        if (c == '#') {
            std::string rest;
            std::getline(in, rest);
        } else if (std::isspace(c)) {
            in.get();
        } else {
            break;
        }
    }
    return bool(in >> *value);
}

} // namespace

unsigned char &Image::at(int x, int y, int c) {
    return data[sample_offset(*this, x, y, c)];
}

unsigned Image::at16(int x, int y, int c) const {
    uint16_t v;
    // memcpy reads the two bytes without needing 16-bit alignment, in host byte order.
    std::memcpy(&v, &data[sample_offset(*this, x, y, c)], 2);
    return v;
}

void Image::set16(int x, int y, int c, unsigned value) {
    // Only the low 16 bits of value are stored.
    uint16_t v = uint16_t(value);
    std::memcpy(&data[sample_offset(*this, x, y, c)], &v, 2);
}

Image image_make(int width, int height, VyColorMode mode, VyDataType type) {
    Image image;
    image.width = width;
    image.height = height;
    image.mode = mode;
    image.type = type;
    // The buffer is zero-filled to the size the raster layer gives for this mode and type.
    image.data.assign(size_t(vy_raster_data_size(width, height, mode, type)), 0);
    return image;
}

Image image_pattern(int width, int height, VyColorMode mode, VyDataType type, int palette_count) {
    Image image = image_make(width, height, mode, type);
    int space = vy_color_space(mode);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < image.depth(); ++c) {
                // Example: x = 1, y = 2, c = 0 gives n = 7 + 26 + 0 + 2 = 35, so a byte sample is
                // 175 and a ushort sample is (35 * 977 + 3) & 0xFFFF = 34198.
                unsigned n = unsigned(x * 7 + y * 13 + c * 29 + x * y);
                // The ushort test comes first, so a 16-bit image gets the wide pattern whatever
                // its colour space.
                if (type == VY_USHORT) {
                    image.set16(x, y, c, (n * 977u + 3u) & 0xFFFF);
                } else if (space == VY_BINARY) {
                    // Binary pixels are 1 where (x / 2 + y) is a multiple of 3, e.g. (0, 0) and
                    // (0, 3).
                    image.at(x, y, c) = (unsigned char)((x / 2 + y) % 3 == 0);
                } else if (space == VY_MAP) {
                    image.at(x, y, c) = (unsigned char)(n % unsigned(palette_count));
                } else {
                    image.at(x, y, c) = (unsigned char)(n * 5);
                }
            }
    if (space == VY_MAP)
        for (int i = 0; i < palette_count; ++i)
            image.palette.push_back(vy_rgb_pack(i * 37 + 11, 255 - i * 3, i * 101 + 7));
    return image;
}

Bytes image_rgb(const Image &image) {
    Bytes rgb;
    // at() is non-const, but it is only read from here.
    Image &im = const_cast<Image &>(image);
    int space = vy_color_space(image.mode);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            unsigned char r, g, b;
            unsigned char v = im.at(x, y, 0);
            if (space == VY_RGB) {
                r = v, g = im.at(x, y, 1), b = im.at(x, y, 2);
            } else if (space == VY_MAP) {
                // An index beyond the palette gives black instead of reading past the vector.
                uint32_t colour = v < image.palette.size() ? image.palette[v] : 0;
                vy_rgb_unpack(&r, &g, &b, colour);
            } else if (space == VY_BINARY) {
                r = g = b = v ? 255 : 0;
            } else {
                r = g = b = v;
            }
            rgb.insert(rgb.end(), {r, g, b});
        }
    return rgb;
}

Bytes image_alpha(const Image &image) {
    Bytes alpha;
    Image &im = const_cast<Image &>(image);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) alpha.push_back(im.at(x, y, image.depth() - 1));
    return alpha;
}

ByteBuilder &ByteBuilder::u8(unsigned v) {
    b.push_back((unsigned char)v);
    return *this;
}

ByteBuilder &ByteBuilder::u16(unsigned v) {
    // Big-endian puts the high byte first: u16(0x1234) gives 12 34, little-endian gives 34 12.
    return big ? u8(v >> 8).u8(v) : u8(v).u8(v >> 8);
}

ByteBuilder &ByteBuilder::u32(uint32_t v) {
    // Built from two u16 calls, so the halves follow the same order: little-endian 0x11223344
    // gives 44 33 22 11.
    return big ? u16(v >> 16).u16(v) : u16(v).u16(v >> 16);
}

ByteBuilder &ByteBuilder::text(const std::string &s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
}

ByteBuilder &ByteBuilder::bytes(const Bytes &more) {
    b.insert(b.end(), more.begin(), more.end());
    return *this;
}

ByteBuilder &ByteBuilder::zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
}

Bytes lzw_pack(int min_code_size, const std::vector<int> &codes) {
    // The clear code is 1 << min_code_size, and the end code is the one above it; running is the
    // next code the decoder's table would assign.
    int clear = 1 << min_code_size;
    int width = min_code_size + 1, limit = 1 << width, running = clear + 2;
    Bytes packed;
    uint32_t bits = 0;
    int count = 0;
    for (int code : codes) {
        // Bits are pushed least significant first; each time eight or more are pending, the low
        // byte goes out.
        bits |= uint32_t(code) << count;
        for (count += width; count >= 8; count -= 8, bits >>= 8)
            packed.push_back((unsigned char)bits);
        // The decoder's schedule: every code read counts, a clear starts again.
        if (code == clear) {
            width = min_code_size + 1;
            limit = 1 << width;
            running = clear + 2;
        } else if (++running > limit && width < 12) {
            limit <<= 1;
            ++width;
        }
    }
    // Leftover bits are flushed as one last byte, with its high bits zero.
    if (count > 0) packed.push_back((unsigned char)bits);
    Bytes blocks;
    // Example: 600 packed bytes become the blocks 255, 255 and 90, each preceded by its length
    // byte, then the 0 terminator.
    for (size_t at = 0; at < packed.size(); at += 255) {
        size_t n = std::min<size_t>(255, packed.size() - at);
        blocks.push_back((unsigned char)n);
        blocks.insert(blocks.end(), packed.begin() + long(at), packed.begin() + long(at + n));
    }
    blocks.push_back(0);
    return blocks;
}

std::vector<int> lzw_literals(int min_code_size, const Bytes &pixels) {
    // Each pixel is sent as its own code, so every pixel value must be below the clear code.
    std::vector<int> codes = {1 << min_code_size};
    codes.insert(codes.end(), pixels.begin(), pixels.end());
    codes.push_back((1 << min_code_size) + 1);
    return codes;
}

std::string temp_path(const std::string &name) {
    return temp_dir().path + "/" + name;
}

void file_put(const std::string &path, const Bytes &bytes) {
    // Write failures are not reported; a test sees them as a missing or short file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

void file_put(const std::string &path, const std::string &text) {
    file_put(path, Bytes(text.begin(), text.end()));
}

Bytes file_get(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields empty bytes.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string fixture_path(const std::string &name) {
    return source_dir() + "/tests/vy/formats/data/" + name;
}

Reader::Reader(const std::string &path) {
    // A failed open leaves file null, and read() returns the stored error.
    file = vy_file_open(path.c_str(), &error);
}

Reader::~Reader() {
    if (file) vy_file_close(file);
}

VyError Reader::read(int index, Image *image, int mode_flags, int convert) {
    if (!file) return error;
    int width, height;
    VyColorMode mode;
    VyDataType type;
    // The data read takes the header read just before it, so info_read must come first for the
    // chosen index.
    VyError result = vy_file_info_read(file, index, &width, &height, &mode, &type);
    if (result) return result;
    if (convert) {
        // With convert, the buffer is sized for the bitmap colour space in bytes, whatever the
        // file's type.
        mode = vy_mode_bitmap_space(mode);
        type = VY_BYTE;
    }
    // mode_flags replace the file's layout flags but keep its colour space: an RGB file read with
    // VY_PACKED | VY_TOPDOWN becomes VY_RGB | VY_PACKED | VY_TOPDOWN.
    if (mode_flags != -1) mode = vy_color_space(mode) | mode_flags;
    *image = image_make(width, height, mode, type);
    int count = 0;
    // The first call, with a null buffer, only asks for the count; the second fills the sized
    // vector.
    vy_file_palette_get(file, nullptr, &count);
    image->palette.assign(size_t(count), 0);
    vy_file_palette_get(file, image->palette.data(), &count);
    return vy_file_data_read(file, image->data.data(), convert, mode_flags);
}

int Reader::count() const {
    int n = 0;
    vy_file_info(file, nullptr, nullptr, &n);
    return n;
}

std::string Reader::compression() const {
    char name[VY_COMPRESSION_SIZE];
    vy_file_info(file, nullptr, name, nullptr);
    return name;
}

bool Reader::has(const char *name) const {
    return vy_file_attr_get(file, name, nullptr, nullptr) != nullptr;
}

std::string Reader::text(const char *name) const {
    int count = 0;
    const char *data = static_cast<const char *>(vy_file_attr_get(file, name, nullptr, &count));
    // The value is cut at its first NUL but never read beyond its element count, so an
    // unterminated attribute is still bounded.
    return data ? std::string(data, size_t(vy_str_bounded_len(data, count))) : std::string();
}

int Reader::attr_count(const char *name) const {
    int count = 0;
    return vy_file_attr_get(file, name, nullptr, &count) ? count : -1;
}

double Reader::number(const char *name) const {
    VyDataType type;
    int count;
    const void *data = vy_file_attr_get(file, name, &type, &count);
    if (!data) return NAN;
    // Only the first element is returned; any type other than byte, ushort or int is read as a
    // float.
    switch (type) {
    case VY_BYTE: return *static_cast<const unsigned char *>(data);
    case VY_USHORT: return *static_cast<const uint16_t *>(data);
    case VY_INT: return *static_cast<const int32_t *>(data);
    default: return *static_cast<const float *>(data);
    }
}

Writer::Writer(const std::string &path, const char *format, const char *compression) {
    file = vy_file_create(path.c_str(), format, &error);
    // Without a compression name, the format's default stays.
    if (file && compression) vy_file_compression_set(file, compression);
}

Writer::~Writer() {
    if (file) vy_file_close(file);
}

VyError Writer::write(const Image &image) {
    if (!file) return error;
    // The palette is set before the info write, and only when the image has one.
    if (!image.palette.empty())
        vy_file_palette_set(file, image.palette.data(), int(image.palette.size()));
    VyError result = vy_file_info_write(file, image.width, image.height, image.mode, image.type);
    return result ? result : vy_file_data_write(file, image.data.data());
}

void Writer::text(const char *name, const std::string &value, int count) {
    // By default the terminating NUL is counted too ("abc" stores 4 bytes); an explicit count can
    // leave it out.
    vy_file_attr_set(file, name, VY_BYTE, count < 0 ? int(value.size()) + 1 : count, value.c_str());
}

void Writer::ushort(const char *name, unsigned value) {
    uint16_t v = uint16_t(value);
    vy_file_attr_set(file, name, VY_USHORT, 1, &v);
}

void Writer::real(const char *name, float value) {
    vy_file_attr_set(file, name, VY_FLOAT, 1, &value);
}

VyError format_open(const char *format, const std::string &path) {
    // This object is owned here: it is closed only after a successful open, then always deleted.
    VyFormat *object = vy_format_find(format);
    if (!object) return VY_ERR_FORMAT;
    VyError result = object->open_read(path.c_str());
    if (result == VY_ERR_NONE) object->close();
    delete object;
    return result;
}

VyError image_save(const std::string &path, const char *format, const Image &image,
                   const char *compression) {
    // The writer's destructor closes the file on return, after the data write.
    Writer writer(path, format, compression);
    return writer.write(image);
}

VyError image_load(const std::string &path, Image *image, int index, int mode_flags) {
    Reader reader(path);
    return reader.read(index, image, mode_flags);
}

int shell(const std::string &command) {
    // The value is std::system's raw status; it is nonzero when the command failed or could not be
    // run.
    return std::system((command + " 2>/dev/null").c_str());
}

bool netpbm_rgb(const std::string &path, int *width, int *height, Bytes *rgb, Bytes *alpha) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    if (!(in >> magic)) return false;
    int w = 0, h = 0, maxval = 1, depth = 1;
    if (magic == "P7") {
        std::string key;
        // P7 header keys may come in any order; an unknown key such as TUPLTYPE has the rest of
        // its line skipped. ENDHDR ends the loop.
        while (in >> key && key != "ENDHDR") {
            if (key == "WIDTH")
                in >> w;
            else if (key == "HEIGHT")
                in >> h;
            else if (key == "DEPTH")
                in >> depth;
            else if (key == "MAXVAL")
                in >> maxval;
            else
                std::getline(in, key);
        }
    } else {
        if (magic != "P4" && magic != "P5" && magic != "P6") return false;
        if (!header_number(in, &w) || !header_number(in, &h)) return false;
        // P4 has no maxval field; the default of 1 stands.
        if (magic != "P4" && !header_number(in, &maxval)) return false;
        depth = magic == "P6" ? 3 : 1;
    }
    in.get(); // the one blank after the header
    // A maxval above 255 means two big-endian bytes per sample.
    size_t bytes_per_sample = maxval > 255 ? 2 : 1;
    // P4 rows are padded to whole bytes: a width of 10 takes 2 bytes.
    size_t row = magic == "P4" ? size_t(w + 7) / 8 : size_t(w) * depth * bytes_per_sample;
    Bytes raster(row * size_t(h));
    if (!in.read(reinterpret_cast<char *>(raster.data()), std::streamsize(raster.size())))
        return false;
    *width = w;
    *height = h;
    rgb->clear();
    if (alpha) alpha->clear();
    auto sample = [&](size_t y, size_t i) -> unsigned {
        const unsigned char *p = &raster[y * row];
        // P4 bits are read most significant first, and a set bit is black, so it gives 0; the
        // caller then scales 0 or 1 to 0 or 255.
        if (magic == "P4") return (p[i / 8] >> (7 - i % 8)) & 1 ? 0 : 1;
        // Samples are scaled to 0..255: with maxval 65535, a sample of 65535 gives 255 and one of
        // 32768 gives 127.
        if (bytes_per_sample == 2) return unsigned(p[2 * i] << 8 | p[2 * i + 1]) * 255 / maxval;
        return unsigned(p[i]) * 255 / unsigned(maxval);
    };
    // Depth 1 or 2 is grey, repeated into all three channels; for example, a depth of 4 is RGB
    // with alpha at base + 3.
    int colours = depth >= 3 ? 3 : 1;
    for (size_t y = 0; y < size_t(h); ++y)
        for (size_t x = 0; x < size_t(w); ++x) {
            size_t base = x * size_t(depth);
            for (int c = 0; c < 3; ++c) {
                unsigned v = sample(y, base + size_t(colours == 3 ? c : 0));
                rgb->push_back((unsigned char)(magic == "P4" ? v * 255 : v));
            }
            if (alpha && depth > colours)
                alpha->push_back((unsigned char)sample(y, base + size_t(colours)));
        }
    return true;
}

bool peer_decode(const std::string &command, int *width, int *height, Bytes *rgb, Bytes *alpha) {
    std::string out = temp_path("peer_out.pam");
    // Any earlier output is removed first, so an old file from another peer run cannot be read by
    // mistake.
    std::remove(out.c_str());
    if (shell(command + " > " + out) != 0) return false;
    return netpbm_rgb(out, width, height, rgb, alpha);
}

bool pil_decode(const std::string &path, int *width, int *height, Bytes *rgb, Bytes *alpha,
                int index) {
    std::string out = temp_path("pil_out.pam");
    std::remove(out.c_str());
    std::ostringstream command;
    // The script gets the input path, the output path and the image index as arguments.
    command << "/usr/bin/python3 " << source_dir() << "/tests/vy/formats/peer_pil.py " << path
            << " " << out << " " << index;
    if (shell(command.str()) != 0) return false;
    return netpbm_rgb(out, width, height, rgb, alpha);
}

void netpbm_put(const std::string &path, const Image &image) {
    Image &im = const_cast<Image &>(image);
    int space = vy_color_space(image.mode);
    bool wide = image.type == VY_USHORT;
    std::ostringstream out;
    const char *magic = space == VY_BINARY ? "P4" : space == VY_GRAY ? "P5" : "P6";
    out << magic << "\n" << image.width << " " << image.height << "\n";
    if (space != VY_BINARY) out << (wide ? 65535 : 255) << "\n";
    std::string text = out.str();
    Bytes bytes(text.begin(), text.end());
    for (int y = 0; y < image.height; ++y) {
        if (space == VY_BINARY) {
            Bytes row(size_t(image.width + 7) / 8, 0);
            for (int x = 0; x < image.width; ++x)
                if (!im.at(x, y)) row[size_t(x / 8)] |= (unsigned char)(0x80 >> x % 8);
            bytes.insert(bytes.end(), row.begin(), row.end());
            continue;
        }
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < (space == VY_GRAY ? 1 : 3); ++c) {
                // Sixteen-bit samples are written big-endian under a maxval of 65535.
                if (wide) {
                    unsigned v = im.at16(x, y, c);
                    bytes.push_back((unsigned char)(v >> 8));
                    bytes.push_back((unsigned char)v);
                } else {
                    bytes.push_back(im.at(x, y, c));
                }
            }
    }
    file_put(path, bytes);
}

void expect_write_checks(const char *format, std::initializer_list<WriteCheck> checks) {
    // On a mismatch, the message names the format, the compression (or "null"), the mode and the
    // type of that row.
    for (const WriteCheck &c : checks)
        EXPECT_EQ(vy_format_write_check(format, c.compression, c.mode, c.type), c.result)
            << format << " " << (c.compression ? c.compression : "null") << " " << c.mode << " "
            << c.type;
}
