// Image elements as bitmaps, icons and cursors: pixels read back, transparency, the inactive
// look, hot spots, the caches by name, the setters that use them, and freeing at unmapping.
#include "tests/zan/win/zan_win_fixture.h"

#include "zan/win/zan_win_dib.h"
#include "zan/win/zan_win_image.h"
#include "zan/zan_dict.h"

#include <vector>

// Packs the channels as 0xRRGGBB, the layout zan_test_pixels returns; for example (1, 2, 3) gives
// 0x010203.
static DWORD zan_test_rgb(int red, int green, int blue) {
    return (DWORD)(red << 16 | green << 8 | blue);
}

// The bitmap's pixels as 0xRRGGBB, top row first.
static std::vector<DWORD> zan_test_pixels(HBITMAP bitmap, int width, int height) {
    // A negative height asks GetDIBits for a top-down DIB, so row 0 comes first in the vector.
    BITMAPINFO info = zan_test_dib_info(width, -height, 32);
    // A nonzero filler, so a pixel that GetDIBits never writes cannot pass as black.
    std::vector<DWORD> pixels(width * height, 0xDEADBEEF);
    HDC screen = GetDC(nullptr);
    // GetDIBits returns the number of scan lines it copied, which is checked against the height
    // below.
    int lines = GetDIBits(screen, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(lines, height);
    // The fourth byte of each 32-bit pixel is masked off, so the comparisons look only at red,
    // green and blue.
    for (DWORD &pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
}

// 3 x 2 pixels 0 1 2 / 2 0 1; entry 0 is the transparent "BGCOLOR" when asked for.
static ZanElement *zan_test_image(bool transparent, const char *name = "img") {
    // Palette indices in row order: the top row 0 1 2, the bottom row 2 0 1.
    static const unsigned char pixels[] = {0, 1, 2, 2, 0, 1};
    ZanElement *image = zan_image_new(3, 2, pixels);
    // Entry 0 is either the word "BGCOLOR", which marks it transparent, or a colour of its own, 7
    // 8 9.
    zan_attr_set(image, "0", transparent ? "BGCOLOR" : "7 8 9");
    // The image's own background, which gives the inactive shade when there is no owner.
    zan_attr_set(image, "BGCOLOR", "10 20 30");
    zan_attr_set(image, "1", "1 2 3");
    zan_attr_set(image, "2", "40 50 60");
    // Named images can be found by the name-based loaders; passing nullptr leaves the image
    // unnamed, so a test can make several.
    if (name) zan_handle_set(name, image);
    return image;
}

// The owner's BGCOLOR fills the transparent pixels and gives the inactive shade.
static ZanElement *zan_test_owner(const char *bgcolor) {
    ZanElement *owner = zan_button_new("owner", nullptr);
    zan_attr_set(owner, "BGCOLOR", bgcolor);
    return owner;
}

// Reads the palette bytes of the mapped ZanDib, so the image must be mapped first.
static std::vector<unsigned char> zan_test_palette(ZanElement *image) {
    return static_cast<ZanDib *>(image->native_handle)->info;
}

TEST_F(ZanWinTest, BitmapPaintsTransparencyAndTheInactiveLook) {
    struct Case {
        const char *owner_bgcolor; // NULL: no owner
        bool inactive;
        // Worked inactive case: owner 200 100 50, halved channel by channel, gives the silhouette
        // 100 50 25. Without an owner, the image's BGCOLOR 10 20 30 halves to 5 10 15, and
        // transparent pixels come out black.
        DWORD transparent, one, two;
    } cases[] = {
        {"255 0 0", false, zan_test_rgb(255, 0, 0), zan_test_rgb(1, 2, 3),
         zan_test_rgb(40, 50, 60)},
        {nullptr, false, 0, zan_test_rgb(1, 2, 3), zan_test_rgb(40, 50, 60)},
        // A silhouette in half the owner's background, its transparent pixels in the background.
        {"200 100 50", true, zan_test_rgb(200, 100, 50), zan_test_rgb(100, 50, 25),
         zan_test_rgb(100, 50, 25)},
        // Without an owner the image's own BGCOLOR gives the shade.
        {nullptr, true, 0, zan_test_rgb(5, 10, 15), zan_test_rgb(5, 10, 15)},
    };
    // One image serves every case; only its inactive mark and the owner change between bitmaps.
    ZanElement *image = zan_test_image(true);
    HDC screen = GetDC(nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.owner_bgcolor ? c.owner_bgcolor : "no owner")
                                        << (c.inactive ? " inactive" : ""));
        ZanElement *owner = c.owner_bgcolor ? zan_test_owner(c.owner_bgcolor) : nullptr;
        // Sets or clears the inactive look before each bitmap is made.
        zan_win_image_inactive_mark(image, c.inactive);
        HBITMAP bitmap = zan_win_image_bitmap(image, screen, owner);
        ASSERT_NE(bitmap, nullptr);
        // The index of the transparent palette entry is recorded as the attribute "_TRANSP_INDEX".
        EXPECT_EQ(zan_attr_get(image, "_TRANSP_INDEX"), std::string("0"));
        // The expected pixels follow the layout 0 1 2 / 2 0 1, with each index replaced by its
        // case colour.
        std::vector<DWORD> expected = {c.transparent, c.one, c.two, c.two, c.transparent, c.one};
        EXPECT_EQ(zan_test_pixels(bitmap, 3, 2), expected);
        // The test deletes each bitmap it asked for.
        DeleteObject(bitmap);
        zan_element_destroy(owner);
    }
    ReleaseDC(nullptr, screen);
    zan_element_destroy(image);
}

// Checks that making the greyed bitmap reads the palette without rewriting it.
TEST_F(ZanWinTest, BitmapLeavesTheImagesPaletteAsItWas) {
    HDC screen = GetDC(nullptr);
    ZanElement *owner = zan_test_owner("255 0 0");
    for (bool transparent : {true, false}) {
        ZanElement *image = zan_test_image(transparent, nullptr);
        // The image stays unmapped until something asks it for a bitmap.
        EXPECT_EQ(image->native_handle, nullptr);
        // The first bitmap maps the image.
        HBITMAP first = zan_win_image_bitmap(image, screen, owner);
        ASSERT_NE(image->native_handle, nullptr);
        std::vector<unsigned char> before = zan_test_palette(image);
        zan_win_image_inactive_mark(image, true);
        HBITMAP greyed = zan_win_image_bitmap(image, screen, owner);
        // The palette bytes still match those from the first, non-greyed bitmap.
        EXPECT_EQ(zan_test_palette(image), before);
        if (!transparent) {
            // No transparent entry: every pixel in its own colour, nothing in the owner's red.
            EXPECT_EQ(zan_attr_get(image, "_TRANSP_INDEX"), std::string("-1"));
            std::vector<DWORD> own = {zan_test_rgb(7, 8, 9),    zan_test_rgb(1, 2, 3),
                                      zan_test_rgb(40, 50, 60), zan_test_rgb(40, 50, 60),
                                      zan_test_rgb(7, 8, 9),    zan_test_rgb(1, 2, 3)};
            EXPECT_EQ(zan_test_pixels(first, 3, 2), own);
            // With no transparent entry, the inactive look paints every pixel in half the owner's
            // red: 255 / 2 gives 127.
            EXPECT_EQ(zan_test_pixels(greyed, 3, 2),
                      std::vector<DWORD>(6, zan_test_rgb(127, 0, 0)));
        }
        DeleteObject(first);
        DeleteObject(greyed);
        zan_element_destroy(image);
    }
    zan_element_destroy(owner);
    ReleaseDC(nullptr, screen);
}

// A null image, a null DC, a 0 x 0 image and an element that is not an image each give no bitmap.
TEST_F(ZanWinTest, BitmapOfNothingIsNull) {
    HDC screen = GetDC(nullptr);
    ZanElement *image = zan_test_image(true, nullptr);
    ZanElement *empty = zan_image_new(0, 0, nullptr);
    ZanElement *button = zan_button_new("not an image", nullptr);
    EXPECT_EQ(zan_win_image_bitmap(nullptr, screen, nullptr), nullptr);
    EXPECT_EQ(zan_win_image_bitmap(image, nullptr, nullptr), nullptr);
    EXPECT_EQ(zan_win_image_bitmap(empty, screen, nullptr), nullptr);
    EXPECT_EQ(zan_win_image_bitmap(button, screen, nullptr), nullptr);
    EXPECT_EQ(zan_win_icon_make(empty, screen, "ICON"), nullptr);
    // Asking a button for a bitmap does not map it.
    EXPECT_EQ(button->native_handle, nullptr);
    for (ZanElement *element : {image, empty, button}) zan_element_destroy(element);
    ReleaseDC(nullptr, screen);
}

// Only the exact kind "CURSOR" makes a cursor, and lowercase "cursor" makes an icon. Without
// HOTSPOT the cursor's hot spot is 0, 0.
TEST_F(ZanWinTest, IconsAndCursorsHaveTheirKindHotSpotAndMask) {
    struct Case {
        const char *hotspot, *kind;
        BOOL icon;
        DWORD x, y;
    } cases[] = {{"3:4", "CURSOR", FALSE, 3, 4},
                 {nullptr, "CURSOR", FALSE, 0, 0},
                 {"3:4", "ICON", TRUE, 0, 0},
                 {"3:4", "cursor", TRUE, 0, 0}};
    HDC screen = GetDC(nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.hotspot ? c.hotspot : "no hot spot") << " " << c.kind);
        ZanElement *image = zan_test_image(true, nullptr);
        zan_attr_set(image, "HOTSPOT", c.hotspot);
        HICON icon = zan_win_icon_make(image, screen, c.kind);
        ASSERT_NE(icon, nullptr);
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        EXPECT_EQ(info.fIcon, c.icon);
        if (!c.icon) { // an icon's hot spot is its centre, whatever HOTSPOT says
            EXPECT_EQ(info.xHotspot, c.x);
            EXPECT_EQ(info.yHotspot, c.y);
        }
        // Transparent pixels: set in the mask, black in the colour bitmap.
        std::vector<DWORD> mask = {0xFFFFFF, 0, 0, 0, 0xFFFFFF, 0};
        EXPECT_EQ(zan_test_pixels(info.hbmMask, 3, 2), mask);
        std::vector<DWORD> colour = zan_test_pixels(info.hbmColor, 3, 2);
        // Pixel 0 uses the transparent entry, so it is black in the colour bitmap.
        EXPECT_EQ(colour[0], 0u);
        EXPECT_EQ(colour[1], zan_test_rgb(1, 2, 3));
        // GetIconInfo hands back bitmaps of its own, which the caller deletes.
        DeleteObject(info.hbmMask);
        DeleteObject(info.hbmColor);
        DestroyIcon(icon);
        zan_element_destroy(image);
    }
    ReleaseDC(nullptr, screen);
}

// Loaded handles are cached on the image as attributes, one per kind. A null kind gives the same
// handle as "ICON".
TEST_F(ZanWinTest, NamedIconsAndBitmapsAreCachedOnTheImage) {
    ZanElement *image = zan_test_image(true);
    ZanElement *owner = zan_test_owner("255 0 0");
    HICON icon = zan_win_icon_load("img", nullptr, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(zan_win_icon_load("img", nullptr, "ICON"), icon);
    EXPECT_EQ(zan_dict_get(image->attributes, "ZANWIN_HICON_ICON"), icon);
    HICON cursor = zan_win_icon_load("img", nullptr, "CURSOR");
    ASSERT_NE(cursor, nullptr);
    // The cursor has a cache entry of its own, separate from the icon's.
    EXPECT_NE(cursor, icon);
    EXPECT_EQ(zan_win_icon_load("img", nullptr, "CURSOR"), cursor);

    HBITMAP bitmap = zan_win_image_bitmap_cached("img", owner);
    ASSERT_NE(bitmap, nullptr);
    // The first owner's background stays baked into the cached bitmap.
    ZanElement *other = zan_test_owner("0 255 0");
    EXPECT_EQ(zan_win_image_bitmap_cached("img", other), bitmap);
    // Pixel 0 is transparent, so it shows the first owner's red, not the green of the second
    // owner.
    EXPECT_EQ(zan_test_pixels(bitmap, 3, 2)[0], zan_test_rgb(255, 0, 0));
    zan_win_image_inactive_mark(image, true);
    // The greyed bitmap is cached apart from the plain one, under "ZANWIN_HBITMAP_INACTIVE".
    HBITMAP greyed = zan_win_image_bitmap_cached("img", owner);
    EXPECT_NE(greyed, bitmap);
    EXPECT_EQ(zan_win_image_bitmap_cached("img", owner), greyed);
    EXPECT_EQ(zan_dict_get(image->attributes, "ZANWIN_HBITMAP_INACTIVE"), greyed);
    // Pixel 1 is the greyed silhouette in half the owner's red, 127 0 0.
    EXPECT_EQ(zan_test_pixels(greyed, 3, 2)[1], zan_test_rgb(127, 0, 0));
    for (ZanElement *element : {image, owner, other}) zan_element_destroy(element);
}

// A button's name, an unknown name and a null name all give no image, and the button gets no
// handle or cache entry.
TEST_F(ZanWinTest, NamesOfOtherElementsAreNoImages) {
    ZanElement *button = zan_test_named("btn", zan_button_new("a button", nullptr));
    for (const char *name : {"btn", "nothing-by-this-name", (const char *)nullptr}) {
        SCOPED_TRACE(name ? name : "NULL");
        EXPECT_EQ(zan_win_image_named(name), nullptr);
        EXPECT_EQ(zan_win_icon_load(name, nullptr, "ICON"), nullptr);
        EXPECT_EQ(zan_win_icon_load(name, nullptr, "CURSOR"), nullptr);
        EXPECT_EQ(zan_win_image_bitmap_cached(name, button), nullptr);
    }
    EXPECT_EQ(button->native_handle, nullptr);
    EXPECT_EQ(zan_dict_get(button->attributes, "ZANWIN_HICON_ICON"), nullptr);
    EXPECT_EQ(zan_dict_get(button->attributes, "ZANWIN_HBITMAP"), nullptr);
    zan_element_destroy(button);
}

// A dialog with an image toggle, mapped but not shown.
struct ZanTestImageDialog {
    // The two images are referred to only by name, through the toggle's IMAGE and IMPRESS.
    ZanElement *image, *pressed, *button, *toggle, *dialog;
    ZanTestImageDialog() {
        image = zan_test_image(true);
        pressed = zan_test_image(false, "img_pressed");
        button = zan_test_named("btn", zan_button_new("a button", nullptr));
        toggle = zan_test_named("toggle", zan_toggle_new(nullptr, nullptr));
        zan_attr_set(toggle, "IMAGE", "img");
        zan_attr_set(toggle, "IMPRESS", "img_pressed");
        dialog = zan_dialog_new(zan_vbox_new(button, toggle, nullptr));
        // Mapping creates the native windows the attribute setters act on, without showing the
        // dialog.
        zan_element_map(dialog);
    }
    ~ZanTestImageDialog() {
        // The dialog goes first, then the images it refers to by name.
        zan_element_destroy(dialog);
        zan_element_destroy(image);
        zan_element_destroy(pressed);
    }
    // A mapped dialog's native handle is its window.
    HWND window() const { return static_cast<HWND>(dialog->native_handle); }
};

TEST_F(ZanWinTest, IconAndCursorSettersUseImagesAndFallBack) {
    ZanTestImageDialog d;
    HICON application = LoadIconA(nullptr, IDI_APPLICATION);
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    zan_attr_set(d.dialog, "ICON", "img");
    // The big icon of the window is the icon cached on the image.
    EXPECT_EQ((HICON)SendMessageA(d.window(), WM_GETICON, ICON_BIG, 0),
              zan_dict_get(d.image->attributes, "ZANWIN_HICON_ICON"));
    zan_attr_set(d.dialog, "CURSOR", "img");
    // The cursor is set on the window's class, so it is read back with GetClassLongPtrA.
    HCURSOR cursor = (HCURSOR)GetClassLongPtrA(d.window(), GCLP_HCURSOR);
    EXPECT_NE(cursor, nullptr);
    EXPECT_EQ(cursor, zan_dict_get(d.image->attributes, "ZANWIN_HICON_CURSOR"));
    // A button's name or a name of nothing: the application icon and the arrow.
    for (const char *name : {"btn", "nothing-by-this-name"}) {
        SCOPED_TRACE(name);
        zan_attr_set(d.dialog, "ICON", name);
        // Names that give no image fall back to the standard application icon and the arrow.
        EXPECT_EQ((HICON)SendMessageA(d.window(), WM_GETICON, ICON_BIG, 0), application);
        zan_attr_set(d.dialog, "CURSOR", name);
        EXPECT_EQ((HCURSOR)GetClassLongPtrA(d.window(), GCLP_HCURSOR), arrow);
    }
    // The button whose name was used gets no cached icon or cursor.
    EXPECT_EQ(zan_dict_get(d.button->attributes, "ZANWIN_HICON_ICON"), nullptr);
    EXPECT_EQ(zan_dict_get(d.button->attributes, "ZANWIN_HICON_CURSOR"), nullptr);
    // The dialog lets go of the image's cursor before the image is freed.
    zan_attr_set(d.dialog, "CURSOR", "ARROW");
}

TEST_F(ZanWinTest, ImageToggleShowsTheBitmapOfItsState) {
    ZanTestImageDialog d;
    HWND window = static_cast<HWND>(d.toggle->native_handle);
    auto shown = [window] { return (HBITMAP)SendMessageA(window, BM_GETIMAGE, IMAGE_BITMAP, 0); };
    auto cached = [](ZanElement *image, const char *name) {
        return static_cast<HBITMAP>(zan_dict_get(image->attributes, name));
    };
    EXPECT_NE(shown(), nullptr);
    // Off, the toggle shows the plain cached bitmap of its IMAGE.
    EXPECT_EQ(shown(), cached(d.image, "ZANWIN_HBITMAP"));
    zan_attr_set(d.toggle, "VALUE", "ON");
    // On, it shows the bitmap of its IMPRESS image.
    EXPECT_EQ(shown(), cached(d.pressed, "ZANWIN_HBITMAP"));
    zan_attr_set(d.toggle, "ACTIVE", "NO");
    EXPECT_NE(cached(d.image, "ZANWIN_HBITMAP_INACTIVE"), nullptr);
    // Inactive, it shows the greyed bitmap of IMAGE even though VALUE is still ON.
    EXPECT_EQ(shown(), cached(d.image, "ZANWIN_HBITMAP_INACTIVE"));
    // Making the greyed bitmap leaves no "_MAKE_INACTIVE" mark on the image.
    EXPECT_EQ(zan_dict_get(d.image->attributes, "_MAKE_INACTIVE"), nullptr);
    // IMAGE naming a button: no bitmap, and the button is not marked.
    zan_attr_set(d.toggle, "IMAGE", "btn");
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(zan_dict_get(d.button->attributes, "_MAKE_INACTIVE"), nullptr);
    EXPECT_EQ(zan_dict_get(d.button->attributes, "ZANWIN_HBITMAP_INACTIVE"), nullptr);
    zan_attr_set(d.toggle, "ACTIVE", "YES");
    // Active again with VALUE still ON, the toggle goes back to the IMPRESS bitmap.
    EXPECT_EQ(shown(), cached(d.pressed, "ZANWIN_HBITMAP"));
}

// All four cached handles, plain and greyed bitmaps, icon and cursor, are made first and then
// checked after unmapping.
TEST_F(ZanWinTest, UnmappingAnImageFreesItsCachedHandles) {
    ZanElement *image = zan_test_image(true);
    ZanElement *owner = zan_test_owner("255 0 0");
    HBITMAP bitmap = zan_win_image_bitmap_cached("img", owner);
    zan_win_image_inactive_mark(image, true);
    HBITMAP greyed = zan_win_image_bitmap_cached("img", owner);
    zan_win_image_inactive_mark(image, false);
    HICON icon = zan_win_icon_load("img", nullptr, "ICON");
    HICON cursor = zan_win_icon_load("img", nullptr, "CURSOR");
    for (HGDIOBJ object : {(HGDIOBJ)bitmap, (HGDIOBJ)greyed})
        EXPECT_EQ(GetObjectType(object), (DWORD)OBJ_BITMAP);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    // Only the copies made by GetIconInfo are deleted here; the icon itself stays for the check
    // after unmapping.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    zan_win_element_unmap(image);
    EXPECT_EQ(image->native_handle, nullptr);
    // GetObjectType answers 0 for a GDI handle that has been deleted.
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    EXPECT_EQ(GetObjectType(greyed), 0u);
    EXPECT_FALSE(GetIconInfo(icon, &info));
    EXPECT_FALSE(GetIconInfo(cursor, &info));
    for (const char *name :
         {"ZANWIN_HBITMAP", "ZANWIN_HBITMAP_INACTIVE", "ZANWIN_HICON_ICON", "ZANWIN_HICON_CURSOR"})
        EXPECT_EQ(zan_dict_get(image->attributes, name), nullptr) << name;
    // Asked again, the image is mapped again and gets a fresh bitmap.
    HBITMAP again = zan_win_image_bitmap_cached("img", owner);
    EXPECT_EQ(GetObjectType(again), (DWORD)OBJ_BITMAP);
    zan_element_destroy(image);
    // Destroying the image also frees the bitmap it has cached.
    EXPECT_EQ(GetObjectType(again), 0u);
    zan_element_destroy(owner);
}

// An item's IMAGE and IMPRESS become its check marks, owned by the item until it is unmapped;
// a toggle whose IMAGE names no image is a plain check box.
TEST_F(ZanWinTest, MenuCheckMarksAndTogglesWithoutAnImage) {
    ZanElement *image = zan_test_image(true);
    ZanElement *pressed = zan_test_image(false, "img_pressed");
    ZanElement *marked = zan_item_new("marked", nullptr), *plain = zan_item_new("plain", nullptr);
    zan_attr_set(marked, "IMAGE", "img");
    zan_attr_set(marked, "IMPRESS", "img_pressed");
    zan_handle_set("check_menu", zan_menu_new(marked, plain, nullptr));
    ZanElement *toggle = zan_toggle_new("toggle", nullptr);
    zan_attr_set(toggle, "IMAGE", "check_menu");
    ZanElement *dialog = zan_dialog_new(zan_vbox_new(toggle, nullptr));
    zan_attr_set(dialog, "MENU", "check_menu");
    zan_element_map(dialog);

    // The dialog's MENU attribute puts the menu on its mapped window.
    HMENU menu = GetMenu(static_cast<HWND>(dialog->native_handle));
    ASSERT_NE(menu, nullptr);
    auto marks = [menu](UINT position) {
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        // MIIM_CHECKMARKS fills in only the checked and unchecked bitmaps of the item.
        info.fMask = MIIM_CHECKMARKS;
        EXPECT_TRUE(GetMenuItemInfoA(menu, position, TRUE, &info));
        return info;
    };
    MENUITEMINFOA info = marks(0);
    ASSERT_NE(info.hbmpUnchecked, nullptr);
    ASSERT_NE(info.hbmpChecked, nullptr);
    // The marks are the images' pixels, the transparent entry black.
    std::vector<DWORD> expected = {
        0, zan_test_rgb(1, 2, 3), zan_test_rgb(40, 50, 60), zan_test_rgb(40, 50, 60),
        0, zan_test_rgb(1, 2, 3)};
    EXPECT_EQ(zan_test_pixels(info.hbmpUnchecked, 3, 2), expected);
    // The checked mark comes from "img_pressed", which has no transparent entry, so pixel 0 keeps
    // its own 7 8 9.
    EXPECT_EQ(zan_test_pixels(info.hbmpChecked, 3, 2)[0], zan_test_rgb(7, 8, 9));
    // An item without IMAGE gets no check-mark bitmap.
    EXPECT_EQ(marks(1).hbmpUnchecked, nullptr);
    LONG style = GetWindowLongA(static_cast<HWND>(toggle->native_handle), GWL_STYLE);
    // The toggle's IMAGE names a menu, not an image, so it gets neither bitmap nor push-like
    // style.
    EXPECT_EQ(style & (BS_BITMAP | BS_PUSHLIKE), 0);

    zan_element_destroy(dialog);
    // The menu is only registered by name, so it is found by its name and destroyed on its own.
    zan_element_destroy(zan_handle_get("check_menu"));
    // With the menu item gone, both check-mark bitmaps have been deleted.
    EXPECT_EQ(GetObjectType(info.hbmpUnchecked), 0u);
    EXPECT_EQ(GetObjectType(info.hbmpChecked), 0u);
    zan_element_destroy(image);
    zan_element_destroy(pressed);
}
