// Mapping: native windows, classes, styles, identifiers, menus, natural sizes and images.
#include "tests/zan/win/zan_win_fixture.h"

#include "zan/win/zan_win_dib.h"
#include "zan/win/zan_win_handles.h"
#include "zan/win/zan_win_map.h"
#include "zan/win/zan_win_menu.h"
#include "zan/win/zan_win_metrics.h"

#include <algorithm>
#include <map>

// Looks up a named element and returns its native handle as a window. The name must be registered,
// because the lookup result is dereferenced directly.
static HWND zan_test_window(const char *name) {
    return static_cast<HWND>(zan_handle_get(name)->native_handle);
}

// The text metrics of a window's own font, measured apart from the driver.
struct ZanTestMeasure {
    // These are the average character width and line height of the window's font, taken from the
    // text metrics.
    int cw, ch;
    HWND window;
    HDC dc;
    HGDIOBJ old;
    // Borrows the window's device context and selects the font the window reports through
    // WM_GETFONT. The previous object is kept so the destructor can select it back before the
    // context is released.
    explicit ZanTestMeasure(HWND w) : window(w), dc(GetDC(w)) {
        old = SelectObject(dc, (HFONT)SendMessageA(w, WM_GETFONT, 0, 0));
        TEXTMETRICA metrics;
        GetTextMetricsA(dc, &metrics);
        cw = metrics.tmAveCharWidth;
        ch = metrics.tmHeight;
    }
    ~ZanTestMeasure() {
        SelectObject(dc, old);
        ReleaseDC(window, dc);
    }
    // Returns the pixel width of the text drawn in the selected font.
    int width(const char *text) {
        SIZE size;
        GetTextExtentPoint32A(dc, text, (int)strlen(text), &size);
        return size.cx;
    }
};

// The styles each window was created with, as the system reports the creation.
struct ZanTestCreation {
    DWORD style, ex_style;
};
// Filled by the creation hook with the styles each window asked for when it was created. SetUp
// clears it before every show, so only windows from that show appear.
static std::map<HWND, ZanTestCreation> zan_test_creations;

// On HCBT_CREATEWND this records the style and extended style from the creation parameters. These
// requested values can differ from what GetWindowLong reports later. Every hook code is then
// passed on to the next hook.
static LRESULT CALLBACK zan_test_creation_hook(int code, WPARAM w, LPARAM l) {
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTA *create = reinterpret_cast<CBT_CREATEWNDA *>(l)->lpcs;
        zan_test_creations[(HWND)w] = {(DWORD)create->style, create->dwExStyle};
    }
    return CallNextHookEx(nullptr, code, w, l);
}

class ZanWinMapTest : public ZanWinTest {
  protected:
    void SetUp() override {
        ZanWinTest::SetUp();
        // The next free control identifier is recorded before mapping, because the identifier test
        // counts up from it.
        first_id = zan_win_control_id + 1;
        dialog = zan_test_every_type_dialog();
        zan_test_creations.clear();
        // The hook is installed for this thread only and removed right after the show, so it sees
        // exactly the windows that the show creates.
        HHOOK hook =
            SetWindowsHookExA(WH_CBT, zan_test_creation_hook, nullptr, GetCurrentThreadId());
        ASSERT_EQ(zan_dialog_show(dialog), 0);
        UnhookWindowsHookEx(hook);
    }
    ZanElement *dialog = nullptr;
    int first_id = 0;
};

struct ZanStyleCase {
    const char *name, *window_class;
    DWORD bits; // all of them are set
    int kind;   // the low five style bits, -1 not checked
    DWORD ex_bits;
};

TEST_F(ZanWinMapTest, ControlsHaveTheirClassesAndStyles) {
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const ZanStyleCase cases[] = {
        {"button", "ZANBUTTON", child | WS_TABSTOP | BS_NOTIFY, BS_OWNERDRAW, 0},
        {"label", "ZANSTATIC", child, SS_LEFT, 0},
        {"text", "ZANEDIT", child | WS_TABSTOP | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_BORDER, 0,
         WS_EX_CLIENTEDGE},
        {"multiline", "ZANEDIT",
         child | ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_HSCROLL | WS_BORDER, -1,
         WS_EX_CLIENTEDGE},
        {"toggle", "ZANBUTTON", child | WS_TABSTOP | BS_NOTIFY, BS_AUTOCHECKBOX, 0},
        {"radio_a", "ZANBUTTON", child | WS_TABSTOP | WS_GROUP, BS_AUTORADIOBUTTON, 0},
        {"radio_b", "ZANBUTTON", child | WS_TABSTOP, BS_AUTORADIOBUTTON, 0},
        {"titled_frame", "ZANBUTTON", child, BS_GROUPBOX, 0},
        {"plain_frame", "ZANSTATIC", child, SS_ETCHEDFRAME, 0},
        {"canvas", "ZANCnv", child | WS_TABSTOP | WS_BORDER, -1, 0},
        {"list", "ZANLISTBOX", child | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, -1, WS_EX_CLIENTEDGE},
        {"dropdown", "ZANCOMBOBOX", child | WS_TABSTOP | WS_VSCROLL, CBS_DROPDOWNLIST,
         WS_EX_CLIENTEDGE},
        {"editbox", "ZANCOMBOBOX", child | WS_VSCROLL | CBS_AUTOHSCROLL, CBS_SIMPLE,
         WS_EX_CLIENTEDGE},
        {"separator", "ZANSTATIC", child, SS_ETCHEDHORZ, 0},
        {"z1", "ZANSTATIC", child, -1, 0},
    };
    // For each control: the class name must begin with the expected prefix, the creation style
    // must contain every listed bit, and the kind must match. For combo boxes the kind is the low
    // two style bits (CBS_SIMPLE 1, CBS_DROPDOWNLIST 3); for other controls it is the low five
    // bits. The control's window must also map back to its element and have the dialog as its
    // parent.
    for (const ZanStyleCase &c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = zan_test_window(c.name);
        ASSERT_TRUE(IsWindow(window));
        EXPECT_EQ(zan_test_window_class(window).rfind(c.window_class, 0), 0u);
        ASSERT_TRUE(zan_test_creations.count(window));
        DWORD style = zan_test_creations[window].style;
        EXPECT_EQ(style & c.bits, c.bits);
        bool combo = strcmp(c.window_class, "ZANCOMBOBOX") == 0;
        if (c.kind >= 0) {
            EXPECT_EQ((int)(style & (combo ? 3 : 0x1F)), c.kind);
        }
        EXPECT_EQ(zan_test_creations[window].ex_style & c.ex_bits, c.ex_bits);
        EXPECT_EQ(zan_win_handle_element(window), zan_handle_get(c.name));
        EXPECT_EQ(GetParent(window), dialog->native_handle);
    }
    // Only radio_a starts a group, so radio_b joins it. The list is created without extended
    // selection.
    EXPECT_EQ(zan_test_creations[zan_test_window("radio_b")].style & WS_GROUP, 0u);
    EXPECT_EQ(zan_test_creations[zan_test_window("list")].style & LBS_EXTENDEDSEL, 0u);
    EXPECT_FALSE(IsWindowVisible(zan_test_window("z2")));
    EXPECT_TRUE(IsWindowVisible(zan_test_window("z1")));
    // Boxes and fills stand on the dialog's window.
    EXPECT_EQ(zan_handle_get("fill")->native_handle, dialog->native_handle);
    EXPECT_EQ(zan_handle_get("zbox")->native_handle, dialog->native_handle);
    // The radio's WIN_LASTTOGGLE entry holds radio_a's element pointer, so the test compares
    // pointers, not strings.
    EXPECT_EQ(zan_env_get(zan_handle_get("radio"), "WIN_LASTTOGGLE"),
              reinterpret_cast<const char *>(zan_handle_get("radio_a")));

    HWND window = static_cast<HWND>(dialog->native_handle);
    EXPECT_EQ(zan_test_window_class(window).rfind("ZAN", 0), 0u);
    // The dialog's class and the canvas's class are checked for exactly these class styles, with
    // no extra bits.
    EXPECT_EQ(GetClassLongA(window, GCL_STYLE), (DWORD)(CS_OWNDC | CS_PARENTDC | CS_SAVEBITS));
    EXPECT_EQ(GetClassLongA(zan_test_window("canvas"), GCL_STYLE),
              (DWORD)(CS_CLASSDC | CS_DBLCLKS));
    DWORD style = GetWindowLongA(window, GWL_STYLE); // the system adds the caption
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME),
              (DWORD)(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    char title[32];
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "Every element");
}

TEST_F(ZanWinMapTest, ControlIdentifiersFollowTheMappingOrder) {
    // Identifiers are given one after another from first_id in this order. It differs from the
    // style table: multiline comes after titled_frame, and z2 is counted even though it stays
    // hidden.
    const char *order[] = {"button",      "label",     "text",         "toggle",
                           "radio_a",     "radio_b",   "titled_frame", "multiline",
                           "plain_frame", "canvas",    "list",         "dropdown",
                           "editbox",     "separator", "z1",           "z2"};
    int expected = first_id;
    for (const char *name : order)
        EXPECT_EQ(GetDlgCtrlID(zan_test_window(name)), expected++) << name;
}

TEST_F(ZanWinMapTest, MenusTakeTheirCommandIdentifiersInOrder) {
    const struct {
        const char *name;
        int id;
    } ids[] = {{"menu", 10},    {"item_a", 11},       {"item_b", 12},
               {"submenu", 13}, {"submenu_menu", 14}, {"item_c", 15}};
    for (const auto &c : ids) {
        EXPECT_EQ(zan_handle_get(c.name)->command_id, c.id) << c.name;
        EXPECT_EQ(zan_win_command_id_element(c.id), zan_handle_get(c.name));
    }
    HMENU bar = GetMenu(static_cast<HWND>(dialog->native_handle));
    ASSERT_EQ(bar, zan_handle_get("menu")->native_handle);
    // The bar has three entries: the item at position 1 carries identifier 12, and the one at
    // position 2 opens the submenu's native menu. An item's native handle is the menu it sits in.
    EXPECT_EQ(GetMenuItemCount(bar), 3);
    EXPECT_EQ(GetMenuItemID(bar, 1), 12u);
    EXPECT_EQ(GetSubMenu(bar, 2), zan_handle_get("submenu")->native_handle);
    EXPECT_EQ(zan_handle_get("item_a")->native_handle, bar);
    EXPECT_EQ(zan_element_dialog_get(zan_handle_get("item_c")), dialog);
    EXPECT_EQ(zan_win_command_id_element(9), nullptr);
}

TEST_F(ZanWinMapTest, NaturalSizesFollowTheFontsAndTexts) {
    // Every expected size is measured with the button's font, so this requires all these controls
    // to use that font. widest_item is the longest item's width in whole average characters,
    // rounded down.
    ZanTestMeasure m(zan_test_window("button"));
    int edges = 2 * GetSystemMetrics(SM_CYEDGE), bar = GetSystemMetrics(SM_CXVSCROLL);
    int widest_item = m.width("second item") / m.cw;
    const struct {
        const char *name;
        int w, h;
    } cases[] = {
        {"button", m.width("Button") + 4 * m.cw, m.ch + 13},
        {"label", std::max(m.width("Label"), m.width("of two lines")) + 1, 2 * m.ch},
        {"text", m.width("abc") + 8, m.ch + 10},
        {"toggle", m.width("Toggle") + 24, std::max(m.ch, 16)},
        {"list", (widest_item + 3) * m.cw, 3 * m.ch + edges + 2},
        {"dropdown", (widest_item + 3) * m.cw + bar, m.ch + edges + 4},
        {"editbox", (widest_item + 3) * m.cw + bar, 3 * m.ch + edges + 2 + m.ch + 10},
        {"multiline", 5 * m.cw + 2 * m.cw + bar, (int)(2 * m.ch + m.ch / 2.0 + 2)},
        {"canvas", 120, 60},
    };
    for (const auto &c : cases) {
        ZanElement *element = zan_handle_get(c.name);
        EXPECT_EQ(element->natural_w, c.w) << c.name;
        EXPECT_EQ(element->natural_h, c.h) << c.name;
    }
}

TEST_F(ZanWinMapTest, WindowsHaveTheLayoutsPositionsAndSizes) {
    HWND window = static_cast<HWND>(dialog->native_handle);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, dialog->current_w);
    EXPECT_EQ(client.bottom, dialog->current_h);
    // Each window's rectangle is mapped into the dialog's client coordinates and compared with the
    // layout's position and size.
    for (const char *name :
         {"button", "label", "text", "toggle", "radio_a", "radio_b", "titled_frame", "multiline",
          "plain_frame", "canvas", "list", "editbox", "separator", "z1"}) {
        ZanElement *element = zan_handle_get(name);
        RECT r;
        GetWindowRect(zan_test_window(name), &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT *>(&r), 2);
        EXPECT_EQ(r.left, element->pos_x) << name;
        EXPECT_EQ(r.top, element->pos_y) << name;
        EXPECT_EQ(r.right - r.left, element->current_w) << name;
        // A list box keeps a whole number of items.
        if (strcmp(name, "list") == 0) {
            // The list's height may differ from the layout height, but the difference must be less
            // than one item height.
            int item = (int)SendMessageA(zan_test_window(name), LB_GETITEMHEIGHT, 0, 0);
            EXPECT_GT(r.bottom - r.top, element->current_h - item);
        } else {
            EXPECT_EQ(r.bottom - r.top, element->current_h) << name;
        }
    }
}

TEST_F(ZanWinMapTest, ListsAndTextsStartWithTheirValues) {
    // The list holds three items with none selected. The dropdown starts on index 1 and the
    // editbox on index 0.
    EXPECT_EQ(SendMessageA(zan_test_window("list"), LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(zan_test_window("list"), LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(zan_test_window("dropdown"), CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageA(zan_test_window("editbox"), CB_GETCURSEL, 0, 0), 0);
    char text[32];
    GetWindowTextA(zan_test_window("multiline"), text, sizeof text);
    // The window text carries CR LF, while VALUE reads back with a plain LF.
    EXPECT_STREQ(text, "two\r\nlines");
    EXPECT_STREQ(zan_attr_get(zan_handle_get("multiline"), "VALUE"), "two\nlines");
    EXPECT_EQ(SendMessageA(zan_test_window("toggle"), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_STREQ(zan_attr_get(zan_handle_get("canvas"), "POSX"), "0.0");
}

TEST_F(ZanWinMapTest, UnmappingReleasesWindowsAndIdentifiers) {
    std::vector<HWND> windows;
    for (const char *name : {"button", "text", "canvas", "list", "editbox"})
        windows.push_back(zan_test_window(name));
    HWND window = static_cast<HWND>(dialog->native_handle);
    // Hiding and then destroying the dialog destroys every child window and removes it from the
    // handle map. It also releases the command identifiers, as identifier 11 shows.
    zan_element_hide(dialog);
    zan_element_destroy(dialog);
    dialog = nullptr;
    EXPECT_FALSE(IsWindow(window));
    for (HWND w : windows) {
        EXPECT_FALSE(IsWindow(w));
        EXPECT_EQ(zan_win_handle_element(w), nullptr);
    }
    EXPECT_EQ(zan_win_command_id_element(11), nullptr);
    ZanElement *menu = zan_handle_get("menu");
    ASSERT_NE(menu, nullptr); // a named menu outlives its dialog
    // The named menu element outlives its dialog but has no native menu any more. A menu built
    // afterwards takes identifiers 10 and 11 again, so released identifiers are reused from the
    // lowest.
    EXPECT_EQ(menu->native_handle, nullptr);
    ZanElement *other = zan_menu_new(zan_item_new("again", nullptr), nullptr);
    zan_win_menu_build(other);
    EXPECT_EQ(other->command_id, 10);
    EXPECT_EQ(other->first_child->command_id, 11);
    zan_element_destroy(other);
    zan_element_destroy(menu);
}

struct ZanListKindCase {
    const char *dropdown, *editbox, *window_class;
    int kind; // combo-box kind, or -1 for a list box
};

class ZanWinListKind : public ZanWinTest, public ::testing::WithParamInterface<ZanListKindCase> {};

// DROPDOWN alone gives a drop-down list, DROPDOWN with EDITBOX gives an editable drop-down, and
// EDITBOX alone gives a simple combo box. With neither attribute the control is a list box.
// _EDITBOX_ZANWIN is set exactly when EDITBOX is "YES".
TEST_P(ZanWinListKind, DropdownAndEditboxChooseTheControl) {
    const ZanListKindCase &c = GetParam();
    ZanElement *list = zan_list_new(nullptr);
    zan_attr_set(list, "1", "one");
    if (c.dropdown) zan_attr_set(list, "DROPDOWN", c.dropdown);
    if (c.editbox) zan_attr_set(list, "EDITBOX", c.editbox);
    ZanElement *dialog = zan_dialog_new(list);
    zan_element_map(dialog);
    HWND window = static_cast<HWND>(list->native_handle);
    EXPECT_EQ(zan_test_window_class(window), c.window_class);
    if (c.kind >= 0) {
        EXPECT_EQ((int)(GetWindowLongA(window, GWL_STYLE) & 3), c.kind);
    }
    bool editable = c.editbox && strcmp(c.editbox, "YES") == 0;
    EXPECT_EQ(zan_dict_get(list->attributes, "_EDITBOX_ZANWIN") != nullptr, editable);
    zan_element_destroy(dialog);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ZanWinListKind,
    ::testing::Values(ZanListKindCase{"YES", "NO", "ZANCOMBOBOX", CBS_DROPDOWNLIST},
                      ZanListKindCase{"YES", "YES", "ZANCOMBOBOX", CBS_DROPDOWN},
                      ZanListKindCase{nullptr, "YES", "ZANCOMBOBOX", CBS_SIMPLE},
                      ZanListKindCase{nullptr, nullptr, "ZANLISTBOX", -1}));

TEST_F(ZanWinTest, DialogWithoutCaptionIsABarePopup) {
    struct {
        const char *border;
        DWORD expected;
    } cases[] = {{"NO", WS_POPUP}, {nullptr, WS_POPUP | WS_BORDER}};
    for (const auto &c : cases) {
        ZanElement *dialog = zan_dialog_new(zan_label_new("bare"));
        // With the maximize, minimize, menu and resize boxes turned off, the dialog is a popup
        // without a caption. BORDER "NO" also removes WS_BORDER.
        for (const char *name : {"MAXBOX", "MINBOX", "MENUBOX", "RESIZE"})
            zan_attr_set(dialog, name, "NO");
        if (c.border) zan_attr_set(dialog, "BORDER", c.border);
        zan_element_map(dialog);
        DWORD style = GetWindowLongA(static_cast<HWND>(dialog->native_handle), GWL_STYLE);
        EXPECT_EQ(style & (WS_POPUP | WS_BORDER | WS_CAPTION), c.expected);
        int border = zan_win_dialog_border(dialog);
        // The border measure is 0 without a border and twice SM_CXBORDER with one. The caption
        // measure is twice SM_CYBORDER in both cases.
        EXPECT_EQ(border, c.border ? 0 : 2 * GetSystemMetrics(SM_CXBORDER));
        EXPECT_EQ(zan_win_dialog_caption(dialog), 2 * GetSystemMetrics(SM_CYBORDER));
        RECT screen;
        GetWindowRect(GetDesktopWindow(), &screen);
        // Half the screen is rounded up before the border is taken off. On a 1920-wide screen with
        // a border of 2, that gives 1921/2 - 2 = 958.
        EXPECT_EQ(zan_win_screen_width_part(dialog, 2), (screen.right + 1) / 2 - border);
        zan_element_destroy(dialog);
    }
}

TEST_F(ZanWinTest, TextValuesGetCarriageReturnsBeforeLineFeeds) {
    struct {
        const char *value, *window_text;
    } cases[] = {{"a\nb", "a\r\nb"}, {"a\r\nb", "a\r\nb"}, {"\nx", "\r\nx"}};
    // Each LF gets a CR in front of it, including a leading LF, while an existing CR LF is not
    // doubled.
    for (const auto &c : cases) {
        ZanElement *text = zan_multiline_new(nullptr);
        zan_attr_set(text, "VALUE", c.value);
        ZanElement *dialog = zan_dialog_new(text);
        zan_element_map(dialog);
        char shown[16];
        GetWindowTextA(static_cast<HWND>(text->native_handle), shown, sizeof shown);
        EXPECT_STREQ(shown, c.window_text);
        zan_element_destroy(dialog);
    }
}

// An image element with the given palette attributes.
static ZanElement *
zan_test_image(int width, int height,
               std::initializer_list<std::pair<const char *, const char *>> palette) {
    std::vector<unsigned char> pixels(width * height);
    // Pixel values cycle 0, 1, 2, 3, so a row of eight holds index 3 at positions 3 and 7. Palette
    // attributes are set before zan_win_image_dib builds the bitmap into native_handle.
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = (unsigned char)(i % 4);
    ZanElement *image = zan_image_new(width, height, pixels.data());
    for (const auto &entry : palette) zan_attr_set(image, entry.first, entry.second);
    zan_win_image_dib(image);
    return image;
}

TEST_F(ZanWinTest, ImagesBecomeBitmapsWithPaletteAndMask) {
    struct {
        std::initializer_list<std::pair<const char *, const char *>> palette;
        int bits, colors;
    } cases[] = {
        {{}, 4, 16}, {{{"16", "1 2 3"}}, 8, 17}, {{{"16", "1 2 3"}, {"18", "4 5 6"}}, 8, 17}};
    for (const auto &c : cases) {
        ZanElement *image = zan_test_image(5, 2, c.palette);
        ZanDib *dib = static_cast<ZanDib *>(image->native_handle);
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(dib->header()->bmiHeader.biBitCount, c.bits);
        EXPECT_EQ((int)dib->header()->bmiHeader.biClrUsed, c.colors);
        // Five pixels take 3 bytes at 4 bits, padded to 4, or 5 bytes at 8 bits, padded to 8. Mask
        // rows take two bytes each, and no transparent index gives "-1".
        EXPECT_EQ(dib->bits.size(), (size_t)(c.bits == 4 ? 4 : 8) * 2); // rows padded to 4 bytes
        EXPECT_EQ(dib->mask.size(), 2u * 2);
        EXPECT_STREQ(zan_attr_get(image, "_TRANSP_INDEX"), "-1");
        zan_element_destroy(image);
    }
    // Index 3 takes the image's BGCOLOR and is transparent: pixels 3 and 7 of the top row.
    ZanElement *image =
        zan_test_image(8, 1, {{"3", "BGCOLOR"}, {"BGCOLOR", "10 20 30"}, {"1", "9 8 7"}});
    ZanDib *dib = static_cast<ZanDib *>(image->native_handle);
    EXPECT_STREQ(zan_attr_get(image, "_TRANSP_INDEX"), "3");
    RGBQUAD three = dib->header()->bmiColors[3], one = dib->header()->bmiColors[1];
    EXPECT_EQ(three.rgbRed, 10);
    EXPECT_EQ(three.rgbBlue, 30);
    EXPECT_EQ(one.rgbRed, 9);
    EXPECT_EQ(dib->header()->bmiColors[2].rgbGreen, 128); // the default palette
    // Mask bits run from the most significant bit, so index 3 at pixels 3 and 7 sets 0x10 and
    // 0x01.
    EXPECT_EQ(dib->mask[0], 0x11);
    EXPECT_EQ(dib->bits[0], 0x01); // pixels 0 and 1 in the high and low nibble
    zan_element_destroy(image);
    // A cursor image without a BGCOLOR entry makes index 0 black and transparent.
    image = zan_test_image(2, 2, {{"HOTSPOT", "1:1"}, {"0", "200 200 200"}});
    dib = static_cast<ZanDib *>(image->native_handle);
    // HOTSPOT marks the image as a cursor. Its index 0 becomes black although the palette entry
    // asks for 200 200 200.
    EXPECT_STREQ(zan_attr_get(image, "_TRANSP_INDEX"), "0");
    EXPECT_EQ(dib->header()->bmiColors[0].rgbRed, 0);
    zan_element_destroy(image);
}
