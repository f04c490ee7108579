#pragma once
// The morphing parameters of a surface scene, edited in the morphing dialog
// and read by the morphing engine, and the engine's seam: the engine module
// installs itself; without it a morphing run says so and does nothing.

#include <QString>

#include <array>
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

    // Stops, ramps and the modes the dialog does not show.
    float distortionStopThreshold = 13.0f;  // mean linear distortion in percent
    float endDistortionReductionForce = 0;  // distortionReductionForce is the start value
    bool sphereMode = false;
    double sphereForce = 0, endSphereForce = 0;
    float sphereRadius = 75.0f;
    bool sphereProjection = false;
    bool alignmentMode = false;
    float alignmentForce = 0;
    float alignmentSphereRadius = 0;
    int selectedTargetMap = 1;  // 1-based: mesh map and target map compared
    int maskSelector = -1;
    std::array<float, 3> sphereCenter{0, 0, 0};
    bool distortionPause = false;
    int pausePeriod = 300, pauseLength = 60;
    bool saveSteps = false;
    int saveStepInterval = 500;
    bool acceptanceTest = false;
    std::array<float, 2> unfoldingCenter{144, 110};
    float unfoldingPushForce = 0.3f;
    bool leftHemisphere = true;
    bool useRegionVectors = false;
    bool useCalcarineCut = false;  // the picked calcarine vertices replace the standard calcarine cut
    std::array<std::array<float, 2>, 10> regionVectors{
        {{10, 8}, {-2, 10}, {-10, 7}, {-10, -10}, {5, -10}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}};

    // Results of the last run.
    double averageReferenceLength = 0;
    double meanLinearDistortion = 0;
    int distortionEdgeCount = 0;
    float alignmentError = 0;
};

// Runs the engine over the scene's current mesh with its parameters; the result of the run.
using MorphingRun = std::function<bool(SurfaceScene& scene, bool showProgress)>;
void setMorphingEngine(MorphingRun run);
bool morphingEngineInstalled();
// False (with "The morphing engine is not available.") when no engine is installed.
bool startMorphing(SurfaceScene& scene, bool showProgress);

// The engine's smoothing displacement of one vertex of the current mesh
// (false when it has none for it); without an engine there is none.
using SmoothingDisplacement = std::function<bool(SurfaceScene& scene, int vertex, double displacement[3])>;
void setSmoothingDisplacement(SmoothingDisplacement displacement);
bool smoothingDisplacementInstalled();
bool smoothingDisplacement(SurfaceScene& scene, int vertex, double displacement[3]);
