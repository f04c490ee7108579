#pragma once

// The current spatial transformation of a document and the values of the
// TRF file (field names are the TRF keywords).

#include "foundation/3dmath/c3d_matrix.h"

#include <QString>

#include <array>
#include <vector>

struct TalairachPoint {
    int x = 128;   // anterior-posterior
    int y = 128;   // superior-inferior
    int z = 128;   // right-left
};

struct TransformationState {
    C3dMatrix TransformationMatrix;   // current spatial transformation ("Matrix" data format)
    float xTranslation = 0.0f, yTranslation = 0.0f, zTranslation = 0.0f;
    float xRotation = 0.0f, yRotation = 0.0f, zRotation = 0.0f;   // degrees
    float xScale = 256.0f, yScale = 256.0f, zScale = 256.0f;
    float xCenter = 128.0f, yCenter = 128.0f, zCenter = 128.0f;
    bool ScaleIsFoV = true;
    QString OrderOfRotations = "XYZ";
    int TransformationType = 0;
    int TRFCoordinateSystem = 0;
    int NSlicesFMRVMR = 1;
    float SlThickFMRVMR = 3.0f;
    float SlGapFMRVMR = 0.0f;
    int CreateFMR3DMethod = 0;
    int AlignmentStep = 0;
    C3dMatrix ExtraVMRTransf;          // "ExtraVMRTransf:" 1 when not the identity

    // Matrices of the header-based, functional-to-anatomical, DMR and
    // point-based alignments.
    C3dMatrix HeaderAlignmentMatrix;
    C3dMatrix FMRVMRMatrix;
    C3dMatrix DMRVMRMatrix;
    C3dMatrix PointAlignmentMatrix;

    // Further TRF options.
    int TRFOption1 = 1;
    int TRFOption2 = 1;
    int TRFOption3 = 2;
    int TRFOption4 = 1;
    bool TRFFlag1 = false;
    bool TRFFlag2 = false;

    // AC, PC, AP, PP, SP, IP, RP, LP in internal voxel coordinates.
    std::array<TalairachPoint, 8> TalairachLandmarks{{{128, 128, 128},
                                                      {151, 128, 128},
                                                      {58, 128, 128},
                                                      {230, 128, 128},
                                                      {128, 54, 128},
                                                      {128, 170, 128},
                                                      {128, 128, 196},
                                                      {128, 128, 60}}};

    // Interpolation of the volume export through the transformation.
    bool ExportTrilinear = false;
    bool ExportCubicSpline = true;
    int ExportSinc = 0;          // 0: off
    int SincRadius = 3;          // the export limits it to 1..8
    bool MatrixFromValues = false;
    QString ExportTargetName;
    float AlignmentSetting = 0.4f;
    int BorderSetting = 3000000;

    std::vector<float> SourcePoints;   // x, y, z per point of the point-based alignment
    std::vector<float> TargetPoints;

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
