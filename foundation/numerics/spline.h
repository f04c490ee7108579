#pragma once
// Cubic spline on 0-based tables x[0..n-1], y[0..n-1]: spline_rg computes the
// second derivatives (natural ends when an end derivative is above 9.9e29,
// clamped otherwise); splint_rg interpolates at a position given in index units
// (the table abscissas are taken to lie at 0, 1, ..., n - 1).
//
//   nr::spline_rg(x, y, n, 1e30f, 1e30f, y2);   // natural spline
//   float v; nr::splint_rg(x, y, y2, n, 2.5f, &v);

namespace nr {

// False (after a log line) when the work buffer cannot be had; y2 is then untouched.
bool spline_rg(const float x[], const float y[], int n, float yp1, float ypn, float y2[]);
// Writes 0 for positions at or below -1 or beyond n - 1 (klo = trunc(x) must be
// a table index); the last point uses the last interval.
void splint_rg(const float xa[], const float ya[], const float y2a[], int n, float x, float* y);

}  // namespace nr
