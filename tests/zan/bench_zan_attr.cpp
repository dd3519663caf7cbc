// Cost of the attribute paths every callback and layout takes.
#include "tests/zan/zan_driver_double.h"
#include "zan/zan.h"
#include "zan/zan_dict.h"
#include "zan/zan_element.h"

#include <benchmark/benchmark.h>

#include <stdio.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A label five levels below the box that holds FONT; answers the label.
ZanElement *five_deep_leaf() {
    ZanElement *leaf = zan_label_new("leaf");
    ZanElement *root = zan_vbox_new(
        zan_hbox_new(zan_vbox_new(zan_hbox_new(zan_vbox_new(leaf, nullptr), nullptr), nullptr),
                     nullptr),
        nullptr);
    zan_attr_store(root, "FONT", "HELVETICA_NORMAL_10");
    return leaf;
}

ZanElement *root_of(ZanElement *element) {
    while (element->parent_element) element = element->parent_element;
    return element;
}

// An inherited attribute read on an element five levels below the one that holds it.
void BM_zan_attr_get_inherited_five_deep(benchmark::State &state) {
    zan_double_core_open();
    ZanElement *leaf = five_deep_leaf();
    for (auto _ : state) benchmark::DoNotOptimize(zan_attr_get(leaf, "FONT"));
    zan_element_destroy(root_of(leaf));
    zan_double_core_close();
}
BENCHMARK(BM_zan_attr_get_inherited_five_deep);

// The peer: the same chain as one ordered map per level holding that element's entries.
void BM_map_chain_get_five_deep(benchmark::State &state) {
    using Level = std::map<std::string, std::string, std::less<>>;
    zan_double_core_open();
    ZanElement *leaf = five_deep_leaf();
    std::vector<Level> chain;
    for (ZanElement *element = leaf; element; element = element->parent_element) {
        Level &level = chain.emplace_back();
        for (const void *key = zan_dict_next(element->attributes, nullptr); key;
             key = zan_dict_next(element->attributes, key)) {
            const char *name = static_cast<const char *>(key);
            const char *value = static_cast<const char *>(zan_dict_get(element->attributes, name));
            level[name] =
                zan_dict_kind_get(element->attributes, name) == ZAN_DICT_VALUE_TEXT ? value : "";
        }
    }
    zan_element_destroy(root_of(leaf));
    zan_double_core_close();
    auto get = [&chain](std::string_view name) -> const char * {
        for (const Level &level : chain)
            if (auto found = level.find(name); found != level.end()) return found->second.c_str();
        return nullptr;
    };
    if (!get("FONT")) state.SkipWithError("FONT not found in the chain");
    for (auto _ : state) benchmark::DoNotOptimize(get("FONT"));
}
BENCHMARK(BM_map_chain_get_five_deep);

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
