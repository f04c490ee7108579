#pragma once
// The rank test of a design: the first column that the columns before it
// determine, found by Gram-Schmidt in double (each column orthogonalised
// twice), and the earlier columns that make it up. A column counts as
// determined when what is left of it after the earlier columns is below
// kDependentColumnTolerance of its length (the scale of the column does not
// matter; float designs round at 1e-7, and raw values near 10,000 with a
// spread of 3 beside the constant keep 3e-4); all-zero columns are passed
// over (callers remove them). Every fit that refuses a design of lower rank
// asks this one test.
//
//   const DependentColumn dep = firstDependentColumn(X.data(), T, P, P, 1);   // row after row
//   if (dep.column >= 0) refuse(linearCombinationMessage(names, dep));

#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

inline constexpr double kDependentColumnTolerance = 1e-5;

struct DependentColumn {
    int column = -1;                // -1: the columns are independent
    std::vector<int> combination;   // the earlier columns with a weight in it, ascending
};

// The value of row r, column c is X[r * rowStride + c * columnStride].
DependentColumn firstDependentColumn(const float* X, int rows, int columns, std::ptrdiff_t rowStride,
                                     std::ptrdiff_t columnStride);
DependentColumn firstDependentColumn(const double* X, int rows, int columns, std::ptrdiff_t rowStride,
                                     std::ptrdiff_t columnStride);

// "Predictor "AplusB" is a linear combination of "A", "B"." with the names of
// the columns (a column without a name is "Predictor k", 1-based).
QString linearCombinationMessage(const QStringList& names, const DependentColumn& dep);
