// Input masks of matrix cells, on the text masks' checks with the cell's names.
#include "zan/controls/zan_matrix_mask.h"

#include "zan/controls/zan_mask_ctl.h"
#include "zan/controls/zan_ctl_class.h"
#include "zan/zan_attr.h"

#include <string>

namespace {

using ZanMatrixAction = int (*)(ZanElement *, int, int, int, int, const char *);

// The matrix attribute that receives the mask's key callback in place of the application's action,
// passed to every install below.
const char matrix_action_attribute[] = "ZAN_MATRIX_APP_ACTION";
// The name under which the cell callback is registered; the installs refer to it by this string,
// so zan_matrix_mask_open must run before any cell mask is set.
const char matrix_callback[] = "zanmaskMATACTION";

std::string cell_suffix(int line, int column) {
    return std::to_string(line) + ":" + std::to_string(column);
}

// The cell's text: the matrix's attribute named by its numbers.
const char *cell_value(ZanElement *matrix, int line, int column) {
    // The cell's text is the matrix attribute named by the bare suffix ("2:3"), and it may be
    // null.
    return zan_attr_get(matrix, cell_suffix(line, column).c_str());
}

// The matrix calls it as its application's ACTION, editing telling whether the cell's text
// before the key is the editor's.
int matrix_mask_action(ZanElement *matrix, int key, int line, int column, int editing,
                       const char *new_text) {
    // The mask run gets the key and the proposed text. The lambda calls the previously installed
    // action with the matrix's own arguments, replacing only the text with the one the mask
    // supplies.
    return zan_mask_key_run(matrix, cell_suffix(line, column).c_str(), key, new_text, editing,
                            [&](ZanCallback previous, const char *text) {
                                return zan_function_cast<ZanMatrixAction>(previous)(
                                    matrix, key, line, column, editing, text);
                            });
}

const char *typed_value(ZanElement *matrix, int line, int column) {
    // Reads the typed value from the cell's own text, not from an editor's.
    return zan_mask_typed_value(matrix, cell_suffix(line, column).c_str(),
                                cell_value(matrix, line, column));
}

} // namespace

void zan_matrix_mask_open() {
    zan_function_set(matrix_callback, zan_ctl_callback<matrix_mask_action>());
}

int zan_mask_cell_set(ZanElement *matrix, const char *pattern, int autofill, int caseless,
                      int line, int column) {
    // The same three installs as for text masks, differing only in the per-cell suffix and the
    // matrix's action attribute and callback name.
    return zan_mask_install(matrix, cell_suffix(line, column).c_str(), pattern, autofill, caseless,
                            matrix_action_attribute, matrix_callback);
}

int zan_mask_int_cell_set(ZanElement *matrix, int autofill, int minimum, int maximum, int line,
                          int column) {
    return zan_mask_int_install(matrix, cell_suffix(line, column).c_str(), autofill, minimum,
                                maximum, matrix_action_attribute, matrix_callback);
}

int zan_mask_float_cell_set(ZanElement *matrix, int autofill, float minimum, float maximum,
                            int line, int column) {
    return zan_mask_float_install(matrix, cell_suffix(line, column).c_str(), autofill, minimum,
                                  maximum, matrix_action_attribute, matrix_callback);
}

int zan_mask_cell_check(ZanElement *matrix, int line, int column) {
    return zan_mask_value_check(matrix, cell_suffix(line, column).c_str(),
                                cell_value(matrix, line, column));
}

int zan_mask_cell_value_get(ZanElement *matrix, const char **value, int line, int column) {
    *value = cell_value(matrix, line, column);
    return zan_mask_cell_check(matrix, line, column);
}

int zan_mask_cell_double_get(ZanElement *matrix, double *number, int line, int column) {
    const char *value = typed_value(matrix, line, column);
    *number = value ? zan_mask_double_read(value) : 0;
    return value ? 1 : 0;
}

int zan_mask_cell_float_get(ZanElement *matrix, float *number, int line, int column) {
    const char *value = typed_value(matrix, line, column);
    *number = value ? (float)zan_mask_double_read(value) : 0;
    return value ? 1 : 0;
}

int zan_mask_cell_int_get(ZanElement *matrix, int *number, int line, int column) {
    const char *value = typed_value(matrix, line, column);
    *number = value ? zan_mask_int_read(value) : 0;
    return value ? 1 : 0;
}
