// The document's transformation model, its TRF and TAL files and the rigid
// fit of corresponding points. The work is done by the free functions of
// spatial/; these methods read and write the document and report.

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "spatial/document_point_fit.h"
#include "spatial/point_alignment.h"
#include "spatial/spatial_hooks.h"
#include "spatial/tal_file.h"
#include "spatial/transformation_model.h"
#include "spatial/trf_file.h"

#include <cmath>

namespace {

// Six significant digits in the shorter of fixed or exponent form: 0.5 prints as "0.5", 1234567 as
// "1.23457e+06".
QString general(float v)
{
    return QString::number(double(v), 'g', 6);
}

}  // namespace

// The axes argument is ignored. The matrix is computed from the parameters the document holds at
// the time of the call, so these must be set first; trfMatrix is overwritten.
void CerebrixZnDoc::setTRFMatrixFromTranslRotScaleParams(bool direct, int type, const QString& /*axes*/)
{
    trfMatrix = trfMatrixFromParameters(*this, direct, type);
}

void CerebrixZnDoc::setTranslRotScaleParamsFromMatrix(const C3dMatrix& matrix, bool inverse, const QString& axes)
{
    setParametersFromMatrix(*this, matrix, inverse, axes);
}

// The leading :: in the body selects the free function. Without it, lookup would stop at the
// member of the same name, which takes no document.
void CerebrixZnDoc::resetTransformation()
{
    ::resetTransformation(*this);
}

QString CerebrixZnDoc::convertAxesOfRotationFromInternalToSystemString(const QString& order)
{
    return rotationOrderVolumeToSystem(order);
}

QString CerebrixZnDoc::convertAxesOfRotationFromSystemToInternalString(const QString& order)
{
    return rotationOrderSystemToVolume(order);
}

// On failure the user sees the file name, while the detailed reason from writeTrfFile goes to the
// log. The last argument is ignored.
bool CerebrixZnDoc::saveTransformation(const QString& fileName, bool matrixFormat, bool)
{
    QString why;
    if (!writeTrfFile(fileName, *this, matrixFormat, why)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not save TRF file \"%1\" !").arg(fileName));
        appendLogLine(QStringLiteral("// ERROR: ") + why);
        return false;
    }
    return true;
}

bool CerebrixZnDoc::saveTransformationCheckFilename(const QString& fileName, bool nameIsFinal)
{
    // An empty name makes the dialog start in the current directory. With nameIsFinal set, the
    // dialog and the extension handling are both skipped and the name is used as given.
    QString name = fileName.isEmpty() ? getCurrentDir() : fileName;
    if (!nameIsFinal) {
        name = chooseSaveFileName(nullptr, QStringLiteral("Save TRF File"), name,
                                  QStringLiteral("3D transformation files (*.trf)"));
        if (name.isEmpty())
            return false;
        // The extension is appended, not exchanged: "run1" becomes "run1.trf" and "run1.txt"
        // becomes "run1.txt.trf".
        if (getExtension(name) != QLatin1String("trf"))
            name += QStringLiteral(".trf");
    }
    // The type must be in place before the save, because the writer is handed the document itself.
    // It stays set even if the write then fails, but a cancelled dialog returns before this point.
    transformationType = fmrVmrAlignmentMode ? 1 : 2;
    return saveTransformation(name, true, false);
}

bool CerebrixZnDoc::loadTransformation(const QString& fileName, bool updateVolumeTools, bool)
{
    // The file is read into a local record and applied after the whole read has succeeded, so a
    // failed load leaves the document's transformation as it was.
    TrfFileRecord rec;
    QString why;
    bool oldVersion = false, cannotOpen = false;
    if (!readTrfFile(fileName, rec, why, &oldVersion, &cannotOpen)) {
        // An old file version is told as information, other read errors as a warning. A file that
        // cannot be opened gives no message at all, so callers that need one must check
        // beforehand, as loadTrfChecked does.
        if (oldVersion)
            showInfoMessageBox(why);
        else if (!cannotOpen)
            showWarningMessageBox(why);
        return false;
    }
    applyTrfFileRecord(*this, rec);
    // The hook may be unset, hence the test before the call. Callers that load a file for a
    // passing computation give false, so the volume tools don't take over its values.
    if (updateVolumeTools && g_SpatialHooks.volumeToolsTakeLoadedTransformation)
        g_SpatialHooks.volumeToolsTakeLoadedTransformation(this);
    return true;
}

bool CerebrixZnDoc::saveTalairachLandmarks(const QString& fileName)
{
    QString why;
    // FileName is the document's member and fileName the argument for the target; the two differ
    // in case alone, so take care not to swap them.
    if (!writeTalFile(fileName, *this, FileName, why)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open TAL file \"%1\" !").arg(fileName));
        appendLogLine(QStringLiteral("// ERROR: ") + why);
        return false;
    }
    return true;
}

bool CerebrixZnDoc::loadTalairachLandmarks(const QString& fileName)
{
    TalairachLandmarks marks;
    QString why;
    if (!readTalFile(fileName, marks, why)) {
        showWarningMessageBox(why);
        return false;
    }
    // The landmarks are replaced as a whole after a successful read; a failed one returns above
    // and keeps the old set.
    landmarks() = marks;
    return true;
}

bool CerebrixZnDoc::alignSpecifiedPoints(int nrOfPairs)
{
    // A negative count means the number of pairs in the document's table. Zero is taken literally
    // and fails the check below.
    const int n = nrOfPairs >= 0 ? nrOfPairs : CorrespondingPoints.nrOfCorrespondingPoints;
    // n < 1 is tested first, so the conversions to size_t never see a negative value. Both point
    // vectors must hold at least n entries, since the fit gets bare pointers.
    if (n < 1 || size_t(n) > alignSourcePoints.size() || size_t(n) > alignTargetPoints.size())
        return false;
    RigidFit fit;
    if (!fitRigidPoints(alignSourcePoints.data(), alignTargetPoints.data(), n, fit))
        return false;
    appendLogLine(QStringLiteral("// Estimated quaternion (internal): "));
    appendLogLine(QStringLiteral("// q0=%1 q1=%2 q2=%3 q3=%4")
                      .arg(general(fit.quaternion[0]), general(fit.quaternion[1]), general(fit.quaternion[2]),
                           general(fit.quaternion[3])));
    // Written after a successful fit, so after a false return the matrix still holds the previous
    // result.
    alignPointsMatrix = fit.matrix;
    return true;
}

void CerebrixZnDoc::ICP(int iterations, float, bool logMatrix, bool logPoints)
{
    const CorrespondingPointsTable& t = CorrespondingPoints;
    // The stored count is capped at the table's capacity, so the loop below can't index past the
    // coordinate arrays. The unnamed float argument has no effect.
    const int n = std::min(t.nrOfCorrespondingPoints, CorrespondingPointsTable::kCapacity);
    if (n < 3) {
        showInfoMessageBox(QStringLiteral("INFO: A minimum of 3 points is required for alignment of points"));
        return;
    }
    // Centred on the volume middle; target z on the secondary volume's slices when there is one.
    const auto centred = [](float c, int d) { return c + float(d - 1) * -0.5f; };
    const int targetDimZ = SecondaryDimZ != 0 ? SecondaryDimZ : DimZ;
    const size_t count = static_cast<size_t>(n);
    std::vector<C3dVector> start(count), target(count);
    for (int i = 0; i < n; ++i) {
        const size_t k = size_t(i);
        // The offset is half of (dimension - 1): with a dimension of 256, coordinate 0 becomes
        // -127.5 and 255 becomes 127.5, so the origin lies midway between the first and last
        // voxel.
        start[k] = C3dVector(centred(t.sourceX[k], ResolutionX), centred(t.sourceY[k], ResolutionY),
                             centred(t.sourceZ[k], DimZ));
        target[k] = C3dVector(centred(t.targetX[k], ResolutionX), centred(t.targetY[k], ResolutionY),
                              centred(t.targetZ[k], targetDimZ));
    }
    fitPointPairs(*this, start, target, iterations, logMatrix, logPoints);
}

void fitPointPairs(CerebrixZnDoc& doc, const std::vector<C3dVector>& start, const std::vector<C3dVector>& target,
                   int iterations, bool logMatrix, bool logPoints)
{
    // Surplus points in the longer vector are ignored. The count is passed on explicitly and can't
    // be negative, so alignSpecifiedPoints doesn't fall back to the table's count here.
    const int n = int(std::min(start.size(), target.size()));
    CerebrixZnDoc* self = &doc;
    auto& alignSourcePoints = doc.alignSourcePoints;
    auto& alignTargetPoints = doc.alignTargetPoints;
    // The document's vectors serve as work space for alignSpecifiedPoints. start must be a
    // different vector from alignSourcePoints, because the rounds below move the latter while
    // start has to keep the original positions.
    alignSourcePoints = start;
    alignTargetPoints = target;
    appendLogLine(QStringLiteral(" "));
    appendLogLine(QStringLiteral("// RIGID BODY COREGISTRATION OF SOURCE AND TARGET POINTS"));
    C3dMatrix accumulated;
    for (int it = 0; it < iterations; ++it) {
        // With no points this fails in the first round. A failure in a later round ends the loop
        // but keeps what the earlier rounds have accumulated.
        if (!doc.alignSpecifiedPoints(n))
            break;
        // The new fit applies to points that were already moved, so it goes on the left. The
        // points are then recomputed from start with the full product, which keeps rounding errors
        // from building up in the coordinates.
        accumulated = doc.alignPointsMatrix * accumulated;
        for (int i = 0; i < n; ++i)
            alignSourcePoints[size_t(i)] = accumulated * start[size_t(i)];
        if (logPoints) {
            appendLogLine(QStringLiteral("// Source, transformed source, target"));
            for (int i = 0; i < n; ++i) {
                const C3dVector& s = start[size_t(i)];
                const C3dVector& m = alignSourcePoints[size_t(i)];
                const C3dVector& g = alignTargetPoints[size_t(i)];
                appendLogLine(QStringLiteral("// Source: %1 %2 %3  Transfromed: %4 %5 %6  Target: %7 %8 %9")
                                  .arg(general(s.x), general(s.y), general(s.z), general(m.x), general(m.y),
                                       general(m.z), general(g.x), general(g.y), general(g.z)));
            }
            appendLogLine(QStringLiteral("//"));
        }
        float r[3], d[3] = {accumulated(0, 3), accumulated(1, 3), accumulated(2, 3)};
        accumulated.decomposeRotationZYX(r[0], r[1], r[2]);
        if (logMatrix)
            accumulated.log(QStringLiteral("Matching points matrix"));
        // Rounding residues such as -3e-06 become 0 in the log and in the document's parameters.
        // The accumulated matrix isn't touched, so later rounds and trfMatrix keep full precision.
        for (float* v : {&r[0], &r[1], &r[2], &d[0], &d[1], &d[2]})
            if (std::fabs(double(*v)) < 1e-05)
                *v = 0.0f;
        appendLogLine(QStringLiteral("// Decomposed transformation matrix (internal): "));
        appendLogLine(QStringLiteral("// rx=%1 ry=%2 rz=%3 tx=%4 ty=%5 tz=%6")
                          .arg(general(r[0]), general(r[1]), general(r[2]), general(d[0]), general(d[1]),
                               general(d[2])));
        appendLogLine(QStringLiteral("//"));
        // The parameters are stored in every completed round, before the hooks run, so that the
        // tools and the view can show the intermediate state.
        doc.translationX = d[0];
        doc.translationY = d[1];
        doc.translationZ = d[2];
        doc.rotationX = r[0];
        doc.rotationY = r[1];
        doc.rotationZ = r[2];
        if (g_SpatialHooks.updateVolumeTools)
            g_SpatialHooks.updateVolumeTools(self);
        if (!doc.SecondaryVMRData.empty() && g_SpatialHooks.redrawView)
            g_SpatialHooks.redrawView(self);
        processPendingEvents();
    }
    // trfMatrix gets the product of the rounds, while alignPointsMatrix holds just the last
    // successful step. This line is also reached after a break.
    doc.trfMatrix = accumulated;
    alignSourcePoints.clear();
    alignTargetPoints.clear();
}
