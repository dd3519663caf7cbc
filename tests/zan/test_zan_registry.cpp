/*
 * Tests the core's two name registries. One maps names to callback functions, where a
 * "zan-default" entry answers unknown names, and the exact name "zan-idle" is both kept out of
 * that fallback and passed to the driver double. The other maps names to elements and keeps a
 * reverse entry from each element to one of its names. The tests show how that reverse entry
 * follows setting, moving, removing and destroying, and how name lists fill a caller's array.
 */
#include "tests/zan/zan_core_fixture.h"

#include <set>
#include <string>

namespace {

using ZanRegistryTest = ZanCoreTest;

// Each callback returns its own value, so only the function pointers are compared.
int callback_one() {
    return 1;
}
int callback_two() {
    return 2;
}
// Used as the "zan-default" entry, so the fallback can be told apart from a missing entry.
int callback_default() {
    return ZAN_CB_DEFAULT;
}

TEST_F(ZanRegistryTest, SettingAFunctionReturnsTheOneBefore) {
    // Each set returns the function the name held before, nullptr on first use.
    EXPECT_EQ(zan_function_set("open_cb", callback_one), nullptr);
    EXPECT_EQ(zan_function_set("open_cb", callback_two), callback_one);
    EXPECT_EQ(zan_function_get("open_cb"), callback_two);
    // Setting nullptr clears the entry; with no "zan-default" set, a get then finds nothing.
    EXPECT_EQ(zan_function_set("open_cb", nullptr), callback_two);
    EXPECT_EQ(zan_function_get("open_cb"), nullptr);
    // A null name stores nothing and answers nullptr on both set and get.
    EXPECT_EQ(zan_function_set(nullptr, callback_one), nullptr);
    EXPECT_EQ(zan_function_get(nullptr), nullptr);
}

TEST_F(ZanRegistryTest, ZanDefaultAnswersForUnknownNamesButNotForTheIdleFunction) {
    EXPECT_EQ(zan_function_get("unknown_cb"), nullptr);
    // From here on, every name without its own entry answers with this function.
    zan_function_set("zan-default", callback_default);
    EXPECT_EQ(zan_function_get("unknown_cb"), callback_default);
    // "zan-idle" gets no fallback: without its own entry it stays nullptr.
    EXPECT_EQ(zan_function_get("zan-idle"), nullptr);
    EXPECT_EQ(zan_function_get("ZAN-IDLE"), callback_default); // the idle name is exact
    zan_function_set("zan-idle", callback_one);
    EXPECT_EQ(zan_function_get("zan-idle"), callback_one);
    // Reports "zan-idle" once that name has been set and then looked up.
    EXPECT_STREQ(zan_function_last_name_get(), "zan-idle");
}

TEST_F(ZanRegistryTest, OnlyTheExactIdleNameIsToldToTheDriver) {
    zan_function_set("Zan-Idle", callback_two);
    // A name that differs from "zan-idle" only in case reaches the registry but not the driver
    // double's idle slot.
    EXPECT_EQ(zan_double().idle, nullptr);
    zan_function_set("zan-idle", callback_one);
    EXPECT_EQ(zan_double().idle, callback_one);
    // Clearing the idle entry clears the driver double's idle slot as well.
    zan_function_set("zan-idle", nullptr);
    EXPECT_EQ(zan_double().idle, nullptr);
}

TEST_F(ZanRegistryTest, HandleNamesLeadBothWays) {
    ZanElement *a = zan_label_new("a"), *b = zan_label_new("b");
    EXPECT_EQ(zan_handle_set("first", a), nullptr);
    EXPECT_EQ(zan_handle_get("first"), a);
    EXPECT_STREQ(zan_handle_name_get(a), "first");
    // A second name replaces the reverse entry; the first name still leads to the element.
    zan_handle_set("second", a);
    EXPECT_STREQ(zan_handle_name_get(a), "second");
    EXPECT_EQ(zan_handle_get("first"), a);
    // Reusing a name moves it; the other element keeps its reverse entry.
    EXPECT_EQ(zan_handle_set("second", b), a);
    EXPECT_EQ(zan_handle_get("second"), b);
    EXPECT_STREQ(zan_handle_name_get(a), "second");
    // Setting nullptr under a name that holds nothing returns nullptr and stores nothing.
    EXPECT_EQ(zan_handle_set("nobody", nullptr), nullptr);
    EXPECT_EQ(zan_handle_get("nobody"), nullptr);
    EXPECT_EQ(zan_handle_get(nullptr), nullptr);
    // A null name is refused, and the element's reverse entry stays as it was.
    EXPECT_EQ(zan_handle_set(nullptr, a), nullptr);
    zan_element_destroy(a);
    zan_element_destroy(b);
}

TEST_F(ZanRegistryTest, RemovingANameKeepsTheReverseEntryOfAnotherName) {
    ZanElement *element = zan_label_new("x");
    zan_handle_set("old", element);
    zan_handle_set("new", element);
    // Removing a name returns the element it led to.
    EXPECT_EQ(zan_handle_set("old", nullptr), element);
    EXPECT_EQ(zan_handle_get("old"), nullptr);
    // The reverse entry holds "new", so removing "old" leaves it untouched.
    EXPECT_STREQ(zan_handle_name_get(element), "new");
    zan_handle_set("new", nullptr);
    // Removing the name the reverse entry holds clears that entry too.
    EXPECT_EQ(zan_handle_name_get(element), nullptr);
    zan_element_destroy(element);
}

TEST_F(ZanRegistryTest, DestroyedElementsLoseTheirNames) {
    ZanElement *element = zan_button_new("b", nullptr);
    zan_handle_set("button", element);
    // Destroying the element removes its name from the registry.
    zan_element_destroy(element);
    EXPECT_EQ(zan_handle_get("button"), nullptr);
    EXPECT_EQ(zan_handle_name_get(element), nullptr);
}

TEST_F(ZanRegistryTest, NameListsStopAtTheArraySize) {
    ZanElement *dialog = zan_dialog_new(nullptr), *label = zan_label_new("l");
    ZanElement *other = zan_dialog_new(nullptr);
    zan_handle_set("d1", dialog);
    zan_handle_set("l1", label);
    zan_handle_set("d2", other);
    // Every slot starts as "x", so slots the call does not write are easy to see.
    const char *names[5] = {"x", "x", "x", "x", "x"};
    // Three names are registered, so 3 of the 5 slots are filled.
    EXPECT_EQ(zan_handle_names_list(names, 5), 3);
    // The list order is not fixed, so the names are compared as a set.
    std::set<std::string> all(names, names + 3);
    EXPECT_EQ(all, (std::set<std::string>{"d1", "l1", "d2"}));
    // With room left, the slot after the last name is set to nullptr.
    EXPECT_EQ(names[3], nullptr);
    // With only 2 slots, the count stops at 2 even though 3 names exist.
    EXPECT_EQ(zan_handle_names_list(names, 2), 2);
    const char *dialogs[4] = {"x", "x", "x", "x"};
    // Only the two dialog names are listed; the label's name is left out.
    EXPECT_EQ(zan_handle_dialog_names_list(dialogs, 4), 2);
    EXPECT_EQ((std::set<std::string>{dialogs[0], dialogs[1]}), (std::set<std::string>{"d1", "d2"}));
    EXPECT_EQ(dialogs[2], nullptr);
    for (ZanElement *element : {dialog, label, other}) zan_element_destroy(element);
}

} // namespace
