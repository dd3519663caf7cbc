// The per-frame processing: the RGB frame is made grey, blurred, edge-detected and
// thresholded; the target is searched or tracked on the edges and the marks the options ask
// for are drawn. The processing images live per source, the tracker for the whole run.
#pragma once

#include "app/app_track.h"

struct VyRaster;

// Process-wide state read by the drawing and the recordings.
struct AppProcess {
    VyRaster *processed = nullptr; // Gray bytes: the result image (edges 127, marks 255)
    VyRaster *work = nullptr;      // its twin
    int draw_width = 0, draw_height = 0;
    const unsigned char *frame = nullptr; // the RGB buffer last processed; null until then
    AppTracker tracker;
};
const AppProcess *app_process();

// (Re)creates the processing images for frames of width x height (the previous ones are
// destroyed) and forgets the last frame, whose buffer belongs to the previous source.
void app_images_create(int width, int height);
void app_images_destroy();

// Processes one packed RGB frame of the processing images' size (bottom row first) with the
// options user1 (tracking), user2 (mark the search), user3 (mark the corners) and the edge
// threshold value1 (0 to 1, a fraction of 255). Returns the processed image (null without
// processing images).
VyRaster *app_frame_process(const unsigned char *rgb, const int options[3], double value1);

// grey = 0.2999 R + 0.587 G + 0.114 B, truncated, for each of the image's pixels.
void app_gray_convert(const unsigned char *rgb, VyRaster *image);
// The chain and tracking step on the given tracker (the grey frame in processed).
void app_target_process(AppTracker *tracker, VyRaster *processed, VyRaster *work,
                        const int options[3], double value1);
