/*
 * Keeps two replaceable callbacks, the morphing run and the smoothing displacement of a vertex,
 * and forwards calls to them. Each sits in a function-local static, is replaced through its setter
 * and is tested before use.
 */
#include "surface/scene/morphing_parameters.h"

#include "foundation/feedback.h"

namespace {
MorphingRun& engine()
{
    // Constructed on first use, so an engine can be installed even during static initialisation.
    static MorphingRun run;
    return run;
}
}  // namespace

void setMorphingEngine(MorphingRun run)
{
    engine() = std::move(run);
}

bool morphingEngineInstalled()
{
    return bool(engine());
}

bool startMorphing(SurfaceScene& scene, bool showProgress)
{
    if (!engine()) {
        showWarningMessageBox(QStringLiteral("The morphing engine is not available."));
        return false;
    }
    return engine()(scene, showProgress);
}

namespace {
SmoothingDisplacement& displacementHook()
{
    static SmoothingDisplacement hook;
    return hook;
}
}  // namespace

void setSmoothingDisplacement(SmoothingDisplacement displacement)
{
    displacementHook() = std::move(displacement);
}

bool smoothingDisplacementInstalled()
{
    return bool(displacementHook());
}

bool smoothingDisplacement(SurfaceScene& scene, int vertex, double displacement[3])
{
    // Calling an empty std::function throws, so the test must come first.
    return displacementHook() && displacementHook()(scene, vertex, displacement);
}
