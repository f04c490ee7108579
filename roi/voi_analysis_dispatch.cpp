/*
 * Turns a filled request into calls of the caller's actions. The flags are tested independently
 * and in a fixed order, so if several were set, their analyses would run one after another. The
 * actions return nothing, so no outcome is reported back.
 */
#include "roi/voi_analysis_dispatch.h"

#include "foundation/path_helpers.h"

namespace {

template <class F, class... Args>
void run(const F& action, Args&&... args)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (action)
        action(std::forward<Args>(args)...);
}

}  // namespace

VoiGlmArguments ancovaGlmArguments(const VoiAnalysisRequest& request)
{
    VoiGlmArguments a;
    // The design is the ANCOVA file, not the design file in request.glm.
    a.designFile = request.ancovaFile;
    a.betaStatistics = false;
    a.includeConfounds = true;
    a.separateSubjectPredictors = true;
    a.separateStudyPredictors = false;
    a.zTransformation = request.glm.zTransformation;
    a.psc = request.glm.psc;
    a.baselineThreshold = request.glm.baselineThreshold;
    a.serialCorrection = false;
    return a;
}

void dispatchVoiAnalysis(const VoiAnalysisRequest& r, const VoiAnalysisActions& a)
{
    if (r.doSurfaceClusters)
        run(a.surfaceClusters);
    // Subject-specific VOIs are cleared before the data is put out, here and in the two blocks
    // that follow.
    if (r.doTableOutput) {
        run(a.clearSubjectSpecificVOIs);
        run(a.rawDataTable, r.useSelectedVTC);
    }
    if (r.doFileOutput) {
        run(a.clearSubjectSpecificVOIs);
        run(a.rawDataFile, r.useSelectedVTC, r.saveHeader);
    }
    if (r.doVoxelLevelTables) {
        run(a.clearSubjectSpecificVOIs);
        run(a.voxelLevelTables, r.voxelLevelVoiRow, r.useSelectedVTC, r.coordinatesCode);
    }
    if (r.doVOIGLMTable)
        run(a.voiGLMTable, r.glm);
    if (r.doVOIGLMFile)
        run(a.voiGLMFile, r.glm);
    if (r.doVerifyVOI)
        run(a.verifyVOI);
    if (r.doFitVOIGLM)
        run(a.fitVOIGLM, r.glm, r.fit);
    if (r.doCenterOfGravityTable)
        run(a.centreOfGravityTable, r.acrossSubjects);
    if (r.doMapPeakVoxels)
        run(a.mapPeakVoxels);
    if (r.doMirrorVOIs)
        run(a.mirrorVOIs);
    if (r.doMaskFromVOIs)
        run(a.maskFromVOIs, r.allVOIsForMask, r.maskResolution);
    if (r.doExtractANCOVAValues) {
        // A map file goes without GLM arguments; any other extension is handled as a GLM design.
        if (getExtension(r.ancovaFile) == QLatin1String("vmp"))
            run(a.vmpANCOVATables, r.ancovaFile, r.ancovaVoiRows);
        else
            run(a.glmANCOVATables, r.ancovaFile, r.ancovaVoiRows, ancovaGlmArguments(r));
    }
    if (r.doVOIDetails)
        run(a.voiDetails);
}
