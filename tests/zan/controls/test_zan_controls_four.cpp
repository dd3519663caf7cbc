// A screenshot of a dialog with a split box, tabs, a gauge and a dial in a row, and below them
// one more of each, inactive; kept as an artifact of the run (zan_controls_four.bmp in this
// test's build directory; a PNG is made from it). The picture is read back: each control must
// show, at its place in the dialog, what it drew, and the gauge its bar in its colours.
#include "tests/zan/controls/zan_controls_fixture.h"

#include "zan/controls/zan_ctl_draw.h"
#include "zan/controls/zan_dial.h"
#include "zan/controls/zan_gauge.h"
#include "zan/controls/zan_split.h"
#include "zan/controls/zan_tabs.h"

#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

ZanElement *page(const char *title, const char *text) {
    ZanElement *label = zan_label_new(text);
    ZanElement *box = zan_vbox_new(label, nullptr);
    zan_attr_list_set(box, "MARGIN=4x4");
    zan_attr_set(box, "TABTITLE", title);
    return box;
}

struct Row {
    ZanElement *sbox, *tabs, *gauge, *dial, *box;
};

// One of each control; the inactive row shows the other forms.
Row row(bool active) {
    Row r;
    ZanElement *split_child = zan_label_new(active ? "Drag the bar" : "Inactive box");
    r.sbox = zan_sbox_new(split_child);
    ZanElement *off = page("Off", "An inactive page");
    zan_attr_set(off, "ACTIVE", "NO");
    r.tabs = zan_tabs_new_list(page("First", "The first page"), page("Second", "The second page"),
                               off, nullptr);
    r.gauge = zan_gauge_new();
    r.dial = zan_dial_new(active ? "HORIZONTAL" : "CIRCULAR");
    zan_attr_set(r.gauge, "VALUE", active ? "0.45" : "0.7");
    if (!active) {
        zan_attr_list_set(r.tabs, "TABTYPE=LEFT");
        zan_attr_set(r.gauge, "DASHED", "YES");
        zan_attr_set(r.dial, "RASTERSIZE", "48x48");
        for (ZanElement *control : {r.sbox, r.tabs, r.gauge, r.dial})
            zan_attr_set(control, "ACTIVE", "NO");
    }
    r.box = zan_hbox_new(r.sbox, r.tabs, zan_vbox_new(r.gauge, r.dial, nullptr), nullptr);
    zan_attr_list_set(r.box, "GAP=10,ALIGNMENT=ACENTER");
    return r;
}

// The 24-bit bottom-up picture zan_test_screenshot writes, read back.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> bgr;
    bool read(const std::string &path) {
        FILE *file = fopen(path.c_str(), "rb");
        if (!file) return false;
        BITMAPFILEHEADER head;
        BITMAPINFOHEADER info;
        bool ok = fread(&head, sizeof head, 1, file) == 1 && fread(&info, sizeof info, 1, file) == 1 &&
                  info.biBitCount == 24 && info.biHeight > 0;
        if (ok) {
            width = info.biWidth;
            height = info.biHeight;
            bgr.resize(row() * height);
            ok = fseek(file, head.bfOffBits, SEEK_SET) == 0 &&
                 fread(bgr.data(), bgr.size(), 1, file) == 1;
        }
        fclose(file);
        return ok;
    }
    size_t row() const { return ((size_t)width * 3 + 3) / 4 * 4; }
    // (x, y) from the top-left corner of the picture.
    COLORREF at(int x, int y) const {
        const unsigned char *p = &bgr[(size_t)(height - 1 - y) * row() + (size_t)x * 3];
        return RGB(p[2], p[1], p[0]);
    }
};

// The window's screenshot, written in this test's build directory and read back.
bool captured(HWND window, const char *file, RECT *r, Picture *picture) {
    const char *build = getenv("STELVO_BUILD_DIR");
    std::string path = std::string(build ? build : ".") + "/tests/zan/controls/" + file;
    return GetWindowRect(window, r) && zan_test_screenshot(path, window).width > 0 &&
           picture->read(path);
}

// The element's window on the screen.
RECT screen_rect(ZanElement *element) {
    RECT r;
    GetWindowRect(static_cast<HWND>(zan_element_handle_get(element)), &r);
    return r;
}

// The pixels of the control's window in the picture (taken of the screen rectangle at
// origin) that differ from its off-screen buffer, which it copies to the window whole, within
// width x height from the window's top-left corner.
int differences_from_buffer(const Picture &picture, POINT origin, ZanElement *element,
                            GvCanvasHandle buffer, int width, int height) {
    GvCanvasHandle kept = gv_canvas_active_get();
    gv_canvas_activate(buffer);
    HDC dc = static_cast<HDC>(gv_attrext_get("HDC"));
    POINT at = {0, 0};
    ClientToScreen(static_cast<HWND>(zan_element_handle_get(element)), &at);
    int differing = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            differing += picture.at(at.x - origin.x + x, at.y - origin.y + y) != GetPixel(dc, x, y);
    if (kept) gv_canvas_activate(kept);
    return differing;
}

bool overlap(const RECT &a, const RECT &b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

TEST_F(ZanControlsFixture, DialogWithTheFourControlsIsCaptured) {
    Row rows[2] = {row(true), row(false)};
    ZanElement *box = zan_vbox_new(rows[0].box, rows[1].box, nullptr);
    zan_attr_list_set(box, "MARGIN=8x8,GAP=10");
    ZanElement *dialog = zan_dialog_new(box);
    zan_attr_list_set(dialog, "TITLE=\"Split box, tabs, gauge and dial\",BGCOLOR=\"192 192 192\"");
    ASSERT_EQ(zan_dialog_show_at(dialog, 20, 20), 0);
    SetFocus(nullptr);
    zan_test_settle(400);

    HWND dialog_window = static_cast<HWND>(zan_element_handle_get(dialog));
    RECT r;
    Picture picture;
    ASSERT_TRUE(captured(dialog_window, "zan_controls_four.bmp", &r, &picture));
    POINT origin = {r.left, r.top};

    RECT client;
    GetClientRect(dialog_window, &client);
    MapWindowPoints(dialog_window, nullptr, reinterpret_cast<POINT *>(&client), 2);
    for (const Row &row : rows) {
        // Laid out side by side within the dialog, none over another.
        ZanElement *controls[] = {row.sbox, row.tabs, row.gauge, row.dial};
        for (int i = 0; i < 4; i++) {
            RECT a = screen_rect(controls[i]), inside;
            EXPECT_TRUE(IntersectRect(&inside, &a, &client) && EqualRect(&inside, &a)) << i;
            for (int j = i + 1; j < 4; j++) EXPECT_FALSE(overlap(a, screen_rect(controls[j])));
        }
        // What the drawn controls show is what they drew, where they are.
        auto *gauge = zan_ctl_record_get<ZanGaugeData>(row.gauge, "GAUGE_DATA");
        auto *dial = zan_ctl_record_get<ZanDialData>(row.dial, "DIAL_DATA");
        auto *tabs = zan_ctl_record_get<ZanTabsData>(row.tabs, "TABS_DATA");
        ASSERT_TRUE(gauge && gauge->buffer_canvas && dial && dial->buffer_canvas && tabs &&
                    tabs->buffer_canvas);
        EXPECT_EQ(differences_from_buffer(picture, origin, row.gauge, gauge->buffer_canvas,
                                          gauge->width, gauge->height), 0);
        EXPECT_EQ(differences_from_buffer(picture, origin, row.dial, dial->buffer_canvas,
                                          dial->width, dial->height), 0);
        // The tabs' band only: the pages' own windows cover the rest.
        bool left = tabs->type == ZAN_TABS_LEFT;
        EXPECT_EQ(differences_from_buffer(picture, origin, row.tabs, tabs->buffer_canvas,
                                          left ? tabs->band : tabs->width,
                                          left ? tabs->height : tabs->band), 0);
        // The split box's bar keeps its own colour inside its border.
        auto *sbox = zan_ctl_record_get<ZanSboxData>(row.sbox, "sbox_internal_data");
        ASSERT_TRUE(sbox);
        RECT b = screen_rect(sbox->bar);
        EXPECT_EQ(picture.at((b.left + b.right) / 2 - origin.x, (b.top + b.bottom) / 2 - origin.y),
                  RGB(200, 200, 200));
    }

    // The active gauge at 0.45: the bar in its colour from the left of the inner area, the
    // dialog's colour past its end (away from the centred text); the sunken frame's edges in
    // the shades of that colour.
    ZanGaugeData *gauge = zan_ctl_record_get<ZanGaugeData>(rows[0].gauge, "GAUGE_DATA");
    RECT g = screen_rect(rows[0].gauge);
    int w = gauge->width, h = gauge->height, d = gauge->margin + 2, s = w - 2 * d;
    auto gauge_at = [&](int x, int y_up) {
        return picture.at(g.left - origin.x + x, g.top - origin.y + (h - 1 - y_up));
    };
    GvColor light, mid, dark;
    zan_ctl_colors_3d(gv_color_encode(192, 192, 192), &light, &mid, &dark);
    auto colorref = [](GvColor c) {
        unsigned char red, green, blue;
        gv_color_decode(c, &red, &green, &blue);
        return RGB(red, green, blue);
    };
    for (int tenths : {1, 3}) EXPECT_EQ(gauge_at(d + s * tenths / 10, h / 2), RGB(64, 96, 192));
    for (int tenths : {7, 9}) EXPECT_EQ(gauge_at(d + s * tenths / 10, h / 2), RGB(192, 192, 192));
    EXPECT_EQ(gauge_at(w / 2, 0), colorref(light));
    EXPECT_EQ(gauge_at(0, h / 2), colorref(mid));
    EXPECT_EQ(gauge_at(1, h / 2), colorref(dark));
}
