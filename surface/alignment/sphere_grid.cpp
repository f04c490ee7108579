/*
 * Converts between points on a sphere and a one-degree grid of values. A point is first turned
 * into angles in degrees, which then select a cell or blend four neighbours; rows stop at the last
 * one, while columns wrap round.
 */
#include "surface/alignment/sphere_grid.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kDegToRad = 0.0174532924f;
constexpr float kRadToDeg = 57.29578f;

int wrapColumn(int c)
{
    // The % of a negative number is negative in C++, hence the added turn: -1 becomes 359, and 360
    // becomes 0.
    return ((c % kSphereGridColumns) + kSphereGridColumns) % kSphereGridColumns;
}
}  // namespace

SphericalAngles sphericalAnglesOf(float x, float y, float z, const std::array<float, 3>& centre, float radius)
{
    // Rounding can push the ratio just past 1, where acos gives NaN. A zero radius yields theta 0.
    const float c = radius != 0 ? std::clamp((z - centre[2]) / radius, -1.0f, 1.0f) : 1.0f;
    double phi = std::atan2(double(y - centre[1]), double(x - centre[0]));
    if (phi < 0)
        phi += 6.28318530718;
    return {std::acos(c) * kRadToDeg, float(phi) * kRadToDeg};
}

int nearestSphereGridCell(float theta, float phi)
{
    // Theta 179.6 rounds to 180 and is held at row 179; phi 359.7 rounds to 360 and wraps to
    // column 0.
    const int row = std::clamp(int(std::floor(theta + 0.5f)), 0, kSphereGridRows - 1);
    const int column = wrapColumn(int(std::floor(phi + 0.5f)));
    return row * kSphereGridColumns + column;
}

float sampleSphereGrid(const float* grid, float theta, float phi, GridSampling sampling)
{
    if (sampling == GridSampling::Nearest)
        return grid[nearestSphereGridCell(theta, phi)];
    const float ft = std::floor(theta), fp = std::floor(phi);
    const int i0 = std::clamp(int(ft), 0, kSphereGridRows - 1);
    // In the last row both rows coincide, so theta no longer affects the blend.
    const int i1 = std::min(i0 + 1, kSphereGridRows - 1);
    const int j0 = wrapColumn(int(fp));
    const int j1 = (j0 + 1) % kSphereGridColumns;
    const float t = theta - ft, p = phi - fp;
    auto g = [grid](int i, int j) { return grid[i * kSphereGridColumns + j]; };
    // The weights add up to 1: t = 0.25 and p = 0.5 give 0.375, 0.125, 0.125 and 0.375.
    return (1 - t) * (1 - p) * g(i0, j0) + t * (1 - p) * g(i1, j0) + t * p * g(i1, j1) + (1 - t) * p * g(i0, j1);
}

std::array<float, 3> sphereGridPoint(int row, int column, const std::array<float, 3>& centre, float radius)
{
    const float theta = float(row) * kDegToRad, phi = float(column) * kDegToRad;
    // Row 0 puts every column on the same point, the +z pole.
    return {centre[0] + radius * std::sin(theta) * std::cos(phi), centre[1] + radius * std::sin(theta) * std::sin(phi),
            centre[2] + radius * std::cos(theta)};
}
