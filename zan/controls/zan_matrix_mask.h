// Input masks of matrix cells: the text masks (zan_mask_ctl.h) on one cell of a "matrix", whose
// attributes carry the cell's "%d:%d" after their names (the mask of cell 2:3 in "zanmaskMASK2:3").
// The matrix's application ACTION becomes the masks' key callback "zanmaskMATACTION"; the one
// it named before is still called after every accepted key. Lines and columns from 1.
#pragma once

struct ZanElement;

// Registers "zanmaskMATACTION" (done by zan_mask_open).
void zan_matrix_mask_open();

// Each gives 1, or 0 when the pattern does not compile (nothing is changed).
int zan_mask_cell_set(ZanElement *matrix, const char *pattern, int autofill, int caseless,
                      int line, int column);
int zan_mask_int_cell_set(ZanElement *matrix, int autofill, int minimum, int maximum, int line,
                          int column);
int zan_mask_float_cell_set(ZanElement *matrix, int autofill, float minimum, float maximum,
                            int line, int column);

// The cell's text against its mask, as zan_mask_check and the typed reads do for a text.
int zan_mask_cell_check(ZanElement *matrix, int line, int column);
int zan_mask_cell_value_get(ZanElement *matrix, const char **value, int line, int column);
int zan_mask_cell_double_get(ZanElement *matrix, double *number, int line, int column);
int zan_mask_cell_float_get(ZanElement *matrix, float *number, int line, int column);
int zan_mask_cell_int_get(ZanElement *matrix, int *number, int line, int column);
