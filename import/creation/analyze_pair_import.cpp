/*
 * Turns the placement found for an ANALYZE or NIfTI-1 pair into an axis order and into document
 * geometry. The placement is settled first, since the later steps read it; the caller then turns
 * the voxels and passes the affine and size of the turned grid, not of the stored one. A position
 * set here is flagged in scanPosInfoRead, so this must run before the project's slice positions
 * are written.
 */
#include "import/creation/analyze_pair_import.h"

#include "document/cerebrix_zn_doc.h"
#include "import/creation/project_creation.h"
#include "import/creation/slice_positions.h"
#include "import/loaders/scanner_image.h"

#include <QFileInfo>

#include <cmath>

bool placeAnalyzeSource(const QString& pairFile, bool adjustAsked, AnalyzePairPlace& place, QString& why)
{
    if (!analyzePairPlace(pairFile, place, why))
        return false;
    logInfoLine(place.convention);
    if (adjustAsked && analyzePlacementApplies(place))
        logInfoLine(QStringLiteral("\"Adjust axes to CX\" is not applied: the pair is read by its own axes."));
    return true;
}

bool analyzePlacementApplies(const AnalyzePairPlace& place)
{
    return place.by != AnalyzePlacedBy::AsStored;
}

AnalyzeAxisOrder anatomicalAnalyzeOrder(const AnalyzePairPlace& place)
{
    // The program's axes serve both when there is no source grid and when no axis order leads onto
    // it; functionalAnalyzeOrder has no such fallback.
    if (place.source)
        if (const std::optional<AnalyzeAxisOrder> back = analyzeAxisOrderOnto(place.affine, *place.source))
            return *back;
    return analyzeAxisOrderToward(place.affine, kProgramAxes);
}

std::optional<AnalyzeAxisOrder> functionalAnalyzeOrder(const AnalyzePairPlace& place)
{
    if (!place.source)
        return std::nullopt;
    return analyzeAxisOrderOnto(place.affine, *place.source);
}

void applyAnalyzePlacement(CerebrixZnDoc& d, const AnalyzePairPlace& place, const AnalyzeAffine& affine,
                           const std::array<int, 3>& dims)
{
    if (place.by != AnalyzePlacedBy::OrientationFile && place.by != AnalyzePlacedBy::NiftiForm)
        return;   // the header's own sizes stand
    float* const sizes[3] = {&d.InplaneResolutionX, &d.InplaneResolutionY, &d.SliceThickness};
    // Column k of the row-wise 3 x 4 matrix is the step to the next voxel along axis k, and its
    // length the voxel size: (0, -3, 4) gives 5. This comes before the test for right angles, so a
    // skewed grid gets its sizes too.
    for (int k = 0; k < 3; ++k)
        *sizes[k] = float(std::sqrt(affine[size_t(k)] * affine[size_t(k)] + affine[size_t(4 + k)] * affine[size_t(4 + k)] +
                                    affine[size_t(8 + k)] * affine[size_t(8 + k)]));
    // The third step runs from slice centre to slice centre, so a gap on top would count twice.
    d.SliceGap = 0.0f;
    const std::optional<ScannerSliceStack> stack = scannerSliceStackOf(affine, dims);
    if (!stack) {
        logInfoLine(QStringLiteral("The axes of the pair are not at right angles: no scanner position is kept."));
        return;
    }
    using namespace scanpos;
    ScanParams& p = d.ScanPositionParams;
    const std::array<double, 3>&r = stack->rowDir, &c = stack->colDir;
    // Relies on the Y and Z indices following directly after each X index.
    for (int a = 0; a < 3; ++a) {
        p[size_t(Slice1CenterX + a)] = stack->firstCentre[size_t(a)];
        p[size_t(SliceNCenterX + a)] = stack->lastCentre[size_t(a)];
        p[size_t(RowDirX + a)] = r[size_t(a)];
        p[size_t(ColDirX + a)] = c[size_t(a)];
    }
    // Row direction cross column direction: (1, 0, 0) and (0, 1, 0) give (0, 0, 1).
    p[sliceNormalX] = r[1] * c[2] - r[2] * c[1];
    p[sliceNormalY] = r[2] * c[0] - r[0] * c[2];
    p[sliceNormalZ] = r[0] * c[1] - r[1] * c[0];
    p[headerSliceThickness] = stack->size[2];
    p[headerGapThickness] = 0.0;
    d.FoVCols = float(d.ResolutionX * stack->size[0]);   // the project's grid (a framed one too)
    d.FoVRows = float(d.ResolutionY * stack->size[1]);
    d.posCoordinateSystem = 1;
    d.scanPosInfoRead = true;
}
