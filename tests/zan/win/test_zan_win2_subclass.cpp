// The driver's procedures over system controls: edits go through ACTION and the input mask,
// buttons report mouse buttons, inactive image toggles ignore clicks, frames paint BGCOLOR.
#include "tests/zan/win/zan_win_fixture.h"

#include "zan/win/zan_win_mask.h"
#include "zan/win/zan_win_subclass.h"
#include "zan/zan_driver.h"

#include <string.h>
#include <string>
#include <vector>

namespace {

// What the callbacks saw, in order.
std::vector<std::string> calls;
// ACTION's answer: a fixed result, or -100 to answer the upper-case code of the key.
int action_result = ZAN_CB_DEFAULT;
// Kept apart from every real callback answer, so edit_action can tell this request from a fixed
// ZAN_CB_* result.
const int answer_upper_case = -100;

// Turns a null reading into the visible word "(null)", because a std::string cannot be built from
// a null pointer; an unset VALUE therefore logs and compares as "(null)".
std::string text_of(const char *text) {
    return text ? text : "(null)";
}

// Serves both ACTION and the edit box's EDIT_CB. It logs the key code, the element's VALUE at the
// moment of the call and the proposed text, e.g. "action 120 abc > axbc".
int edit_action(ZanElement *element, int key, const char *new_text) {
    calls.push_back("action " + std::to_string(key) + " " +
                    text_of(zan_attr_get(element, "VALUE")) + " > " + text_of(new_text));
    // Subtracting 32 maps ASCII 'a'..'z' onto 'A'..'Z', so 'x' (120) is answered with 'X' (88);
    // other keys come back unchanged, which accepts them.
    if (action_result == answer_upper_case) return key >= 'a' && key <= 'z' ? key - 32 : key;
    return action_result;
}

int focus_gained(ZanElement *) {
    calls.push_back("getfocus");
    return ZAN_CB_DEFAULT;
}

// Only the order of focus changes matters to the tests, so the second argument is not looked at.
int focus_lost(ZanElement *, int) {
    calls.push_back("killfocus");
    return ZAN_CB_DEFAULT;
}

// MASK_CB's value is logged as given: the mask test expects 0 for a refused key and 1 when the
// focus leaves an incomplete text.
int mask_cb(ZanElement *, int value) {
    calls.push_back("mask " + std::to_string(value));
    return ZAN_CB_DEFAULT;
}

// The button comes as a character code, so (char)button gives the digit the tests compare, "1" or
// "3". The status is concatenated directly and so must not be null.
int button_cb(ZanElement *, int button, int pressed, int x, int y, const char *status) {
    calls.push_back(std::string(1, (char)button) + " " + std::to_string(pressed) + " " +
                    std::to_string(x) + "," + std::to_string(y) + " [" + status + "]");
    return ZAN_CB_DEFAULT;
}

// Each test starts from a cleared log and a default ACTION answer, with five named callbacks
// registered. It then maps a dialog holding a text "abc", a masked text, a button and a one-item
// edit-box list. The log is cleared before mapping, so focus changes made while the dialog shows
// are not logged: no focus callback is attached yet.
class ZanWinSubclassTest : public ZanWinTest {
  protected:
    void SetUp() override {
        ZanWinTest::SetUp();
        calls.clear();
        action_result = ZAN_CB_DEFAULT;
        // Callbacks are found by name, so the attribute values set here and in the tests ("edit",
        // "mask", "buttons") must match these registrations.
        zan_function_set("edit", zan_callback(edit_action));
        zan_function_set("getfocus", zan_callback(focus_gained));
        zan_function_set("killfocus", zan_callback(focus_lost));
        zan_function_set("mask", zan_callback(mask_cb));
        zan_function_set("buttons", zan_callback(button_cb));
        ZanElement *text = zan_test_named("text", zan_text_new(nullptr));
        zan_attr_set(text, "VALUE", "abc");
        zan_attr_set(text, "SIZE", "80x");
        ZanElement *masked = zan_test_named("masked", zan_text_new(nullptr));
        zan_attr_set(masked, "SIZE", "200x");
        zan_attr_set(masked, "MASK_CB", "mask");
        ZanElement *button = zan_test_named("button", zan_button_new("Button", nullptr));
        zan_attr_set(button, "BUTTON_CB", "buttons");
        ZanElement *editbox = zan_test_named("editbox", zan_list_new(nullptr));
        zan_attr_set(editbox, "EDITBOX", "YES");
        zan_attr_set(editbox, "1", "one");
        // The order of the children matters for the Tab test: the text comes first and the edit
        // box last.
        dialog = zan_dialog_new(zan_vbox_new(text, masked, button, editbox, nullptr));
        ASSERT_EQ(zan_dialog_show(dialog), 0);
        zan_messages_drain();
    }
    // The window is read from native_handle at each call. After an unmap and a new mapping, the
    // HWND must be fetched again, as the unmapping test does.
    static ZanElement *e(const char *name) { return zan_handle_get(name); }
    static HWND w(const char *name) { return static_cast<HWND>(e(name)->native_handle); }
    static std::string value(const char *name) { return text_of(zan_attr_get(e(name), "VALUE")); }
    static std::string selection(const char *name) {
        return text_of(zan_attr_get(e(name), "SELECTION"));
    }
    // A key pressed and released the way the keyboard gives it: the loop translates the key-down
    // into the character before the key-up arrives.
    static void press(HWND window, int virtual_key) {
        // lParam 1 is a repeat count of one. The key-up's 0xC0000001 also sets bits 30 and 31
        // (previous state down, key released), as Windows does for a real release.
        PostMessageA(window, WM_KEYDOWN, virtual_key, 1);
        zan_messages_drain();
        PostMessageA(window, WM_KEYUP, virtual_key, 0xC0000001);
        zan_messages_drain();
    }
    // Each character is posted as a virtual key, which works for digits and upper-case letters,
    // whose codes equal their ASCII codes. With no Shift held, TranslateMessage makes 'X' arrive
    // as 'x' (120).
    static void type(HWND window, const char *keys) {
        for (const char *key = keys; *key; key++) press(window, *key);
    }
    static void focus(const char *name) {
        // Draining right after SetFocus runs GETFOCUS and KILLFOCUS before the next step, so the
        // log order follows the test's steps.
        SetFocus(w(name));
        zan_messages_drain();
    }
    ZanElement *dialog = nullptr;
};

TEST_F(ZanWinSubclassTest, TextReportsFocusKeysAndEditsInOrder) {
    ZanElement *text = e("text");
    zan_attr_set(text, "ACTION", "edit");
    zan_attr_set(text, "GETFOCUS_CB", "getfocus");
    zan_attr_set(text, "KILLFOCUS_CB", "killfocus");
    // The focus goes to the button first, so giving it to the text yields a fresh GETFOCUS. The
    // clear then drops whatever the move logged.
    focus("button");
    calls.clear();
    focus("text");
    // The caret counts from 1, so "2" sits between "a" and "b", and the typed 'x' makes "axbc".
    zan_attr_set(text, "CARET", "2");
    // During ACTION, VALUE is the text before the key; the third argument the text after it.
    type(w("text"), "X");
    // Delete takes the character after the caret, "b", which gives "axc"; the driver reports this
    // key as 339.
    press(w("text"), VK_DELETE);
    // Enter comes back to the text as a character; it would only beep in the control.
    press(w("text"), VK_RETURN);
    // The move away logs killfocus last, after every ACTION.
    focus("button");
    EXPECT_EQ(calls, (std::vector<std::string>{"getfocus", "action 120 abc > axbc",
                                               "action 339 axbc > axc", "action 13 axc > axc",
                                               "killfocus"}));
    EXPECT_EQ(value("text"), "axc");
    // During the call the edit state is the stored one; afterwards the live one again.
    EXPECT_EQ(zan_env_get(text, "IGNORE_DRIVER_ZANWIN"), nullptr);
}

TEST_F(ZanWinSubclassTest, ActionRefusesOrReplacesTheTypedCharacter) {
    zan_attr_set(e("text"), "ACTION", "edit");
    focus("text");
    // "2:3" selects "b" only. A refused key must leave both this selection and the text as they
    // were.
    zan_attr_set(e("text"), "SELECTION", "2:3");
    // With ZAN_CB_REFUSE the driver drops the character, so the control never sees it.
    action_result = ZAN_CB_REFUSE;
    type(w("text"), "X");
    EXPECT_EQ(value("text"), "abc");
    EXPECT_EQ(selection("text"), "2:3");

    action_result = answer_upper_case;
    // "4" is one past the three characters, the end of the text.
    zan_attr_set(e("text"), "CARET", "4");
    type(w("text"), "X");
    EXPECT_EQ(value("text"), "abcX");
    // The callback saw 'x' (120) and the text "abcx" but answered 'X', and the control inserted
    // the answer instead.
    EXPECT_EQ(calls.back(), "action 120 abc > abcx");
}

TEST_F(ZanWinSubclassTest, PasteReachesActionWithThePastedText) {
    zan_attr_set(e("text"), "ACTION", "edit");
    // The text window owns the clipboard while it is open. EmptyClipboard is needed before
    // SetClipboardData can place new data.
    ASSERT_TRUE(OpenClipboard(w("text")));
    EmptyClipboard();
    // Three bytes hold "PQ" and its terminating zero, as CF_TEXT needs. After SetClipboardData the
    // system owns the block, so it is not freed here.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 3);
    memcpy(GlobalLock(block), "PQ", 3);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    zan_attr_set(e("text"), "CARET", "4");
    // Sent, not posted, so ACTION runs inside this call. The whole paste yields one entry with the
    // full new text, reported with key code 22.
    SendMessageA(w("text"), WM_PASTE, 0, 0);
    EXPECT_EQ(calls, std::vector<std::string>{"action 22 abc > abcPQ"});
    EXPECT_EQ(value("text"), "abcPQ");
}

TEST_F(ZanWinSubclassTest, MaskRefusesKeysAndTypesForcedCharacters) {
    ZanElement *masked = e("masked");
    // VALUE is set before MASK so that the mask setter must fit an existing value: "12" becomes
    // "12/".
    zan_attr_set(masked, "VALUE", "12");
    // The setter fits the present value to the pattern.
    zan_attr_set(masked, "MASK", "\\(2-2)#/\\(2-2)#");
    EXPECT_EQ(value("masked"), "12/");
    focus("masked");
    // Caret 4 follows "12/", where the next digit belongs.
    zan_attr_set(masked, "CARET", "4");
    type(w("masked"), "3");
    EXPECT_EQ(value("masked"), "12/3");
    // A key that breaks the mask is taken back, and the caret returns at the key-up.
    type(w("masked"), "A");
    EXPECT_EQ(value("masked"), "12/3");
    // Caret 5 follows "12/3", so the refused "A" left the caret where it was. The only log entry
    // is the "mask 0" that the refused key produced.
    EXPECT_EQ(text_of(zan_attr_get(masked, "CARET")), "5");
    EXPECT_EQ(calls, std::vector<std::string>{"mask 0"});
    // Backspace removes a forced separator for good.
    zan_attr_set(masked, "CARET", "5");
    // The first Backspace removes "3" and the second the "/". The separator is not forced back, so
    // "12" remains.
    press(w("masked"), VK_BACK);
    press(w("masked"), VK_BACK);
    EXPECT_EQ(value("masked"), "12");
    // Leaving an incomplete text tells MASK_CB.
    focus("button");
    EXPECT_EQ(calls, (std::vector<std::string>{"mask 0", "mask 1"}));
    // A value the mask refuses is kept but not shown.
    zan_attr_set(masked, "VALUE", "no digits");
    // The getter reads the shown text, which is still "12".
    EXPECT_EQ(value("masked"), "12");
    // A candidate text is checked against the element's mask without being shown; a complete value
    // passes.
    EXPECT_EQ(zan_win_mask_accepts(masked, "12/34"), true);
    // A malformed pattern removes the mask.
    zan_attr_set(masked, "MASK", "\\3");
    // With the mask gone, its record under __ZANWIN_TXTINFO__ is no longer in the environment.
    EXPECT_EQ(zan_env_get(masked, "__ZANWIN_TXTINFO__"), nullptr);
}

TEST_F(ZanWinSubclassTest, ForcedContinuationKeepsALongText) {
    ZanElement *masked = e("masked");
    // An ACTION that accepts the key leaves it to the mask.
    zan_attr_set(masked, "ACTION", "edit");
    zan_attr_set(masked, "MASK", "\\(60-60)#-#");
    std::string digits(59, '7');
    // 59 digits fill all but the last place of the digit run; the caret at 60 is after them.
    zan_attr_set(masked, "VALUE", digits.c_str());
    focus("masked");
    zan_attr_set(masked, "CARET", "60");
    type(w("masked"), "8");
    // ACTION ran once, for the typed 8, not for the forced "-". The text grows to 61 characters
    // with the caret after the "-", at 62.
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(value("masked"), digits + "8-");
    EXPECT_EQ(text_of(zan_attr_get(masked, "CARET")), "62");
}

TEST_F(ZanWinSubclassTest, UnmappingRestoresAndMappingSubclassesAfresh) {
    zan_attr_set(e("text"), "ACTION", "edit");
    HWND window = w("text");
    // The class procedure is the system's edit procedure. The driver keeps it in
    // __ZANWIN_TEXTOLDPROC__ and installs zan_win_text_proc on the window.
    WNDPROC system = (WNDPROC)GetClassLongPtrA(window, GCLP_WNDPROC);
    EXPECT_EQ((WNDPROC)GetWindowLongPtrA(window, GWLP_WNDPROC), zan_win_text_proc);
    EXPECT_EQ((WNDPROC)zan_env_get(e("text"), "__ZANWIN_TEXTOLDPROC__"), system);
    EXPECT_NE(zan_env_get(e("button"), "__ZANWIN_BUTTONOLDPROC__"), nullptr);
    // The edit box's inner edit is subclassed as well, and its old procedure is kept under the
    // text's name.
    EXPECT_NE(zan_env_get(e("editbox"), "__ZANWIN_TEXTOLDPROC__"), nullptr);

    // Unmapping the dialog puts every stored procedure back and clears the entries, for texts, the
    // edit box and the button alike.
    zan_win_element_unmap(dialog);
    for (const char *name : {"text", "masked", "editbox"})
        EXPECT_EQ(zan_env_get(e(name), "__ZANWIN_TEXTOLDPROC__"), nullptr) << name;
    EXPECT_EQ(zan_env_get(e("button"), "__ZANWIN_BUTTONOLDPROC__"), nullptr);

    ASSERT_EQ(zan_dialog_show(dialog), 0);
    zan_messages_drain();
    // Mapping creates new windows, so the HWND is read again; the checks below show the new window
    // is subclassed the same way.
    window = w("text");
    EXPECT_EQ((WNDPROC)GetWindowLongPtrA(window, GWLP_WNDPROC), zan_win_text_proc);
    EXPECT_EQ((WNDPROC)zan_env_get(e("text"), "__ZANWIN_TEXTOLDPROC__"), system);
    focus("text");
    zan_attr_set(e("text"), "CARET", "1");
    // Caret 1 puts 'z' before "abc". One logged call shows that ACTION outlived the unmap and is
    // attached to the new window once.
    type(window, "Z");
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(value("text"), "zabc");
}

TEST_F(ZanWinSubclassTest, EditBoxListReportsEditsAndMovesTheFocusOnTab) {
    ZanElement *editbox = e("editbox");
    zan_attr_set(editbox, "EDIT_CB", "edit");
    // The list keeps the HWND of its inner edit in _EDITBOX_ZANWIN; keys are sent there because
    // the list window itself has no caret.
    HWND edit = (HWND)zan_env_get(editbox, "_EDITBOX_ZANWIN");
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    zan_messages_drain();
    // Caret 4 is after "one", so 's' (115) makes "ones".
    zan_attr_set(editbox, "CARET", "4");
    type(edit, "S");
    EXPECT_EQ(calls, std::vector<std::string>{"action 115 one > ones"});
    // Only the key-down is posted: the driver moves the focus on Tab's key-down.
    PostMessageA(edit, WM_KEYDOWN, VK_TAB, 1);
    zan_messages_drain();
    // The walk wraps from the last element to the first.
    EXPECT_EQ(GetFocus(), w("text"));
}

TEST_F(ZanWinSubclassTest, ButtonReportsMouseButtonsWithTheirStatus) {
    HWND button = w("button");
    // The focus starts on the text, so the last check shows that the left press moved it to the
    // button.
    focus("text");
    // The MK_ flags in wParam carry the modifier keys to the status. The double-click reports
    // pressed 1, and the release reports pressed 0 with the same point.
    PostMessageA(button, WM_RBUTTONDBLCLK, MK_RBUTTON | MK_SHIFT, MAKELPARAM(3, 4));
    PostMessageA(button, WM_RBUTTONUP, MK_SHIFT, MAKELPARAM(3, 4));
    // MAKELPARAM keeps x as a 16-bit value, so -2 survives as a signed coordinate and is reported
    // as -2.
    PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(-2, 5));
    zan_messages_drain();
    EXPECT_EQ(calls, (std::vector<std::string>{"3 1 3,4 [S   3D]", "3 0 3,4 [S   3]",
                                               "1 1 -2,5 [ C1  ]"}));
    EXPECT_EQ(GetFocus(), button);
    // The left press is never released, so any mouse capture it left is dropped here before the
    // next test.
    ReleaseCapture();
}

TEST_F(ZanWinTest, InactiveImageToggleIgnoresClicks) {
    const unsigned char pixels[4] = {0, 1, 1, 0};
    zan_test_named("toggle_image", zan_image_new(2, 2, pixels));
    ZanElement *toggle = zan_test_named("toggle", zan_toggle_new(nullptr, nullptr));
    zan_attr_set(toggle, "IMAGE", "toggle_image");
    ZanElement *dialog = zan_dialog_new(zan_vbox_new(toggle, nullptr));
    ASSERT_EQ(zan_dialog_show(dialog), 0);
    HWND window = static_cast<HWND>(toggle->native_handle);
    // Posts a press and release inside the toggle at (2, 2), drains the queue and answers the
    // check state, so each call shows whether a real click took effect.
    auto click = [&] {
        PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        zan_messages_drain();
        return SendMessageA(window, BM_GETCHECK, 0, 0);
    };
    zan_attr_set(toggle, "ACTIVE", "NO");
    EXPECT_EQ(click(), BST_UNCHECKED);
    // Even the control's own BM_CLICK leaves an inactive toggle unchecked.
    SendMessageA(window, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageA(window, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    zan_attr_set(toggle, "ACTIVE", "YES");
    // Once active again, the same click checks the toggle, so the earlier results come from ACTIVE
    // alone.
    EXPECT_EQ(click(), BST_CHECKED);
}

TEST_F(ZanWinTest, FrameThatClipsChildrenPaintsItsBackground) {
    ZanElement *frame = zan_frame_new(zan_label_new("inside"));
    zan_attr_set(frame, "CLIPCHILDREN", "YES");
    zan_attr_set(frame, "BGCOLOR", "200 20 40");
    ZanElement *plain = zan_frame_new(zan_label_new("plain"));
    ZanElement *dialog = zan_dialog_new(zan_vbox_new(frame, plain, nullptr));
    ASSERT_EQ(zan_dialog_show(dialog), 0);
    // A frame without CLIPCHILDREN and BGCOLOR is not subclassed, so no old procedure is stored
    // for it.
    EXPECT_EQ(zan_env_get(plain, "__ZANWIN_FRAMEOLDPROC__"), nullptr);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // A 16x16 memory bitmap is the drawing target, so the pixel read depends on the frame alone
    // and not on the screen.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The subclassed frame answers WM_ERASEBKGND itself and returns 1 to say the background is
    // erased.
    EXPECT_EQ(SendMessageA(static_cast<HWND>(frame->native_handle), WM_ERASEBKGND, (WPARAM)dc, 0),
              1);
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(200, 20, 40));
    // The old object goes back into the DC first, because a bitmap still selected into a DC cannot
    // be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

} // namespace

// A text's mask record is kept mapped or not, and goes when the element is freed.
TEST_F(ZanWinTest, FreeingATextLetsGoOfItsMask) {
    // The text is never mapped, yet setting MASK creates its mask record.
    ZanElement *text = zan_text_new(nullptr);
    zan_attr_set(text, "VALUE", "12");
    zan_attr_set(text, "MASK", "###");
    ASSERT_NE(zan_win_text_info(text), nullptr);
    // Freeing the driver's data leaves the element itself usable, keeping its VALUE, so
    // zan_element_destroy is still needed afterwards.
    zan_win_element_free(text);
    EXPECT_EQ(zan_win_text_info(text), nullptr);
    EXPECT_STREQ(zan_attr_get(text, "VALUE"), "12");
    zan_element_destroy(text);
}
