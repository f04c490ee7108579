#pragma once
// Searchlight statistic over a grid: at every cell the mean of the squared
// values inside a sphere of radius r (cells whose squared integer distance is
// not above r x r, cut by the grid); a sphere that reaches no neighbour keeps
// the cell's own value. Rows are independent, so any thread count gives the
// same map.
//
//   std::vector<float> out(in.size());
//   searchlightMeanOfSquares(in.data(), out.data(), nx, ny, nz, 2.0f, threads);

#include <vector>

void searchlightMeanOfSquares(const float* in, float* out, int nx, int ny, int nz, float radius, int threads);

// Number of cells of an interior sphere of the radius (33 for radius 2).
int searchlightSphereCells(float radius);
