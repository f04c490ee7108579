/*
 * Works out names, labels, presets and point geometry for coregistration from values passed in,
 * without touching widgets. The name functions only build text and create no files. The rest
 * either returns a changed copy or alters the state, position block or document it is given.
 */
#include "spatial/coregistration_choices.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/path_helpers.h"
#include "spatial/transformation_state.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

AlignmentTrfNames createAlignmentTRFNames(const QString& sourceFile, const QString& vmrFile)
{
    const QString stem = removeExtension(sourceFile) + QStringLiteral("-TO-") + removeExtension(vmrFile);
    return {stem + QStringLiteral("_IA.trf"), stem + QStringLiteral("_FA.trf")};
}

QString alignmentTRFPath(const QString& sourceFullName, const QString& name)
{
    return combinePathAndFileName(selectPath(sourceFullName), name);
}

QString sourceFileLabel(const QString& sourceFile)
{
    // An exact comparison; any other extension, or none, gives the FMR label.
    const QString ext = getExtension(sourceFile);
    if (ext == QLatin1String("amr"))
        return QStringLiteral("AMR file:");
    if (ext == QLatin1String("dmr"))
        return QStringLiteral("DMR file:");
    return QStringLiteral("FMR file:");
}

bool invertLinkedAMR(const QString& amrName)
{
    return amrName.endsWith(QLatin1String("_as_anat.amr")) || amrName.endsWith(QLatin1String("_CoregFirstVol.amr"));
}

void presetCoregistrationChoices(TransformationState& s, int completePairs)
{
    if (completePairs > 2) {
        s.iaMatchPoints = true;
        s.iaHeaderBased = false;
        s.iaToSAGMatrix = false;
    } else {
        // Only point matching is cleared here; the other initial alignment choices stay as they
        // were.
        s.iaMatchPoints = false;
    }
    // A manual fine alignment counts as a choice and is kept.
    if (!s.faMinimizeIntensityDifferences && !s.faManual)
        s.faMinimizeIntensityDifferences = true;
}

QString transformationMatrixText(const C3dMatrix& m)
{
    QStringList rows;
    for (int r = 0; r < 4; ++r) {
        QStringList row;
        for (int c = 0; c < 4; ++c)
            row << QString::number(double(m(r, c)), 'g', 6);
        rows << row.join(QLatin1Char('\t'));
    }
    return rows.join(QLatin1Char('\n'));
}

QString vmrVmrTRFProposal(const QString& primaryName, const QString& secondaryName)
{
    // "/d/a.vmr" and "/d/b.vmr" give "a-TO-b.trf".
    return removeExtension(getFileNameFromFullFileName(primaryName)) + QStringLiteral("-TO-") +
           removeExtension(getFileNameFromFullFileName(secondaryName)) + QStringLiteral(".trf");
}

QString vmrVmrTRFPath(const QString& text, const QString& documentFullName)
{
    QString name = text.isEmpty() ? QStringLiteral("VMR2VMR.trf") : text;
    // Another extension is kept and extended: "x.vmr" becomes "x.vmr.trf".
    if (getExtension(name) != QLatin1String("trf"))
        name += QStringLiteral(".trf");
    return combinePathAndFileName(selectPath(documentFullName), name);
}

CorrespondingPointsTable sourcePointsForFit(const CorrespondingPointsTable& picked, const C3dMatrix& S,
                                            const C3dVector& c)
{
    CorrespondingPointsTable t = picked;
    // The count indexes fixed arrays, so it is limited to their capacity; a negative one means no
    // pairs.
    const int n = std::clamp(t.nrOfCorrespondingPoints, 0, CorrespondingPointsTable::kCapacity);
    for (size_t i = 0; i < size_t(n); ++i) {
        std::swap(t.sourceX[i], t.targetX[i]);
        std::swap(t.sourceY[i], t.targetY[i]);
        std::swap(t.sourceZ[i], t.targetZ[i]);
        // Runs after the exchange, so it moves the source point, about c. With S doubling x and
        // c.x = 10, a point at x = 12 goes to 10 + 2 * 2 = 14.
        const C3dVector q = c + S * (C3dVector(t.sourceX[i], t.sourceY[i], t.sourceZ[i]) - c);
        t.sourceX[i] = q.x;
        t.sourceY[i] = q.y;
        t.sourceZ[i] = q.z;
    }
    return t;
}

std::array<float, 3> slabCentre(const PositionBlock& p)
{
    return {(p.Slice1CenterX + p.SliceNCenterX) * 0.5f, (p.Slice1CenterY + p.SliceNCenterY) * 0.5f,
            (p.Slice1CenterZ + p.SliceNCenterZ) * 0.5f};
}

void shiftSlabTo(PositionBlock& p, const std::array<float, 3>& entered)
{
    const std::array<float, 3> old = slabCentre(p);
    float* first[3] = {&p.Slice1CenterX, &p.Slice1CenterY, &p.Slice1CenterZ};
    float* last[3] = {&p.SliceNCenterX, &p.SliceNCenterY, &p.SliceNCenterZ};
    for (size_t a = 0; a < 3; ++a) {
        // Both ends move by the same amount, so the slab keeps its extent. Ends at 10 and 30 have
        // the centre 20; entering 25 moves them to 15 and 35.
        const float d = entered[a] - old[a];
        if (std::fabs(d) > 0.000001f) {
            *first[a] += d;
            *last[a] += d;
        }
    }
}

bool fitCorrespondingPoints(CerebrixZnDoc& doc)
{
    // Taken from the pair count before the fit. ICP is called even with too few pairs, so that its
    // message appears.
    const bool fits = std::min(doc.CorrespondingPoints.nrOfCorrespondingPoints, CorrespondingPointsTable::kCapacity) >= 3;
    doc.ICP(1, 0.0f, true, false);
    return fits;
}
