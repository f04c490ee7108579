#pragma once

// The current spatial transformation of a document, its Talairach landmarks,
// its interpolation settings and the point lists of the rigid point fit.
// Every value is on the volume's own axes: X along DimX (fastest in memory),
// Y along DimY, Z along DimZ (the slices). TRF files name them differently
// (file x = volume Z, file y = volume X, file z = volume Y); only the TRF
// reader and writer convert.

#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/3dmath/c3d_vector.h"

#include <QString>

#include <vector>

// A Talairach landmark in voxels of the AC-PC volume.
struct TalairachPoint {
    int x = 128;   // along volume X: anterior to posterior
    int y = 128;   // along volume Y: superior to inferior
    int z = 128;   // along volume Z: right to left
    bool operator==(const TalairachPoint&) const = default;
};

// The eight landmarks; the defaults are the reference box itself, so that
// every Talairach mapping with them is the identity.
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

// The transformation and the descriptive values a TRF file carries.
struct TrfTransformation {
    C3dMatrix trfMatrix;                    // maps target positions to source positions (centred voxels)
    float translationX = 0.0f;              // voxels along volume X
    float translationY = 0.0f;
    float translationZ = 0.0f;
    float rotationX = 0.0f;                 // degrees about volume X
    float rotationY = 0.0f;
    float rotationZ = 0.0f;
    float scaleX = 256.0f;                  // field of view: 256 is no scaling
    float scaleY = 256.0f;
    float scaleZ = 256.0f;
    bool scaleAsFoV = true;                 // TRF scale keywords "xScaleAsFoV:" (true) or "xScale:"
    QString orderOfRotations = QStringLiteral("XYZ");   // volume axis names
    int transformationType = 0;             // 1 FMR-VMR alignment, 2 other 3D transformation, 0 unset
    int coordinateSystem = 0;
    int nSlicesFMRVMR = 1;
    float slThickFMRVMR = 3.0f;
    float slGapFMRVMR = 0.0f;
    int createFMR3DMethod = 0;              // 2, 3, 13, 23 from the header-based alignment; 0 unset
    int alignmentStep = 0;                  // 1 initial, 2 fine, 0 none
    C3dMatrix extraVMRTransf;               // identity: none
    QString trfSourceFile;
    QString trfTargetFile;
};

struct TransformationState : TrfTransformation, TalairachLandmarks {
    C3dMatrix initialAlignmentMatrix;       // last header-based FMR/DMR-VMR alignment
    C3dMatrix fineAlignmentMatrix;          // last fine alignment
    C3dMatrix sourceToSAGMatrix;            // 90-degree turn of the functional source to sagittal
    int trfMode = 1;                        // loading a TRF: 1 replaces, 2 appends
    // Alignment modes of the volume tools (at most one set).
    bool singleVMRTransformationMode = false;
    bool vmrVmrAlignmentMode = false;
    bool fmrVmrAlignmentMode = false;
    bool trfMatrixFormatLoaded = false;     // the last TRF read held a matrix
    float xCenter = 128.0f, yCenter = 128.0f, zCenter = 128.0f;

    // Interpolation settings of the resamplers. Precedence: cubic spline,
    // sinc (1 or 2), trilinear, nearest neighbour.
    bool applyInverseTransformation = false;
    int sourceVolumeSelector = 1;           // 2: the secondary volume is the source
    bool trilinearInterpolation = false;
    bool cubicSplineInterpolation = true;
    int sincInterpolation = 0;              // 0 off, 1 or 2 on
    int sincKernelSize = 3;                 // R; the resamplers limit it

    bool MatrixFromValues = false;
    QString ExportTargetName;
    float AlignmentSetting = 0.4f;
    int BorderSetting = 3000000;

    // Rigid point fit: index-aligned pairs (volume voxel coordinates) and the last fit.
    std::vector<C3dVector> alignSourcePoints;
    std::vector<C3dVector> alignTargetPoints;
    C3dMatrix alignPointsMatrix;

    // Coregistration settings.
    bool CoregFlag1 = true;
    bool CoregFlag2 = true;
    bool CoregFlag3 = true;
    int EdgeThresholdLow = 25;
    int EdgeThresholdHigh = 225;
    bool SelectFunctionalForAlignment = true;
    int CoregSliceFlipCode = 0;             // 2 or 3 once set by the dialog
    bool CoregInvertIntensities = false;
    bool CoregUseLinkedAMR = false;
    bool CoregCreateEdges = false;
    bool CoregHeaderBasedInit = false;      // initial alignments
    bool CoregPointBasedInit = false;
    bool CoregToSagittalMatrixInit = false;
    bool CoregIntensityDifferenceFineTuning = false;   // fine tuning
    bool CoregManualFineTuning = false;
    QString CoregSourceFile;
    QString CoregTargetFile;
    QString CoregInitialAlignmentTRF;
    QString CoregFineTuningTRF;
    int VTCCreationTransformSetting = 1;
};
