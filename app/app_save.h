// Saving either view as an image file of any format, and recording either as a video (TIFF,
// GIF or AVI). The left side is the RGB frame (without the overlay), the right side the
// processed image with its marks.
#pragma once

#include <cstdint>

#include "vy/vy_mode.h"

struct AppRecording;
struct ZanElement;
struct VyRaster;

// The File menu's callbacks ("app_leftimage_cb", "app_rightimage_cb", "app_leftvideo_cb",
// "app_rightvideo_cb"); each returns ZAN_CB_DEFAULT.
int app_leftimage_cb(ZanElement *element);
int app_rightimage_cb(ZanElement *element);
int app_leftvideo_cb(ZanElement *element);
int app_rightvideo_cb(ZanElement *element);

// Asks for a file and a format and saves the image, or the pixels (packed RGB of the
// image's size) instead of its own when given.
void app_image_save(const VyRaster *image, const unsigned char *pixels);
// What app_image_save does once the file and the format are chosen. A format that refuses the
// image (its size, mode or type) is asked before the file is created: "Error writing image
// file.", and no file is made or changed.
void app_image_write(const VyRaster *image, const unsigned char *pixels, const char *path,
                     const char *format);
// Makes a file-size limit (ulimit -f) refuse a write as a full disk does, instead of ending the
// process (its signal is ignored): a save or a recording then reports the refusal, and a
// recording keeps the frames before. Called once at start, before any file is written.
void app_size_limit_catch();
// Closes the recording when it is open, else asks for a file and a format and creates it.
int app_video_toggle(AppRecording *recording);
// What app_video_toggle does once the file and the format are chosen: creates the recording. A
// format that refuses the side's frames (its mode; the frame buffer's size once a source is set
// up) refuses them here, before any file is made or changed: "Error writing video frame.", then
// "Video file closed.", and the recording stays closed.
void app_video_create(AppRecording *recording, const char *path, const char *format);
// Appends a frame at the source's pace (app_recording_append); a frame the file refuses, its
// header or its data ("Error writing video frame."), closes the recording.
void app_video_frame_write(AppRecording *recording, int width, int height, VyColorMode mode,
                           const void *pixels, double source_fps, int64_t live_ms);
// Closes the recording with the message "Video file closed.", after "Error writing video
// file." when the file could not be finished.
void app_video_close(AppRecording *recording);
