// The AVI video format on Video for Windows: each frame of a file's first video stream is
// one image; the images written to a created file become one video stream, raw "DIB " or
// through an installed compressor chosen by the file's compression name, at the rate the "FPS"
// attribute holds at close. A frame that would take the file past size_limit, or whose room
// the file refuses (a full disk, a size limit), is refused with 2, and the frames before it
// stay readable; closing puts the headers right (vy_avi_riff.h). Registered by the program
// itself (vy_avi_register, vy/formats/vy_formats.h), before any other use of the registry.
#pragma once

#include <windows.h>
#include <vfw.h>

#include <cstdint>

#include "vy/formats/vy_avi_riff.h"
#include "vy/formats/vy_formats.h"
#include "vy/win/vy_dib.h"

class VyAviFormat : public VyFormat {
  public:
    VyAviFormat();
    ~VyAviFormat() override = default;

    VyError open_read(const char *path) override;
    VyError create_write(const char *path) override;
    VyError close() override;
    void *native_handle() override;
    VyError read_info(int index) override;
    VyError read_data(void *buffer) override;
    VyError write_info() override;
    VyError write_data(const void *buffer) override;
    VyError check_write(const char *compression, VyColorMode mode, VyDataType type) const override;

    PAVIFILE file = nullptr;
    PAVISTREAM stream = nullptr; // null until a writer's first image
    // Writing: the frame buffer, from the first image to close. Reading: the decoded frame,
    // wrapped only inside read_data.
    VyDib *frame = nullptr;
    float fps = 0;
    uint32_t red_mask = 0, green_mask = 0, blue_mask = 0; // 16- and 32-bit frame pixels
    int red_shift = 0, green_shift = 0, blue_shift = 0;
    PGETFRAME decompressor = nullptr; // open from the first header read
    int stream_bits = 0;              // bit count of the stream's own format
    int current_frame = 0;            // read by the next read_data
    COMPVARS options = {};
    int compressing = 0; // 1: frames pass through the compressor
    // Writing: the created file, from its creation to close, the bytes of room it holds, and
    // where the library's frames end (its headers counted generously).
    HANDLE written = INVALID_HANDLE_VALUE;
    uint64_t reserved = 0;
    uint64_t frames_end = 0;
    VyAviRate rate;
    // The library's offsets are signed 32-bit: no byte of the file may lie beyond.
    uint64_t size_limit = 0x7FFFFFFF;
};
