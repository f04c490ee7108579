#pragma once
// Edits of one contrast over the flat weights of the document's contrasts
// (predictor p of contrast c at c x weights-per-contrast + p), the reading of
// subject groups typed into a table, the base folder of the GLM's study files
// and the read-back of the contrast overlay's settings.
//
//   const int w = cycledContrastWeight(old);           // 0 -> 1 -> -1 -> 0
//   balanceContrast(g, c, listed);                     // +1 +1 -1 -> 1 1 -2

#include "glm/glm_state.h"

#include <QString>
#include <QStringList>

#include <vector>

// Sign shown for a weight: 1 for [+] (1 or more), 2 for [-], 0 for none.
int contrastWeightSign(int w);
// "a + b > c + d" from the names of the positive and the negative weights
// (the first n names; "a + b" or " c" when one side is empty).
QString contrastNameFromWeights(const QStringList& names, const std::vector<int>& weights, int n);
// The weight after a click on the sign icon: none -> 1, [+] -> -1, [-] -> 0.
int cycledContrastWeight(int w);
// A typed weight: the text as a base-10 integer; 0 for text that is no number.
int typedContrastWeight(const QString& text);

// Weight of predictor p in contrast c; null when either is out of range.
int* contrastWeight(GLMState& g, int c, int p);
int contrastWeightAt(const GLMState& g, int c, int p);

// Fill: 1 for every predictor of interest, 0 for the confounds (rebuilt name
// by condition for a random-effects GLM). Clear: every weight 0.
void fillContrast(GLMState& g, int c);
void clearContrast(GLMState& g, int c);

// Balances the first `listed` weights of contrast c so that the positive ones
// sum to the absolute sum of the negative ones, reduced by their common
// divisor. Nothing unless both sides are non-empty and differ, or when a
// result does not fit an int. The name becomes the weights ("  %1" / " %1").
bool balanceContrast(GLMState& g, int c, int listed);
QString weightsContrastName(const GLMState& g, int c, int listed);

// Listed predictors whose weight in contrast c is positive (or negative), in order.
std::vector<int> signedPredictorsOf(const GLMState& g, int c, int listed, bool positive);
// Appends a contrast of predictor count weights (name of `listed` zeros) and
// returns its index; -1 without predictors.
int appendEmptyContrast(GLMState& g, int listed);
// One "> 0" contrast per positive (or negative) predictor of contrast c; returns how many.
int addGreaterThanZeroContrasts(GLMState& g, int c, int listed, bool positive);

// ---- Subject groups ----
// The group texts the grouping table opens with: the stored groups when they
// are defined for exactly this many subjects, else "1" each.
QStringList initialGroupTexts(const GLMState& g, int nrOfSubjects);
// Reads the group column back into the document (messages as information
// boxes). A negative subject count counts as none. True when the grouping is
// accepted (two groups of 3 or more); the groups-defined flag says the same.
bool readSubjectGroups(GLMState& g, int nrOfSubjects, const QStringList& groupTexts);

// ---- Study files of the GLM ----
// The longest run of leading folder components ("/", "data/", ...) all paths
// share; empty or ending in "/". A single path gives its whole folder.
QString commonBaseFolder(const QStringList& paths);
// Each path with the base cut from its front.
QStringList pathsBelowBase(const QStringList& paths, const QString& base);
// Each entry joined to the new base (combinePathAndFileName).
QStringList rebasedPaths(const QString& base, const QStringList& entries);

// ---- The overlay dialog's settings taken back on OK ----
struct OverlayReadBack {
    bool showPositiveContributions = true;
    bool showNegativeContributions = true;
    bool trilinearInterpolation = true;
    bool onlyPlusAsContrast = true;
    float extremeRCThreshold = 0.0f;
    float twoSetDisplayMode = 1.0f;
    float twoSetPThreshold = 0.0001f;
    bool conjunction = false;
    bool randomEffectsAnalysis = false;
    bool twoSetRC = false;
};
// Writes the settings into the document: the threshold clamped to 0 .. 1, and
// for a fixed-effects GLM the percent-signal-change maps switched off when the
// settings or the GLM exclude them.
void applyOverlayReadBack(GLMState& g, const OverlayReadBack& r);
// Whether the percent-signal-change maps must be off for these settings.
bool overlayExcludesPSC(const GLMState& g, bool twoSetRC, bool conjunction, bool randomEffects);
// Drops the all-zero contrasts before a map is made; returns the contrasts
// left (one alone switches the conjunction off).
int prepareOverlayContrasts(GLMState& g);
