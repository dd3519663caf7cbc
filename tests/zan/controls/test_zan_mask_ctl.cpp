// Input masks on a text element under Wine: keys typed and texts pasted into the edit control
// go through the mask's key callback.
#include "tests/zan/controls/zan_controls_fixture.h"

#include "zan/controls/zan_mask_ctl.h"
#include "zan/win/zan_win_show.h"

#include <string.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> calls;

int app_action(ZanElement *, int key, const char *new_text) {
    calls.push_back("action " + std::to_string(key) + " " + new_text);
    return ZAN_CB_DEFAULT;
}

int matched(ZanElement *) {
    calls.push_back("matched");
    return ZAN_CB_DEFAULT;
}

class ZanMaskTest : public ZanControlsFixture {
  protected:
    void SetUp() override {
        ZanControlsFixture::SetUp();
        calls.clear();
        zan_function_set("app_action", zan_callback(app_action));
        zan_function_set("matched", zan_callback(matched));
        text = zan_text_new(nullptr);
        zan_attr_set(text, "SIZE", "200x");
        dialog = zan_dialog_new(zan_vbox_new(text, nullptr));
        ASSERT_EQ(zan_dialog_show(dialog), 0);
        zan_messages_drain();
        SetFocus(window());
        zan_messages_drain();
    }
    HWND window() const { return static_cast<HWND>(text->native_handle); }
    std::string value() const {
        const char *v = zan_attr_get(text, "VALUE");
        return v ? v : "(null)";
    }
    void press(int virtual_key) {
        PostMessageA(window(), WM_KEYDOWN, virtual_key, 1);
        zan_messages_drain();
        PostMessageA(window(), WM_KEYUP, virtual_key, 0xC0000001);
        zan_messages_drain();
    }
    void type(const char *keys) {
        for (const char *k = keys; *k; k++)
            press(*k == '.' ? VK_OEM_PERIOD : *k == '-' ? VK_OEM_MINUS : *k);
    }
    void paste(const std::string &clip) {
        ASSERT_TRUE(OpenClipboard(window()));
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, clip.size() + 1);
        memcpy(GlobalLock(block), clip.c_str(), clip.size() + 1);
        GlobalUnlock(block);
        SetClipboardData(CF_TEXT, block);
        CloseClipboard();
        SendMessageA(window(), WM_PASTE, 0, 0);
        zan_messages_drain();
    }
    void set_value(const char *v, const char *caret) {
        zan_attr_set(text, "VALUE", v);
        zan_attr_set(text, "CARET", caret);
    }
    ZanElement *text = nullptr;
    ZanElement *dialog = nullptr;
};

TEST_F(ZanMaskTest, IntegerRangeRefusesKeys) {
    zan_attr_set(text, "ACTION", "app_action");
    ASSERT_EQ(zan_mask_int_set(text, 0, 0, 99), 1);
    type("12");
    EXPECT_EQ(value(), "12");
    // The pattern takes a third digit, the range does not; a letter breaks the pattern.
    type("3");
    type("a");
    EXPECT_EQ(value(), "12");
    // The application's previous ACTION hears only the accepted keys.
    EXPECT_EQ(calls, (std::vector<std::string>{"action 49 1", "action 50 12"}));
    int n = -1;
    EXPECT_EQ(zan_mask_int_get(text, &n), 1);
    EXPECT_EQ(n, 12);

    // Every intermediate text lies in the range: with the minimum 10 a first "5" is refused.
    set_value("", "1");
    ASSERT_EQ(zan_mask_int_set(text, 0, 10, 99), 1);
    type("5");
    EXPECT_EQ(value(), "");
    // A minimum below 0: "-" alone is an unfinished beginning, read as 0.
    ASSERT_EQ(zan_mask_int_set(text, 0, -5, 5), 1);
    type("-");
    EXPECT_EQ(value(), "-");
    type("6");
    EXPECT_EQ(value(), "-");
    type("5");
    EXPECT_EQ(value(), "-5");
}

TEST_F(ZanMaskTest, FloatRange) {
    ASSERT_EQ(zan_mask_float_set(text, 0, 0, 10), 1);
    type(".5");
    EXPECT_EQ(value(), ".5");
    set_value("", "1");
    type("1.2.3");
    EXPECT_EQ(value(), "1.23");
    set_value("", "1");
    type("1");
    type("1");
    EXPECT_EQ(value(), "1");
    type(".");
    EXPECT_EQ(value(), "1.");
    float f = 0;
    EXPECT_EQ(zan_mask_float_get(text, &f), 1);
    EXPECT_EQ(f, 1.0f);
}

TEST_F(ZanMaskTest, AutofillForcedCharacters) {
    zan_attr_set(text, "ACTION", "app_action");
    zan_attr_set(text, "zanmaskMATCH_CB", "matched");
    ASSERT_EQ(zan_mask_set(text, "/d/d-/d/d", 1, 0), 1);
    type("12");
    EXPECT_EQ(value(), "12-");
    EXPECT_EQ(std::string(zan_attr_get(text, "CARET")), "4");
    EXPECT_EQ(zan_mask_check(text), 0);
    type("34");
    EXPECT_EQ(value(), "12-34");
    EXPECT_EQ(zan_mask_check(text), 1);
    // The match callback comes after the application's previous ACTION.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "action 52 12-34");
    EXPECT_EQ(calls.back(), "matched");
    // Backspace at the end can remove a forced character.
    set_value("12-", "4");
    press(VK_BACK);
    EXPECT_EQ(value(), "12");
}

// An insertion in the middle fills in the forced characters where the caret is.
TEST_F(ZanMaskTest, AutofillInsertsAtTheCaret) {
    ASSERT_EQ(zan_mask_set(text, "/d/d-/d/d", 1, 0), 1);
    set_value("134", "2");
    type("2");
    EXPECT_EQ(value(), "12-34");
    EXPECT_EQ(std::string(zan_attr_get(text, "CARET")), "4");
}

TEST_F(ZanMaskTest, CaselessAndChecks) {
    ASSERT_EQ(zan_mask_set(text, "abc", 0, 1), 1);
    auto action = zan_function_cast<int (*)(ZanElement *, int, const char *)>(
        zan_function_get("zanmaskACTION"));
    EXPECT_EQ(action(text, 'B', "AB"), ZAN_CB_DEFAULT);
    EXPECT_EQ(action(text, 'X', "ABX"), ZAN_CB_REFUSE);
    zan_attr_set(text, "VALUE", "ABC");
    EXPECT_EQ(zan_mask_check(text), 1);
    const char *v = nullptr;
    EXPECT_EQ(zan_mask_value_get(text, &v), 1);
    EXPECT_STREQ(v, "ABC");
    double d = 1;
    EXPECT_EQ(zan_mask_double_get(text, &d), 1); // "ABC" is acceptable; it reads as 0
    EXPECT_EQ(d, 0);
    zan_attr_set(text, "VALUE", "");
    int n = 7;
    EXPECT_EQ(zan_mask_int_get(text, &n), 0);
    EXPECT_EQ(n, 0);
    // A pattern that does not compile changes nothing; "EE" for a byte escape above 255.
    testing::internal::CaptureStdout();
    EXPECT_EQ(zan_mask_set(text, "/d/999", 0, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "EE\n");
    EXPECT_STREQ(zan_attr_get(text, "zanmaskMASK"), "abc");
    // A mask changed by the application to a broken pattern accepts every key.
    zan_attr_set(text, "zanmaskMASK", "(");
    EXPECT_EQ(action(text, 'x', "xyz"), ZAN_CB_DEFAULT);
}

// Long texts pasted: no fixed buffer, and long digit strings are read with range checks.
TEST_F(ZanMaskTest, PasteOfALongText) {
    ASSERT_EQ(zan_mask_set(text, "/d*", 0, 0), 1);
    std::string digits(300, '7');
    paste(digits);
    EXPECT_EQ(value(), digits);
    paste("7x");
    EXPECT_EQ(value(), digits);
    EXPECT_EQ(zan_mask_check(text), 1);

    set_value("", "1");
    ASSERT_EQ(zan_mask_int_set(text, 0, 0, 99), 1);
    paste("99999999999999999999999");
    EXPECT_EQ(value(), "");
    ASSERT_EQ(zan_mask_float_set(text, 0, -1, 1), 1);
    paste("-" + std::string(400, '9'));
    EXPECT_EQ(value(), "");
    paste("0." + std::string(400, '9'));
    EXPECT_EQ(value(), "0." + std::string(400, '9'));
}

} // namespace
