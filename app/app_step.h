// The frame step (the message loop's idle function while a source plays), the reading of a
// file's frame, the palette expansion of one-byte frames, and the status line's clock.
#pragma once

#include <cstdint>

struct AppData;

// Takes one frame from the source that plays (nothing without one), hands a freshly read
// frame to the recordings, processes it, draws both canvases and refreshes the status line
// about once a second. A file frame that cannot be read, or that has another size than the
// source's first, stops playback with its message, as does a device that changed its frame
// size. ZAN_CB_DEFAULT always.
int app_frame_step();
// Expands count one-byte pixels at the start of the buffer in place into step bytes each,
// through the packed 0x00RRGGBB palette; indices past the palette read as grey levels.
void app_palette_expand(unsigned char *buffer, int pixel_count, int step, const uint32_t *palette,
                        int palette_count);
enum AppFrameRead : int {
    APP_FRAME_READ,       // the frame is in the buffer
    APP_FRAME_OTHER_SIZE, // not the buffer's size: nothing was read
    APP_FRAME_UNREADABLE, // its header or its data could not be read
};
// Reads image frame_index of the input file into the frame buffer as packed RGB bytes,
// bottom row first.
AppFrameRead app_frame_read(AppData *app);

// The status line's clock: monotonic milliseconds since the program started. A test may set
// its own; null restores the system's.
using AppClock = int64_t (*)();
void app_clock_set(AppClock clock);
int64_t app_clock_now();
// Back to the start of a run: frame counter 1, last update at 0.
void app_status_reset();
// The status text of a frame rate with the record's options and values.
void app_status_format(char *text, int size, double fps, const AppData *app);
