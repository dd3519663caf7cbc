// Video capture through Wine's DirectShow (devenum, quartz, qcap, qedit) with the virtual
// camera as the video input device.
#include "tests/support/wine_gtest.h"

#include <cstring>
#include <string>
#include <vector>

#include "tests/vy/capture/capture_fixture.h"
#include "vy/capture/vy_device.h"
#include "vy/capture/vy_grabber_dialogs.h"
#include "vy/capture/vy_grabber_record.h"
#include "vy/formats/vy_formats.h"
#include "vy/vy_raster_file.h"

// Not declared by Wine's headers for this Windows version, exported all the same.
extern "C" BOOL WINAPI GetProcessHandleCount(HANDLE process, DWORD *count);

namespace {

// Sized from the connected size at 3 bytes a pixel and filled with 0xEE, so bytes a fetch leaves
// unwritten stand out.
std::vector<unsigned char> frame_buffer(VyGrabber *grabber) {
    int width, height;
    vy_grabber_size_get(grabber, &width, &height);
    return std::vector<unsigned char>(size_t(width) * height * 3, 0xEE);
}

// Looks up the stream configuration on the device's capture pin; null when none is found,
// otherwise the caller releases it.
IAMStreamConfig *stream_config(VyGrabber *grabber) {
    IAMStreamConfig *config = nullptr;
    grabber->builder->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, grabber->device_filter,
                                    IID_IAMStreamConfig, reinterpret_cast<void **>(&config));
    return config;
}

// The camera's current format: its video-info block and the media type's sample size.
struct CameraFormat {
    VIDEOINFOHEADER info = {};
    ULONG sample_size = 0;
};

// Returns a zeroed format when there is no configuration or GetFormat fails; the video-info block
// is copied only when the format block is at least that large, and both allocations from GetFormat
// are freed.
CameraFormat camera_format(VyGrabber *grabber) {
    CameraFormat format;
    IAMStreamConfig *config = stream_config(grabber);
    AM_MEDIA_TYPE *type = nullptr;
    if (config && SUCCEEDED(config->GetFormat(&type)) && type) {
        if (type->cbFormat >= sizeof format.info)
            memcpy(&format.info, type->pbFormat, sizeof format.info);
        format.sample_size = type->lSampleSize;
        CoTaskMemFree(type->pbFormat);
        CoTaskMemFree(type);
    }
    if (config) config->Release();
    return format;
}

// After a size change or a rebuild of the streams: the connected size is width x height,
// and the "counter" camera's frames keep coming at it, each whole and newer than the one
// before (after: the last value seen, or -1), with none refused downstream. The last value.
int64_t frames_flow(VyGrabber *grabber, int width, int height, int64_t after) {
    int got_width, got_height;
    vy_grabber_size_get(grabber, &got_width, &got_height);
    EXPECT_EQ(got_width, width);
    EXPECT_EQ(got_height, height);
    std::vector<unsigned char> frame(size_t(width) * height * 3);
    // Taken before the three fetches, so any refusal during them shows as a difference at the end.
    long refused = camera_refused(grabber);
    for (int n = 0; n < 3; n++) {
        int fetched = vy_grabber_frame(grabber, frame.data(), frame.size(), VY_RGB | VY_PACKED,
                                       FRAME_WAIT_MS);
        EXPECT_EQ(fetched, 1) << width << "x" << height;
        // On a failed fetch the last good value is returned, so later checks still compare against
        // a frame actually seen.
        if (!fetched) return after;
        uint32_t value = counter_at(frame.data());
        size_t torn = 0;
        // Every pixel of a counter frame carries the same value; a pixel that differs from the
        // first means the frame mixes two writes.
        for (size_t p = 0; p < frame.size(); p += 3) torn += counter_at(&frame[p]) != value;
        EXPECT_EQ(torn, 0u) << width << "x" << height << " frame " << value;
        // Strictly greater: a frame fetched twice, or a stale frame of the old size, fails here.
        EXPECT_GT(int64_t(value), after) << width << "x" << height;
        after = value;
    }
    EXPECT_EQ(camera_refused(grabber), refused);
    return after;
}

TEST(CaptureDevices, ListNamesTheVirtualCamera) {
    int index = camera_index();
    ASSERT_GE(index, 0);
    char expected[64];
    // Listed names carry their index, as "3 - Stelvo Virtual Camera" for index 3.
    snprintf(expected, sizeof expected, "%d - Stelvo Virtual Camera", index);
    EXPECT_STREQ(vy_device_name(index), expected);
    int count = vy_device_count();
    EXPECT_EQ(vy_device_name(count), nullptr);
    EXPECT_EQ(vy_device_name(-1), nullptr);
    // Rescanning rebuilds the list rather than adding to it, so two rescans in a row give the same
    // count.
    EXPECT_EQ(vy_device_rescan(), count);
    EXPECT_EQ(vy_device_rescan(), count);
    // Enumerating without a rescan appends to the list, doubling the count until the next rescan
    // restores it.
    vy_device_enumerate();
    EXPECT_EQ(vy_device_count(), 2 * count);
    EXPECT_EQ(vy_device_rescan(), count);
    EXPECT_EQ(vy_device_filter(count), nullptr);
    IBaseFilter *filter = vy_device_filter(index);
    ASSERT_NE(filter, nullptr);
    filter->Release();
}

TEST(CaptureObject, StatesWithAndWithoutDevice) {
    camera_settings("counter", "30");
    VyGrabber *grabber = vy_grabber_create();
    ASSERT_NE(grabber, nullptr);
    // With no device, connecting to -1 reports -1, and every live call below returns 0.
    EXPECT_EQ(vy_grabber_connect(grabber, -1), -1);
    for (int state : {-1, 0, 1}) EXPECT_EQ(vy_grabber_live(grabber, state), 0);
    int width = -1, height = -1;
    vy_grabber_size_get(grabber, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    unsigned char pixel[3];
    // The first fetch too waits its time-out for a frame.
    for (int round = 0; round < 2; round++) {
        DWORD start = GetTickCount();
        EXPECT_EQ(vy_grabber_frame(grabber, pixel, sizeof pixel, VY_GRAY, 200), 0);
        EXPECT_GE(GetTickCount() - start, 150u);
    }
    EXPECT_EQ(vy_grabber_dialog_count(grabber), 0);

    int index = camera_index();
    // An index past the list fails with 0 and leaves the object unconnected.
    EXPECT_EQ(vy_grabber_connect(grabber, 99), 0);
    EXPECT_EQ(vy_grabber_connect(grabber, index), 1);
    IBaseFilter *device = grabber->device_filter;
    // Connecting again to the same index keeps the same device filter.
    EXPECT_EQ(vy_grabber_connect(grabber, index), 1);
    EXPECT_EQ(grabber->device_filter, device);
    // Connecting to -1 only asks for the current index.
    EXPECT_EQ(vy_grabber_connect(grabber, -1), index);
    // live(-1) asks the state: 0 before streaming starts, 1 once started, and 0 again after a
    // stop; setting the state returns 1 whenever a device is connected.
    EXPECT_EQ(vy_grabber_live(grabber, -1), 0);
    EXPECT_EQ(vy_grabber_live(grabber, 0), 1);
    EXPECT_EQ(vy_grabber_live(grabber, 1), 1);
    EXPECT_EQ(vy_grabber_live(grabber, 1), 1);
    EXPECT_EQ(vy_grabber_live(grabber, -1), 1);
    EXPECT_EQ(vy_grabber_live(grabber, 0), 1);
    EXPECT_EQ(vy_grabber_live(grabber, -1), 0);
    vy_grabber_disconnect(grabber);
    EXPECT_EQ(vy_grabber_connect(grabber, -1), -1);
    EXPECT_EQ(vy_grabber_live(grabber, 1), 0);
    vy_grabber_destroy(grabber);
}

TEST(CaptureObject, CyclesLeakNothingAndStopTheCallbacks) {
    camera_settings("counter", "0");
    VyGrabber *grabber = vy_grabber_create();
    ASSERT_NE(grabber, nullptr);
    int index = camera_index();
    DWORD handles_before = 0, handles_after = 0;
    for (int cycle = 0; cycle < 20; cycle++) {
        // The baseline is taken at cycle 2, so handles made once by the first cycles are not
        // counted.
        if (cycle == 2) GetProcessHandleCount(GetCurrentProcess(), &handles_before);
        ASSERT_EQ(vy_grabber_connect(grabber, index), 1) << cycle;
        ASSERT_EQ(vy_grabber_live(grabber, 1), 1) << cycle;
        std::vector<unsigned char> frame = frame_buffer(grabber);
        // The event may still be set from the last cycle's frames: the fetch waits on for a
        // new frame.
        EXPECT_EQ(vy_grabber_frame(grabber, frame.data(), frame.size(), VY_RGB | VY_PACKED,
                                   FRAME_WAIT_MS),
                  1)
            << cycle;
        EXPECT_EQ(vy_grabber_live(grabber, 0), 1);
        vy_grabber_disconnect(grabber);
        // Nothing reaches the sink once the stream is torn down.
        EnterCriticalSection(&grabber->sink->lock);
        grabber->sink->new_frame = 0;
        LeaveCriticalSection(&grabber->sink->lock);
        Sleep(50);
        EXPECT_EQ(grabber->sink->new_frame, 0) << cycle;
    }
    GetProcessHandleCount(GetCurrentProcess(), &handles_after);
    // Two handles of slack over eighteen cycles.
    EXPECT_LE(handles_after, handles_before + 2);
    vy_grabber_destroy(grabber);

    // Destroying a streaming object stops the graph before the sink goes.
    for (int round = 0; round < 3; round++) {
        // Each round destroys an object while it is streaming.
        VyGrabber *live = camera_connect();
        ASSERT_NE(live, nullptr);
        ASSERT_EQ(vy_grabber_live(live, 1), 1);
        vy_grabber_destroy(live);
    }
}

TEST(CaptureFetch, CounterFramesAreWholeAndNeverGoBack) {
    camera_settings("counter", "0");
    VyGrabber *grabber = camera_connect();
    ASSERT_NE(grabber, nullptr);
    ASSERT_EQ(vy_grabber_live(grabber, 1), 1);
    std::vector<unsigned char> frame = frame_buffer(grabber);
    // With no size setting the camera gives 640x480.
    ASSERT_EQ(frame.size(), 640u * 480 * 3);
    uint32_t last = 0;
    int fetched = 0, torn = 0, backwards = 0;
    for (int i = 0; i < 100; i++) {
        if (!vy_grabber_frame(grabber, frame.data(), frame.size(), VY_RGB | VY_PACKED,
                              FRAME_WAIT_MS))
            continue;
        fetched++;
        uint32_t value = counter_at(frame.data());
        for (size_t p = 0; p < frame.size(); p += 3)
            if (counter_at(&frame[p]) != value) {
                torn++;
                break;
            }
        // The first frame has nothing to compare with; each later one must carry a higher counter.
        if (fetched > 1 && value <= last) backwards++;
        last = value;
    }
    EXPECT_EQ(fetched, 100);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
    // Each frame is fetched once at most; the camera counts a frame once it is handed on,
    // so the one being fetched may not be counted yet.
    EXPECT_GE(camera_delivered(grabber) + 1, fetched);
    vy_grabber_destroy(grabber);
}

TEST(CaptureFetch, PatternComesOutPackedPlanarAndGrey) {
    // 322 pixels make lines of 966 bytes, delivered padded to 968.
    for (const char *size : {"320x240", "322x240"}) {
        SCOPED_TRACE(size);
        camera_settings("pattern", "30", size);
        VyGrabber *grabber = camera_connect();
        ASSERT_NE(grabber, nullptr);
        int width, height;
        vy_grabber_size_get(grabber, &width, &height);
        // The third character tells the two sizes apart: '0' in "320x240", '2' in "322x240".
        ASSERT_EQ(width, size[2] == '0' ? 320 : 322);
        ASSERT_EQ(height, 240);
        ASSERT_EQ(vy_grabber_live(grabber, 1), 1);
        size_t n = size_t(width) * height;
        std::vector<unsigned char> packed(3 * n), planar(3 * n), grey(n);
        ASSERT_EQ(vy_grabber_frame(grabber, packed.data(), packed.size(), VY_RGB | VY_PACKED,
                                   FRAME_WAIT_MS),
                  1);
        ASSERT_EQ(vy_grabber_frame(grabber, planar.data(), planar.size(), VY_RGB, FRAME_WAIT_MS),
                  1);
        ASSERT_EQ(vy_grabber_frame(grabber, grey.data(), grey.size(), VY_GRAY, FRAME_WAIT_MS), 1);
        int wrong = 0;
        // Stored line j is the picture's row height - 1 - j: bottom line first.
        for (int j = 0; j < height; j++)
            for (int x = 0; x < width; x++) {
                size_t i = size_t(j) * width + x;
                // The pattern at picture row r is red 255 - x, green r and blue x, each in the low
                // byte; for x = 10, j = 0, height 240 that is 245, 239, 10 and luminance (73255 +
                // 140293 + 1140) / 1000 = 214.
                int red = 255 - (x & 0xFF), green = (height - 1 - j) & 0xFF, blue = x & 0xFF;
                int luminance = (299 * red + 587 * green + 114 * blue) / 1000;
                // Planar output holds the red plane, then green, then blue, each n bytes.
                bool good = packed[3 * i] == red && packed[3 * i + 1] == green &&
                            packed[3 * i + 2] == blue && planar[i] == red &&
                            planar[n + i] == green && planar[2 * n + i] == blue &&
                            grey[i] == luminance;
                wrong += !good;
            }
        EXPECT_EQ(wrong, 0);
        vy_grabber_destroy(grabber);
    }
}

TEST(CaptureFetch, OneFrameWithoutLiveModeIsFresh) {
    camera_settings("counter", "100");
    VyGrabber *grabber = camera_connect();
    ASSERT_NE(grabber, nullptr);
    ASSERT_EQ(vy_grabber_live(grabber, 1), 1);
    // The stale frame is why the check below matters: the single fetch must not return it.
    Sleep(100); // frames are marked new and left unfetched
    // Read before the fetch, so a frame at least this new must have been made after the call
    // began.
    long delivered = camera_delivered(grabber);
    std::vector<unsigned char> frame = frame_buffer(grabber);
    ASSERT_EQ(vy_grabber_frame_once(grabber, frame.data(), frame.size(), VY_RGB | VY_PACKED), 1);
    EXPECT_GE(long(counter_at(frame.data())), delivered);
    // The single fetch leaves the object out of live mode.
    EXPECT_EQ(vy_grabber_live(grabber, -1), 0);
    vy_grabber_destroy(grabber);
}

TEST(CaptureSize, SizeChangesKeepTheFramesComing) {
    camera_settings("counter", "60", "320x240");
    VyGrabber *grabber = camera_connect();
    ASSERT_NE(grabber, nullptr);
    ASSERT_EQ(vy_grabber_live(grabber, 1), 1);
    int64_t last = frames_flow(grabber, 320, 240, -1);
    // frames_flow after the resize must not return this frame: its size is wrong and its counter
    // older.
    Sleep(100); // a frame of the old size is left marked new
    ASSERT_EQ(vy_grabber_size_set(grabber, 640, 480), 1);
    last = frames_flow(grabber, 640, 480, last);

    ASSERT_EQ(vy_grabber_size_set(grabber, 641, 480), 1);
    CameraFormat format = camera_format(grabber);
    // Lines of 641 pixels take 1923 bytes, padded to 1924; 1924 x 480 gives 923520, and 923520 x
    // 30 gives the 27705600 checked as the bit rate.
    EXPECT_EQ(format.info.bmiHeader.biSizeImage, 923520u);
    EXPECT_EQ(format.info.dwBitRate, 27705600u);
    // 333333 units of 100 ns is a thirtieth of a second, although the camera was set to 60.
    EXPECT_EQ(format.info.AvgTimePerFrame, 333333);
    EXPECT_EQ(format.sample_size, 923520u);
    // Lines padded to 4 bytes: the frames come through whole all the same.
    last = frames_flow(grabber, 641, 480, last);
    // A buffer laid out for the old size gets no frame, and keeps its bytes.
    ASSERT_EQ(vy_grabber_size_set(grabber, 640, 480), 1);
    // 641 x 480 bytes is too small for a 640x480 packed RGB frame (921600 bytes) but holds a
    // 640x480 grey one (307200 bytes).
    std::vector<unsigned char> old_size(641 * 480, 0xEE);
    // The wait ends at the first frame of the new size, which the buffer cannot hold.
    EXPECT_EQ(vy_grabber_frame(grabber, old_size.data(), old_size.size(), VY_RGB | VY_PACKED,
                               FRAME_WAIT_MS),
              0);
    EXPECT_EQ(old_size, std::vector<unsigned char>(641 * 480, 0xEE));
    // The frame is there for a caller whose buffer fits.
    EXPECT_EQ(vy_grabber_frame(grabber, old_size.data(), old_size.size(), VY_GRAY, FRAME_WAIT_MS),
              1);

    ASSERT_EQ(vy_grabber_size_set(grabber, 320, 240), 1);
    frames_flow(grabber, 320, 240, last);
    // A zero width is refused, and 8000 is refused by the camera; both leave the size at 320x240.
    EXPECT_EQ(vy_grabber_size_set(grabber, 0, 240), 0);
    EXPECT_EQ(vy_grabber_size_set(grabber, 8000, 240), 0); // the camera refuses it
    int width, height;
    vy_grabber_size_get(grabber, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    vy_grabber_destroy(grabber);
}

// What the timer does while a property frame is up: found by its page's window class.
const char *page_size_text;
// page_size_text is set by dialog_run for the timer; page_frame records the top window that held
// the camera's page, or stays null when none was found.
HWND page_frame;

// Stops the child enumeration at the first window of the page's class, storing it through the
// pointer passed as LPARAM.
BOOL CALLBACK find_page(HWND window, LPARAM found) {
    char name[64];
    GetClassNameA(window, name, sizeof name);
    if (strcmp(name, "StelvoVirtualCamPage") != 0) return TRUE;
    *reinterpret_cast<HWND *>(found) = window;
    return FALSE;
}

// For each top window of this thread, looks for the page; when found, types the size text into its
// control 100 if one was given, and posts IDOK so the frame closes through its own message loop
// once the callback returns.
BOOL CALLBACK find_frame(HWND top, LPARAM) {
    HWND page = nullptr;
    EnumChildWindows(top, find_page, reinterpret_cast<LPARAM>(&page));
    if (!page) return TRUE;
    if (page_size_text) SetDlgItemTextA(page, 100, page_size_text);
    page_frame = top;
    PostMessageA(top, WM_COMMAND, IDOK, 0);
    return FALSE;
}

// Runs from the message loop that the modal frame pumps on this thread, so it can find the frame
// after it appears.
void CALLBACK close_frame(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), find_frame, 0);
}

// Shows the dialog with the given name and closes it from a 300 ms timer; returns -1 when no
// dialog has that name, otherwise what the show call returns.
int dialog_run(VyGrabber *grabber, const char *name, const char *size_text) {
    page_size_text = size_text;
    page_frame = nullptr;
    for (int i = 0; i < vy_grabber_dialog_count(grabber); i++) {
        if (strcmp(vy_grabber_dialog_name(grabber, i), name) != 0) continue;
        UINT_PTR timer = SetTimer(nullptr, 0, 300, close_frame);
        int result = vy_grabber_dialog_show(grabber, i, nullptr);
        KillTimer(nullptr, timer);
        return result;
    }
    return -1;
}

TEST(CaptureDialogs, PropertyPagesOfStreamAndSource) {
    camera_settings("counter", "60", "320x240");
    VyGrabber *grabber = camera_connect();
    ASSERT_NE(grabber, nullptr);
    ASSERT_EQ(vy_grabber_dialog_count(grabber), 2);
    EXPECT_STREQ(vy_grabber_dialog_name(grabber, 0), "Format...");
    EXPECT_STREQ(vy_grabber_dialog_name(grabber, 1), "Source...");
    EXPECT_EQ(vy_grabber_dialog_name(grabber, 2), nullptr);
    EXPECT_EQ(vy_grabber_dialog_name(grabber, -1), nullptr);
    // Index 2 is past the two dialogs: nothing is shown and 0 comes back.
    EXPECT_EQ(vy_grabber_dialog_show(grabber, 2, nullptr), 0);
    ASSERT_EQ(vy_grabber_live(grabber, 1), 1);

    int64_t last = frames_flow(grabber, 320, 240, -1);

    // No size text: the source page is only confirmed.
    EXPECT_EQ(dialog_run(grabber, "Source...", nullptr), 1);
    EXPECT_NE(page_frame, nullptr);
    // The size typed into the page applies; the stream is torn down around the frame and
    // built again, and the device stays.
    Sleep(100); // a frame of the old size is left marked new
    EXPECT_EQ(dialog_run(grabber, "Format...", "640x480"), 1);
    EXPECT_NE(page_frame, nullptr);
    // After the rebuild the same device is connected, streaming is on again and both dialogs
    // remain.
    EXPECT_EQ(vy_grabber_connect(grabber, -1), camera_index());
    EXPECT_EQ(vy_grabber_live(grabber, -1), 1);
    EXPECT_EQ(vy_grabber_dialog_count(grabber), 2);
    // The new size is applied once more, at 30 frames a second where the page kept the
    // camera's 60.
    CameraFormat format = camera_format(grabber);
    EXPECT_EQ(format.info.bmiHeader.biWidth, 640);
    EXPECT_EQ(format.info.bmiHeader.biHeight, 480);
    EXPECT_EQ(format.info.AvgTimePerFrame, 333333);
    // The expected rate is 640 x 480 x 3 bytes times 30 frames.
    EXPECT_EQ(format.info.dwBitRate, 640u * 480 * 3 * 30);
    last = frames_flow(grabber, 640, 480, last);
    // A size the camera refuses changes nothing.
    EXPECT_EQ(dialog_run(grabber, "Format...", "8x8"), 1);
    frames_flow(grabber, 640, 480, last);
    vy_grabber_destroy(grabber);
}

// A video of three 32 x 24 frames written by the toolkit: frame k has its upper half red
// and its lower half blue, and green 50 (k + 1) throughout.
bool video_write(const char *path) {
    // Both registrations come before the AVI file is created through the toolkit.
    vy_avi_register();
    vy_formats_register();
    VyError error;
    VyImageFile *file = vy_file_create(path, "AVI", &error);
    if (!file) return false;
    VyRaster *raster = vy_raster_create(32, 24, VY_RGB, VY_BYTE);
    // Writing stops at the first failed save, and that error is returned.
    for (int k = 0; k < 3 && error == VY_ERR_NONE; k++) {
        for (int i = 0; i < raster->pixel_count; i++) {
            // The first 12 stored lines are the picture's lower half, so they are blue; the upper
            // 12 are red.
            bool lower = i / 32 < 12; // line 0 is the bottom line
            raster->planes[0][i] = lower ? 0 : 200;
            raster->planes[1][i] = 50 * (k + 1);
            raster->planes[2][i] = lower ? 200 : 0;
        }
        error = vy_raster_save(file, raster);
    }
    vy_raster_destroy(raster);
    vy_file_close(file);
    return error == VY_ERR_NONE;
}

TEST(CameraSource, PlaysTheImagesOfAFileInALoop) {
    char path[MAX_PATH];
    // 20 characters are held back for the file name and its terminator.
    GetTempPathA(MAX_PATH - 20, path);
    strcat(path, "stelvo_camera.avi");
    ASSERT_TRUE(video_write(path));
    // A "file:" prefix makes the camera play the file's frames.
    std::string source = std::string("file:") + path;
    camera_settings(source.c_str(), "30", "320x240");
    VyGrabber *grabber = camera_connect();
    ASSERT_NE(grabber, nullptr);
    ASSERT_EQ(vy_grabber_live(grabber, 1), 1);
    std::vector<unsigned char> frame(320 * 240 * 3);
    bool seen[3] = {};
    int fetched = 0, wrong = 0;
    for (int n = 0; n < 15; n++) {
        if (!vy_grabber_frame(grabber, frame.data(), frame.size(), VY_RGB | VY_PACKED,
                              FRAME_WAIT_MS))
            continue;
        fetched++;
        // Green identifies the frame: 50 gives k = 0, 100 gives 1, 150 gives 2; any other value
        // stops the test.
        int k = frame[1] / 50 - 1;
        ASSERT_TRUE(k >= 0 && k < 3 && frame[1] == 50 * (k + 1)) << int(frame[1]);
        seen[k] = true;
        // Stored line 0 is the picture's bottom line.
        for (int i = 0; i < 320 * 240; i++) {
            // The first 120 of the 240 stored lines are the lower half.
            bool lower = i / 320 < 120;
            const unsigned char *pixel = &frame[3 * size_t(i)];
            wrong += pixel[0] != (lower ? 0 : 200) || pixel[1] != frame[1] ||
                     pixel[2] != (lower ? 200 : 0);
        }
    }
    // At least 10 of the 15 fetches must succeed, and all three frames must be seen, so the file
    // is replayed.
    EXPECT_GE(fetched, 10);
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    vy_grabber_destroy(grabber);
    DeleteFileA(path);

    // A file that cannot be read leaves the pattern.
    camera_settings("file:C:\\no\\such.avi", "30", "320x240");
    grabber = camera_connect();
    ASSERT_NE(grabber, nullptr);
    ASSERT_EQ(vy_grabber_live(grabber, 1), 1);
    ASSERT_EQ(
        vy_grabber_frame(grabber, frame.data(), frame.size(), VY_RGB | VY_PACKED, FRAME_WAIT_MS),
        1);
    // Column 10 of the pattern has red 255 - 10 = 245 and blue 10.
    EXPECT_EQ(frame[3 * 10], 255 - 10); // red of column 10
    EXPECT_EQ(frame[3 * 10 + 2], 10);
    vy_grabber_destroy(grabber);
}

// Null when the device filter does not expose the interface; otherwise the caller releases it.
template <typename T>
T *device_interface(VyGrabber *grabber, const IID &iid) {
    T *object = nullptr;
    grabber->device_filter->QueryInterface(iid, reinterpret_cast<void **>(&object));
    return object;
}

TEST(CaptureAttributes, NamesRangesAndPercentages) {
    camera_settings("pattern", "30");
    VyGrabber *grabber = vy_grabber_create();
    ASSERT_NE(grabber, nullptr);
    float percent = -1;
    int count = -1;
    // Without a device, setting and reading fail and no names are listed.
    EXPECT_EQ(vy_grabber_attr_set(grabber, "VideoBrightness", 50), 0); // no device
    EXPECT_EQ(vy_grabber_attr_get(grabber, "VideoBrightness", &percent), 0);
    vy_grabber_attr_names(grabber, &count);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(vy_grabber_connect(grabber, camera_index()), 1);

    const char **names = vy_grabber_attr_names(grabber, &count);
    // Twenty names, at fixed positions.
    ASSERT_EQ(count, 20);
    EXPECT_STREQ(names[0], "VideoBrightness");
    EXPECT_STREQ(names[10], "CameraPanAngle");
    EXPECT_STREQ(names[17], "FlipHorizontal");
    EXPECT_STREQ(names[19], "AnalogFormat");

    auto *amp = device_interface<IAMVideoProcAmp>(grabber, IID_IAMVideoProcAmp);
    auto *camera = device_interface<IAMCameraControl>(grabber, IID_IAMCameraControl);
    ASSERT_TRUE(amp && camera);
    LONG value, flags;
    // property is the index within the interface's own property set, value the device value the
    // percentage must map to.
    struct Case {
        const char *name;
        float percent;
        bool video;
        LONG property, value;
    } cases[] = {
        {"VideoBrightness", 50, true, 0, 127}, {"VideoContrast", 50, true, 1, 130},
        {"VideoHue", 0, true, 2, -10},         {"VideoHue", 100, true, 2, 10},
        {"VideoGain", 50, true, 9, 50},        {"CameraLensZoom", 50, false, 3, 60},
        {"CameraPanAngle", 25, false, 0, -90},
    };
    // Each setting is checked by reading the device interface directly, and each leaves the
    // property in manual mode.
    for (const Case &c : cases) {
        EXPECT_EQ(vy_grabber_attr_set(grabber, c.name, c.percent), 1) << c.name;
        HRESULT got = c.video ? amp->Get(c.property, &value, &flags)
                              : camera->Get(c.property, &value, &flags);
        ASSERT_EQ(got, S_OK);
        EXPECT_EQ(value, c.value) << c.name << " at " << c.percent;
        EXPECT_EQ(flags, VY_PROPERTY_MANUAL);
    }
    EXPECT_EQ(vy_grabber_attr_get(grabber, "VideoBrightness", &percent), 1);
    // 127 read back over a 255-wide range gives 49.8%.
    EXPECT_NEAR(percent, 127 * 100.0f / 255, 0.01f);
    // Gain's range is empty: setting 50% gave 50, and reading it back gives 0%.
    EXPECT_EQ(vy_grabber_attr_get(grabber, "VideoGain", &percent), 1); // an empty range
    EXPECT_FLOAT_EQ(percent, 0.0f);
    // Gamma has no range to read, so set, get and reset all fail.
    EXPECT_EQ(vy_grabber_attr_set(grabber, "VideoGamma", 50), 0); // no range to read
    EXPECT_EQ(vy_grabber_attr_get(grabber, "VideoGamma", &percent), 0);
    EXPECT_EQ(vy_grabber_attr_reset(grabber, "VideoGamma", 1), 0);

    // Reset with 1 restores 128 in automatic mode.
    EXPECT_EQ(vy_grabber_attr_reset(grabber, "VideoBrightness", 1), 1);
    amp->Get(0, &value, &flags);
    EXPECT_EQ(value, 128);
    EXPECT_EQ(flags, VY_PROPERTY_AUTO);
    // Pan supports manual mode only: the reset gives 0, still manual.
    EXPECT_EQ(vy_grabber_attr_reset(grabber, "CameraPanAngle", 1), 1); // manual only
    camera->Get(0, &value, &flags);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(flags, VY_PROPERTY_MANUAL);
    // The lower-case name falls into the exposure's slot but is not its name.
    LONG exposure;
    // The exposure is read before the lower-case calls and must be unchanged after them.
    camera->Get(VY_CAMERA_EXPOSURE, &exposure, &flags);
    EXPECT_EQ(vy_grabber_attr_set(grabber, "videobrightness", 100), 0);
    EXPECT_EQ(vy_grabber_attr_get(grabber, "videobrightness", &percent), 0);
    EXPECT_EQ(vy_grabber_attr_reset(grabber, "videobrightness", 1), 0);
    camera->Get(VY_CAMERA_EXPOSURE, &value, &flags);
    EXPECT_EQ(value, exposure);
    EXPECT_EQ(vy_grabber_attr_set(grabber, "NoSuchAttribute", 50), 0);

    auto *control = device_interface<IAMVideoControl>(grabber, IID_IAMVideoControl);
    IPin *pin = vy_filter_pin(grabber->device_filter, PINDIR_OUTPUT);
    ASSERT_TRUE(control && pin);
    LONG mode;
    // Any non-zero percentage turns a flip on; the mode is a bit mask of both flips.
    EXPECT_EQ(vy_grabber_attr_set(grabber, "FlipVertical", 30), 1);
    EXPECT_EQ(vy_grabber_attr_set(grabber, "FlipHorizontal", 100), 1);
    control->GetMode(pin, &mode);
    EXPECT_EQ(mode, VY_VIDEO_FLIP_HORIZONTAL | VY_VIDEO_FLIP_VERTICAL);
    EXPECT_EQ(vy_grabber_attr_set(grabber, "FlipHorizontal", 0), 1);
    control->GetMode(pin, &mode);
    EXPECT_EQ(mode, VY_VIDEO_FLIP_VERTICAL);
    // After reset with 0, FlipHorizontal reads back as 100%.
    EXPECT_EQ(vy_grabber_attr_reset(grabber, "FlipHorizontal", 0), 1);
    EXPECT_EQ(vy_grabber_attr_get(grabber, "FlipHorizontal", &percent), 1);
    EXPECT_FLOAT_EQ(percent, 100.0f);
    pin->Release();
    control->Release();

    auto *decoder = device_interface<IAMAnalogVideoDecoder>(grabber, IID_IAMAnalogVideoDecoder);
    ASSERT_NE(decoder, nullptr);
    // AnalogFormat takes a table index, not a percentage: index 5 sets 0x80 and reads back as 5.
    EXPECT_EQ(vy_grabber_attr_set(grabber, "AnalogFormat", 5), 1);
    decoder->get_TVFormat(&value);
    EXPECT_EQ(value, 0x80);
    EXPECT_EQ(vy_grabber_attr_get(grabber, "AnalogFormat", &percent), 1);
    EXPECT_FLOAT_EQ(percent, 5.0f);
    // Indexes 19 and -1 are refused.
    EXPECT_EQ(vy_grabber_attr_set(grabber, "AnalogFormat", 19), 0);
    EXPECT_EQ(vy_grabber_attr_set(grabber, "AnalogFormat", -1), 0);
    // With a format outside the table, reading fails and reset fails as well.
    decoder->put_TVFormat(0x40); // PAL G is not in the table
    EXPECT_EQ(vy_grabber_attr_get(grabber, "AnalogFormat", &percent), 0);
    EXPECT_EQ(vy_grabber_attr_reset(grabber, "AnalogFormat", 0), 0);
    decoder->Release();
    amp->Release();
    camera->Release();
    vy_grabber_destroy(grabber);
}

} // namespace
