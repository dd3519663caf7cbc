// The application record: the one instance every callback and the frame step share.
//
// Callbacks find it through the dialog attribute "APP_DATA" (inherited by every element below
// the main dialog), the frame step through the global "APP_DATA"; both hold its address.
#pragma once

#include <cstddef>

#include "app/app_recording.h"

struct ZanElement;
struct VyImageFile;
struct VyGrabber;
struct VyRaster;

struct AppData {
    VyImageFile *input;   // the open input video file, or null
    VyGrabber *capture;   // the capture object made at start-up, or null without a device
    int image_count;      // images in the input file
    int frame_index;      // next image to read; -1 while playback is stopped
    unsigned char *rgb;   // the current frame: packed R, G, B, bottom row first; owned
    VyRaster *processed;  // the processed grey image of the last step; not owned
    AppRecording right_recording;
    AppRecording left_recording;
    ZanElement *left_canvas;
    ZanElement *right_canvas;
    ZanElement *status_label;
    ZanElement *configure_button;
    ZanElement *configure_item;
    ZanElement *capture_toggle;
    ZanElement *start_stop_item;
    int user1, user2, user3; // process options, consecutive: handed on as one group
    double value1, value2;   // the two sliders, 0 to 1
    // The frame buffer's size, and whether it was sized for the source now in use: after a
    // refused size the buffer still has the previous source's size, and nothing may be read
    // into it until a source of a valid size is set up.
    int frame_width, frame_height;
    int source_sized;
    // What the play state machine (app/app_play.h) last published: 1 while a source plays
    // and the frame step is the idle function.
    int playing;
    // The frame step the play state machine registers as the idle function while a source
    // plays; set by whoever builds the record, so that the machine does not call the step.
    int (*frame_step)();
};

// The record of the element a callback was called for (through inheritance from the dialog).
AppData *app_data_of(ZanElement *element);
// The record through the global attribute; null before the dialog is built or after exit.
AppData *app_data_global();
