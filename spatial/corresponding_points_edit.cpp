/*
 * Applies the editing rules to a table the caller owns, keeping its count and current slot in
 * step. A pair is entered one side at a time into the current slot, and the side that completes it
 * moves both on. The row count of the window is passed in on each call, because the table itself
 * does not store it.
 */
#include "spatial/corresponding_points_edit.h"

#include <algorithm>

int lowerRowSliceShift(const LowerRowGeometry& g)
{
    const int m = std::max(g.dimX, g.dimY);
    // With dimX = dimY = 256, dimZ = 200 and a shown target of 180 slices, d1 is 28, d2 is 38 and
    // the shift is -10.
    const int d1 = g.dimZ < m ? (m - g.dimZ) / 2 : 0;
    const int d2 = g.showTargetVMR && g.alignmentMode && g.secondarySlices < m ? (m - g.secondarySlices) / 2 : 0;
    return d1 - d2;
}

bool setCorrespondingPoint(CorrespondingPointsTable& t, PointSide side, int x, int y, int z, int tableRows)
{
    const int i = std::clamp(t.currentCorrespondingPoint, 0, CorrespondingPointsTable::kCapacity - 1);
    const int c = t.nrOfCorrespondingPoints;
    const auto k = size_t(i);
    if (side == PointSide::Source) {
        t.sourceX[k] = float(x);
        t.sourceY[k] = float(y);
        t.sourceZ[k] = float(z);
    } else {
        t.targetX[k] = float(x);
        t.targetY[k] = float(y);
        t.targetZ[k] = float(z);
    }
    if (i != c || t.sourceX[k] < 0.0f || t.targetX[k] < 0.0f)
        return false;
    // The last slot stays free to enter into: the count stops at 19.
    t.nrOfCorrespondingPoints = std::min(c + 1, CorrespondingPointsTable::kCapacity - 1);
    // With 3 rows and the count going from 2 to 3, the current slot stays at 2 until afterRowAdded
    // moves it to 3.
    t.currentCorrespondingPoint = std::min(tableRows - 1, t.nrOfCorrespondingPoints);
    return true;
}

int currentPointMaximum(const CorrespondingPointsTable& t, int tableRows)
{
    return std::min(tableRows, t.nrOfCorrespondingPoints + 1);
}

void afterRowAdded(CorrespondingPointsTable& t, int tableRows)
{
    t.currentCorrespondingPoint =
        std::min({tableRows - 1, t.nrOfCorrespondingPoints, CorrespondingPointsTable::kCapacity - 1});
}

void clearCorrespondingPoints(CorrespondingPointsTable& t)
{
    t.nrOfCorrespondingPoints = 0;
    t.currentCorrespondingPoint = 0;
    t.sourceX.fill(-1.0f);
    t.targetX.fill(-1.0f);
}

int completePointPairs(const CorrespondingPointsTable& t)
{
    return std::clamp(t.nrOfCorrespondingPoints, 0, CorrespondingPointsTable::kCapacity);
}
