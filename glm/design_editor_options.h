#pragma once
// What the design editor's options dialog shows and returns, and what the
// editor does with its result (0 Cancel, 1 OK, 3 z-transform the current
// predictor, 4 all predictors, 5 scale all, 6 add a DCT set, 7 add a Fourier
// set, 8 filter by a basis set). The options dialog itself is installed
// through a hook; without one the editor's Options button is disabled.
//
//   DesignOptionsValues v = designOptionsFromEditor(model, glm, prefs);
//   const int r = hook(parent, v);
//   applyDesignOptions(model, glm, r, v);

#include "document/functional_data_type.h"
#include "glm/design_editor_model.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class CerebrixZnDoc;
class QWidget;

// The GLM options the editor carries between the document and the dialog.
struct EditorGLMOptions {
    int intensityThreshold = 100;
    bool serialCorrelation = false;
    bool ar1MapBefore = false;
    bool ar1MapAfter = false;
    bool zTransformation = false;
    bool pscTransformation = false;
    QString maskFile;
    bool maskUsed = false;
    bool useSSM = false;
    QString ssmFile;
};

struct DesignOptionsValues {
    int dataMode = FunctionalDataType::FMR;   // FMR, VTC of a VMR, or MTC of a mesh
    EditorHRF hrf = EditorHRF::TwoGamma;
    // Fields as shown: response peak - 1, undershoot peak - 1, onset, ratio,
    // response dispersion, undershoot dispersion.
    std::array<float, 6> twoGammaFields{5.0f, 15.0f, 0.0f, 6.0f, 1.0f, 1.0f};
    int hemoDelay = 1;
    float hemoDelta = 2.5f;
    float hemoTau = 1.25f;
    float repetitionTime = 0.0f;              // shown only
    int rescaleMode = 0;
    EditorGLMOptions glm;
    int deconvLags = 1;
    bool excludeFirst = true;                 // the stored defaults for all three designs
    bool excludeLast = false;
    // Requests: 0 none, else the exclusion mode 1..3.
    int oneFactorRequest = 0;
    bool oneFactorEffectCoding = false;
    bool oneFactorApplyHRF = true;
    int twoFactorRequest = 0;
    bool twoFactorInteractions = true;
    bool twoFactorApplyHRF = true;
    int aLevels = 2, bLevels = 2;
    QStringList factorCells, aHeaders, bHeaders;   // cells row after row
    int deconvRequest = 0;
    bool lockYRange = false;
    float yRangeMin = -0.5f, yRangeMax = 1.5f;
    int dctCount = 5;
    int fourierCycles = 2;
    bool includeLinear = true;
    bool dctFilter = false;                   // else the Fourier set filters
    float scaleTarget = 1.0f;
    int firstConfoundSpin = 2;                // 1-based, range 1..predictors + 1
    // What the dialog's own buttons read: the document (not owned; may be
    // null), the protocol's condition names and the editor's predictors.
    CerebrixZnDoc* document = nullptr;
    QStringList conditionNames;
    int nrOfTimePoints = 0;
    int nrOfPredictors = 0;
    std::vector<float> predictorValues;       // predictor p at p x nrOfTimePoints + t
    QStringList predictorNames;
    // The across-VTC design as the document holds it after the dialog.
    bool acrossVTC = false;
    QStringList acrossVTCFiles;
};

// The editor's work for a result code, as the opener carries it out.
struct DesignOptionsAction {
    enum class Kind { None, ZTransformCurrent, ZTransformAll, ScaleAll, AddDCT, AddFourier, FilterDCT, FilterFourier };
    Kind kind = Kind::None;
    int count = 0;            // basis functions or cycles
    float value = 0.0f;       // the new maximum of ScaleAll
    bool includeLinear = false;
    bool operator==(const DesignOptionsAction&) const = default;
};
// Codes 3..8; a basis count that is not above 0 gives None.
DesignOptionsAction designOptionsAction(int code, const DesignOptionsValues& v);

// Runs the options dialog on the values; returns its result code.
using DesignOptionsHook = std::function<int(QWidget* parent, DesignOptionsValues& values)>;

DesignOptionsValues designOptionsFromEditor(const DesignEditorModel& m, const EditorGLMOptions& glm, int dataMode,
                                            bool excludeFirst, bool excludeLast);
// Takes over the result. The confound index and the value range are taken
// whatever the code; the rest only when it is not 0. Requests and actions
// that are refused report through the feedback sink. With the across-VTC
// design on VTC data the predictors become one per listed file; an empty list
// keeps them (and says so).
void applyDesignOptions(DesignEditorModel& m, EditorGLMOptions& glm, int code, const DesignOptionsValues& v);

// The six two-gamma fields as shown (peaks less 1) and back.
std::array<float, 6> twoGammaFields(const std::array<float, 7>& twoGamma);
void setTwoGammaFromFields(std::array<float, 7>& twoGamma, const std::array<float, 6>& fields);

// The haemodynamic model of a design or reference editor as its options
// dialog shows it (with the TR, shown only), and back.
template <class Values, class Model>
void hrfOptionsFromEditor(Values& v, const Model& m)
{
    v.hrf = m.hrf;
    v.twoGammaFields = twoGammaFields(m.twoGamma);
    v.hemoDelay = m.hemoDelay;
    v.hemoDelta = m.hemoDelta;
    v.hemoTau = m.hemoTau;
    v.repetitionTime = m.repetitionTime;
}
template <class Model, class Values>
void hrfEditorFromOptions(Model& m, const Values& v)
{
    m.hrf = v.hrf;
    setTwoGammaFromFields(m.twoGamma, v.twoGammaFields);
    m.hemoDelay = v.hemoDelay;
    m.hemoDelta = v.hemoDelta;
    m.hemoTau = v.hemoTau;
}

// The haemodynamic settings an editor keeps from one model, or takes from
// the document.
template <class Model>
void copyEditorHRF(Model& to, const Model& from)
{
    to.twoGamma = from.twoGamma;
    to.hemoDelta = from.hemoDelta;
    to.hemoTau = from.hemoTau;
    to.hemoDelay = from.hemoDelay;
}

template <class Model, class Doc>
void takeDocumentHRF(Model& m, const Doc& doc)
{
    m.twoGamma = doc.HRFValues;
    m.hemoDelta = doc.HemoDelta;
    m.hemoTau = doc.HemoTau;
    m.hemoDelay = doc.HemoDelay;
}

// Exclusion mode of the stored defaults: 2 first, else 3 last, else 1.
inline int exclusionMode(bool excludeFirst, bool excludeLast)
{
    return excludeFirst ? 2 : (excludeLast ? 3 : 1);
}
