#pragma once

// State and options of the 3D motion correction.

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

struct MotionCorrectionState {
    bool LogMotionCorrectionOptions = false;   // write the option lines into the log
    bool MotionCorrectionOption1 = true;
    bool MotionCorrectionOption2 = false;
    bool MotionCorrectionOption3 = false;
    float MotionTolerance = 0.005f;
    int MaxNrOfLevMarqIterations = 100;
    int UsedVoxelCount = 0;          // written by each fit evaluation
    int IntensityThreshold = 100;    // voxels at or below it are left out of the fit
    int VTCSamplingStep = 0;
    std::array<std::vector<float>, 6> DerivativeVolumes;   // one per motion parameter
    int SamplingStepX = 0;
    int SamplingStepY = 0;
    int SamplingStepZ = 0;
    std::vector<std::int16_t> ReferenceVolume;   // functional volumes, signed 16 bit
    std::vector<std::int16_t> ReslicedVolume;
    std::array<std::vector<float>, 6> MotionParameters;    // translation and rotation per volume

    // Further options of the preprocessing dialog.
    std::array<bool, 6> MotionOptions{false, true, false, false, false, false};
    int MotionOptionValue = 0;
    QString MotionTargetFile;
    QString MotionParameterFile;
    int MotionOptionValue2 = 0;
};
