#pragma once
// The spherical grid: 180 rows of polar angle (whole degrees from +z, 0 to
// 179; row 179 also serves 180) by 360 columns of azimuth (from +x towards
// +y, wrapping) of 32-bit floats, row by row. One set of helpers serves every
// sampling of such grids: bilinear (morphing and display) and nearest cell
// (display and masks).
//
//   const SphericalAngles a = sphericalAnglesOf(x, y, z, centre, radius);
//   const float v = sampleSphereGrid(grid.data(), a.theta, a.phi, GridSampling::Bilinear);

#include <array>
#include <vector>

inline constexpr int kSphereGridRows = 180;
inline constexpr int kSphereGridColumns = 360;
inline constexpr int kSphereGridCells = kSphereGridRows * kSphereGridColumns;  // 64800

using SphereGrid = std::vector<float>;  // kSphereGridCells values

struct SphericalAngles
{
    float theta = 0;  // degrees, 0 .. 180
    float phi = 0;    // degrees, 0 .. 360
};

enum class GridSampling { Bilinear, Nearest };

// The angles of a point on a sphere about `centre` of `radius`
// (theta from the clamped cosine (z - cz) / radius, phi from atan2).
SphericalAngles sphericalAnglesOf(float x, float y, float z, const std::array<float, 3>& centre, float radius);

// The grid cell (row * 360 + column) nearest to the angles: rounded, the row
// at most 179, the column wrapped.
int nearestSphereGridCell(float theta, float phi);

// The grid's value at the angles.
float sampleSphereGrid(const float* grid, float theta, float phi, GridSampling sampling);

// The position of grid point (row, column) on the sphere.
std::array<float, 3> sphereGridPoint(int row, int column, const std::array<float, 3>& centre, float radius);
