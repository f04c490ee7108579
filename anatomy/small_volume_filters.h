#pragma once
// Small filters over whole byte volumes handed in with their sizes.
//
//   smoothGaussianVolume(volume, 2, dimX, dimY, dimZ, threads);   // FWHM of 2 voxels, result in 10..225

// Separable Gaussian of `fwhm` voxels (kernel of gradient_edges.h) along x, y
// and z; a position beyond the volume counts with the centre voxel. Each pass
// stores bytes truncated and clamped to 10..225. False when the work copy
// cannot be had (after "ERROR: Insufficient memory!"); the volume is then unchanged.
// The result is the same for every thread count.
bool smoothGaussianVolume(unsigned char* volume, int fwhm, int dimX, int dimY, int dimZ, int threads = 1);
