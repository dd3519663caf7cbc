// The code generator and the parser: the code shapes, folding, jump lists, constants, line
// tables and the compile-time limits.
#include <string>
#include <vector>

#include "kel/kel_opcodes.h"
#include "tests/kel/kel_script.h"

namespace {
// Names indexed by opcode value: listing() reads kel_opcode_names[kel_op(i)], so entry n must name
// opcode n, and the expected listings in these tests compare against these strings.
const char *const kel_opcode_names[KEL_OPCODE_COUNT] = {"HALT",
                                                        "RESULTS",
                                                        "INVOKE",
                                                        "INVOKE_RESULTS",
                                                        "NILS",
                                                        "DROP",
                                                        "LOAD_INT",
                                                        "LOAD_STRING",
                                                        "LOAD_NUMBER",
                                                        "LOAD_NUMBER_NEG",
                                                        "LOAD_CAPTURED",
                                                        "LOAD_LOCAL",
                                                        "LOAD_GLOBAL",
                                                        "INDEX",
                                                        "INDEX_NAME",
                                                        "INDEX_LOCAL",
                                                        "METHOD_PREPARE",
                                                        "TABLE_NEW",
                                                        "STORE_LOCAL",
                                                        "STORE_GLOBAL",
                                                        "STORE_INDEX",
                                                        "STORE_LIST",
                                                        "STORE_RECORD",
                                                        "ADD",
                                                        "ADD_INT",
                                                        "SUB",
                                                        "MUL",
                                                        "DIV",
                                                        "POW",
                                                        "JOIN",
                                                        "NEG",
                                                        "NOT",
                                                        "BRANCH_NE",
                                                        "BRANCH_EQ",
                                                        "BRANCH_LT",
                                                        "BRANCH_LE",
                                                        "BRANCH_GT",
                                                        "BRANCH_GE",
                                                        "BRANCH_TRUE",
                                                        "BRANCH_NIL",
                                                        "BRANCH_TRUE_KEEP",
                                                        "BRANCH_NIL_KEEP",
                                                        "BRANCH",
                                                        "NIL_SKIP",
                                                        "LOOP_ENTER",
                                                        "LOOP_NEXT",
                                                        "EACH_ENTER",
                                                        "EACH_NEXT",
                                                        "CLOSURE_MAKE"};

// One instruction per entry: its name and arguments, jump targets as absolute "->k".
std::vector<std::string> listing(const KelFunctionDef *proto) {
    // Renders each instruction as its name plus arguments, so a test compares whole code sequences
    // as string vectors and a failure prints the generated code.
    std::vector<std::string> out;
    for (int k = 0; k < proto->code_length; ++k) {
        uint32_t i = proto->code[k];
        int op = kel_op(i);
        std::string text = kel_opcode_names[op];
        // The opcode's mode decides how its operand is read; opcodes of any other mode, such as
        // HALT, NOT or NIL_SKIP, print their name alone.
        switch (kel_opcode_properties[op].mode) {
        case KEL_MODE_U: text += " " + std::to_string(kel_arg_u(i)); break;
        case KEL_MODE_S:
            // Among signed-operand opcodes only LOAD_INT and ADD_INT carry a plain value; every
            // other one is a jump, printed as an absolute target.
            if (op == KEL_OP_LOAD_INT || op == KEL_OP_ARITH_ADD_INT) {
                text += " " + std::to_string(kel_arg_s(i));
            } else {
                // A jump's offset counts from the next instruction: at k = 1 an offset of 2 prints
                // "->4", as in the "if x == nil" case.
                text += " ->" + std::to_string(k + 1 + kel_arg_s(i));
            }
            break;
        case KEL_MODE_AB:
            text += " " + std::to_string(kel_arg_a(i)) + " " + std::to_string(kel_arg_b(i));
            break;
        default: break;
        }
        out.push_back(text);
    }
    return out;
}

using Code = std::vector<std::string>;

class KelCodeTest : public KelScriptTest {
  protected:
    Code code_of(const std::string &source) {
        KelFunctionDef *proto = compile(source);
        // A failed compile yields one "error: ..." entry instead of code, so a mismatch shows the
        // compiler's report rather than an empty listing.
        return proto ? listing(proto) : Code{"error: " + last_report()};
    }
};
} // namespace

// Each case pairs a source with its exact listing; global and string constant indexes follow first
// appearance in the source, e.g. "x" is 0 and "t" is 1 in "x = t.k".
TEST_F(KelCodeTest, FoldingRules) {
    struct {
        const char *source;
        Code code;
    } cases[] = {
        {"x = 1 + 2", {"LOAD_INT 1", "ADD_INT 2", "STORE_GLOBAL 0", "HALT"}},
        {"x = 3 - 2", {"LOAD_INT 3", "ADD_INT -2", "STORE_GLOBAL 0", "HALT"}},
        {"x = -5", {"LOAD_INT -5", "STORE_GLOBAL 0", "HALT"}},
        {"x = -2.5", {"LOAD_NUMBER_NEG 0", "STORE_GLOBAL 0", "HALT"}},
        {"local a, b, c", {"NILS 3", "HALT"}},
        {"local a, b = nil, nil", {"NILS 2", "HALT"}},
        {"x = t.k", {"LOAD_GLOBAL 1", "INDEX_NAME 2", "STORE_GLOBAL 0", "HALT"}},
        {"local i x = t[i]",
         {"NILS 1", "LOAD_GLOBAL 1", "INDEX_LOCAL 0", "STORE_GLOBAL 0", "HALT"}},
        {"x = a .. b .. c",
         {"LOAD_GLOBAL 1", "LOAD_GLOBAL 2", "LOAD_GLOBAL 3", "JOIN 3", "STORE_GLOBAL 0", "HALT"}},
        {"return f(x)", {"LOAD_GLOBAL 0", "LOAD_GLOBAL 1", "INVOKE_RESULTS 0 0", "HALT"}},
        {"return (f(x))", {"LOAD_GLOBAL 0", "LOAD_GLOBAL 1", "INVOKE_RESULTS 0 0", "HALT"}},
        {"f(x)", {"LOAD_GLOBAL 0", "LOAD_GLOBAL 1", "INVOKE 0 0", "HALT"}},
        {"t.a, t.b = 1, 2",
         {"LOAD_GLOBAL 0", "LOAD_STRING 1", "LOAD_GLOBAL 0", "LOAD_STRING 2", "LOAD_INT 1",
          "LOAD_INT 2", "STORE_INDEX 4 1", "STORE_INDEX 5 5", "HALT"}},
        {"if x == nil then y = 1 end",
         {"LOAD_GLOBAL 0", "BRANCH_TRUE ->4", "LOAD_INT 1", "STORE_GLOBAL 1", "HALT"}},
        {"if x ~= nil then y = 1 end",
         {"LOAD_GLOBAL 0", "BRANCH_NIL ->4", "LOAD_INT 1", "STORE_GLOBAL 1", "HALT"}},
        {"if x then y = 1 end",
         {"LOAD_GLOBAL 0", "BRANCH_NIL ->4", "LOAD_INT 1", "STORE_GLOBAL 1", "HALT"}},
        {"if not x then y = 1 end",
         {"LOAD_GLOBAL 0", "BRANCH_TRUE ->4", "LOAD_INT 1", "STORE_GLOBAL 1", "HALT"}},
        {"while 1 do f() end", {"LOAD_GLOBAL 0", "INVOKE 0 0", "BRANCH ->0", "HALT"}},
        {"repeat f() until nil", {"LOAD_GLOBAL 0", "INVOKE 0 0", "BRANCH ->0", "HALT"}},
        {"x = a and b",
         {"LOAD_GLOBAL 1", "BRANCH_NIL_KEEP ->3", "LOAD_GLOBAL 2", "STORE_GLOBAL 0", "HALT"}},
        {"x = a < b",
         {"LOAD_GLOBAL 1", "LOAD_GLOBAL 2", "BRANCH_LT ->4", "NIL_SKIP", "LOAD_INT 1",
          "STORE_GLOBAL 0", "HALT"}},
        {"x = not a == b",
         {"LOAD_GLOBAL 1", "NOT", "LOAD_GLOBAL 2", "BRANCH_EQ ->5", "NIL_SKIP", "LOAD_INT 1",
          "STORE_GLOBAL 0", "HALT"}},
        {"x = a and b or c",
         {"LOAD_GLOBAL 1", "BRANCH_NIL ->4", "LOAD_GLOBAL 2", "BRANCH_TRUE_KEEP ->5",
          "LOAD_GLOBAL 3", "STORE_GLOBAL 0", "HALT"}},
        {"x = a == b and c",
         {"LOAD_GLOBAL 1", "LOAD_GLOBAL 2", "BRANCH_NE ->6", "LOAD_GLOBAL 3", "BRANCH ->8",
          "DROP 1", "NIL_SKIP", "LOAD_INT 1", "STORE_GLOBAL 0", "HALT"}},
    };
    // The source is streamed into the failure message so a mismatching case can be told apart from
    // the others in the table.
    for (auto &c : cases) EXPECT_EQ(code_of(c.source), c.code) << c.source;
}

TEST_F(KelCodeTest, NoFoldingAcrossAJumpTarget) {
    // The load after the loop's end label stays a load; the addition stays an addition.
    EXPECT_EQ(code_of("while x do end y = 1 + z"),
              (Code{"LOAD_GLOBAL 0", "BRANCH_NIL ->3", "BRANCH ->0", "LOAD_INT 1", "LOAD_GLOBAL 2",
                    "ADD", "STORE_GLOBAL 1", "HALT"}));
    // The LOAD_INT -1 sits at index 4, which is the target of BRANCH_NIL ->4.
    EXPECT_EQ(code_of("if a then x = 1 end x = -1"),
              (Code{"LOAD_GLOBAL 0", "BRANCH_NIL ->4", "LOAD_INT 1", "STORE_GLOBAL 1",
                    "LOAD_INT -1", "STORE_GLOBAL 1", "HALT"}));
}

TEST_F(KelCodeTest, Loops) {
    // Three values are loaded before LOOP_ENTER, and the step 1 is loaded even though the source
    // gives none; with an empty body LOOP_NEXT ->4 targets itself.
    EXPECT_EQ(code_of("for i = 1, 3 do end"), (Code{"LOAD_INT 1", "LOAD_INT 3", "LOAD_INT 1",
                                                    "LOOP_ENTER ->5", "LOOP_NEXT ->4", "HALT"}));
    // EACH_ENTER ->6 targets HALT, EACH_NEXT ->2 returns to the body's first instruction, and k is
    // read from local slot 1.
    EXPECT_EQ(code_of("for k, v in t do f(k) end"),
              (Code{"LOAD_GLOBAL 0", "EACH_ENTER ->6", "LOAD_GLOBAL 1", "LOAD_LOCAL 1",
                    "INVOKE 3 0", "EACH_NEXT ->2", "HALT"}));
    // The break drops the local a with DROP 1 before its BRANCH ->6 leaves the loop to HALT.
    EXPECT_EQ(
        code_of("while 1 do local a = 1 break end"),
        (Code{"LOAD_INT 1", "DROP 1", "BRANCH ->6", "NILS 1", "DROP 1", "BRANCH ->0", "HALT"}));
}

TEST_F(KelCodeTest, Constructors) {
    // TABLE_NEW gets the field count 3; the two list items are stored by one STORE_LIST and the
    // named field by STORE_RECORD.
    EXPECT_EQ(code_of("x = {1, 2; a = 3}"),
              (Code{"TABLE_NEW 3", "LOAD_INT 1", "LOAD_INT 2", "STORE_LIST 0 2", "LOAD_STRING 1",
                    "LOAD_INT 3", "STORE_RECORD 1", "STORE_GLOBAL 0", "HALT"}));
    // Builds "x = {1,2,...,n,}" with a trailing comma.
    auto list = [](int n) {
        std::string s = "x = {";
        for (int i = 1; i <= n; ++i) s += std::to_string(i) + ",";
        return s + "}";
    };
    // With 62 items: TABLE_NEW, 62 loads, one STORE_LIST, STORE_GLOBAL and HALT make 66
    // instructions.
    Code c62 = code_of(list(62));
    ASSERT_EQ(c62.size(), 66u);
    EXPECT_EQ(c62[0], "TABLE_NEW 62");
    EXPECT_EQ(c62[63], "STORE_LIST 0 62");
    EXPECT_EQ(c62[64], "STORE_GLOBAL 0");
    // With 63 items the first 62 are stored as batch 0, then the 63rd is loaded and stored as
    // batch 1 with count 1: 68 instructions.
    Code c63 = code_of(list(63));
    ASSERT_EQ(c63.size(), 68u);
    EXPECT_EQ(c63[63], "STORE_LIST 0 62");
    EXPECT_EQ(c63[65], "STORE_LIST 1 1");
    // substr(4) drops "x = " so the constructor becomes a local's value; reading items on both
    // sides of the batch boundary checks where each batch lands, and t[66] must be nil.
    EXPECT_EQ(run("local t = " + list(65).substr(4) + " return t[63], t[65], t[66]"), "63 65 nil");
}

TEST_F(KelCodeTest, Constants) {
    // Each number literal appears twice, so reuse of number constants is checked as well as the
    // immediate range.
    KelFunctionDef *proto =
        compile("x = 33554431 y = 33554432 z = 0.5 w = 33554432 v = 0.5 u = 'x'");
    ASSERT_NE(proto, nullptr);
    // 33554431 still fits the LOAD_INT operand, while 33554432 goes to the numbers table.
    EXPECT_EQ(listing(proto)[0], "LOAD_INT 33554431");
    // Two numbers, 33554432 and 0.5, each stored once although each appears twice.
    ASSERT_EQ(proto->number_count, 2);
    EXPECT_EQ(proto->numbers[0], 33554432);
    EXPECT_EQ(proto->numbers[1], 0.5);
    // "x" is both a global name and a string: one constant.
    EXPECT_EQ(proto->string_count, 6);
}

TEST_F(KelCodeTest, NumbersAreSearchedAmongTheLastTwenty) {
    std::string source = "x = 0.5";
    // After the first 0.5 come twenty different numbers, 1.5 through 20.5, so the final 0.5 is
    // farther back than the search reaches.
    for (int i = 1; i <= 20; ++i) source += " x = " + std::to_string(i) + ".5";
    source += " x = 0.5";
    KelFunctionDef *proto = compile(source);
    ASSERT_NE(proto, nullptr);
    // 1 + 20 + 1 = 22: the last 0.5 is not found and is added again.
    EXPECT_EQ(proto->number_count, 22);
    proto = compile("x = 0.5 x = 1.5 x = 0.5");
    ASSERT_NE(proto, nullptr);
    // Here 0.5 is only one constant back, so it is reused: 2 numbers.
    EXPECT_EQ(proto->number_count, 2);
}

TEST_F(KelCodeTest, LineTables) {
    KelFunctionDef *proto = compile("\n\nx = 1\ny = 2\n\n\nz = 3");
    ASSERT_NE(proto, nullptr);
    std::vector<int32_t> lines(proto->lines, proto->lines + proto->line_count);
    EXPECT_EQ(lines, (std::vector<int32_t>{-2, 0, 2, -2, 4, KEL_LINE_TABLE_END}));
    proto = compile("function f()\n  return 1\nend");
    ASSERT_NE(proto, nullptr);
    ASSERT_EQ(proto->nested_count, 1);
    // A nested function records the line of its "function" keyword, and its own table starts
    // counting from there.
    EXPECT_EQ(proto->nested[0]->line_defined, 1);
    lines.assign(proto->nested[0]->lines, proto->nested[0]->lines + proto->nested[0]->line_count);
    // The load and the return on line 2, the end on line 3.
    EXPECT_EQ(lines, (std::vector<int32_t>{-1, 0, 2, KEL_LINE_TABLE_END}));
}

TEST_F(KelCodeTest, LocalsAndTheirRanges) {
    // Ranges are instruction indexes; the numeric for adds the hidden locals (limit) and (step),
    // which share i's range.
    KelFunctionDef *proto = compile("local a = 1 do local b = a end for i = 1, 2 do end");
    ASSERT_NE(proto, nullptr);
    std::vector<std::string> locals;
    for (int n = 0; n < proto->local_count; ++n) {
        const KelLocalInfo &l = proto->locals[n];
        locals.push_back(std::string(kel_string_text(l.name)) + " " + std::to_string(l.start) +
                         "-" + std::to_string(l.end));
    }
    EXPECT_EQ(locals,
              (std::vector<std::string>{"a 1-9", "b 2-3", "i 7-8", "(limit) 7-8", "(step) 7-8"}));
    proto = compile("function f(a, ...) end function o:m(b) end");
    ASSERT_NE(proto, nullptr);
    // The "..." is not counted as a parameter; it sets is_vararg and adds a local named "arg"
    // after the parameters.
    EXPECT_EQ(proto->nested[0]->parameter_count, 1);
    EXPECT_EQ(proto->nested[0]->is_vararg, 1);
    EXPECT_STREQ(kel_string_text(proto->nested[0]->locals[1].name), "arg");
    // A method declared with ":" gets "self" as its first local, so one written parameter counts
    // as two.
    EXPECT_EQ(proto->nested[1]->parameter_count, 2);
    EXPECT_STREQ(kel_string_text(proto->nested[1]->locals[0].name), "self");
}

TEST_F(KelCodeTest, Limits) {
    auto names = [](const char *prefix, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += (i ? ", " : "") + std::string(prefix) + std::to_string(i);
        return s;
    };
    auto limit = [](const char *what, int n) {
        return "too many " + std::string(what) + " (limit=" + std::to_string(n) + ")";
    };
    // Keeps the outcome only up to the first ';', leaving the error code and message.
    auto error_of = [&](const std::string &source) {
        std::string outcome = run(source);
        return outcome.substr(0, outcome.find(';'));
    };
    // 100 parameters compile; p99 gets no argument, so f returns nil.
    EXPECT_EQ(run("function f(" + names("p", 100) + ") return p99 end return f()"), "nil");
    EXPECT_EQ(error_of("function f(" + names("p", 101) + ") end"),
              "error 3: " + limit("parameters", 100));
    // With self, 100 written parameters make 101, one over the limit.
    EXPECT_EQ(error_of("function o:m(" + names("p", 100) + ") end"),
              "error 3: " + limit("parameters", 100));
    EXPECT_EQ(run("local " + names("v", 200)), "");
    EXPECT_EQ(error_of("local " + names("v", 201)), "error 3: " + limit("local variables", 200));
    std::string body;
    // Thirty-three distinct %g names referenced inside f exceed the 32 upvalue limit.
    for (int i = 0; i < 33; ++i) body += " x = %g" + std::to_string(i);
    EXPECT_EQ(error_of("function f()" + body + " end"), "error 3: " + limit("upvalues", 32));
    // Every value takes a stack slot: 250 is the practical bound.
    EXPECT_EQ(run(names("a", 249) + " = 1 return a0, a248"), "1 nil");
    // 255 targets exceed the limit of 254 named in the message.
    EXPECT_EQ(error_of(names("a", 255) + " = 1"),
              "error 3: " + limit("variables in a multiple assignment", 254));
    // 251 nested constructors run out of room before any nesting limit is reported.
    EXPECT_EQ(error_of("x = " + std::string(251, '{')),
              "error 3: function or expression too complex");
    // 201 nested parentheses exceed the limit of 200, while 150 below still compile and run.
    EXPECT_EQ(error_of("x = " + std::string(201, '(') + "1" + std::string(201, ')')),
              "error 3: " + limit("nested levels", 200));
    EXPECT_EQ(run("return " + std::string(150, '(') + "1" + std::string(150, ')')), "1");
}

TEST_F(KelCodeTest, LongChainsCompileInLinearTime) {
    // Each term adds a jump to a list as long as the chain so far; 50,000 terms took 5 s when
    // each jump was appended at the list's end. The bound is the runtime's 2 s per MB of source.
    // (Constant terms would prove nothing: a nil or a number that never jumps emits no jump.)
    auto chain = [](const std::string &first, const std::string &each, const std::string &last) {
        // Joins first, 50,000 copies of each, then last, giving a source of a few hundred
        // kilobytes.
        std::string s = first;
        for (int i = 0; i < 50000; ++i) s += each;
        return s + last;
    };
    struct {
        std::string source;
        const char *outcome;
    } cases[] = {
        {chain("local a return a", " or a", " or 7"), "7"},
        {chain("local a = 1 return a", " and a", " and 7"), "7"},
        {chain("local a, b = 1, 2 return a > b", " or a > b", " or a < b"), "1"},
        {chain("local a if a", " or a", " then return 1 end return 2"), "2"},
        {chain("local a if a then return 1", " elseif a then return 2", " else return 3 end"),
         "3"},
        {chain("local i = 0 while 1 do i = i + 1", " if i > 2 then break end", " end return i"),
         "3"},
    };
    for (auto &c : cases) {
        std::string outcome;
        // The timed run covers compiling and running the source, measured in CPU seconds.
        double seconds = cpu_seconds([&] { outcome = run(c.source); });
        EXPECT_EQ(outcome, c.outcome) << c.source.substr(0, 60);
        // The allowance scales with source size: 50,000 copies of " or a" are 250,000 bytes, so
        // the bound is about 0.48 s.
        EXPECT_LT(seconds, 2.0 * c.source.size() / (1 << 20)) << c.source.substr(0, 60);
    }
}
