#pragma once
// The list of spatial transformations a volume went through, as the volume
// properties window shows it, and the plan of replaying them all in one
// resampling of the untransformed source volume.

#include "document/anatomical_header.h"
#include "foundation/3dmath/c3d_matrix.h"

#include <QString>

#include <functional>

// "%1 -> ..." for types 1 to 6, empty for others.
QString pastTransformationTypeText(int type);

// The values of entry `index` ("g", 6 digits; tab between values, a line per
// row as the type gives; type 6: the matrix, an empty line, the points).
QString pastTransformationValuesText(const AnatomicalHeader& header, int index);

struct TransformationReplay {
    bool ok = false;
    QString message;        // why not, for an information box
    C3dMatrix compound;     // M(oldest) x ... x M(newest) of the matrix entries
    bool talairach = false; // the newest entry is a Talairach transformation
    QString talairachText;  // its 24 values, blank-separated
    QString sourceFile;     // the volume the oldest entry was applied to
};

// Walks the entries from the newest to the oldest; `logMatrix` receives each
// single matrix and then the compound with their titles.
TransformationReplay planTransformationReplay(const AnatomicalHeader& header,
                                              const std::function<void(const C3dMatrix&, const QString&)>& logMatrix = {});
