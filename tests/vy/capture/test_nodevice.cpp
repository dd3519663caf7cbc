// Capture with no video input device: the virtual camera is unregistered for this program
// and registered again when it ends.
#include "tests/support/wine_gtest.h"

#include "tests/vy/capture/capture_fixture.h"
#include "vy/capture/vy_device.h"

namespace {

TEST(CaptureNoDevice, CreationGivesNoCaptureObject) {
    CoInitialize(nullptr);
    ASSERT_TRUE(camera_register(false));
    // The application tells "No Capture Device available!" on this null.
    EXPECT_EQ(vy_grabber_create(), nullptr);
    EXPECT_EQ(vy_device_count(), 0);
    EXPECT_EQ(vy_device_name(0), nullptr);
    EXPECT_EQ(vy_device_filter(0), nullptr);
    bool registered = camera_register(true);
    ASSERT_TRUE(registered);
    EXPECT_EQ(vy_device_rescan(), 1);
    VyGrabber *grabber = vy_grabber_create();
    EXPECT_NE(grabber, nullptr);
    vy_grabber_destroy(grabber);
}

} // namespace
