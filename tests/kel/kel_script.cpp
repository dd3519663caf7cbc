/*
 * Implements the script fixture's helpers. SetUp replaces the base fixture's report collector with
 * report_with_line, which adds the current script line to each report. run and run_chunk start
 * from an empty stack and no reports, then run a buffer. outcome renders either the stack or the
 * last report as one text, and empties the stack afterwards. compile leaves the loaded closure on
 * the stack; chunk_of compiles, writes the definition as a chunk in the asked byte order, and
 * clears the stack again.
 */
#include "tests/kel/kel_script.h"

#include <stdio.h>

#include "kel/kel_load.h"
#include "kel/kel_state.h"

// Reports the message with the line of the innermost running script, if any.
int KelScriptTest::report_with_line(KelState *state) {
    std::string message = kel_string_get(state, 1);
    KelDebugInfo info;
    // Level 0 is this handler itself, so the walk starts at 1. Native frames report current_line
    // -1, so the first level with a line of 0 or more is the innermost script.
    for (int level = 1; kel_stack_level_get(state, level, &info); ++level) {
        kel_info_get(state, "l", &info);
        if (info.current_line >= 0) {
            message += " @" + std::to_string(info.current_line);
            break;
        }
    }
    reports().push_back(message);
    return 0;
}

void KelScriptTest::SetUp() {
    KelTest::SetUp();
    kel_native_push(state, report_with_line, 0);
    kel_global_set(state, "_ERRORMESSAGE");
}

std::string KelScriptTest::rendered(int first) {
    std::string text;
    for (int i = first; i <= kel_top_get(state); ++i) {
        if (!text.empty()) text += ' ';
        int type = kel_type_get(state, i);
        if (type == KEL_TYPE_NUMBER) {
            char number[32];
            // With 14 significant digits, 0.1 renders as 0.1 and 1/3 as 0.33333333333333.
            snprintf(number, sizeof number, "%.14g", kel_number_get(state, i));
            text += number;
        } else if (type == KEL_TYPE_STRING) {
            // The text is read with its length, so embedded zero bytes are kept inside the quotes.
            text +=
                '"' + std::string(kel_string_get(state, i), kel_string_length_get(state, i)) + '"';
        } else {
            text += kel_type_name(state, type);
        }
    }
    return text;
}

std::string KelScriptTest::outcome(int status) {
    std::string text;
    if (status == 0) {
        text = rendered(1);
    } else {
        // For example, a failed run renders as "error <status>: <message> @3", taking the report
        // collected last.
        text = "error " + std::to_string(status) + ": " + last_report();
    }
    kel_top_set(state, 0);
    return text;
}

std::string KelScriptTest::run(const std::string &source) {
    kel_top_set(state, 0);
    reports().clear();
    // The source text itself serves as the chunk name.
    return outcome(kel_buffer_run(state, source.data(), source.size(), source.c_str()));
}

std::string KelScriptTest::run_chunk(const std::string &chunk) {
    kel_top_set(state, 0);
    reports().clear();
    return outcome(kel_buffer_run(state, chunk.data(), chunk.size(), "chunk"));
}

KelFunctionDef *KelScriptTest::compile(const std::string &source) {
    if (kel_buffer_load(state, source.data(), source.size(), source.c_str()) != 0) return nullptr;
    // The loaded closure is on top at -1, and it stays there after this returns.
    return kel_index_slot(state, -1)->function->def;
}

std::string KelScriptTest::chunk_of(const std::string &source, KelByteOrder order) {
    KelFunctionDef *proto = compile(source);
    // A source that does not compile yields an empty chunk text.
    std::string chunk = proto ? kel_chunk_write(proto, order) : "";
    kel_top_set(state, 0);
    return chunk;
}
