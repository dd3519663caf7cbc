// Test support of the file formats: files in a private directory, images read and written
// through the file layer, decoded pixels as RGB, and the peer programs that cross-check them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vy/vy.h"

using Bytes = std::vector<unsigned char>;

// Pixels in a caller layout, with the palette of a one-plane image.
struct Image {
    int width = 0;
    int height = 0;
    VyColorMode mode = VY_GRAY;
    VyDataType type = VY_BYTE;
    Bytes data;
    std::vector<uint32_t> palette;

    int depth() const { return vy_mode_depth(mode); }
    int sample_size() const { return vy_type_size(type); }
    // Byte sample of pixel (x, y), component c; y counts from the top line.
    unsigned char &at(int x, int y, int c = 0);
    unsigned at16(int x, int y, int c = 0) const; // ushort sample
    void set16(int x, int y, int c, unsigned value);
};

Image image_make(int width, int height, VyColorMode mode, VyDataType type = VY_BYTE);
// A pattern that differs from pixel to pixel and component to component (Binary: 0 and 1,
// Map: indexes below the palette count).
Image image_pattern(int width, int height, VyColorMode mode, VyDataType type = VY_BYTE,
                    int palette_count = 256);
// Red, green, blue bytes of every pixel, top line first; alpha dropped. Binary 1 is white.
Bytes image_rgb(const Image &image);
Bytes image_alpha(const Image &image); // the alpha samples, top line first

// Builds file bytes by hand.
struct ByteBuilder {
    explicit ByteBuilder(bool big_endian = false) : big(big_endian) {}
    ByteBuilder &u8(unsigned v);
    ByteBuilder &u16(unsigned v);
    ByteBuilder &u32(uint32_t v);
    ByteBuilder &text(const std::string &s); // without a NUL
    ByteBuilder &bytes(const Bytes &b);
    ByteBuilder &zeros(size_t n);

    Bytes b;
    bool big;
};

// GIF image data of explicit codes: the codes packed least significant bit first with the
// widths a decoder reads them in, in sub-blocks of 255 bytes and a 0 terminator (the
// minimum code size byte not included).
Bytes lzw_pack(int min_code_size, const std::vector<int> &codes);
// The codes of pixels sent as single characters between a clear and an end code.
std::vector<int> lzw_literals(int min_code_size, const Bytes &pixels);

// A row of a write-check table: what vy_format_write_check answers for the request.
struct WriteCheck {
    const char *compression;
    VyColorMode mode;
    VyDataType type;
    VyError result;
};
void expect_write_checks(const char *format, std::initializer_list<WriteCheck> checks);

std::string temp_path(const std::string &name); // in a directory of this test run
void file_put(const std::string &path, const Bytes &bytes);
void file_put(const std::string &path, const std::string &text);
Bytes file_get(const std::string &path);
std::string fixture_path(const std::string &name); // tests/vy/formats/data/<name>

// A file open for reading; error holds the open's result.
struct Reader {
    explicit Reader(const std::string &path);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;
    // Header and pixels of image index, in the file's layout with mode_flags (-1: the
    // file's own flags) or the bitmap form with convert.
    VyError read(int index, Image *image, int mode_flags = -1, int convert = 0);
    int count() const;
    std::string compression() const;
    bool has(const char *name) const;
    std::string text(const char *name) const; // a byte attribute up to its NUL
    int attr_count(const char *name) const;   // elements of the attribute, -1 when absent
    double number(const char *name) const;    // first value, NaN when absent

    VyImageFile *file = nullptr;
    VyError error = -1;
};

// A file created for writing; error holds the create's result.
struct Writer {
    Writer(const std::string &path, const char *format, const char *compression = nullptr);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;
    VyError write(const Image &image);                                     // palette, info, data
    void text(const char *name, const std::string &value, int count = -1); // NUL included
    void ushort(const char *name, unsigned value);
    void real(const char *name, float value);

    VyImageFile *file = nullptr;
    VyError error = -1;
};

// The open_read result of one format on a file (the object closed and deleted).
VyError format_open(const char *format, const std::string &path);
// One image written to path in a format; the error of the first step that failed.
VyError image_save(const std::string &path, const char *format, const Image &image,
                   const char *compression = nullptr);
// Image index of a file in its own layout with the given flags.
VyError image_load(const std::string &path, Image *image, int index = 0, int mode_flags = -1);

// Peers. A shell command's exit status (its output to stderr is dropped).
int shell(const std::string &command);
// Reads a raw netpbm file (P4, P5, P6 or P7) as RGB bytes, with its alpha when it has one.
bool netpbm_rgb(const std::string &path, int *width, int *height, Bytes *rgb,
                Bytes *alpha = nullptr);
// Decodes a file with a peer command whose standard output is a netpbm image.
bool peer_decode(const std::string &command, int *width, int *height, Bytes *rgb,
                 Bytes *alpha = nullptr);
// Image index of a file decoded by the imaging library of /usr/bin/python3, as RGB and alpha.
bool pil_decode(const std::string &path, int *width, int *height, Bytes *rgb,
                Bytes *alpha = nullptr, int index = 0);
// An image as a raw netpbm file (P4 for Binary, P5 for Gray, else P6) for peers to encode.
void netpbm_put(const std::string &path, const Image &image);
