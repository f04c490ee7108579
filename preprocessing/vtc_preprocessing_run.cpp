/*
 * Applies the chosen filters to the document's VTC data one after another and then saves the
 * result. Settings reach the steps only through the document's fields, so each field is set just
 * before the step that needs it. The first filter that returns false ends the run before the link
 * to the output file is changed, while the fields set so far keep their values.
 */
#include "preprocessing/vtc_preprocessing_run.h"

#include "document/cerebrix_zn_doc.h"

VTCPreprocessingOutcome runVTCPreprocessing(CerebrixZnDoc& doc, const VTCFilterSettings& f, const QString& outputFile,
                                            VTCPreprocessingSteps& steps)
{
    VTCPreprocessingOutcome out;
    if (doc.VTCData.empty()) {
        doc.VTCLinked = false;
        (void)steps.readLinkedVTCFile();
    }
    doc.spatialSmoothingFWHM = 0.0f;
    doc.temporalSmoothingFWHM = 0.0f;
    const auto stop = [&out] {
        out.stopped = true;
        return out;
    };
    if (f.spatial) {
        doc.spatialSmoothingFWHM = f.spatialFWHMVoxels;
        if (!steps.smoothSpatiallyWithGaussKernel())
            return stop();
    }
    // The high-pass filter removes the trend too.
    if (f.linearTrend && !f.highPass && !steps.removeLinearTrend())
        return stop();
    if (f.highPass) {
        doc.hpfUpperLimitCycles = float(doc.VTCNrOfVolumes);
        doc.hpfCutoffCycles = f.highPassCycles;
        // A cut-off that is too high is skipped without stopping the run: with 100 volumes, 49
        // cycles are filtered and 50 are not.
        if (doc.VTCNrOfVolumes * 0.5f > f.highPassCycles && !steps.filterTimeCoursesWithFFT())
            return stop();
    }
    if (f.temporalSmoothing) {
        doc.temporalSmoothingFWHM = f.temporalFWHMPoints;
        if (!steps.smoothTemporallyWithGaussKernel())
            return stop();
    }
    // The link is set before the write and stays on the new name even if saving fails; only the
    // saved flag tells the caller.
    doc.LinkedVTCFile = outputFile;
    out.saved = steps.saveVTCFile(doc.LinkedVTCFile);   // a failed write has said so
    return out;
}

bool DocumentVTCPreprocessingSteps::readLinkedVTCFile()
{
    return m_doc.readLinkedVTCFile(2);
}

bool DocumentVTCPreprocessingSteps::smoothSpatiallyWithGaussKernel()
{
    return m_doc.smoothVTCSpatiallyWithGaussKernel();
}

bool DocumentVTCPreprocessingSteps::removeLinearTrend()
{
    return m_doc.removeLinearTrendVTC();
}

bool DocumentVTCPreprocessingSteps::filterTimeCoursesWithFFT()
{
    return m_doc.filterTimeCoursesWithFFTVTC();
}

bool DocumentVTCPreprocessingSteps::smoothTemporallyWithGaussKernel()
{
    return m_doc.smoothTemporallyWithGaussKernelVTC();
}

bool DocumentVTCPreprocessingSteps::saveVTCFile(const QString& fileName)
{
    return m_doc.saveVTCFile(fileName);
}
