#pragma once
// Pseudo-inverse of a symmetric n x n double matrix (a cross-product matrix),
// row-major: the double-precision twin of nr::getInverseMatrixUsingSVD, with
// its cut (singular values below 1e-6 of the largest become 0), its
// information box for a (close to) singular matrix and its log lines.
//
//   std::vector<double> inv;
//   const int regular = symmetricPseudoInverse(xtx, p, inv);   // 0: (close to) singular

#include <vector>

int symmetricPseudoInverse(const std::vector<double>& a, int n, std::vector<double>& inverse);
// The same cut without a message or log line: the number of eigenvalues
// dropped (0 regular); reciprocals gets the kept reciprocals (0 dropped).
int symmetricPseudoInverseQuiet(const std::vector<double>& a, int n, std::vector<double>& inverse,
                                std::vector<double>* reciprocals = nullptr);
