// Calls, result counts, protected runs and nested errors, unwinding through native frames, loads
// and chunk names, hooks.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "kel/kel_debug.h"
#include "kel/kel_load.h"
#include "kel/kel_state.h"
#include "kel/kel_stream.h"
#include "tests/kel/kel_fixture.h"
#include "tests/kel/kel_mapping.h"

static int returns_none(KelState *) {
    return 0;
}

static int returns_three(KelState *state) {
    for (int i = 1; i <= 3; ++i) kel_number_push(state, i * 10);
    return 3;
}

// Answers its argument count and the sum of its arguments and captured values.
static int sums(KelState *state) {
    int n = kel_top_get(state);
    double sum = 0;
    for (int i = 1; i <= n; ++i) sum += kel_number_get(state, i);
    kel_number_push(state, n);
    kel_number_push(state, sum);
    return 2;
}

TEST_F(KelTest, ResultCounts) {
    struct {
        KelNativeFunction function;
        int wanted, top;
        double first;
    } cases[] = {{returns_none, 2, 2, 0},  {returns_three, 1, 1, 10}, {returns_three, -1, 3, 10},
                 {returns_three, 0, 0, 0}, {returns_none, -1, 0, 0},  {returns_three, 5, 5, 10}};
    // A wanted count pads with nil or cuts the results to that many, and -1 keeps every result.
    // For example, wanted 2 from returns_none leaves two nils, and wanted 5 from returns_three
    // leaves 10, 20, 30, nil and nil.
    for (auto c : cases) {
        kel_native_push(state, c.function, 0);
        kel_call_unprotected(state, 0, c.wanted);
        EXPECT_EQ(kel_top_get(state), c.top);
        if (c.top > 0) {
            EXPECT_EQ(kel_number_get(state, 1), c.first);
        }
        if (c.wanted == 2 && c.function == returns_none) {
            EXPECT_EQ(kel_type_get(state, 1), KEL_TYPE_NIL);
            EXPECT_EQ(kel_type_get(state, 2), KEL_TYPE_NIL);
        }
        kel_top_set(state, 0);
    }
}

TEST_F(KelTest, NativeFunctionsSeeArgumentsThenCapturedValues) {
    kel_number_push(state, 100);
    kel_number_push(state, 1000);
    // The 2 values below the function become its captured values and are popped with it into the
    // closure.
    kel_native_push(state, sums, 2);
    kel_number_push(state, 1);
    kel_number_push(state, 2);
    // The arguments come first and the captured values after them. n is 4 and the sum is 1 + 2 +
    // 100 + 1000 = 1103.
    kel_call_unprotected(state, 2, 2);
    EXPECT_EQ(kel_number_get(state, 1), 4);
    EXPECT_EQ(kel_number_get(state, 2), 1103);
}

static int raises(KelState *state) {
    kel_error_raise(state, "raised");
    return 0;
}

TEST_F(KelTest, ProtectedCallRemovesFunctionAndArguments) {
    kel_number_push(state, 7);
    kel_native_push(state, raises, 0);
    kel_number_push(state, 1);
    kel_number_push(state, 2);
    // The failed call removes the function and both arguments but leaves 7 below them. The wanted
    // result is not pushed.
    EXPECT_EQ(kel_call_protected(state, 2, 1), KEL_STATUS_RUNTIME);
    EXPECT_EQ(kel_top_get(state), 1);
    EXPECT_EQ(last_report(), "raised");
    kel_native_push(state, returns_three, 0);
    // All 3 results stay above the 7, so the top is 4.
    EXPECT_EQ(kel_call_protected(state, 0, -1), 0);
    EXPECT_EQ(kel_top_get(state), 4);
}

TEST_F(KelTest, RaiseWithoutMessageReportsNothing) {
    EXPECT_EQ(guarded([&] { kel_error_raise(state, nullptr); }), KEL_STATUS_RUNTIME);
    // With no message the run still fails, but the handler is not called.
    EXPECT_TRUE(reports().empty());
}

TEST_F(KelTest, CallingANonFunction) {
    kel_number_push(state, 3);
    EXPECT_EQ(kel_call_protected(state, 0, 0), KEL_STATUS_RUNTIME);
    // Calling a value that is not a function is itself a runtime error, caught by the protected
    // call.
    EXPECT_EQ(last_report(), "attempt to call a number value");
}

// Counts live instances, to show that an error leaves no native object behind.
struct Tracked {
    // The count rises with each construction and falls with each destruction, so 0 after an error
    // means every instance was destroyed.
    static int live;
    // Each instance owns heap memory as well, so a skipped destructor would also leave memory
    // behind.
    std::vector<char> payload = std::vector<char>(1000);
    Tracked() { ++live; }
    ~Tracked() { --live; }
};
int Tracked::live = 0;

static int deepest(KelState *state) {
    Tracked here;
    auto owned = std::make_unique<Tracked>();
    std::string text(500, 'x');
    kel_table_new(state);
    // The raise comes while a stack object, a heap object and a string are live in this frame and
    // in middle's.
    kel_error_raise(state, "deep");
    return 0;
}

static int middle(KelState *state) {
    Tracked here;
    kel_native_push(state, deepest, 0);
    kel_call_unprotected(state, 0, 0);
    return 0;
}

static int nested_protected(KelState *state) {
    Tracked here;
    kel_native_push(state, middle, 0);
    int status = kel_call_protected(state, 0, 0);
    kel_number_push(state, status);
    // By this point the inner run has failed, so only this frame's own instance is still counted.
    kel_number_push(state, Tracked::live);
    kel_error_raise(state, "outer");
    return 0;
}

TEST_F(KelTest, ErrorsUnwindNativeFramesCleanly) {
    kel_native_push(state, middle, 0);
    EXPECT_EQ(kel_call_protected(state, 0, 0), KEL_STATUS_RUNTIME);
    EXPECT_EQ(Tracked::live, 0);
    EXPECT_EQ(kel_top_get(state), 0);
    // The native frame base is back at the bottom of the stack after the failed run.
    EXPECT_EQ(state->native_base, state->stack);
    EXPECT_EQ(last_report(), "deep");
}

TEST_F(KelTest, NestedProtectedRuns) {
    KelErrorJump *outermost = state->error_jump;
    kel_native_push(state, nested_protected, 0);
    EXPECT_EQ(kel_call_protected(state, 0, 0), KEL_STATUS_RUNTIME);
    EXPECT_EQ(Tracked::live, 0);
    // The outer protected call restores the error jump it found, so nesting leaves no stale
    // handler.
    EXPECT_EQ(state->error_jump, outermost);
    // The inner run's report comes first, then the outer one, each reported once.
    EXPECT_EQ(reports(), (std::vector<std::string>{"deep", "outer"}));
    EXPECT_EQ(kel_top_get(state), 0);
}

static int handler_raising(KelState *state) {
    kel_error_raise(state, nullptr);
    return 0;
}

TEST_F(KelTest, AnErrorInTheHandlerEndsTheSameRun) {
    kel_native_push(state, handler_raising, 0);
    kel_global_set(state, "_ERRORMESSAGE");
    // The handler itself raises while reporting "first". The run still ends with the runtime
    // status and an empty stack.
    EXPECT_EQ(guarded([&] { kel_error_raise(state, "first"); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(kel_top_get(state), 0);
}

TEST_F(KelTest, NilHandlerSilencesReports) {
    kel_nil_push(state);
    kel_global_set(state, "_ERRORMESSAGE");
    testing::internal::CaptureStderr();
    EXPECT_EQ(guarded([&] { kel_error_raise(state, "quiet"); }), KEL_STATUS_RUNTIME);
    // A nil handler prints nothing to the standard error.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(KelTest, HooksSeeCallsAndReturns) {
    static std::vector<std::string> events;
    events.clear();
    KelHook hook = [](KelState *s, KelDebugInfo *info) {
        events.push_back(info->event);
        // A hook may use the stack, and runs no hooks itself.
        kel_native_push(s, returns_none, 0);
        kel_call_unprotected(s, 0, 0);
        // The function seen by the hook is a stack mark, not the called value.
        EXPECT_EQ(info->function->type, KEL_TYPE_MARK);
    };
    // Setting a hook answers the one it replaces, which is none at first.
    EXPECT_EQ(kel_hook_call_set(state, hook), nullptr);
    kel_native_push(state, returns_three, 0);
    kel_call_unprotected(state, 0, 1);
    EXPECT_EQ(kel_hook_call_set(state, nullptr), hook);
    // Only one call and one return are recorded, although the hook itself calls a function,
    // because no hooks run inside a hook.
    EXPECT_EQ(events, (std::vector<std::string>{"call", "return"}));
    EXPECT_EQ(kel_number_get(state, 1), 10);
    EXPECT_EQ(kel_top_get(state), 1);
    // The allowance is back at 1 after the hook's own calls.
    EXPECT_EQ(state->hooks_allowed, 1);
}

TEST_F(KelTest, StackLevelsAndInfoOfNativeFunctions) {
    static KelState *seen;
    static KelDebugInfo info;
    static int levels;
    seen = nullptr;
    static const auto inspect = [](KelState *s) {
        seen = s;
        levels = 0;
        while (kel_stack_level_get(s, levels, &info)) ++levels;
        // Level 0 is inspect itself.
        kel_stack_level_get(s, 0, &info);
        EXPECT_EQ(kel_info_get(s, "Slunf", &info), 1);
        // A native function has no locals to name.
        EXPECT_EQ(kel_local_get(s, &info, 1), nullptr);
        // No options are the empty ones: nothing is asked, nothing pushed.
        int top = kel_top_get(s);
        EXPECT_EQ(kel_info_get(s, nullptr, &info), 1);
        EXPECT_EQ(kel_top_get(s), top);
        return 0;
    };
    kel_native_push(
        state,
        [](KelState *s) {
            kel_native_push(s, inspect, 0);
            kel_call_unprotected(s, 0, 0);
            return 0;
        },
        0);
    kel_call_unprotected(state, 0, 0);
    ASSERT_EQ(seen, state);
    EXPECT_EQ(levels, 2);
    EXPECT_STREQ(info.source, "=C");
    EXPECT_STREQ(info.kind, "C");
    // A native function has no defining line and no current line, so both read -1.
    EXPECT_EQ(info.line_defined, -1);
    EXPECT_EQ(info.current_line, -1);
    EXPECT_STREQ(info.short_source, "C");
    EXPECT_EQ(info.upvalue_count, 0);
    EXPECT_STREQ(info.name_kind, "");
}

TEST_F(KelTest, InfoOfAFunctionOnTop) {
    kel_native_push(state, returns_none, 0);
    kel_global_set(state, "quiet");
    KelDebugInfo info = {};
    kel_global_get(state, "quiet");
    // The leading ">" takes the function from the top of the stack and pops it, so the top is 0
    // again.
    EXPECT_EQ(kel_info_get(state, ">nS", &info), 1);
    EXPECT_STREQ(info.name, "quiet");
    EXPECT_STREQ(info.name_kind, "global");
    EXPECT_EQ(kel_top_get(state), 0);
    kel_number_push(state, 1);
    EXPECT_EQ(kel_info_get(state, ">u", &info), 1);
    EXPECT_EQ(info.upvalue_count, 0);
    kel_number_push(state, 1);
    // An unknown option letter makes the call answer 0.
    EXPECT_EQ(kel_info_get(state, ">x", &info), 0);
    EXPECT_EQ(kel_top_get(state), 1);
    // Asking for the source of a value that is not a function raises an error.
    EXPECT_EQ(guarded([&] { kel_info_get(state, ">S", &info); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(last_report(), "value for `zan_kel_getinfo' is not a function");
}

TEST(KelLineLookup, Table) {
    // Instruction 0 on line 3, 2 on line 4, 5 on line 8.
    const int32_t lines[] = {-2, 0, 2, -3, 5, 0x7FFFFFFD};
    struct {
        int instruction, line;
    } cases[] = {{0, 3}, {1, 3}, {2, 4}, {4, 4}, {5, 8}, {100, 8}, {-1, -1}};
    // Instruction -1 comes before any line, so it gives -1.
    for (auto c : cases) EXPECT_EQ(kel_line_lookup(lines, c.instruction, 1, nullptr), c.line);
    int position = 0;
    // The position argument keeps the walk's place between calls.
    EXPECT_EQ(kel_line_lookup(lines, 5, 1, &position), 8);
    EXPECT_EQ(kel_line_lookup(lines, 2, 8, &position), 4); // back from a later position
    // A null table gives -1.
    EXPECT_EQ(kel_line_lookup(nullptr, 0, 1, nullptr), -1);
}

TEST_F(KelTest, LoadingFromTextBlocksAndFiles) {
    EXPECT_EQ(kel_text_run(state, "x = 1"), 0);
    // An escape byte and the signature with nothing after them end the file too soon, which is a
    // syntax status.
    EXPECT_EQ(kel_buffer_run(state, "\x1bKel", 4, "chunk"), KEL_STATUS_SYNTAX);
    EXPECT_EQ(last_report(), "unexpected end of file in `chunk'");
    // A null buffer or text is a file status, not a syntax one.
    EXPECT_EQ(kel_buffer_run(state, nullptr, 0, "none"), KEL_STATUS_FILE);
    EXPECT_EQ(kel_text_run(state, nullptr), KEL_STATUS_FILE);
    EXPECT_EQ(kel_file_run(state, "/nonexistent/chunk.kel"), KEL_STATUS_FILE);
    EXPECT_EQ(kel_top_get(state), 0);
    char name[] = "/tmp/kel_chunk_XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    FILE *file = fdopen(fd, "w");
    fputs("return x + 1, 2", file);
    fclose(file);
    EXPECT_EQ(kel_file_run(state, name), 0);
    ASSERT_EQ(kel_top_get(state), 2);
    EXPECT_EQ(kel_number_get(state, 1), 2);
    file = fopen(name, "w");
    fputs("\n\nreturn +", file);
    fclose(file);
    kel_top_set(state, 0);
    EXPECT_EQ(kel_file_run(state, name), KEL_STATUS_SYNTAX);
    EXPECT_EQ(kel_top_get(state), 0);
    EXPECT_EQ(last_report(), std::string("<expression> expected;\n  last token read: `+' at line 3 "
                                         "in file `") +
                                 name + "'");
    remove(name);
}

// Blocks past the int range are read whole. Cut to 32 bits, a 2,200 MB block was an empty
// chunk and a 4,097 MB one its first megabyte, and either ran as a success.
TEST_F(KelTest, BlocksPastTheIntRangeAreReadWhole) {
    // The mapping reserves no memory, so only the pages the test writes cost anything.
    KelMapping block(4097 * KEL_MEGABYTE, PROT_READ | PROT_WRITE);
    ASSERT_NE(block.bytes(), nullptr);
    // A script, blanks, then from 3 MB on zero bytes, which are no valid text.
    memset(block.bytes(), ' ', 3 * KEL_MEGABYTE);
    memcpy(block.bytes(), "x = 7", 5);
    // The 2200 MB from the 3 MB mark on are all zero bytes, which the run refuses as syntax.
    EXPECT_EQ(kel_buffer_run(state, block.bytes() + 3 * KEL_MEGABYTE, 2200 * KEL_MEGABYTE, "z"),
              KEL_STATUS_SYNTAX);
    // Cut to 32 bits, 4096 MB + 5 would be just the 5 bytes "x = 7". x staying nil shows that the
    // script did not run alone.
    for (size_t size : {4097 * KEL_MEGABYTE, 4096 * KEL_MEGABYTE + 5}) {
        EXPECT_EQ(kel_buffer_run(state, block.bytes(), size, "big"), KEL_STATUS_SYNTAX) << size;
        kel_global_get(state, "x");
        EXPECT_EQ(kel_type_get(state, -1), KEL_TYPE_NIL) << size;
        kel_top_set(state, 0);
    }
}

TEST(KelSourceLabel, Forms) {
    std::string path(100, 'p');
    // The path is 53 'p' followed by 47 'q'. Its label keeps the last 47 characters after "...".
    path.replace(53, 47, std::string(47, 'q'));
    struct {
        std::string source;
        int size;
        std::string label;
    } cases[] = {
        {"=stdin", 60, "stdin"},
        {"=" + std::string(80, 'n'), 60, std::string(59, 'n')},
        {"@short.kel", 60, "file `short.kel'"},
        {"@" + path, 60, "file `..." + std::string(47, 'q') + "'"},
        {"x = 1", 60, "string \"x = 1\""},
        {"x = 1\ny = 2", 60, "string \"x = 1...\""},
        {std::string(50, 's'), 60, "string \"" + std::string(43, 's') + "...\""},
    };
    for (auto &c : cases) {
        char out[60];
        kel_source_label_format(out, c.source.c_str(), c.size);
        // Labels fit in size 60. An "=" name is cut to 59 characters, and source text is cut at
        // its first newline or at the length limit, with "..." added.
        EXPECT_EQ(out, c.label) << c.source;
    }
}

TEST(KelStream, MemoryStreams) {
    KelStream stream;
    // A null buffer is refused and answers null.
    EXPECT_EQ(kel_stream_buffer_init(&stream, nullptr, 0, "x"), nullptr);
    kel_stream_buffer_init(&stream, "", 0, "empty");
    EXPECT_EQ(kel_stream_byte_get(&stream), KEL_STREAM_END);
    kel_stream_text_init(&stream, "abcd", "text");
    EXPECT_EQ(kel_stream_byte_get(&stream), 'a');
    char out[10];
    // Taking answers the shortfall: 10 asked with 3 bytes left gives 7.
    EXPECT_EQ(kel_stream_bytes_take(&stream, out, 10), 7u);
    EXPECT_EQ(kel_stream_byte_get(&stream), KEL_STREAM_END);
    EXPECT_EQ(kel_stream_byte_get(&stream), KEL_STREAM_END);
}

// A memory block longer than an int can count is handed out in windows, one after the other.
TEST(KelStream, MemoryBlocksPastTheIntRange) {
    size_t size = size_t(INT_MAX) + 2;
    KelMapping block(size, PROT_READ | PROT_WRITE);
    ASSERT_NE(block.bytes(), nullptr);
    char *b = block.bytes();
    b[0] = 'a';
    b[INT_MAX - 1] = 'y';
    b[INT_MAX] = 'z';
    b[size - 1] = '!';
    KelStream stream;
    kel_stream_buffer_init(&stream, b, size, "big");
    EXPECT_EQ(kel_stream_byte_get(&stream), 'a');
    // Skipped to the first window's last byte, as the reader would get there.
    ASSERT_GT(stream.available, 1);
    // The position moves to the last byte of the first window, b[INT_MAX - 1], as a reader would
    // arrive there.
    stream.position += stream.available - 1;
    stream.available = 1;
    char out[4] = {};
    // The take crosses from the first window into the next. It gets 'y', 'z' and '!', then the
    // end, so 1 of the 4 asked is missing.
    EXPECT_EQ(kel_stream_bytes_take(&stream, out, 4), 1u);
    EXPECT_STREQ(out, "yz!");
    EXPECT_EQ(kel_stream_byte_get(&stream), KEL_STREAM_END);
}

TEST(KelStream, FileStreams) {
    FILE *file = tmpfile();
    std::string bytes;
    for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i);
    fwrite(bytes.data(), 1, bytes.size(), file);
    rewind(file);
    KelStream stream;
    kel_stream_file_init(&stream, file, "file");
    EXPECT_EQ(kel_stream_byte_get(&stream), 0);
    // The first fill held 256 bytes, so 255 remain after the first byte is read.
    EXPECT_EQ(stream.available, 255);
    std::string read(1, '\0');
    char out[400];
    // All 299 remaining bytes are delivered, so the shortfall is 0.
    EXPECT_EQ(kel_stream_bytes_take(&stream, out, 299), 0u);
    read.append(out, 299);
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(kel_stream_byte_get(&stream), KEL_STREAM_END);
    // At the end, every further byte read keeps answering the end marker.
    EXPECT_EQ(kel_stream_byte_get(&stream), KEL_STREAM_END);
    fclose(file);
}
