/*
 * Keeps the document's GLM state changes in one place, from single options to whole-state
 * snapshots. Most functions store caller values straight into the state without checking them. The
 * region GLM is prepared in steps: publishing its study fills the listed studies, and a separate
 * call copies that count into the GLM's own study count. Snapshots rest on a helper that moves the
 * large result data out of the document while the rest is copied or replaced, then moves it back.
 */
#include "glm/glm_publish.h"

#include "glm/design_model.h"

#include <utility>

void setStudyZTransformation(GLMState& g, int mode)
{
    g.mdmZTransformation = mode;
}
void setStudyPscTransformation(GLMState& g, bool on)
{
    g.glmPSCTransformation = on;
}
void setStudySeparatePredictors(GLMState& g, int mode)
{
    g.mdmSeparatePredictors = mode;
}
void setBaselineZThreshold(GLMState& g, float threshold)
{
    g.BaselineZThreshold = threshold;
}
void setGlmMaskFile(GLMState& g, const QString& file)
{
    g.glmMaskFile = file;
}

void turnGlmMaskOff(GLMState& g)
{
    g.glmMaskUsed = false;
    g.glmMaskFile.clear();
}

void forgetGlmFileName(GLMState& g)
{
    g.glmFileName.clear();
}

void setGlmSettingsDefaults(GLMState& g, bool showNegativeContributions, bool interpolation)
{
    g.glmOverlayShowNegativeContributions = showNegativeContributions;
    g.InterpolationGLM = interpolation;
}

int updateGlmNrOfSubjects(GLMState& g)
{
    g.glmNrOfSubjects = getNrOfGLMSubjects(g);
    return g.glmNrOfSubjects;
}

void setDesignNrOfTimePoints(GLMState& g, int nrOfTimePoints)
{
    g.designNrOfTimePoints = nrOfTimePoints;
}

// Names after the removed one move down by one, so a caller removing several by index must go from
// the highest to the lowest.
bool removeDesignPredictorName(GLMState& g, int index)
{
    if (index < 0 || index >= g.designPredictorNames.size())
        return false;
    g.designPredictorNames.removeAt(index);
    return true;
}

// Lists and count are replaced together so that they describe the same single study. NrOfStudies
// is left alone; takeNrOfStudiesFromList sets it from the count stored here.
void publishRegionGlmStudy(GLMState& g, const RegionGlmStudy& study)
{
    g.StudyNames = QStringList{study.data};
    g.studyDesignFiles = QStringList{study.designFile};
    g.StudySSMNames = QStringList{study.ssm};
    g.nrOfListedStudies = 1;
    g.mdmZTransformation = 0;
    g.mdmSeparatePredictors = 0;
    g.glmPSCTransformation = true;
}

void takeNrOfStudiesFromList(GLMState& g)
{
    g.NrOfStudies = g.nrOfListedStudies;
}

void clearRegionGlmDesign(GLMState& g)
{
    g.NrOfPredictors = 0;
    g.GLMDesignMatrix.clear();
    g.PredictorNames.clear();
}

// With 5 predictors, the first confound at 3 and columns 1 and 4 all zero, one column of each kind
// goes: the first confound becomes 2 and the confound count drops by one.
void dropZeroRegionPredictors(GLMState& g)
{
    const int P = g.NrOfPredictors, T = g.glmNrOfTimePoints;
    int droppedInterest = 0, droppedConfounds = 0;
    // The columns are counted before the removal, while their indexes still match
    // glmFirstConfoundPredictor. A matrix smaller than P x T is not read, and both counts stay 0.
    if (g.GLMDesignMatrix.size() >= size_t(P) * size_t(T))
        for (int j = 0; j < P; ++j) {
            bool zero = true;
            for (int t = 0; t < T && zero; ++t)
                zero = g.GLMDesignMatrix[size_t(t) * size_t(P) + size_t(j)] == 0.0f;
            if (zero)
                ++(j < g.glmFirstConfoundPredictor ? droppedInterest : droppedConfounds);
        }
    g.NrOfPredictors = removeZeroPredictors(g, P, T);
    g.glmFirstConfoundPredictor -= droppedInterest;
    g.NrOfConfoundsSet -= droppedConfounds;
    if (g.glmNrOfSubjects == 0)
        g.glmNrOfSubjects = 1;
    // The full name list has to be in place first, because the deleted names are then taken out of
    // it.
    g.PredictorNames = g.msDesignPredictorNames;
    if (g.removedPredictorCount > 0)
        removeDeletedPredictorNames(g);
}

// An index outside the list is ignored; the list never grows here.
void setContrastName(GLMState& g, int c, const QString& name)
{
    if (c >= 0 && c < g.contrastNames.size())
        g.contrastNames[c] = name;
}

void listAncovaStudies(GLMState& g, const QStringList& files)
{
    g.StudyNames = files;
    g.nrOfListedStudies = int(files.size());
}

void listGlmStudies(GLMState& g)
{
    g.nrOfListedStudies = g.NrOfStudies;
}

void clearRfxOverlay(GLMState& g)
{
    g.rfxMaps = 0;
    g.rfxTwoGroups = false;
}

// The SSM names are cleared because they belonged to the previous studies. nrOfListedStudies keeps
// its value until listGlmStudies copies the new count.
void publishVmpGlmStudies(GLMState& g, const VmpGlmStudies& v)
{
    g.NrOfPredictors = v.nrOfPredictors;
    g.NrOfStudies = v.nrOfStudies;
    g.glmSeparatePredictors = v.separatePredictors;
    g.StudyNames = v.studies;
    g.StudySSMNames.clear();
}

namespace {

// The result data that stay with the document while the rest is copied.
struct KeptResults
{
    GlmSnapshotKeeps keep;
    MapValues glmBetaMaps;
    // Each element's own design goes with the maps it made.
    std::vector<float> glmVoxelXtXInverse;
    std::vector<ReferencedVtcStamp> glmElementDesignSources;
    QString glmElementInversesMissing;
    FdrTable fdrPValues;

    KeptResults(GLMState& g, GlmSnapshotKeeps k) : keep(k)
    {
        if (keep == GlmSnapshotKeeps::Nothing)
            return;
        glmBetaMaps = std::move(g.glmBetaMaps);
        // A moved-from container may hold anything, so it is emptied explicitly before the state
        // is copied.
        g.glmBetaMaps.clear();
        glmVoxelXtXInverse = std::move(g.glmVoxelXtXInverse);
        glmElementDesignSources = std::move(g.glmElementDesignSources);
        glmElementInversesMissing = std::move(g.glmElementInversesMissing);
        // Comes after the three moves, so the kept members already hold the document's data.
        dropElementDesigns(g);
        if (keep == GlmSnapshotKeeps::MapsAndFdr) {
            fdrPValues = takeFdrPValues(g);
        }
    }
    // Must run exactly once per keeper: it moves the members out, and a second call would
    // overwrite the document's maps with moved-from data.
    void putBack(GLMState& g)
    {
        if (keep == GlmSnapshotKeeps::Nothing)
            return;
        g.glmBetaMaps = std::move(glmBetaMaps);
        g.glmVoxelXtXInverse = std::move(glmVoxelXtXInverse);
        g.glmElementDesignSources = std::move(glmElementDesignSources);
        g.glmElementInversesMissing = std::move(glmElementInversesMissing);
        if (keep == GlmSnapshotKeeps::MapsAndFdr)
            setFdrPValues(g, std::move(fdrPValues));
    }
};

} // namespace

// The state is not const because its maps leave it during the copy, which avoids holding them
// twice. Unless Nothing is kept, the returned snapshot therefore has no beta maps.
GLMState glmStateSnapshot(GLMState& g, GlmSnapshotKeeps keep)
{
    KeptResults kept(g, keep);
    GLMState copy;
    try {
        copy = g;
    } catch (...) {
        // A copy that runs out of memory must not cost the document its maps, so they return
        // before the exception goes on.
        kept.putBack(g);
        throw;
    }
    kept.putBack(g);
    return copy;
}

// The maps that survive are those the document holds now, not any in the snapshot: they are set
// aside before the assignment and overwrite its result afterwards.
void restoreGlmState(GLMState& g, GLMState snapshot, GlmSnapshotKeeps keep)
{
    KeptResults kept(g, keep);
    g = std::move(snapshot);
    kept.putBack(g);
}
