#pragma once
// The design editor's own predictors over one run: filled from protocol
// conditions, convolved, built as factorial or deconvolution designs, extended
// by confound sets, read from and handed to the document's design. Predictor p
// at time point t is at p x nrOfTimePoints + t. Modifier keys are passed in.
//
//   DesignEditorModel m = newDesignEditorModel(200, 2000.0f, protocol);
//   autoFillOneFactor(m, 2, false, true);
//   copyDesignToGLMState(m, doc.glm());

#include "glm/glm_state.h"
#include "protocols/protocol_state.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

enum class EditorHRF { TwoGamma, Boynton, Shift };

struct EditorMsEvent {
    QString conditionName;
    int onset = 0;       // ms
    int offset = 0;      // ms
    int predictor = 0;   // 0-based
    int weight = 0;      // value x 1000, rounded
};

struct DesignEditorModel {
    int nrOfTimePoints = 0;
    int nrOfPredictors = 0;              // the constant never counts
    int firstConfoundPredictor = 1;      // predictors of interest; -1: all
    int currentPredictor = 0;            // 0-based
    std::vector<float> values;
    QStringList names;
    std::vector<ProtocolCondition> conditions;
    int timeResolution = 1;              // 1 volumes, 2 milliseconds
    float repetitionTime = 0.0f;         // ms; 0 unknown
    std::vector<EditorMsEvent> msEvents;
    // Haemodynamic model.
    EditorHRF hrf = EditorHRF::TwoGamma;
    std::array<float, 7> twoGamma{6.0f, 16.0f, 1.0f, 1.0f, 6.0f, 0.0f, 32.0f};
    float hemoDelta = 2.5f;              // s
    float hemoTau = 1.25f;               // s
    int hemoDelay = 1;                   // volumes of the shift model
    int rescaleMode = 0;                 // 0 none, 1 when no value is negative, 2 always
    // Two-factor table: condition of cell (a, b) at a x factorBLevels + b.
    int factorALevels = 0;
    int factorBLevels = 0;
    std::vector<int> factorCellConditions;
    QStringList factorALevelNames, factorBLevelNames;
    // Plot value range.
    bool lockYRange = false;
    float yRangeMin = -0.5f;
    float yRangeMax = 1.5f;

    float value(int p, int t) const { return values[size_t(p) * size_t(nrOfTimePoints) + size_t(t)]; }
    float& value(int p, int t) { return values[size_t(p) * size_t(nrOfTimePoints) + size_t(t)]; }
    bool milliseconds() const { return timeResolution == 2; }
};

// One all-zero predictor "P 1" over the protocol's conditions.
DesignEditorModel newDesignEditorModel(int nrOfTimePoints, float repetitionTime, const ProtocolState& protocol);

// ---- Predictor list
void addEditorPredictor(DesignEditorModel& m);
// p 0-based; nothing with one predictor or p out of range.
void deleteEditorPredictor(DesignEditorModel& m, int p);
void deleteAllEditorPredictors(DesignEditorModel& m);
void clearEditorPredictor(DesignEditorModel& m, int p);
void removePredictorMsecIntervals(DesignEditorModel& m, int p);
void removeFirstPredictorIfZero(DesignEditorModel& m);
// First condition whose name is contained in name; -1 when none.
int conditionIndexFromPredictorName(const DesignEditorModel& m, const QString& name);

// ---- Protocol-based filling and convolution
// shift: the Shift key is held.
void setConditionIntervals(DesignEditorModel& m, int condition, float value, int p, bool shift = false);
void setConditionOnsetShifted(DesignEditorModel& m, int condition, int shift, float value, int p);
// Shift rule of a right click or fill with value 1.
inline float shiftRaised(float v) { return v >= 0.0f ? v + 0.1f : 1.0f; }
// Convolves or shifts predictor p, then rescales it. False (predictor kept)
// with the reason when the TR is unknown for a model that needs it.
[[nodiscard]] bool applyEditorHRF(DesignEditorModel& m, int p, QString& why);
// 1-ms boxcar of predictor p's events, trMs x nrOfTimePoints samples.
std::vector<float> eventBoxcar(const DesignEditorModel& m, int p);
// Runs of a boxcar as events of predictor p named name.
void encodeBoxcar(DesignEditorModel& m, const std::vector<float>& q, int p, const QString& name);

// ---- Factorial and deconvolution designs (mode 1 all, 2 without the first,
// 3 without the last condition or level). Messages go to the feedback sink.
void autoFillOneFactor(DesignEditorModel& m, int mode, bool effectCoding, bool applyHRF);
// Cell texts must name conditions; empty level names become A%i / B%i.
[[nodiscard]] bool setTwoFactorsTable(DesignEditorModel& m, int aLevels, int bLevels, const QStringList& cellTexts,
                                      const QStringList& aHeaders, const QStringList& bHeaders);
void autoFillTwoFactors(DesignEditorModel& m, int mode, bool interactions, bool applyHRF);
void subtractExcludedPredictor(DesignEditorModel& m, int first, int last, int excluded);
void multiplyPredictors(DesignEditorModel& m, int a, int b, int target);
void autoFillDeconv(DesignEditorModel& m, int nrOfLags, int mode);
// Lags covering 20 s; 1 when the TR is unknown.
int defaultDeconvLags(float repetitionTime);

// ---- Confound sets and transforms. False with the reason when refused.
[[nodiscard]] bool addDCTBasisSet(DesignEditorModel& m, int n, bool includeConstant, QString& why);
[[nodiscard]] bool addFourierBasisSet(DesignEditorModel& m, int cycles, bool includeLinear, QString& why);
[[nodiscard]] bool filterPredictorsUsingDCTSet(DesignEditorModel& m, int n, QString& why);
[[nodiscard]] bool filterPredictorsUsingFourierSet(DesignEditorModel& m, int cycles, QString& why);
void zTransformPredictors(DesignEditorModel& m, bool all);
[[nodiscard]] bool scaleAllPredictors(DesignEditorModel& m, float target, QString& why);

// ---- Design files and hand-over
// Replaces (or appends to) the predictors with an SDM or RTC of the run's
// length; the constant of an SDM is left out. False with the reason.
[[nodiscard]] bool loadEditorDesignFile(DesignEditorModel& m, const QString& path, bool append, QString& why);
// Adds ".sdm" unless the last extension already is sdm (any case).
QString sdmSaveName(const QString& chosen);
// Design with a constant "Constant" into the document's design.
void copyDesignToGLMState(const DesignEditorModel& m, GLMState& g);

// ---- Plot layout, shared by the design and the reference editors
struct EditorPlotLayout {
    int W = 0, H = 0;
    float s = 1.0f;
    int B = 0, L = 0, T = 0, R = 0;
    float xs = 0.0f;   // pixels per time point
    int PW = 0, G = 0, x0 = 0, XR = 0, PH = 0;
    int nrOfLabels = 2;
};
// widthDivisor 565 and heightDivisor 145 for the design editor, 520 and 140
// for the reference editor.
EditorPlotLayout editorPlotLayout(int W, int H, int nrOfTimePoints, float widthDivisor, float heightDivisor);
int valueLabelCount(int H, float heightDivisor);
// Axis bottom and top from the lowest and highest value; a locked range with
// min >= max is drawn as automatic.
std::array<float, 2> editorAxisRange(float lo, float hi, bool lock, float lockMin, float lockMax);
int timePointUnderX(const EditorPlotLayout& l, int x);
// 1-based first and last time point of the segment under x (width at least
// one pixel); last may exceed the run.
std::array<int, 2> segmentUnderX(const EditorPlotLayout& l, int x, int segSize, int segOffset);
// First condition with an interval over time point t (0-based); -1 when none
// or in milliseconds without a TR.
int conditionUnderTimePoint(const std::vector<ProtocolCondition>& conditions, int t, int timeResolution, float tr);

// Segment edit by a click: left sets 0 (-1 with Shift), right sets 1 (with
// Shift a value of 0 or more grows by 0.1). first and last are 1-based.
void editDesignSegment(DesignEditorModel& m, int p, int first, int last, bool right, bool shift);

// ---- The reference time course of a correlation: -1 marks a time point
// without a value.
struct ReferenceEditorModel {
    int nrOfTimePoints = 0;
    std::vector<float> values;
    std::vector<ProtocolCondition> conditions;
    int timeResolution = 1;
    float repetitionTime = 0.0f;
    std::vector<EditorMsEvent> msEvents;
    EditorHRF hrf = EditorHRF::TwoGamma;
    std::array<float, 7> twoGamma{6.0f, 16.0f, 1.0f, 1.0f, 6.0f, 0.0f, 32.0f};
    float hemoDelta = 2.5f;
    float hemoTau = 1.25f;
    int hemoDelay = 1;
    bool milliseconds() const { return timeResolution == 2; }
};

ReferenceEditorModel newReferenceEditorModel(int nrOfTimePoints, float repetitionTime, const ProtocolState& protocol);
void setReferenceConditionIntervals(ReferenceEditorModel& m, int condition, float value, bool shift = false);
void editReferenceSegment(ReferenceEditorModel& m, int first, int last, bool right, bool shift);
void clearReference(ReferenceEditorModel& m);
// False (reference kept) with the reason when the TR is needed and unknown.
[[nodiscard]] bool applyReferenceHRF(ReferenceEditorModel& m, QString& why);
// Axis of the reference plot: bottom -0.5 when lo <= 0, top 1.5 or hi + 0.5.
std::array<float, 2> referenceAxisRange(const std::vector<float>& values);
// The first course of an RTC of the run's length; another length is refused.
[[nodiscard]] bool loadReferenceRTC(ReferenceEditorModel& m, const QString& path, QString& why);
// Adds ".rtc" unless the last extension already is rtc (any case).
QString rtcSaveName(const QString& chosen);
[[nodiscard]] bool saveReferenceRTC(const ReferenceEditorModel& m, const QString& path, QString& why);
