#pragma once

// The rules by which the corresponding-points window edits the table: where
// a set point goes, when a pair counts as complete, which slot becomes
// current, and the slice shift between the two rows of the alignment display.
//
//   const int shift = lowerRowSliceShift(geometry);
//   setCorrespondingPoint(table, PointSide::Target, x, y, z + shift, rows);

#include "spatial/corresponding_points.h"

enum class PointSide { Source, Target };

// What the slice shift of the lower row depends on.
struct LowerRowGeometry {
    int dimX = 256, dimY = 256, dimZ = 256;
    int secondarySlices = 0;            // slice count of the secondary volume
    bool showTargetVMR = false;
    bool alignmentMode = false;          // VMR-VMR or FMR-VMR alignment mode
};

// d1 - d2: d1 = (m - DimZ) / 2 when DimZ < m, d2 = (m - S) / 2 when the
// target is shown in an alignment mode and S < m, m = max(DimX, DimY).
// Setting a target point adds it to the cross's z; showing one subtracts it.
[[nodiscard]] int lowerRowSliceShift(const LowerRowGeometry& g);

// Stores the point (already truncated, target z already shifted) in the
// current slot. When that slot is the end of the list and both its points are
// set, the count grows (to at most 19) and the current slot becomes
// min(tableRows - 1, count). True when the count grew.
bool setCorrespondingPoint(CorrespondingPointsTable& t, PointSide side, int x, int y, int z, int tableRows);

// Upper end of the current-point spin box: min(rows, count + 1).
[[nodiscard]] int currentPointMaximum(const CorrespondingPointsTable& t, int tableRows);

// After "Add entry" (tableRows already the new number): current slot = min(rows - 1, count).
void afterRowAdded(CorrespondingPointsTable& t, int tableRows);

// Count and current slot 0; every source x and target x -1 (y and z stay).
void clearCorrespondingPoints(CorrespondingPointsTable& t);

// Rows the tables get after loading count pairs: count when 4 or more, else 3.
[[nodiscard]] inline int tableRowsForCount(int count) { return count >= 4 ? count : 3; }

// Number of complete pairs the table holds (the count, within the slots).
[[nodiscard]] int completePointPairs(const CorrespondingPointsTable& t);
