// gxequation.h -- inverses and linear solvers on plain double arrays: N x N
// matrices row by row with indices from 0, vectors of N doubles.
#ifndef GXEQUATION_H
#define GXEQUATION_H

#include "gxgeometry.h"

// out = in^-1 by Gauss-Jordan elimination with partial pivoting (the
// uppermost row wins among equal magnitudes); out may be in. GXERR as soon as
// a pivot's magnitude is below GxTolerance or not a number: a separate out
// then holds partial values, while in used as out is left unchanged. N is 3
// or 4.
template <int N>
GXRESULT GxInvertMatrixNxN(double *out, const double *in);
GXRESULT GxInvertMatrix3x3(double *out, const double *in);
GXRESULT GxInvertMatrix4x4(double *out, const double *in);

// Solves m out = v without forming the inverse; out may be v but must not
// overlap m. GXERR on a pivot below GxTolerance or not a number, out then
// holding partial values. N is 3 or 4.
template <int N>
GXRESULT GxMulInverseNxN(double *out, const double *m, const double *v);
GXRESULT GxMulInverse3x3(double *out, const double *m, const double *v);
GXRESULT GxMulInverse4x4(double *out, const double *m, const double *v);

// out = in^-1 for a 2 x 2 matrix, the rows exchanged first when the lower
// left element is larger in magnitude; out may be in. GXERR as soon as a
// pivot's magnitude is below GxTolerance or not a number (in used as out
// stays unchanged).
GXRESULT GxInvertMatrix2x2(double *out, const double *in);

// Solves a x + b y + c = 0 and d x + e y + f = 0; x and y untouched on GXERR.
GXRESULT GxSolveTwoLinearEquation(double *x, double *y, const double &a, const double &b, const double &c,
                                  const double &d, const double &e, const double &f);

// Solves ai x + bi y + ci z + di = 0 for i = 1, 2, 3; x, y and z untouched on
// GXERR.
GXRESULT GxSolveThreeLinearEquation(double *x, double *y, double *z, const double &a1, const double &b1,
                                    const double &c1, const double &d1, const double &a2, const double &b2,
                                    const double &c2, const double &d2, const double &a3, const double &b3,
                                    const double &c3, const double &d3);

#endif
