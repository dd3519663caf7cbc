// Strings and tables beside the peers, in the same process: a text joined from 10^5 pieces
// (against mruby), 10^6 text keys made from numbers, inserted and looked up (against python3
// through its C interface), and 10^6 integer keys built and summed (against mruby).
#include <Python.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <string.h>
#include <mruby.h>
#include <mruby/compile.h>

#include "kel/kel.h"

static const char kKelJoin[] =
    "local s = '' for i = 1, 100000 do s = s .. 'x' end return s";
static const char kKelTextKeys[] =
    "local t = {} for i = 1, 1000000 do t['k' .. i] = i end "
    "local s = 0 for i = 1, 1000000 do s = s + t['k' .. i] end return s";
static const char kKelIntegerKeys[] =
    "local t = {} for i = 1, 1000000 do t[i] = i end "
    "local s = 0 for k, v in t do s = s + v end return s";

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

static void check(benchmark::State &bench, double got, double expected) {
    if (got != expected) bench.SkipWithError("wrong result");
}

static double mruby_run(benchmark::State &bench, const char *script) {
    mrb_state *mrb = mrb_open();
    double result = 0;
    for (auto _ : bench) {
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

static void BM_KelTextKeys(benchmark::State &bench) {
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
    check(bench,
          mruby_run(bench, "t = {}\n1.upto(1000000) { |i| t[i] = i }\n"
                           "s = 0\nt.each_value { |v| s += v }\ns"),
          500000500000);
}
BENCHMARK(BM_MrubyIntegerKeys)->Unit(benchmark::kMillisecond);

// The C library gives the top of its heap back to the system whenever more than 128 KiB is
// free there, so a program that makes and drops texts of 100 KB shrinks and regrows its heap
// (and faults its pages in again) after nearly every collection. The bound is the program's
// to set, once, before anything allocates: this one keeps up to 64 MiB and maps blocks from
// 16 MiB up, for Kel and its peers alike. Run with --default-heap to time the C library's
// defaults.
int main(int argc, char **argv) {
    bool default_heap = false;
    for (int i = 1; i < argc; i++) default_heap |= strcmp(argv[i], "--default-heap") == 0;
    if (!default_heap) {
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        mallopt(M_MMAP_THRESHOLD, 16 << 20);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
