#pragma once
// Text of the motion-correction side files: the log ("_3DMC.log"), the
// extended log of every fit step and the design matrix of the six motion
// parameters ("_3DMC.sdm"), all in the C locale.
//
//   QByteArray log = motionLogHeader(o);
//   log += motionLogResultLine(v, r.steps, r.parameters);
//   QByteArray sdm = motionSdmText(params);

#include "preprocessing/motion_correction.h"

#include <QByteArray>

#include <array>
#include <vector>

struct MotionLogOptions
{
    bool sinc = false;          // mcSincInterpolation
    bool trilinearSinc = false; // mcTrilinearSincInterpolation
    int stepX = 1, stepY = 1, stepZ = 1;
    int maxIterations = 100;
};

// The three header lines and the empty line after them.
QByteArray motionLogHeader(const MotionLogOptions& options);
// "-> volume: ..." for volume (from 0), or the T1 line (with its empty line
// before) for volume -1.
QByteArray motionLogResultLine(int volume, int steps, const MotionParameters& parameters);
// One step's block of the extended log (volume from 0, -1 for the T1 volume).
QByteArray motionVerboseStepBlock(int volume, const MotionFitStep& step);
// Six predictors (tx, ty, tz, rx, ry, rz), one row per volume.
QByteArray motionSdmText(const std::array<std::vector<float>, 6>& parameters);
