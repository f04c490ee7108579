#pragma once
// Intensity inhomogeneity (bias field) of the 16-bit anatomical volume,
// fitted at white-matter voxels (label 240 of the 8-bit volume) as a 3D
// Legendre polynomial of the log intensity, and removed by dividing by the
// field (multiplicative model, scaled to keep the mean white-matter value)
// or by subtracting it and adding 10000 (additive model).
//
//   BiasFieldResult fit;
//   QString why;
//   if (!fitBiasField16({vmr, v16, 256, 256, 170}, {3, true, false}, fit, why)) report(why);
//   v16.swap(fit.corrected);

#include "foundation/large_buffers.h"

#include <QString>

#include <cstdint>
#include <vector>

struct BiasFieldInput {
    const unsigned char* vmr = nullptr;   // white matter carries 240
    const std::uint16_t* v16 = nullptr;   // same grid
    int dimX = 0;
    int dimY = 0;
    int dimZ = 0;
};

struct BiasFieldParams {
    int order = 3;                  // total polynomial degree; below 2 taken as 1
    bool multiplicative = true;     // false: additive model
    bool makeFieldVolume = false;   // also the field scaled to 0..225 as a byte volume
};

struct BiasFieldResult {
    std::vector<float> coefficients;   // products P_p(u) P_q(v) P_r(w), p outermost, r innermost
    std::vector<float> errors;         // square roots of the covariance diagonal
    float meanWhiteMatter = 0.0f;      // mean 16-bit value of the samples
    GrowingVolume<std::uint16_t> corrected;
    std::vector<unsigned char> fieldVolume;   // empty unless asked for
};

inline constexpr unsigned char kWhiteMatterLabel = 240;

// Number of basis functions of a total degree (4, 10, 20, 35 for 1..4).
int biasFieldBasisCount(int order);

// Samples: every second voxel in x and y, and in z too from 128 slices on;
// coordinates u = (x - dimX/2) / (dimX/2) and alike. False with `why` (and
// `out` untouched) when no white-matter sample has a value above 0, the
// sizes are not valid, the fit fails or memory runs out.
[[nodiscard]] bool fitBiasField16(const BiasFieldInput& in, const BiasFieldParams& params, BiasFieldResult& out,
                                  QString& why);
