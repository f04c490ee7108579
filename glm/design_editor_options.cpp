/*
 * Moves the design editor's settings into a set of dialog values and carries the edited values
 * back into the model. designOptionsFromEditor fills the values before the dialog runs;
 * applyDesignOptions takes them afterwards together with the result code. There the settings go in
 * first, then the requested predictor fills, and last the single action that designOptionsAction
 * picks from the code. The steps change one shared model in place, so a later step works on the
 * predictors an earlier one left.
 */
#include "glm/design_editor_options.h"

#include "document/functional_data_type.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

#include <algorithm>

namespace {

// One empty predictor per listed VTC, named after its file.
void setAcrossVTCPredictors(DesignEditorModel& m, const QStringList& files)
{
    // Starts from an empty list, so predictors of an earlier design do not stay among the listed
    // files.
    deleteAllEditorPredictors(m);
    while (m.nrOfPredictors < files.size())
        addEditorPredictor(m);
    for (int i = 0; i < files.size(); ++i)
        m.names[i] = getFileNameFromFullFileName(files[i]);
}

}  // namespace

// Reorders as well as shifts: {6, 16, 1, 1, 6, 0, x} becomes {5, 15, 0, 6, 1, 1}. g[6] has no
// field.
std::array<float, 6> twoGammaFields(const std::array<float, 7>& g)
{
    return {g[0] - 1.0f, g[1] - 1.0f, g[5], g[4], g[2], g[3]};
}

// The inverse mapping, so both index lists must change together; g[6] keeps its value.
void setTwoGammaFromFields(std::array<float, 7>& g, const std::array<float, 6>& f)
{
    g[0] = f[0] + 1.0f;
    g[1] = f[1] + 1.0f;
    g[5] = f[2];
    g[4] = f[3];
    g[2] = f[4];
    g[3] = f[5];
}

DesignOptionsValues designOptionsFromEditor(const DesignEditorModel& m, const EditorGLMOptions& glm, int dataMode,
                                            bool excludeFirst, bool excludeLast)
{
    DesignOptionsValues v;
    v.dataMode = dataMode;
    hrfOptionsFromEditor(v, m);
    v.rescaleMode = m.rescaleMode;
    v.glm = glm;
    v.deconvLags = defaultDeconvLags(m.repetitionTime);
    v.excludeFirst = excludeFirst;
    v.excludeLast = excludeLast;
    v.lockYRange = m.lockYRange;
    v.yRangeMin = m.yRangeMin;
    v.yRangeMax = m.yRangeMax;
    // 0-based in the model, 1-based in the dialog: index 0 shows as 1.
    v.firstConfoundSpin = m.firstConfoundPredictor + 1;
    for (const ProtocolCondition& c : m.conditions)
        v.conditionNames.append(c.name);
    v.nrOfTimePoints = m.nrOfTimePoints;
    v.nrOfPredictors = m.nrOfPredictors;
    v.predictorValues = m.values;
    v.predictorNames = m.names;
    return v;
}

void applyDesignOptions(DesignEditorModel& m, EditorGLMOptions& glm, int code, const DesignOptionsValues& v)
{
    m.firstConfoundPredictor = std::max(0, v.firstConfoundSpin - 1);
    m.lockYRange = v.lockYRange;
    m.yRangeMin = v.yRangeMin;
    m.yRangeMax = v.yRangeMax;
    if (code == 0)
        return;
    glm = v.glm;
    // Comes before the fills below, which get this same model and so find the new haemodynamic
    // settings in it.
    hrfEditorFromOptions(m, v);
    m.rescaleMode = v.rescaleMode;
    // Copies, because v is const and the across-VTC design clears both requests, even when its
    // file list is empty.
    int oneFactor = v.oneFactorRequest, deconv = v.deconvRequest;
    if (v.dataMode == FunctionalDataType::VTC && v.acrossVTC) {
        oneFactor = deconv = 0;
        if (v.acrossVTCFiles.isEmpty())
            showWarningMessageBox(QStringLiteral("WARNING: No VTC files are listed for the across-VTC design.\n\n"
                                                 "The predictors were kept."));
        else
            setAcrossVTCPredictors(m, v.acrossVTCFiles);
    }
    if (oneFactor > 0)
        autoFillOneFactor(m, oneFactor, v.oneFactorEffectCoding, v.oneFactorApplyHRF);
    // The table goes in first; if setTwoFactorsTable refuses it, the && skips the fill.
    if (v.twoFactorRequest > 0 &&
        setTwoFactorsTable(m, v.aLevels, v.bLevels, v.factorCells, v.aHeaders, v.bHeaders))
        autoFillTwoFactors(m, v.twoFactorRequest, v.twoFactorInteractions, v.twoFactorApplyHRF);
    if (deconv > 0)
        autoFillDeconv(m, std::max(1, v.deconvLags), deconv);
    const DesignOptionsAction a = designOptionsAction(code, v);
    QString why;
    // Stays true for the z-transforms and for None, which give no reason to show.
    bool done = true;
    using K = DesignOptionsAction::Kind;
    switch (a.kind) {
    case K::ZTransformCurrent: zTransformPredictors(m, false); break;
    case K::ZTransformAll: zTransformPredictors(m, true); break;
    case K::ScaleAll: done = scaleAllPredictors(m, a.value, why); break;
    case K::AddDCT: done = addDCTBasisSet(m, a.count, false, why); break;
    case K::AddFourier: done = addFourierBasisSet(m, a.count, a.includeLinear, why); break;
    case K::FilterDCT: done = filterPredictorsUsingDCTSet(m, a.count, why); break;
    case K::FilterFourier: done = filterPredictorsUsingFourierSet(m, a.count, why); break;
    case K::None: break;
    }
    if (!done)
        showWarningMessageBox(why);
}

DesignOptionsAction designOptionsAction(int code, const DesignOptionsValues& v)
{
    using K = DesignOptionsAction::Kind;
    DesignOptionsAction a;
    switch (code) {
    case 3: a.kind = K::ZTransformCurrent; break;
    case 4: a.kind = K::ZTransformAll; break;
    case 5: a.kind = K::ScaleAll; a.value = v.scaleTarget; break;
    case 6: a.kind = K::AddDCT; a.count = v.dctCount; break;
    case 7: a.kind = K::AddFourier; a.count = v.fourierCycles; a.includeLinear = v.includeLinear; break;
    case 8:
        // One code serves both basis sets, so kind and count must follow the same flag: dctFilter
        // false with fourierCycles 2 gives FilterFourier with count 2.
        a.kind = v.dctFilter ? K::FilterDCT : K::FilterFourier;
        a.count = v.dctFilter ? v.dctCount : v.fourierCycles;
        break;
    default: break;
    }
    // Scaling and the z-transforms leave count at 0, so without this test they would turn into
    // None below.
    const bool counted = a.kind == K::AddDCT || a.kind == K::AddFourier || a.kind == K::FilterDCT || a.kind == K::FilterFourier;
    return counted && a.count <= 0 ? DesignOptionsAction{} : a;
}
