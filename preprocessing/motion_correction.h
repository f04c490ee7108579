#pragma once
// Rigid-body motion estimation and reslicing of functional volumes. The six
// parameters are three translations in mm (columns, rows, slices) and three
// rotations in degrees about x, y and z; a destination voxel at centred
// position p (mm) samples the source at R p - t. The fit is the
// Levenberg-Marquardt step routine of the numerics (nr::mrqmin_stc) over the
// sampled voxels whose target and resliced values exceed a threshold; its
// model derivatives are intensity differences of the resliced volume.
//
//   MotionGeometry g{64, 64, 30, 3.5f, 3.5f, 4.0f};
//   MotionFitOptions o;                         // trilinear, threshold 100, all voxels
//   MotionFitResult r;
//   if (!fitRigidMotion(source, target, g, o, {}, r, {}, &pool)) ...   // r.parameters
//   resliceVolume(source, out, g, r.parameters, MotionInterpolation::Sinc, &pool);

#include "foundation/numerics/levenberg_marquardt.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class WorkerPool;

using MotionParameters = std::array<float, 6>; // tx, ty, tz (mm), rx, ry, rz (degrees)

struct MotionGeometry
{
    int nx = 0;          // ResolutionX, columns
    int ny = 0;          // ResolutionY, rows
    int nz = 0;          // NrOfSlices
    float voxelX = 1.0f; // InplaneResolutionX, mm
    float voxelY = 1.0f; // InplaneResolutionY, mm
    float voxelZ = 1.0f; // slice distance, mm
    std::int64_t voxels() const { return std::int64_t(nx) * ny * nz; }
};

enum class MotionInterpolation
{
    Trilinear,
    Sinc
};

// Resamples source into destination (both nvox samples) through the rigid
// transformation. The sinc neighbourhood is enumerateSincNeighborhood(3) of
// spatial/resampling_kernels.h (63 offsets). Trilinear results are truncated, with the nearest sample
// where the 2 x 2 x 2 cell does not fit and 0 outside; sinc results (63
// neighbours, Hann-windowed, not normalised) are clamped to 0 .. 32767 and
// truncated. pool may be null.
void resliceVolume(const std::int16_t* source, std::int16_t* destination, const MotionGeometry& geometry,
                   const MotionParameters& parameters, MotionInterpolation interpolation, WorkerPool* pool);

struct MotionFitOptions
{
    MotionInterpolation estimation = MotionInterpolation::Trilinear;
    int intensityThreshold = 100; // a voxel takes part when target and resliced source exceed it
    int stepX = 1;                // sampling steps of the fit
    int stepY = 1;
    int stepZ = 1;
    int maxIterations = 100; // at most maxIterations + 1 steps
    bool force2D = false;    // tz, rx and ry held at 0
};

// What one fit step leaves, for the extended log.
struct MotionFitStep
{
    int iteration = 0;  // from 0
    double error = 0.0; // chi-square per fitted voxel
    double lambda = 0.0;
    int fitVoxels = 0; // voxels in the chi-square sum
    MotionParameters meanGradients{};
    MotionParameters parameters{};
};

struct MotionFitResult
{
    MotionParameters parameters{};
    int steps = 0;           // fit steps made
    bool terminated = false; // the step routine set nr::g_Terminate (no usable curvature)
    bool singular = false;   // a step met a singular curvature matrix: the estimate so far stands
};

// The engine behind the fit: reslices with trial parameters and fills the six
// derivative volumes and their means. Public for the document's operation of
// the same name and for tests.
using MotionDerivativeVolumes = std::array<std::vector<float>, 6>;

class MotionFitEngine : public nr::MotionFitDocument
{
public:
    // derivatives: buffers to reuse (resized to the volume as needed).
    MotionFitEngine(const MotionGeometry& geometry, const MotionFitOptions& options, WorkerPool* pool,
                    MotionDerivativeVolumes derivatives = {});

    void resliceSTCVolAndGradientsLevMrq(short* target, short* source, short* destination, float tx, float ty, float tz,
                                         float rx, float ry, float rz) override;
    int intensityThreshold() const override { return m_options.intensityThreshold; }
    void setFitVoxelCount(int count) override { m_fitVoxels = count; }
    const float* derivativeVolume(int k) const override { return m_derivatives[size_t(k)].data(); }
    nr::MotionFitGrid sliceGrid() const override;
    nr::MotionFitBox timeCourseBox() const override { return {}; }

    int fitVoxelCount() const { return m_fitVoxels; }
    const MotionParameters& meanGradients() const { return m_meanGradients; }
    MotionDerivativeVolumes& derivatives() { return m_derivatives; }

private:
    MotionGeometry m_geometry;
    MotionFitOptions m_options;
    WorkerPool* m_pool;
    MotionDerivativeVolumes m_derivatives;
    MotionParameters m_meanGradients{};
    int m_fitVoxels = 0;
};

// The buffers of a fit, kept by a caller that fits one volume after another
// on the same thread (no page faults of fresh buffers per volume).
struct MotionFitWorkspace
{
    MotionDerivativeVolumes derivatives;
    std::vector<std::int16_t> work;
};

// Fits the parameters that move source onto target, starting from start.
// onStep (may be empty) sees every step; stop (may be empty) is asked before
// each step and ends the fit (false is returned) when it answers true. False
// also when the step routine fails or sets nr::g_Terminate (then
// result.terminated). A singular curvature matrix ends the fit with the
// estimate reached so far (result.singular; true is returned, nothing is
// reported). workspace (may be null) lends the buffers.
[[nodiscard]] bool fitRigidMotion(const std::int16_t* source, const std::int16_t* target,
                                  const MotionGeometry& geometry, const MotionFitOptions& options,
                                  const MotionParameters& start, MotionFitResult& result,
                                  const std::function<void(const MotionFitStep&)>& onStep, WorkerPool* pool,
                                  const std::function<bool()>& stop = {}, MotionFitWorkspace* workspace = nullptr);
