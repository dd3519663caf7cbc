// stelvo_drive: runs the application's own code on a real main dialog without a person.
//
//   stelvo_drive (--file F | --camera) --frames N [--set K:NAME=VALUE ...]
//                [--record left|right FILE FORMAT] [--measures]
//
// Builds the main dialog as the program does, opens the file F as the input video (or connects
// the capture device, as "Connect" does, and waits for its frames) and makes N frame steps,
// writing "frame K" on standard error before step K, so the program's own lines on standard
// error follow their frame. With the virtual camera in step mode (STELVO_VIRTUALCAM_STEP=1)
// each step first asks the camera for its next frame, so step K sees the camera's frame K. --set K:NAME=VALUE sets an option or value before step
// K (K = 0: at the start): NAME is user1, user2, user3 (0 or 1), value1 or value2 (0 to 1).
// --record starts a recording of that side into FILE (TIFF, GIF or AVI) before the first step
// and closes it after the last, as the File menu does, and writes "recorded for T ms" (from
// its start to its close) on standard error. --measures writes after each step a line
// "measures K state S misses M REFUSAL shape ... pull P shift D": what the corner check measured
// of the tracked corners (app_track_check.h), which measure refused them ("passed" when none,
// "soft" when too soft to tell) and how far their pose may lie from the truth, as a share of
// the distance: its distance from the pose the ink's corners give or from the pose of the
// corners moved back by the blur's pull, whichever is larger, plus the spread that rounding
// the corners to pixels gives it (a camera line only within 0.15). Corners that fail their
// check get one repair of the corner that stands out of the other seven, and the record is
// of the corners as last checked. After a miss whose two follows both fail, the record is the
// second follow's (from the trusted corners) while the corners kept are the first's.
// Message boxes are answered with OK and written on standard error as "message: TITLE: TEXT".
// At the end the status line is printed on standard output.
#include "tests/app/app_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_data.h"
#include "app/app_dialog.h"
#include "app/app_process.h"
#include "app/app_track_check.h"
#include "app/app_save.h"
#include "app/app_source.h"
#include "app/app_step.h"
#include "tools/virtualcam/virtualcam_step.h"
#include "vy/capture/vy_grabber.h"
#include "zan/win/zan_win.h"

namespace {

// How long a frame asked of the stepping camera may take.
constexpr DWORD STEP_TIMEOUT_MS = 10000;

struct Setting {
    long frame;
    std::string name;
    double value;
};

int usage(const char *why) {
    fprintf(stderr, "stelvo_drive: %s\nusage: stelvo_drive (--file F | --camera) --frames N "
                    "[--set K:NAME=VALUE ...] [--record left|right FILE FORMAT] [--measures]\n", why);
    return 2;
}

bool whole_number(const char *text, long *out) {
    char *end = nullptr;
    long value = strtol(text, &end, 10);
    if (end == text || *end || value < 0) return false;
    *out = value;
    return true;
}

bool setting_parse(const char *text, Setting *setting) {
    const char *colon = strchr(text, ':');
    const char *equals = colon ? strchr(colon, '=') : nullptr;
    if (!colon || !equals) return false;
    if (!whole_number(std::string(text, colon).c_str(), &setting->frame)) return false;
    setting->name.assign(colon + 1, equals);
    char *end = nullptr;
    setting->value = strtod(equals + 1, &end);
    if (end == equals + 1 || *end) return false;
    bool option = setting->name == "user1" || setting->name == "user2" || setting->name == "user3";
    bool value = setting->name == "value1" || setting->name == "value2";
    if (option) return setting->value == 0 || setting->value == 1;
    return value && setting->value >= 0 && setting->value <= 1;
}

bool camera_stepping() {
    const char *step = getenv("STELVO_VIRTUALCAM_STEP");
    return step && strcmp(step, "1") == 0;
}

// The step request of the loaded virtual camera, or null.
VcStepNext camera_stepper() {
    HMODULE camera = GetModuleHandleA("virtualcam.dll");
    return camera ? reinterpret_cast<VcStepNext>(
                        reinterpret_cast<void *>(GetProcAddress(camera, VC_STEP_NEXT)))
                  : nullptr;
}

void setting_apply(AppData *app, const Setting &s) {
    int option = int(s.value);
    if (s.name == "user1") app->user1 = option;
    if (s.name == "user2") app->user2 = option;
    if (s.name == "user3") app->user3 = option;
    if (s.name == "value1") app->value1 = s.value;
    if (s.name == "value2") app->value2 = s.value;
}

// What the corner check measured of frame k's corners (the last check's, while tracking).
void measures_print(long k, const AppTracker &t) {
    const AppCornersMeasures &m = t.measures;
    fprintf(stderr,
            "measures %ld state %d misses %d %s shape %.2f roundness %.3f fade %.3f end %.2f "
            "bow %.2f spread %.2f width %.2f pull %.2f shift %.3f\n",
            k, int(t.state), t.misses, app_check_refusal_name(m.refusal), m.residual, m.roundness,
            m.fade, m.sides.end, m.sides.bow, m.sides.spread, m.sides.width,
            app_blur_pull(m.sides.width), m.shift);
}

} // namespace

int main(int argc, char **argv) {
    const char *file = nullptr;
    long frames = -1;
    bool camera = false, measures = false;
    std::vector<Setting> settings;
    const char *side = nullptr, *record_file = nullptr, *record_format = nullptr;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--camera")) {
            camera = true;
            continue;
        }
        if (!strcmp(argv[i], "--measures")) {
            measures = true;
            continue;
        }
        if (i + 1 >= argc) return usage("an option lacks its value");
        if (!strcmp(argv[i], "--file")) {
            file = argv[++i];
        } else if (!strcmp(argv[i], "--frames")) {
            if (!whole_number(argv[++i], &frames)) return usage("--frames takes a whole number");
        } else if (!strcmp(argv[i], "--record")) {
            if (i + 3 >= argc || (strcmp(argv[i + 1], "left") && strcmp(argv[i + 1], "right")))
                return usage("--record takes left or right, a file and a format");
            side = argv[++i];
            record_file = argv[++i];
            record_format = argv[++i];
        } else if (!strcmp(argv[i], "--set")) {
            Setting setting;
            if (!setting_parse(argv[++i], &setting))
                return usage("--set takes K:NAME=VALUE with NAME user1, user2, user3 (0 or 1), "
                             "value1 or value2 (0 to 1)");
            settings.push_back(setting);
        } else {
            return usage("unknown option");
        }
    }
    if (!file == !camera || frames < 0) return usage("--file or --camera, and --frames are needed");

    app_size_limit_catch();
    app_messages_catch(true);
    if (!app_start()) {
        fputs("stelvo_drive: the GUI toolkit could not be opened\n", stderr);
        return 1;
    }
    AppData *app = app_record();
    if (camera)
        app_connect_cb(app_dialog());
    else
        app_input_open(app_dialog(), file);
    bool playing = camera ? app->capture && vy_grabber_live(app->capture, -1) : app->input != nullptr;
    int status = playing && app->source_sized ? 0 : 1;
    bool stepping = camera && camera_stepping();
    VcStepNext step_next = stepping ? camera_stepper() : nullptr;
    if (status == 0 && stepping && !step_next) {
        fputs("stelvo_drive: the virtual camera in step mode is not loaded\n", stderr);
        status = 1;
    }
    AppRecording *recording = !side                    ? nullptr
                              : !strcmp(side, "left") ? &app->left_recording
                                                      : &app->right_recording;
    ULONGLONG recording_start = GetTickCount64();
    if (recording && status == 0) {
        app_video_create(recording, record_file, record_format);
        if (!recording->file) status = 1;
    }
    for (long k = 0; status == 0 && k < frames; k++) {
        for (const Setting &setting : settings)
            if (setting.frame == k) setting_apply(app, setting);
        app_pump();
        fprintf(stderr, "frame %ld\n", k);
        fflush(stderr);
        // The frame the camera delivers waits in the capture's buffer for this step's fetch.
        if (step_next && !step_next(STEP_TIMEOUT_MS)) {
            fprintf(stderr, "stelvo_drive: the camera delivered no frame for step %ld\n", k);
            status = 1;
            break;
        }
        app_frame_step();
        if (measures) measures_print(k, app_process()->tracker);
    }
    // Closed as the menu item closes it (when a failed frame has not closed it already).
    if (recording && recording->file) {
        app_video_close(recording);
        fprintf(stderr, "recorded for %llu ms\n", GetTickCount64() - recording_start);
    }
    printf("%s\n", zan_attr_get(app->status_label, "TITLE"));
    app_stop();
    wine_exit_now(status);
}
