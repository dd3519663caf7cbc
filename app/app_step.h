// The frame step (the message loop's idle function while a source plays), the play state of
// the source controls, the palette expansion of one-byte frames, and the status line's clock.
#pragma once

#include <cstdint>

struct AppData;

// Takes one frame from the input file or the capture device, draws both canvases and
// refreshes the status line about once a second; ZAN_CB_DEFAULT always.
int app_frame_step();
// Enables the source controls from the record and registers or removes the frame step as
// "zan-idle" with the play state.
void app_controls_update(AppData *app);
// Expands count one-byte pixels at the start of the buffer in place into step bytes each,
// through the packed 0x00RRGGBB palette; indices past the palette read as grey levels.
void app_palette_expand(unsigned char *buffer, int pixel_count, int step, const uint32_t *palette,
                        int palette_count);
// Reads image frame_index of the input file into the frame buffer as packed RGB bytes,
// bottom row first; false (nothing read) when its size is not the buffer's.
bool app_frame_read(AppData *app);

// The status line's clock: monotonic milliseconds since the program started. A test may set
// its own; null restores the system's.
using AppClock = int64_t (*)();
void app_clock_set(AppClock clock);
int64_t app_clock_now();
// Back to the start of a run: frame counter 1, last update at 0.
void app_status_reset();
// The status text of a frame rate with the record's options and values.
void app_status_format(char *text, int size, double fps, const AppData *app);
