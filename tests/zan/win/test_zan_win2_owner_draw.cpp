// Owner-drawn image buttons and labels: where the image lands in each state, its greyed look,
// edges, titles, and the same through the dialog's draw requests on a shown dialog (with a
// screenshot kept as zan_win2_owner_draw.bmp in this test's build directory).
#include "tests/zan/win/zan_win_fixture.h"

#include "zan/win/zan_win_owner_draw.h"
#include "zan/zan_dict.h"

#include <algorithm>
#include <stdlib.h>
#include <string.h>
#include <string>

// Colours in the 0xRRGGBB form that ZanTestSurface::at returns. The background matches the BGCOLOR
// the button gets in SetUp, and the shade is each of its channels halved (200 100 50 to 100 50
// 25), the colour the tests expect for greyed pixels. A fresh surface is filled with the untouched
// colour so that pixels nothing drew on can be told apart.
static const DWORD zan_test_green = 0x00FF00, zan_test_blue = 0x0000FF, zan_test_magenta = 0xFF00FF,
                   zan_test_background = 0xC86432, // 200 100 50
    zan_test_shade = 0x643219,                     // 100 50 25
    zan_test_untouched = 0x123456;

// 8 x 6 pixels of colour 1, a green mark at (2, 2) and the transparent entry 0 at (5, 3).
static ZanElement *zan_test_image(const char *name, const char *colour) {
    unsigned char pixels[8 * 6];
    memset(pixels, 1, sizeof pixels);
    // Pixels are stored row by row at y * 8 + x, so index 18 is (2, 2) and index 29 is (5, 3).
    pixels[2 * 8 + 2] = 2;
    pixels[3 * 8 + 5] = 0;
    ZanElement *image = zan_test_named(name, zan_image_new(8, 6, pixels));
    // Palette entries are attributes named by their index. Entry 0 is set to BGCOLOR, which is why
    // the tests find the button's or label's own background at (5, 3) of the image.
    zan_attr_set(image, "0", "BGCOLOR");
    zan_attr_set(image, "1", colour);
    zan_attr_set(image, "2", "0 255 0");
    return image;
}

// A 32-bit top-down drawing surface filled with an untouched colour.
class ZanTestSurface {
  public:
    // Passing the height negated asks for a top-down DIB, so bits_[y * width + x] is row y counted
    // from the top, the order at(), find() and extent() read in. The bitmap is selected into a
    // memory DC that the drawing code writes through, and the DC's previous object is kept for the
    // destructor.
    ZanTestSurface(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info = zan_test_dib_info(width, -height, 32);
        void *bits = nullptr;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<DWORD *>(bits);
        dc = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc, bitmap_);
        for (int i = 0; i < width * height; i++) bits_[i] = zan_test_untouched;
    }
    ~ZanTestSurface() {
        // The previous object goes back into the DC before the DC and the bitmap are deleted,
        // because GDI will not delete a bitmap that is still selected.
        SelectObject(dc, old_);
        DeleteDC(dc);
        DeleteObject(bitmap_);
    }
    DWORD at(int x, int y) const {
        // GdiFlush makes any batched GDI drawing reach the bits before they are read. The mask
        // drops the top byte so that only red, green and blue are compared.
        GdiFlush();
        return bits_[y * width_ + x] & 0xFFFFFF;
    }
    // The first pixel of the colour, rows from the top; (-1, -1) when there is none.
    POINT find(DWORD colour) const {
        for (int y = 0; y < height_; y++)
            for (int x = 0; x < width_; x++)
                if (at(x, y) == colour) return {x, y};
        return {-1, -1};
    }
    // The smallest rectangle holding every pixel of the colour at least inset pixels from the
    // sides; empty when there is none.
    RECT extent(DWORD colour, int inset = 0) const {
        // The rectangle starts inverted so that the first match sets all four sides. Right and
        // bottom are exclusive (x + 1). With no match, left stays above right, which callers test
        // with left < right.
        RECT r = {width_, height_, -1, -1};
        for (int y = inset; y < height_ - inset; y++)
            for (int x = inset; x < width_ - inset; x++)
                if (at(x, y) == colour) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
    HDC dc;

  private:
    int width_, height_;
    HBITMAP bitmap_;
    DWORD *bits_;
    HGDIOBJ old_;
};

// Builds a button draw request that covers the whole surface from (0, 0); the fields not set here,
// such as the window and item id, stay zero.
static DRAWITEMSTRUCT zan_test_item(HDC dc, int width, int height, UINT action, UINT state) {
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_BUTTON;
    item.itemAction = action;
    item.itemState = state;
    item.hDC = dc;
    item.rcItem = {0, 0, width, height};
    return item;
}

// A system colour as the surface holds it, 0xRRGGBB.
static DWORD zan_test_syscolor(int index) {
    // GetSysColor returns 0x00BBGGRR, so the channels are reordered for the result to compare
    // directly with at().
    COLORREF colour = GetSysColor(index);
    return (DWORD)(GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour));
}

static bool zan_test_same(POINT a, POINT b) {
    return a.x == b.x && a.y == b.y;
}

class ZanOwnerDrawTest : public ZanWinTest {
  protected:
    // Three images are registered by name. img and img_inactive are both blue and differ only in
    // name; img_pressed is magenta. The button starts with the background above and with IMAGE
    // naming img, which each test changes as it needs.
    void SetUp() override {
        ZanWinTest::SetUp();
        zan_test_image("img", "0 0 255");
        zan_test_image("img_pressed", "255 0 255");
        zan_test_image("img_inactive", "0 0 255");
        button = zan_button_new("W", nullptr);
        zan_attr_set(button, "BGCOLOR", "200 100 50");
        zan_attr_set(button, "IMAGE", "img");
    }
    void TearDown() override {
        zan_element_destroy(button);
        // The images are found again by the names registered in SetUp so that they can be
        // destroyed.
        for (const char *name : {"img", "img_pressed", "img_inactive"})
            zan_element_destroy(zan_handle_get(name));
        ZanWinTest::TearDown();
    }
    ZanElement *button;
};

// Button 16 x 14: the natural size of an 8 x 6 image with edges.
TEST_F(ZanOwnerDrawTest, ImageButtonPlacesItsImageByState) {
    // The button is 16 x 14, so the 8 x 6 image is centred at (4, 4): (16 - 8) / 2 and (14 - 6) /
    // 2. Pressing moves it to (5, 5). With IMPRESS the image is drawn at (0, 0) with no edges,
    // whether the pressed or the plain image is shown.
    struct Case {
        const char *what, *impress, *active;
        UINT action, state;
        DWORD colour; // of the image drawn
        POINT origin; // where its top left corner lands
        bool edges;
    } cases[] = {
        {"released", nullptr, nullptr, ODA_DRAWENTIRE, 0, zan_test_blue, {4, 4}, true},
        {"selected, one pixel right and down",
         nullptr,
         nullptr,
         ODA_SELECT,
         ODS_SELECTED,
         zan_test_blue,
         {5, 5},
         true},
        {"pressed with IMPRESS, no edges",
         "img_pressed",
         nullptr,
         ODA_SELECT,
         ODS_SELECTED,
         zan_test_magenta,
         {0, 0},
         false},
        {"released with IMPRESS, no edges",
         "img_pressed",
         nullptr,
         ODA_DRAWENTIRE,
         0,
         zan_test_blue,
         {0, 0},
         false},
        {"inactive", nullptr, "NO", ODA_DRAWENTIRE, ODS_DISABLED, zan_test_shade, {4, 4}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both attributes are set on every pass, a null value included, so no case inherits the
        // previous case's IMPRESS or ACTIVE.
        zan_attr_set(button, "IMPRESS", c.impress);
        zan_attr_set(button, "ACTIVE", c.active);
        ZanTestSurface surface(16, 14);
        DRAWITEMSTRUCT item = zan_test_item(surface.dc, 16, 14, c.action, c.state);
        zan_win_image_button_draw(button, &item);
        // The green mark sits at (2, 2) of the image. Only the inactive case sets ACTIVE, and then
        // the mark is greyed to the shade like every other opaque pixel.
        POINT mark = {c.origin.x + 2, c.origin.y + 2};
        EXPECT_EQ(surface.at(mark.x, mark.y), c.active ? zan_test_shade : zan_test_green);
        // The image's top left and bottom right pixels, (0, 0) and (7, 5) of the 8 x 6 image,
        // carry its colour.
        EXPECT_EQ(surface.at(c.origin.x, c.origin.y), c.colour);
        EXPECT_EQ(surface.at(c.origin.x + 7, c.origin.y + 5), c.colour);
        // Pixel (5, 3) of the image is palette entry 0, so the button's background shows there.
        EXPECT_EQ(surface.at(c.origin.x + 5, c.origin.y + 3), zan_test_background);
        // A raised edge darkens the bottom right corner; without edges it keeps the background.
        DWORD corner = surface.at(15, 13);
        if (!c.edges) {
            EXPECT_EQ(corner, zan_test_background);
        } else if (!(c.state & ODS_SELECTED)) {
            EXPECT_NE(corner, zan_test_background);
        }
    }
}

TEST_F(ZanOwnerDrawTest, InactiveButtonShowsASilhouetteOrItsInactiveImage) {
    zan_attr_set(button, "ACTIVE", "NO");
    ZanElement *image = zan_handle_get("img");
    for (bool own_image : {false, true}) {
        SCOPED_TRACE(own_image ? "IMINACTIVE" : "IMAGE greyed");
        // IMINACTIVE is cleared with null on one pass and names the blue inactive image on the
        // other, which is drawn as it is, its green mark included.
        zan_attr_set(button, "IMINACTIVE", own_image ? "img_inactive" : nullptr);
        ZanTestSurface surface(16, 14);
        DRAWITEMSTRUCT item = zan_test_item(surface.dc, 16, 14, ODA_DRAWENTIRE, ODS_DISABLED);
        zan_win_image_button_draw(button, &item);
        // The silhouette: every opaque pixel, the mark too, in half the background.
        EXPECT_EQ(surface.at(6, 6), own_image ? zan_test_green : zan_test_shade);
        EXPECT_EQ(surface.at(4, 4), own_image ? zan_test_blue : zan_test_shade);
        EXPECT_EQ(surface.at(9, 7), zan_test_background);
        // Greying the image leaves no _MAKE_INACTIVE attribute behind on the image element.
        EXPECT_EQ(zan_dict_get(image->attributes, "_MAKE_INACTIVE"), nullptr);
    }
}

TEST_F(ZanOwnerDrawTest, ButtonWithoutAnImageDrawsItsTitle) {
    struct Case {
        const char *what, *image;
        UINT state;
        DWORD colour;
    } cases[] = {
        {"no IMAGE", nullptr, 0, zan_test_blue},
        {"IMAGE naming a button", "other_button", 0, zan_test_blue},
        {"disabled", nullptr, ODS_DISABLED, zan_test_syscolor(COLOR_GRAYTEXT)},
        {"selected", nullptr, ODS_SELECTED, zan_test_blue},
    };
    ZanElement *other = zan_test_named("other_button", zan_button_new("other", nullptr));
    zan_attr_set(button, "FGCOLOR", "0 0 255");
    RECT released = {};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zan_attr_set(button, "IMAGE", c.image);
        ZanTestSurface surface(40, 30);
        DRAWITEMSTRUCT item = zan_test_item(surface.dc, 40, 30, ODA_DRAWENTIRE, c.state);
        zan_win_image_button_draw(button, &item);
        // The title is found by the colour of its ink, so the test does not depend on which glyphs
        // or font end up drawn.
        RECT r = surface.extent(c.colour);
        ASSERT_LT(r.left, r.right);
        // Centred horizontally: the glyphs' ink is not symmetric within their advances, and
        // how far off it sits depends on the font the system maps, so allow two pixels.
        EXPECT_LE(abs((r.left + r.right) - 40), 4);
        // Point (20, 3) lies above the title, on the button's background.
        EXPECT_EQ(surface.at(20, 3), zan_test_background);
        // The released title with no image is the first case. The selected case comes later and is
        // compared with it, so the order of the cases matters.
        if (c.state == 0 && !c.image) released = r;
        // Pressing shifts the title one pixel right and one pixel down, as it does the image.
        if (c.state & ODS_SELECTED) {
            EXPECT_EQ(r.left, released.left + 1);
            EXPECT_EQ(r.top, released.top + 1);
        }
    }
    // Looking up an IMAGE that names a button leaves no _MAKE_INACTIVE on that button.
    EXPECT_EQ(zan_dict_get(other->attributes, "_MAKE_INACTIVE"), nullptr);
    zan_element_destroy(other);
}

TEST_F(ZanOwnerDrawTest, ImageLabelFollowsItsAlignment) {
    struct Case {
        const char *alignment;
        POINT mark;
    } cases[] = {{nullptr, {2, 2}}, {"ALEFT", {2, 2}}, {"ACENTER", {8, 7}}, {"ARIGHT", {14, 12}}};
    ZanElement *label = zan_label_new(nullptr);
    zan_attr_set(label, "IMAGE", "img");
    zan_attr_set(label, "BGCOLOR", "200 100 50");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alignment ? c.alignment : "no ALIGNMENT");
        zan_attr_set(label, "ALIGNMENT", c.alignment);
        ZanTestSurface surface(20, 16);
        // The request carries ODS_DISABLED, yet the label still draws its image in colour, its
        // green mark included.
        DRAWITEMSTRUCT item = zan_test_item(surface.dc, 20, 16, ODA_DRAWENTIRE, ODS_DISABLED);
        zan_win_image_label_draw(label, &item);
        EXPECT_TRUE(zan_test_same(surface.find(zan_test_green), c.mark));
        // mark + (3, 1) is the image's transparent pixel (5, 3), and mark - (2, 2) is its top left
        // corner.
        EXPECT_EQ(surface.at(c.mark.x + 3, c.mark.y + 1), zan_test_background); // transparent
        EXPECT_EQ(surface.at(c.mark.x - 2, c.mark.y - 2), zan_test_blue);
    }
    zan_element_destroy(label);
}

TEST_F(ZanOwnerDrawTest, RequestsThatAreNotDrawnLeaveTheSurface) {
    ZanElement *label = zan_label_new(nullptr);
    zan_attr_set(label, "IMAGE", "img");
    ZanElement *unlabelled = zan_label_new(nullptr);
    zan_attr_set(unlabelled, "IMAGE", "nothing-by-this-name");
    struct Case {
        const char *what;
        ZanElement *element;
        UINT type, action;
    } cases[] = {
        {"button, not the button control type", button, ODT_STATIC, ODA_DRAWENTIRE},
        {"label, not the button control type", label, ODT_STATIC, ODA_DRAWENTIRE},
        {"label, focus change only", label, ODT_BUTTON, ODA_FOCUS},
        {"label naming no image", unlabelled, ODT_BUTTON, ODA_DRAWENTIRE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZanTestSurface surface(16, 14);
        DRAWITEMSTRUCT item = zan_test_item(surface.dc, 16, 14, c.action, 0);
        item.CtlType = c.type;
        // Only the fixture's button goes to the button drawer; both labels go to the label drawer.
        if (c.element == button)
            zan_win_image_button_draw(c.element, &item);
        else
            zan_win_image_label_draw(c.element, &item);
        // These three bounds check that the untouched colour still reaches the left, right and
        // bottom edges of the surface.
        EXPECT_EQ(surface.extent(zan_test_untouched).right, 16);
        EXPECT_EQ(surface.extent(zan_test_untouched).bottom, 14);
        EXPECT_EQ(surface.extent(zan_test_untouched).left, 0);
    }
    zan_element_destroy(label);
    zan_element_destroy(unlabelled);
}

// The control's client area as its dialog paints it, in a drawing surface of its size.
static void zan_test_print(HWND control, ZanTestSurface *surface) {
    // PW_CLIENTONLY renders only the client area, with its origin at the DC's (0, 0), so the
    // surface should be as large as the client rectangle.
    PrintWindow(control, surface->dc, PW_CLIENTONLY);
}

static SIZE zan_test_client_size(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    // A client rectangle starts at (0, 0), so its right and bottom are the width and height.
    return {r.right, r.bottom};
}

TEST_F(ZanOwnerDrawTest, ShownDialogPaintsImageButtonsAndLabels) {
    ZanElement *text_button = zan_button_new("plain", nullptr);
    ZanElement *label = zan_label_new(nullptr);
    zan_attr_set(label, "IMAGE", "img");
    zan_attr_set(label, "ALIGNMENT", "ACENTER");
    zan_attr_set(label, "RASTERSIZE", "30x20");
    zan_attr_set(label, "BGCOLOR", "200 100 50");
    ZanElement *image_button = button;
    ZanElement *dialog = zan_dialog_new(zan_hbox_new(text_button, image_button, label, nullptr));
    button = nullptr; // the dialog owns it now
    ASSERT_EQ(zan_dialog_show_at(dialog, 40, 40), 0);
    SetFocus(static_cast<HWND>(text_button->native_handle));
    // Messages are pumped for 300 ms. The signed difference keeps the loop right when the tick
    // count wraps: with until at 0x64 after a wrap and the count still at 0xFFFFFFF0, the
    // difference 0xFFFFFF8C is negative as a LONG, so the loop goes on.
    DWORD until = GetTickCount() + 300;
    while ((LONG)(GetTickCount() - until) < 0) {
        zan_test_pump();
        Sleep(10);
    }

    HWND control = static_cast<HWND>(image_button->native_handle);
    SIZE size = zan_test_client_size(control);
    // The image's top left is 4 plus half of what remains after the image and 9 more pixels,
    // rounded down, and the mark is 2 further in. A 40 x 30 client area would give x = 4 + 23 / 2
    // + 2 = 17 and y = 4 + 15 / 2 + 2 = 13.
    POINT released = {4 + (size.cx - 8 - 9) / 2 + 2, 4 + (size.cy - 6 - 9) / 2 + 2};
    {
        ZanTestSurface surface(size.cx, size.cy);
        zan_test_print(control, &surface);
        EXPECT_TRUE(zan_test_same(surface.find(zan_test_green), released));
    }
    {
        // With TRUE, BM_SETSTATE gives the button its pushed state, and the mark is expected one
        // pixel right and down. The state is cleared afterwards for the blocks that follow.
        SendMessageA(control, BM_SETSTATE, TRUE, 0);
        ZanTestSurface surface(size.cx, size.cy);
        zan_test_print(control, &surface);
        POINT pressed = {released.x + 1, released.y + 1};
        EXPECT_TRUE(zan_test_same(surface.find(zan_test_green), pressed));
        SendMessageA(control, BM_SETSTATE, FALSE, 0);
    }
    {
        // ACTIVE is turned off only around this capture, so the screenshot below shows the button
        // active again.
        zan_attr_set(image_button, "ACTIVE", "NO");
        ZanTestSurface surface(size.cx, size.cy);
        zan_test_print(control, &surface);
        EXPECT_EQ(surface.at(released.x, released.y), zan_test_shade);
        EXPECT_EQ(surface.find(zan_test_green).x, -1);
        zan_attr_set(image_button, "ACTIVE", "YES");
    }
    {
        HWND window = static_cast<HWND>(label->native_handle);
        SIZE label_size = zan_test_client_size(window);
        ZanTestSurface surface(label_size.cx, label_size.cy);
        zan_test_print(window, &surface);
        // With ACENTER the image is centred in the label's client area and the mark is 2 pixels in
        // from the image's corner, while the label's own corner shows its background.
        POINT mark = {(label_size.cx - 8) / 2 + 2, (label_size.cy - 6) / 2 + 2};
        EXPECT_TRUE(zan_test_same(surface.find(zan_test_green), mark));
        EXPECT_EQ(surface.at(0, 0), zan_test_background);
    }
    {
        // The plain button: its title on the system button face.
        HWND window = static_cast<HWND>(text_button->native_handle);
        SIZE text_size = zan_test_client_size(window);
        ZanTestSurface surface(text_size.cx, text_size.cy);
        zan_test_print(window, &surface);
        EXPECT_EQ(surface.at(text_size.cx / 2, 3), zan_test_syscolor(COLOR_BTNFACE));
        // The 2-pixel inset keeps the button's edges out of the search for the title's ink.
        RECT title = surface.extent(zan_test_syscolor(COLOR_BTNTEXT), 2);
        EXPECT_LT(title.left, title.right);
    }

    // The dialog and all its children are repainted at once, so that the screenshot shows the
    // state restored above.
    RedrawWindow(static_cast<HWND>(dialog->native_handle), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    zan_test_pump();
    const char *build = getenv("STELVO_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    // STELVO_BUILD_DIR must be set, and the bitmap is written under it beside this test.
    std::string path = std::string(build) + "/tests/zan/win/zan_win2_owner_draw.bmp";
    HWND window = static_cast<HWND>(dialog->native_handle);
    XScreen screen = zan_test_screenshot(path, window);
    ASSERT_GT(screen.width, 0) << path;
    zan_test_expect_shown(screen, window);
    // The screenshot must show the green mark at the same client point of the image button as the
    // PrintWindow capture did.
    EXPECT_EQ(screen.at_client(control, released.x, released.y), (std::array<int, 3>{0, 255, 0}));
}
