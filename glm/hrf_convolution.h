#pragma once
// Predictors from protocol conditions and their convolution with the
// two-gamma or the Boynton haemodynamic response, in volumes or in
// milliseconds (one sample per ms, evaluated at the volume times).
//
//   std::vector<float> k;
//   if (!hrfKernel(HRFModel::TwoGamma, 2000, false, params, 2.5f, 1.25f, k, why)) fail(why);
//   std::vector<float> out = convolveVolumes(values, k);

#include <QString>

#include <array>
#include <vector>

enum class HRFModel { TwoGamma, Boynton };

// Kernel at a step of stepMs (the TR for volumes, 1 for milliseconds),
// scaled to sum 1. False with the reason when it cannot be made
// (a step of 0 or less, a response that sums to 0).
[[nodiscard]] bool hrfKernel(HRFModel model, float stepMs, bool milliseconds, const std::array<float, 7>& twoGamma,
                             float hemoDelta, float hemoTau, std::vector<float>& kernel, QString& why);

// out[k] = sum over t <= k of values[t] x kernel[k - t].
std::vector<float> convolveVolumes(const std::vector<float>& values, const std::vector<float>& kernel);

// Boxcar of nrOfVolumes x trMs samples convolved at 1 ms and evaluated at the
// volume times: value v = sum over 1 <= j <= reach - 2 of kernel[j] x
// boxcar[v x trMs - j] (reach = kernel length - 1); volume 0 is 0.
std::vector<float> convolveMilliseconds(const std::vector<float>& boxcar, int trMs, int nrOfVolumes,
                                        const std::vector<float>& kernel);
