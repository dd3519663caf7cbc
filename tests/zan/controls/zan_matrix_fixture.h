// Shared by the matrix's tests: a shown matrix with cells and titles, the application callbacks
// it calls written to one log, and the record read back as short texts.
#pragma once

#include "tests/zan/controls/zan_controls_fixture.h"
#include "zan/controls/zan_matrix.h"
#include "zan/controls/zan_matrix_ops.h"
#include "zan/zan_attr.h"
#include "zan/win/zan_win_show.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// What the application callbacks heard, in order, and what some of them answer.
struct ZanMatrixLog {
    std::vector<std::string> calls;
    std::map<std::string, int> answers; // "EDITION 2:1:0" -> -1 and the like
    int answer(const std::string &call) const {
        auto it = answers.find(call);
        return it == answers.end() ? ZAN_CB_DEFAULT : it->second;
    }
};
inline ZanMatrixLog zan_matrix_log;

inline int zan_matrix_logged(const std::string &call) {
    zan_matrix_log.calls.push_back(call);
    return zan_matrix_log.answer(call);
}

inline std::string zan_matrix_cell_name(int l, int c) {
    return std::to_string(l) + ":" + std::to_string(c);
}

inline int zan_matrix_t_enter(ZanElement *, int l, int c) {
    return zan_matrix_logged("ENTER " + zan_matrix_cell_name(l, c));
}
inline int zan_matrix_t_leave(ZanElement *, int l, int c) {
    return zan_matrix_logged("LEAVE " + zan_matrix_cell_name(l, c));
}
inline int zan_matrix_t_edition(ZanElement *, int l, int c, int mode) {
    return zan_matrix_logged("EDITION " + zan_matrix_cell_name(l, c) + ":" + std::to_string(mode));
}
inline int zan_matrix_t_click(ZanElement *, int l, int c, const char *) {
    return zan_matrix_logged("CLICK " + zan_matrix_cell_name(l, c));
}
inline int zan_matrix_t_action(ZanElement *, int key, int l, int c, int editing,
                               const char *text) {
    return zan_matrix_logged("ACTION " + std::to_string(key) + " " + zan_matrix_cell_name(l, c) +
                             " " + std::to_string(editing) + " " + (text ? text : "(null)"));
}
inline int zan_matrix_t_keypress(ZanElement *, int key, int pressed) {
    return zan_matrix_logged("KEYPRESS " + std::to_string(key) + " " + std::to_string(pressed));
}
inline int zan_matrix_t_killfocus(ZanElement *) {
    return zan_matrix_logged("KILLFOCUS");
}

class ZanMatrixTest : public ZanControlsFixture {
  protected:
    void SetUp() override {
        ZanControlsFixture::SetUp();
        zan_matrix_log = ZanMatrixLog{};
        zan_function_set("t_enter", zan_callback(zan_matrix_t_enter));
        zan_function_set("t_leave", zan_callback(zan_matrix_t_leave));
        zan_function_set("t_edition", zan_callback(zan_matrix_t_edition));
        zan_function_set("t_click", zan_callback(zan_matrix_t_click));
        zan_function_set("t_action", zan_callback(zan_matrix_t_action));
        zan_function_set("t_killfocus", zan_callback(zan_matrix_t_killfocus));
        zan_function_set("t_keypress", zan_callback(zan_matrix_t_keypress));
    }
    void TearDown() override {
        if (dialog) zan_element_hide(dialog);
        ZanControlsFixture::TearDown();
    }

    // A matrix of the given lines and columns, each cell holding its letter and number ("a1",
    // "b2": line a, column 2), each line titled with its capital letter, each column with its
    // number, and the attributes given; shown and focused.
    ZanElement *shown(int lines, int columns,
                      std::vector<std::pair<const char *, const char *>> attributes = {}) {
        matrix = zan_matrix_new(nullptr);
        zan_attr_store(matrix, "NUMLIN", std::to_string(lines).c_str());
        zan_attr_store(matrix, "NUMCOL", std::to_string(columns).c_str());
        zan_attr_set(matrix, "RASTERSIZE", "600x240");
        for (int l = 1; l <= lines; l++) {
            zan_attr_store(matrix, zan_matrix_cell_name(l, 0).c_str(),
                           std::string(1, (char)('A' + l - 1)).c_str());
            for (int c = 1; c <= columns; c++)
                zan_attr_store(matrix, zan_matrix_cell_name(l, c).c_str(), cell_text(l, c).c_str());
        }
        for (int c = 1; c <= columns; c++)
            zan_attr_store(matrix, zan_matrix_cell_name(0, c).c_str(), std::to_string(c).c_str());
        for (auto [name, value] : attributes) zan_attr_store(matrix, name, value);
        dialog = zan_dialog_new(zan_vbox_new(matrix, beside, nullptr));
        zan_attr_set(dialog, "TITLE", "matrix");
        EXPECT_EQ(zan_dialog_show_at(dialog, 40, 40), 0);
        zan_test_settle(100);
        zan_focus_set(matrix);
        zan_test_settle(50);
        data = zan_matrix_data_get(matrix);
        EXPECT_NE(data, nullptr);
        return matrix;
    }
    static std::string cell_text(int l, int c) {
        return std::string(1, (char)('a' + l - 1)) + std::to_string(c);
    }

    // The stored texts line by line: "a1 a2|b1 b2", an empty cell as "-".
    std::string texts() const {
        std::string out;
        for (int l = 0; l < data->lines.count; l++) {
            if (l) out += "|";
            for (int c = 0; c < data->columns.count; c++) {
                if (c) out += " ";
                const std::string &t = data->cells[l][c].text;
                out += t.empty() ? "-" : t;
            }
        }
        return out;
    }
    // The marked bytes line by line: "10|01".
    std::string marks() const {
        std::string out;
        for (int l = 0; l < data->lines.count; l++) {
            if (l) out += "|";
            for (int c = 0; c < data->columns.count; c++) out += data->cells[l][c].marked ? '1' : '0';
        }
        return out;
    }
    // The mark counters of an axis: "0100".
    std::string counters(const ZanMatrixAxis &axis) const {
        std::string out;
        for (int i = 0; i < axis.count; i++) out += axis.mark_counters[i] ? '1' : '0';
        return out;
    }
    // The own attributes of a family for 1..n, "-" for absent: "A B -".
    std::string own(const char *format, int n) const {
        std::string out;
        for (int i = 1; i <= n; i++) {
            char name[64];
            snprintf(name, sizeof name, format, i);
            const char *v = static_cast<const char *>(zan_dict_get(matrix->attributes, name));
            if (i > 1) out += " ";
            out += v && *v ? v : "-";
        }
        return out;
    }
    std::string focus() const { return zan_matrix_cell_name(data->lines.focus_index + 1,
                                                           data->columns.focus_index + 1); }
    std::string get(const char *name) const {
        const char *v = zan_attr_get(matrix, name);
        return v ? v : "(null)";
    }

    // Top-down pixels a little inside the 0-based cell; -1 for the title of its line or column.
    std::pair<int, int> point(int line, int column) const {
        int x = 0, y = 0, w = 0, h = 0;
        EXPECT_TRUE(zan_matrix_cell_rect_get(matrix, line < 0 ? data->lines.first_visible : line,
                                             column < 0 ? data->columns.first_visible : column,
                                             &x, &y, &w, &h));
        if (line < 0) y = 0;
        if (column < 0) x = 0;
        return {x + 3, y + 3};
    }
    // A press and release of the left button, through the canvas's callback.
    void click(int line, int column, const char *status = "  1  ") {
        auto [x, y] = point(line, column);
        zan_matrix_botao(matrix, '1', 1, x, y, status);
        zan_matrix_botao(matrix, '1', 0, x, y, status);
    }
    void key(int code) {
        zan_matrix_tecla(matrix, code, 1);
        zan_matrix_tecla(matrix, code, 0);
    }

    ZanElement *matrix = nullptr;
    ZanElement *beside = nullptr; // an element shown below the matrix when set
    ZanElement *dialog = nullptr;
    ZanMatrixData *data = nullptr;
};
