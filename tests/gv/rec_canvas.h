// A test fixture: one recording canvas, active, with an empty log.
#pragma once

#include <gtest/gtest.h>

#include "tests/gv/recording_driver.h"

inline GvCanvasHandle rec_canvas_make(const RecConfig &config)
{
    return gv_canvas_create(rec_driver_get(), (void *)&config);
}

struct RecCanvas : ::testing::Test {
    RecConfig config;
    GvCanvasHandle canvas = nullptr;
    GvCanvasRec *rec = nullptr;
    // Tests that need another configuration change config and call open again.
    void open()
    {
        if (canvas)
            gv_canvas_kill(canvas);
        canvas = rec_canvas_make(config);
        ASSERT_NE(canvas, nullptr);
        gv_canvas_activate(canvas);
        rec = canvas->rec;
        rec_log_clear();
    }
    void SetUp() override { open(); }
    void TearDown() override { gv_canvas_kill(canvas); }
};
