// Conditions and values of and/or/not and comparisons, nested at random, against a direct
// evaluation: in a return, in an if, in a while and in a table field.
#include <random>
#include <string>

#include "tests/kel/kel_script.h"

namespace {
// A value: nil, a number or a string.
struct Value {
    enum { NIL, NUMBER, STRING } kind = NIL;
    double number = 0;
    std::string text;
    bool operator==(const Value &o) const {
        return kind == o.kind && number == o.number && text == o.text;
    }
};

Value number(double d) {
    Value v;
    v.kind = Value::NUMBER;
    v.number = d;
    return v;
}

Value truth(bool b) {
    return b ? number(1) : Value();
}

// Builds a random expression over the globals x = 1, y = 2, s = "a" and n = nil, and
// evaluates it as the language defines it.
struct Generator {
    std::mt19937 random;

    int pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

    Value leaf(std::string &source) {
        switch (pick(7)) {
        case 0: source = "x"; return number(1);
        case 1: source = "y"; return number(2);
        case 2: source = "n"; return Value();
        case 3: source = "nil"; return Value();
        case 4: source = "3"; return number(3);
        case 5:
            source = "'b'";
            {
                Value v;
                v.kind = Value::STRING;
                v.text = "b";
                return v;
            }
        default: {
            source = "s";
            Value v;
            v.kind = Value::STRING;
            v.text = "a";
            return v;
        }
        }
    }

    Value expression(int depth, std::string &source) {
        if (depth == 0 || pick(6) == 0) return leaf(source);
        std::string a, b;
        int op = pick(7);
        if (op == 0) {
            Value v = expression(depth - 1, a);
            source = "(not " + a + ")";
            return truth(v.kind == Value::NIL);
        }
        Value left = expression(depth - 1, a);
        Value right = expression(depth - 1, b);
        static const char *const names[] = {"", "and", "or", "==", "~=", "<", ">="};
        source = "(" + a + " " + names[op] + " " + b + ")";
        switch (op) {
        case 1: return left.kind == Value::NIL ? left : right;
        case 2: return left.kind != Value::NIL ? left : right;
        case 3: return truth(left == right);
        case 4: return truth(!(left == right));
        default: {
            // Order only between numbers: anything else stands in for a number.
            double l = left.kind == Value::NUMBER ? left.number : 0;
            double r = right.kind == Value::NUMBER ? right.number : 0;
            source = "(" + std::to_string(static_cast<int>(l)) + " " + names[op] + " " +
                     std::to_string(static_cast<int>(r)) + ")";
            return truth(op == 5 ? l < r : l >= r);
        }
        }
    }
};

std::string rendered_value(const Value &v) {
    if (v.kind == Value::NIL) return "nil";
    if (v.kind == Value::STRING) return "\"" + v.text + "\"";
    return std::to_string(static_cast<int>(v.number));
}
} // namespace

TEST_F(KelScriptTest, RandomConditionsAgreeWithTheirValues) {
    ASSERT_EQ(run("x, y, s = 1, 2, 'a'"), "");
    Generator generator{std::mt19937(20240607)};
    for (int n = 0; n < 3000; ++n) {
        std::string e;
        Value v = generator.expression(5, e);
        bool holds = v.kind != Value::NIL;
        ASSERT_EQ(run("return " + e), rendered_value(v)) << e;
        ASSERT_EQ(run("if " + e + " then return 1 end return 0"), holds ? "1" : "0") << e;
        ASSERT_EQ(run("local r = 0 while " + e +
                      " do r = r + 1 if r == 2 then break end end "
                      "return r"),
                  holds ? "2" : "0")
            << e;
        ASSERT_EQ(run("local t = {k = " + e + "} return t.k"), rendered_value(v)) << e;
    }
}
