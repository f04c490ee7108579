#pragma once

// Bounding box of a VTC to be created, in anatomical voxels (end exclusive),
// and the copies of the same kind of box kept for other results.

#include <QString>

#include <vector>

struct VolumeBox {
    int XStart = 57;
    int XEnd = 231;
    int YStart = 52;
    int YEnd = 172;
    int ZStart = 59;
    int ZEnd = 197;
    int Resolution = 3;
};

struct VTCCreationBox {
    int XStart = 57;
    int XEnd = 231;
    int YStart = 52;
    int YEnd = 172;
    int ZStart = 59;
    int ZEnd = 197;
    int Resolution = 3;
    int YEndExtended = 196;                      // y end used with the extended space
    bool ExtendedTALSpaceForVTCCreation = false;

    // Working copy the VTC creation clips.
    int WorkXStart = 0;
    int WorkXEnd = 0;
    int WorkYStart = 0;
    int WorkYEnd = 0;
    int WorkZStart = 0;
    int WorkZEnd = 0;

    std::vector<float> WorkBuffer;   // work buffer of the VTC creation

    // Settings of the VTC creation dialog.
    int VTCCreationInterpolation = 1;       // 1 trilinear
    int VTCCreationSincRadius = 0;
    float VTCCreationIntensityThreshold = 0.0f;
    bool VTCCreationUseIntensityThreshold = false;
    bool VTCCreationFixedBox = false;
    QString VTCCreationSourceFile;          // functional or diffusion project
    QString VTCCreationFMRVMRTRF;           // functional-to-anatomical transformation
    QString VTCCreationFineTuningTRF;
    QString VTCCreationACPCTRF;
    QString VTCCreationTALFile;
    QString VTCCreationOutputFile;
};
