// Saving either view as an image file of any format, and recording either as a video (TIFF,
// GIF or AVI). The left side is the RGB frame (without the overlay), the right side the
// processed image with its marks.
#pragma once

#include "vy/vy_mode.h"

struct ZanElement;
struct VyImageFile;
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
// What app_image_save does once the file and the format are chosen.
void app_image_write(const VyRaster *image, const unsigned char *pixels, const char *path,
                     const char *format);
// Closes the recording when it is open, else asks for a file and a format and creates it.
int app_video_toggle(VyImageFile **recording, int *frames_written);
// What app_video_toggle does once the file and the format are chosen: creates the recording.
void app_video_create(VyImageFile **recording, const char *path, const char *format);
// Appends a frame; a refused one ("Error writing video frame.") closes the recording.
void app_video_frame_write(VyImageFile **recording, int *frames_written, int width, int height,
                           VyColorMode mode, const void *pixels);
// Closes the recording with the message "Video file closed.".
void app_video_close(VyImageFile **recording, int *frames_written);
