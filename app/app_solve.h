// Linear solvers of the calibration: Gaussian elimination with scaled partial pivoting, and
// least squares through the normal equations.
#pragma once

constexpr int APP_GAUSS_COLUMNS = 137; // the row length of a system, so at most 137 unknowns
constexpr int APP_LSQ_COLUMNS = 5;     // coefficients per equation row, so at most 5 unknowns

// Solves M u = b in place for n unknowns: b becomes u, M is destroyed. 0 on success; -1 when
// a row has nothing left (all below 1e-10) or the last pivot is 1e-10 or less; 1 when a column
// has no pivot of at least 1e-10. A size outside 1 to 137 gives -1.
int app_gauss_solve(int n, double (*m)[APP_GAUSS_COLUMNS], double *b);

// Least squares for k unknowns from m equations (rows of A, first k coefficients used, right
// sides b): 1 with the solution in b[0 .. k-1], 0 when the normal equations cannot be solved
// or k is not 1 to 5.
int app_lsq_solve(int m, int k, const double (*a)[APP_LSQ_COLUMNS], double *b);
