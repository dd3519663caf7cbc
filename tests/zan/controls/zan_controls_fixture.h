// Shared by the extra controls' tests: an open toolkit with the extra controls, the controls'
// records, and pixels read back from a window.
#pragma once

#include "tests/zan/win/zan_win_fixture.h"
#include "gv/gv.h"
#include "zan/controls/zan_controls.h"
#include "zan/controls/zan_ctl_class.h"
#include "zan/controls/zan_val.h"

#include <array>
#include <initializer_list>

class ZanControlsFixture : public ZanWinTest {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// Handles the waiting messages for a while, so that windows are painted and sized.
void zan_test_settle(int ms = 200);
// The pixel of the element's window at (x, y) counted from the bottom-left corner of its client
// area, as the drawing library counts; GV_COLOR_QUERY where the window is not visible.
GvColor zan_test_window_pixel(ZanElement *element, int x, int y);
