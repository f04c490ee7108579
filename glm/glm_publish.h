#pragma once
// The changes other subsystems make to the document's GLM state, all made
// here: the region GLM's study list, options and design, the options set by
// dialogs and scripts, the mask file, what a VMP or an ANCOVA brings along,
// and snapshots of the whole state. Other folders read the state and hand
// their values to these functions; the maps' FDR settings have their own
// (maps/fdr_state.h).
//
//   publishRegionGlmStudy(doc, {data, designFile, ssm});
//   const GLMState saved = glmStateSnapshot(doc, GlmSnapshotKeeps::Maps);

#include "glm/glm_state.h"

#include <QString>
#include <QStringList>

// ---- Options of the GLM computations ----
void setStudyZTransformation(GLMState& g, int mode); // 0 none, 1 whole time course, 2 baseline only
void setStudyPscTransformation(GLMState& g, bool on);
void setStudySeparatePredictors(GLMState& g, int mode); // 0 none, 1 per study, 2 per subject
void setBaselineZThreshold(GLMState& g, float threshold);
void setGlmMaskFile(GLMState& g, const QString& file);
void turnGlmMaskOff(GLMState& g);    // a mask that can not be used
void forgetGlmFileName(GLMState& g); // a new VTC: no GLM file belongs to it
// The defaults a new document takes from the settings.
void setGlmSettingsDefaults(GLMState& g, bool showNegativeContributions, bool interpolation);
// The subject count of the study list (stored and returned).
int updateGlmNrOfSubjects(GLMState& g);

// ---- Single-study design ----
void setDesignNrOfTimePoints(GLMState& g, int nrOfTimePoints);
// Removes the design predictor name at index; false when there is none.
bool removeDesignPredictorName(GLMState& g, int index);

// ---- The region GLM ----
// A single run fitted as a one-study list held in memory, without
// normalisation options but percent signal change.
struct RegionGlmStudy
{
    QString data;       // VTC, MTC or FMR
    QString designFile; // SDM or RTC
    QString ssm;
};
void publishRegionGlmStudy(GLMState& g, const RegionGlmStudy& study);
// The GLM's study count becomes the listed studies'.
void takeNrOfStudiesFromList(GLMState& g);
// No stale design of another list stays to be fitted.
void clearRegionGlmDesign(GLMState& g);
// The stacked design without its all-zero columns (the first confound and
// the confound count lowered by them), at least one subject, its names.
void dropZeroRegionPredictors(GLMState& g);
void setContrastName(GLMState& g, int c, const QString& name);

// ---- What other files bring along ----
// The studies of an ANCOVA's input files.
void listAncovaStudies(GLMState& g, const QStringList& files);
// The GLM's studies become the listed ones.
void listGlmStudies(GLMState& g);
// No random-effects overlay (an ANCOVA map is shown).
void clearRfxOverlay(GLMState& g);
// The GLM sizes and studies a VMP names.
struct VmpGlmStudies
{
    int nrOfPredictors = 0;
    int nrOfStudies = 0;
    int separatePredictors = 0;
    QStringList studies;
};
void publishVmpGlmStudies(GLMState& g, const VmpGlmStudies& v);

// ---- Snapshots of the whole state ----
// What stays with the document while a snapshot is taken and restored (the
// maps go with each element's own inverse).
enum class GlmSnapshotKeeps
{
    Nothing,
    Maps,
    MapsAndFdr
};
GLMState glmStateSnapshot(GLMState& g, GlmSnapshotKeeps keep);
void restoreGlmState(GLMState& g, GLMState snapshot, GlmSnapshotKeeps keep);
