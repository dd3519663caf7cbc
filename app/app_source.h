// Choosing the source (a video file or a capture device), configuring and starting and stopping
// it, and sizing the frame buffer for it.
#pragma once

struct ZanElement;
struct AppData;

int app_open_cb(ZanElement *element);
int app_connect_cb(ZanElement *element);
int app_configure_cb(ZanElement *element);
int app_capture_cb(ZanElement *element);
// Opens the named file as the source and plays it from its first image (the file dialog's
// choice, or a file named by the test driver).
int app_input_open(ZanElement *element, const char *path);
// Sizes the frame buffer for the current source; false after "Invalid image size.".
bool app_source_init(AppData *app);
