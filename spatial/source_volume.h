#pragma once

// A functional run's first volume, or its linked AMR slices, sampled on the
// grid of the anatomical volume as a byte "source" volume for coregistration:
// the mapping from anatomical voxels into the source, trilinear samples on
// worker threads, and the two byte mappings (functional with an intensity
// window, AMR with optional inversion).
//
//   const C3dMatrix m = sourceVolumeMatrix(doc, true, 1 / 3.5f, 1 / 3.5f, 1 / 4.0f);
//   std::vector<float> s;
//   sampleSourceOnGrid(VolumeView<std::int16_t>{run, 64, 64, 30}, m, {256, 256, 256}, threads, s);
//   functionalSourceBytes(s, 100, 100, 2.0f, true, bytes);

#include "spatial/resampling_kernels.h"
#include "spatial/transformation_state.h"

#include <array>
#include <cstdint>
#include <vector>

// Centred anatomical position -> centred source position: [F] M [F] extra,
// F mirroring the slice axis (the first for cm 3 or 23, the second for 13 or
// 23); M = S(f) IA^-1 with the current matrix, else the parameters' S(s/256)
// R(-r) T(-t).
[[nodiscard]] C3dMatrix sourceVolumeMatrix(const TransformationState& t, bool useCurrentMatrix, float fx, float fy,
                                           float fz);

// One value per grid voxel (first axis fastest): the trilinear sample at
// m (v - (dim - 1)/2) + (source dim - 1)/2, or NaN where the eight
// neighbours do not all lie inside the source (its last planes excluded).
template <typename T>
void sampleSourceOnGrid(const VolumeView<T>& source, const C3dMatrix& m, const std::array<int, 3>& dims, int threads,
                        std::vector<float>& out);

// The functional source: samples below `threshold` (or none) give 0, the
// others their integer part; samples of at least `black` set the window
// mean +- stdDevScale SD (an empty window falls back to the samples'
// min..max, and with no spread at all every voxel gets 10). Bytes 10..225,
// inverted above the window's bottom when `invert`.
void functionalSourceBytes(const std::vector<float>& samples, int threshold, int black, float stdDevScale,
                           bool invert, std::vector<unsigned char>& out);

// The AMR source: with `invert` samples below 21 become 0 and others 225 -
// s; rounded half up, limited to 0..225; no sample 0.
void amrSourceBytes(const std::vector<float>& samples, bool invert, std::vector<unsigned char>& out);
