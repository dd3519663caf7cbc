// The source and its playback, one state machine. A source is the input file or the capture
// device, at most one at a time, and it plays or is stopped; the state is read from the record
// (the open file and whether its frame index is -1, the device's connection and live flag) and
// changed only by the functions here, each of which ends in app_controls_update. So the frame
// step is the idle function exactly while a source plays, and a source plays only with a frame
// buffer sized for it (the buffer's sizing is the source callbacks', app_source.h). The frame
// step moves a playing file's index on to the next image, wrapping to the first, never to -1:
// the state stays as it is. The step comes from the record (AppData::frame_step): it calls in
// here, nothing here calls it.
#pragma once

struct AppData;

enum AppPlayState : int {
    APP_PLAY_NONE,           // no file open, no device connected
    APP_PLAY_FILE_STOPPED,   // a file open, frame index -1
    APP_PLAY_FILE_PLAYING,   // a file open, frame index the next image
    APP_PLAY_DEVICE_STOPPED, // a device connected, not live
    APP_PLAY_DEVICE_LIVE,    // a device connected and live
};

AppPlayState app_play_state(const AppData *app);
bool app_play_playing(const AppData *app);

// Start/Stop: a stopped source starts (a file from its first image, a device goes live), a
// playing one stops. A source whose frame buffer was refused does not start ("Invalid image
// size." again); a device that does not change its live state says "Could not change live
// state!".
void app_play_toggle(AppData *app);
// Stops what plays; recordings that hold frames are closed with it.
void app_play_stop(AppData *app);
// Stops the playing source for a fault of its frames: the message once, then the stop.
void app_play_halt(AppData *app, const char *title, const char *text);
// Closes the input file (stopping it when it plays); nothing plays from it any more.
void app_input_close(AppData *app);
// The named file becomes the source, stopped before its first image; the device is
// disconnected. False, after "Error reading video file.", when it cannot be opened: then
// no file is open.
bool app_play_input_open(AppData *app, const char *path);
// Device index becomes the source; the input file is closed. False, after "Could not connect
// to the capture device.", when it cannot be connected (a device connected before is
// disconnected all the same, and the file stays).
bool app_play_connect(AppData *app, int index);
// Closes the recordings that hold frames ("Video file closed." for each): they end with the
// source or the playback their frames came from. Empty ones wait for the next source.
void app_recordings_end(AppData *app);

// Sets the source controls from the state and registers the frame step as "zan-idle" while a
// source plays, removing it otherwise.
void app_controls_update(AppData *app);
