// The AVI format on Wine's Video for Windows: round trips in every mode it writes, checked
// by ffprobe and ffmpeg; files made by ffmpeg; the failures of reading and writing.
#include "tests/support/wine_gtest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>

#include "tests/support/file_size_limit.h"
#include "tests/vy/win/avi_clip.h"
#include "tests/vy/win/peer.h"
#include "vy/formats/vy_avi.h"
#include "vy/vy_format.h"
#include "vy/vy_progress.h"

namespace {

// The program registers AVI before any other use of the registry.
const bool avi_registered = (vy_avi_register(), vy_formats_register(), true);

// Packed samples, top line first, of frame f as ffmpeg decodes it into rgb24 (channels 3)
// or rgba (channels 4).
VyFrame clip_rgb(const VyClip &clip, int f, int channels) {
    int w = clip.width, h = clip.height, depth = vy_mode_depth(clip.mode);
    int space = vy_color_space(clip.mode);
    const VyFrame &frame = clip.frames[f];
    VyFrame out;
    for (int top = 0; top < h; ++top) {
        int y = vy_mode_is_topdown(clip.mode) ? top : h - 1 - top;
        for (int x = 0; x < w; ++x) {
            auto at = [&](int c) {
                return frame[vy_sample_index(vy_mode_is_packed(clip.mode), w, h, depth, x, y, c)];
            };
            unsigned char rgba[4] = {at(0), 0, 0, 255};
            if (space == VY_RGB) {
                rgba[1] = at(1);
                rgba[2] = at(2);
                if (depth == 4) rgba[3] = at(3);
            } else if (space == VY_MAP) {
                vy_rgb_unpack(&rgba[0], &rgba[1], &rgba[2], clip.palette[at(0)]);
            } else {
                unsigned char v = space == VY_BINARY && at(0) ? 255 : at(0);
                rgba[0] = rgba[1] = rgba[2] = v;
            }
            out.insert(out.end(), rgba, rgba + channels);
        }
    }
    return out;
}

int ffprobe_frame_count(const std::string &path) {
    std::string out;
    peer_shell("/usr/bin/ffprobe -v error -select_streams v:0 -count_frames -show_entries "
               "stream=nb_read_frames -of csv=p=0 '" +
                   peer_unix_path(path) + "' 2>/dev/null",
               &out);
    return std::atoi(out.c_str());
}

// An AVI file made by ffmpeg from its test pattern: 4 frames at 30000/1001 frames a second.
std::string ffmpeg_clip(const char *name, const char *codec, const char *pix, int width,
                        int height) {
    std::string path = std::string("ffmpeg_") + name + ".avi";
    std::string script =
        "/usr/bin/ffmpeg -v error -y -f lavfi -i testsrc=size=" + std::to_string(width) + "x" +
        std::to_string(height) + ":rate=30000/1001 -frames:v 4 -c:v " + codec + " -pix_fmt " + pix +
        " '" + peer_unix_path(path) + "'";
    return peer_shell(script) == 0 ? path : std::string();
}

struct RoundTrip {
    const char *name;
    VyColorMode mode;
    const char *compression; // null: none set
    const char *read_compression;
};

void PrintTo(const RoundTrip &c, std::ostream *os) {
    *os << c.name;
}

class AviRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(AviRoundTrip, FramesComeBackAndPeersAgree) {
    const RoundTrip &c = GetParam();
    std::string path = std::string("round_") + c.name + ".avi";
    // An odd width: DIB lines carry padding.
    VyClip clip = vy_clip_make(13, 7, c.mode, 5);
    ASSERT_EQ(vy_clip_write(path, clip, c.compression, 25.0f), 0);

    VyClipRead back;
    int flags = c.mode & ~0xFF;
    ASSERT_EQ(vy_clip_read(path, flags, &back), 0);
    EXPECT_EQ(back.count, 5);
    EXPECT_FLOAT_EQ(back.fps, 25.0f);
    EXPECT_EQ(back.compression, c.read_compression);
    int space = vy_color_space(c.mode);
    // A Binary image is stored as an 8-bit frame with black and white first: it reads as
    // Gray with levels 0 and 255.
    EXPECT_EQ(vy_color_space(back.file_mode), space == VY_BINARY ? VY_GRAY : space);
    ASSERT_EQ(back.clip.frames.size(), 5u);
    for (int f = 0; f < 5; ++f) {
        VyFrame want = clip.frames[f];
        if (space == VY_BINARY)
            for (unsigned char &v : want) v = v ? 255 : 0;
        EXPECT_EQ(back.clip.frames[f], want) << "frame " << f;
    }
    if (space == VY_MAP) {
        back.clip.palette.resize(clip.palette.size());
        EXPECT_EQ(back.clip.palette, clip.palette);
    }

    EXPECT_EQ(ffprobe_frame_count(path), 5);
    int channels = vy_mode_has_alpha(c.mode) ? 4 : 3;
    std::vector<VyFrame> peer =
        vy_clip_ffmpeg_frames(path, channels == 4 ? "rgba" : "rgb24", 13, 7, channels);
    ASSERT_EQ(peer.size(), 5u);
    for (int f = 0; f < 5; ++f) EXPECT_EQ(peer[f], clip_rgb(clip, f, channels)) << "frame " << f;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AviRoundTrip,
    testing::Values(RoundTrip{"rgb", VY_RGB | VY_PACKED, nullptr, "NONE"},
                    RoundTrip{"rgba", VY_RGB | VY_PACKED | VY_ALPHA, "NONE", "NONE"},
                    RoundTrip{"rgb_planar_topdown", VY_RGB | VY_TOPDOWN, "", "NONE"},
                    RoundTrip{"gray", VY_GRAY, nullptr, "NONE"},
                    RoundTrip{"map", VY_MAP, nullptr, "NONE"},
                    RoundTrip{"binary", VY_BINARY, nullptr, "NONE"},
                    RoundTrip{"map_rle", VY_MAP, "RLE", "RLE"},
                    RoundTrip{"gray_rle", VY_GRAY, "RLE", "RLE"},
                    // No such compressor here: written raw, without error.
                    RoundTrip{"rgb_not_installed", VY_RGB | VY_PACKED, "DIVX", "NONE"},
                    RoundTrip{"rgb_unknown_name", VY_RGB | VY_PACKED, "QQQQ", "NONE"}),
    [](const auto &info) { return std::string(info.param.name); });

// The stream as the format writes it, seen through the AVI file library.
struct StreamSeen {
    AVISTREAMINFOA info = {};
    std::vector<unsigned char> format;
    std::vector<int> key_frames; // frames the index marks as key frames
};

StreamSeen stream_seen(const std::string &path) {
    StreamSeen seen;
    VyError error;
    VyImageFile *file = vy_file_open(path.c_str(), &error);
    if (!file) return seen;
    auto avi = static_cast<PAVIFILE>(vy_file_native_handle(file));
    PAVISTREAM stream;
    if (AVIFileGetStream(avi, &stream, streamtypeVIDEO, 0) == 0) {
        AVIStreamInfoA(stream, &seen.info, sizeof seen.info);
        LONG size = 0;
        AVIStreamReadFormat(stream, 0, nullptr, &size);
        seen.format.resize(size_t(size));
        AVIStreamReadFormat(stream, 0, seen.format.data(), &size);
        for (LONG i = 0; i < LONG(seen.info.dwLength); ++i)
            if (AVIStreamIsKeyFrame(stream, i)) seen.key_frames.push_back(int(i));
        AVIStreamRelease(stream);
    }
    vy_file_close(file);
    return seen;
}

const BITMAPINFOHEADER &header_of(const StreamSeen &seen) {
    return *reinterpret_cast<const BITMAPINFOHEADER *>(seen.format.data());
}

TEST(AviStream, DefaultsToRawDibAtFifteenFramesASecond) {
    VyClip clip = vy_clip_make(8, 4, VY_RGB | VY_PACKED, 3);
    ASSERT_EQ(vy_clip_write("stream_default.avi", clip, nullptr, 0), 0);
    StreamSeen seen = stream_seen("stream_default.avi");
    ASSERT_GE(seen.format.size(), sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(seen.info.fccHandler, mmioFOURCC('D', 'I', 'B', ' '));
    EXPECT_EQ(seen.info.dwRate, 15000u);
    EXPECT_EQ(seen.info.dwScale, 1000u);
    EXPECT_EQ(seen.info.dwLength, 3u);
    EXPECT_EQ(header_of(seen).biBitCount, 24);
    EXPECT_EQ(header_of(seen).biHeight, 4);
    // Raw frames stand alone: every one is a key frame, so readers can seek to any.
    EXPECT_EQ(seen.key_frames, (std::vector<int>{0, 1, 2}));
}

// A little-endian 32-bit word of the file, `at` bytes into the data of the first chunk with
// the id (0 when there is none).
uint32_t chunk_word(const std::vector<unsigned char> &bytes, const char *id, size_t at) {
    auto chunk = std::search(bytes.begin(), bytes.end(), id, id + 4);
    size_t data = size_t(chunk - bytes.begin()) + 8 + at;
    if (chunk == bytes.end() || data + 4 > bytes.size()) return 0;
    return uint32_t(bytes[data]) | uint32_t(bytes[data + 1]) << 8 |
           uint32_t(bytes[data + 2]) << 16 | uint32_t(bytes[data + 3]) << 24;
}

// The main header's frame duration and the stream header's rate, as the bytes hold them and
// as exiftool reads them (its FrameRate comes from the main header, VideoFrameRate from the
// stream's). Rates are rounded, and those of the 1000 / 1001 family kept exact.
TEST(AviStream, BothHeadersCarryTheFrameRate) {
    struct Case {
        float fps; // 0: no "FPS" attribute
        uint32_t rate, scale, duration_us;
        const char *peer;
    };
    for (Case c : {Case{0, 15000, 1000, 66667, "15\n15\n"},
                   Case{25, 25000, 1000, 40000, "25\n25\n"},
                   Case{12.5f, 12500, 1000, 80000, "12.5\n12.5\n"},
                   Case{0.5f, 500, 1000, 2000000, "0.5\n0.5\n"},
                   Case{29.97f, 30000, 1001, 33367, "29.97\n29.97\n"},
                   Case{23.976f, 24000, 1001, 41708, "23.976\n23.976\n"},
                   Case{29.969f, 29969, 1000, 33368, "29.969\n29.969\n"}}) {
        std::string path = "rate_" + std::to_string(c.rate) + ".avi";
        VyClip clip = vy_clip_make(8, 4, VY_RGB | VY_PACKED, 2);
        ASSERT_EQ(vy_clip_write(path, clip, nullptr, c.fps), 0);
        std::vector<unsigned char> bytes = peer_file_bytes(path);
        EXPECT_EQ(chunk_word(bytes, "avih", 0), c.duration_us) << path;
        EXPECT_EQ(chunk_word(bytes, "strh", 20), c.scale) << path; // dwScale
        EXPECT_EQ(chunk_word(bytes, "strh", 24), c.rate) << path;
        std::string peer;
        EXPECT_EQ(peer_shell("/usr/bin/exiftool -s3 -FrameRate -VideoFrameRate '" +
                                 peer_unix_path(path) + "'",
                             &peer),
                  0);
        EXPECT_EQ(peer, c.peer) << path;
        // Put right in place, the file still reads.
        VyClipRead back;
        ASSERT_EQ(vy_clip_read(path, VY_PACKED, &back), 0) << path;
        EXPECT_EQ(back.clip.frames, clip.frames) << path;
    }
}

// Writes frames first to last of the clip; the first error, or 0.
VyError frames_write(VyImageFile *file, const VyClip &clip, int first, int last) {
    for (int k = first; k <= last; ++k) {
        VyError error = vy_file_info_write(file, clip.width, clip.height, clip.mode, VY_BYTE);
        if (error == 0) error = vy_file_data_write(file, clip.frames[size_t(k)].data());
        if (error) return error;
    }
    return 0;
}

// The rate "FPS" holds at close is the file's, in both headers: a live source's rate is
// known only once it has been recorded.
TEST(AviStream, RateAtCloseIsTheFilesRate) {
    VyClip clip = vy_clip_make(8, 4, VY_RGB | VY_PACKED, 3);
    VyImageFile *file = vy_file_create("rate_at_close.avi", "AVI", nullptr);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(frames_write(file, clip, 0, 2), 0);
    float fps = 24.4f;
    vy_file_attr_set(file, "FPS", VY_FLOAT, 1, &fps);
    ASSERT_EQ(vy_file_close(file), 0);
    std::vector<unsigned char> bytes = peer_file_bytes("rate_at_close.avi");
    EXPECT_EQ(chunk_word(bytes, "avih", 0), 40984u);
    EXPECT_EQ(chunk_word(bytes, "strh", 20), 1000u);
    EXPECT_EQ(chunk_word(bytes, "strh", 24), 24400u);
    VyClipRead back;
    ASSERT_EQ(vy_clip_read("rate_at_close.avi", VY_PACKED, &back), 0);
    EXPECT_EQ(back.clip.frames, clip.frames);
}

// The headers are put right in the file that was created, whatever its name names at close:
// after a change of folder (a relative name), with a file moved over it, with a viewer's
// handle open on it. Another file is never touched.
TEST(AviStream, HeadersArePutRightInTheFileWritten) {
    VyClip clip = vy_clip_make(8, 4, VY_RGB | VY_PACKED, 2);
    ASSERT_EQ(vy_clip_write("bystander.avi", clip, nullptr, 10), 0);
    std::vector<unsigned char> bystander = peer_file_bytes("bystander.avi");
    CreateDirectoryA("elsewhere", nullptr);
    ASSERT_TRUE(CopyFileA("bystander.avi", "elsewhere\\moved.avi", FALSE));
    char here[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryA(MAX_PATH, here), 0u);
    for (const char *how : {"folder", "replaced", "viewer"}) {
        std::string name = std::string("moved_") + how + ".avi";
        VyImageFile *file = vy_file_create(std::string(how) == "folder" ? "moved.avi"
                                                                        : name.c_str(),
                                           "AVI", nullptr);
        ASSERT_NE(file, nullptr) << how;
        float fps = 25;
        vy_file_attr_set(file, "FPS", VY_FLOAT, 1, &fps);
        ASSERT_EQ(frames_write(file, clip, 0, 1), 0) << how;
        HANDLE viewer = INVALID_HANDLE_VALUE;
        std::string kept = name; // where the written file is found after close
        if (std::string(how) == "folder") {
            kept = "moved.avi";
            ASSERT_TRUE(SetCurrentDirectoryA("elsewhere"));
        } else if (std::string(how) == "replaced") {
            // Another program moves a file over it; a second link keeps the written one.
            kept = name + ".kept";
            ASSERT_EQ(peer_shell("rm -f '" + peer_unix_path(kept) + "' && ln '" +
                                 peer_unix_path(name) + "' '" + peer_unix_path(kept) +
                                 "' && cp bystander.avi replacement.avi && mv -f replacement.avi '" +
                                 peer_unix_path(name) + "'"),
                      0);
        } else {
            viewer = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
        }
        EXPECT_EQ(vy_file_close(file), 0) << how;
        if (viewer != INVALID_HANDLE_VALUE) CloseHandle(viewer);
        ASSERT_TRUE(SetCurrentDirectoryA(here));
        EXPECT_EQ(peer_file_bytes("elsewhere/moved.avi"), bystander) << how;
        if (std::string(how) == "replaced") {
            EXPECT_EQ(peer_file_bytes(name), bystander);
        }
        std::vector<unsigned char> bytes = peer_file_bytes(kept);
        EXPECT_EQ(chunk_word(bytes, "avih", 0), 40000u) << how;
        EXPECT_EQ(chunk_word(bytes, "strh", 24), 25000u) << how;
    }
}

// A frame that would take the file past a limit is refused: the library's offsets (2 GiB, a
// smaller size_limit here) or the process's file-size limit (ulimit -f). The file ends with
// the frames before it, every one readable, within the limit, and no room is left behind the
// last; a frame that fits is refused only within a few KiB of the limit (the headers are
// counted generously).
TEST(AviWrite, FramePastALimitIsRefused) {
    constexpr size_t limit = 64 * 1024, frame_bytes = 64 * 48 * 3, frames = 12;
    VyClip clip = vy_clip_make(64, 48, VY_RGB | VY_PACKED, frames);
    for (bool process : {false, true}) {
        std::string path = process ? "limit_process.avi" : "limit_offsets.avi";
        VyImageFile *file = vy_file_create(path.c_str(), "AVI", nullptr);
        ASSERT_NE(file, nullptr);
        size_t taken = 0;
        VyError refused = 0, closed = 0;
        {
            std::optional<FileSizeLimit> size_limit;
            if (process)
                size_limit.emplace(limit);
            else
                static_cast<VyAviFormat *>(vy_file_format(file))->size_limit = limit;
            while (taken < frames && !(refused = frames_write(file, clip, taken, taken))) ++taken;
            closed = vy_file_close(file);
        }
        EXPECT_EQ(refused, 2) << path;
        EXPECT_EQ(closed, 0) << path;
        ASSERT_GT(taken, 0u) << path;
        VyClipRead back;
        ASSERT_EQ(vy_clip_read(path, VY_PACKED, &back), 0) << path;
        EXPECT_EQ(back.clip.frames,
                  std::vector<VyFrame>(clip.frames.begin(), clip.frames.begin() + taken))
            << path;
        EXPECT_EQ(ffprobe_frame_count(path), int(taken)) << path;
        std::vector<unsigned char> bytes = peer_file_bytes(path);
        EXPECT_EQ(size_t(chunk_word(bytes, "RIFF", -4)) + 8, bytes.size()) << path;
        EXPECT_LE(bytes.size(), limit) << path;
        // The refused frame's chunk and index entry would have come within 4 KiB of the limit.
        EXPECT_GT(bytes.size() + frame_bytes + 8 + 16 + 4096, limit) << path;
    }
}

// The bytes this process has passed to write() so far.
uint64_t bytes_written() {
    unsigned long long written = 0;
    FILE *io = std::fopen("/proc/self/io", "r");
    char line[128];
    while (io && std::fgets(line, sizeof line, io))
        if (std::sscanf(line, "wchar: %llu", &written) == 1) break;
    if (io) std::fclose(io);
    return written;
}

// The room set aside ahead of the frames is not written: a recording's file is written about
// once, not its room as well.
TEST(AviWrite, RoomIsSetAsideWithoutWritingIt) {
    VyClip clip = vy_clip_make(320, 240, VY_RGB | VY_PACKED, 30);
    uint64_t before = bytes_written();
    ASSERT_EQ(vy_clip_write("room_unwritten.avi", clip, nullptr, 25.0f), 0);
    uint64_t written = bytes_written() - before;
    size_t size = peer_file_bytes("room_unwritten.avi").size();
    ASSERT_GT(size, 30u * 320 * 240 * 3);
    EXPECT_LT(double(written), 1.15 * double(size)) << written << " bytes written";
}

TEST(AviStream, ColourTableIsThePaletteAndZerosBeyond) {
    VyClip clip = vy_clip_make(8, 4, VY_MAP, 2);
    clip.palette.resize(4);
    for (VyFrame &frame : clip.frames)
        for (unsigned char &v : frame) v %= 4;
    ASSERT_EQ(vy_clip_write("stream_palette.avi", clip, nullptr, 0), 0);
    StreamSeen seen = stream_seen("stream_palette.avi");
    ASSERT_EQ(seen.format.size(), 40u + 256 * 4);
    EXPECT_EQ(header_of(seen).biBitCount, 8);
    const auto *table = reinterpret_cast<const RGBQUAD *>(seen.format.data() + 40);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(vy_rgb_pack(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue),
                  clip.palette[i]);
    for (int i = 4; i < 256; ++i)
        EXPECT_EQ(std::memcmp(&table[i], "\0\0\0\0", 4), 0) << "entry " << i;
}

TEST(AviStream, NamedCompressorTakesTheAttributes) {
    VyClip clip = vy_clip_make(16, 8, VY_MAP, 6);
    VyError error;
    VyImageFile *file = vy_file_create("stream_attrs.avi", "AVI", &error);
    ASSERT_NE(file, nullptr);
    vy_file_compression_set(file, "RLE");
    int quality = 7500, key_rate = 3;
    vy_file_attr_set(file, "AVIQuality", VY_INT, 1, &quality);
    vy_file_attr_set(file, "KeyFrameRate", VY_INT, 1, &key_rate);
    for (const VyFrame &frame : clip.frames) {
        vy_file_palette_set(file, clip.palette.data(), int(clip.palette.size()));
        ASSERT_EQ(vy_file_info_write(file, 16, 8, VY_MAP, VY_BYTE), 0);
        ASSERT_EQ(vy_file_data_write(file, frame.data()), 0);
    }
    vy_file_close(file);
    StreamSeen seen = stream_seen("stream_attrs.avi");
    EXPECT_EQ(seen.info.fccHandler, mmioFOURCC('M', 'R', 'L', 'E'));
    EXPECT_EQ(seen.info.dwQuality, 7500u);
    EXPECT_EQ(header_of(seen).biCompression, DWORD(BI_RLE8));
    ASSERT_FALSE(seen.key_frames.empty());
    EXPECT_EQ(seen.key_frames[0], 0);
    VyClipRead back;
    ASSERT_EQ(vy_clip_read("stream_attrs.avi", 0, &back), 0);
    EXPECT_EQ(back.clip.frames, clip.frames);
}

// Answers the compressor dialog with Cancel as soon as it shows (a Windows thread: Wine
// knows nothing of threads started by the C++ library); a loaded machine may take long to
// show it.
DWORD WINAPI dialog_cancel_when_shown(void *title) {
    for (int i = 0; i < 2400; ++i) {
        HWND dialog = FindWindowA(nullptr, static_cast<const char *>(title));
        if (dialog) {
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            return 0;
        }
        Sleep(25);
    }
    return 1;
}

TEST(AviStream, CancelledCompressorChoiceRefusesTheFrame) {
    VyClip clip = vy_clip_make(16, 8, VY_RGB | VY_PACKED, 2);
    VyError error;
    VyImageFile *file = vy_file_create("stream_custom.avi", "AVI", &error);
    ASSERT_NE(file, nullptr);
    vy_file_compression_set(file, "CUSTOM");
    char title[] = "Choose Compression";
    HANDLE answer = CreateThread(nullptr, 0, dialog_cancel_when_shown, title, 0, nullptr);
    EXPECT_EQ(vy_file_info_write(file, 16, 8, clip.mode, VY_BYTE), 5);
    WaitForSingleObject(answer, INFINITE);
    DWORD shown = 1;
    GetExitCodeThread(answer, &shown);
    CloseHandle(answer);
    EXPECT_EQ(shown, 0u) << "the dialog never showed";
    // Nothing was started: the frame cannot be written, and a plain stream still can.
    EXPECT_NE(vy_file_data_write(file, clip.frames[0].data()), 0);
    vy_file_compression_set(file, nullptr);
    for (const VyFrame &frame : clip.frames) {
        ASSERT_EQ(vy_file_info_write(file, 16, 8, clip.mode, VY_BYTE), 0);
        ASSERT_EQ(vy_file_data_write(file, frame.data()), 0);
    }
    vy_file_close(file);
    VyClipRead back;
    ASSERT_EQ(vy_clip_read("stream_custom.avi", VY_PACKED, &back), 0);
    EXPECT_EQ(back.clip.frames, clip.frames);
}

TEST(AviWrite, RefusesImagesUnlikeTheFirst) {
    VyClip clip = vy_clip_make(8, 4, VY_RGB | VY_PACKED, 2);
    VyError error;
    VyImageFile *file = vy_file_create("write_refused.avi", "AVI", &error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(vy_file_info_write(file, 8, 4, VY_CMYK | VY_PACKED, VY_BYTE), 4);
    EXPECT_EQ(vy_file_info_write(file, 8, 4, VY_GRAY, VY_USHORT), 4);
    ASSERT_EQ(vy_file_info_write(file, 8, 4, clip.mode, VY_BYTE), 0);
    ASSERT_EQ(vy_file_data_write(file, clip.frames[0].data()), 0);
    EXPECT_EQ(vy_file_info_write(file, 9, 4, clip.mode, VY_BYTE), 4);
    VyFrame wide(9 * 4 * 3, 0);
    // A caller that writes anyway gets an error, not a frame of the wrong size.
    EXPECT_NE(vy_file_data_write(file, wide.data()), 0);
    EXPECT_EQ(vy_file_info_write(file, 8, 4, VY_GRAY, VY_BYTE), 4);
    ASSERT_EQ(vy_file_info_write(file, 8, 4, clip.mode, VY_BYTE), 0);
    ASSERT_EQ(vy_file_data_write(file, clip.frames[1].data()), 0);
    vy_file_close(file);
    VyClipRead back;
    ASSERT_EQ(vy_clip_read("write_refused.avi", VY_PACKED, &back), 0);
    EXPECT_EQ(back.clip.frames, clip.frames);
}

int answer_abort(int, int, const char *, int progress) {
    return progress < 0 || progress > 1000;
}

TEST(AviRead, SeeksAndAbortsWithoutAdvancing) {
    VyClip clip = vy_clip_make(8, 4, VY_RGB | VY_PACKED, 8);
    ASSERT_EQ(vy_clip_write("read_seek.avi", clip, nullptr, 0), 0);
    vy_progress_callback_set(1, answer_abort);
    VyError error;
    VyImageFile *file = vy_file_open("read_seek.avi", &error);
    vy_progress_callback_set(0, nullptr);
    ASSERT_NE(file, nullptr);
    VyFrame frame(clip.frames[0].size());
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(vy_file_info_read(file, i, nullptr, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(vy_file_data_read(file, frame.data(), 0, VY_PACKED), 0);
        EXPECT_EQ(frame, clip.frames[i]);
    }
    ASSERT_EQ(vy_file_info_read(file, 5, nullptr, nullptr, nullptr, nullptr), 0);
    vy_progress_callback_set(1, answer_abort);
    EXPECT_EQ(vy_file_data_read(file, frame.data(), 0, VY_PACKED), 7);
    vy_progress_callback_set(0, nullptr);
    ASSERT_EQ(vy_file_data_read(file, frame.data(), 0, VY_PACKED), 0);
    EXPECT_EQ(frame, clip.frames[5]);
    ASSERT_EQ(vy_file_data_read(file, frame.data(), 0, VY_PACKED), 0);
    EXPECT_EQ(frame, clip.frames[6]);
    vy_file_close(file);
}

TEST(AviWrite, AbortedFrameIsNotWritten) {
    VyClip clip = vy_clip_make(8, 4, VY_RGB | VY_PACKED, 2);
    vy_progress_callback_set(1, answer_abort);
    VyError error;
    VyImageFile *file = vy_file_create("write_abort.avi", "AVI", &error);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(vy_file_info_write(file, 8, 4, clip.mode, VY_BYTE), 0);
    EXPECT_EQ(vy_file_data_write(file, clip.frames[0].data()), 7);
    vy_progress_callback_set(0, nullptr);
    ASSERT_EQ(vy_file_info_write(file, 8, 4, clip.mode, VY_BYTE), 0);
    ASSERT_EQ(vy_file_data_write(file, clip.frames[1].data()), 0);
    vy_file_close(file);
    VyClipRead back;
    ASSERT_EQ(vy_clip_read("write_abort.avi", VY_PACKED, &back), 0);
    ASSERT_EQ(back.count, 1);
    EXPECT_EQ(back.clip.frames[0], clip.frames[1]);
}

struct PeerFile {
    const char *name;
    const char *codec;
    const char *pix;
    int width, height;
    VyColorMode file_mode; // as read
    int tolerance;         // ffmpeg and the format may round 5-bit components apart
};

void PrintTo(const PeerFile &c, std::ostream *os) {
    *os << c.name;
}

class AviPeerFile : public testing::TestWithParam<PeerFile> {};

TEST_P(AviPeerFile, ReadsToFfmpegsPixels) {
    const PeerFile &c = GetParam();
    std::string path = ffmpeg_clip(c.name, c.codec, c.pix, c.width, c.height);
    ASSERT_FALSE(path.empty());
    bool alpha = vy_mode_has_alpha(c.file_mode);
    int channels = alpha ? 4 : 3;
    VyClipRead back;
    // Every file reads as packed red-green-blue through the bitmap form.
    VyError error = 0;
    VyImageFile *file = vy_file_open(path.c_str(), &error);
    ASSERT_NE(file, nullptr) << error;
    vy_file_info(file, nullptr, nullptr, &back.count);
    EXPECT_EQ(back.count, 4);
    std::vector<VyFrame> peer =
        vy_clip_ffmpeg_frames(path, alpha ? "rgba" : "rgb24", c.width, c.height, channels);
    ASSERT_EQ(peer.size(), 4u);
    for (int f = 0; f < back.count; ++f) {
        VyColorMode mode;
        ASSERT_EQ(vy_file_info_read(file, f, nullptr, nullptr, &mode, nullptr), 0);
        EXPECT_EQ(mode, c.file_mode);
        if (f == 0) {
            const void *fps = vy_file_attr_get(file, "FPS", nullptr, nullptr);
            ASSERT_NE(fps, nullptr);
            EXPECT_NEAR(*static_cast<const float *>(fps), 29.97003f, 1e-4);
        }
        // Map frames read as indices and palette; everything else as packed samples.
        bool map = vy_color_space(mode) == VY_MAP;
        VyFrame frame(size_t(c.width) * c.height * (map ? 1 : channels));
        ASSERT_EQ(vy_file_data_read(file, frame.data(), 1, VY_PACKED | (alpha ? VY_ALPHA : 0)), 0);
        VyClip indexed{c.width, c.height, VY_MAP, {frame}, std::vector<uint32_t>(256)};
        if (map) vy_file_palette_get(file, indexed.palette.data(), nullptr);
        VyFrame top =
            map ? clip_rgb(indexed, 0, 3) : vy_clip_top_first(frame, c.width, c.height, channels);
        int worst = 0;
        for (size_t i = 0; i < top.size(); ++i)
            worst = std::max(worst, std::abs(top[i] - peer[f][i]));
        EXPECT_LE(worst, c.tolerance) << "frame " << f;
    }
    vy_file_close(file);
}

INSTANTIATE_TEST_SUITE_P(
    Ffmpeg, AviPeerFile,
    // ffmpeg stores raw frames top line first (a negative height).
    testing::Values(
        PeerFile{"bgr24", "rawvideo", "bgr24", 33, 17, VY_RGB | VY_PACKED | VY_TOPDOWN, 0},
        PeerFile{"bgra", "rawvideo", "bgra", 33, 17, VY_RGB | VY_PACKED | VY_ALPHA | VY_TOPDOWN, 0},
        PeerFile{"pal8", "rawvideo", "pal8", 33, 17, VY_MAP | VY_TOPDOWN, 0},
        PeerFile{"rgb555", "rawvideo", "rgb555le", 33, 17, VY_RGB | VY_PACKED | VY_TOPDOWN, 1},
        // Decoded by the platform's own decoder, which rounds apart from ffmpeg's.
        PeerFile{"cinepak", "cinepak", "rgb24", 32, 16, VY_RGB | VY_PACKED, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AviRead, UndecodableCodecIsAnError) {
    std::string path = ffmpeg_clip("ffv1", "ffv1", "bgr0", 16, 8);
    ASSERT_FALSE(path.empty());
    VyError error;
    VyImageFile *file = vy_file_open(path.c_str(), &error);
    ASSERT_NE(file, nullptr) << error;
    char compression[VY_COMPRESSION_SIZE];
    vy_file_info(file, nullptr, compression, nullptr);
    EXPECT_STREQ(compression, "FFV1");
    VyError result = vy_file_info_read(file, 0, nullptr, nullptr, nullptr, nullptr);
    if (result == 0) {
        VyFrame frame(16 * 8 * 4);
        result = vy_file_data_read(file, frame.data(), 1, VY_PACKED);
    }
    EXPECT_EQ(result, 2);
    vy_file_close(file);
}

// A one-stream file written straight through the AVI file library: the given format (header
// and colour table) and raw frames.
bool stream_craft(const std::string &path, const std::vector<unsigned char> &format,
                  const std::vector<VyFrame> &frames) {
    AVIFileInit();
    PAVIFILE file;
    bool ok = AVIFileOpenA(&file, path.c_str(), OF_WRITE | OF_CREATE, nullptr) == 0;
    if (ok) {
        const auto &header = *reinterpret_cast<const BITMAPINFOHEADER *>(format.data());
        AVISTREAMINFOA info = {};
        info.fccType = streamtypeVIDEO;
        info.fccHandler = mmioFOURCC('D', 'I', 'B', ' ');
        info.dwScale = 1;
        info.dwRate = 10;
        SetRect(&info.rcFrame, 0, 0, header.biWidth, std::abs(header.biHeight));
        PAVISTREAM stream;
        ok = AVIFileCreateStreamA(file, &stream, &info) == 0;
        if (ok) {
            ok = AVIStreamSetFormat(stream, 0, const_cast<unsigned char *>(format.data()),
                                    LONG(format.size())) == 0;
            for (size_t i = 0; ok && i < frames.size(); ++i)
                ok = AVIStreamWrite(stream, LONG(i), 1,
                                    const_cast<unsigned char *>(frames[i].data()),
                                    LONG(frames[i].size()), AVIIF_KEYFRAME, nullptr, nullptr) == 0;
            AVIStreamRelease(stream);
        }
        AVIFileRelease(file);
    }
    AVIFileExit();
    return ok;
}

std::vector<unsigned char> format_of(int width, int height, int bits, DWORD colors_used,
                                     int table_entries) {
    std::vector<unsigned char> format(40 + size_t(table_entries) * 4, 0);
    auto &header = *reinterpret_cast<BITMAPINFOHEADER *>(format.data());
    header.biSize = 40;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = WORD(bits);
    header.biClrUsed = colors_used;
    for (int i = 0; i < table_entries; ++i) format[40 + 4 * i + 1] = (unsigned char)i; // green
    return format;
}

TEST(AviRead, PaletteTakesTheColoursUsed) {
    // 4 colours in use; then a frame that claims 300: the palette keeps 256.
    VyFrame lines(8 * 2);
    for (size_t i = 0; i < lines.size(); ++i) lines[i] = (unsigned char)(i % 4);
    for (int used : {4, 300}) {
        std::string path = "read_" + std::to_string(used) + "_colours.avi";
        ASSERT_TRUE(stream_craft(path, format_of(8, 2, 8, DWORD(used), used), {lines}));
        VyClipRead back;
        ASSERT_EQ(vy_clip_read(path, 0, &back), 0) << used;
        ASSERT_EQ(back.clip.palette.size(), size_t(std::min(used, 256))) << used;
        EXPECT_EQ(back.clip.palette[3], vy_rgb_pack(0, 3, 0)) << used;
        EXPECT_EQ(back.clip.palette.back(), vy_rgb_pack(0, std::min(used, 256) - 1, 0)) << used;
        EXPECT_EQ(back.clip.frames[0], lines) << used;
    }
}

TEST(AviRead, FrameDeeperThanItsStreamIsRefused) {
    // The stream claims 8 bits; its decoder gives deeper frames than lines sized for them.
    std::string path = ffmpeg_clip("cinepak_8", "cinepak", "rgb24", 32, 16);
    ASSERT_FALSE(path.empty());
    std::vector<unsigned char> bytes = peer_file_bytes(path);
    auto strf = std::search(bytes.begin(), bytes.end(), "strf", "strf" + 4);
    ASSERT_NE(strf, bytes.end());
    strf[8 + 14] = 8;
    {
        std::FILE *f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    VyError error;
    VyImageFile *file = vy_file_open(path.c_str(), &error);
    ASSERT_NE(file, nullptr) << error;
    ASSERT_EQ(vy_file_info_read(file, 0, nullptr, nullptr, nullptr, nullptr), 0);
    VyFrame frame(32 * 16);
    EXPECT_EQ(vy_file_data_read(file, frame.data(), 0, -1), 2);
    vy_file_close(file);
}

TEST(AviOpen, ErrorsTellTheSearchWhatToDo) {
    std::unique_ptr<VyFormat> avi(vy_avi_make());
    EXPECT_EQ(avi->open_read("no_such_file.avi"), 1);
    // Another format's file, misnamed: AVI declines it and the search goes on.
    VyError error = 0;
    VyImageFile *file = vy_file_create("misnamed.avi", "PNM", &error);
    ASSERT_NE(file, nullptr) << error;
    unsigned char gray[4 * 2] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(vy_file_info_write(file, 4, 2, VY_GRAY, VY_BYTE), 0);
    ASSERT_EQ(vy_file_data_write(file, gray), 0);
    vy_file_close(file);
    EXPECT_EQ(avi->open_read("misnamed.avi"), 3);
    file = vy_file_open("misnamed.avi", &error);
    ASSERT_NE(file, nullptr) << error;
    char format[VY_FORMAT_NAME_SIZE];
    vy_file_info(file, format, nullptr, nullptr);
    EXPECT_STREQ(format, "PNM");
    vy_file_close(file);
    ASSERT_EQ(peer_shell("/usr/bin/ffmpeg -v error -y -f lavfi -i sine -t 0.2 -c:a pcm_s16le '" +
                         peer_unix_path("audio_only.avi") + "'"),
              0);
    EXPECT_EQ(avi->open_read("audio_only.avi"), 4);
}

TEST(AviRegistry, ComesFirst) {
    const char *names[VY_FORMATS_MAX];
    int count = 0;
    vy_format_names(names, &count);
    ASSERT_EQ(count, 14);
    EXPECT_STREQ(names[0], "AVI");
    EXPECT_STREQ(names[13], "KRN");
}

} // namespace
