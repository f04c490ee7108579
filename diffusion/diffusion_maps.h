#pragma once
// Values of the diffusion maps of a tensor volume: mean diffusivity (the sum
// of the eigenvalues times 100), fractional anisotropy, and the three
// direction maps that colour a voxel by its principal eigenvector (map X the
// third component, Y the first, Z the second). Invalid voxels (lambda1 <= 0)
// are 0 in every map. Values run z outermost, x innermost.
//
//   const std::vector<float> md = diffusionMapValues(tv, DiffusionMap::MeanDiffusivity);

#include "diffusion/tensor_volume.h"

#include <array>
#include <vector>

enum class DiffusionMap { MeanDiffusivity, FractionalAnisotropy };

float meanDiffusivityValue(const DiagonalizedTensor& t);
float fractionalAnisotropyValue(const DiagonalizedTensor& t);

// Values of maps X, Y, Z. mode <= 1: the largest component alone; 2: the two
// largest; >= 3: all three. Of equal components the one met first is kept,
// so a tie never shows a smaller one in place of the largest.
std::array<float, 3> directionColorValues(const DiagonalizedTensor& t, int mode, bool weightWithFA);

std::vector<float> diffusionMapValues(const TensorVolume& volume, DiffusionMap map);

// Thresholds (lower, upper) of the maps.
struct MapThresholds {
    float lower = 0.0f;
    float upper = 0.0f;
};
MapThresholds diffusionMapThresholds(DiffusionMap map);
MapThresholds directionMapThresholds(int mode, bool weightWithFA);
