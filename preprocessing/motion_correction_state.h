#pragma once

// Options, work buffers and results of the 3D motion correction.

#include "preprocessing/curve_sink.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct MotionCorrectionState {
    bool mcCreateExtendedLogFile = false;   // write the option lines into the log
    // Interpolation of the reslicing.
    bool mcTrilinearInterpolation = true;
    bool mcTrilinearSincInterpolation = false;
    bool mcSincInterpolation = false;
    float MotionTolerance = 0.005f;         // read by the motion-parameter plot and the alignments
    int mcMaxNrOfIterations = 100;          // Levenberg-Marquardt iterations of one volume's fit
    int mcNrOfFitVoxels = 0;                // written by each fit evaluation
    int mcIntensityThreshold = 100;         // voxels at or below it are left out of the fit
    int VTCSamplingStep = 0;                // all three axes of the VTC fit
    std::array<std::vector<float>, 6> mcDerivativeVolumes;   // one per motion parameter
    int mcSamplingStepX = 0;
    int mcSamplingStepY = 0;
    int mcSamplingStepZ = 0;
    std::array<float, 6> mcMeanGradients{};     // means of the derivatives in the last fit step
    std::shared_ptr<CurvePlot> mcParametersPlot; // live plot of the six parameters (made per run)
    // Text of the log and the extended log of the running correction, written
    // beside the project when the run ends.
    QByteArray mcLogText;
    QByteArray mcVerboseLogText;
    std::vector<std::int16_t> mcSourceVolume;   // functional volumes, signed 16 bit
    std::vector<std::int16_t> mcReslicedVolume;
    // Motion parameters per volume: translations (mm) and rotations (degrees).
    std::vector<float> mcTranslationX;
    std::vector<float> mcTranslationY;
    std::vector<float> mcTranslationZ;
    std::vector<float> mcRotationX;
    std::vector<float> mcRotationY;
    std::vector<float> mcRotationZ;

    // Options of the preprocessing dialog.
    bool mcCreateMovies = false;
    bool mcStartWithParamsFromLastVolume = true;
    bool mcUseOtherFMRAsTarget = false;
    bool mcForce2D = false;
    bool mcAlignT1FirstVolume = false;
    bool mcCreateReferenceAMR = false;
    int mcReferenceVolume = 0;              // from 0
    QString mcTargetFMRFile;
    QString mcT1FirstVolumeFMRFile;
};
