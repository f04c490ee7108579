#pragma once
// The run of the VTC preprocessing dialog: the chosen filters in a fixed
// order over the linked VTC in memory (spatial smoothing, then the linear
// trend or the high-pass filter, then temporal smoothing), the document's
// filter fields set for each, and the result saved under the dialog's name
// and linked. The steps are a seam (the document's own, or a recording fake in
// tests), as for the FMR preprocessing run.
//
//   DocumentVTCPreprocessingSteps steps(doc);
//   if (!runVTCPreprocessing(doc, run.settings, run.outputFile, steps).stopped) updateViews();

#include "preprocessing/dialogs/filter_units.h"

#include <QString>

class CerebrixZnDoc;

// The steps a VTC run calls; each reads the document's filter fields, reports
// its own errors and returns true on success.
class VTCPreprocessingSteps
{
public:
    virtual ~VTCPreprocessingSteps() = default;
    virtual bool readLinkedVTCFile() = 0;   // the run goes on whatever it returns: every filter refuses no data
    virtual bool smoothSpatiallyWithGaussKernel() = 0;
    virtual bool removeLinearTrend() = 0;
    virtual bool filterTimeCoursesWithFFT() = 0;
    virtual bool smoothTemporallyWithGaussKernel() = 0;
    virtual bool saveVTCFile(const QString& fileName) = 0;
};

// The document's own steps.
class DocumentVTCPreprocessingSteps final : public VTCPreprocessingSteps
{
public:
    explicit DocumentVTCPreprocessingSteps(CerebrixZnDoc& doc) : m_doc(doc) {}
    bool readLinkedVTCFile() override;
    bool smoothSpatiallyWithGaussKernel() override;
    bool removeLinearTrend() override;
    bool filterTimeCoursesWithFFT() override;
    bool smoothTemporallyWithGaussKernel() override;
    bool saveVTCFile(const QString& fileName) override;

private:
    CerebrixZnDoc& m_doc;
};

struct VTCPreprocessingOutcome {
    bool stopped = false;   // a filter failed: nothing was saved or linked
    bool saved = false;     // the result was written under the output name
};

// Runs the chosen filters on doc's VTC (read from the linked file first when
// it is not in memory), then links outputFile and saves the data there. A
// high-pass cut-off of half the volumes or more skips that filter.
VTCPreprocessingOutcome runVTCPreprocessing(CerebrixZnDoc& doc, const VTCFilterSettings& f, const QString& outputFile,
                                            VTCPreprocessingSteps& steps);
