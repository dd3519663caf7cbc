/*
 * Builds test clips of a computed pattern and moves them through the image-file layer.
 * vy_clip_make fills the frames, vy_clip_write stores them as an AVI file, and vy_clip_read reads
 * each image back with its header, palette and "FPS". vy_clip_ffmpeg_frames gives ffmpeg's
 * decoding of the same file, and vy_clip_top_first turns the toolkit's bottom-up lines top line
 * first so the two can be compared.
 */
#include "tests/vy/win/avi_clip.h"

#include <cstring>

#include "tests/vy/win/peer.h"
#include "vy/vy_format.h"

VyClip vy_clip_make(int width, int height, VyColorMode mode, int count) {
    VyClip clip{width, height, mode, {}, {}};
    int space = vy_color_space(mode);
    size_t samples = size_t(width) * height * vy_mode_depth(mode);
    for (int f = 0; f < count; ++f) {
        VyFrame frame(samples);
        for (size_t i = 0; i < samples; ++i) {
            // The value mixes sample index, i / width and frame number, so frames differ. For
            // example, i = 0 in frame 1 gives v = 29: Map keeps 29 % 16 = 13, Binary (29 / 3) & 1
            // = 1, and every other space 29.
            unsigned v = unsigned(i * 7 + i / width * 13 + f * 29);
            frame[i] = space == VY_MAP ? v % 16 : space == VY_BINARY ? (v / 3) & 1 : v & 0xFF;
        }
        clip.frames.push_back(frame);
    }
    if (space == VY_MAP)
        for (int i = 0; i < 16; ++i)
            clip.palette.push_back(vy_rgb_pack(i * 16, 255 - i * 9, i * 5));
    return clip;
}

VyError vy_clip_write(const std::string &path, const VyClip &clip, const char *compression,
                      float fps) {
    VyError error = 0;
    VyImageFile *file = vy_file_create(path.c_str(), "AVI", &error);
    if (!file) return error;
    if (compression) vy_file_compression_set(file, compression);
    if (fps > 0) vy_file_attr_set(file, "FPS", VY_FLOAT, 1, &fps);
    for (const VyFrame &frame : clip.frames) {
        // Only Map clips carry a palette, and it is set again before each frame's header.
        if (!clip.palette.empty())
            vy_file_palette_set(file, clip.palette.data(), int(clip.palette.size()));
        error = vy_file_info_write(file, clip.width, clip.height, clip.mode, VY_BYTE);
        if (!error) error = vy_file_data_write(file, frame.data());
        // Writing stops at the first failing frame, and that error is returned once the file is
        // closed.
        if (error) break;
    }
    vy_file_close(file);
    return error;
}

VyError vy_clip_read(const std::string &path, int mode_flags, VyClipRead *out) {
    VyError error = 0;
    VyImageFile *file = vy_file_open(path.c_str(), &error);
    if (!file) return error;
    char compression[VY_COMPRESSION_SIZE];
    vy_file_info(file, nullptr, compression, &out->count);
    out->compression = compression;
    for (int i = 0; i < out->count && !error; ++i) {
        VyClip &clip = out->clip;
        error = vy_file_info_read(file, i, &clip.width, &clip.height, &out->file_mode, nullptr);
        if (error) break;
        if (i == 0) {
            const void *fps = vy_file_attr_get(file, "FPS", nullptr, nullptr);
            if (fps) std::memcpy(&out->fps, fps, sizeof out->fps);
        }
        // A value of -1 keeps the file's own mode; otherwise the file's colour space is kept and
        // the caller's layout flags are added to it.
        clip.mode = mode_flags == -1 ? out->file_mode : vy_color_space(out->file_mode) | mode_flags;
        VyFrame frame(size_t(clip.width) * clip.height * vy_mode_depth(clip.mode));
        error = vy_file_data_read(file, frame.data(), 0, mode_flags);
        int count = 0;
        // The palette gets full size so the call has room, then is cut to the count it reports.
        // Because count starts at 0, a palette the call does not report is left empty.
        clip.palette.resize(VY_PALETTE_SIZE);
        vy_file_palette_get(file, clip.palette.data(), &count);
        clip.palette.resize(size_t(count));
        clip.frames.push_back(frame);
    }
    vy_file_close(file);
    return error;
}

std::vector<VyFrame> vy_clip_ffmpeg_frames(const std::string &path, const char *pix, int width,
                                           int height, int channels) {
    std::string raw = path + "." + pix + ".raw";
    std::string script = "/usr/bin/ffmpeg -v error -y -i '" + peer_unix_path(path) +
                         "' -f rawvideo -pix_fmt " + pix + " '" + peer_unix_path(raw) + "'";
    // A nonzero exit from ffmpeg gives no frames.
    if (peer_shell(script) != 0) return {};
    std::vector<unsigned char> bytes = peer_file_bytes(raw);
    size_t frame_size = size_t(width) * height * channels;
    std::vector<VyFrame> frames;
    // Trailing bytes short of a whole frame are dropped. For example, 13 x 7 x 3 = 273 bytes per
    // frame, so 5 frames need 1365 bytes.
    for (size_t at = 0; at + frame_size <= bytes.size(); at += frame_size)
        frames.emplace_back(bytes.begin() + at, bytes.begin() + at + frame_size);
    return frames;
}

VyFrame vy_clip_top_first(const VyFrame &frame, int width, int height, int channels) {
    size_t line = size_t(width) * channels;
    VyFrame flipped(frame.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[y * line], &frame[(height - 1 - y) * line], line);
    return flipped;
}
