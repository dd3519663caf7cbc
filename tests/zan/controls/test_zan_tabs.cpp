// The tabs control "tabs" under Wine: sizing for the four sides, keys, mouse, scroll buttons,
// the page menu and vetoed changes, through its callbacks as the toolkit calls them, and its
// drawing read back from its window.
#include "tests/zan/controls/zan_controls_fixture.h"

#include "zan/controls/zan_tabs.h"
#include "zan/win/zan_win_metrics.h"

#include <string>
#include <vector>

namespace {

const char *const types[] = {"TOP", "BOTTOM", "LEFT", "RIGHT"};
enum { K_UP = 328, K_LEFT = 331, K_RIGHT = 333, K_DOWN = 336 };

ZanTabsData *tabs_data(ZanElement *tabs) {
    return zan_ctl_record_get<ZanTabsData>(tabs, "TABS_DATA");
}

template <class Fn>
Fn tabs_function(const char *name) {
    return zan_function_cast<Fn>(zan_function_get(name));
}

int key(ZanElement *tabs, int code) {
    return tabs_function<int (*)(ZanElement *, int)>("zantabs_k_any_cb")(tabs, code);
}

// A press and a release of button 1 at a window position (y down).
void click(ZanElement *tabs, int x, int y) {
    auto button =
        tabs_function<int (*)(ZanElement *, int, int, int, int, const char *)>("zantabs_button_cb");
    button(tabs, '1', 1, x, y, "  1   ");
    button(tabs, '1', 0, x, y, "  1   ");
}

std::vector<std::string> change_log;
int change_answer = ZAN_CB_DEFAULT;

int change_logged(ZanElement *, ZanElement *to, ZanElement *from) {
    change_log.push_back(std::string(zan_attr_get(from, "TABTITLE")) + ">" +
                         zan_attr_get(to, "TABTITLE"));
    return change_answer;
}

const GvColor grey = gv_color_encode(192, 192, 192), white = gv_color_encode(255, 255, 255),
              dark = gv_color_encode(64, 64, 64);

class ZanTabsTest : public ZanControlsFixture {
  protected:
    std::vector<ZanElement *> pages;
    ZanElement *dialog = nullptr;

    void SetUp() override {
        ZanControlsFixture::SetUp();
        change_log.clear();
        change_answer = ZAN_CB_DEFAULT;
        zan_function_set("t_change", zan_callback(change_logged));
    }

    // Pages of 120 x 60 with the titles; a title "" with a TABSIZE gives that text length.
    ZanElement *made(std::vector<const char *> titles) {
        pages.clear();
        for (const char *title : titles) {
            ZanElement *page = zan_canvas_new("");
            zan_attr_list_set(page, "RASTERSIZE=120x60,BORDER=NO");
            if (title) zan_attr_set(page, "TABTITLE", title);
            pages.push_back(page);
        }
        std::vector<ZanElement *> list = pages;
        list.push_back(nullptr);
        ZanElement *tabs = zan_tabs_new(list.data());
        EXPECT_NE(tabs, nullptr);
        return tabs;
    }

    ZanElement *shown(ZanElement *tabs, const char *type, const char *attributes = "") {
        zan_attr_set(tabs, "TABTYPE", type);
        zan_attr_list_set(tabs, attributes);
        dialog = zan_dialog_new(zan_vbox_new(tabs, nullptr));
        zan_attr_list_set(dialog, "TITLE=tabs,BGCOLOR=\"192 192 192\"");
        EXPECT_EQ(zan_dialog_show_at(dialog, 50, 50), 0);
        zan_test_settle();
        return tabs;
    }

    std::string page_shown(ZanElement *tabs) {
        const char *value = zan_attr_get(tabs, "VALUE");
        return value ? zan_attr_get(zan_handle_get(value), "TABTITLE") : "(none)";
    }
};

} // namespace

TEST_F(ZanTabsTest, SizingForTheFourSides) {
    for (int type = 0; type < 4; type++) {
        SCOPED_TRACE(types[type]);
        ZanElement *tabs = made({"", "", ""});
        const char *sizes[] = {"7", "14", "21"};
        for (int i = 0; i < 3; i++) zan_attr_set(pages[i], "TABSIZE", sizes[i]);
        shown(tabs, types[type]);
        ZanTabsData *data = tabs_data(tabs);
        int h = 0;
        zan_win_char_size_get(pages[0], nullptr, &h);
        ASSERT_GT(h, 0);
        bool side = type >= 2;
        std::vector<int> lengths,
            expected = side ? std::vector<int>{6 + h, 5 + h, 6 + h} : std::vector<int>{29, 35, 43};
        for (const ZanTabsTab &tab : data->tabs) lengths.push_back(tab.length);
        EXPECT_EQ(lengths, expected);
        int band = side ? std::max(std::max(h, 21) + 22, 51) + 1 : h + 7;
        EXPECT_EQ(data->band, band);
        EXPECT_EQ(data->total, expected[0] + expected[1] + expected[2]);
        EXPECT_EQ(zan_element_natural_width_get(tabs), 120 + 20 + (side ? band : 0));
        EXPECT_EQ(zan_element_natural_height_get(tabs), 60 + 20 + (side ? 0 : band));
        // The first page inside the control's window, past the band and a margin of 10.
        HWND page = static_cast<HWND>(zan_element_handle_get(pages[0]));
        RECT r;
        GetWindowRect(page, &r);
        MapWindowPoints(HWND_DESKTOP, GetParent(page), reinterpret_cast<POINT *>(&r), 1);
        EXPECT_EQ(r.left, type == 2 ? band + 10 : 10);
        EXPECT_EQ(r.top, type == 0 ? band + 10 : 10);
        EXPECT_TRUE(IsWindowVisible(page));
        EXPECT_FALSE(IsWindowVisible(static_cast<HWND>(zan_element_handle_get(pages[1]))));
        zan_element_destroy(dialog);
    }
}

TEST_F(ZanTabsTest, UntitledPagesGetBlankTabs) {
    ZanElement *tabs = shown(made({"one", nullptr, "three"}), "TOP");
    EXPECT_STREQ(zan_attr_get(pages[1], "TABTITLE"), "   ");
    EXPECT_STREQ(zan_attr_get(pages[1], "TABSIZE"), "0");
    // Unnamed pages are named for the pages box.
    EXPECT_STRNE(zan_handle_name_get(pages[1]), nullptr);
    EXPECT_EQ(page_shown(tabs), "one");
    // The control keeps its repaint action.
    zan_attr_set(tabs, "ACTION", "something");
    EXPECT_STREQ(zan_attr_get(tabs, "ACTION"), "zantabs_repaint_cb");
}

TEST_F(ZanTabsTest, KeysWrapAlongTheSide) {
    struct Case {
        int type, from, code, result, to;
    };
    const Case cases[] = {
        {0, 3, K_RIGHT, ZAN_CB_REFUSE, 0},
        {0, 0, K_LEFT, ZAN_CB_REFUSE, 3},
        {1, 1, K_RIGHT, ZAN_CB_REFUSE, 2},
        {2, 0, K_UP, ZAN_CB_REFUSE, 3},
        {2, 3, K_DOWN, ZAN_CB_REFUSE, 0},
        {3, 2, K_UP, ZAN_CB_REFUSE, 1},
        // Keys across the side are not the control's.
        {0, 1, K_DOWN, ZAN_CB_DEFAULT, 1},
        {2, 1, K_RIGHT, ZAN_CB_DEFAULT, 1},
        {0, 1, 'a', ZAN_CB_DEFAULT, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(types[c.type]) + " " + std::to_string(c.from) + " " +
                     std::to_string(c.code));
        ZanElement *tabs = shown(made({"a", "b", "c", "d"}), types[c.type]);
        zan_attr_set(tabs, "VALUE", zan_handle_name_get(pages[c.from]));
        EXPECT_EQ(key(tabs, c.code), c.result);
        EXPECT_EQ(tabs_data(tabs)->current, c.to);
        EXPECT_EQ(page_shown(tabs), std::string(1, "abcd"[c.to]));
        zan_element_destroy(dialog);
    }
}

TEST_F(ZanTabsTest, ChangesCanBeVetoed) {
    ZanElement *tabs = shown(made({"a", "b", "c"}), "TOP", "TABCHANGE_CB=t_change");
    ZanTabsData *data = tabs_data(tabs);
    EXPECT_EQ(key(tabs, K_RIGHT), ZAN_CB_REFUSE);
    EXPECT_EQ(change_log, (std::vector<std::string>{"a>b"}));
    EXPECT_EQ(page_shown(tabs), "b");
    change_answer = ZAN_CB_REFUSE;
    EXPECT_EQ(key(tabs, K_RIGHT), ZAN_CB_REFUSE); // consumed all the same
    EXPECT_EQ(data->current, 1);
    EXPECT_EQ(page_shown(tabs), "b");
    EXPECT_EQ(change_log.size(), 2u);

    // An inactive page: not by key, click or menu, without asking; by "VALUE" it is.
    change_answer = ZAN_CB_DEFAULT;
    change_log.clear();
    zan_attr_set(pages[2], "ACTIVE", "NO");
    key(tabs, K_RIGHT);
    int x = data->tabs[0].length + data->tabs[1].length + data->tabs[2].length / 2;
    click(tabs, x, data->band / 2);
    ZanElement *menu = zan_tabs_menu_new(data);
    ZanElement *third = zan_element_last_child(menu);
    tabs_function<int (*)(ZanElement *)>("zantabs_popup_menu")(third);
    zan_element_destroy(menu);
    EXPECT_EQ(data->current, 1);
    EXPECT_TRUE(change_log.empty());
    zan_attr_set(tabs, "VALUE", zan_handle_name_get(pages[2]));
    EXPECT_EQ(data->current, 2);
    EXPECT_EQ(page_shown(tabs), "c");
    EXPECT_TRUE(change_log.empty());
    // An unknown name changes nothing.
    zan_attr_set(tabs, "VALUE", "no such page");
    EXPECT_EQ(data->current, 2);
}

TEST_F(ZanTabsTest, ClicksAndTheMenu) {
    ZanElement *tabs = shown(made({"one", "two", "three"}), "TOP", "TABCHANGE_CB=t_change");
    ZanTabsData *data = tabs_data(tabs);
    // The middle of the third tab, then of the first; outside the band nothing.
    click(tabs, data->tabs[0].length + data->tabs[1].length + 5, data->band / 2);
    click(tabs, 5, data->band / 2);
    click(tabs, 5, data->band + 5);
    EXPECT_EQ(change_log, (std::vector<std::string>{"one>three", "three>one"}));

    ZanElement *menu = zan_tabs_menu_new(data);
    std::vector<std::string> items;
    for (ZanElement *item = zan_element_child_next(menu, nullptr); item;
         item = zan_element_child_next(menu, item))
        items.push_back(std::string(zan_attr_get(item, "TITLE")) + " " +
                        zan_attr_get(item, "ZANTABS_ID") + " " +
                        (zan_attr_get(item, "VALUE") ? zan_attr_get(item, "VALUE") : "-"));
    EXPECT_EQ(items, (std::vector<std::string>{"one    0 ON", "two    1 -", "three    2 -"}));
    tabs_function<int (*)(ZanElement *)>("zantabs_popup_menu")(
        zan_element_child_next(menu, zan_element_child_next(menu, nullptr)));
    zan_element_destroy(menu);
    EXPECT_EQ(page_shown(tabs), "two");
}

// Many pages in a narrow control: the "next" scroll button steps through all of them, and the
// current tab is always one of those shown.
TEST_F(ZanTabsTest, ScrollButtonsStepThroughThePages) {
    for (int type : {0, 2}) {
        SCOPED_TRACE(types[type]);
        ZanElement *tabs = made({"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta"});
        for (ZanElement *page : pages)
            zan_attr_set(page, "RASTERSIZE", type == 0 ? "150x60" : "60x100");
        shown(tabs, types[type]);
        ZanTabsData *data = tabs_data(tabs);
        ASSERT_EQ(data->range.scroll_buttons, 1);
        // "next": the end of the strip along a top side; for side tabs the end of the side,
        // next to the panel.
        int length = zan_tabs_length(data), band = data->band;
        int x = type == 0 ? length - 8 : band - 6, y = type == 0 ? band - 6 : length - 5;
        for (int step = 1; step <= 8; step++) {
            click(tabs, x, y);
            EXPECT_EQ(data->current, step % 7);
            const ZanTabsRange &r = data->range;
            EXPECT_LE(r.first, data->current);
            EXPECT_GE(r.last, data->current);
        }
        zan_element_destroy(dialog);
    }
}

// The current tab stands one pixel further out than the others and opens into the panel,
// where the others sit on the panel's edge; an inactive page's title is grey.
TEST_F(ZanTabsTest, CurrentTabIsRaisedAndOpen) {
    for (int type = 0; type < 4; type++) {
        SCOPED_TRACE(types[type]);
        ZanElement *tabs = shown(made({"first", "second", "third"}), types[type]);
        zan_attr_set(pages[2], "ACTIVE", "NO");
        zan_attr_set(tabs, "VALUE", zan_handle_name_get(pages[1]));
        zan_test_settle(50);
        ZanTabsData *data = tabs_data(tabs);
        int W = data->width, H = data->height, T = data->band;
        ASSERT_EQ(data->range.scroll_buttons, 0);
        // Along positions of the middles of tab 0 (another) and tab 1 (current).
        int other = 1 + data->tabs[0].length / 2;
        int current = 1 + data->tabs[0].length + data->tabs[1].length / 2;
        // Drawing coordinates of a point at a distance out from the panel, along the side.
        auto at = [&](int along, int out) -> std::pair<int, int> {
            switch (type) {
            case 0: return {along, H - T - 2 + out};
            case 1: return {along, T - out};
            case 2: return {T - out, H - 1 - along};
            default: return {W - T - 2 + out, H - 1 - along};
            }
        };
        GvColor edge = type == 0 || type == 2 ? white : dark;
        auto pixel = [&](int along, int out) {
            auto [x, y] = at(along, out);
            return zan_test_window_pixel(tabs, x, y);
        };
        EXPECT_EQ(pixel(current, T), edge);   // the current tab's outer edge
        EXPECT_EQ(pixel(other, T), grey);     // above the other tab: nothing
        EXPECT_EQ(pixel(other, T - 1), edge); // the other tab's outer edge
        EXPECT_EQ(pixel(other, 0), edge);     // the panel's edge under the other tab
        EXPECT_EQ(pixel(current, 0), grey);   // and none under the current one
        // Titles: black on the active tabs, grey on the inactive third.
        auto inks = [&](int first, int length) {
            std::pair<int, int> found = {0, 0};
            for (int along = first + 3; along < first + length - 3; along++)
                for (int out = 3; out < T - 3; out++) {
                    GvColor c = pixel(along, out);
                    found.first += c == 0;
                    found.second += c == 0x808080;
                }
            return found;
        };
        auto third = inks(data->tabs[0].length + data->tabs[1].length, data->tabs[2].length);
        auto first = inks(0, data->tabs[0].length);
        EXPECT_EQ(third.first, 0);
        EXPECT_GT(third.second, 5);
        EXPECT_GT(first.first, 5);
        zan_element_destroy(dialog);
    }
}

TEST_F(ZanTabsTest, DestroyWithoutAWindow) {
    // A control that was never shown has no canvas: the active one stays.
    GvOffImage *image = gv_offimage_create(8, 8);
    GvCanvasHandle canvas = gv_canvas_create(gv_offimage_driver_get(), image);
    gv_canvas_activate(canvas);
    zan_element_destroy(made({"a", "b"}));
    EXPECT_EQ(gv_canvas_active_get(), canvas);
    ZanElement *tabs = shown(made({"a", "b"}), "BOTTOM");
    EXPECT_NE(tabs_data(tabs)->buffer_canvas, nullptr);
    gv_canvas_activate(canvas);
    zan_element_destroy(dialog);
    EXPECT_EQ(gv_canvas_active_get(), canvas);
    gv_canvas_kill(canvas);
    gv_offimage_kill(image);
}

// The middle scroll button pops the page menu up; picking an item there selects its page.
TEST_F(ZanTabsTest, MenuButtonPopsUpThePages) {
    ZanElement *tabs = made({"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta"});
    for (ZanElement *page : pages) zan_attr_set(page, "RASTERSIZE", "150x60");
    shown(tabs, "TOP", "TABCHANGE_CB=t_change");
    ZanTabsData *data = tabs_data(tabs);
    ASSERT_EQ(data->range.scroll_buttons, 1);
    int x = zan_tabs_length(data) - 51 + 25, y = data->band - 6;
    HWND menu = nullptr;
    ZanRobot robot(
        {[&] { return (menu = zan_test_thread_window("#32768")) != nullptr; }, zan_robot_do([&] {
             // The third item.
             for (int key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN})
                 PostMessageA(menu, WM_KEYDOWN, key, 0);
         })});
    click(tabs, x, y);
    EXPECT_TRUE(robot.finished());
    EXPECT_EQ(change_log, (std::vector<std::string>{"alpha>gamma"}));
    EXPECT_EQ(page_shown(tabs), "gamma");
    EXPECT_EQ(zan_test_thread_window("#32768"), nullptr);
}

TEST_F(ZanTabsTest, AttributesSetTheRecord) {
    ZanElement *tabs = made({"a", "b"});
    ZanTabsData *data = tabs_data(tabs);
    zan_attr_set(tabs, "FONT", "HELVETICA_BOLD_10");
    ASSERT_NE(data->font, nullptr);
    std::string mapped = data->font;
    zan_attr_set(tabs, "FONT", "NO_SUCH_FONT_7"); // not mapped: kept
    EXPECT_EQ(mapped, data->font);
    zan_attr_set(tabs, "WIN_FONT_ACTIVE", "Arial, Bold 9");
    EXPECT_STREQ(data->active_font, "Arial, Bold 9");
    zan_attr_set(tabs, "FONT_INACTIVE", "COURIER_NORMAL_8");
    EXPECT_NE(data->inactive_font, nullptr);
    zan_attr_list_set(tabs, "BGCOLOR=\"100 50 0\",FGCOLOR=\"0 0 255\"");
    EXPECT_EQ(data->background, gv_color_encode(100, 50, 0));
    EXPECT_EQ(data->light, gv_color_encode(255, 205, 155));
    EXPECT_EQ(data->mid, gv_color_encode(50, 25, 0));
    EXPECT_EQ(data->foreground, gv_color_encode(0, 0, 255));
    for (auto [type, read] : {std::pair{"BOTTOM", ZAN_TABS_BOTTOM},
                              {"RIGHT", ZAN_TABS_RIGHT},
                              {"sideways", ZAN_TABS_TOP},
                              {"LEFT", ZAN_TABS_LEFT}}) {
        zan_attr_set(tabs, "TABTYPE", type);
        EXPECT_EQ(data->type, read) << type;
    }
    // Shown on its own colour with its font; "VALUE" reads the pages box's.
    shown(tabs, "LEFT");
    EXPECT_EQ(data->background, gv_color_encode(100, 50, 0));
    EXPECT_STREQ(zan_attr_get(tabs, "VALUE"), zan_handle_name_get(pages[0]));
    EXPECT_EQ(zan_test_window_pixel(tabs, data->width / 2, data->height / 2),
              gv_color_encode(100, 50, 0));
}
