// Cost of the attribute paths every callback and layout takes.
#include "tests/zan/zan_driver_double.h"
#include "zan/zan.h"

#include <benchmark/benchmark.h>

#include <stdio.h>

namespace {

// An inherited attribute read on an element five levels below the one that holds it.
void BM_zan_attr_get_inherited_five_deep(benchmark::State &state) {
    zan_double_core_open();
    ZanElement *leaf = zan_label_new("leaf");
    ZanElement *root = zan_vbox_new(
        zan_hbox_new(zan_vbox_new(zan_hbox_new(zan_vbox_new(leaf, nullptr), nullptr), nullptr),
                     nullptr),
        nullptr);
    zan_attr_store(root, "FONT", "HELVETICA_NORMAL_10");
    for (auto _ : state) benchmark::DoNotOptimize(zan_attr_get(leaf, "FONT"));
    zan_element_destroy(root);
    zan_double_core_close();
}
BENCHMARK(BM_zan_attr_get_inherited_five_deep);

// A stored text that differs on every call, as a status line's title does.
void BM_zan_attr_store_changing_text(benchmark::State &state) {
    zan_double_core_open();
    zan_double().record_setattrs = false;
    ZanElement *label = zan_label_new(nullptr);
    char text[32];
    unsigned count = 0;
    for (auto _ : state) {
        snprintf(text, sizeof text, "%u fps", count++);
        zan_attr_store(label, "TITLE", text);
    }
    zan_element_destroy(label);
    zan_double_core_close();
}
BENCHMARK(BM_zan_attr_store_changing_text);

} // namespace
