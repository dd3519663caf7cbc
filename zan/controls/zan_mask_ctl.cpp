// Input masks of text elements: the key callback, the edit check with autofill, and the typed
// reads of the value.
#include "zan/controls/zan_mask_ctl.h"

#include "zan/controls/zan_pattern.h"
#include "zan/zan_attr.h"
#include "zan/zan_registry.h"
#include "zan/win/zan_win_util.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using ZanMaskAction = int (*)(ZanElement *, int, const char *);

constexpr int key_backspace = 8;
constexpr int key_delete = 339;

bool is_yes(const char *value) {
    return value && std::strcmp(value, "YES") == 0;
}

// The machine of the element's mask, compiled again when the application changed
// "zanmaskMASK"; null when there is no mask or the pattern does not compile.
const ZanPatternMachine *mask_machine(ZanElement *element) {
    const char *mask = zan_attr_get(element, "zanmaskMASK");
    if (!mask) return nullptr;
    const char *compiled = zan_attr_get(element, "zanmaskInternalMask");
    if (compiled && (compiled == mask || std::strcmp(compiled, mask) == 0))
        return zan_win_pointer_attr<const ZanPatternMachine *>(
            zan_attr_get(element, "zanmaskInternalMachine"));
    ZanPatternMachine *machine = nullptr;
    if (zan_pattern_compile(mask, &machine) != 0) return nullptr;
    zan_attr_set(element, "zanmaskInternalMask", mask);
    zan_attr_set(element, "zanmaskInternalMachine", zan_win_pointer_value(machine));
    return machine;
}

// A match of the whole text that is complete or an unfinished beginning.
bool acceptable(int result, const std::string &text) {
    return result == ZAN_PATTERN_PREFIX || result == (int)text.size();
}

int match(const ZanPatternMachine *m, const std::string &text, std::string *completion,
          bool caseless) {
    return zan_pattern_match(text.c_str(), m, 0, nullptr, nullptr, completion, caseless);
}

// 1-based toolkit position to the 0-based insertion point, held inside the old text.
int insertion_point(ZanElement *element, int old_length) {
    int p = 0;
    int first = 0, last = 0;
    const char *selection = zan_attr_get(element, "SELECTION");
    if (selection && std::sscanf(selection, "%d:%d", &first, &last) == 2 && first != last)
        p = last - 1;
    else if (const char *caret = zan_attr_get(element, "CARET"))
        p = zan_mask_int_read(caret) - 1;
    return p < 0 ? 0 : p > old_length ? old_length : p;
}

struct Edit {
    int result = ZAN_CB_DEFAULT;
    int completion_at = 0;
    bool complete = false;
};

// The core of the key checks: the new text (a working copy, which autofill may extend) against
// the mask.
Edit edit_check(ZanElement *element, int key, std::string &work) {
    Edit edit;
    const ZanPatternMachine *m = mask_machine(element);
    if (!m) return edit;
    bool autofill = is_yes(zan_attr_get(element, "zanmaskAUTOFILL"));
    bool caseless = is_yes(zan_attr_get(element, "zanmaskCASE"));
    const char *old_value = zan_attr_get(element, "VALUE");
    std::string old = old_value ? old_value : "";
    int old_length = (int)old.size();
    int p = insertion_point(element, old_length);
    // Keys that remove text at its end must be able to remove a forced character.
    if ((key == key_backspace && p == old_length) || (key == key_delete && p == old_length - 1))
        autofill = false;

    std::string completion;
    int r = match(m, work, autofill ? &completion : nullptr, caseless);
    if (acceptable(r, work)) {
        edit.complete = r == (int)work.size();
        if (autofill && !completion.empty()) {
            work += completion;
            edit.completion_at = (int)work.size();
        }
        return edit;
    }
    edit.result = ZAN_CB_REFUSE;
    if (!autofill || old.empty()) return edit;
    // An insertion: what was typed, before the old text's tail, may need forced characters.
    int typed_end = (int)work.size() - (old_length - p);
    if (typed_end < 0 || typed_end > (int)work.size()) return edit;
    std::string tail = old.substr(p);
    work.resize(typed_end);
    r = match(m, work, &completion, caseless);
    if (!acceptable(r, work) || completion.empty()) return edit;
    work += completion;
    edit.completion_at = (int)work.size();
    work += tail;
    r = match(m, work, &completion, caseless);
    if (!acceptable(r, work)) return edit;
    edit.result = ZAN_CB_DEFAULT;
    edit.complete = r == (int)work.size();
    if (!completion.empty()) {
        work += completion;
        edit.completion_at = (int)work.size();
    }
    return edit;
}

// The range check of integer and float masks: every intermediate text must lie in the range.
Edit range_check(ZanElement *element, int key, std::string &work, char type) {
    Edit edit = edit_check(element, key, work);
    if (edit.result != ZAN_CB_DEFAULT) return edit;
    bool out;
    if (type == 'I') {
        int v = zan_mask_int_read(work.c_str());
        out = v < zan_attr_int_get(element, "zanmaskMIN") ||
              v > zan_attr_int_get(element, "zanmaskMAX");
    } else {
        double v = (float)zan_mask_double_read(work.c_str());
        out = v < (float)zan_attr_float_get(element, "zanmaskMIN") ||
              v > (float)zan_attr_float_get(element, "zanmaskMAX");
    }
    if (out) edit.result = ZAN_CB_REFUSE;
    return edit;
}

int mask_action(ZanElement *element, int key, const char *new_text) {
    if (!new_text) return ZAN_CB_DEFAULT;
    const char *type_text = zan_attr_get(element, "zanmaskTYPE");
    char type = type_text ? type_text[0] : 0;
    std::string work = new_text;
    Edit edit;
    if (type == 'I' || type == 'F') {
        edit = range_check(element, key, work, type);
    } else {
        edit = edit_check(element, key, work);
        if (edit.result == ZAN_CB_DEFAULT && edit.completion_at != 0) {
            zan_attr_set(element, "VALUE", work.c_str());
            zan_attr_format_store(element, "CARET", "%d", edit.completion_at + 1);
        }
    }
    if (edit.result != ZAN_CB_DEFAULT) return edit.result;
    int result = ZAN_CB_DEFAULT;
    if (auto previous =
            zan_win_pointer_attr<ZanMaskAction>(zan_attr_get(element, "zanmaskInternalOldACTION")))
        result = previous(element, key, work.c_str());
    if (result == ZAN_CB_DEFAULT && edit.complete) {
        const char *name = zan_attr_get(element, "zanmaskMATCH_CB");
        if (auto done = name ? zan_win_function_cast<int (*)(ZanElement *)>(zan_function_get(name))
                             : nullptr)
            done(element);
    }
    return result;
}

bool value_acceptable(ZanElement *element, const char *value) {
    const ZanPatternMachine *m = mask_machine(element);
    if (!m || !value) return true;
    std::string text = value;
    if (match(m, text, nullptr, is_yes(zan_attr_get(element, "zanmaskCASE"))) != (int)text.size())
        return false;
    const char *type = zan_attr_get(element, "zanmaskTYPE");
    if (type && type[0] == 'F') {
        double v = (float)zan_mask_double_read(value);
        return v >= (float)zan_attr_float_get(element, "zanmaskMIN") &&
               v <= (float)zan_attr_float_get(element, "zanmaskMAX");
    }
    if (type && type[0] == 'I') {
        int v = zan_mask_int_read(value);
        return v >= zan_attr_int_get(element, "zanmaskMIN") &&
               v <= zan_attr_int_get(element, "zanmaskMAX");
    }
    return true;
}

// The typed value of an acceptable, non-empty value.
const char *typed_value(ZanElement *element) {
    const char *value = zan_attr_get(element, "VALUE");
    if (!value || !*value || !zan_mask_check(element)) return nullptr;
    return value;
}

} // namespace

int zan_mask_int_read(const char *text) {
    errno = 0;
    char *end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text) return 0;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return (int)v;
}

double zan_mask_double_read(const char *text) {
    char *end = nullptr;
    double v = std::strtod(text, &end);
    if (end == text || std::isnan(v)) return 0;
    return v;
}

void zan_mask_open() {
    zan_function_set("zanmaskACTION", zan_win_function_cast<ZanCallback>(mask_action));
}

int zan_mask_set(ZanElement *element, const char *pattern, int autofill, int caseless) {
    ZanPatternMachine *machine = nullptr;
    if (!pattern || zan_pattern_compile(pattern, &machine) != 0) return 0;
    ZanCallback previous = zan_function_get(zan_attr_get(element, "ACTION"));
    ZanCallback own = zan_function_get("zanmaskACTION");
    if (previous && previous != own)
        zan_attr_set(element, "zanmaskInternalOldACTION", zan_win_pointer_value(previous));
    zan_attr_set(element, "ACTION", "zanmaskACTION");
    zan_attr_set(element, "zanmaskInternalMachine", zan_win_pointer_value(machine));
    zan_attr_set(element, "zanmaskInternalMask", pattern);
    zan_attr_set(element, "zanmaskMASK", pattern);
    zan_attr_set(element, "zanmaskTYPE", nullptr);
    zan_attr_set(element, "zanmaskAUTOFILL", autofill ? "YES" : nullptr);
    zan_attr_set(element, "zanmaskCASE", caseless ? "YES" : nullptr);
    return 1;
}

int zan_mask_int_set(ZanElement *element, int autofill, int minimum, int maximum) {
    if (!zan_mask_set(element, minimum < 0 ? "[+/-]?/d+" : "/d+", autofill, 0)) return 0;
    zan_attr_format_store(element, "zanmaskMIN", "%d", minimum);
    zan_attr_format_store(element, "zanmaskMAX", "%d", maximum);
    zan_attr_set(element, "zanmaskTYPE", "I");
    return 1;
}

int zan_mask_float_set(ZanElement *element, int autofill, float minimum, float maximum) {
    const char *pattern = minimum < 0 ? "[+/-]?(/d+/.?/d*|/./d+)" : "(/d+/.?/d*|/./d+)";
    if (!zan_mask_set(element, pattern, autofill, 0)) return 0;
    zan_attr_format_store(element, "zanmaskMIN", "%f", minimum);
    zan_attr_format_store(element, "zanmaskMAX", "%f", maximum);
    zan_attr_set(element, "zanmaskTYPE", "F");
    return 1;
}

int zan_mask_check(ZanElement *element) {
    return value_acceptable(element, zan_attr_get(element, "VALUE")) ? 1 : 0;
}

int zan_mask_value_get(ZanElement *element, const char **value) {
    *value = zan_attr_get(element, "VALUE");
    return zan_mask_check(element);
}

int zan_mask_double_get(ZanElement *element, double *number) {
    const char *value = typed_value(element);
    *number = value ? zan_mask_double_read(value) : 0;
    return value ? 1 : 0;
}

int zan_mask_float_get(ZanElement *element, float *number) {
    const char *value = typed_value(element);
    *number = value ? (float)zan_mask_double_read(value) : 0;
    return value ? 1 : 0;
}

int zan_mask_int_get(ZanElement *element, int *number) {
    const char *value = typed_value(element);
    *number = value ? zan_mask_int_read(value) : 0;
    return value ? 1 : 0;
}
