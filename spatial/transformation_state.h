#pragma once

// The current spatial transformation of a document, its alignment results,
// the Talairach landmarks and the interpolation and coregistration settings.
// Axes are the volume's own: X along DimX (fastest in memory), Y along DimY,
// Z along DimZ (the slice axis). TRF files name them differently (their x is
// volume Z, y volume X, z volume Y); only the TRF reader and writer convert.

#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/3dmath/c3d_vector.h"

#include <QString>

#include <vector>

// A landmark in voxels along volume X, Y and Z.
struct TalairachPoint {
    int x = 128;   // X: anterior-posterior
    int y = 128;   // Y: superior-inferior
    int z = 128;   // Z: right-left
    bool operator==(const TalairachPoint&) const = default;
};

// Talairach landmarks; the defaults are the reference box itself, so that
// default landmarks make every Talairach mapping the identity.
struct TalairachLandmarks {
    TalairachPoint talAC{128, 128, 128};
    TalairachPoint talPC{151, 128, 128};
    TalairachPoint talAP{58, 128, 128};
    TalairachPoint talPP{230, 128, 128};
    TalairachPoint talSP{128, 54, 128};
    TalairachPoint talIP{128, 170, 128};
    TalairachPoint talRP{128, 128, 60};
    TalairachPoint talLP{128, 128, 196};
    bool operator==(const TalairachLandmarks&) const = default;
};

// The transformation and the values a TRF file carries with it.
struct TrfTransformation {
    C3dMatrix trfMatrix;                       // current transformation
    float translationX = 0.0f, translationY = 0.0f, translationZ = 0.0f;   // voxels
    float rotationX = 0.0f, rotationY = 0.0f, rotationZ = 0.0f;            // degrees
    float scaleX = 256.0f, scaleY = 256.0f, scaleZ = 256.0f;               // field of view; 256 unscaled
    bool scaleAsFoV = true;                    // TRF writer uses the "...ScaleAsFoV:" keys
    QString orderOfRotations = "XYZ";          // on volume axes
    int transformationType = 0;                // 1 FMR-VMR, 2 VMR-VMR or other 3D, 0 never set
    int coordinateSystem = 0;                  // "CoordinateSystem:" of TRF files
    int nSlicesFMRVMR = 1;
    float slThickFMRVMR = 3.0f;
    float slGapFMRVMR = 0.0f;
    int createFMR3DMethod = 0;                 // slice-direction code: 2, 3, 13, 23; 0 unset
    int alignmentStep = 0;                     // 1 initial, 2 fine alignment, 0 none
    C3dMatrix extraVMRTransf;                  // identity: none
    QString trfSourceFile;
    QString trfTargetFile;
};

struct TransformationState : TrfTransformation, TalairachLandmarks {
    C3dMatrix initialAlignmentMatrix;          // last header-based (initial) alignment
    C3dMatrix fineAlignmentMatrix;             // last fine alignment
    C3dMatrix sourceToSAGMatrix;               // 90-degree reorientation of the functional source
    int trfMode = 1;                           // loading a TRF: 1 replaces, 2 appends
    bool trfMatrixFormatLoaded = false;        // the last TRF read held a matrix
    // Order of the matrix steps of the slice view's reslicing (2: scale first).
    int vmrTransformOrder = 1;                 // single-volume and VMR-VMR modes
    int fmrTransformOrder = 2;                 // FMR-VMR mode
    // Alignment modes of the volume tools (at most one set).
    bool singleVMRTransformationMode = false;
    bool vmrVmrAlignmentMode = false;
    bool fmrVmrAlignmentMode = false;
    // AC-PC procedure of the volume tools: 0 not started or finished, 1 AC point set, 2 AC-PC plane set.
    int acpcStep = 0;
    QString talairachFileName;                 // TAL file the landmarks came from; empty: none

    // Resampling of the anatomical volume through the transformation.
    bool applyInverseTransformation = false;
    int sourceVolumeSelector = 1;              // 2: the secondary volume is the source
    bool trilinearInterpolation = false;
    bool cubicSplineInterpolation = true;
    int sincInterpolation = 0;                 // 0 off, 1 (or 2) on
    int sincKernelSize = 3;                    // sinc radius R, limited to 1..8 where used;
                                               // shared with the VTC creation
    QString ExportTargetName;                  // file the scripted reorientation writes

    // Point-based alignment.
    std::vector<C3dVector> alignSourcePoints;
    std::vector<C3dVector> alignTargetPoints;   // index-aligned with alignSourcePoints
    C3dMatrix alignPointsMatrix;                // result of the last fit

    // FMR/DMR-VMR coregistration.
    QString dmrAlignFileName;                  // DMR project to align
    bool useLinkedAMR = false;                 // source from the linked AMR slices
    bool invertSourceIntensities = true;
    bool createEdgesForSource = true;
    bool iaHeaderBased = true;                 // initial alignment methods
    bool iaMatchPoints = false;
    bool iaToSAGMatrix = false;
    bool faMinimizeIntensityDifferences = true;   // fine alignment methods
    bool faManual = false;
    QString iaTRFFileName;
    QString faTRFFileName;
    bool SelectFunctionalForAlignment = true;

    // Blending of source and target in the alignment display.
    float blendFactor = 0.4f;                  // transparency of the transparent display
    int mosaicSize = 48;                       // check size of the mosaic display, voxels
    int lowEdgeThreshold = 25;                 // edge display
    int highEdgeThreshold = 225;
};
