#pragma once
// Ordinary least-squares diffusion tensors: the log-linear model
// ln S_i = ln S0 - b_i g_i^T D g_i, one SVD of the n x 7 design shared by all
// voxels, Jacobi diagonalisation per voxel. Works on plain inputs, so DMR slice
// data and VDW data (either sample layout) go through the same code; z slabs
// run on a worker pool and give identical records for any thread count.
//
//   TensorFitInput in;  in.gradients = unit directions; in.bValues = b; in.samples = {data, n, 1};
//   TensorFitResult r;
//   if (fitTensorsOLS(in, r, why)) doc.tensorVolume = std::move(r.volume);

#include "diffusion/diffusion_state.h"
#include "diffusion/tensor_volume.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct VdwTransformation;

// 16-bit signals: volume v of voxel i is base[i * voxelStride + v * volumeStride].
struct DiffusionSamples {
    const std::int16_t* base = nullptr;
    qint64 voxelStride = 1;
    qint64 volumeStride = 1;
};

struct TensorFitInput {
    int dimX = 0, dimY = 0, dimZ = 0;
    double voxelSize[3] = {1, 1, 1};
    double gap[3] = {0, 0, 0};
    double origin[3] = {0, 0, 0};
    std::vector<GradientDirection> gradients;   // one per volume, in the frame of the result
    std::vector<float> bValues;                 // as many
    DiffusionSamples samples;
    const std::uint8_t* mask = nullptr;         // one byte per voxel (x fastest); 0 skips; null: none
    int intensityThreshold = -1;                // reference signal must be greater (16-bit signed)
    int referenceVolume = 0;
    bool vdwData = false;                       // only the log's title
    int threads = 1;
};

struct TensorFitResult {
    std::unique_ptr<TensorVolume> volume;
    QStringList log;   // the lines for the main window's log
};

// False with a reason for inconsistent input or memory that cannot be had.
[[nodiscard]] bool fitTensorsOLS(const TensorFitInput& in, TensorFitResult& out, QString& why);

// Scales every direction longer than 1e-7 to unit length, in place; one of
// unit length to float precision is kept as it is, so a second pass changes nothing.
void normalizeGradientDirections(std::vector<GradientDirection>& directions);

// True when the three interpretation codes (1..6) name each axis once.
bool interpretationCodesValid(int xCode, int yCode, int zCode);

// Directions of VDW data in the anatomical frame: each component placed by its
// code, then turned by A, the product of the type-1 matrices (the last one
// leftmost), which `matrix` receives. Codes must be valid.
std::vector<GradientDirection> gradientsInAnatomicalFrame(const std::vector<GradientDirection>& directions,
                                                          const std::array<int, 3>& codes,
                                                          const std::vector<VdwTransformation>& transformations,
                                                          class C3dMatrix& matrix);

// The box of VDW data on the anatomical grid: x the first (fastest) axis of the
// data, z the slowest, as the document holds it (its VTCXStart..VTCZEnd; the
// file names these axes Y, Z and X). The tensor grid, the diffusion maps, the
// DDT box and tracking all take it in this naming.
struct VDWBox {
    int resolution = 1;
    int xStart = 0, xEnd = 0, yStart = 0, yEnd = 0, zStart = 0, zEnd = 0;
    int dimX() const { return resolution > 0 ? (xEnd - xStart) / resolution : 0; }
    int dimY() const { return resolution > 0 ? (yEnd - yStart) / resolution : 0; }
    int dimZ() const { return resolution > 0 ? (zEnd - zStart) / resolution : 0; }
};
VDWBox vdwBoxOf(const struct LinkedTimeCourse& linked);
