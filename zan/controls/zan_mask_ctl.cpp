// Input masks of text elements: the key callback, the edit check with autofill, and the typed
// reads of the value.
#include "zan/controls/zan_mask_ctl.h"

#include "zan/controls/zan_ctl_class.h"
#include "zan/controls/zan_matrix_mask.h"
#include "zan/controls/zan_pattern.h"
#include "zan/zan_attr.h"
#include "zan/zan_registry.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using ZanMaskAction = int (*)(ZanElement *, int, const char *);

// These key codes are compared only to switch autofill off for removals at the end of the text.
constexpr int key_backspace = 8;
constexpr int key_delete = 339;

bool is_yes(const char *value) {
    return value && std::strcmp(value, "YES") == 0;
}

// The attributes of one mask: the names alone on a text element, followed by the cell's
// "%d:%d" for a matrix cell.
struct MaskAttrs {
    ZanElement *element;
    const char *suffix;
    // Each lookup builds base plus suffix anew, for example "zanmaskMASK" followed by a cell's
    // "%d:%d". With suffix "" it is the bare name.
    std::string name(const char *base) const { return std::string(base) + suffix; }
    const char *get(const char *base) const { return zan_attr_get(element, name(base).c_str()); }
    void set(const char *base, const char *value) const {
        zan_attr_set(element, name(base).c_str(), value);
    }
    int int_get(const char *base) const { return zan_attr_int_get(element, name(base).c_str()); }
    double float_get(const char *base) const {
        return zan_attr_float_get(element, name(base).c_str());
    }
};

// The machine of the element's mask, compiled again when the application changed
// "zanmaskMASK"; null when there is no mask or the pattern does not compile.
const ZanPatternMachine *mask_machine(const MaskAttrs &mask_attrs) {
    // No mask means no check at all. The compiled machine is cached as pointer text beside a copy
    // of the mask it came from. Right after an install, which stores the same pointer in both, the
    // pointer comparison hits without a string compare. A failed compile caches nothing, so the
    // next key tries again.
    const char *mask = mask_attrs.get("zanmaskMASK");
    if (!mask) return nullptr;
    const char *compiled = mask_attrs.get("zanmaskInternalMask");
    if (compiled && (compiled == mask || std::strcmp(compiled, mask) == 0))
        return zan_pointer_attr<const ZanPatternMachine *>(
            mask_attrs.get("zanmaskInternalMachine"));
    ZanPatternMachine *machine = nullptr;
    if (zan_pattern_compile(mask, &machine) != 0) return nullptr;
    mask_attrs.set("zanmaskInternalMask", mask);
    mask_attrs.set("zanmaskInternalMachine", zan_pointer_value(machine));
    return machine;
}

// A match of the whole text that is complete or an unfinished beginning.
bool acceptable(int result, const std::string &text) {
    // The match result counts matched characters, so only a match of every character, or the
    // prefix code, is taken. For example, "12a" matched over 2 of its 3 characters is refused.
    return result == ZAN_PATTERN_PREFIX || result == (int)text.size();
}

int match(const ZanPatternMachine *m, const std::string &text, std::string *completion,
          bool caseless) {
    return zan_pattern_match(text.c_str(), m, 0, nullptr, nullptr, completion, caseless);
}

// 1-based toolkit position to the 0-based insertion point, held inside the old text.
int insertion_point(ZanElement *element, int old_length) {
    // A real selection, where first differs from last, puts the point at its end, last - 1: "3:6"
    // gives 5. Otherwise the caret is used, and without either the point is 0. Clamping keeps the
    // later substr on the old text in range.
    int p = 0;
    int first = 0, last = 0;
    const char *selection = zan_attr_get(element, "SELECTION");
    if (selection && std::sscanf(selection, "%d:%d", &first, &last) == 2 && first != last)
        p = last - 1;
    else if (const char *caret = zan_attr_get(element, "CARET"))
        p = zan_mask_int_read(caret) - 1;
    return p < 0 ? 0 : p > old_length ? old_length : p;
}

// result is the callback answer to give (default or refuse). completion_at is the length of the
// text up to the last filled-in characters, and 0 when nothing was filled. complete means the text
// matched in full rather than as an unfinished beginning.
struct Edit {
    int result = ZAN_CB_DEFAULT;
    int completion_at = 0;
    bool complete = false;
};

// The core of the key checks: the new text (a working copy, which autofill may extend) against
// the mask.
Edit edit_check(const MaskAttrs &mask_attrs, int key, std::string &work, int old_text) {
    Edit edit;
    const ZanPatternMachine *m = mask_machine(mask_attrs);
    if (!m) return edit;
    ZanElement *element = mask_attrs.element;
    bool autofill = is_yes(mask_attrs.get("zanmaskAUTOFILL"));
    bool caseless = is_yes(mask_attrs.get("zanmaskCASE"));
    // With old_text 0 the old value is taken as empty, which also rules out the insertion retry
    // below.
    const char *old_value = old_text ? zan_attr_get(element, "VALUE") : nullptr;
    std::string old = old_value ? old_value : "";
    int old_length = (int)old.size();
    int p = insertion_point(element, old_length);
    // Keys that remove text at its end must be able to remove a forced character.
    if ((key == key_backspace && p == old_length) || (key == key_delete && p == old_length - 1))
        autofill = false;

    std::string completion;
    // A completion is asked for only when autofill is on; with autofill off, completion stays
    // empty.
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
    // Without autofill, or without an old text to split, there is nothing to retry, so the key is
    // refused.
    if (!autofill || old.empty()) return edit;
    // An insertion: what was typed, before the old text's tail, may need forced characters.
    int typed_end = (int)work.size() - (old_length - p);
    // A key that removed more than it added can leave typed_end below 0, and then the key stays
    // refused.
    if (typed_end < 0 || typed_end > (int)work.size()) return edit;
    std::string tail = old.substr(p);
    // The head, which is the old text before p plus the typed characters, is matched alone first.
    // Its forced characters are filled in before the tail is put back, and completion_at marks the
    // caret just after them.
    work.resize(typed_end);
    r = match(m, work, &completion, caseless);
    if (!acceptable(r, work) || completion.empty()) return edit;
    work += completion;
    edit.completion_at = (int)work.size();
    work += tail;
    // The rebuilt text must still be acceptable as a whole, or the key stays refused. Its own
    // completion, if any, moves completion_at to the very end.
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

// A text within the mask's integer or float range.
bool in_range(const MaskAttrs &mask_attrs, const char *text, char type) {
    if (type == 'I') {
        int v = zan_mask_int_read(text);
        return v >= mask_attrs.int_get("zanmaskMIN") && v <= mask_attrs.int_get("zanmaskMAX");
    }
    // Value and limits are both narrowed to float, so limits stored with "%f" (six decimals, for
    // example "1.500000") compare at the same precision as the value.
    double v = (float)zan_mask_double_read(text);
    return v >= (float)mask_attrs.float_get("zanmaskMIN") &&
           v <= (float)mask_attrs.float_get("zanmaskMAX");
}

// The range check of integer and float masks: every intermediate text must lie in the range.
Edit range_check(const MaskAttrs &mask_attrs, int key, std::string &work, int old_text,
                 char type) {
    Edit edit = edit_check(mask_attrs, key, work, old_text);
    // The check applies to the text after autofill. With limits 0 and 100, "1005" reads 1005 and
    // is refused, although the pattern accepts it.
    if (edit.result == ZAN_CB_DEFAULT && !in_range(mask_attrs, work.c_str(), type))
        edit.result = ZAN_CB_REFUSE;
    return edit;
}

int mask_action(ZanElement *element, int key, const char *new_text) {
    // This is the text element's form: there is no suffix, the old value is in "VALUE", and a
    // previous callback gets the same element and key with the checked text.
    return zan_mask_key_run(element, "", key, new_text, 1, [&](ZanCallback previous, const char *text) {
        return zan_function_cast<ZanMaskAction>(previous)(element, key, text);
    });
}

} // namespace

// strtol skips leading blanks and stops at the first non-digit, so " -12abc" reads -12 and "abc"
// reads 0. Values beyond int are held at INT_MAX or INT_MIN, which is also where strtol's own
// saturation at the long limits lands.
int zan_mask_int_read(const char *text) {
    char *end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text) return 0;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return (int)v;
}

// A NaN reads as 0, but an infinity is kept, so range checks compare it against the limits.
double zan_mask_double_read(const char *text) {
    char *end = nullptr;
    double v = std::strtod(text, &end);
    if (end == text || std::isnan(v)) return 0;
    return v;
}

int zan_mask_key_run(ZanElement *element, const char *suffix, int key, const char *new_text,
                     int old_text,
                     const std::function<int(ZanCallback, const char *)> &call_previous) {
    // With no new text there is nothing to check, and the key goes through.
    if (!new_text) return ZAN_CB_DEFAULT;
    MaskAttrs mask_attrs{element, suffix};
    const char *type_text = mask_attrs.get("zanmaskTYPE");
    // Only the first character of "zanmaskTYPE" counts; range_install stores "I" or "F".
    char type = type_text ? type_text[0] : 0;
    std::string work = new_text;
    Edit edit;
    // Range masks do not write a filled-in text back; the check and the previous callback see it
    // only in work.
    if (type == 'I' || type == 'F') {
        edit = range_check(mask_attrs, key, work, old_text, type);
    } else {
        edit = edit_check(mask_attrs, key, work, old_text);
        // With a plain mask, an autofilled text is written to "VALUE", and the caret is set
        // 1-based just after the filled characters: completion_at 4 puts it at 5.
        if (edit.result == ZAN_CB_DEFAULT && edit.completion_at != 0) {
            zan_attr_set(element, "VALUE", work.c_str());
            zan_attr_format_store(element, "CARET", "%d", edit.completion_at + 1);
        }
    }
    // A refused key returns here, so neither the previous callback nor the match callback runs.
    if (edit.result != ZAN_CB_DEFAULT) return edit.result;
    int result = ZAN_CB_DEFAULT;
    if (auto previous =
            zan_pointer_attr<ZanCallback>(zan_attr_get(element, "zanmaskInternalOldACTION")))
        result = call_previous(previous, work.c_str());
    // The match callback is looked up by name on each key. It runs only when the previous callback
    // kept the default answer, and what it returns is ignored.
    if (result == ZAN_CB_DEFAULT && edit.complete) {
        const char *name = zan_attr_get(element, "zanmaskMATCH_CB");
        if (auto done = name ? zan_function_cast<int (*)(ZanElement *)>(zan_function_get(name))
                             : nullptr)
            done(element);
    }
    return result;
}

// A value that cannot be checked for want of memory is not taken as acceptable.
int zan_mask_value_check(ZanElement *element, const char *suffix, const char *value) {
    // An element without a machine or without a value passes. Here only a match of every character
    // counts, not an unfinished beginning, and only typed masks add the range check.
    return zan_ctl_nothrow(0, [&] {
        MaskAttrs mask_attrs{element, suffix};
        const ZanPatternMachine *m = mask_machine(mask_attrs);
        if (!m || !value) return 1;
        std::string text = value;
        if (match(m, text, nullptr, is_yes(mask_attrs.get("zanmaskCASE"))) != (int)text.size())
            return 0;
        const char *type = mask_attrs.get("zanmaskTYPE");
        if (type && (type[0] == 'F' || type[0] == 'I'))
            return int(in_range(mask_attrs, value, type[0]));
        return 1;
    });
}

const char *zan_mask_typed_value(ZanElement *element, const char *suffix, const char *value) {
    // An empty value gives null even where the check would pass.
    if (!value || !*value || !zan_mask_value_check(element, suffix, value)) return nullptr;
    return value;
}

// The pattern is compiled before anything is touched, so a failed compile leaves the element as it
// was. The previous callback is looked up through the named attribute. The mask's own callback is
// never kept as previous, so a second install does not chain to itself.
int zan_mask_install(ZanElement *element, const char *suffix, const char *pattern, int autofill,
                     int caseless, const char *action_attribute, const char *callback_name) {
    ZanPatternMachine *machine = nullptr;
    if (!pattern || zan_pattern_compile(pattern, &machine) != 0) return 0;
    ZanCallback previous = zan_function_get(zan_attr_get(element, action_attribute));
    ZanCallback own = zan_function_get(callback_name);
    if (previous && previous != own)
        zan_attr_set(element, "zanmaskInternalOldACTION", zan_pointer_value(previous));
    // The literal "ACTION" attribute is set, whatever action_attribute named.
    zan_attr_set(element, "ACTION", callback_name);
    // The names with a cell's numbers are made as texts; without memory for them, 0.
    return zan_ctl_nothrow(0, [&] {
        MaskAttrs mask_attrs{element, suffix};
        mask_attrs.set("zanmaskInternalMachine", zan_pointer_value(machine));
        // This stores the same pointer as "zanmaskMASK", so mask_machine finds the cache valid by
        // pointer comparison.
        mask_attrs.set("zanmaskInternalMask", pattern);
        mask_attrs.set("zanmaskMASK", pattern);
        // Clearing the type makes a plain mask replace an earlier range mask.
        mask_attrs.set("zanmaskTYPE", nullptr);
        mask_attrs.set("zanmaskAUTOFILL", autofill ? "YES" : nullptr);
        mask_attrs.set("zanmaskCASE", caseless ? "YES" : nullptr);
        return 1;
    });
}

namespace {

// A mask of a number range: the pattern, then the limits written with the format.
template <class Number>
int range_install(ZanElement *element, const char *suffix, const char *pattern, int autofill,
                  Number minimum, Number maximum, const char *format, const char *type,
                  const char *action_attribute, const char *callback_name) {
    // Number masks are never caseless. zan_mask_install clears "zanmaskTYPE", so the type is set
    // afterwards.
    if (!zan_mask_install(element, suffix, pattern, autofill, 0, action_attribute, callback_name))
        return 0;
    return zan_ctl_nothrow(0, [&] {
        MaskAttrs mask_attrs{element, suffix};
        // The limits are kept as text: "%d" for an int, and "%f" for the double a float limit is
        // widened to, so 1.5 becomes "1.500000".
        zan_attr_format_store(element, mask_attrs.name("zanmaskMIN").c_str(), format, minimum);
        zan_attr_format_store(element, mask_attrs.name("zanmaskMAX").c_str(), format, maximum);
        mask_attrs.set("zanmaskTYPE", type);
        return 1;
    });
}

} // namespace

int zan_mask_int_install(ZanElement *element, const char *suffix, int autofill, int minimum,
                         int maximum, const char *action_attribute, const char *callback_name) {
    // The pattern with the leading sign part is used only when minimum is below 0.
    return range_install(element, suffix, minimum < 0 ? "[+/-]?/d+" : "/d+", autofill, minimum,
                         maximum, "%d", "I", action_attribute, callback_name);
}

int zan_mask_float_install(ZanElement *element, const char *suffix, int autofill, float minimum,
                           float maximum, const char *action_attribute,
                           const char *callback_name) {
    return range_install(element, suffix,
                         minimum < 0 ? "[+/-]?(/d+/.?/d*|/./d+)" : "(/d+/.?/d*|/./d+)", autofill,
                         (double)minimum, (double)maximum, "%f", "F", action_attribute,
                         callback_name);
}

void zan_mask_open() {
    // This registers the key callback under the name that zan_mask_set writes into "ACTION", then
    // opens the matrix cells' masks.
    zan_function_set("zanmaskACTION", zan_ctl_callback<mask_action>());
    zan_matrix_mask_open();
}

int zan_mask_set(ZanElement *element, const char *pattern, int autofill, int caseless) {
    return zan_mask_install(element, "", pattern, autofill, caseless, "ACTION", "zanmaskACTION");
}

int zan_mask_int_set(ZanElement *element, int autofill, int minimum, int maximum) {
    return zan_mask_int_install(element, "", autofill, minimum, maximum, "ACTION",
                                "zanmaskACTION");
}

int zan_mask_float_set(ZanElement *element, int autofill, float minimum, float maximum) {
    return zan_mask_float_install(element, "", autofill, minimum, maximum, "ACTION",
                                  "zanmaskACTION");
}

int zan_mask_check(ZanElement *element) {
    return zan_mask_value_check(element, "", zan_attr_get(element, "VALUE"));
}

// The value is stored even when the check fails.
int zan_mask_value_get(ZanElement *element, const char **value) {
    *value = zan_attr_get(element, "VALUE");
    return zan_mask_check(element);
}

int zan_mask_double_get(ZanElement *element, double *number) {
    const char *value = zan_mask_typed_value(element, "", zan_attr_get(element, "VALUE"));
    *number = value ? zan_mask_double_read(value) : 0;
    return value ? 1 : 0;
}

// The value is read as a double, then narrowed to float.
int zan_mask_float_get(ZanElement *element, float *number) {
    const char *value = zan_mask_typed_value(element, "", zan_attr_get(element, "VALUE"));
    *number = value ? (float)zan_mask_double_read(value) : 0;
    return value ? 1 : 0;
}

int zan_mask_int_get(ZanElement *element, int *number) {
    const char *value = zan_mask_typed_value(element, "", zan_attr_get(element, "VALUE"));
    *number = value ? zan_mask_int_read(value) : 0;
    return value ? 1 : 0;
}
