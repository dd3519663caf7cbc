// Tags and tag methods: the rules of setting them, and each event's use by the value operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kel/kel_state.h"
#include "kel/kel_tag.h"
#include "kel/kel_value.h"
#include "tests/kel/kel_fixture.h"

// Records its arguments as texts and answers a marker string.
static std::vector<std::string> calls;

// Native method used for every event in these tests. It joins its arguments into one record with
// commas between them, appends that record to calls, and returns one value, the string "result",
// so each test can check both what an event passed and that its result was used. A string argument
// adds its own text, and numbers also show as their text ("1,table,sub"). Any other value adds its
// type name, so a table and the string "absent" record "table,absent".
static int recorder(KelState *state) {
    std::string call;
    for (int i = 1; i <= kel_top_get(state); ++i) {
        const char *text = kel_string_test(state, i) ? kel_string_get(state, i)
                                                     : kel_type_name(state, kel_type_get(state, i));
        call += (i > 1 ? "," : "") + std::string(text);
    }
    calls.push_back(call);
    kel_string_push(state, "result");
    return 1;
}

class KelTagTest : public KelTest {
  protected:
    void SetUp() override {
        KelTest::SetUp();
        // calls is a static shared by every test, so it is emptied before each one runs.
        calls.clear();
    }
    // Pushes recorder as the new method and sets it inside guarded, so a refused set comes back as
    // a nonzero status instead of unwinding the test; 0 means the set was accepted and the method
    // popped.
    int method_set(int tag, const char *event) {
        kel_native_push(state, recorder, 0);
        return guarded([&] { kel_tag_method_set(state, tag, event); });
    }
};

TEST_F(KelTagTest, AllowedEventsPerBuiltInTag) {
    const char *allowed[] = {"110001111111101", "111111111111111", "110000000100001",
                             "110000000000001", "001001111111101", "110011111111100"};
    // Tries each of the tags 0 to 5 with each of the 15 events; character event of row tag is '1'
    // exactly when that set must be accepted.
    for (int tag = 0; tag <= 5; ++tag) {
        for (int event = 0; event < 15; ++event) {
            // The table/gc pair is skipped because it is refused with a deprecation message of its
            // own, which RefusalMessages checks.
            if (tag == KEL_TYPE_TABLE && event == KEL_EVENT_GC) continue;
            // A refused set leaves its method on the stack, as the end of RefusalMessages shows,
            // so the stack is cleared before every try.
            kel_top_set(state, 0);
            int status = method_set(tag, kel_event_names[event]);
            EXPECT_EQ(status == 0, allowed[tag][event] == '1')
                << "tag " << tag << " event " << kel_event_names[event];
        }
    }
    // A tag made by kel_tag_new accepts all 15 events.
    int created = kel_tag_new(state);
    for (int event = 0; event < 15; ++event)
        EXPECT_EQ(method_set(created, kel_event_names[event]), 0);
}

// Every refusal is a runtime error whose report names one reason. The order of the checks shows in
// the cases: tag 99 with "gc" reports the bad tag, but tag 99 with "bogus" reports the event name,
// so the name is checked before the tag.
TEST_F(KelTagTest, RefusalMessages) {
    struct {
        int tag;
        const char *event;
        const char *message;
    } cases[] = {
        {4, "gettable", "cannot change `gettable' tag method for type `table' with default tag"},
        {2, "add", "cannot change `add' tag method for type `number'"},
        {4, "gc", "event `gc' for tables is deprecated"},
        {99, "gc", "99 is not a valid tag"},
        {1, "le", "event `le' is deprecated"},
        {1, "ge", "event `ge' is deprecated"},
        {1, "bogus", "`bogus' is not a valid event name"},
        {99, "bogus", "`bogus' is not a valid event name"},
        {1, nullptr, "`' is not a valid event name"}, // no name is the empty one
    };
    for (auto c : cases) {
        EXPECT_EQ(method_set(c.tag, c.event), KEL_STATUS_RUNTIME) << c.event;
        EXPECT_EQ(last_report(), c.message);
    }
    // A number is neither a function nor nil, so the set is refused after the name and tag passed.
    kel_number_push(state, 1);
    EXPECT_EQ(guarded([&] { kel_tag_method_set(state, 1, "add"); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(last_report(), "tag method must be a function (or nil)");
    // The refused value is still on top of the stack.
    EXPECT_EQ(kel_type_get(state, -1), KEL_TYPE_NUMBER);
}

TEST_F(KelTagTest, GetSetRemoveAndCopy) {
    int tag = kel_tag_new(state);
    EXPECT_EQ(method_set(tag, "gc"), 0);
    // A successful set pops the method, leaving the stack empty.
    EXPECT_EQ(kel_top_get(state), 0);
    kel_tag_method_get(state, tag, "gc");
    EXPECT_EQ(kel_native_get(state, -1), recorder);
    // Tag 2, the number tag by the refusal message above, has no "add" method; get pushes nil
    // instead of failing.
    kel_tag_method_get(state, 2, "add");
    EXPECT_EQ(kel_type_get(state, -1), KEL_TYPE_NIL);
    EXPECT_EQ(method_set(tag, "add"), 0);
    int copy = kel_tag_new(state);
    // Copying returns the destination tag.
    EXPECT_EQ(kel_tag_copy_methods(state, copy, tag), copy);
    kel_tag_method_get(state, copy, "add");
    EXPECT_EQ(kel_native_get(state, -1), recorder);
    // Copying to a built-in tag copies only its allowed events.
    EXPECT_EQ(kel_tag_copy_methods(state, KEL_TYPE_NUMBER, tag), KEL_TYPE_NUMBER);
    // Because "add" is refused for numbers, the copy leaves it unset and the lookup answers
    // nullptr.
    EXPECT_EQ(kel_tag_method(state, KEL_TYPE_NUMBER, KEL_EVENT_ADD), nullptr);
    // Setting nil removes a method; the later get finds nil.
    kel_nil_push(state);
    kel_tag_method_set(state, tag, "add");
    kel_tag_method_get(state, tag, "add");
    EXPECT_EQ(kel_type_get(state, -1), KEL_TYPE_NIL);
    // Tag 50 was never created here, so copying into it is a runtime error.
    EXPECT_EQ(guarded([&] { kel_tag_copy_methods(state, 50, tag); }), KEL_STATUS_RUNTIME);
}

TEST_F(KelTagTest, IndexAndGettable) {
    // "index" on a table's tag: only for absent keys.
    int tag = kel_tag_new(state);
    method_set(tag, "index");
    kel_table_new(state);
    // The new table sits at index 1 with the tag that has the "index" method.
    kel_tag_set(state, tag);
    kel_string_push(state, "present");
    kel_number_push(state, 1);
    kel_table_set(state, 1);
    kel_string_push(state, "present");
    // A present key is read directly: the method is not called, as calls later holds only the
    // absent read.
    kel_table_get(state, 1);
    EXPECT_EQ(kel_number_get(state, -1), 1);
    kel_string_push(state, "absent");
    kel_table_get(state, 1);
    // For an absent key the method gets the table and the key, and its result replaces the key on
    // the stack.
    EXPECT_STREQ(kel_string_get(state, -1), "result");
    EXPECT_EQ(calls, (std::vector<std::string>{"table,absent"}));
    // Stack is now table, 1, "result": each read replaced its key with the value found.
    EXPECT_EQ(kel_top_get(state), 3);
    // "gettable" on a number tag takes over indexing numbers.
    calls.clear();
    method_set(KEL_TYPE_NUMBER, "gettable");
    kel_number_push(state, 5);
    kel_string_push(state, "k");
    // Index -2 is the number 5; the number tag's "gettable" method receives the number and the
    // key.
    kel_table_get(state, -2);
    EXPECT_EQ(calls, (std::vector<std::string>{"5,k"}));
    // The raw read ignores every method.
    kel_top_set(state, 1);
    kel_string_push(state, "absent");
    kel_table_get_raw(state, 1);
    EXPECT_EQ(kel_type_get(state, -1), KEL_TYPE_NIL);
}

TEST_F(KelTagTest, Settable) {
    int tag = kel_tag_new(state);
    method_set(tag, "settable");
    kel_table_new(state);
    kel_tag_set(state, tag);
    kel_string_push(state, "k");
    kel_number_push(state, 3);
    // With "settable" set the store goes to the method with table, key and value, and nothing is
    // written: the raw read below finds nil.
    kel_table_set(state, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"table,k,3"}));
    // Key and value are consumed and the method's result is not left behind.
    EXPECT_EQ(kel_top_get(state), 1);
    kel_string_push(state, "k");
    kel_table_get_raw(state, 1);
    EXPECT_EQ(kel_type_get(state, -1), KEL_TYPE_NIL);
    kel_top_set(state, 1);
    kel_string_push(state, "k");
    kel_number_push(state, 4);
    // The raw store bypasses the method and writes 4.
    kel_table_set_raw(state, 1);
    kel_string_push(state, "k");
    kel_table_get_raw(state, 1);
    EXPECT_EQ(kel_number_get(state, -1), 4);
    kel_string_push(state, "s");
    kel_string_push(state, "k");
    kel_nil_push(state);
    // Index -3 is the string "s", below the key and the nil value; storing into a string fails
    // naming its type.
    EXPECT_EQ(guarded([&] { kel_table_set(state, -3); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(last_report(), "attempt to index a string value");
}

TEST_F(KelTagTest, GlobalEvents) {
    // The method is set on the nil tag, the tag of an absent global's value; it is called with the
    // name and that nil value.
    method_set(KEL_TYPE_NIL, "getglobal");
    kel_global_get(state, "absent");
    EXPECT_STREQ(kel_string_get(state, -1), "result");
    EXPECT_EQ(calls, (std::vector<std::string>{"absent,nil"}));
    // Only the method's result is left.
    EXPECT_EQ(kel_top_get(state), 1);
    // "setglobal" is the method of the old value's tag; nothing is stored.
    calls.clear();
    int tag = kel_tag_new(state);
    method_set(tag, "setglobal");
    kel_table_new(state);
    kel_tag_set(state, tag);
    // The global was nil and the nil tag has no "setglobal", so the table is stored plainly.
    kel_global_set(state, "guarded");
    kel_number_push(state, 8);
    // Now the old value is the table, whose tag has "setglobal": the method gets the name, the old
    // value and the new one, and the 8 is consumed.
    kel_global_set(state, "guarded");
    EXPECT_EQ(calls, (std::vector<std::string>{"guarded,table,8"}));
    EXPECT_EQ(kel_top_get(state), 1);
    // The global still holds the tagged table, so 8 was never stored.
    kel_global_get(state, "guarded");
    EXPECT_EQ(kel_tag_get(state, -1), tag);
}

TEST_F(KelTagTest, FunctionEvent) {
    int tag = kel_tag_new(state);
    method_set(tag, "function");
    kel_table_new(state);
    kel_tag_set(state, tag);
    kel_number_push(state, 1);
    // Calling a table passes the table first and then the arguments to its "function" method; the
    // one result takes the table's place at index 1.
    kel_call_unprotected(state, 1, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"table,1"}));
    EXPECT_STREQ(kel_string_get(state, 1), "result");
    EXPECT_EQ(kel_top_get(state), 1);
}

TEST_F(KelTagTest, ArithmeticFallback) {
    kel_number_push(state, 1);
    kel_table_new(state);
    // With no "add" method on either operand's tag or on tag 0, the fallback fails naming the
    // operand that is no number.
    EXPECT_EQ(guarded([&] { kel_arith_fallback(state, state->top, KEL_EVENT_ADD); }),
              KEL_STATUS_RUNTIME);
    EXPECT_EQ(last_report(), "attempt to perform arithmetic on a table value");
    kel_top_set(state, 0);
    // Methods are looked for on the first operand, the second, then tag 0.
    method_set(KEL_TYPE_USERDATA, "sub");
    kel_number_push(state, 1);
    kel_table_new(state);
    kel_arith_fallback(state, state->top, KEL_EVENT_SUB);
    EXPECT_EQ(calls, (std::vector<std::string>{"1,table,sub"}));
    EXPECT_EQ(kel_top_get(state), 1);
    EXPECT_STREQ(kel_string_get(state, 1), "result");
}

TEST_F(KelTagTest, ComparisonAndConcatenation) {
    kel_table_new(state);
    kel_table_new(state);
    // Two values of one non-comparable type and two of different types give different reports.
    EXPECT_EQ(guarded([&] { kel_less_test(state, 1, 2); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(last_report(), "attempt to compare two table values");
    kel_number_push(state, 1);
    EXPECT_EQ(guarded([&] { kel_less_test(state, 1, 3); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(last_report(), "attempt to compare table with number");
    // The table tag's "lt" method receives both operands and "lt"; its string result is not nil
    // and so counts as true.
    method_set(KEL_TYPE_TABLE, "lt");
    EXPECT_TRUE(kel_less_test(state, 1, 3));
    EXPECT_EQ(calls, (std::vector<std::string>{"table,1,lt"}));
    // A comparison leaves the stack as it was.
    EXPECT_EQ(kel_top_get(state), 3);
    kel_top_set(state, 0);
    calls.clear();
    kel_string_push(state, "a");
    kel_userdata_push(state, &calls, 0);
    // Without a method, joining a string to a userdata names the userdata's type.
    EXPECT_EQ(guarded([&] { kel_values_join(state, 2); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(last_report(), "attempt to concat a userdata value");
    method_set(KEL_TYPE_USERDATA, "concat");
    // The userdata tag's "concat" method gets both values and the event name; its result replaces
    // the pair.
    kel_values_join(state, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a,userdata,concat"}));
    EXPECT_EQ(kel_top_get(state), 1);
    EXPECT_STREQ(kel_string_get(state, 1), "result");
}
