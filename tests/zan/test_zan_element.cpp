/*
 * Tests element creation, the tree of parent, first-child and next-sibling links, and mapping
 * through the driver double. It also covers the registries that point at elements: the dialog
 * list, the handle names and user classes. Elements come from typed constructors or by name,
 * containers link their children in order, and destroying an element unmaps what was mapped and
 * drops the references checked here. Two helpers turn the child walk and the dialog list walk into
 * vectors for comparison.
 */
#include "tests/zan/zan_core_fixture.h"

#include <string>
#include <vector>

namespace {

using ZanElementTest = ZanCoreTest;

// Walks the children with zan_element_child_next, starting from null and passing back the child
// last returned.
std::vector<ZanElement *> children_of(ZanElement *parent) {
    std::vector<ZanElement *> children;
    for (ZanElement *child = zan_element_child_next(parent, nullptr); child;
         child = zan_element_child_next(parent, child))
        children.push_back(child);
    return children;
}

std::vector<ZanElement *> dialog_list() {
    std::vector<ZanElement *> dialogs;
    // zan_dialog_list_next takes no argument, so the walk depends on a position kept since
    // zan_dialog_list_first.
    for (ZanElement *d = zan_dialog_list_first(); d; d = zan_dialog_list_next())
        dialogs.push_back(d);
    return dialogs;
}

TEST_F(ZanElementTest, FreshElementHasItsDefaults) {
    // A fresh element has no type, command_id -1 and no native handle, and it already owns an
    // attribute dictionary.
    ZanElement *element = zan_element_alloc(nullptr);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->command_id, -1);
    EXPECT_EQ(element->type_name, zan_type_unknown);
    EXPECT_NE(element->attributes, nullptr);
    EXPECT_EQ(element->native_handle, nullptr);
    // Given a parent, zan_element_alloc returns the parent and appends the new element as its last
    // child.
    ZanElement *child_holder = zan_element_alloc(element);
    EXPECT_EQ(child_holder, element);
    EXPECT_EQ(zan_element_last_child(element)->parent_element, element);
    zan_element_destroy(element);
}

TEST_F(ZanElementTest, CreationByNameFollowsTheNativeTypesWhateverTheCase) {
    // Names are matched whatever their case, and no element created here gets a TITLE or ACTION.
    const struct {
        const char *name;
        const char *type;
    } cases[] = {{"Dialog", zan_type_dialog},  {"CANVAS", zan_type_canvas},
                 {"button", zan_type_button},  {"toggle", zan_type_toggle},
                 {"label", zan_type_label},    {"frame", zan_type_frame},
                 {"list", zan_type_list},      {"MultiLine", zan_type_multiline},
                 {"text", zan_type_text},      {"user", zan_type_user},
                 {"fill", zan_type_fill},      {"separator", zan_type_separator},
                 {"item", zan_type_item},      {"hBox", zan_type_hbox},
                 {"zbox", zan_type_zbox},      {"vbox", zan_type_vbox},
                 {"menu", zan_type_menu},      {"radio", zan_type_radio},
                 {"submenu", zan_type_submenu}};
    for (const auto &c : cases) {
        ZanElement *element = zan_element_new(c.name);
        ASSERT_NE(element, nullptr) << c.name;
        EXPECT_EQ(element->type_name, c.type) << c.name;
        EXPECT_EQ(zan_attr_get(element, "TITLE"), nullptr) << c.name;
        EXPECT_EQ(zan_attr_get(element, "ACTION"), nullptr) << c.name;
        zan_element_destroy(element);
    }
    // Image, color and keyaction cannot be made by name; an empty or null name gives null too.
    for (const char *name : {"image", "color", "keyaction", "nothing", "", (const char *)nullptr})
        EXPECT_EQ(zan_element_new(name), nullptr) << (name ? name : "NULL");
}

TEST_F(ZanElementTest, NamesOfThirtyCharactersOrMoreAreRefused) {
    std::string name29(29, 'c'), name30(30, 'd');
    ZanClassRec *short_class = zan_class_new(name29.c_str(), nullptr);
    ZanClassRec *long_class = zan_class_new(name30.c_str(), nullptr);
    // The name is matched case-blind, so 29 upper-case characters find the 29-character class. At
    // 30 characters or more the name is refused, even though a class of that name exists.
    ZanElement *element = zan_element_new(std::string(29, 'C').c_str());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->control_class, short_class);
    EXPECT_EQ(zan_element_new(name30.c_str()), nullptr);
    EXPECT_EQ(zan_element_new(std::string(5000, 'e').c_str()), nullptr);
    zan_element_destroy(element);
    zan_class_free(short_class);
    zan_class_free(long_class);
}

TEST_F(ZanElementTest, ContainersTakeTheirChildrenInOrderWithTheirAlignment) {
    ZanElement *a = zan_button_new("a", nullptr), *b = zan_label_new("b"), *c = zan_fill_new();
    ZanElement *hbox = zan_hbox_new(a, b, c, nullptr);
    // Children are linked in argument order with the box as parent, and each box kind sets its own
    // ALIGNMENT.
    EXPECT_EQ(children_of(hbox), (std::vector<ZanElement *>{a, b, c}));
    for (ZanElement *child : {a, b, c}) EXPECT_EQ(child->parent_element, hbox);
    EXPECT_STREQ(zan_attr_get(hbox, "ALIGNMENT"), "ATOP");
    ZanElement *vbox = zan_vbox_new(nullptr), *zbox = zan_zbox_new(nullptr);
    EXPECT_STREQ(zan_attr_get(vbox, "ALIGNMENT"), "ALEFT");
    EXPECT_STREQ(zan_attr_get(zbox, "ALIGNMENT"), "NE");
    EXPECT_TRUE(children_of(vbox).empty());
    ZanElement *x = zan_text_new(nullptr), *y = zan_list_new(nullptr);
    // zan_element_new_params gives a box its children, and a frame its single child, from the
    // arguments after the name.
    ZanElement *by_params = zan_element_new_params("VBOX", x, y, nullptr);
    EXPECT_EQ(by_params->type_name, zan_type_vbox);
    EXPECT_EQ(children_of(by_params), (std::vector<ZanElement *>{x, y}));
    ZanElement *inner = zan_canvas_new(nullptr);
    ZanElement *frame = zan_element_new_params("frame", inner, nullptr);
    EXPECT_EQ(children_of(frame), (std::vector<ZanElement *>{inner}));
    for (ZanElement *element : {hbox, vbox, zbox, by_params, frame}) zan_element_destroy(element);
}

TEST_F(ZanElementTest, ConstructorsCopyTheirTextsAndSkipMissingOnes) {
    char title[] = "Title";
    ZanElement *button = zan_button_new(title, "act_cb");
    // The edit after creation shows that the button copied its title.
    title[0] = 't';
    EXPECT_STREQ(zan_attr_get(button, "TITLE"), "Title");
    EXPECT_STREQ(zan_attr_get(button, "ACTION"), "act_cb");
    ZanElement *label = zan_label_new(nullptr);
    // A null title leaves no TITLE entry, while the label's ALIGNMENT is set anyway.
    EXPECT_EQ(zan_dict_get(label->attributes, "TITLE"), nullptr);
    EXPECT_STREQ(zan_attr_get(label, "ALIGNMENT"), "ALEFT");
    ZanElement *key = zan_keyaction_new(27);
    // The key code is kept as the element's data pointer value.
    EXPECT_EQ(reinterpret_cast<intptr_t>(zan_element_data_get(key)), 27);
    for (ZanElement *element : {button, label, key}) zan_element_destroy(element);
}

TEST_F(ZanElementTest, ImageOwnsACopyOfItsPixels) {
    // Three by two pixels of one byte each. The image copies them, so the later edit is not seen,
    // and records its size as WIDTH and HEIGHT texts, which the dictionary getters read back as
    // numbers.
    unsigned char pixels[6] = {1, 2, 3, 4, 5, 6};
    ZanElement *image = zan_image_new(3, 2, pixels);
    pixels[0] = 9;
    const unsigned char *copy = static_cast<unsigned char *>(zan_element_data_get(image));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy[0], 1);
    EXPECT_EQ(copy[5], 6);
    EXPECT_STREQ(zan_attr_get(image, "WIDTH"), "3");
    EXPECT_STREQ(zan_attr_get(image, "HEIGHT"), "2");
    EXPECT_EQ(zan_image_width_get(image->attributes), 3);
    EXPECT_EQ(zan_image_height_get(image->attributes), 2);
    zan_element_destroy(image);
}

TEST_F(ZanElementTest, DestroyingADialogFreesItsTreeAndLeavesTheDialogList) {
    ZanElement *other = zan_dialog_new(nullptr);
    ZanElement *dialog = zan_dialog_new(
        zan_vbox_new(zan_button_new("ok", nullptr),
                     zan_hbox_new(zan_label_new("x"), zan_fill_new(), nullptr), nullptr));
    // The newer dialog comes first in the list.
    EXPECT_EQ(dialog_list(), (std::vector<ZanElement *>{dialog, other}));
    ASSERT_EQ(zan_element_map(dialog), 0);
    // Destroying the mapped dialog must unmap as many elements as mapping reached.
    size_t mapped = zan_double().mapped.size();
    zan_element_destroy(dialog);
    EXPECT_EQ(zan_double().unmapped.size(), mapped);
    EXPECT_EQ(dialog_list(), (std::vector<ZanElement *>{other}));
    zan_dialog_list_remove(dialog); // no longer in the list: nothing happens
    zan_element_destroy(other);
    EXPECT_TRUE(dialog_list().empty());
}

TEST_F(ZanElementTest, DestroyingADetachedSubtreeKeepsTheOtherChildrenInOrder) {
    ZanElement *a = zan_label_new("a"), *b = zan_hbox_new(zan_label_new("b1"), nullptr),
               *c = zan_label_new("c");
    ZanElement *box = zan_vbox_new(a, b, c, nullptr);
    zan_element_map(box);
    // Detaching unmaps b and unlinks it, so box keeps a then c.
    zan_element_detach(b);
    EXPECT_EQ(b->parent_element, nullptr);
    EXPECT_EQ(b->native_handle, nullptr);
    EXPECT_EQ(children_of(box), (std::vector<ZanElement *>{a, c}));
    zan_element_destroy(b);
    zan_element_destroy(a);
    // Destroying an attached element unlinks it as well, and c becomes the last child.
    EXPECT_EQ(children_of(box), (std::vector<ZanElement *>{c}));
    EXPECT_EQ(c->next_sibling, nullptr);
    zan_element_destroy(box);
}

TEST_F(ZanElementTest, AppendMapsTheChildOnlyUnderAMappedParent) {
    ZanElement *box = zan_hbox_new(nullptr);
    ZanElement *first = zan_label_new("1");
    // Appending returns the parent and maps the child only when the parent is already mapped.
    EXPECT_EQ(zan_element_append(box, first), box);
    EXPECT_EQ(first->native_handle, nullptr);
    zan_element_map(box);
    ZanElement *second = zan_label_new("2");
    zan_element_append(box, second);
    EXPECT_NE(second->native_handle, nullptr);
    EXPECT_EQ(zan_element_last_child(box), second);
    // A null parent gives null.
    EXPECT_EQ(zan_element_append(nullptr, second), nullptr);
    zan_element_destroy(box);
}

TEST_F(ZanElementTest, DialogOfAnElementIsItsRootOrTheDialogWhoseMenuItIs) {
    ZanElement *item = zan_item_new("Open", "open_cb");
    ZanElement *menu = zan_menu_new(zan_submenu_new("File", zan_menu_new(item, nullptr)), nullptr);
    zan_handle_set("main_menu", menu);
    ZanElement *dialog = zan_dialog_new(zan_vbox_new(nullptr));
    ZanElement *plain = zan_dialog_new(nullptr);
    // The MENU attribute names a handle, so an item inside that menu leads back to the dialog; an
    // element with no dialog above it gives null.
    zan_attr_set(dialog, "MENU", "main_menu");
    EXPECT_EQ(zan_element_dialog_get(item), dialog);
    EXPECT_EQ(zan_element_dialog_get(dialog->first_child), dialog);
    ZanElement *label = zan_label_new("x");
    ZanElement *box = zan_hbox_new(label, nullptr);
    EXPECT_EQ(zan_element_dialog_get(label), nullptr);
    for (ZanElement *element : {menu, dialog, plain, box}) zan_element_destroy(element);
}

TEST_F(ZanElementTest, FreeingAnElementDropsEveryNameThatLeadsToIt) {
    ZanElement *element = zan_label_new("x");
    ZanElement *other = zan_label_new("y");
    zan_handle_set("first", element);
    zan_handle_set("second", element);
    zan_handle_set("third", element);
    // Setting a name to null drops that name, so three names still point at element when it is
    // destroyed.
    zan_handle_set("third", nullptr);
    zan_handle_set("fourth", element);
    zan_handle_set("other", other);
    zan_element_destroy(element);
    // Every name leading to the destroyed element is gone, while another element's name survives.
    for (const char *name : {"first", "second", "fourth"}) EXPECT_EQ(zan_handle_get(name), nullptr);
    EXPECT_EQ(zan_handle_name_get(element), nullptr);
    EXPECT_EQ(zan_handle_get("other"), other);
    EXPECT_STREQ(zan_handle_name_get(other), "other");
    zan_element_destroy(other);
}

TEST_F(ZanElementTest, FreeingADialogUnmapsAndReleasesItsMenu) {
    ZanElement *menu = zan_menu_new(zan_item_new("Quit", nullptr), nullptr);
    zan_handle_set("menu", menu);
    ZanElement *dialog = zan_dialog_new(zan_canvas_new(nullptr));
    zan_attr_set(dialog, "MENU", "menu");
    zan_element_map(dialog);
    // As the driver does when it builds the dialog's menu bar.
    menu->parent_element = dialog;
    zan_env_set(menu, "ZANWIN_DIALOG", reinterpret_cast<const char *>(dialog));
    zan_element_map(menu);
    // Destroying the dialog unmaps the menu and its items and clears the menu's parent and dialog
    // link, yet leaves the menu itself to be destroyed by the caller.
    zan_element_destroy(dialog);
    EXPECT_EQ(menu->parent_element, nullptr);
    EXPECT_EQ(menu->native_handle, nullptr);
    EXPECT_EQ(menu->first_child->native_handle, nullptr);
    EXPECT_EQ(zan_env_get(menu, "ZANWIN_DIALOG"), nullptr);
    EXPECT_EQ(zan_element_dialog_get(menu->first_child), nullptr);
    zan_element_destroy(menu);
}

TEST_F(ZanElementTest, DetachLeavesAnElementMissingFromItsParentsChain) {
    ZanElement *box = zan_hbox_new(nullptr);
    ZanElement *stray = zan_label_new("s");
    stray->parent_element = box; // linked by parent only, as a holder records a class element
    // The stray is in no child chain, so detaching keeps its parent_element.
    zan_element_detach(stray);
    EXPECT_EQ(stray->parent_element, box);
    zan_element_destroy(stray);
    zan_element_destroy(box);
}

TEST_F(ZanElementTest, FindSearchesDepthFirstBelowTheElement) {
    ZanElement *deep = zan_text_new(nullptr);
    ZanElement *later = zan_text_new(nullptr);
    ZanElement *root =
        zan_vbox_new(zan_hbox_new(zan_label_new("a"), deep, nullptr), later, nullptr);
    auto is_text = [](ZanElement *, ZanElement *node) {
        return node->type_name == zan_type_text ? 1 : 0;
    };
    // The search runs depth first through the hbox before reaching later and never tests the
    // starting element itself, so a childless start gives null.
    EXPECT_EQ(zan_element_find(root, is_text), deep);
    EXPECT_EQ(zan_element_find(deep, is_text), nullptr);
    zan_element_destroy(root);
}

TEST_F(ZanElementTest, ColorElementReadsBackThroughItsHandleName) {
    ZanElement *color = zan_color_new(10, 20, 30);
    zan_handle_set("my_color", color);
    unsigned char r = 0, g = 0, b = 0;
    // A handle name that leads to a color element parses as its three values; once the element is
    // destroyed, the name no longer parses.
    EXPECT_EQ(zan_color_parse("my_color", &r, &g, &b), 1);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    zan_element_destroy(color);
    EXPECT_EQ(zan_color_parse("my_color", &r, &g, &b), 0);
}

TEST_F(ZanElementTest, ClassNameOfAnElementIsItsClassOrItsType) {
    ZanClassRec *cls = zan_class_new("gauge", nullptr);
    ZanElement *gauge = zan_element_new("gauge");
    ZanElement *label = zan_label_new(nullptr);
    // A class element reports its class name though its type is canvas; a native one reports its
    // type name, and null gives null.
    EXPECT_STREQ(zan_element_class_name_get(gauge), "gauge");
    EXPECT_EQ(gauge->type_name, zan_type_canvas);
    EXPECT_EQ(zan_element_class_name_get(label), zan_type_label);
    EXPECT_EQ(zan_element_class_name_get(nullptr), nullptr);
    zan_element_destroy(gauge);
    zan_element_destroy(label);
    zan_class_free(cls);
}

} // namespace
