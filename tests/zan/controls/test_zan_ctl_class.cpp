// What the extra controls share, over the core and its driver double: registration from a
// method record, the guard at every registered entry point, the record's life and the calls
// of application functions named by attributes.
#include "tests/zan/zan_core_fixture.h"

#include "zan/controls/zan_ctl_class.h"

#include <new>
#include <stdexcept>
#include <string>

namespace {

// The core's close leaves the class records to whoever registered them.
class ZanCtlClassTest : public ZanCoreTest {
  protected:
    void TearDown() override {
        for (const char *name : {"thrower", "failing", "recorded"})
            zan_class_free(zan_class_find(name));
        ZanCoreTest::TearDown();
    }
};

int records_alive;

struct Record {
    int value = 0;
    Record() { records_alive++; }
    ~Record() { records_alive--; }
};

const char record_name[] = "TEST_DATA";

ZanElement *create_throwing(ZanClassRec *, void **) { throw std::bad_alloc(); }
int setattr_throwing(ZanElement *, const char *, const char *) {
    throw std::length_error("vector");
}
const char *getattr_throwing(ZanElement *, const char *) { throw std::bad_alloc(); }
int destroy_throwing(ZanElement *) { throw std::bad_alloc(); }
ZanElement *create_plain(ZanClassRec *, void **) { return zan_canvas_new(nullptr); }

ZanElement *create_with_record(ZanClassRec *, void **) {
    Record *data;
    ZanElement *canvas = zan_ctl_canvas_new(nullptr, record_name, &data);
    if (canvas) data->value = 7;
    return canvas;
}
int destroy_with_record(ZanElement *element) {
    return zan_ctl_record_destroy<Record>(element, record_name, [](Record *data) {
        EXPECT_EQ(data->value, 7);
    });
}

int callback_throwing(ZanElement *) { throw std::bad_alloc(); }
using AnsweringFn = int (*)(ZanElement *, int a, const char *b);
int callback_answering(ZanElement *, int a, const char *b) { return a + (int)std::string(b).size(); }
using HalvingFn = int (*)(ZanElement *, double value);
int callback_halving(ZanElement *, double value) { return (int)(value * 10) / 2; }

// A call names the callback's type: one taken from its arguments would call a double callback
// with an int as an int.
template <class... Args>
concept call_deduces_type = requires(ZanElement *element, Args... args) {
    zan_ctl_call(element, "X", args...);
};
static_assert(!call_deduces_type<int> && !call_deduces_type<>);

constexpr ZanCtlMethods throwing_methods = {
    .create = create_throwing, .setattr = setattr_throwing, .getattr = getattr_throwing};
constexpr ZanCtlMethods failing_parts_methods = {
    .create = create_plain, .destroy = destroy_throwing, .setattr = setattr_throwing,
    .getattr = getattr_throwing};
constexpr ZanCtlMethods record_methods = {.create = create_with_record,
                                          .destroy = destroy_with_record};

} // namespace

TEST_F(ZanCtlClassTest, FailuresStopAtTheEntryPoints) {
    zan_ctl_class_open<throwing_methods>("thrower", nullptr);
    zan_ctl_class_open<failing_parts_methods>("failing", nullptr);
    // CREATE answers NULL.
    EXPECT_EQ(zan_element_new("thrower"), nullptr);
    // SETATTR, GETATTR and DESTROY return as if they had done nothing.
    ZanElement *element = zan_element_new("failing");
    ASSERT_NE(element, nullptr);
    zan_attr_set(element, "SIZE", "10x10");
    EXPECT_STREQ(zan_attr_get(element, "SIZE"), "10x10"); // the dictionary's
    // The Windows driver calls DESTROY as it frees an element; the double does not.
    zan_method_destroy(element);
    zan_element_destroy(element);
    // The slots left out keep the base methods.
    ZanClassRec *cls = zan_class_find("failing");
    EXPECT_EQ(zan_class_method_get(cls, "MAP"), zan_function_cast<ZanMethod>(zan_base_map));
    EXPECT_NE(zan_class_method_get(cls, "SETATTR"),
              zan_function_cast<ZanMethod>(setattr_throwing));
    // A callback answers the default.
    zan_function_set("throwing_cb", zan_ctl_callback<callback_throwing>());
    EXPECT_EQ(zan_function_cast<int (*)(ZanElement *)>(zan_function_get("throwing_cb"))(nullptr),
              ZAN_CB_DEFAULT);
    EXPECT_EQ(zan_ctl_nothrow(-5, []() -> int { throw std::bad_alloc(); }), -5);
    EXPECT_EQ(zan_ctl_nothrow(-5, [] { return 3; }), 3);
}

TEST_F(ZanCtlClassTest, RecordLivesWithItsElementAndIsNotInherited) {
    zan_ctl_class_open<record_methods>("recorded", nullptr);
    ZanElement *element = zan_element_new("recorded");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(records_alive, 1);
    Record *data = zan_ctl_record_get<Record>(element, record_name);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->value, 7);
    ZanElement *box = zan_vbox_new(element, nullptr);
    ZanElement *child = zan_label_new("inside");
    zan_env_set(box, record_name, zan_pointer_value(data));
    zan_element_append(box, child);
    // Inherited through the dictionaries, but never taken for the child's record.
    EXPECT_NE(zan_env_get(child, record_name), nullptr);
    EXPECT_EQ(zan_ctl_record_get<Record>(child, record_name), nullptr);
    zan_method_destroy(element);
    EXPECT_EQ(records_alive, 0);
    EXPECT_EQ(zan_ctl_record_get<Record>(element, record_name), nullptr);
    zan_element_destroy(box);
}

TEST_F(ZanCtlClassTest, ApplicationFunctionsNamedByAttributes) {
    ZanElement *element = zan_label_new("x");
    EXPECT_EQ(zan_ctl_call<AnsweringFn>(element, "ANSWER_CB", 1, "abc"), ZAN_CB_DEFAULT);
    zan_function_set("answer", zan_callback(callback_answering));
    zan_attr_set(element, "ANSWER_CB", "answer");
    EXPECT_EQ(zan_ctl_function_get(element, "ANSWER_CB"), zan_callback(callback_answering));
    EXPECT_EQ(zan_ctl_call<AnsweringFn>(element, "ANSWER_CB", 2, "abc"), 5);
    // The arguments are converted to the callback's parameters: an int and a float arrive as
    // doubles.
    zan_function_set("half", zan_callback(callback_halving));
    zan_attr_set(element, "HALF_CB", "half");
    EXPECT_EQ(zan_ctl_call<HalvingFn>(element, "HALF_CB", 3), 15);
    EXPECT_EQ(zan_ctl_call<HalvingFn>(element, "HALF_CB", 0.5f), 2);
    zan_element_destroy(element);
}
