#pragma once
// The morphing parameters of a surface scene, edited in the morphing dialog
// and read by the morphing engine, and the engine's seam: the engine module
// installs itself; without it a morphing run says so and does nothing.

#include <QString>

#include <functional>

class SurfaceScene;

struct MorphingParameters
{
    int nrOfMorphingIterations = 500;
    int screenUpdatePeriod = 10;
    float maxVertexMoveCriterion = 0.1f;
    bool useMaxVertexMove = false;
    bool updateCurvatureColors = false;
    float smoothingForce = 0.05f;
    float surfaceFindingForce = 0.3f;
    int findIntensity = 50;
    bool findWithTrilinear = true;
    float distortionReductionForce = 0;
    bool useAverageLength = true;
    bool useReferencedMeshLengths = false;
    bool smoothingMode = false;
    bool inflationMode = false;
    bool unfoldingMode = false;
    bool distortionCorrection = false;
    bool keepSurfaceAreaConstant = true;
    float borderControl = 1.0f;
};

// Runs the engine over the scene's current mesh with its parameters; the result of the run.
using MorphingRun = std::function<bool(SurfaceScene& scene, bool showProgress)>;
void setMorphingEngine(MorphingRun run);
// False (with "The morphing engine is not available.") when no engine is installed.
bool startMorphing(SurfaceScene& scene, bool showProgress);

// The engine's smoothing displacement of one vertex of the current mesh
// (false when it has none for it); without an engine there is none.
using SmoothingDisplacement = std::function<bool(SurfaceScene& scene, int vertex, double displacement[3])>;
void setSmoothingDisplacement(SmoothingDisplacement displacement);
bool smoothingDisplacement(SurfaceScene& scene, int vertex, double displacement[3]);
