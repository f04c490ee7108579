#pragma once

// The rigid fit of point pairs as the document runs it for ICP: iterations
// of alignSpecifiedPoints, the log and the transformation parameters and
// matrix it leaves. Callers with their own pairs (the header-based
// alignment) use it without touching the corresponding-points table.

#include "foundation/3dmath/c3d_vector.h"

#include <vector>

class CerebrixZnDoc;

void fitPointPairs(CerebrixZnDoc& doc, const std::vector<C3dVector>& source, const std::vector<C3dVector>& target,
                   int iterations, bool logMatrix, bool logPoints);
