/*
 * Tests user-defined control classes. A class is registered by name with a format text and holds a
 * table of named method slots, which start filled with base methods. Elements created from its
 * name become canvases stamped with the class. The helper callbacks below replace slots and append
 * what they see to the shared calls vector, which each test clears before checking it. The tests
 * cover registration, slot setting, creation parameters, dispatch through a class versus native
 * elements, base mapping and sizing, and nux function names.
 */
#include "tests/zan/zan_core_fixture.h"

#include <string.h>
#include <string>
#include <vector>

namespace {

using ZanClassTest = ZanCoreTest;

// Shared record of callback calls, compared as a whole after a test clears it.
std::vector<std::string> calls;

// Stands in for a class SETATTR slot; recording the name shows when the class, rather than the
// driver, sees an attribute change.
int record_setattr(ZanElement *, const char *name, const char *) {
    calls.push_back(std::string("SETATTR ") + name);
    return 0;
}

const char *answer_getattr(ZanElement *, const char *name) {
    return strcmp(name, "LIVE") == 0 ? "live" : nullptr;
}

const char *answer_default(ZanElement *, const char *name) {
    return strcmp(name, "MISSING") == 0 ? "default" : nullptr;
}

// Records the element's position fields next to the arguments, which shows whether dispatch stored
// the position before calling the slot.
int record_setposition(ZanElement *element, int x, int y) {
    calls.push_back("SETPOSITION " + std::to_string(element->pos_x) + "," +
                    std::to_string(element->pos_y) + " " + std::to_string(x) + "," +
                    std::to_string(y));
    return 0;
}

// The sum, 3+4=7 in the test, comes back only when the call reached this slot.
int record_popup(ZanElement *, int x, int y) {
    return x + y;
}

// Uses the first creation parameter as the label's title, or "none" when no parameters come.
ZanElement *create_label(ZanClassRec *, void **params) {
    return zan_label_new(params ? static_cast<const char *>(params[0]) : "none");
}

ZanElement *create_nothing(ZanClassRec *, void **) {
    return nullptr;
}

// Casts any callback to the generic slot type that zan_class_method_set and zan_class_method_get
// take.
template <class F>
ZanMethod method(F *function) {
    return reinterpret_cast<ZanMethod>(function);
}

TEST_F(ZanClassTest, ANameIsRegisteredOnce) {
    ZanClassRec *val = zan_class_new("val", "s");
    // A second class with the same name is refused with null. Lookup by name is case-sensitive,
    // freeing removes the class from lookup, and a null name or a null class to free is tolerated.
    ASSERT_NE(val, nullptr);
    EXPECT_EQ(zan_class_new("val", nullptr), nullptr);
    EXPECT_EQ(zan_class_find("val"), val);
    EXPECT_EQ(zan_class_find("VAL"), nullptr);
    EXPECT_STREQ(zan_class_name_get(val), "val");
    EXPECT_STREQ(zan_class_format_get(val), "s");
    EXPECT_EQ(zan_class_new(nullptr, nullptr), nullptr);
    zan_class_free(val);
    EXPECT_EQ(zan_class_find("val"), nullptr);
    zan_class_free(nullptr);
}

TEST_F(ZanClassTest, SlotNamesAreExact) {
    ZanClassRec *cls = zan_class_new("dial", "s");
    // Each of these eleven slots starts with a base method, while POPUP starts empty.
    const char *slots[] = {"SETNATURALSIZE", "SETCURRENTSIZE", "GETSIZE",       "SETPOSITION",
                           "CREATE",         "DESTROY",        "MAP",           "UNMAP",
                           "SETATTR",        "GETATTR",        "GETDEFAULTATTR"};
    for (const char *slot : slots) EXPECT_NE(zan_class_method_get(cls, slot), nullptr) << slot;
    EXPECT_EQ(zan_class_method_get(cls, "POPUP"), nullptr);
    EXPECT_EQ(zan_class_method_get(cls, "CREATE"), method(zan_base_create));
    // zan_class_method_set returns 1 and changes nothing for a lower-case or unknown slot name or
    // a null class. It returns 0 once the exact name is used.
    EXPECT_EQ(zan_class_method_set(cls, "setattr", method(record_setattr)), 1);
    EXPECT_EQ(zan_class_method_set(cls, "NOSUCH", method(record_setattr)), 1);
    EXPECT_EQ(zan_class_method_set(nullptr, "SETATTR", method(record_setattr)), 1);
    EXPECT_EQ(zan_class_method_get(cls, "SETATTR"), method(zan_base_setattr));
    EXPECT_EQ(zan_class_method_set(cls, "SETATTR", method(record_setattr)), 0);
    EXPECT_EQ(zan_class_method_get(cls, "SETATTR"), method(record_setattr));
    EXPECT_EQ(zan_class_method_get(cls, "setattr"), nullptr);
    zan_class_free(cls);
}

TEST_F(ZanClassTest, BaseCreateMakesACanvasStampedWithTheClass) {
    ZanClassRec *cls = zan_class_new("tabs", "C");
    // zan_element_new finds the class from an upper-case name, and its base CREATE builds a canvas
    // whose control_class is the class. Its ACTION reads as an empty text, where a native element
    // gets none.
    ZanElement *element = zan_element_new("TABS");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->type_name, zan_type_canvas);
    EXPECT_EQ(element->control_class, cls);
    EXPECT_STREQ(zan_element_class_name_get(element), "tabs");
    EXPECT_STREQ(zan_attr_get(element, "ACTION"), "");
    zan_element_destroy(element);
    zan_class_free(cls);
}

TEST_F(ZanClassTest, CreationPassesTheParametersAndOnlyLowerCaseNamesAreFound) {
    ZanClassRec *cls = zan_class_new("titled", "s");
    zan_class_method_set(cls, "CREATE", method(create_label));
    static char title[] = "hello";
    // The parameters after the name reach the CREATE slot as the params array, here giving the
    // label its title; the element still gets the class.
    ZanElement *element = zan_element_new_params("Titled", title, nullptr);
    EXPECT_STREQ(zan_attr_get(element, "TITLE"), "hello");
    EXPECT_EQ(element->control_class, cls);
    zan_element_destroy(element);
    ZanClassRec *upper = zan_class_new("Upper", nullptr);
    // A class registered with upper case is not found by zan_element_new, even with the same
    // spelling.
    EXPECT_EQ(zan_element_new("Upper"), nullptr);
    zan_class_method_set(upper, "CREATE", method(create_nothing));
    // A CREATE slot returning null, an emptied CREATE slot and a null class each give null.
    EXPECT_EQ(zan_method_create(upper, nullptr), nullptr);
    zan_class_method_set(upper, "CREATE", nullptr);
    EXPECT_EQ(zan_method_create(upper, nullptr), nullptr);
    EXPECT_EQ(zan_method_create(nullptr, nullptr), nullptr);
    zan_class_free(cls);
    zan_class_free(upper);
}

TEST_F(ZanClassTest, AttributesGoThroughTheClassMethods) {
    ZanClassRec *cls = zan_class_new("probe", nullptr);
    zan_class_method_set(cls, "SETATTR", method(record_setattr));
    zan_class_method_set(cls, "GETATTR", method(answer_getattr));
    zan_class_method_set(cls, "GETDEFAULTATTR", method(answer_default));
    ZanElement *element = zan_element_new("probe");
    calls.clear();
    zan_double_reset();
    // With a SETATTR slot the class is told instead of the driver, and the value still lands in
    // the dictionary.
    zan_attr_store(element, "COLOR", "red");
    EXPECT_EQ(calls, std::vector<std::string>{"SETATTR COLOR"});
    EXPECT_TRUE(zan_double().setattrs.empty());
    // GETATTR answers first, the dictionary next, and GETDEFAULTATTR last.
    EXPECT_STREQ(zan_attr_get(element, "LIVE"), "live");
    EXPECT_STREQ(zan_attr_get(element, "COLOR"), "red");
    EXPECT_STREQ(zan_attr_get(element, "MISSING"), "default");
    // Empty getter slots let the dictionary answer and then give no default.
    zan_class_method_set(cls, "GETATTR", nullptr);
    zan_class_method_set(cls, "SETATTR", nullptr);
    zan_attr_store(element, "LIVE", "stored");
    EXPECT_STREQ(zan_attr_get(element, "LIVE"), "stored");
    EXPECT_STREQ(zan_attr_get(element, "MISSING"), "default");
    zan_class_method_set(cls, "GETDEFAULTATTR", nullptr);
    EXPECT_EQ(zan_attr_get(element, "MISSING"), nullptr);
    // The store made after clearing SETATTR added no call, so calls holds only the first one.
    EXPECT_EQ(calls.size(), 1u);
    zan_element_destroy(element);
    zan_class_free(cls);
}

TEST_F(ZanClassTest, DispatchChoosesTheClassOrTheNativeCode) {
    ZanClassRec *cls = zan_class_new("popper", nullptr);
    zan_class_method_set(cls, "POPUP", method(record_popup));
    zan_class_method_set(cls, "SETPOSITION", method(record_setposition));
    ZanElement *element = zan_element_new("popper");
    ZanElement *label = zan_label_new("l");
    // Only a class with a POPUP slot reaches it; a native label gets 0.
    EXPECT_EQ(zan_method_popup(element, 3, 4), 7);
    EXPECT_EQ(zan_method_popup(label, 3, 4), 0);
    calls.clear();
    zan_method_setposition(element, 10, 20);
    // The position fields already hold 10,20 when the slot runs.
    EXPECT_EQ(calls, std::vector<std::string>{"SETPOSITION 10,20 10,20"});
    // A native element has its position fields set directly.
    zan_method_setposition(label, 5, 6);
    EXPECT_EQ(label->pos_x, 5);
    zan_double_reset();
    // For a native element, setattr goes to the driver.
    zan_method_setattr(label, "TITLE", "t");
    EXPECT_EQ(zan_double().setattrs.size(), 1u);
    zan_element_destroy(element);
    zan_element_destroy(label);
    zan_class_free(cls);
}

TEST_F(ZanClassTest, MapRecordsTheHolderAsParentOfAnOrphan) {
    ZanClassRec *cls = zan_class_new("mapped", nullptr);
    ZanElement *holder = zan_dialog_new(nullptr);
    ZanElement *element = zan_element_new("mapped");
    // The orphan gets the holder as its parent_element.
    zan_method_map(element, holder);
    EXPECT_EQ(element->parent_element, holder);
    EXPECT_NE(element->native_handle, nullptr); // the base MAP maps it natively as a canvas
    zan_method_unmap(element);
    zan_method_destroy(element);
    zan_element_destroy(element);
    zan_element_destroy(holder);
    zan_class_free(cls);
}

TEST_F(ZanClassTest, BaseSizesComeFromTheUserSizeOrTwoCharacters) {
    ZanClassRec *cls = zan_class_new("sized", nullptr);
    ZanElement *element = zan_element_new("sized");
    int width = -1, height = -1;
    // With no size attribute the base sizes are 12 by 26, and the result is 3 with both expand
    // flags.
    EXPECT_EQ(zan_base_getsize(element, &width, &height), 3);
    EXPECT_EQ(width, 12);
    EXPECT_EQ(height, 26);
    EXPECT_EQ(zan_base_getsize_expand(element, &width, &height), 3 | ZAN_EXPAND_H | ZAN_EXPAND_V);
    // Once RASTERSIZE gives a width of 50, the 1 bit and the horizontal expansion drop out,
    // leaving 2 and vertical expansion; the missing height keeps its base value.
    zan_attr_set(element, "RASTERSIZE", "50x");
    EXPECT_EQ(zan_base_getsize_expand(element, &width, &height), 2 | ZAN_EXPAND_V);
    EXPECT_EQ(width, 50);
    // The natural size takes the same answer, 50 by 26, and returns the bits without the expand
    // flags.
    EXPECT_EQ(zan_base_setnaturalsize(element), 2);
    EXPECT_EQ(element->natural_w, 50);
    EXPECT_EQ(element->natural_h, 26);
    // With ZAN_FILL_H the current width takes the offered 300 but the height stays natural; with
    // ZAN_EXPAND_V it is the other way round.
    element->expand_flags = ZAN_FILL_H;
    zan_base_setcurrentsize(element, 300, 200);
    EXPECT_EQ(element->current_w, 300);
    EXPECT_EQ(element->current_h, 26);
    element->expand_flags = ZAN_EXPAND_V;
    zan_base_setcurrentsize(element, 300, 200);
    EXPECT_EQ(element->current_w, 50);
    EXPECT_EQ(element->current_h, 200);
    zan_element_destroy(element);
    zan_class_free(cls);
}

TEST_F(ZanClassTest, ClassNamesBecomeNuxFunctionNamesUntilFreed) {
    ZanClassRec *cls = zan_class_new("Val", "s");
    // The class becomes a nux word of control type, found in upper case although registered as
    // Val, and right after that lookup zan_nux_class gives the class. After freeing, the word is
    // unknown.
    EXPECT_EQ(zan_nux_word_type("VAL"), zan_type_control);
    EXPECT_EQ(zan_nux_class(), cls);
    zan_class_free(cls);
    EXPECT_EQ(zan_nux_word_type("VAL"), zan_type_unknown);
}

} // namespace
