// The matrix's one-line scroll (the drawn area moves and one line is drawn) beside a full redraw
// of the same visible grid of 20 columns by 10 lines, under Wine on the harness's display. The
// argument 1 gives the matrix its vertical scroll bar, which a scroll moves too: Wine's own
// SetScrollInfo is then most of the scroll's time.
#include "zan/controls/zan_matrix.h"
#include "zan/win/zan_win.h"

#include "tests/support/wine_benchmark.h"

#include <string>

namespace {

// A matrix of 1000 lines and 20 columns whose window shows 20 columns and 10 lines whole.
ZanElement *bench_matrix(ZanElement **dialog, bool bar) {
    ZanElement *matrix = zan_matrix_new(nullptr);
    zan_attr_list_set(matrix, "NUMLIN=1000,NUMCOL=20,NUMLIN_VISIBLE=10,NUMCOL_VISIBLE=20,"
                              "WIDTHDEF=24,BGCOLOR=\"255 255 255\"");
    zan_attr_set(matrix, "SCROLLBAR", bar ? "VERTICAL" : "NO");
    for (int l = 0; l <= 1000; ++l)
        for (int c = 0; c <= 20; ++c) {
            if (l == 0 && c == 0) continue;
            std::string name = std::to_string(l) + ":" + std::to_string(c);
            zan_attr_store(matrix, name.c_str(), std::to_string(l * 100 + c).c_str());
        }
    *dialog = zan_dialog_new(zan_vbox_new(matrix, nullptr));
    zan_attr_set(*dialog, "TITLE", "matrix");
    zan_dialog_show_at(*dialog, 0, 0);
    zan_messages_drain();
    return matrix;
}

void BM_MatrixOneLineScroll(benchmark::State &state) {
    ZanElement *dialog;
    ZanElement *matrix = bench_matrix(&dialog, state.range(0) == 1);
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    zan_matrix_draw(matrix, ZAN_MATRIX_ALL);
    for (auto _ : state) {
        if (data->lines.last_visible == data->lines.count - 1) {
            state.PauseTiming();
            zan_attr_set(matrix, "ORIGIN", "1:1");
            GdiFlush();
            state.ResumeTiming();
        }
        zan_matrix_scrollcb(matrix, 2, 0, 0);
        GdiFlush();
    }
    state.counters["visible"] = (data->lines.last_visible - data->lines.first_visible + 1) * 100 +
                                data->columns.last_visible - data->columns.first_visible + 1;
    zan_element_destroy(dialog);
}
BENCHMARK(BM_MatrixOneLineScroll)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MatrixFullRedraw(benchmark::State &state) {
    ZanElement *dialog;
    ZanElement *matrix = bench_matrix(&dialog, state.range(0) == 1);
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    for (auto _ : state) {
        zan_matrix_draw(matrix, ZAN_MATRIX_ALL);
        GdiFlush();
    }
    state.counters["visible"] = (data->lines.last_visible - data->lines.first_visible + 1) * 100 +
                                data->columns.last_visible - data->columns.first_visible + 1;
    zan_element_destroy(dialog);
}
BENCHMARK(BM_MatrixFullRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
