#pragma once

// Diffusion description of a DMR or linked VDW and the tensor volume.
// GradientDirections.size() is the table's own length.

#include "foundation/3dmath/c3d_matrix.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TensorVolume;

struct GradientDirection {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct DiffusionState {
    std::vector<GradientDirection> GradientDirections;   // one per volume
    std::vector<float> BValues;                           // one per volume
    bool GradientDirectionsVerified = false;
    int GradientXDirInterpretation = 1;
    int GradientYDirInterpretation = 3;
    int GradientZDirInterpretation = 5;
    std::shared_ptr<class TensorVolume> TensorVolume;    // owned; made by the diffusion code
    C3dMatrix TensorFrame;                                // orientation of the tensors
    int DirectionColorMap = 1;

    // Linked VDW.
    QString LinkedVDWFile;
    int VDWNrOfVolumes = 0;
    int VDWSetting = 0;
    std::vector<GradientDirection> VDWGradients;
    std::vector<float> VDWBValues;
};
