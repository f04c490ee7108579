#pragma once

// The corresponding-points table: up to 20 pairs of voxel coordinates
// (x along DimX, y along DimY, z along the slices) marked in the slice view
// for the point-based coregistration. A source x of -1 marks an unset slot.

#include <array>

struct CorrespondingPointsTable {
    static constexpr int kCapacity = 20;
    std::array<float, kCapacity> sourceX, sourceY{}, sourceZ{};
    std::array<float, kCapacity> targetX, targetY{}, targetZ{};
    int nrOfCorrespondingPoints = 0;
    int currentCorrespondingPoint = 0;

    CorrespondingPointsTable()
    {
        sourceX.fill(-1.0f);
        targetX.fill(-1.0f);
    }
};
