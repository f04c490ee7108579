#pragma once
// Rigid registration of index-aligned point pairs (source i belongs to
// target i, no closest-point search), the head's digitized fiducials onto
// the mesh's and the coil model's fiducials onto the digitized coil points.
// A pure function: the caller stores the matrix and appends the log lines.
//
//   PointRegistration r = coregisterPoints(source, target, 1, true, false);
//   if (r.status == PointRegistration::Status::Fitted) headToMeshMatrix = r.matrix;
//   for (const QString& line : r.log) appendLogLine(line);

#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/3dmath/c3d_vector.h"

#include <QString>
#include <QStringList>

#include <vector>

struct PointRegistration {
    enum class Status { Fitted, TooFewPoints, Degenerate, Failed };
    Status status = Status::Failed;
    C3dMatrix matrix;     // source -> target, identity unless fitted
    QStringList log;
    QString message;      // why it did not fit
};

// `iterations` rounds, each refitting the moved sources to the targets.
// Fewer than 3 pairs, or a set whose points coincide or lie on one line
// (its rotation is not defined), fit nothing.
PointRegistration coregisterPoints(const std::vector<C3dVector>& source, const std::vector<C3dVector>& target,
                                   int iterations, bool logMatrix, bool logPoints);

// Whether the points span no plane: all on one line or on one spot.
bool pointsDegenerate(const std::vector<C3dVector>& points);
