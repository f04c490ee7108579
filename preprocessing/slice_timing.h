#pragma once
// Slice scan time correction: the acquisition position of each slice for the
// scanning orders, and the resampling of a slice's time courses back to the
// time of the first acquired slice (linear, cubic spline or windowed sinc).
//
//   SliceScanOrder order{false, true, false};               // ascending, interleaved
//   const int k = sliceAcquisitionPosition(s, S, order);    // 0-based position in time
//   const float t = sliceTimeShift(k, InterSliceTime, TR);
//   correctSliceTiming(images, V, R * C, t, SliceTimingInterpolation::CubicSpline, &pool);

#include <array>
#include <cstdint>
#include <vector>

class WorkerPool;

struct SliceScanOrder
{
    bool descending = false;   // sscDescending (ascending otherwise)
    bool interleaved = false;  // sscInterleaved: odd counts first
    bool interleaved2 = false; // sscInterleaved2: even counts first (wins over interleaved)
};

enum class SliceTimingInterpolation
{
    Linear,
    CubicSpline,
    Sinc
};

// 0-based acquisition position of slice `slice` (from 0) among nrOfSlices.
int sliceAcquisitionPosition(int slice, int nrOfSlices, const SliceScanOrder& order);
// Positions of every slice; each of 0 .. nrOfSlices - 1 occurs once.
std::vector<int> sliceAcquisitionPositions(int nrOfSlices, const SliceScanOrder& order);
// Time shift in units of TR: position * interSliceTime / tr (single precision).
float sliceTimeShift(int position, float interSliceTime, float tr);
// The six normalised windowed-sinc weights for offsets -3 .. 2.
std::array<float, 6> sliceTimingSincWeights(float shift);

// Resamples every pixel's time course of one slice in place. images holds
// `volumes` images of `pixels` samples, volume after volume. Volume 0 is kept;
// results are clamped to 0 .. 32767 and rounded half up. pool may be null.
void correctSliceTiming(std::int16_t* images, int volumes, std::int64_t pixels, float shift,
                        SliceTimingInterpolation method, WorkerPool* pool);
