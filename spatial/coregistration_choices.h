#pragma once

// Names, texts and preset rules of the coregistration dialogs, kept apart from
// the widgets: the result TRF names of an FMR/DMR-VMR coregistration, the
// proposal of a VMR-VMR coregistration, the text of the matrix view and the
// choices the FMR/DMR-VMR dialog starts from.
//
//   const AlignmentTrfNames n = createAlignmentTRFNames("run.fmr", "anat.vmr");
//   doc.iaTRFFileName = alignmentTRFPath("/data/run.fmr", n.initial);   // "/data/run-TO-anat_IA.trf"

#include "foundation/3dmath/c3d_matrix.h"
#include "document/position_block.h"
#include "spatial/corresponding_points.h"

#include <QString>

#include <array>

class CerebrixZnDoc;

struct TransformationState;

struct AlignmentTrfNames {
    QString initial;   // F-TO-V_IA.trf
    QString fine;      // F-TO-V_FA.trf
};

// F and V are the two file fields' texts; their extensions are cut.
[[nodiscard]] AlignmentTrfNames createAlignmentTRFNames(const QString& sourceFile, const QString& vmrFile);
// The name placed in the folder of the source file.
[[nodiscard]] QString alignmentTRFPath(const QString& sourceFullName, const QString& name);

// "AMR file:", "DMR file:" or "FMR file:" by the source file's extension.
[[nodiscard]] QString sourceFileLabel(const QString& sourceFile);
// "Invert intensities" for a linked AMR: on for the project's own first-volume AMRs.
[[nodiscard]] bool invertLinkedAMR(const QString& amrName);

// The opening rules of the FMR/DMR-VMR dialog: more than two complete pairs
// choose point matching for the initial alignment; without a fine alignment
// choice the intensity alignment is chosen.
void presetCoregistrationChoices(TransformationState& s, int completePairs);

// Rows of the matrix, elements in 'g' form with 6 digits, tab-separated,
// rows joined by line feeds (none after the last).
[[nodiscard]] QString transformationMatrixText(const C3dMatrix& m);

// VMR-VMR coregistration: the proposal "<primary>-TO-<secondary>.trf" (both
// without extension) and the file the result is saved to: an empty text
// becomes "VMR2VMR.trf", ".trf" is appended unless the extension is trf, and
// the name goes into the folder of the current document.
[[nodiscard]] QString vmrVmrTRFProposal(const QString& primaryName, const QString& secondaryName);
[[nodiscard]] QString vmrVmrTRFPath(const QString& text, const QString& documentFullName);
// The point-matching approach needs at least three complete pairs.
[[nodiscard]] inline bool pointMatchingPossible(int completePairs) { return completePairs >= 3; }

// The table the FMR/DMR-VMR point fit works on: each pair's lists exchanged
// (the source point first) and the source point p moved to S (p - c) + c. The
// table the user picked stays as it is.
[[nodiscard]] CorrespondingPointsTable sourcePointsForFit(const CorrespondingPointsTable& picked, const C3dMatrix& S,
                                                          const C3dVector& c);

// Centre of a position slab: (Slice1Center + SliceNCenter) / 2 per axis.
[[nodiscard]] std::array<float, 3> slabCentre(const PositionBlock& p);
// Moves both slice centres of each axis by entered - old centre when that
// exceeds 0.000001 in size; smaller differences leave the axis untouched.
void shiftSlabTo(PositionBlock& p, const std::array<float, 3>& entered);

// The document's point fit (ICP) of its corresponding points; false when it
// refused (fewer than 3 pairs, after its message) and the transformation
// stayed as it was.
bool fitCorrespondingPoints(CerebrixZnDoc& doc);
