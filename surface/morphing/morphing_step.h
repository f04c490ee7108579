#pragma once
// The rule that moves one vertex in one morphing iteration: surface finding
// in the linked volume, the sphere and alignment pulls, smoothing, edge length
// and the unfolding push. Positions are read from the mesh (unchanged during
// a pass, the snapshot) and new ones written to separate arrays, so any split
// of the vertices over threads gives the same positions.

#include "surface/morphing/distortion_terms.h"
#include "surface/scene/morphing_parameters.h"

#include <cstdint>
#include <vector>

// The 8-bit anatomical volume sampled by surface finding (x fastest).
struct MorphingVolume
{
    const std::uint8_t* data = nullptr;
    int dimX = 0, dimY = 0, dimZ = 0;
    double voxelSize[3] = {1, 1, 1};
    double offset[3] = {0, 0, 0};
};

// Read-only data of a run besides the mesh and the parameters.
struct MorphingInputs
{
    MorphingVolume volume;
    // Spherical target maps, 180 x 360 floats each (row = polar degree).
    std::vector<const float*> targetMaps;
    const std::uint8_t* alignmentMask = nullptr;  // 180 x 360, 0 excludes a direction
    // The mesh's surface maps, one value per vertex each.
    std::vector<const float*> meshMaps;
    int nrOfPaintColors = 256;
};

inline constexpr int kSphereMapRows = 180;
inline constexpr int kSphereMapColumns = 360;

// Forces and position of one iteration.
struct IterationForces
{
    double smoothing = 0, distortion = 0, surfaceFinding = 0, sphere = 0, alignment = 0;
    double push = 1;  // scale of the unfolding push
    int iteration = 0, iterations = 0;
};

// What a range of vertices adds to the iteration's results.
struct StepSums
{
    double maxMove = 0;
    double distortionSum = 0;
    int distortionCount = 0;
    double alignmentError = 0;
};

struct StepContext
{
    const SurfaceMesh& mesh;
    const MorphingParameters& p;
    const MorphingInputs& in;
    LengthTermContext terms;
    const float* alignmentValues = nullptr;  // the mesh map compared; null: no alignment
    const float* targetMap = nullptr;
};

// Moves the vertices [first, end): new positions into newX/newY/newZ (every
// vertex of the range gets one), sums into `sums`.
void morphVertices(const StepContext& c, const IterationForces& f, int first, int end, float* newX, float* newY,
                   float* newZ, StepSums& sums);

// Puts a point on the sphere of the parameters (its centre and radius); the
// centre itself stays where it is.
void projectOntoSphere(const MorphingParameters& p, float& x, float& y, float& z);

// Bilinear value of a spherical map at polar angle theta and azimuth phi (degrees).
float sampleSphereMap(const float* map, float theta, float phi);
