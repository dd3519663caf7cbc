// The sample callback object and frame fetch across threads, the frame size taken from the
// connected media type, and the attribute names and range conversions: no device needed.
#include "tests/support/wine_gtest.h"

#include <climits>
#include <cstring>
#include <algorithm>
#include <functional>
#include <vector>

#include "vy/capture/vy_grabber_attr.h"
#include "vy/capture/vy_grabber_record.h"
#include "vy/process/vy_simd.h"

namespace {

// A media sample of a given buffer size; the rest of the interface is never called.
class FakeSample final : public IMediaSample {
  public:
    FakeSample(std::vector<unsigned char> bytes, LONG size) : bytes(std::move(bytes)), size(size) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetPointer(BYTE **out) override {
        *out = bytes.data();
        return S_OK;
    }
    LONG STDMETHODCALLTYPE GetSize() override { return size; }
    HRESULT STDMETHODCALLTYPE GetTime(REFERENCE_TIME *, REFERENCE_TIME *) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetTime(REFERENCE_TIME *, REFERENCE_TIME *) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE IsSyncPoint() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetSyncPoint(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsPreroll() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE SetPreroll(BOOL) override { return E_NOTIMPL; }
    LONG STDMETHODCALLTYPE GetActualDataLength() override { return size; }
    HRESULT STDMETHODCALLTYPE SetActualDataLength(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMediaType(AM_MEDIA_TYPE **) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE SetMediaType(AM_MEDIA_TYPE *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsDiscontinuity() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE SetDiscontinuity(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMediaTime(LONGLONG *, LONGLONG *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMediaTime(LONGLONG *, LONGLONG *) override { return E_NOTIMPL; }

  private:
    std::vector<unsigned char> bytes;
    LONG size;
};

// A sample of a 2 x 2 frame whose pixel i is stored blue 10 + i, green 20 + i, red 30 + i.
FakeSample frame_sample(int offset = 0, LONG extra = 0) {
    std::vector<unsigned char> bytes(12 + extra);
    for (int i = 0; i < 4; i++) {
        bytes[3 * i] = 10 + i + offset;
        bytes[3 * i + 1] = 20 + i + offset;
        bytes[3 * i + 2] = 30 + i + offset;
    }
    return FakeSample(bytes, LONG(bytes.size()));
}

// A second thread standing in for the streaming thread (a Win32 thread: Wine code cannot
// run on threads it did not make).
class Streaming {
  public:
    explicit Streaming(std::function<void()> body) : body(std::move(body)) {
        thread = CreateThread(nullptr, 0, run, this, 0, nullptr);
    }
    ~Streaming() { join(); }
    void join() {
        if (!thread) return;
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        thread = nullptr;
    }

  private:
    static DWORD WINAPI run(void *self) {
        static_cast<Streaming *>(self)->body();
        return 0;
    }
    std::function<void()> body;
    HANDLE thread;
};

DWORD elapsed_ms(DWORD since) {
    return GetTickCount() - since;
}

// A wait long enough for a thread of a fully loaded machine: the fetches that should end
// early end long before it, and on an idle machine at once.
constexpr int LONG_MS = 60000;

class Sink : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(vy_grabber_sink_resize(&sink, 2, 2), 1); }
    int fetch(int timeout_ms, VyColorMode mode = VY_RGB | VY_PACKED) {
        return vy_grabber_sink_fetch(&sink, out.data(), out.size(), mode, timeout_ms);
    }
    VyGrabberSink sink;
    std::vector<unsigned char> out = std::vector<unsigned char>(12, 0xEE);
};

// The first fetch too: no frame has come.
TEST_F(Sink, FetchesWithoutAFrameWaitTheirTimeOut) {
    for (int round = 0; round < 2; round++) {
        DWORD start = GetTickCount();
        EXPECT_EQ(fetch(150), 0);
        EXPECT_GE(elapsed_ms(start), 120u);
    }
    EXPECT_EQ(out, std::vector<unsigned char>(12, 0xEE));
}

TEST_F(Sink, TimeOutZeroTakesOnlyAFrameThatIsThere) {
    EXPECT_EQ(fetch(0), 0);
    FakeSample sample = frame_sample();
    sink.SampleCB(0, &sample);
    EXPECT_EQ(fetch(0), 1);
    EXPECT_EQ(fetch(0), 0);
}

TEST_F(Sink, SampleDuringWaitWakesTheFetchAtOnce) {
    FakeSample sample = frame_sample();
    DWORD start = GetTickCount();
    Streaming streaming([&] {
        Sleep(100);
        sink.SampleCB(0, &sample);
    });
    EXPECT_EQ(fetch(LONG_MS), 1);
    EXPECT_LT(elapsed_ms(start), DWORD(LONG_MS / 2));
    streaming.join();
}

// The event left set by a frame already taken (here by a fetch without waiting; on the
// streaming thread's timing, by the fetch before) does not end the next fetch's wait with
// no frame: it waits on for the next sample.
TEST_F(Sink, FrameTakenBeforeTheWaitDoesNotEndIt) {
    FakeSample first = frame_sample(0), second = frame_sample(100);
    sink.SampleCB(0, &first);
    ASSERT_EQ(fetch(0), 1);
    Streaming streaming([&] {
        Sleep(100);
        sink.SampleCB(0, &second);
    });
    EXPECT_EQ(fetch(LONG_MS), 1);
    EXPECT_EQ(out[0], 130); // red of pixel 0 of the second sample
    streaming.join();
}

TEST_F(Sink, TwoSamplesGiveTheNewestFrameAndOneEvent) {
    FakeSample first = frame_sample(0), second = frame_sample(100);
    sink.SampleCB(0, &first);
    sink.SampleCB(0, &second);
    EXPECT_EQ(fetch(1000), 1);
    EXPECT_EQ(out[0], 130); // red of pixel 0 of the second sample
    DWORD start = GetTickCount();
    EXPECT_EQ(fetch(150), 0);
    EXPECT_GE(elapsed_ms(start), 120u);
}

// Without waiting, a frame being copied is no frame now and stays marked; a fetch with a
// time-out waits for the copy.
TEST_F(Sink, BusyLockGivesNoFrameWithoutWaitingAndTheFrameAfterTheCopy) {
    FakeSample sample = frame_sample();
    sink.SampleCB(0, &sample);
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Streaming streaming([&] {
        EnterCriticalSection(&sink.lock);
        SetEvent(held);
        WaitForSingleObject(release, INFINITE);
        LeaveCriticalSection(&sink.lock);
    });
    WaitForSingleObject(held, INFINITE);
    EXPECT_EQ(fetch(0), 0);
    EXPECT_EQ(sink.new_frame, 1);
    Streaming releaser([&] {
        Sleep(100);
        SetEvent(release);
    });
    EXPECT_EQ(fetch(LONG_MS), 1);
    EXPECT_EQ(out[0], 30);
    streaming.join();
    releaser.join();
    CloseHandle(held);
    CloseHandle(release);
}

TEST_F(Sink, SampleThatDoesNotFitIsDroppedAndSignalsNothing) {
    FakeSample larger = frame_sample(0, 1);
    sink.SampleCB(0, &larger);
    DWORD start = GetTickCount();
    EXPECT_EQ(fetch(150), 0);
    EXPECT_GE(elapsed_ms(start), 120u);
    FakeSample exact = frame_sample();
    sink.SampleCB(0, &exact);
    EXPECT_EQ(fetch(1000), 1);
}

TEST(SinkBuffer, SampleBeforeAnyBufferIsIgnoredAndTheBufferOnlyGrows) {
    VyGrabberSink sink;
    FakeSample sample = frame_sample();
    EXPECT_EQ(sink.SampleCB(0, &sample), S_OK);
    EXPECT_EQ(sink.new_frame, 0);
    ASSERT_EQ(vy_grabber_sink_resize(&sink, 4, 4), 1);
    unsigned char *large = sink.buffer;
    ASSERT_EQ(vy_grabber_sink_resize(&sink, 2, 2), 1);
    EXPECT_EQ(sink.buffer, large);
    EXPECT_EQ(sink.buffer_size, 48u);
    EXPECT_EQ(sink.width, 2);
    // A frame marked new stays so when the size stays, and is no frame of another size.
    std::vector<unsigned char> out(48);
    sink.SampleCB(0, &sample);
    ASSERT_EQ(vy_grabber_sink_resize(&sink, 2, 2), 1);
    EXPECT_EQ(sink.new_frame, 1);
    ASSERT_EQ(vy_grabber_sink_resize(&sink, 4, 2), 1);
    EXPECT_EQ(vy_grabber_sink_fetch(&sink, out.data(), out.size(), VY_RGB | VY_PACKED, 0), 0);
}

TEST(SinkBuffer, FrameLargerThanTheCallersBufferIsRefusedAndKept) {
    VyGrabberSink sink;
    ASSERT_EQ(vy_grabber_sink_resize(&sink, 2, 2), 1);
    // The size changes to 4 x 2 (the Format dialog, say) and a frame of it arrives.
    ASSERT_EQ(vy_grabber_sink_resize(&sink, 4, 2), 1);
    FakeSample sample(std::vector<unsigned char>(24, 7), 24);
    sink.SampleCB(0, &sample);
    std::vector<unsigned char> out(24 + 4, 0xEE);
    struct Case {
        VyColorMode mode;
        size_t room; // what the caller's buffer holds
        int fetched;
    } cases[] = {
        {VY_RGB | VY_PACKED, 12, 0},
        {VY_RGB, 23, 0},
        {VY_GRAY, 7, 0},
        {VY_GRAY, 8, 1},
        {VY_RGB, 24, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.room);
        out.assign(out.size(), 0xEE);
        sink.new_frame = 1;
        EXPECT_EQ(vy_grabber_sink_fetch(&sink, out.data(), c.room, c.mode, 0), c.fetched);
        EXPECT_EQ(sink.new_frame, c.fetched ? 0 : 1); // a refused frame stays for the next fetch
        for (size_t i = c.room; i < out.size(); i++) EXPECT_EQ(out[i], 0xEE) << i;
    }
    // Waiting would not make it fit: a fetch with a time-out is refused at once too.
    sink.new_frame = 1;
    DWORD start = GetTickCount();
    EXPECT_EQ(vy_grabber_sink_fetch(&sink, out.data(), 12, VY_RGB | VY_PACKED, LONG_MS), 0);
    EXPECT_LT(elapsed_ms(start), DWORD(LONG_MS / 2));
    EXPECT_EQ(sink.new_frame, 1);
    EXPECT_EQ(vy_grabber_frame_size(4, 2, VY_RGB | VY_PACKED), 24u);
    EXPECT_EQ(vy_grabber_frame_size(4, 2, VY_CMYK), 8u);
}

TEST(SinkBuffer, PaddedLinesAreCopiedByTheirStride) {
    VyGrabberSink sink;
    ASSERT_EQ(vy_grabber_sink_resize(&sink, 3, 2), 1);
    // 9 bytes of pixels a line, padded to 12; pixel (x, y) is blue 10y + x, green 100, red 200.
    std::vector<unsigned char> bytes(24, 0x55);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++) {
            unsigned char *p = &bytes[12 * y + 3 * x];
            p[0] = 10 * y + x;
            p[1] = 100;
            p[2] = 200;
        }
    struct Case {
        LONG size;
        std::vector<unsigned char> blue; // empty: dropped
    } cases[] = {
        {24, {0, 1, 2, 10, 11, 12}},
        {18, {0, 1, 2, 0x55, 10, 11}}, // a sample without padding is taken as it is
        {23, {}},
        {25, {}},
        {19, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        FakeSample sample(bytes, c.size);
        sink.new_frame = 0;
        sink.SampleCB(0, &sample);
        std::vector<unsigned char> planes(18, 0xEE);
        int fetched = vy_grabber_sink_fetch(&sink, planes.data(), planes.size(), VY_RGB, 0);
        EXPECT_EQ(fetched, c.blue.empty() ? 0 : 1);
        if (fetched) {
            EXPECT_EQ(std::vector<unsigned char>(planes.begin() + 12, planes.end()), c.blue);
        }
    }
}

TEST(SinkBuffer, DestructionWaitsForTheCallbackBeforeClosingTheEvent) {
    auto *sink = new VyGrabberSink;
    HANDLE event = sink->frame_event;
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD waited = 0;
    // A callback inside the lock, still to set the event when the sink is being deleted.
    Streaming streaming([&] {
        EnterCriticalSection(&sink->lock);
        SetEvent(held);
        Sleep(200);
        waited = WaitForSingleObject(event, 0);
        LeaveCriticalSection(&sink->lock);
    });
    WaitForSingleObject(held, INFINITE);
    delete sink;
    streaming.join();
    EXPECT_NE(waited, WAIT_FAILED);
    CloseHandle(held);
}

TEST_F(Sink, ConvertsByColourModeWithoutFlippingLines) {
    struct Case {
        VyColorMode mode;
        std::vector<unsigned char> expected;
    } cases[] = {
        {VY_RGB | VY_PACKED, {30, 20, 10, 31, 21, 11, 32, 22, 12, 33, 23, 13}},
        {VY_RGB | VY_PACKED | VY_TOPDOWN | VY_ALPHA,
         {30, 20, 10, 31, 21, 11, 32, 22, 12, 33, 23, 13}},
        {VY_RGB, {30, 31, 32, 33, 20, 21, 22, 23, 10, 11, 12, 13}},
        // Grey is the luminance (299 R + 587 G + 114 B) / 1000.
        {VY_GRAY, {21, 22, 23, 24, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {VY_CMYK | VY_PACKED, {21, 22, 23, 24, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const Case &c : cases) {
        out.assign(12, 0xEE);
        FakeSample sample = frame_sample();
        sink.SampleCB(0, &sample);
        ASSERT_EQ(fetch(0, c.mode), 1) << "mode " << c.mode;
        EXPECT_EQ(out, c.expected) << "mode " << c.mode;
    }
}

// Frames wide enough for the vector steps and their tails, on every instruction set, give
// each pixel's bytes in the mode's order; the callback's next frame goes to the other buffer.
TEST(SinkBuffer, WideFramesConvertAlikeOnEveryInstructionSet) {
    const int width = 37, height = 3; // 111 pixels: 6 blocks of 16, 27 steps of 4, and tails
    const size_t n = size_t(width) * height;
    for (VySimd level : {VY_SIMD_SSE2, VY_SIMD_AVX512}) {
        SCOPED_TRACE(level);
        vy_simd_limit(level);
        VyGrabberSink sink;
        ASSERT_EQ(vy_grabber_sink_resize(&sink, width, height), 1);
        for (int round = 0; round < 2; round++) {
            std::vector<unsigned char> bytes(3 * n);
            for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (unsigned char)(i * 7 + round);
            FakeSample sample(bytes, LONG(bytes.size()));
            std::vector<unsigned char> packed(3 * n + 4, 0xEE), planes(3 * n + 4, 0xEE);
            sink.SampleCB(0, &sample);
            ASSERT_EQ(vy_grabber_sink_fetch(&sink, packed.data(), 3 * n, VY_RGB | VY_PACKED, 0), 1);
            sink.SampleCB(0, &sample);
            ASSERT_EQ(vy_grabber_sink_fetch(&sink, planes.data(), 3 * n, VY_RGB, 0), 1);
            for (size_t i = 0; i < n; i++) {
                for (int c = 0; c < 3; c++) {
                    ASSERT_EQ(packed[3 * i + c], bytes[3 * i + 2 - c]) << "pixel " << i;
                    ASSERT_EQ(planes[c * n + i], bytes[3 * i + 2 - c]) << "pixel " << i;
                }
            }
            for (size_t i = 3 * n; i < packed.size(); i++) {
                EXPECT_EQ(packed[i], 0xEE);
                EXPECT_EQ(planes[i], 0xEE);
            }
        }
    }
    vy_simd_limit(VY_SIMD_AVX512);
}

// A Sample Grabber that reports a made-up connected media type.
class FakeGrabber final : public ISampleGrabber {
  public:
    AM_MEDIA_TYPE type = {};
    VIDEOINFOHEADER info = {};
    HRESULT connected = S_OK;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE SetOneShot(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetMediaType(const AM_MEDIA_TYPE *) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetConnectedMediaType(AM_MEDIA_TYPE *out) override {
        if (FAILED(connected)) return connected;
        *out = type;
        if (type.cbFormat) {
            out->pbFormat = static_cast<BYTE *>(CoTaskMemAlloc(type.cbFormat));
            memcpy(out->pbFormat, &info, type.cbFormat);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetBufferSamples(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetCurrentBuffer(LONG *, LONG *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCurrentSample(IMediaSample **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetCallback(ISampleGrabberCB *, LONG) override { return S_OK; }
};

TEST(GrabberSize, ConnectedTypeGivesASafeFrameSize) {
    struct Case {
        LONG width, height;
        DWORD compression;
        const GUID *format;
        ULONG block;
        int expect_width, expect_height;
    } cases[] = {
        {640, 480, BI_RGB, &FORMAT_VideoInfo, 88, 640, 480},
        {640, -480, BI_RGB, &FORMAT_VideoInfo, 88, 640, 480}, // top-down RGB
        {640, -480, MAKEFOURCC('Y', 'U', 'Y', '2'), &FORMAT_VideoInfo, 88, 0, 0},
        {640, INT_MIN, BI_RGB, &FORMAT_VideoInfo, 88, 0, 0},
        {0, 480, BI_RGB, &FORMAT_VideoInfo, 88, 0, 0},
        {-640, 480, BI_RGB, &FORMAT_VideoInfo, 88, 0, 0},
        {640, 0, BI_RGB, &FORMAT_VideoInfo, 88, 0, 0},
        {65536, 65536, BI_RGB, &FORMAT_VideoInfo, 88, 0, 0}, // buffer would wrap
        {30000, 30000, BI_RGB, &FORMAT_VideoInfo, 88, 0, 0}, // beyond the toolkit's sizes
        {640, 480, BI_RGB, &FORMAT_VideoInfo, 87, 0, 0},
        {640, 480, BI_RGB, &FORMAT_None, 88, 0, 0},
    };
    for (const Case &c : cases) {
        FakeGrabber fake;
        fake.type.majortype = MEDIATYPE_Video;
        fake.type.formattype = *c.format;
        fake.type.cbFormat = c.block;
        fake.info.bmiHeader.biWidth = c.width;
        fake.info.bmiHeader.biHeight = c.height;
        fake.info.bmiHeader.biCompression = c.compression;
        VyGrabber grabber = {};
        grabber.sample_grabber = &fake;
        int width = -1, height = -1;
        vy_grabber_size_get(&grabber, &width, &height);
        EXPECT_EQ(width, c.expect_width) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.expect_height) << c.width << "x" << c.height;
    }
    FakeGrabber unconnected;
    unconnected.connected = VFW_E_NOT_CONNECTED;
    VyGrabber grabber = {};
    grabber.sample_grabber = &unconnected;
    int width = -1, height = -1;
    vy_grabber_size_get(&grabber, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST(AttrNames, LookupByHashSlotAndName) {
    const char *names[] = {"VideoBrightness",  "VideoContrast",     "VideoHue",
                           "VideoSaturation",  "VideoSharpness",    "VideoGamma",
                           "VideoColorEnable", "VideoWhiteBalance", "VideoBacklightCompensation",
                           "VideoGain",        "CameraPanAngle",    "CameraTiltAngle",
                           "CameraRollAngle",  "CameraLensZoom",    "CameraExposure",
                           "CameraIris",       "CameraFocus",       "FlipHorizontal",
                           "FlipVertical",     "AnalogFormat"};
    int ids[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 21, 22, 23, 24, 25, 26, 41, 42, 60};
    std::vector<int> slots;
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(vy_grabber_attr_id(names[i]), ids[i]) << names[i];
        slots.push_back(vy_grabber_name_hash(names[i], VY_ATTR_SLOTS));
    }
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(std::unique(slots.begin(), slots.end()), slots.end());
    // A text in the slot of another name is not that attribute.
    EXPECT_EQ(vy_grabber_name_hash("videobrightness", 101), 84);
    EXPECT_EQ(vy_grabber_name_hash("CameraExposure", 101), 84);
    EXPECT_EQ(vy_grabber_attr_id("videobrightness"), -1);
    EXPECT_EQ(vy_grabber_name_hash("VIDEOBRIGHTNESS", 101), 93);
    EXPECT_EQ(vy_grabber_attr_id("VIDEOBRIGHTNESS"), -1);
    EXPECT_EQ(vy_grabber_attr_id(nullptr), -1);
}

TEST(AttrRange, PercentagesAndDeviceValues) {
    struct Case {
        int min, max, step;
        float percent;
        int value;
    } cases[] = {
        {0, 255, 1, 50, 127},  {0, 255, 10, 50, 130}, {-10, 10, 1, 0, -10},
        {-10, 10, 1, 100, 10}, {0, 255, 0, 50, 127}, // no step: taken as 1
        {50, 50, 0, 30, 50},   {10, 100, 10, 0, 10},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vy_percent_to_range(c.min, c.max, c.step, c.percent), c.value)
            << c.min << ".." << c.max << " step " << c.step << " at " << c.percent;
    EXPECT_NEAR(vy_range_to_percent(0, 255, 64), 25.1f, 0.01f);
    EXPECT_FLOAT_EQ(vy_range_to_percent(-10, 10, 10), 100.0f);
    EXPECT_FLOAT_EQ(vy_range_to_percent(50, 50, 50), 0.0f); // an empty range divides by nothing
}

} // namespace
