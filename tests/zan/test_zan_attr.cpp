/*
 * Tests the attribute layer of elements against the driver double that the shared core fixture
 * opens. zan_attr_store keeps a copy of a value and zan_attr_set keeps the caller's pointer.
 * Values are read back from the element, then from its parents for inheritable names, then from a
 * driver default, and the driver hears each change after the dictionary holds it; the zan_env_
 * calls reach the dictionary alone. Other tests cover the typed getters, colour parsing,
 * case-blind name comparison, the attribute-list reader and writer, the global holder and the
 * language setting.
 */
#include "tests/zan/zan_core_fixture.h"

#include <string.h>
#include <string>

namespace {

using ZanAttrTest = ZanCoreTest;

// Values stored on the outer vbox reach the fill two levels down through zan_attr_get when the
// name is inheritable, in any case. For the seven names of the second loop, whatever their case,
// zan_env_get finds nothing at the fill.
TEST_F(ZanAttrTest, SevenNamesAreNeverInheritedWhateverTheirCase) {
    ZanElement *label = zan_fill_new();
    ZanElement *box = zan_vbox_new(zan_hbox_new(label, nullptr), nullptr);
    for (const char *name : {"FONT", "BGCOLOR", "ACTIVE", "Font", "K_ANY"}) {
        zan_attr_store(box, name, "inherited");
        EXPECT_STREQ(zan_attr_get(label, name), "inherited") << name;
        EXPECT_EQ(zan_attr_inheritable(name), 1) << name;
    }
    for (const char *name :
         {"SIZE", "RASTERSIZE", "X", "Y", "VALUE", "TITLE", "ALIGNMENT", "size", "Title", "y"}) {
        zan_attr_store(box, name, "local");
        EXPECT_EQ(zan_env_get(label, name), nullptr) << name;
        EXPECT_EQ(zan_attr_inheritable(name), 0) << name;
    }
    // A null name is reported as inheritable.
    EXPECT_EQ(zan_attr_inheritable(nullptr), 1);
    zan_element_destroy(box);
}

TEST_F(ZanAttrTest, RemovingAValueFallsBackToTheParentThenTheDefault) {
    ZanElement *canvas = zan_canvas_new(nullptr);
    ZanElement *box = zan_hbox_new(canvas, nullptr);
    zan_attr_set(box, "EXPAND", "HORIZONTAL");
    zan_attr_set(canvas, "EXPAND", "NO");
    EXPECT_STREQ(zan_attr_get(canvas, "EXPAND"), "NO");
    // Setting null removes the canvas's own entry, so the lookup climbs to the hbox; once that is
    // removed too, the driver's default answers.
    zan_attr_set(canvas, "EXPAND", nullptr);
    EXPECT_STREQ(zan_attr_get(canvas, "EXPAND"), "HORIZONTAL");
    zan_attr_set(box, "EXPAND", nullptr);
    EXPECT_STREQ(zan_attr_get(canvas, "EXPAND"), "YES"); // the driver's default for a canvas
    zan_element_destroy(box);
}

TEST_F(ZanAttrTest, StoreKeepsACopySetKeepsThePointer) {
    ZanElement *element = zan_user_new();
    char buffer[] = "before";
    zan_attr_store(element, "STORED", buffer);
    zan_attr_set(element, "SET", buffer);
    // Changing the buffer after both calls shows which entry copied it: the stored one still reads
    // "before", while the set one follows the buffer.
    strcpy(buffer, "after!");
    EXPECT_STREQ(zan_attr_get(element, "STORED"), "before");
    EXPECT_STREQ(zan_attr_get(element, "SET"), "after!");
    // zan_attr_set hands back the pointer it was given.
    EXPECT_EQ(zan_attr_set(element, "SET", buffer), buffer);
    zan_element_destroy(element);
}

TEST_F(ZanAttrTest, TheDriverIsToldAfterTheDictionaryWithTheCallersValue) {
    ZanElement *element = zan_text_new(nullptr);
    // Clears the recorded calls so that only this test's setattrs are counted.
    zan_double_reset();
    char value[] = "abc";
    zan_attr_store(element, "VALUE", value);
    zan_attr_set(element, "VALUE", nullptr);
    // The zan_env_ calls write the dictionary without telling the driver, which is why only two
    // calls are recorded.
    zan_env_set(element, "PRIVATE", "p");
    zan_env_store(element, "PRIVATE2", "p");
    ASSERT_EQ(zan_double().setattrs.size(), 2u);
    // The driver sees the caller's buffer, not the dictionary's copy, and a removal reaches it as
    // a null value.
    EXPECT_EQ(zan_double().setattrs[0].value, value);
    EXPECT_EQ(zan_double().setattrs[1].value, nullptr);
    EXPECT_STREQ(zan_env_get(element, "PRIVATE2"), "p");
    // A null element or a null name is dropped before the driver is told.
    zan_attr_set(nullptr, "VALUE", "x");
    zan_attr_set(element, nullptr, "x");
    EXPECT_EQ(zan_double().setattrs.size(), 2u);
    zan_element_destroy(element);
}

TEST_F(ZanAttrTest, AMappedElementDropsAValueTheDriverDoesNotKeep) {
    ZanElement *element = zan_label_new(nullptr);
    zan_element_map(element);
    // With the element mapped and keep at 0 the driver declines the value, so the dictionary keeps
    // no TITLE although the driver was called with it.
    zan_double().keep = 0;
    zan_attr_store(element, "TITLE", "new");
    EXPECT_EQ(zan_env_get(element, "TITLE"), nullptr);
    EXPECT_EQ(zan_double().setattrs.back().name, "TITLE");
    zan_element_destroy(element);
}

TEST_F(ZanAttrTest, FormatStoreCutsLongTexts) {
    ZanElement *element = zan_user_new();
    zan_attr_format_store(element, "SIZE", "%dx%d", 40, 20);
    EXPECT_STREQ(zan_attr_get(element, "SIZE"), "40x20");
    std::string huge(40000, 'a');
    zan_attr_format_store(element, "HUGE", "%s", huge.c_str());
    // The formatted text is cut to 32767 characters, so the 40000-character argument comes back
    // shortened rather than refused.
    EXPECT_EQ(strlen(zan_attr_get(element, "HUGE")), 32767u);
    zan_element_destroy(element);
}

TEST_F(ZanAttrTest, TypedGettersReadTheirTexts) {
    ZanElement *element = zan_user_new();
    // Each row gives a text and what the boolean, integer and float getters return for it; -1 from
    // the boolean getter means the text is neither a yes word nor a no word.
    const struct {
        const char *value;
        int as_bool, as_int;
        double as_float;
    } cases[] = {
        {"YES", 1, 1, 0},   {"yes", 1, 0, 0},    {"On", 1, 0, 0},     {"ON", 1, 1, 0},
        {"NO", 0, 0, 0},    {"off", 0, 0, 0},    {"maybe", -1, 0, 0}, {"12abc", -1, 12, 12},
        {"-3", -1, -3, -3}, {"2.5", -1, 2, 2.5}, {nullptr, -1, 0, 0},
    };
    for (const auto &c : cases) {
        zan_attr_set(element, "V", c.value);
        EXPECT_EQ(zan_attr_bool_get(element, "V"), c.as_bool) << (c.value ? c.value : "unset");
        // The integer getter reads leading digits ("12abc" gives 12, "2.5" gives 2) and turns only
        // the upper-case YES and ON into 1; other words give 0, as does an unset value.
        EXPECT_EQ(zan_attr_int_get(element, "V"), c.as_int) << (c.value ? c.value : "unset");
        EXPECT_DOUBLE_EQ(zan_attr_float_get(element, "V"), c.as_float);
    }
    zan_attr_set(element, "P", "30x45");
    // The second number of a pair is read after the x; with nothing after it the result is 0.
    EXPECT_EQ(zan_attr_pair_second_get(element, "P"), 45);
    zan_attr_set(element, "P", "30x");
    EXPECT_EQ(zan_attr_pair_second_get(element, "P"), 0);
    zan_element_destroy(element);
}

TEST_F(ZanAttrTest, ColourTextsParse) {
    // Only three numbers give 1 and fill the outputs. The upper-case TRANSPARENT returns 0 yet
    // writes 255 to each output, while a lower-case one, two numbers, an unknown word or null
    // leave all three at 7.
    const struct {
        const char *text;
        int result;
        int r, g, b; // expected outputs, untouched ones stay 7
    } cases[] = {
        {"10 20 30", 1, 10, 20, 30}, {"TRANSPARENT", 0, 255, 255, 255},
        {"transparent", 0, 7, 7, 7}, {"1 2", 0, 7, 7, 7},
        {"nobody", 0, 7, 7, 7},      {nullptr, 0, 7, 7, 7},
    };
    for (const auto &c : cases) {
        unsigned char r = 7, g = 7, b = 7;
        EXPECT_EQ(zan_color_parse(c.text, &r, &g, &b), c.result) << (c.text ? c.text : "NULL");
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
    }
    ZanElement *element = zan_user_new();
    zan_attr_set(element, "BGCOLOR", "1 2 3");
    unsigned char r, g, b;
    // zan_attr_color_get parses the attribute's text the same way.
    EXPECT_EQ(zan_attr_color_get(element, "BGCOLOR", &r, &g, &b), 1);
    EXPECT_EQ(b, 3);
    zan_element_destroy(element);
}

TEST_F(ZanAttrTest, NameCompareIgnoresCaseAndOrdersBySignedCharacters) {
    // Case is ignored and only the sign of the difference comes back, so the result is -1, 0 or 1;
    // a shorter name that is a prefix sorts first.
    EXPECT_EQ(zan_name_compare("Hello", "hELLO"), 0);
    EXPECT_EQ(zan_name_compare("abc", "abd"), -1);
    EXPECT_EQ(zan_name_compare("abd", "ABC"), 1);
    EXPECT_EQ(zan_name_compare("ab", "abc"), -1);
    EXPECT_EQ(zan_name_compare("a\xe9", "a"), -1); // signed: 0xe9 is below the terminator
    const char *same = "x";
    // Passing the same pointer twice gives 0.
    EXPECT_EQ(zan_name_compare(same, same), 0);
}

TEST_F(ZanAttrTest, AttributeListsStoreEachPair) {
    // Each list is parsed into a fresh element's own dictionary and the named entry is checked.
    // Spaces around tokens and a trailing comma are skipped, a quoted value keeps its commas and
    // equals signs, and an unclosed quote runs to the end. After "A=1 2" the entry A holds 2, and
    // in "first second=v" only second gets a value.
    const struct {
        const char *list;
        const char *name, *value;
    } cases[] = {
        {"SIZE=1x", "SIZE", "1x"},
        {"  EXPAND = HORIZONTAL ,", "EXPAND", "HORIZONTAL"},
        {"TITLE=\"a, b = c\"", "TITLE", "a, b = c"},
        {"TITLE=\"open to the end", "TITLE", "open to the end"},
        {"A=1 2", "A", "2"},
        {"first second=v", "second", "v"},
        {"\x01\x80N\xff=\tv\n", "N\xff", "v"}, // control and high characters between tokens
    };
    for (const auto &c : cases) {
        ZanElement *element = zan_user_new();
        EXPECT_EQ(zan_attr_list_set(element, c.list), element);
        EXPECT_STREQ(zan_env_get(element, c.name), c.value) << c.list;
        zan_element_destroy(element);
    }
    ZanElement *element = zan_user_new();
    zan_attr_store(element, "GONE", "x");
    zan_attr_store(element, "ALSO", "x");
    // A name with no equals sign, or with an empty value, removes that entry, and the rest of the
    // list still applies.
    zan_attr_list_set(element, "GONE, ALSO=, KEPT=1");
    EXPECT_EQ(zan_env_get(element, "GONE"), nullptr);
    EXPECT_EQ(zan_env_get(element, "ALSO"), nullptr);
    EXPECT_STREQ(zan_env_get(element, "KEPT"), "1");
    // A null element gives null back; a null list changes nothing and returns the element.
    EXPECT_EQ(zan_attr_list_set(nullptr, "A=1"), nullptr);
    EXPECT_EQ(zan_attr_list_set(element, nullptr), element);
    zan_element_destroy(element);
}

TEST_F(ZanAttrTest, AttributeListWordsAreCutAt255Characters) {
    ZanElement *element = zan_user_new();
    std::string list = "LONG=" + std::string(300, 'w') + ",NEXT=" + std::string(300, 'q');
    zan_attr_list_set(element, list.c_str());
    // Each word, whether a value or a quoted name, keeps only its first 255 characters.
    EXPECT_EQ(std::string(zan_env_get(element, "LONG")), std::string(255, 'w'));
    zan_attr_list_set(element, ("\"" + std::string(400, 'n') + "\"=1").c_str());
    EXPECT_STREQ(zan_env_get(element, std::string(255, 'n').c_str()), "1");
    zan_element_destroy(element);
}

TEST_F(ZanAttrTest, AttributeListReaderTokens) {
    // The reader works on input set once by zan_attr_list_input_set. Each zan_attr_list_token call
    // advances it, and zan_attr_list_token_text gives the last word's text without its quotes.
    zan_attr_list_input_set(" a = \"b c\" ,d");
    const int expected[] = {ZAN_ATTR_LIST_WORD,  ZAN_ATTR_LIST_EQUALS, ZAN_ATTR_LIST_WORD,
                            ZAN_ATTR_LIST_COMMA, ZAN_ATTR_LIST_WORD,   ZAN_ATTR_LIST_END,
                            ZAN_ATTR_LIST_END};
    const char *texts[] = {"a", nullptr, "b c", nullptr, "d", nullptr, nullptr};
    for (int i = 0; i < 7; i++) {
        // Once the last word is read, END comes back again on every further call.
        EXPECT_EQ(zan_attr_list_token(), expected[i]) << i;
        if (texts[i]) {
            EXPECT_STREQ(zan_attr_list_token_text(), texts[i]) << i;
        }
    }
}

TEST_F(ZanAttrTest, AttributeListTextShowsOwnTextValuesAndIsCut) {
    ZanElement *element = zan_user_new();
    zan_attr_store(element, "A", "1");
    zan_env_set(element, "POINTER", reinterpret_cast<const char *>(element));
    // The written list gives each text entry as NAME="value"; the entry set to the element's own
    // address does not appear.
    EXPECT_STREQ(zan_attr_list_get(element), "A=\"1\"");
    std::string long_value(600, 'v');
    zan_attr_store(element, "B", long_value.c_str());
    zan_attr_store(element, "C", long_value.c_str());
    const char *text = zan_attr_list_get(element);
    // With two 600-character values added the text is cut to 1023 characters.
    EXPECT_EQ(strlen(text), 1023u);
    EXPECT_EQ(zan_attr_list_get(nullptr), nullptr);
    zan_element_destroy(element);
}

TEST_F(ZanAttrTest, GlobalsLiveOnTheHolderAndFallBackToTheDriver) {
    char data[] = "app";
    // zan_global_set keeps the caller's pointer and calls the driver's global hook once.
    zan_global_set("APP_DATA", data);
    EXPECT_EQ(zan_global_get("APP_DATA"), data);
    EXPECT_EQ(zan_double().global_hooks, std::vector<std::string>{"APP_DATA"});
    char font[] = "MS Sans Serif::8";
    // zan_global_store copies the text, as the later edit shows, and the hook count stays at 1.
    zan_global_store("WIN_DEFAULTFONT", font);
    font[0] = 'X';
    EXPECT_STREQ(zan_global_get("WIN_DEFAULTFONT"), "MS Sans Serif::8");
    EXPECT_EQ(zan_double().global_hooks.size(), 1u);
    // Names the holder lacks fall back to the driver: SHIFTKEY comes from it, and EXPAND from its
    // default for a user element. Unknown or null names give null.
    EXPECT_STREQ(zan_global_get("SHIFTKEY"), "OFF");
    EXPECT_STREQ(zan_global_get("EXPAND"), "NO"); // the driver's default for a "user" element
    EXPECT_EQ(zan_global_get("UNKNOWN"), nullptr);
    EXPECT_EQ(zan_global_get(nullptr), nullptr);
    // Closing drops the holder's entries; it is opened again so that later tests find it.
    zan_globals_close();
    EXPECT_EQ(zan_global_get("APP_DATA"), nullptr);
    zan_globals_open();
}

TEST_F(ZanAttrTest, LanguageIsEmptyUntilSet) {
    // Before any call, and after setting null, the language reads as an empty text; a language
    // that is set reads back as the caller's pointer itself.
    EXPECT_STREQ(zan_language_get(), "");
    static const char english[] = "ENGLISH";
    zan_language_set(english);
    EXPECT_EQ(zan_language_get(), english);
    zan_language_set(nullptr);
    EXPECT_STREQ(zan_language_get(), "");
}

} // namespace
