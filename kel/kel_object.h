// The runtime's value and object records: values, interned strings and userdata boxes, tables,
// prototypes, closures and active calls. Every module of the runtime works on these.
#pragma once

#include <stdint.h>
#include <stddef.h>

#include "kel/kel.h"

// Only on the stack: the slot of a function while its call is active.
enum { KEL_TYPE_MARK = 6 };

// Tables retire dead keys to numbers below this bound; larger sizes and counts are refused.
constexpr uint32_t KEL_INDEX_LIMIT = 0x7FFFFFFD;

struct KelString;
struct KelTable;
struct KelFunction;
struct KelFunctionDef;
struct KelCallRecord;

// A userdata box shares the string record; its first two words are the tag and the pointer.
typedef KelString KelUserdataBox;

struct KelValue {
    int32_t type;
    union {
        double number;
        KelString *string;
        KelUserdataBox *box;
        KelTable *table;
        KelFunction *function;
        KelCallRecord *call;
    };
};

// Marks of strings and boxes: 0 unmarked, 1 marked, 2 fixed, 3 to 20 a reserved word.
enum { KEL_MARK_NONE = 0, KEL_MARK_LIVE = 1, KEL_MARK_FIXED = 2, KEL_MARK_RESERVED = 3 };

struct KelString {
    union {
        uint32_t hash; // string
        int32_t tag;   // userdata box
    };
    union {
        int32_t constant_index; // string: the compiler's constant cache
        void *pointer;          // userdata box: the pointer it stands for
    };
    uint32_t length; // string: bytes; box: size of the owned block, 0 for a foreign pointer
    KelString *next; // next record of the same bucket, or of a pending finalisation list
    int32_t mark;
};

// The bytes of a string (zero-terminated) or the owned block of a box follow the header.
inline char *kel_string_bytes(KelString *s) {
    return reinterpret_cast<char *>(s + 1);
}
inline const char *kel_string_text(const KelString *s) {
    return reinterpret_cast<const char *>(s + 1);
}

struct KelTableEntry {
    KelValue key;
    KelValue value;
    KelTableEntry *next;
};

struct KelTable {
    KelTableEntry *nodes;
    int32_t tag;
    int32_t node_count;
    KelTableEntry *free_cursor;
    KelTable *next;
    KelTable *mark; // the table itself while unmarked
};

struct KelLocalInfo {
    KelString *name;
    int start; // first instruction at which the local is active
    int end;   // first instruction at which it no longer is
};

struct KelFunctionDef {
    double *numbers;
    int number_count;
    KelString **strings;
    int string_count;
    KelFunctionDef **nested;
    int nested_count;
    uint32_t *code;
    int code_length; // 0 until the prototype is finished
    uint16_t parameter_count;
    uint16_t is_vararg;
    uint16_t max_stack;
    uint16_t mark;
    KelFunctionDef *next;
    int32_t *lines;
    int line_count;
    int local_count;
    KelLocalInfo *locals;
    int line_defined;
    KelString *source;
};

struct KelFunction {
    union {
        KelFunctionDef *def;
        KelNativeFunction native;
    };
    KelFunction *next;
    KelFunction *mark; // the closure itself while unmarked
    uint16_t is_native;
    uint16_t captured_count;
};

// The captured values follow the closure record.
inline KelValue *kel_function_captured(KelFunction *f) {
    return reinterpret_cast<KelValue *>(f + 1);
}

struct KelCallRecord {
    KelFunction *function;
    const uint32_t **pc; // the interpreter's instruction pointer; NULL for native calls and hooks
    int last_instruction;
    int last_line;
    int line_position;
};

// The one read-only nil: look-ups answer its address for an absent key.
extern const KelValue kel_nil_value;

inline bool kel_value_is_nil(const KelValue *v) {
    return v->type == KEL_TYPE_NIL;
}

// Truncation toward zero, saturated to the int range; NaN gives 0.
inline int kel_number_to_int(double d) {
    if (!(d == d)) return 0;
    if (d >= 2147483647.0) return 2147483647;
    if (d <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(d);
}
