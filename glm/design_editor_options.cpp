#include "glm/design_editor_options.h"

#include "foundation/feedback.h"

#include <algorithm>

std::array<float, 6> twoGammaFields(const std::array<float, 7>& g)
{
    return {g[0] - 1.0f, g[1] - 1.0f, g[5], g[4], g[2], g[3]};
}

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
    v.hrf = m.hrf;
    v.twoGammaFields = twoGammaFields(m.twoGamma);
    v.hemoDelay = m.hemoDelay;
    v.hemoDelta = m.hemoDelta;
    v.hemoTau = m.hemoTau;
    v.repetitionTime = m.repetitionTime;
    v.rescaleMode = m.rescaleMode;
    v.glm = glm;
    v.deconvLags = defaultDeconvLags(m.repetitionTime);
    v.excludeFirst = excludeFirst;
    v.excludeLast = excludeLast;
    v.lockYRange = m.lockYRange;
    v.yRangeMin = m.yRangeMin;
    v.yRangeMax = m.yRangeMax;
    v.firstConfoundSpin = m.firstConfoundPredictor + 1;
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
    m.hrf = v.hrf;
    setTwoGammaFromFields(m.twoGamma, v.twoGammaFields);
    m.hemoDelay = v.hemoDelay;
    m.hemoDelta = v.hemoDelta;
    m.hemoTau = v.hemoTau;
    m.rescaleMode = v.rescaleMode;
    if (v.oneFactorRequest > 0)
        autoFillOneFactor(m, v.oneFactorRequest, v.oneFactorEffectCoding, v.oneFactorApplyHRF);
    if (v.twoFactorRequest > 0 &&
        setTwoFactorsTable(m, v.aLevels, v.bLevels, v.factorCells, v.aHeaders, v.bHeaders))
        autoFillTwoFactors(m, v.twoFactorRequest, v.twoFactorInteractions, v.twoFactorApplyHRF);
    if (v.deconvRequest > 0)
        autoFillDeconv(m, std::max(1, v.deconvLags), v.deconvRequest);
    QString why;
    bool done = true;
    switch (code) {
    case 3: zTransformPredictors(m, false); break;
    case 4: zTransformPredictors(m, true); break;
    case 5: done = scaleAllPredictors(m, v.scaleTarget, why); break;
    case 6: done = v.dctCount <= 0 || addDCTBasisSet(m, v.dctCount, false, why); break;
    case 7: done = v.fourierCycles <= 0 || addFourierBasisSet(m, v.fourierCycles, v.includeLinear, why); break;
    case 8:
        if (v.dctFilter)
            done = v.dctCount <= 0 || filterPredictorsUsingDCTSet(m, v.dctCount, why);
        else
            done = v.fourierCycles <= 0 || filterPredictorsUsingFourierSet(m, v.fourierCycles, why);
        break;
    default: break;
    }
    if (!done)
        showWarningMessageBox(why);
}
