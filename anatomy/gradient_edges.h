#pragma once
// Edge images of byte volumes (x fastest, then y, then z): Gaussian-derivative
// gradients along x, y and z over a box, their magnitude scaled to 0..225 and
// thinned by non-maximum suppression along the gradient direction.
//
//   EdgeGrid grid{dimX, dimY, dimZ};
//   const EdgeBox box = clampEdgeBox({1, dimX - 2, 1, dimY - 2, 1, dimZ - 2}, grid);
//   GradientComponents g;
//   computeGaussianGradients(volume, grid, box, 3, g);   // may throw std::bad_alloc
//   writeGradientMagnitude(g, grid, box, volume);
//   suppressNonMaxima(volume, grid, box, g, nullptr);

#include <array>
#include <cstdint>
#include <vector>

struct EdgeGrid {
    int dimX = 0;
    int dimY = 0;
    int dimZ = 0;
    std::int64_t voxels() const { return std::int64_t(dimX) * dimY * dimZ; }
};

// Inclusive bounds; a lower bound above its upper bound is an empty box.
struct EdgeBox {
    int x0 = 0, x1 = -1;
    int y0 = 0, y1 = -1;
    int z0 = 0, z1 = -1;
    bool isEmpty() const { return x0 > x1 || y0 > y1 || z0 > z1; }
    bool operator==(const EdgeBox&) const = default;
};

// Lower bounds of 0 or less become 0, upper bounds beyond the grid its last index.
EdgeBox clampEdgeBox(EdgeBox box, const EdgeGrid& grid);

// Kernel radius from a FWHM in voxels: FWHM * 0.5 * 1.8 rounded half up (3 -> 3, 2 -> 2, 1 -> 1).
int gaussianKernelRadius(int fwhm);
// FWHM / sqrt(8 ln 2).
float gaussianSigma(int fwhm);
// 2r + 1 taps over x = -r..r: exp(-x^2 / 2 sigma^2) normalised to sum 1 (all 0
// when the sum is not positive), and -x exp(-x^2 / 2 sigma^2) unnormalised.
std::vector<float> gaussianSmoothingKernel(int radius, float sigma);
std::vector<float> gaussianDerivativeKernel(int radius, float sigma);

// Components 0, 1, 2 = x, y, z; each holds grid.voxels() values, 0 outside the box.
using GradientComponents = std::array<std::vector<float>, 3>;

// Each component is the derivative kernel along its own axis followed by the
// smoothing kernel along the other two (x: x, y, z; y: y, x, z; z: z, y, x).
// Along a pass, a neighbour outside the box counts with the centre's value.
// Throws std::bad_alloc when the arrays cannot be had.
void computeGaussianGradients(const unsigned char* volume, const EdgeGrid& grid, const EdgeBox& box, int fwhm,
                              GradientComponents& gradients);

// Box voxels of volume become the gradient magnitude scaled so that the
// largest in the box is 225 (rounded half up, within 0..225); all 0 when the
// box has no gradient. Voxels outside the box keep their values.
void writeGradientMagnitude(const GradientComponents& gradients, const EdgeGrid& grid, const EdgeBox& box,
                            unsigned char* volume);

// Box voxels with a non-zero mask value become 0 (mask may be null); then each
// box voxel above 1 whose trilinear neighbour one step along or against the
// gradient (dominant component +-1) is larger becomes 0. Neighbours are read
// from a copy taken before any change; a cell outside the grid reads 0.
// Throws std::bad_alloc when the copy cannot be had.
void suppressNonMaxima(unsigned char* volume, const EdgeGrid& grid, const EdgeBox& box,
                       const GradientComponents& gradients, const unsigned char* mask);

// The box of the voxels above threshold, kept off the outermost layer: every
// bound lies within 1 .. dim - 2, and an axis without such voxels spans 1 .. dim - 2.
EdgeBox enclosingBoundingBox(const unsigned char* volume, const EdgeGrid& grid, int threshold);

// One level of a Gaussian pyramid: the grid halved by integer division and
// the voxel (x, y, z) taken from (2x, 2y, 2z) of the (smoothed) volume.
// Throws std::bad_alloc when the level cannot be had.
std::vector<unsigned char> subsampledByTwo(const unsigned char* volume, const EdgeGrid& grid, EdgeGrid& halved);
