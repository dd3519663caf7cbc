// The debug interface on running scripts: stack levels and what is known of them, names of
// called functions, locals, and the call and line hooks.
#include <string>
#include <vector>

#include "kel/kel_load.h"
#include "tests/kel/kel_script.h"

namespace {
// "kind name(name kind) @line" for a described function.
std::string described(KelState *state, KelDebugInfo &info) {
    kel_info_get(state, "Sln", &info);
    std::string text = info.kind;
    text += " ";
    text += info.name ? std::string(info.name) + "(" + info.name_kind + ")" : "?";
    if (info.current_line >= 0) text += " @" + std::to_string(info.current_line);
    return text;
}

std::vector<std::string> &events() {
    static std::vector<std::string> list;
    return list;
}

class KelDebugTest : public KelScriptTest {
  protected:
    void SetUp() override {
        KelScriptTest::SetUp();
        events().clear();
        // where() answers the levels of the stack, innermost first, joined by "; ".
        kel_native_push(
            state,
            [](KelState *s) {
                std::string text;
                KelDebugInfo info;
                for (int level = 0; kel_stack_level_get(s, level, &info); ++level) {
                    text += (level ? "; " : "") + described(s, info);
                }
                kel_string_push(s, text.c_str());
                return 1;
            },
            0);
        kel_global_set(state, "where");
    }
};
} // namespace

TEST_F(KelDebugTest, LevelsNamesAndLines) {
    EXPECT_EQ(run("function f()\n  return where()\nend\nreturn f()"),
              "\"C where(global); Kel f(global) @2; main ? @4\"");
    EXPECT_EQ(run("local t = {}\nfunction t.g(x)\n  return x, where()\nend\nreturn t.g(1)"),
              "1 \"C where(global); Kel g(field) @3; main ? @5\"");
    EXPECT_EQ(run("local o = {w = where}\nreturn o:w()"), "\"C w(field); main ? @2\"");
    EXPECT_EQ(run("local w = where\nreturn w()"), "\"C w(local); main ? @2\"");
    // Called as a tag method, the function is named by its event.
    int tag = kel_tag_new(state);
    kel_global_get(state, "where");
    KelNativeFunction where = kel_native_get(state, -1);
    kel_top_set(state, 0);
    kel_native_push(state, where, 0); // a closure of its own, held by no global
    kel_tag_method_set(state, tag, "index");
    kel_table_new(state);
    kel_tag_set(state, tag);
    kel_global_set(state, "t");
    EXPECT_EQ(run("\nreturn t.missing"), "\"C index(tag-method); main ? @2\"");
}

TEST_F(KelDebugTest, SourcesOfScriptedFunctions) {
    ASSERT_EQ(kel_buffer_load(state, "function f() end", 16, "@dir/file.kel"), 0);
    kel_call_unprotected(state, 0, 0);
    KelDebugInfo info;
    kel_global_get(state, "f");
    ASSERT_EQ(kel_info_get(state, ">Su", &info), 1);
    EXPECT_STREQ(info.source, "@dir/file.kel");
    EXPECT_STREQ(info.short_source, "file `dir/file.kel'");
    EXPECT_STREQ(info.kind, "Kel");
    EXPECT_EQ(info.line_defined, 1);
    EXPECT_EQ(info.upvalue_count, 0);
    ASSERT_EQ(kel_buffer_load(state, "return 1", 8, "=main"), 0);
    ASSERT_EQ(kel_info_get(state, ">S", &info), 1);
    EXPECT_STREQ(info.kind, "main");
    EXPECT_STREQ(info.short_source, "main");
    EXPECT_EQ(kel_top_get(state), 0);
}

TEST_F(KelDebugTest, Locals) {
    // peek() answers the names and values of its caller's locals; poke(n, v) sets one.
    kel_native_push(
        state,
        [](KelState *s) {
            KelDebugInfo info;
            kel_stack_level_get(s, 1, &info);
            std::string text;
            for (int n = 1; const char *name = kel_local_get(s, &info, n); ++n) {
                int type = kel_type_get(s, -1);
                text += std::string(n > 1 ? " " : "") + name + "=" +
                        (type == KEL_TYPE_NUMBER || type == KEL_TYPE_STRING ? kel_string_get(s, -1)
                                                                            : "?");
                kel_top_set(s, -2);
            }
            kel_string_push(s, text.c_str());
            return 1;
        },
        0);
    kel_global_set(state, "peek");
    kel_native_push(
        state,
        [](KelState *s) {
            KelDebugInfo info;
            kel_stack_level_get(s, 1, &info);
            const char *name = kel_local_set(s, &info, static_cast<int>(kel_number_get(s, 1)));
            kel_string_push(s, name ? name : "none");
            return 1;
        },
        0);
    kel_global_set(state, "poke");
    EXPECT_EQ(run("local a, b = 1, 'x'\nreturn peek()"), "\"a=1 b=x\"");
    EXPECT_EQ(run("function f(p, ...) local q = 3 return peek() end return f(9, 8)"),
              "\"p=9 arg=? q=3\"");
    EXPECT_EQ(run("local s = ''\nfor i = 5, 5 do s = peek() end\nreturn s"),
              "\"s= i=5 (limit)=5 (step)=1\"");
    EXPECT_EQ(run("local a = 1\nlocal r = poke(1, 7)\nreturn a, r"), "7 \"a\"");
    // The loop's own locals cannot be changed; the value is popped all the same.
    EXPECT_EQ(run("local r\nfor i = 1, 1 do r = poke(3, 100) end\nreturn r"), "\"none\"");
    EXPECT_EQ(run("return poke(5, 0)"), "\"none\"");
}

TEST_F(KelDebugTest, CallHook) {
    kel_hook_call_set(state, [](KelState *s, KelDebugInfo *info) {
        events().push_back(std::string(info->event) + " " + described(s, *info));
    });
    EXPECT_EQ(run("function f() return 1 end\nreturn f()"), "1");
    kel_hook_call_set(state, nullptr);
    EXPECT_EQ(events(), (std::vector<std::string>{"call main ?", "call Kel f(global)",
                                                  "return Kel f(global)", "return main ?"}));
}

TEST_F(KelDebugTest, LineHook) {
    kel_hook_line_set(state, [](KelState *s, KelDebugInfo *info) {
        // The running function still knows its line while the hook runs.
        KelDebugInfo level;
        kel_stack_level_get(s, 0, &level);
        kel_info_get(s, "l", &level);
        events().push_back(std::to_string(info->current_line) +
                           (level.current_line == info->current_line ? "" : "!"));
    });
    EXPECT_EQ(run("x = 1\ny = 2\nfor i = 1, 2 do\n  z = i\nend\nfunction f()\n  return 1\nend\n"
                  "return f()"),
              "1");
    kel_hook_line_set(state, nullptr);
    // Line 5 has no instruction of its own, the closure is made at its "end" on line 8, and
    // f's first instruction is on line 7; the return of f is main's last instruction.
    EXPECT_EQ(events(), (std::vector<std::string>{"1", "2", "3", "4", "4", "8", "9", "7"}));
}

TEST_F(KelDebugTest, HooksDoNotRunInsideHooks) {
    kel_hook_line_set(state, [](KelState *s, KelDebugInfo *info) {
        events().push_back(std::to_string(info->current_line));
        // A script run by the hook reports no lines of its own.
        kel_text_run(s, "local a = 1\nlocal b = 2");
    });
    EXPECT_EQ(run("x = 1\ny = 2"), "");
    kel_hook_line_set(state, nullptr);
    EXPECT_EQ(events(), (std::vector<std::string>{"1", "2"}));
}

// A record of no level and ">" on an empty stack describe nothing: 0, nothing read or popped.
TEST_F(KelDebugTest, NothingToDescribe) {
    KelDebugInfo info = {};
    EXPECT_EQ(kel_info_get(state, nullptr, &info), 0);
    EXPECT_EQ(kel_stack_level_get(state, 0, &info), 0);
    EXPECT_EQ(kel_info_get(state, "Slnuf", &info), 0);
    EXPECT_EQ(kel_local_get(state, &info, 1), nullptr);
    EXPECT_EQ(kel_info_get(state, ">S", &info), 0);
    EXPECT_EQ(kel_top_get(state), 0);
    // probe() answers what is left after a level that was found and one that was not, then
    // what ">" finds on its own empty stack: the caller's values below it stay.
    kel_native_push(
        state,
        [](KelState *s) {
            KelDebugInfo level;
            int found = kel_stack_level_get(s, 0, &level);
            found += kel_stack_level_get(s, 9, &level);
            int described = kel_info_get(s, "S", &level);
            int on_top = kel_info_get(s, ">f", &level);
            kel_number_push(s, found * 100 + described * 10 + on_top);
            return 1;
        },
        0);
    kel_global_set(state, "probe");
    EXPECT_EQ(run("local a = 'kept'\nreturn a, probe()"), "\"kept\" 100");
}

namespace {
// A debug call that must be refused, and whether a function is on top of the caller's frame
// when it is made.
struct Refusal {
    const char *what;
    bool function_on_top;
    bool (*refused)(KelState *s, KelDebugInfo *level);
};

const Refusal refusals[] = {
    {"local_set, nothing pushed", false,
     [](KelState *s, KelDebugInfo *l) { return !kel_local_set(s, l, 1); }},
    {"local_set of no level, nothing pushed", false,
     [](KelState *s, KelDebugInfo *l) {
         l->function = nullptr;
         return !kel_local_set(s, l, 1);
     }},
    {"info_get >, nothing pushed", false,
     [](KelState *s, KelDebugInfo *l) { return !kel_info_get(s, ">f", l); }},
    {"info_get >fx", true, [](KelState *s, KelDebugInfo *l) { return !kel_info_get(s, ">fx", l); }},
    {"info_get >Sulx", true,
     [](KelState *s, KelDebugInfo *l) { return !kel_info_get(s, ">Sulx", l); }},
    {"info_get fx", false, [](KelState *s, KelDebugInfo *l) { return !kel_info_get(s, "fx", l); }},
    {"info_get Snx", true, [](KelState *s, KelDebugInfo *l) { return !kel_info_get(s, "Snx", l); }},
};

int nothing_done(KelState *) {
    return 0;
}

const Refusal *&refusal() {
    static const Refusal *current;
    return current;
}

// Makes the refused call on the state's current frame (level 1 its caller, if any): the answer
// is "refused" when nothing was popped, pushed or written into the record, else what went wrong.
std::string refusal_make(KelState *s) {
    const Refusal &r = *refusal();
    if (r.function_on_top) kel_native_push(s, nothing_done, 0);
    KelDebugInfo level;
    kel_stack_level_get(s, 1, &level);
    static const char kept[] = "kept";
    level.kind = level.source = level.name = kept;
    level.current_line = level.upvalue_count = -7;
    int top = kel_top_get(s);
    if (!r.refused(s, &level)) return "accepted";
    if (kel_top_get(s) != top)
        return "top " + std::to_string(top) + " -> " + std::to_string(kel_top_get(s));
    if (level.kind != kept || level.source != kept || level.name != kept ||
        level.current_line != -7 || level.upvalue_count != -7)
        return "record written";
    kel_top_set(s, 0);
    return "refused";
}
} // namespace

// Each refusal from a native function called by a script, whose local keeps its value, and on
// a state with nothing on its stack.
TEST_F(KelDebugTest, RefusalsTouchNothing) {
    kel_native_push(
        state,
        [](KelState *s) {
            kel_string_push(s, refusal_make(s).c_str());
            return 1;
        },
        0);
    kel_global_set(state, "refuse");
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.what);
        refusal() = &r;
        EXPECT_EQ(run("local a = 11\nlocal r = refuse()\nreturn a, r"), "11 \"refused\"");
        ASSERT_EQ(kel_top_get(state), 0);
        EXPECT_EQ(refusal_make(state), "refused");
        kel_top_set(state, 0);
    }
}
