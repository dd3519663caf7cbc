// Attribute setters and getters on mapped elements: values, states, sizes, fonts and colours.
#include "tests/zan/win/zan_win_fixture.h"

#include "zan/win/zan_win_color.h"
#include "zan/win/zan_win_getters.h"

// Each test gets the every-type dialog mapped and shown. The helpers look elements up by handle
// name and read their HWND from native_handle.
class ZanWinAttrTest : public ZanWinTest {
  protected:
    void SetUp() override {
        ZanWinTest::SetUp();
        dialog = zan_test_every_type_dialog();
        ASSERT_EQ(zan_dialog_show(dialog), 0);
    }
    static ZanElement *e(const char *name) { return zan_handle_get(name); }
    static HWND w(const char *name) { return static_cast<HWND>(e(name)->native_handle); }
    ZanElement *dialog = nullptr;
};

struct ZanRoundTrip {
    const char *element, *name, *value, *read; // read NULL: as set
};

TEST_F(ZanWinAttrTest, ValuesRoundTripThroughTheWindows) {
    // The cases run in order on one dialog, so later ones see earlier effects. Values that the
    // getter normalises have a read column: "\r\n" reads as "\n", "on" as "ON", "OFF" for ACTIVE
    // as "NO". Multiline selections and carets are line,column pairs counted from 1.
    const ZanRoundTrip cases[] = {
        {"text", "VALUE", "", nullptr},
        {"text", "VALUE", "hello", nullptr},
        {"multiline", "VALUE", "ab\nxy", nullptr},
        {"multiline", "VALUE", "ab\r\nxy", "ab\nxy"},
        {"toggle", "VALUE", "OFF", nullptr},
        {"toggle", "VALUE", "on", "ON"},
        {"list", "VALUE", "3", nullptr},
        {"dropdown", "VALUE", "1", nullptr},
        {"editbox", "VALUE", "typed", nullptr},
        {"item_b", "VALUE", "ON", nullptr},
        {"item_b", "VALUE", "OFF", nullptr},
        {"radio", "VALUE", "radio_b", nullptr},
        {"label", "TITLE", "renamed", nullptr},
        {"dialog", "TITLE", "retitled", nullptr},
        {"text", "SELECTION", "2:3", nullptr},
        {"text", "CARET", "2", nullptr},
        {"multiline", "SELECTION", "1,2:2,1", nullptr},
        {"multiline", "CARET", "2,2", nullptr},
        {"button", "ACTIVE", "NO", nullptr},
        {"button", "ACTIVE", "YES", nullptr},
        {"canvas", "ACTIVE", "OFF", "NO"},
        {"text", "NC", "12", nullptr},
    };
    for (const ZanRoundTrip &c : cases) {
        // The dialog has no handle name, so the fixture's pointer is used for it.
        ZanElement *element = strcmp(c.element, "dialog") == 0 ? dialog : e(c.element);
        zan_attr_set(element, c.name, c.value);
        // The value is compared before the next read, because getters may answer through a shared
        // buffer that the following read overwrites.
        const char *read = zan_attr_get(element, c.name);
        EXPECT_STREQ(read, c.read ? c.read : c.value)
            << c.element << " " << c.name << " " << c.value;
    }
    char text[32];
    GetWindowTextA(w("label"), text, sizeof text);
    EXPECT_STREQ(text, "renamed");
    // NC "12", the last case, became the edit control's text limit.
    EXPECT_EQ(SendMessageA(w("text"), EM_GETLIMITTEXT, 0, 0), 12);
    EXPECT_FALSE(IsWindowEnabled(w("canvas")));
    // The radio's new toggle is on, the previous one off, without any ACTION.
    EXPECT_EQ(SendMessageA(w("radio_b"), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_STREQ(zan_attr_get(e("radio_a"), "VALUE"), "OFF");
    // WIN_LASTTOGGLE holds the pointer of the radio's checked toggle, so the comparison is of
    // identity, not of text.
    EXPECT_EQ(zan_env_get(e("radio"), "WIN_LASTTOGGLE"),
              reinterpret_cast<const char *>(e("radio_b")));
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    // 12 is the command id of item_b in the every-type dialog. After its last case set VALUE to
    // OFF, the item's checked state must be clear.
    GetMenuItemInfoA(static_cast<HMENU>(e("item_b")->native_handle), 12, FALSE, &info);
    EXPECT_EQ(info.fState & MFS_CHECKED, 0u);
}

TEST_F(ZanWinAttrTest, GettersAnswerTheLiveState) {
    // An indeterminate check counts as on.
    SendMessageA(w("toggle"), BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_STREQ(zan_attr_get(e("toggle"), "VALUE"), "ON");
    SendMessageA(w("list"), LB_SETCURSEL, (WPARAM)-1, 0);
    // The list's VALUE counts from 1, with "0" for no selection; the next lines show index 2
    // reading as "3".
    EXPECT_STREQ(zan_attr_get(e("list"), "VALUE"), "0");
    SendMessageA(w("list"), LB_SETCURSEL, 2, 0);
    EXPECT_STREQ(zan_attr_get(e("list"), "VALUE"), "3");
    // The multiline's selection in lines and columns from 1.
    SetWindowTextA(w("multiline"), "ab\r\nxy");
    SendMessageA(w("multiline"), EM_SETSEL, 0, 4);
    EXPECT_STREQ(zan_attr_get(e("multiline"), "SELECTION"), "1,1:2,1");
    EXPECT_STREQ(zan_attr_get(e("multiline"), "SELECTEDTEXT"), "ab\n");
    // Reads through the shared buffer overwrite each other.
    const char *first = zan_attr_get(e("text"), "VALUE");
    const char *second = zan_attr_get(e("multiline"), "VALUE");
    // Both reads return the same pointer, so first now holds the multiline's text.
    EXPECT_EQ(first, second);

    RECT r;
    GetWindowRect(w("button"), &r);
    int cw, ch;
    zan_win_char_size_get(e("button"), &cw, &ch);
    char size[32];
    // SIZE is the window size in quarter character widths and eighth character heights: a 75-pixel
    // button with 6-pixel characters is 75*4/6 = 50 wide.
    snprintf(size, sizeof size, "%dx%d", (int)(r.right - r.left) * 4 / cw,
             (int)(r.bottom - r.top) * 8 / ch);
    EXPECT_STREQ(zan_attr_get(e("button"), "SIZE"), size);
    snprintf(size, sizeof size, "%dx%d", (int)(r.right - r.left), (int)(r.bottom - r.top));
    EXPECT_STREQ(zan_attr_get(e("button"), "RASTERSIZE"), size);
    RECT c;
    GetClientRect(w("canvas"), &c);
    // A client rectangle starts at 0,0, so its right and bottom are the drawable width and height.
    snprintf(size, sizeof size, "%dx%d", (int)c.right, (int)c.bottom);
    EXPECT_STREQ(zan_attr_get(e("canvas"), "DRAWSIZE"), size);
    // WID answers the canvas's HWND itself as the pointer.
    EXPECT_EQ(zan_attr_get(e("canvas"), "WID"), reinterpret_cast<const char *>(w("canvas")));
    GetWindowRect(w("button"), &r);
    // X and Y are the screen coordinates of the window's top-left corner.
    EXPECT_EQ(atoi(zan_attr_get(e("button"), "X")), r.left);
    EXPECT_EQ(atoi(zan_attr_get(e("button"), "Y")), r.top);
    EXPECT_STREQ(zan_attr_get(e("fill"), "VISIBLE"), "YES");
    EXPECT_STREQ(zan_attr_get(e("z2"), "VISIBLE"), "NO");
    EXPECT_STREQ(zan_attr_get(e("zbox"), "VALUE"), "z1");
    EXPECT_STREQ(zan_attr_get(dialog, "FULLSCREEN"), "NO");
}

TEST_F(ZanWinTest, DefaultsAndNamesOfTheGetterTable) {
    ZanElement *button = zan_button_new("b", nullptr);
    ZanElement *canvas = zan_canvas_new(nullptr);
    ZanElement *hbox = zan_hbox_new(nullptr);
    // An unmapped element has no live value, but zan_attr_get falls back to the default, even for
    // a lower-case name.
    EXPECT_EQ(zan_win_attr_get(button, "ACTIVE"), nullptr); // unmapped
    EXPECT_STREQ(zan_win_attr_default_get(button, "ACTIVE"), "YES");
    EXPECT_STREQ(zan_attr_get(button, "active"), "YES");
    // Defaults depend on the element's type: a box expands by default and a button does not.
    EXPECT_STREQ(zan_win_attr_default_get(hbox, "expand"), "YES");
    EXPECT_STREQ(zan_win_attr_default_get(button, "Expand"), "NO");
    EXPECT_STREQ(zan_win_attr_default_get(canvas, "BGCOLOR"), "TRANSPARENT");
    // A button's default background is the text of the current system colour, so the expected
    // value is built with the same function.
    EXPECT_STREQ(zan_win_attr_default_get(button, "BGCOLOR"), zan_win_syscolor_text(COLOR_BTNFACE));
    EXPECT_STREQ(zan_win_attr_default_get(button, "NC"), "32767");
    EXPECT_EQ(zan_win_attr_default_get(button, "NOSUCHNAME"), nullptr);
    EXPECT_EQ(zan_win_attr_get(button, "NOSUCHNAME"), nullptr);
    EXPECT_EQ(zan_win_attr_default_get(button, "TITLE"), nullptr);
    char null_pointer[32];
    // CONID is formatted with %p, whose text for a null pointer varies by platform, so the
    // expected string is made the same way.
    snprintf(null_pointer, sizeof null_pointer, "%p", (void *)nullptr);
    EXPECT_STREQ(zan_attr_get(button, "CONID"), null_pointer);
    for (ZanElement *element : {button, canvas, hbox}) zan_element_destroy(element);
}

TEST_F(ZanWinAttrTest, ListItemsAreAddedReplacedAndRemoved) {
    ZanElement *list = e("list");
    // Setting item 5 on a shorter list fills the gap with single-space items, so the list holds
    // five.
    zan_attr_set(list, "5", "fifth");
    ASSERT_EQ(SendMessageA(w("list"), LB_GETCOUNT, 0, 0), 5);
    char text[32];
    SendMessageA(w("list"), LB_GETTEXT, 3, (LPARAM)text);
    EXPECT_STREQ(text, " ");
    SendMessageA(w("list"), LB_GETTEXT, 4, (LPARAM)text);
    EXPECT_STREQ(text, "fifth");
    // Setting an existing item replaces its text in place; "2" is index 1.
    zan_attr_set(list, "2", "replaced");
    SendMessageA(w("list"), LB_GETTEXT, 1, (LPARAM)text);
    EXPECT_STREQ(text, "replaced");
    // Removing item 3 removes it and every later item, which leaves two.
    zan_attr_set(list, "3", nullptr);
    EXPECT_EQ(SendMessageA(w("list"), LB_GETCOUNT, 0, 0), 2);
    // A drop-down list keeps a selection while it has items.
    zan_attr_set(e("dropdown"), "1", nullptr);
    EXPECT_EQ(SendMessageA(w("dropdown"), CB_GETCOUNT, 0, 0), 0);
    zan_attr_set(e("dropdown"), "1", "again");
    EXPECT_EQ(SendMessageA(w("dropdown"), CB_GETCURSEL, 0, 0), 0);
}

TEST_F(ZanWinTest, MultipleListValuesAreMarkTexts) {
    ZanElement *list = zan_list_new(nullptr);
    zan_attr_set(list, "MULTIPLE", "YES");
    for (const char *name : {"1", "2", "3"}) zan_attr_set(list, name, name);
    // For a multiple list, VALUE carries one mark per item: '+' for selected, '-' for not.
    zan_attr_set(list, "VALUE", "+-+");
    ZanElement *dialog = zan_dialog_new(list);
    zan_dialog_show(dialog);
    EXPECT_STREQ(zan_attr_get(list, "VALUE"), "+-+");
    zan_attr_set(list, "VALUE", "-+");
    // The shorter "-+" leaves the third item unselected, so the reading is "-+-", which is also
    // kept under LISTSEL_ZANWIN.
    EXPECT_STREQ(zan_attr_get(list, "VALUE"), "-+-");
    EXPECT_STREQ(static_cast<const char *>(zan_dict_get(list->attributes, "LISTSEL_ZANWIN")),
                 "-+-");
}

TEST_F(ZanWinAttrTest, VisibilityFollowsTheParents) {
    ZanElement *hbox = e("button")->parent_element;
    zan_attr_set(hbox, "VISIBLE", "NO");
    EXPECT_FALSE(IsWindowVisible(w("button")));
    EXPECT_FALSE(IsWindowVisible(w("text")));
    // A child cannot show through a hidden box; its own VISIBLE is only applied once the box
    // shows.
    zan_attr_set(e("button"), "VISIBLE", "YES"); // its box is hidden
    EXPECT_FALSE(IsWindowVisible(w("button")));
    zan_attr_set(e("text"), "VISIBLE", "NO");
    zan_attr_set(hbox, "VISIBLE", "YES");
    EXPECT_TRUE(IsWindowVisible(w("button")));
    EXPECT_FALSE(IsWindowVisible(w("text")));    // its own VISIBLE stays
    // A value other than YES or NO lets the text follow its parent, which is visible again.
    zan_attr_set(e("text"), "VISIBLE", "maybe"); // unknown: as the parent
    EXPECT_TRUE(IsWindowVisible(w("text")));
    // A lower-case name is no attribute the driver knows.
    zan_attr_set(e("label"), "visible", "NO");
    EXPECT_TRUE(IsWindowVisible(w("label")));
    // A hidden list keeps its selection.
    zan_attr_set(e("list"), "VALUE", "2");
    // The list was set to VALUE "2", so after hiding and showing its selection is still index 1.
    zan_attr_set(e("list"), "VISIBLE", "NO");
    EXPECT_FALSE(IsWindowVisible(w("list")));
    zan_attr_set(e("list"), "VISIBLE", "YES");
    EXPECT_EQ(SendMessageA(w("list"), LB_GETCURSEL, 0, 0), 1);
    // The zbox shows the child its VALUE names.
    zan_attr_set(e("zbox"), "VALUE", "z2");
    EXPECT_TRUE(IsWindowVisible(w("z2")));
    EXPECT_FALSE(IsWindowVisible(w("z1")));
}

TEST_F(ZanWinAttrTest, ShowingARadioWithoutAnyToggleOnChecksItsFirst) {
    // Both the control and the element are set off, so the radio has no toggle on when it is shown
    // again.
    SendMessageA(w("radio_a"), BM_SETCHECK, BST_UNCHECKED, 0);
    zan_attr_set(e("radio_a"), "VALUE", "OFF");
    zan_attr_set(e("radio"), "VISIBLE", "NO");
    zan_attr_set(e("radio"), "VISIBLE", "YES");
    EXPECT_EQ(SendMessageA(w("radio_a"), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(w("radio_b"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(ZanWinAttrTest, ActiveReachesTogglesOfARadioAndMenuItems) {
    // ACTIVE on the radio disables every toggle in it.
    zan_attr_set(e("radio"), "ACTIVE", "NO");
    EXPECT_FALSE(IsWindowEnabled(w("radio_a")));
    EXPECT_FALSE(IsWindowEnabled(w("radio_b")));
    zan_attr_set(e("item_a"), "ACTIVE", "NO");
    HMENU bar = static_cast<HMENU>(e("menu")->native_handle);
    // 11 is item_a's command id; a submenu has none, so it is checked by its position, 2.
    EXPECT_TRUE(GetMenuState(bar, 11, MF_BYCOMMAND) & MF_GRAYED);
    zan_attr_set(e("submenu"), "ACTIVE", "NO");
    EXPECT_TRUE(GetMenuState(bar, 2, MF_BYPOSITION) & MF_GRAYED);
    zan_attr_set(e("item_a"), "TITLE", "Renamed");
    char text[32];
    GetMenuStringA(bar, 11, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Renamed");
}

TEST_F(ZanWinAttrTest, TextSettersEditTheControls) {
    zan_attr_set(e("multiline"), "VALUE", "a");
    // APPEND adds a line break before the new text: "a" becomes "a\nb".
    zan_attr_set(e("multiline"), "APPEND", "b");
    EXPECT_STREQ(zan_attr_get(e("multiline"), "VALUE"), "a\nb");
    zan_attr_set(e("text"), "VALUE", "abcd");
    // "2:4" spans the second and third characters, "bc", so INSERT gives "aXYd".
    zan_attr_set(e("text"), "SELECTION", "2:4");
    zan_attr_set(e("text"), "INSERT", "XY");
    EXPECT_STREQ(zan_attr_get(e("text"), "VALUE"), "aXYd");
    zan_attr_set(e("text"), "READONLY", "YES");
    EXPECT_TRUE(GetWindowLongA(w("text"), GWL_STYLE) & ES_READONLY);
    zan_attr_set(e("text"), "SELECTION", "5:5");
    // SELECTEDTEXT writes into a read-only text too, and the read-only style is still set
    // afterwards.
    zan_attr_set(e("text"), "SELECTEDTEXT", "!");
    EXPECT_STREQ(zan_attr_get(e("text"), "VALUE"), "aXYd!");
    EXPECT_TRUE(GetWindowLongA(w("text"), GWL_STYLE) & ES_READONLY);
    zan_attr_set(e("text"), "SELECTION", "0:2"); // below 1: ignored
    // The ignored "0:2" leaves the collapsed selection after the inserted "!", at 6:6.
    EXPECT_STREQ(zan_attr_get(e("text"), "SELECTION"), "6:6");
    // A caret beyond the last line goes to the end of the text.
    zan_attr_set(e("multiline"), "CARET", "9,1");
    // "2,2" is the end of "a\nb", after its last character.
    EXPECT_STREQ(zan_attr_get(e("multiline"), "CARET"), "2,2");
}

TEST_F(ZanWinTest, FontsComeFromTheirNamesAndAreShared) {
    ZanElement *a = zan_label_new("a"), *b = zan_label_new("b"), *c = zan_label_new("c");
    ZanElement *d = zan_label_new("d");
    // FONT "TIMES_BOLD_12" is turned into the same WINFONT description that b sets directly, so a
    // and b share a single HFONT.
    zan_attr_set(a, "FONT", "TIMES_BOLD_12");
    zan_attr_set(b, "WINFONT", "Times New Roman:BOLD:12");
    zan_attr_set(c, "WINFONT", "Courier::");
    zan_attr_set(d, "WINFONT", "Arial:BOLD,ITALIC,bold:10");
    ZanElement *dialog = zan_dialog_new(zan_vbox_new(a, b, c, d, nullptr));
    // Mapping without showing is enough to create the fonts.
    zan_element_map(dialog);
    EXPECT_STREQ(zan_env_get(a, "FONT"), "Times New Roman:BOLD:12");
    EXPECT_STREQ(zan_attr_get(a, "WINFONT"), "Times New Roman:BOLD:12");
    HFONT font_a = zan_pointer_attr<HFONT>(zan_env_get(a, "HFONT"));
    EXPECT_EQ(font_a, zan_pointer_attr<HFONT>(zan_env_get(b, "HFONT")));
    EXPECT_EQ((HFONT)SendMessageA(static_cast<HWND>(a->native_handle), WM_GETFONT, 0, 0), font_a);
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    struct {
        ZanElement *element;
        const char *face;
        int points, weight, italic;
    } cases[] = {{a, "Times New Roman", 12, FW_BOLD, 0},
                 {c, "Courier", 9, FW_NORMAL, 0},
                 {d, "Arial", 10, FW_BOLD, 1}};
    for (const auto &k : cases) {
        LOGFONTA font = {};
        GetObjectA(zan_pointer_attr<HFONT>(zan_env_get(k.element, "HFONT")), sizeof font, &font);
        EXPECT_STREQ(font.lfFaceName, k.face);
        // Font sizes are in points, converted to a negative pixel height for the screen's DPI: 12
        // points at 96 DPI is -16. An empty size in "Courier::" gives 9 points.
        EXPECT_EQ(font.lfHeight, -MulDiv(k.points, dpi, 72)) << k.face;
        EXPECT_EQ(font.lfWeight, k.weight) << k.face;
        EXPECT_EQ(font.lfItalic, k.italic) << k.face;
    }
    // Elements without a font of their own get the default one.
    ZanElement *plain = zan_label_new("plain");
    // An element added to a mapped dialog is mapped at once, with the default font description.
    zan_element_append(dialog->first_child, plain);
    EXPECT_STREQ(zan_env_get(plain, "WINFONT"), "MS Sans Serif::8");
    zan_element_destroy(dialog);
}

TEST_F(ZanWinTest, ColoursResolveAndBrushesAreCached) {
    ZanElement *label = zan_label_new("coloured");
    COLORREF color;
    zan_attr_set(label, "BGCOLOR", "COLOR_BTNFACE");
    ASSERT_EQ(zan_win_color_get(label, "BGCOLOR", &color), 1);
    EXPECT_EQ(color, GetSysColor(COLOR_BTNFACE));
    zan_attr_set(label, "BGCOLOR", "10 20 30");
    zan_win_color_get(label, "BGCOLOR", &color);
    EXPECT_EQ(color, RGB(10, 20, 30));
    zan_attr_set(label, "BGCOLOR", "TRANSPARENT");
    zan_win_color_get(label, "BGCOLOR", &color);
    // TRANSPARENT resolves to white when a colour is needed.
    EXPECT_EQ(color, RGB(255, 255, 255));
    EXPECT_EQ(zan_win_color_get(nullptr, "BGCOLOR", &color), 0);
    zan_element_destroy(label);

    int first = zan_win_brush_get(RGB(1, 2, 3));
    // A colour already cached returns the same brush index.
    EXPECT_EQ(zan_win_brush_get(RGB(1, 2, 3)), first);
    // 255 more colours fill the cache. A further colour finds no room and gets index 0, the first
    // brush.
    for (int i = 1; i < 256; i++) zan_win_brush_get(RGB(i, 0, 200));
    EXPECT_EQ(zan_win_brush_get(RGB(0, 255, 255)), 0); // no room: the first brush
}

TEST_F(ZanWinAttrTest, CanvasBackgroundAndCursorSetTheirWindowClass) {
    EXPECT_NE(GetClassLongPtrA(w("canvas"), GCLP_HBRBACKGROUND), 0);
    zan_attr_set(e("canvas"), "BGCOLOR", "TRANSPARENT");
    // Background and cursor are set on the window class, which every canvas window shares.
    // TRANSPARENT leaves the class with no brush.
    EXPECT_EQ(GetClassLongPtrA(w("canvas"), GCLP_HBRBACKGROUND), 0);
    zan_attr_set(e("canvas"), "CURSOR", "RESIZE_E");
    LONG_PTR east = GetClassLongPtrA(w("canvas"), GCLP_HCURSOR);
    zan_attr_set(e("canvas"), "CURSOR", "RESIZE_W");
    // RESIZE_E and RESIZE_W give the same cursor.
    EXPECT_EQ(GetClassLongPtrA(w("canvas"), GCLP_HCURSOR), east);
    zan_attr_set(e("canvas"), "CURSOR", "NONE");
    EXPECT_EQ(GetClassLongPtrA(w("canvas"), GCLP_HCURSOR), 0);
    zan_attr_set(e("canvas"), "CURSOR", "NO SUCH CURSOR");
    // An unknown cursor name falls back to the system arrow, while NONE gives no cursor at all.
    EXPECT_EQ(GetClassLongPtrA(w("canvas"), GCLP_HCURSOR),
              (LONG_PTR)LoadCursorA(nullptr, IDC_ARROW));
}

TEST_F(ZanWinAttrTest, DialogSizeAndFullScreen) {
    zan_attr_set(dialog, "RASTERSIZE", "500x400");
    RECT client;
    GetClientRect(static_cast<HWND>(dialog->native_handle), &client);
    // RASTERSIZE on a dialog sets its client area, not its outer size.
    EXPECT_EQ(client.right, 500);
    EXPECT_EQ(client.bottom, 400);
    // Setting RASTERSIZE removes any stored SIZE, so the two cannot disagree.
    EXPECT_EQ(zan_dict_get(dialog->attributes, "SIZE"), nullptr);

    zan_attr_set(dialog, "FULLSCREEN", "YES");
    // Going full screen saves the previous placement under BEFOREFULLSCREEN and removes the
    // caption.
    const char *saved = zan_env_get(dialog, "BEFOREFULLSCREEN");
    ASSERT_NE(saved, nullptr);
    EXPECT_STREQ(zan_attr_get(dialog, "FULLSCREEN"), "YES");
    EXPECT_EQ(GetWindowLongA(static_cast<HWND>(dialog->native_handle), GWL_STYLE) & WS_CAPTION, 0u);
    zan_attr_set(dialog, "FULLSCREEN", "YES");
    // A second YES keeps the saved placement: the same pointer remains, so the size to return to
    // is not overwritten by the full-screen one.
    EXPECT_EQ(zan_env_get(dialog, "BEFOREFULLSCREEN"), saved);
    zan_attr_set(dialog, "FULLSCREEN", "NO");
    EXPECT_STREQ(zan_attr_get(dialog, "FULLSCREEN"), "NO");
    EXPECT_EQ(GetWindowLongA(static_cast<HWND>(dialog->native_handle), GWL_STYLE) & WS_CAPTION,
              (DWORD)WS_CAPTION);
}

TEST_F(ZanWinAttrTest, SeparatorAndGlobalLiveValues) {
    ZanElement *label = zan_label_new(nullptr);
    zan_attr_set(label, "SEPARATOR", "VERTICAL");
    // A vertical separator becomes a 2-pixel-wide label that expands vertically. Any other value
    // removes the size again.
    EXPECT_STREQ(zan_env_get(label, "RASTERSIZE"), "2x");
    EXPECT_STREQ(zan_env_get(label, "EXPAND"), "VERTICAL");
    zan_attr_set(label, "SEPARATOR", "OTHER");
    EXPECT_EQ(zan_env_get(label, "RASTERSIZE"), nullptr);
    zan_element_destroy(label);
    zan_global_set("CURSORPOS", "30x40");
    EXPECT_STREQ(zan_global_get("CURSORPOS"), "30x40");
    // With no key held during the test, SHIFTKEY and CONTROLKEY read "OFF".
    EXPECT_STREQ(zan_global_get("SHIFTKEY"), "OFF");
    EXPECT_STREQ(zan_global_get("CONTROLKEY"), "OFF");
}

TEST_F(ZanWinAttrTest, DialogAndControlStyleSetters) {
    HWND window = static_cast<HWND>(dialog->native_handle);
    zan_attr_set(dialog, "TOPMOST", "YES");
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    zan_attr_set(dialog, "TOPMOST", "NO");
    EXPECT_FALSE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    zan_attr_set(dialog, "ICON", "NO SUCH ICON"); // falls back to the application icon
    EXPECT_NE(SendMessageA(window, WM_GETICON, ICON_BIG, 0), 0);
    zan_attr_set(dialog, "ICON", nullptr);
    EXPECT_EQ(SendMessageA(window, WM_GETICON, ICON_BIG, 0), 0);
    zan_attr_set(dialog, "HIDETASKBAR", "YES");
    // HIDETASKBAR YES hides the dialog's window, and NO shows it again.
    EXPECT_FALSE(IsWindowVisible(window));
    zan_attr_set(dialog, "HIDETASKBAR", "NO");
    EXPECT_TRUE(IsWindowVisible(window));
    zan_attr_set(e("text"), "BORDER", "NO");
    EXPECT_FALSE(GetWindowLongA(w("text"), GWL_STYLE) & WS_BORDER);
    zan_attr_set(e("text"), "BORDER", "YES");
    EXPECT_TRUE(GetWindowLongA(w("text"), GWL_STYLE) & WS_BORDER);
    // MENU builds a menu bar for a dialog that had none.
    ZanElement *other = zan_dialog_new(zan_label_new("menu later"));
    zan_element_map(other);
    zan_test_named("late_menu", zan_menu_new(zan_item_new("Late", nullptr), nullptr));
    // A dialog mapped without a menu gets a menu bar when MENU is set later, and the bar is the
    // menu element's own HMENU.
    zan_attr_set(other, "MENU", "late_menu");
    EXPECT_EQ(GetMenu(static_cast<HWND>(other->native_handle)),
              zan_handle_get("late_menu")->native_handle);
    zan_element_destroy(other);
    zan_element_destroy(zan_handle_get("late_menu"));
}
