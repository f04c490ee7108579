#pragma once

// Gradient table of a DMR or linked VDW and the tensor volume. The table
// has one entry per volume of the data it describes; gradientDirections.size()
// is its own length.

#include "foundation/3dmath/c3d_matrix.h"

#include <QString>

#include <memory>
#include <vector>

class TensorVolume;

struct GradientDirection {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct DiffusionState {
    std::vector<GradientDirection> gradientDirections;   // one per volume
    std::vector<float> bValues;                           // one per volume
    bool gradientDirectionsVerified = false;
    // How the x, y and z components read: 1 L-R, 2 R-L, 3 A-P, 4 P-A, 5 I-S, 6 S-I.
    int gradientXDirInterpretation = 1;
    int gradientYDirInterpretation = 3;
    int gradientZDirInterpretation = 5;
    std::shared_ptr<class TensorVolume> tensorVolume;    // owned; made by the diffusion code
    QString ddtFileName;                                  // DDT file last read or written
    C3dMatrix gradientToAnatomyMatrix;                    // gradients of VDW data into the anatomical frame

    // Linked VDW; its data, volume count and box are those of LinkedTimeCourse.
    QString LinkedVDWFile;
};
