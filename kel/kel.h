// Kel: the embedded scripting runtime's native interface.
//
// Native code drives a state through its value stack: it pushes values, reads them back by stack
// index, builds and searches tables, keeps values alive in references, calls functions and sets
// tags. Positive indices count from the running native function's first argument (from the
// bottom of the stack outside any call), negative ones from the top (-1 is the topmost value).
//
// Errors raised inside an operation unwind to the innermost protected run (kel_call_protected and
// the run entry points), which answers a status code; without one the message is reported and the
// process exits with code 1.
#pragma once

#include <stddef.h>

struct KelState;
struct KelValue;

// Status codes of protected runs, loads and protected calls; 0 is success.
enum {
    KEL_STATUS_RUNTIME = 1, // a run-time error (its message was already reported)
    KEL_STATUS_FILE = 2,    // a file could not be opened
    KEL_STATUS_SYNTAX = 3,  // an error while compiling or loading a chunk
    KEL_STATUS_MEMORY = 4,  // memory exhausted; nothing is reported
    KEL_STATUS_HANDLER = 5, // an error while reporting an error
};

// Type codes as kel_type_get answers them; they are also the six built-in tags.
enum {
    KEL_TYPE_NONE = -1,
    KEL_TYPE_USERDATA = 0,
    KEL_TYPE_NIL = 1,
    KEL_TYPE_NUMBER = 2,
    KEL_TYPE_STRING = 3,
    KEL_TYPE_TABLE = 4,
    KEL_TYPE_FUNCTION = 5,
};

enum {
    KEL_REF_NIL = -1,     // the reference of nil
    KEL_REF_REGISTRY = 0, // the table in which native code keeps its own data
};

// A native function sees its arguments at indices 1 to n, then its captured values; it returns
// the number of results, which are the topmost values of the stack.
typedef int (*KelNativeFunction)(KelState *state);

// What the debug interface reports about an active function or a function value.
struct KelDebugInfo {
    const char *event;     // "call", "return" or "line" inside hooks
    int current_line;      // -1 when unknown
    const char *name;      // NULL when unknown
    const char *name_kind; // "global", "local", "field", "tag-method" or ""
    int upvalue_count;     // number of captured values
    int line_defined;      // -1 for native functions, 0 for a main chunk
    const char *kind;      // "Kel", "C" or "main"
    const char *source;    // the chunk name, "=C" for native functions
    char short_source[60]; // the chunk name as messages show it
    KelValue *function;    // the stack slot of the function described
};

typedef void (*KelHook)(KelState *state, KelDebugInfo *info);

// State.
KelState *kel_state_open(int stack_size); // 0: the default of 1024 slots; NULL when out of memory
void kel_state_close(KelState *state);

// Stack.
int kel_top_get(KelState *state);
void kel_top_set(KelState *state, int index);
int kel_stack_space_get(KelState *state);
void kel_value_push_index(KelState *state, int index);
void kel_value_remove(KelState *state, int index);
void kel_value_insert(KelState *state, int index);

// Queries and reads; any index is accepted.
int kel_type_get(KelState *state, int index);
const char *kel_type_name(KelState *state, int type);
int kel_native_test(KelState *state, int index);
int kel_number_test(KelState *state, int index);
int kel_string_test(KelState *state, int index);
int kel_tag_get(KelState *state, int index);
int kel_equal_raw(KelState *state, int index1, int index2);
int kel_less_test(KelState *state, int index1, int index2);
double kel_number_get(KelState *state, int index);
const char *kel_string_get(KelState *state, int index);
size_t kel_string_length_get(KelState *state, int index);
KelNativeFunction kel_native_get(KelState *state, int index);
void *kel_userdata_get(KelState *state, int index);
const void *kel_pointer_get(KelState *state, int index);

// Pushes.
void kel_nil_push(KelState *state);
void kel_number_push(KelState *state, double number);
void kel_string_push_length(KelState *state, const char *bytes, size_t length);
void kel_string_push(KelState *state, const char *text);
void kel_native_push(KelState *state, KelNativeFunction function, int captured_count);
void kel_userdata_push(KelState *state, void *pointer, int tag);
void *kel_userdata_new(KelState *state, size_t size);

// Tables and globals.
void kel_table_new(KelState *state);
void kel_table_get(KelState *state, int index);
void kel_table_get_raw(KelState *state, int index);
void kel_table_get_int_raw(KelState *state, int index, int n);
void kel_table_set(KelState *state, int index);
void kel_table_set_raw(KelState *state, int index);
void kel_table_set_int_raw(KelState *state, int index, int n);
int kel_table_next(KelState *state, int index);
int kel_table_count_get(KelState *state, int index);
void kel_global_get(KelState *state, const char *name);
void kel_global_set(KelState *state, const char *name);
void kel_globals_push(KelState *state);
void kel_globals_replace(KelState *state);
void kel_values_join(KelState *state, int count);

// References.
int kel_ref_new(KelState *state, int lock);
int kel_ref_push(KelState *state, int reference);
void kel_ref_free(KelState *state, int reference);
// Looks the key at key_index up, raw, in the table a reference holds: pushes the value and answers
// 1, or pushes nothing and answers 0 when the value is nil or the reference holds no live table.
// Lets native code search many tables for one key without pushing each table.
int kel_ref_table_find_raw(KelState *state, int reference, int key_index);

// Calls, loads and errors. A result count of -1 keeps every result.
void kel_call_unprotected(KelState *state, int argument_count, int result_count);
int kel_call_protected(KelState *state, int argument_count, int result_count);
int kel_file_run(KelState *state, const char *file_name); // NULL: the standard input
int kel_buffer_run(KelState *state, const char *block, size_t size, const char *name);
int kel_text_run(KelState *state, const char *text);
[[noreturn]] void kel_error_raise(KelState *state, const char *message);

// Tags and tag methods.
int kel_tag_new(KelState *state);
void kel_tag_set(KelState *state, int tag);
int kel_tag_copy_methods(KelState *state, int tag_to, int tag_from);
void kel_tag_method_get(KelState *state, int tag, const char *event);
void kel_tag_method_set(KelState *state, int tag, const char *event);

// Collector, in kilobytes.
size_t kel_gc_threshold_get(KelState *state);
size_t kel_gc_count_get(KelState *state);
void kel_gc_threshold_set(KelState *state, size_t kilobytes);
// Collects when the bytes in use have reached the threshold, as the end of a call does; for
// embedders that never run scripts.
void kel_gc_check(KelState *state);

// Debugging.
KelHook kel_hook_call_set(KelState *state, KelHook hook);
KelHook kel_hook_line_set(KelState *state, KelHook hook);
// 0 when there is no such level, leaving info describing none.
int kel_stack_level_get(KelState *state, int level, KelDebugInfo *info);
// Pushes the value of the n-th active local (from 1) of the scripted level info describes and
// answers its name; NULL, pushing nothing, for a native level or one with fewer locals.
const char *kel_local_get(KelState *state, const KelDebugInfo *info, int n);
// Pops the top value into the n-th active local of the scripted level info describes and answers
// its name; NULL, the value still popped, when there is no such local or it is one of the
// compiler's own, whose names begin with "(". With nothing pushed in the caller's frame (or on
// the state) it answers NULL and pops and stores nothing.
const char *kel_local_set(KelState *state, const KelDebugInfo *info, int n);
// Fills info by the option letters (S source, l current line, u upvalue count, n name; f pushes
// the function) for the level info describes, or with a leading ">" for the function on top,
// popped at the end; answers 1. Answers 0 at an unknown option letter, and with nothing to
// describe (info of no level, or ">" on an empty frame): then nothing is read, filled, pushed or
// popped.
int kel_info_get(KelState *state, const char *options, KelDebugInfo *info);
