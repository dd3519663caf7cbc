/*
 * Measures text in an element's font and derives natural pixel sizes for buttons, canvases,
 * labels, lists, multiline and single-line text and toggles, as well as the frame and caption
 * sizes of dialog windows. Each text measure opens a ZanWinMeasureDc, which borrows a device
 * context with the element's HFONT selected, and reads text metrics or extents through it. The
 * natural-size functions combine those measures with system metrics and fixed paddings. Most of
 * them then let a positive user size override the measured one on each axis. The dialog border and
 * caption sizes are also subtracted when the screen is split into parts.
 */
#include "zan/win/zan_win_metrics.h"

#include "zan/win/zan_win_image.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_dict.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"
#include "zan/zan_layout.h"

#include <algorithm>
#include <stdlib.h>
#include <string.h>
#include <string>

// A device context of the element's window (of the screen when unmapped) with its font selected;
// released and restored at the end of the scope.
class ZanWinMeasureDc {
  public:
    // window_ may be NULL for an unmapped element, and GetDC(NULL) gives the screen's context. The
    // previous font is kept only when a font was actually selected, so the destructor restores
    // exactly what it replaced.
    explicit ZanWinMeasureDc(ZanElement *element) : window_(zan_win_window(element)) {
        dc_ = GetDC(window_);
        HFONT font = zan_pointer_attr<HFONT>(zan_env_get(element, "HFONT"));
        if (dc_ && font) old_font_ = SelectObject(dc_, font);
    }
    ~ZanWinMeasureDc() {
        // When GetDC failed nothing was acquired. Otherwise the original font goes back in before
        // the context is released.
        if (!dc_) return;
        if (old_font_) SelectObject(dc_, old_font_);
        ReleaseDC(window_, dc_);
    }
    HDC dc() const { return dc_; }

  private:
    HWND window_;
    HDC dc_ = nullptr;
    HGDIOBJ old_font_ = nullptr;
};

// Either output may be NULL. When no context is available the metrics stay zeroed, so both results
// are 0.
void zan_win_char_size_get(ZanElement *element, int *char_width, int *char_height) {
    ZanWinMeasureDc measure(element);
    TEXTMETRICA metrics = {};
    if (measure.dc()) GetTextMetricsA(measure.dc(), &metrics);
    if (char_width) *char_width = metrics.tmAveCharWidth;
    if (char_height) *char_height = metrics.tmHeight;
}

// The width is reset first, so a NULL text or a failed extent call yields 0.
void zan_win_text_width_get(ZanElement *element, const char *text, int *width) {
    *width = 0;
    if (!text) return;
    ZanWinMeasureDc measure(element);
    SIZE size = {};
    if (measure.dc() && GetTextExtentPoint32A(measure.dc(), text, (int)strlen(text), &size))
        *width = size.cx;
}

int zan_win_text_lines_width(ZanElement *element, const char *text) {
    if (!text) return 0;
    int widest = 0;
    // Only real newline characters split lines here. For example, "ab\ncdef" measures "ab" and
    // then "cdef" and returns the wider. A trailing newline adds an empty line of width 0.
    for (const char *line = text;;) {
        size_t length = strcspn(line, "\n");
        int width;
        zan_win_text_width_get(element, std::string(line, length).c_str(), &width);
        widest = std::max(widest, width);
        if (!line[length]) break;
        line += length + 1;
    }
    return widest;
}

// A caption is left out only when MAXBOX, MINBOX and MENUBOX all read as 0 and there is no TITLE.
bool zan_win_dialog_has_caption(ZanElement *dialog) {
    return !(zan_attr_bool_get(dialog, "MAXBOX") == 0 && zan_attr_bool_get(dialog, "MINBOX") == 0 &&
             zan_attr_bool_get(dialog, "MENUBOX") == 0 && !zan_attr_get(dialog, "TITLE"));
}

// The first match wins: a resizable frame, then a dialog frame when there is a caption, then a
// thin border. Each system metric is one side, so it is doubled.
int zan_win_dialog_border(ZanElement *dialog) {
    if (zan_attr_bool_get(dialog, "RESIZE") != 0) return 2 * GetSystemMetrics(SM_CXFRAME);
    if (zan_win_dialog_has_caption(dialog)) return 2 * GetSystemMetrics(SM_CXDLGFRAME);
    if (zan_attr_bool_get(dialog, "BORDER") != 0) return 2 * GetSystemMetrics(SM_CXBORDER);
    return 0;
}

// The small caption is used only for a TOOLBOX dialog that also has a PARENTDIALOG. The frame part
// counts top and bottom, and the menu bar height is added whenever MENU is set.
int zan_win_dialog_caption(ZanElement *dialog) {
    bool caption = zan_win_dialog_has_caption(dialog);
    int height = 0;
    if (caption) {
        bool tool_caption =
            zan_attr_bool_get(dialog, "TOOLBOX") == 1 && zan_attr_get(dialog, "PARENTDIALOG");
        height = GetSystemMetrics(tool_caption ? SM_CYSMCAPTION : SM_CYCAPTION);
    }
    if (zan_attr_bool_get(dialog, "RESIZE") != 0)
        height += 2 * GetSystemMetrics(SM_CYFRAME);
    else if (!caption)
        height += 2 * GetSystemMetrics(SM_CYBORDER);
    else
        height += 2 * GetSystemMetrics(SM_CYDLGFRAME);
    if (zan_attr_get(dialog, "MENU")) height += GetSystemMetrics(SM_CYMENU);
    return height;
}

// The +1 rounds odd sizes up. For example, size 1025, n 2 and decoration 8 give 1026/2 - 8 = 505.
static int zan_win_screen_part(int size, int n, int decoration) {
    return (size + 1) / n - decoration;
}

int zan_win_screen_width_part(ZanElement *element, int n) {
    RECT screen;
    GetWindowRect(GetDesktopWindow(), &screen);
    return zan_win_screen_part(screen.right - screen.left, n, zan_win_dialog_border(element));
}

int zan_win_screen_height_part(ZanElement *element, int n) {
    RECT screen;
    GetWindowRect(GetDesktopWindow(), &screen);
    return zan_win_screen_part(screen.bottom - screen.top, n, zan_win_dialog_caption(element));
}

// The user size where it is greater than 0, else the measured one.
static void zan_win_natural_pick(ZanElement *element, int width, int height, int *out_w,
                                 int *out_h) {
    // Each axis falls back to the measured value on its own, so a user width alone keeps the
    // measured height.
    int user_w, user_h;
    zan_user_size_get(element, &user_w, &user_h);
    *out_w = user_w > 0 ? user_w : width;
    *out_h = user_h > 0 ? user_h : height;
}

static void zan_win_image_size(ZanElement *image, int *width, int *height) {
    *width = zan_image_width_get(image->attributes);
    *height = zan_image_height_get(image->attributes);
}

// With an IMAGE the size is the image plus 8 pixels, or plus nothing when IMPRESS is set, and the
// user size is not consulted. For a text button, a 40-pixel title with a 6-pixel average character
// gives 40 + 24 = 64 wide.
int zan_win_button_natural(ZanElement *element, const char *title, int *width, int *height) {
    if (ZanElement *image = zan_win_image_of(element, "IMAGE")) {
        int pad = zan_attr_get(element, "IMPRESS") ? 0 : 8;
        zan_win_image_size(image, width, height);
        *width += pad;
        *height += pad;
        return 0;
    }
    int char_width, char_height, title_width;
    zan_win_char_size_get(element, &char_width, &char_height);
    zan_win_text_width_get(element, title, &title_width);
    zan_win_natural_pick(element, title_width + 4 * char_width, char_height + 13, width, height);
    return 0;
}

// The default is two characters by two lines. The returned bits mark axes without a user size: 1
// for width, 2 for height. A user width alone returns 2.
int zan_win_canvas_natural(ZanElement *element, int *width, int *height) {
    int char_width, char_height, user_w, user_h;
    zan_win_char_size_get(element, &char_width, &char_height);
    zan_user_size_get(element, &user_w, &user_h);
    zan_win_natural_pick(element, 2 * char_width, 2 * char_height, width, height);
    return (user_w > 0 ? 0 : 1) | (user_h > 0 ? 0 : 2);
}

// The line count treats both a real newline and a backslash-n pair as breaks. The width splits
// only on real newlines. A NULL title gives width 1 and height 0. An image enlarges the result to
// at least its size, even beyond a user size.
int zan_win_label_natural(ZanElement *element, const char *title, int *width, int *height) {
    int lines = 1, char_height;
    for (const char *c = title; c && *c; c++)
        if (*c == '\n' || (c[0] == '\\' && c[1] == 'n')) lines++;
    zan_win_char_size_get(element, nullptr, &char_height);
    zan_win_natural_pick(element, zan_win_text_lines_width(element, title) + 1,
                         title ? lines * char_height : 0, width, height);
    if (ZanElement *image = zan_win_image_of(element, "IMAGE")) {
        int image_w, image_h;
        zan_win_image_size(image, &image_w, &image_h);
        *width = std::max(*width, image_w);
        *height = std::max(*height, image_h);
    }
    return 0;
}

// A dictionary key that reads as a decimal number above 0: that number, else 0.
static int zan_win_item_number(const char *name) {
    if (!name || !*name) return 0;
    char *end;
    long number = strtol(name, &end, 10);
    return *end == '\0' && number > 0 ? (int)number : 0;
}

// Only attributes whose key is a positive decimal number count as items, so keys such as VALUE are
// skipped. The pixel width is truncated to whole average characters, for example 95 pixels at 6
// per character gives 15.
void zan_win_list_items_measure(ZanElement *list, int *count, int *widest) {
    int char_width, widest_pixels = 0;
    *count = 0;
    zan_win_char_size_get(list, &char_width, nullptr);
    for (const void *key = zan_dict_next(list->attributes, nullptr); key;
         key = zan_dict_next(list->attributes, key)) {
        const char *name = static_cast<const char *>(key);
        if (!zan_win_item_number(name)) continue;
        (*count)++;
        int width;
        zan_win_text_width_get(
            list, static_cast<const char *>(zan_dict_get(list->attributes, name)), &width);
        widest_pixels = std::max(widest_pixels, width);
    }
    *widest = char_width > 0 ? widest_pixels / char_width : 0;
}

// The width is the widest item plus three characters, plus a scroll bar for dropdown or editbox
// lists. A dropdown is one line high. Other lists get one line per item, or 3 lines when empty,
// and EDITBOX adds an edit line. For example, 5 items at 13 pixels with 4 pixels of edges give 65
// + 4 + 2 = 71.
int zan_win_list_natural(ZanElement *element, int *width, int *height) {
    int char_width, char_height, count, widest;
    zan_win_char_size_get(element, &char_width, &char_height);
    zan_win_list_items_measure(element, &count, &widest);
    bool dropdown = zan_attr_bool_get(element, "DROPDOWN") == 1;
    bool editbox = zan_attr_bool_get(element, "EDITBOX") == 1;
    int edges = 2 * GetSystemMetrics(SM_CYEDGE);
    int natural_w =
        (widest + 3) * char_width + (dropdown || editbox ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    int natural_h =
        dropdown ? char_height + edges + 4
                 : (count ? count : 3) * char_height + edges + 2 + (editbox ? char_height + 10 : 0);
    zan_win_natural_pick(element, natural_w, natural_h, width, height);
    return 0;
}

// Lines of a multiline VALUE: a newline or backslash-n starts a line; a doubled backslash
// counts one character.
static void zan_win_value_lines(const char *value, int *lines, int *widest_chars) {
    *lines = 1;
    *widest_chars = 0;
    int chars = 0;
    // For example, a value with a literal backslash-n between "ab" and "cd" gives 2 lines, widest
    // 2. A doubled backslash steps over both characters and counts one.
    for (const char *c = value; *c; c++) {
        if (*c == '\n' || (c[0] == '\\' && c[1] == 'n')) {
            // This skips the 'n' of a backslash-n pair, so it is not counted as a character.
            if (*c == '\\') c++;
            *widest_chars = std::max(*widest_chars, chars);
            chars = 0;
            (*lines)++;
            continue;
        }
        if (c[0] == '\\' && c[1] == '\\') c++;
        chars++;
    }
    *widest_chars = std::max(*widest_chars, chars);
}

int zan_win_multiline_natural(ZanElement *element, int *width, int *height) {
    // Measuring happens only while ZANWIN_IS_MAPPING is in the environment. Otherwise the stored
    // natural size is returned unchanged.
    if (!zan_env_get(element, "ZANWIN_IS_MAPPING")) {
        *width = element->natural_w;
        *height = element->natural_h;
        return 0;
    }
    int char_width, char_height, user_w, user_h;
    zan_win_char_size_get(element, &char_width, &char_height);
    zan_user_size_get(element, &user_w, &user_h);
    const char *value = static_cast<const char *>(zan_dict_get(element->attributes, "VALUE"));
    // Without a VALUE the size is six characters wide and a line and a half high. With 3 lines,
    // widest 10 and 6x13 characters, it is 60 + 12 + the scroll bar wide and (int)(39 + 6.5 + 2) =
    // 47 high.
    int natural_w = 6 * char_width + 2, natural_h = (int)(1.5 * char_height) + 2;
    if (value) {
        int lines, widest;
        zan_win_value_lines(value, &lines, &widest);
        natural_w = widest * char_width + 2 * char_width + GetSystemMetrics(SM_CXVSCROLL);
        natural_h = (int)(lines * char_height + char_height / 2.0 + 2);
    }
    *width = user_w ? user_w : natural_w;
    *height = user_h ? user_h : natural_h;
    return 0;
}

int zan_win_text_natural(ZanElement *element, int *width, int *height) {
    int char_width, char_height, value_width;
    zan_win_char_size_get(element, &char_width, &char_height);
    const char *value = static_cast<const char *>(zan_dict_get(element->attributes, "VALUE"));
    zan_win_text_width_get(element, value, &value_width);
    // Without a VALUE the field is six characters wide. There are 8 pixels of horizontal padding,
    // and the height is one character plus 10.
    zan_win_natural_pick(element, value ? value_width + 8 : 6 * char_width + 8, char_height + 10,
                         width, height);
    return 0;
}

int zan_win_toggle_natural(ZanElement *element, const char *title, int *width, int *height) {
    // An IMAGE name that leads to no image element falls back to the user size as it stands.
    if (zan_attr_get(element, "IMAGE")) {
        if (ZanElement *image = zan_win_image_of(element, "IMAGE")) {
            zan_win_image_size(image, width, height);
            *width += 6;
            *height += 6;
        } else {
            zan_user_size_get(element, width, height);
        }
        return 0;
    }
    int char_height, title_width;
    zan_win_char_size_get(element, nullptr, &char_height);
    zan_win_text_width_get(element, title, &title_width);
    // The title gets 24 extra pixels, and the height never goes below 16.
    zan_win_natural_pick(element, title_width + 24, std::max(char_height, 16), width, height);
    return 0;
}
