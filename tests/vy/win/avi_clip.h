// Video clips for the AVI tests: frames of a known pattern written through the image-file
// layer, and everything read back from a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vy/vy_file.h"

using VyFrame = std::vector<unsigned char>;

struct VyClip {
    int width = 0;
    int height = 0;
    VyColorMode mode = 0; // the caller's layout of every frame
    std::vector<VyFrame> frames;
    std::vector<uint32_t> palette; // Map frames
};

// count frames of a pattern that differs from frame to frame; Map frames use a palette of
// 16 colours, Binary frames 0 and 1.
VyClip vy_clip_make(int width, int height, VyColorMode mode, int count);

// Writes the clip as an "AVI" file with the compression name (null: none set) and, when
// fps is above 0, the "FPS" attribute; the first error, or 0.
VyError vy_clip_write(const std::string &path, const VyClip &clip, const char *compression,
                      float fps);

struct VyClipRead {
    VyClip clip;   // frames in the layout flags asked for
    int count = 0; // image count
    float fps = 0; // "FPS" after the first header read
    VyColorMode file_mode = 0;
    std::string compression;
};

// Opens the file and reads every frame with the layout flags (-1: the file's); the first
// error, or 0.
VyError vy_clip_read(const std::string &path, int mode_flags, VyClipRead *out);

// Frames as ffmpeg decodes the file, in its pixel format pix (rgb24, rgba, gray ...): top
// line first, packed. Empty when ffmpeg fails.
std::vector<VyFrame> vy_clip_ffmpeg_frames(const std::string &path, const char *pix, int width,
                                           int height, int channels);
// The same frame as the toolkit's bottom-up packed samples flipped to top line first.
VyFrame vy_clip_top_first(const VyFrame &frame, int width, int height, int channels);
