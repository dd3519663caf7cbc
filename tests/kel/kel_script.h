// Scripts compiled and run through the native interface, their outcome rendered as one text:
// the results ("3 \"ab\" nil table"), or "error <status>: <report>" where the report of a
// run-time error ends with "@<line>", the current line of the innermost script.
#pragma once

#include <string>

#include "tests/kel/kel_chunk_writer.h"
#include "tests/kel/kel_fixture.h"

class KelScriptTest : public KelTest {
  protected:
    void SetUp() override;

    // The stack from index first upwards.
    std::string rendered(int first);
    std::string outcome(int status);

    // A source chunk named by its own text, as kel_text_run names it.
    std::string run(const std::string &source);
    std::string run_chunk(const std::string &chunk);

    // The main prototype of a source chunk; its closure stays on the stack. NULL when it does
    // not compile.
    KelFunctionDef *compile(const std::string &source);
    std::string chunk_of(const std::string &source, KelByteOrder order);

  private:
    static int report_with_line(KelState *state);
};
