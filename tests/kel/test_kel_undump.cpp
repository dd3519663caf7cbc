// The precompiled-chunk loader: the header, both byte orders, truncation, and the refusal of
// damaged chunks with the loader's status and message.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "kel/kel_load.h"
#include "kel/kel_opcodes.h"
#include "kel/kel_state.h"
#include "kel/kel_string.h"
#include "kel/kel_undump.h"
#include "tests/kel/kel_script.h"

namespace {
// A prototype made by hand, written as a chunk by the test writer.
struct Crafted {
    std::vector<uint32_t> code;
    // One entry 0 followed by the end marker is a line table the loader accepts;
    // DamagedTablesAndCountsAreRefused varies it.
    std::vector<int32_t> lines = {0, KEL_LINE_TABLE_END};
    std::vector<KelString *> strings;
    std::vector<double> numbers;
    std::vector<KelLocalInfo> locals;
    std::vector<KelFunctionDef *> nested;
    int parameters = 0, vararg = 0, max_stack = 2;
    KelString *source = nullptr;
    // def holds pointers into this object's own vectors. Copying a Crafted copies those pointers
    // unchanged, so build must run on the copy after its last change, and the Crafted must outlive
    // any pointer build returned.
    KelFunctionDef def = {};

    // Refreshes every pointer and count in def from the vectors, so changes made after an earlier
    // build are picked up.
    KelFunctionDef *build() {
        def.code = code.data();
        def.code_length = static_cast<int>(code.size());
        def.lines = lines.data();
        def.line_count = static_cast<int>(lines.size());
        def.strings = strings.data();
        def.string_count = static_cast<int>(strings.size());
        def.numbers = numbers.data();
        def.number_count = static_cast<int>(numbers.size());
        def.locals = locals.data();
        def.local_count = static_cast<int>(locals.size());
        def.nested = nested.data();
        def.nested_count = static_cast<int>(nested.size());
        def.parameter_count = static_cast<uint16_t>(parameters);
        def.is_vararg = static_cast<uint16_t>(vararg);
        def.max_stack = static_cast<uint16_t>(max_stack);
        def.source = source;
        return &def;
    }
};

// Shorthands that each build one instruction word through the kel_word functions; a defaults to 0,
// so u(op) gives operand 0.
uint32_t u(int op, int a = 0) {
    return kel_word_u(op, a);
}
uint32_t s(int op, int offset) {
    return kel_word_s(op, offset);
}
uint32_t ab(int op, int a, int b) {
    return kel_word_ab(op, a, b);
}

class KelChunkTest : public KelScriptTest {
  protected:
    // Returns 1 + 1 and the string constant "k".
    Crafted base() {
        // Five instructions: push 1, add 1 to make 2, push string 0 ("k"), return the values from
        // slot 0 on, halt. With one string and one number constant, index 1 of either is out of
        // range, which the damage cases rely on; 1.5 itself is never used by the code.
        Crafted c;
        c.source = kel_string_intern_c(state, "=crafted");
        c.strings = {kel_string_intern_c(state, "k")};
        c.numbers = {1.5};
        c.code = {s(KEL_OP_LOAD_INT, 1), s(KEL_OP_ARITH_ADD_INT, 1), u(KEL_OP_LOAD_STRING, 0),
                  u(KEL_OP_RESULTS, 0), u(KEL_OP_HALT)};
        return c;
    }

    // Clears the reports first so last_report holds only this load's message, and empties the
    // stack afterwards so loaded functions do not pile up between calls.
    std::string load(const std::string &chunk) {
        reports().clear();
        int status = kel_buffer_load(state, chunk.data(), chunk.size(), "crafted");
        std::string text =
            status == 0 ? "loaded" : "error " + std::to_string(status) + ": " + last_report();
        kel_top_set(state, 0);
        return text;
    }

    // Loads the chunk with the bytes written over it from offset at.
    std::string load_patched(std::string chunk, size_t at, const std::string &bytes) {
        // Replacing bytes.size() bytes with bytes of the same length overwrites in place and keeps
        // the chunk's size.
        chunk.replace(at, bytes.size(), bytes);
        return load(chunk);
    }

    std::string written(Crafted &c, KelByteOrder order = KelByteOrder::own) {
        return kel_chunk_write(c.build(), order);
    }
};
} // namespace

TEST_F(KelChunkTest, CraftedChunkRunsInBothByteOrders) {
    Crafted c = base();
    // The chunk written in the other byte order runs to the same values.
    EXPECT_EQ(run_chunk(written(c)), "2 \"k\"");
    EXPECT_EQ(run_chunk(written(c, KelByteOrder::reversed)), "2 \"k\"");
}

TEST_F(KelChunkTest, ReversedChunksGiveTheSamePrototypes) {
    const char *source =
        "local t = {1.25, 'x'; y = -3e10}\nfunction t:m(a, ...) return %t, a, arg end\n"
        "for i = 1, 2 do t[i] = t[i] .. i end return t";
    std::string own = chunk_of(source, KelByteOrder::own);
    std::string reversed = chunk_of(source, KelByteOrder::reversed);
    EXPECT_NE(own, reversed);
    ASSERT_EQ(kel_buffer_load(state, reversed.data(), reversed.size(), "reversed"), 0);
    // Writing the loaded reversed chunk back in the host's order gives exactly the own-order
    // bytes, so every field read was swapped back.
    EXPECT_EQ(kel_chunk_write(kel_index_slot(state, -1)->function->def, KelByteOrder::own), own);
}

TEST_F(KelChunkTest, Header) {
    Crafted c = base();
    std::string good = written(c);
    auto patched = [&](size_t at, const std::string &bytes) {
        return load_patched(good, at, bytes);
    };
    // The raw bytes of a double in host order, matching a chunk written in own order.
    auto number = [](double d) { return std::string(reinterpret_cast<const char *>(&d), 8); };
    // Each patch overwrites one header field of a good chunk; the messages show which value the
    // loader reads at offsets 3, 4, 6, 11, 12 and 13.
    EXPECT_EQ(patched(3, "x"), "error 3: bad signature in `crafted'");
    EXPECT_EQ(patched(4, "\x41"),
              "error 3: `crafted' too new:\n  read version 4.1; expected at most 4.0");
    EXPECT_EQ(patched(4, "\x31"),
              "error 3: `crafted' too old:\n  read version 3.1; expected at least 4.0");
    EXPECT_EQ(patched(6, "\x08"),
              "error 3: virtual machine mismatch in `crafted':\n  sizeof(int) is 4 but read 8");
    EXPECT_EQ(patched(11, "\x08"),
              "error 3: virtual machine mismatch in `crafted':\n  SIZE_B is 9 but read 8");
    EXPECT_EQ(patched(12, "\x04"),
              "error 3: virtual machine mismatch in `crafted':\n  sizeof(Number) is 8 but read 4");
    // 314159265.9 loads although the message below names 314159265.3589793 as expected, so the
    // check is not bitwise; 3.14 is refused.
    EXPECT_EQ(patched(13, number(314159265.9)), "loaded");
    EXPECT_EQ(patched(13, number(3.14)), "error 3: unknown number format in `crafted':\n  read "
                                         "3.14; expected 314159265.3589793");
    // Any byte after the one chunk, even a single space, is refused.
    EXPECT_EQ(load(good + good), "error 3: `crafted' apparently contains more than one chunk");
    EXPECT_EQ(load(good + " "), "error 3: `crafted' apparently contains more than one chunk");
}

TEST_F(KelChunkTest, EveryTruncationIsTheEndOfFile) {
    std::string chunk = chunk_of("function f(a) local b = a .. 'x' return b end return f(1.5)",
                                 KelByteOrder::reversed);
    // Every proper prefix, from one byte to all but the last, must fail with end of file rather
    // than any other error; the reversed order makes each read go through byte swapping too.
    for (size_t n = 1; n < chunk.size(); ++n) {
        EXPECT_EQ(load(chunk.substr(0, n)), "error 3: unexpected end of file in `crafted'") << n;
    }
    EXPECT_EQ(load(chunk), "loaded");
}

TEST_F(KelChunkTest, FilesAreNamedWithoutTheirAt) {
    std::string chunk = chunk_of("return 'from a file'", KelByteOrder::own);
    // mkstemp fills in the Xs and opens the file; the path is then used both to run the chunk and
    // in the expected report.
    char name[] = "/tmp/kel_chunk_XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    FILE *file = fdopen(fd, "wb");
    fwrite(chunk.data(), 1, chunk.size(), file);
    fclose(file);
    EXPECT_EQ(kel_file_run(state, name), 0);
    EXPECT_EQ(rendered(1), "\"from a file\"");
    // The same chunk one byte short.
    file = fopen(name, "wb");
    fwrite(chunk.data(), 1, chunk.size() - 1, file);
    fclose(file);
    kel_top_set(state, 0);
    EXPECT_EQ(kel_file_run(state, name), KEL_STATUS_SYNTAX);
    // The report names the file by its plain path.
    EXPECT_EQ(last_report(), std::string("unexpected end of file in `") + name + "'");
    remove(name);
}

// Each case damages a fresh copy of base; instruction indices refer to its five instructions, 0 to
// 4. For example, "overflow" lowers max_stack to 1: depth is 1 after instructions 0 and 1, and the
// string push at 2 would make it 2. "drop" asks to drop 3 values at 3 where only 2 (the sum and
// "k") are on the stack.
TEST_F(KelChunkTest, DamagedCodeIsRefused) {
    struct Case {
        const char *what;
        std::function<void(Crafted &)> damage;
        const char *report;
    };
    const Case cases[] = {
        {"opcode", [](Crafted &c) { c.code[0] = 60; }, "invalid opcode at instruction 0"},
        {"string", [](Crafted &c) { c.code[2] = u(KEL_OP_LOAD_STRING, 1); },
         "string constant out of range at instruction 2"},
        {"global", [](Crafted &c) { c.code[2] = u(KEL_OP_LOAD_GLOBAL, 7); },
         "string constant out of range at instruction 2"},
        {"number", [](Crafted &c) { c.code[0] = u(KEL_OP_LOAD_NUMBER, 1); },
         "number constant out of range at instruction 0"},
        {"jump", [](Crafted &c) { c.code[3] = s(KEL_OP_BRANCH, 5); },
         "jump out of the code at instruction 3"},
        {"backward jump", [](Crafted &c) { c.code[1] = s(KEL_OP_BRANCH_NIL, -3); },
         "jump out of the code at instruction 1"},
        {"skip", [](Crafted &c) { c.code[3] = u(KEL_OP_NIL_SKIP); },
         "jump out of the code at instruction 3"},
        {"underflow", [](Crafted &c) { c.code[0] = u(KEL_OP_ARITH_ADD); },
         "stack underflow at instruction 0"},
        {"drop", [](Crafted &c) { c.code[3] = u(KEL_OP_DROP, 3); },
         "stack underflow at instruction 3"},
        {"overflow", [](Crafted &c) { c.max_stack = 1; },
         "stack deeper than its maximum size at instruction 2"},
        {"nils", [](Crafted &c) { c.code[2] = u(KEL_OP_NILS, 0); },
         "no nils to push at instruction 2"},
        {"paths",
         [](Crafted &c) {
             // The two ways into instruction 3, the branch taken from 1 and the fall-through past
             // the NILS at 2, arrive with different stack depths.
             c.code = {s(KEL_OP_LOAD_INT, 1), s(KEL_OP_BRANCH_TRUE_KEEP, 1), u(KEL_OP_NILS, 2),
                       u(KEL_OP_HALT)};
         },
         "stack depth differs between paths at instruction 3"},
        {"local", [](Crafted &c) { c.code[2] = u(KEL_OP_LOAD_LOCAL, 1); },
         "local out of range at instruction 2"},
        {"store local", [](Crafted &c) { c.code[2] = u(KEL_OP_STORE_LOCAL, 0); },
         "local out of range at instruction 2"},
        {"open call",
         [](Crafted &c) {
             // The open results of the call at 1 are followed by a plain push instead of an
             // instruction that takes them.
             c.code = {u(KEL_OP_LOAD_GLOBAL, 0), ab(KEL_OP_INVOKE, 0, KEL_OPEN_RESULTS),
                       s(KEL_OP_LOAD_INT, 1), u(KEL_OP_HALT)};
         },
         "results of a call left open at instruction 2"},
        {"call after open call",
         [](Crafted &c) {
             // The second call at 2 finds its function below the first call's open results.
             c.code = {u(KEL_OP_LOAD_GLOBAL, 0), ab(KEL_OP_INVOKE, 0, KEL_OPEN_RESULTS),
                       ab(KEL_OP_INVOKE, 0, 1), u(KEL_OP_HALT)};
         },
         "call below its function at instruction 2"},
        {"returns above the call", [](Crafted &c) { c.code[3] = ab(KEL_OP_INVOKE_RESULTS, 0, 1); },
         "results above the call at instruction 3"},
        {"results", [](Crafted &c) { c.code[3] = u(KEL_OP_RESULTS, 3); },
         "stack underflow at instruction 3"},
        {"table size", [](Crafted &c) { c.code[2] = u(KEL_OP_TABLE_NEW, 6); },
         "table size out of range at instruction 2"},
        {"store index", [](Crafted &c) { c.code[3] = ab(KEL_OP_STORE_INDEX, 1, 1); },
         "table and key out of place at instruction 3"},
        {"list", [](Crafted &c) { c.code[3] = ab(KEL_OP_STORE_LIST, 0, 63); },
         "too many list items at instruction 3"},
        {"record", [](Crafted &c) { c.code[3] = u(KEL_OP_STORE_RECORD, 32); },
         "too many record fields at instruction 3"},
        {"join", [](Crafted &c) { c.code[3] = u(KEL_OP_JOIN, 1); },
         "too few values to join at instruction 3"},
        {"nested", [](Crafted &c) { c.code[2] = ab(KEL_OP_CLOSURE_MAKE, 0, 0); },
         "nested function out of range at instruction 2"},
        {"captured in main", [](Crafted &c) { c.code[2] = u(KEL_OP_LOAD_CAPTURED, 0); },
         "captured value in the main function"},
    };
    for (const Case &c : cases) {
        Crafted crafted = base();
        c.damage(crafted);
        EXPECT_EQ(load(written(crafted)),
                  std::string("error 3: bad code in `crafted':\n  ") + c.report)
            << c.what;
    }
    // A halt with operand 1 is refused with only the general message and no reason line.
    Crafted last = base();
    last.code.back() = u(KEL_OP_HALT, 1);
    EXPECT_EQ(load(written(last)), "error 3: bad code in `crafted'");
}

TEST_F(KelChunkTest, NestedFunctionsGetTheirCapturedValues) {
    Crafted inner = base();
    // Pushes captured value 1 and returns it; with two captured values that is the second, 8.
    inner.code = {u(KEL_OP_LOAD_CAPTURED, 1), u(KEL_OP_RESULTS, 0), u(KEL_OP_HALT)};
    inner.max_stack = 1;
    Crafted outer = base();
    outer.nested = {inner.build()};
    outer.max_stack = 3;
    // Pushes 7 and 8, makes a closure of nested function 0 capturing both, then calls it and
    // returns its results, giving "8".
    outer.code = {s(KEL_OP_LOAD_INT, 7), s(KEL_OP_LOAD_INT, 8), ab(KEL_OP_CLOSURE_MAKE, 0, 2),
                  ab(KEL_OP_INVOKE_RESULTS, 0, 0), u(KEL_OP_HALT)};
    EXPECT_EQ(run_chunk(written(outer)), "8");
    // With one captured value, the inner LOAD_CAPTURED 1 has nothing to read; the loader checks
    // this across functions before anything runs.
    outer.code[2] = ab(KEL_OP_CLOSURE_MAKE, 0, 1);
    EXPECT_EQ(load(written(outer)), "error 3: bad code in `crafted':\n  too few captured values "
                                    "for the function at instruction 2");
}

// Each case damages one table or count of a fresh base; the report names only the part that
// failed, with no instruction index.
TEST_F(KelChunkTest, DamagedTablesAndCountsAreRefused) {
    struct Case {
        const char *what;
        std::function<void(Crafted &)> damage;
        const char *report;
    };
    KelString *name = kel_string_intern_c(state, "v");
    const Case cases[] = {
        {"first line entry",
         [](Crafted &c) {
             c.lines = {1, KEL_LINE_TABLE_END};
         },
         "line table"},
        {"no end",
         [](Crafted &c) {
             c.lines = {0, 3};
         },
         "line table"},
        {"no entry", [](Crafted &c) { c.lines = {KEL_LINE_TABLE_END}; }, "line table"},
        {"negative last",
         [](Crafted &c) {
             c.lines = {0, -1, KEL_LINE_TABLE_END};
         },
         "line table"},
        {"two negatives",
         [](Crafted &c) {
             c.lines = {-1, -1, 0, KEL_LINE_TABLE_END};
         },
         "line table"},
        {"beyond the code",
         [](Crafted &c) {
             // Entry 5 lies past the last instruction, which is 4.
             c.lines = {0, 5, KEL_LINE_TABLE_END};
         },
         "line table"},
        {"backwards",
         [](Crafted &c) {
             // Entries must not go backwards: 3 is followed by 2.
             c.lines = {0, 3, 2, KEL_LINE_TABLE_END};
         },
         "line table"},
        {"too many lines",
         [](Crafted &c) {
             c.lines = {-0x7FFFFFF0, 0, -0x7FFFFFF0, 1, KEL_LINE_TABLE_END};
         },
         "line table"},
        {"local range",
         [=](Crafted &c) {
             // The pair 3, 2 is in the wrong order.
             c.locals = {{name, 3, 2}};
         },
         "local variables"},
        {"local end",
         [=](Crafted &c) {
             // 6 is past the five instructions.
             c.locals = {{name, 0, 6}};
         },
         "local variables"},
        {"local order",
         [=](Crafted &c) {
             // The second local's first value, 1, is below the first local's, 2.
             c.locals = {{name, 2, 3}, {name, 1, 3}};
         },
         "local variables"},
        {"parameters", [](Crafted &c) { c.parameters = 101; }, "parameter count"},
        {"vararg", [](Crafted &c) { c.vararg = 2; }, "variable-arguments flag"},
        {"stack size", [](Crafted &c) { c.max_stack = 251; }, "maximum stack size"},
        {"code length", [](Crafted &c) { c.code.clear(); }, "code length"},
    };
    for (const Case &c : cases) {
        Crafted crafted = base();
        c.damage(crafted);
        EXPECT_EQ(load(written(crafted)), std::string("error 3: bad ") + c.report + " in `crafted'")
            << c.what;
    }
}

TEST_F(KelChunkTest, DamagedStringsAndCountsAreRefused) {
    Crafted c = base();
    std::string good = written(c);
    auto patched = [&](size_t at, const std::string &bytes) {
        return load_patched(good, at, bytes);
    };
    auto word = [](int32_t n) { return std::string(reinterpret_cast<const char *>(&n), 4); };
    // The source's size at 21, its 9 bytes at 25; line defined at 34, parameters at 38, the
    // flag at 42, the stack size at 43 and the local count at 47.
    EXPECT_EQ(patched(21, word(0)), "error 3: bad source in `crafted'");
    // The source takes 9 bytes from 25, so 33 is its last, the zero after "=crafted"; overwriting
    // it with '!' is refused.
    EXPECT_EQ(patched(33, "!"), "error 3: bad source in `crafted'");
    // A negative count is refused as a bad count, not read as a length.
    EXPECT_EQ(patched(47, word(-1)), "error 3: bad local count in `crafted'");
    // A count far beyond the bytes present runs into the end of the chunk, no allocation first.
    EXPECT_EQ(patched(47, word(0x7FFFFFF0)), "error 3: unexpected end of file in `crafted'");
    c.strings.push_back(kel_string_intern(state, "", 0));
    std::string with_empty = written(c);
    // The empty string is size 1 (its zero); size 0 would be no string at all.
    size_t at = with_empty.find(std::string("\x01\0\0\0\0", 5));
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(load(with_empty), "loaded");
    // Five bytes become four: size 0 and no zero byte, so the chunk is a byte shorter and that
    // string is refused.
    with_empty.replace(at, 5, std::string("\0\0\0\0", 4));
    EXPECT_EQ(load(with_empty), "error 3: bad string constant in `crafted'");
}

TEST_F(KelChunkTest, NestingIsBounded) {
    // chain[n] nests n functions below itself, so chain[KEL_MAX_NESTING - 1] is the deepest
    // accepted and chain[KEL_MAX_NESTING] one too deep. The vector is never resized, so the
    // pointers from build stay valid.
    std::vector<Crafted> chain(KEL_MAX_NESTING + 1);
    for (size_t n = 0; n < chain.size(); ++n) {
        chain[n] = base();
        if (n > 0) chain[n].nested = {chain[n - 1].build()};
    }
    EXPECT_EQ(load(written(chain[KEL_MAX_NESTING - 1])), "loaded");
    EXPECT_EQ(load(written(chain[KEL_MAX_NESTING])),
              "error 3: bad nesting of functions in `crafted'");
}

TEST_F(KelChunkTest, VerifiedCodeStillChecksWhatItRuns) {
    // Code the checks accept, with values of the wrong type where only a damaged chunk puts them.
    Crafted each = base();
    each.max_stack = 3;
    each.code = {s(KEL_OP_LOAD_INT, 1),  s(KEL_OP_LOAD_INT, 2), s(KEL_OP_LOAD_INT, 3),
                 s(KEL_OP_EACH_NEXT, 1), u(KEL_OP_HALT),        u(KEL_OP_HALT)};
    // The loop step finds numbers where it reads a table, so the type check at run time still
    // catches it.
    EXPECT_EQ(run_chunk(written(each)), "error 1: `for' table must be a table @1");
    Crafted list = base();
    // STORE_LIST 0, 1 treats the number in slot 0 as the table to store into.
    list.code = {s(KEL_OP_LOAD_INT, 1), s(KEL_OP_LOAD_INT, 2), ab(KEL_OP_STORE_LIST, 0, 1),
                 u(KEL_OP_HALT)};
    EXPECT_EQ(run_chunk(written(list)), "error 1: attempt to index a number value @1");
}
