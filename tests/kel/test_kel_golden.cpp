// Golden scripts: each runs from source and again as a precompiled chunk written back in both
// byte orders, with the same outcome.
#include <math.h>

#include "tests/kel/kel_script.h"

namespace {
// One script and the outcome its run must print, shared by the from-source and from-chunk tests.
struct Golden {
    // Script text. In compile errors it also names the chunk, cut after its first line with "..."
    // as the entries show.
    const char *source;
    // Results are joined by spaces, with strings quoted, numbers bare, nil as nil and true as 1. A
    // failure is "error" with its status (1 at run time, 3 at compile time), then the message, and
    // at run time "@" and the failing line.
    const char *outcome;
};

// Priorities traced from the entries: ^ groups to the right and binds tighter than unary minus, so
// 2 ^ 3 ^ 2 is 2 ^ 9 = 512 and -2 ^ 2 is -4; .. binds looser than *, so 2 * 3 .. 4 is "64". An
// upvalue %x copies the value when the closure is made, so after x = 7 the function still returns
// 6. A numeric loop with step 0 runs until broken. A call keeps all its results only in the last
// place of a list, so {f(), f()} holds 1, 1.
const Golden kel_goldens[] = {
    // Expressions and priorities.
    {"return 1 + 2 * 3, (1 + 2) * 3, 10 - 4 - 3, 7 / 2, -3 + 1", "7 9 3 3.5 -2"},
    {"return 2 ^ 3 ^ 2, -2 ^ 2, 2 * 3 ^ 2", "512 -4 18"},
    {"return 2 * 3 .. 4, 1 .. 2 .. 3, 1 + 1 .. '!'", "\"64\" \"123\" \"2!\""},
    {"return 1 < 2 == 1, not nil == 1, not 0, - - 3", "1 1 nil 3"},
    {"return nil and 1, 1 and 2, nil or 3, 4 or 5, 1 or nil and 2, nil and nil or 6",
     "nil 2 3 4 2 6"},
    {"local a, b = 3, nil return a and b, a or b, b and a, b or a, not (a and b)", "nil 3 nil 3 1"},
    {"return not not (2 or x), not (nil or nil), not not (nil and 1), not not not (3 and 4)",
     "1 1 nil nil"},
    {"return '10' + 1, ' 2 ' * 3, 10 .. '', 1 / 0, -(1 / 0)", "11 6 \"10\" inf -inf"},
    {"local t = {k12 = 'found'} local i = 12\n"
     "return t['k' .. i], t[i .. ''] == t[12 .. ''], '' .. 0.5",
     "\"found\" 1 \"0.5\""},
    {"return .5 + 5. + 5e+3, 33554431, 33554432, 2.5e-1", "5005.5 33554431 33554432 0.25"},
    // Strings and escapes.
    {"return 'a\\tb', '\\65\\066\\0677', \"\\q\\\\\\\"\", 'say \"hi\"'",
     "\"a\tb\" \"ABC7\" \"q\\\"\" \"say \"hi\"\""},
    {"return \"one\\\ntwo\", [[a[[b]]c]], [[\nx]]", "\"one\ntwo\" \"a[[b]]c\" \"\nx\""},
    // Locals and upvalues.
    {"x = 1 local x = x + 1 return x", "2"},
    {"local a = 1 do local a = 2 end return a", "1"},
    {"local x = 5\nfunction f() return %x + 1 end\nx = 7\nreturn f()", "6"},
    {"g = 1\nfunction f() return %g end\ng = 2\nreturn f(), g", "1 2"},
    {"local t = {}\nfor i = 1, 3 do t[i] = function() return %i * 10 end end\n"
     "return t[1](), t[3]()",
     "10 30"},
    {"function adder(n) return function(x) return x + %n end end\n"
     "local add2 = adder(2) return add2(5), adder(10)(1)",
     "7 11"},
    // Numeric loops.
    {"local n = 0 for i = 1, 3 do n = n + 1 end return n", "3"},
    {"local n = 0 for i = 3, 1 do n = n + 1 end return n", "0"},
    {"local n = 0 for i = 1, 1, -1 do n = n + 1 end return n", "1"},
    {"local n = 0 for i = 1, 1, 0 do n = n + 1 if n == 4 then break end end return n", "4"},
    {"local s = '' for i = 10, 1, -3 do s = s .. i .. ',' end return s", "\"10,7,4,1,\""},
    {"local n = 0 for i = 1, '5' do n = n + i end return n", "15"},
    {"local n = 0 for i = 1, 2 do local j = i * 2 n = n + j end return n", "6"},
    {"local i = 0 while 1 do i = i + 1 if i > 5 then break end end return i", "6"},
    {"local i = 0 repeat local j = i i = j + 1 until i == 3 return i", "3"},
    {"local i, s = 0, 0\nwhile i < 10 do i = i + 1 if i == 3 then s = s + 100 elseif i < 3 "
     "then s = s + 1 else s = s + 10 end end return s",
     "172"},
    // Table loops.
    {"local t, s = {5, 6, 7}, 0 for k, v in t do s = s + k * v end return s", "38"},
    {"local n = 0 for k, v in {} do n = n + 1 end return n", "0"},
    {"local t, n = {1, 2, 3, 4}, 0 for k, v in t do n = n + 1 if n == 2 then break end end "
     "return n",
     "2"},
    // Table constructors.
    {"local t = {1, 2; x = 3} return t[1], t[2], t.x", "1 2 3"},
    {"local t = {x = 3; 1, 2} return t[1], t[2], t.x", "1 2 3"},
    {"local t = {;} return t[1]", "nil"},
    {"local t = {'one'; [1 + 1] = 'two', n = 1,} return t[1], t[2], t.n", "\"one\" \"two\" 1"},
    {"function f() return 1, 2, 3 end local t = {f(), f()} return t[1], t[2], t[3]", "1 1 nil"},
    {"local t = {{1}, {x = {y = 'deep'}}} return t[1][1], t[2].x.y", "1 \"deep\""},
    // Methods.
    {"local o = {v = 5}\nfunction o:get(x) return self.v + x end\n"
     "function o.twice(x) return 2 * x end\nreturn o:get(10), o.twice(4), o.get(o, 1)",
     "15 8 6"},
    {"local s = {n = 0}\nfunction s:add(k) self.n = self.n + k return self end\n"
     "return s:add(1):add(2).n",
     "3"},
    // Recursion.
    {"function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "return fib(20)",
     "6765"},
    {"function fact(n) if n == 0 then return 1 else return n * fact(n - 1) end end\n"
     "return fact(10)",
     "3628800"},
    // Variable arguments and results.
    {"function f(a, b, ...) return a, b, arg.n, arg[1], arg[3] end return f(1, 2, 3, 4, 5)",
     "1 2 3 3 5"},
    {"function f(a, b, ...) return a, b, arg.n, arg[1] end return f(1)", "1 nil 0 nil"},
    {"function f() return 1, 2 end a, b = f() c, d = f(), 3 return a, b, c, d", "1 2 1 3"},
    {"function f() return 1, 2 end local a, b, c = 0, f() return a, b, c", "0 1 2"},
    {"function f() return 1, 2 end local a, b = f(), f() return a, b", "1 1"},
    {"function f() return 1, 2 end return f(), (f())", "1 1 2"},
    {"function f(...) return arg.n end function g() return 7, 8, 9 end return f(g())", "3"},
    {"local a, b = 1, 2 a, b = b, a return a, b", "2 1"},
    {"local t = {} t[1], t[2], x = 'a', 'b', 'c' return t[1], t[2], x", "\"a\" \"b\" \"c\""},
    {"local t = {} local i = 1 i, t[i] = i + 1, 20 return i, t[1], t[2]", "2 20 nil"},
    // Comparisons.
    {"return 1 == 1, 1 ~= 1, 'a' < 'b', 'a' < 'ab', 'Z' < 'a', 2 <= 2, 3 >= 4, 2 > 1",
     "1 nil 1 1 1 1 nil 1"},
    {"local t = {} return 1 == '1', {} == {}, t == t, nil == nil, nil ~= 1", "nil nil 1 1 1"},
    // Tag methods.
    {"local T = newtag()\nsettagmethod(T, 'index', function(t, k) return k .. '!' end)\n"
     "local t = settag({a = 1}, T) return t.a, t.b",
     "1 \"b!\""},
    {"local T = newtag()\nsettagmethod(T, 'add', function(a, b, e) return e .. b end)\n"
     "return settag({}, T) + 1",
     "\"add1\""},
    {"local T = newtag()\nsettagmethod(T, 'unm', function(a) return 'neg' end)\n"
     "return -settag({}, T)",
     "\"neg\""},
    {"local T = newtag()\nsettagmethod(T, 'function', function(self, x) return x * 2 end)\n"
     "local t = settag({}, T) return t(21)",
     "42"},
    {"local T = newtag()\nsettagmethod(T, 'lt', function(a, b) return 1 end)\n"
     "return settag({}, T) < {}, settag({}, T) >= {}",
     "1 nil"},
    {"local T = newtag()\nsettagmethod(T, 'concat', function(a, b) return 'joined' end)\n"
     "return settag({}, T) .. 'x', 'x' .. settag({}, T)",
     "\"joined\" \"joined\""},
    // A number on the left reaches the method as its text, one on the right as it is.
    {"local T = newtag()\nsettagmethod(T, 'concat', function(a, b)\n"
     "  if a == '5' or b == '5' then return 'text' end return 'number' end)\n"
     "return 5 .. settag({}, T), settag({}, T) .. 5",
     "\"text\" \"number\""},
    {"settagmethod(1, 'getglobal', function(name, v) return name end)\nreturn undefinedvar",
     "\"undefinedvar\""},
    {"local T = newtag()\nsettagmethod(T, 'settable', function(t, k, v) log = k .. '=' .. v end)\n"
     "local t = settag({}, T) t.x = 5 return log, t.x",
     "\"x=5\" nil"},
    // Run-time errors, with the line of the failing instruction.
    {"x = 1\nf()", "error 1: attempt to call global `f' (a nil value) @2"},
    {"local t = {}\n\nreturn t.x.y", "error 1: attempt to index field `x' (a nil value) @3"},
    {"local f = 3\nf()", "error 1: attempt to call local `f' (a number value) @2"},
    {"local t = {}\nt:go()", "error 1: attempt to call field `go' (a nil value) @2"},
    {"return 1 + {}", "error 1: attempt to perform arithmetic on a table value @1"},
    {"return {} .. 'x'", "error 1: attempt to concat a table value @1"},
    {"return -y", "error 1: attempt to perform arithmetic on global `y' (a nil value) @1"},
    {"return 1 < 'x'", "error 1: attempt to compare number with string @1"},
    {"return {} <= {}", "error 1: attempt to compare two table values @1"},
    {"a = nil\nreturn a.b", "error 1: attempt to index global `a' (a nil value) @2"},
    {"local t = {}\nt[nil] = 1", "error 1: table index is nil @2"},
    {"return {} ^ {}", "error 1: undefined operation @1"},
    {"for i = 1, 2, 'x' do end", "error 1: `for' step must be a number @1"},
    {"for i = 1, {} do end", "error 1: `for' limit must be a number @1"},
    {"for i = 'a', 2 do end", "error 1: `for' initial value must be a number @1"},
    {"\nfor i = 1, 3 do\n  i = 'x'\nend", "error 1: `for' index must be a number @3"},
    {"for k, v in 7 do end", "error 1: `for' table must be a table @1"},
    {"function f() return g() end\nfunction g() local u return u.x end\nreturn f()",
     "error 1: attempt to index local `u' (a nil value) @2"},
    // Compile errors, with the chunk named by its text.
    {"x = 1 +", "error 3: <expression> expected;\n  last token read: `<eof>' at line 1 in "
                "string \"x = 1 +\""},
    {"x = = 2", "error 3: <expression> expected;\n  last token read: `=' at line 1 in "
                "string \"x = = 2\""},
    {"return 1\nx = 2", "error 3: <eof> expected;\n  last token read: `x' at line 2 in string "
                        "\"return 1...\""},
    {"if 1 then\nreturn 1\nx = 2 end",
     "error 3: `end' expected (to close `if' at line 1);\n  last token read: `x' at line 3 "
     "in string \"if 1 then...\""},
    {"f(1", "error 3: `)' expected;\n  last token read: `<eof>' at line 1 in string \"f(1\""},
    {"x = {1; 2}", "error 3: invalid constructor syntax;\n  last token read: `}' at line 1 in "
                   "string \"x = {1; 2}\""},
    {"x = {a = 1; b = 2}", "error 3: invalid constructor syntax;\n  last token read: `}' at "
                           "line 1 in string \"x = {a = 1; b = 2}\""},
    {"function t.a.b() end", "error 3: `(' expected;\n  last token read: `.' at line 1 in "
                             "string \"function t.a.b() end\""},
    {"break", "error 3: no loop to break;\n  last token read: `break' at line 1 in string "
              "\"break\""},
    {"f() = 1", "error 3: <statement> expected;\n  last token read: `=' at line 1 in string "
                "\"f() = 1\""},
    {"a, f() = 1", "error 3: syntax error;\n  last token read: `=' at line 1 in string "
                   "\"a, f() = 1\""},
    {"function g() %y end", "error 3: syntax error;\n  last token read: `end' at line 1 in "
                            "string \"function g() %y end\""},
    {"return %x", "error 3: cannot access upvalue in main;\n  last token read: `<eof>' at line "
                  "1 in string \"return %x\""},
    {"x", "error 3: `=' expected;\n  last token read: `<eof>' at line 1 in string \"x\""},
    {"for i in t do end", "error 3: `=' or `,' expected;\n  last token read: `in' at line 1 "
                          "in string \"for i in t do end\""},
    {"for k, v on t do end", "error 3: `in' expected;\n  last token read: `on' at line 1 in "
                             "string \"for k, v on t do end\""},
    {"local function f() end", "error 3: <name> expected;\n  last token read: `function' at "
                               "line 1 in string \"local function f() end\""},
    {"function f(a, 1) end", "error 3: <name> or `...' expected;\n  last token read: `1' at "
                             "line 1 in string \"function f(a, 1) end\""},
    {"x = {[1] 2}", "error 3: `=' expected;\n  last token read: `2' at line 1 in string "
                    "\"x = {[1] 2}\""},
    {"x = f:m", "error 3: function arguments expected;\n  last token read: `<eof>' at line 1 "
                "in string \"x = f:m\""},
    {"local x\nfunction f() return x end",
     "error 3: cannot access a variable in outer scope;\n  last token read: `x' at line 2 in "
     "string \"local x...\""},
    {"function f()\nlocal x\nreturn function() return function() return %x end end end",
     "error 3: upvalue must be global or local to immediately outer scope;\n  last token "
     "read: `end' at line 3 in string \"function f()...\""},
    {"function f()\nlocal x = 4\nreturn function() return %x end end return f()()", "4"},
    {"x = 3..4", "error 3: ambiguous syntax (decimal point x string concatenation);\n  last "
                 "token read: `3..' at line 1 in string \"x = 3..4\""},
    {"x = 5e", "error 3: malformed number;\n  last token read: `5e' at line 1 in string "
               "\"x = 5e\""},
    {"x = 'abc", "error 3: unfinished string;\n  last token read: `'abc' at line 1 in string "
                 "\"x = 'abc\""},
    {"x = '\\256'", "error 3: escape sequence too large;\n  last token read: `'' at line 1 in "
                    "string \"x = '\\256'\""},
    {"x = [[a\nb", "error 3: unfinished long string;\n  last token read: `[[a\nb' at line 2 "
                   "in string \"x = [[a...\""},
    {"x = $y", "error 3: unexpected `$' (pragmas are no longer supported);\n  last token read: "
               "`$' at line 1 in string \"x = $y\""},
    {"x = 1\f", "error 3: invalid control char;\n  last token read: `0x0C' at line 1 in string "
                "\"x = 1\f\""},
};

// Runs each golden in a state that has, besides the base fixture's setup, a "pow" tag method for
// numbers and three globals for tags, which the tag-method entries call.
class KelGolden : public KelScriptTest, public ::testing::WithParamInterface<Golden> {
  protected:
    // Runs before each test, so every golden sees the same natives whichever order the tests run
    // in.
    void SetUp() override {
        // The base fixture's setup runs first: the natives below are pushed into the state it
        // provides.
        KelScriptTest::SetUp();
        // ^ has no built-in meaning: numbers get a "pow" tag method.
        kel_native_push(
            state,
            [](KelState *s) {
                // The operands arrive as arguments 1 and 2. For 2 ^ 3 ^ 2 this runs twice, pow(3,
                // 2) = 9 and then pow(2, 9) = 512.
                kel_number_push(s, pow(kel_number_get(s, 1), kel_number_get(s, 2)));
                // Returning 1 tells the caller that one result lies on top.
                return 1;
            },
            0);
        // The method is set on the number type's tag only. With tables as operands, as in {} ^ {},
        // the run fails with "undefined operation".
        kel_tag_method_set(state, KEL_TYPE_NUMBER, "pow");
        // The tag-method entries call newtag, settag and settagmethod by these names.
        native_set("newtag", [](KelState *s) {
            // Gives the new tag's number as one numeric result, which scripts pass back to settag
            // and settagmethod.
            kel_number_push(s, kel_tag_new(s));
            return 1;
        });
        native_set("settag", [](KelState *s) {
            // settag(t, tag) pushes a copy of argument 1 and returns one result, so the script
            // gets the table back, as in local t = settag({a = 1}, T).
            kel_value_push_index(s, 1);
            // The tag arrives as a script number and is truncated to int.
            kel_tag_set(s, static_cast<int>(kel_number_get(s, 2)));
            return 1;
        });
        // settagmethod(tag, event, f) returns nothing. The goldens use it for index, arithmetic,
        // comparison, concat, call, getglobal and settable events; a settable method replaces the
        // store, so in that entry t.x stays nil.
        native_set("settagmethod", [](KelState *s) {
            // kel_tag_method_set takes the method from the top of the stack, so argument 3, the
            // function, is pushed first. Argument 1 is the tag and argument 2 the event name.
            kel_value_push_index(s, 3);
            kel_tag_method_set(s, static_cast<int>(kel_number_get(s, 1)), kel_string_get(s, 2));
            return 0;
        });
    }

    // Registers function, with no captured values, as a global named name. The push comes first
    // because kel_global_set stores the top value.
    void native_set(const char *name, KelNativeFunction function) {
        kel_native_push(state, function, 0);
        kel_global_set(state, name);
    }
};
} // namespace

TEST_P(KelGolden, FromSource) {
    // Compiles and runs the text directly; run renders the results, or the error, as one string to
    // compare.
    EXPECT_EQ(run(GetParam().source), GetParam().outcome);
}

TEST_P(KelGolden, FromChunksInBothByteOrders) {
    // Compile errors have no chunk and are skipped by a prefix check: rfind from position 0
    // matches only at the start, so "error 3" must open the outcome.
    std::string source = GetParam().source;
    // Compile errors have no chunk.
    if (std::string(GetParam().outcome).rfind("error 3", 0) == 0) return;
    // Both the host's own byte order and its reverse are tried, so loading must read either order
    // and give the same outcome.
    for (KelByteOrder order : {KelByteOrder::own, KelByteOrder::reversed}) {
        // The compiled chunk is written in the given order, and run_chunk's rendering must equal
        // that of the run from source.
        std::string chunk = chunk_of(source, order);
        // The streamed text names the byte order that failed.
        EXPECT_EQ(run_chunk(chunk), GetParam().outcome)
            << (order == KelByteOrder::own ? "own" : "reversed");
    }
}

// Makes one instance of each test per entry of kel_goldens, so each script runs from source and as
// a chunk in both orders.
INSTANTIATE_TEST_SUITE_P(Scripts, KelGolden, ::testing::ValuesIn(kel_goldens));
