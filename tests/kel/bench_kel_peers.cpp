// Strings and tables beside the peers, in the same process and with the C library's default
// settings, as a program embedding them gets: a text joined from 10^5 pieces (against tclsh
// through libtcl, jimsh through libjim, python3 through its C interface and mruby), 10^6 text
// keys made from numbers, inserted and looked up (against python3), and 10^6 integer keys built
// and summed (against mruby).
#include <Python.h>
#include <benchmark/benchmark.h>
#include <jim.h>
#include <mruby.h>
#include <mruby/compile.h>
#include <stdlib.h>
#include <tcl.h>

#include "kel/kel.h"

static const char kKelJoin[] =
    "local s = '' for i = 1, 100000 do s = s .. 'x' end return s";
static const char kKelTextKeys[] =
    "local t = {} for i = 1, 1000000 do t['k' .. i] = i end "
    "local s = 0 for i = 1, 1000000 do s = s + t['k' .. i] end return s";
static const char kKelIntegerKeys[] =
    "local t = {} for i = 1, 1000000 do t[i] = i end "
    "local s = 0 for k, v in t do s = s + v end return s";

// One state serves every iteration. The result is read at stack index 1 as a string length or a
// number, and then the stack is emptied, so it does not grow between iterations. The return value
// is the last iteration's result, or 0 if no iteration completed.
static double kel_run(benchmark::State &bench, const char *script, bool length) {
    KelState *state = kel_state_open(0);
    double result = 0;
    for (auto _ : bench) {
        if (kel_text_run(state, script) != 0) {
            bench.SkipWithError("script failed");
            break;
        }
        result = length ? double(kel_string_length_get(state, 1)) : kel_number_get(state, 1);
        kel_top_set(state, 0);
    }
    kel_state_close(state);
    return result;
}

// Runs after the timed loop; an exact comparison works because every expected value is an integer
// below 2^53.
static void check(benchmark::State &bench, double got, double expected) {
    if (got != expected) bench.SkipWithError("wrong result");
}

static double mruby_run(benchmark::State &bench, const char *script) {
    mrb_state *mrb = mrb_open();
    double result = 0;
    for (auto _ : bench) {
        // The value of mrb_load_string is the script's last expression, an integer for these
        // scripts.
        mrb_value v = mrb_load_string(mrb, script);
        if (mrb->exc) {
            bench.SkipWithError("script failed");
            break;
        }
        result = mrb_integer_p(v) ? double(mrb_integer(v)) : mrb_float(v);
    }
    mrb_close(mrb);
    return result;
}

// Py_file_input runs the script as statements and returns None, so the answer is read from the
// global s. __builtins__ must be in globals for range, len and str to resolve.
static double python_run(benchmark::State &bench, const char *script) {
    Py_Initialize();
    PyObject *globals = PyDict_New();
    PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
    double result = 0;
    for (auto _ : bench) {
        PyObject *done = PyRun_String(script, Py_file_input, globals, globals);
        if (!done) {
            PyErr_Clear();
            bench.SkipWithError("script failed");
            break;
        }
        Py_DECREF(done);
        // PyFloat_AsDouble also accepts the Python int stored in s.
        result = PyFloat_AsDouble(PyDict_GetItemString(globals, "s"));
    }
    Py_DECREF(globals);
    return result;
}

static void BM_KelJoin100k(benchmark::State &bench) {
    check(bench, kel_run(bench, kKelJoin, true), 100000);
}
BENCHMARK(BM_KelJoin100k)->Unit(benchmark::kMillisecond);

static void BM_MrubyJoin100k(benchmark::State &bench) {
    check(bench, mruby_run(bench, "s = ''\n100000.times { s = s + 'x' }\ns.size"), 100000);
}
BENCHMARK(BM_MrubyJoin100k)->Unit(benchmark::kMillisecond);

// One Tcl text serves both tclsh's library and Jim; its last command leaves the length as the
// result string.
static const char kTclJoin[] =
    "set s {}\nfor {set i 0} {$i < 100000} {incr i} {append s x}\nstring length $s";

static void BM_TclJoin100k(benchmark::State &bench) {
    // Tcl_FindExecutable initialises the Tcl library before any interpreter is created.
    Tcl_FindExecutable(nullptr);
    Tcl_Interp *interp = Tcl_CreateInterp();
    double result = 0;
    for (auto _ : bench) {
        if (Tcl_Eval(interp, kTclJoin) != TCL_OK) {
            bench.SkipWithError("script failed");
            break;
        }
        result = atof(Tcl_GetStringResult(interp));
    }
    Tcl_DeleteInterp(interp);
    check(bench, result, 100000);
}
BENCHMARK(BM_TclJoin100k)->Unit(benchmark::kMillisecond);

static void BM_JimJoin100k(benchmark::State &bench) {
    Jim_Interp *interp = Jim_CreateInterp();
    // A bare Jim interpreter has no commands until the core set (set, for, append, string) is
    // registered.
    Jim_RegisterCoreCommands(interp);
    double result = 0;
    for (auto _ : bench) {
        if (Jim_Eval(interp, kTclJoin) != JIM_OK) {
            bench.SkipWithError("script failed");
            break;
        }
        result = atof(Jim_String(Jim_GetResult(interp)));
    }
    Jim_FreeInterp(interp);
    check(bench, result, 100000);
}
BENCHMARK(BM_JimJoin100k)->Unit(benchmark::kMillisecond);

static void BM_PythonJoin100k(benchmark::State &bench) {
    // The loop runs inside run(), so s and i are locals there; only the final length goes into the
    // global s that python_run reads.
    check(bench,
          python_run(bench, "def run():\n"
                            "    s = ''\n"
                            "    for i in range(100000): s = s + 'x'\n"
                            "    return len(s)\n"
                            "s = run()\n"),
          100000);
}
BENCHMARK(BM_PythonJoin100k)->Unit(benchmark::kMillisecond);

static void BM_KelTextKeys(benchmark::State &bench) {
    // The expected value is the sum of 1 to 10^6, 10^6 × (10^6 + 1) / 2 = 500000500000.
    check(bench, kel_run(bench, kKelTextKeys, false), 500000500000);
}
BENCHMARK(BM_KelTextKeys)->Unit(benchmark::kMillisecond);

static void BM_PythonTextKeys(benchmark::State &bench) {
    check(bench,
          python_run(bench, "def run():\n"
                            "    t = {}\n"
                            "    for i in range(1, 1000001): t['k' + str(i)] = i\n"
                            "    s = 0\n"
                            "    for i in range(1, 1000001): s += t['k' + str(i)]\n"
                            "    return s\n"
                            "s = run()\n"),
          500000500000);
}
BENCHMARK(BM_PythonTextKeys)->Unit(benchmark::kMillisecond);

static void BM_KelIntegerKeys(benchmark::State &bench) {
    check(bench, kel_run(bench, kKelIntegerKeys, false), 500000500000);
}
BENCHMARK(BM_KelIntegerKeys)->Unit(benchmark::kMillisecond);

static void BM_MrubyIntegerKeys(benchmark::State &bench) {
    // each_value walks the hash's values, so the sum matches the Kel integer-key total.
    check(bench,
          mruby_run(bench, "t = {}\n1.upto(1000000) { |i| t[i] = i }\n"
                           "s = 0\nt.each_value { |v| s += v }\ns"),
          500000500000);
}
BENCHMARK(BM_MrubyIntegerKeys)->Unit(benchmark::kMillisecond);
