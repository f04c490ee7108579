#pragma once
// The least-squares solver every fit uses: one factorisation of the design X
// itself (Householder QR in double of the columns scaled to unit length),
// made once per design and applied to each element's values. Its rank
// decision is the rank test's (design_rank.h): a full-rank design at any
// column scale is solved as it stands, and only a column the earlier ones
// determine is refused, by name; a design holding a value that is not a
// finite number is refused too.
//
//   LeastSquaresDesign ls;
//   if (!factorLeastSquares(X.data(), T, P, P, 1, ls)) refuse(ls.refusal(names));
//   b = ls.solve * y;                  // P x T, or b = ls.inverse * X'y
//   var(c'b) = mse * c' ls.inverse c;  // ls.residualDf = T - rank
//
// With dependentColumns = Drop the columns the rank test finds determined
// are left out instead (their rows and columns of solve and inverse are 0)
// and rank counts the ones kept.

#include "foundation/numerics/design_rank.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

struct LeastSquaresDesign {
    int rows = 0, columns = 0;
    int rank = 0;
    int residualDf = 0;                  // rows - rank
    std::vector<double> solve;           // columns x rows, row-major: b = solve y (the pseudo-inverse)
    std::vector<double> inverse;         // columns x columns: (X'X)^-1 in the columns' own scale
    std::vector<int> kept;               // the columns in the fit, ascending
    DependentColumn dependent;           // refused: the first column the ones before it determine
    int nonFiniteRow = -1, nonFiniteColumn = -1;   // refused: the first value that is not a finite number

    bool refused() const { return dependent.column >= 0 || nonFiniteColumn >= 0 || rank == 0; }
    // The message for a refused design, with the columns' names (see
    // linearCombinationMessage), without a prefix; empty when not refused.
    QString refusal(const QStringList& names) const;
};

struct LeastSquaresOptions {
    enum class Dependent { Refuse, Drop };
    Dependent dependentColumns = Dependent::Refuse;
    bool solveMatrix = true;             // fill `solve` (the inverse is always given)
};

// Factors X (value of row r, column c at X[r * rowStride + c * columnStride]).
// False when the design is refused (see out.refused()); out.rank 0 when it has
// no rows or no column with a value.
bool factorLeastSquares(const double* X, int rows, int columns, std::ptrdiff_t rowStride, std::ptrdiff_t columnStride,
                        LeastSquaresDesign& out, const LeastSquaresOptions& options = {});
bool factorLeastSquares(const float* X, int rows, int columns, std::ptrdiff_t rowStride, std::ptrdiff_t columnStride,
                        LeastSquaresDesign& out, const LeastSquaresOptions& options = {});

// b = solve y for one element (y: rows values).
void applyLeastSquares(const LeastSquaresDesign& ls, const float* y, double* b);
void applyLeastSquares(const LeastSquaresDesign& ls, const double* y, double* b);

// The inverse of a cross-product matrix when only it is at hand (a block of
// an inverse, n x n row-major): Cholesky in double of the matrix scaled to a
// unit diagonal, so the scale of a column does not matter. False (inverse 0)
// when it is not positive definite or holds a value that is not a finite number.
bool invertCrossProducts(const std::vector<double>& a, int n, std::vector<double>& inverse);

// c' (X'X)^-1 c.
double leastSquaresContrastVariance(const LeastSquaresDesign& ls, const double* c);

// "Predictor "A" holds a value that is not a finite number in row 12." (a
// column without a name is "Predictor k", 1-based).
QString nonFiniteDesignMessage(const QStringList& names, int column, int row);
