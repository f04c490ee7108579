#pragma once

// Statistics and p values of stored map values, statistic thresholds from p,
// and the threshold clamps. The overlay state is passed in; nothing here
// reads a document.
//
//   const StatAndP s = statAndPOfVolumeValue(3.25f, overlay, mapDF1, mapDF2);
//   float p = 0; QString label;  pForStatValue(2.1f, kMapTypeT, 30, 0, p, label);   // "t"

#include "maps/fdr_table.h"
#include "maps/map_type.h"

#include <QString>

#include <optional>
#include <vector>

// The document's current-overlay description.
struct OverlayStatState {
    int currentMapType = kMapTypeT;
    int currentDF1 = 0;
    int currentDF2 = 0;
    int rfxMaps = 0;
    bool rfxTwoGroups = false;
    int glmNrOfSubjects = 0;
};

struct StatAndP {
    float stat = 0.0f;
    float p = 0.0f;
};

// Random-effects degrees of freedom: subjects - 2 with two groups, else - 1.
int dfRFX(const OverlayStatState& s);

// Value of a map of either volume store (the branch by the current type; the
// map's own df for cross-correlation and F) and of a slice map (r folded).
StatAndP statAndPOfVolumeValue(float v, const OverlayStatState& s, int mapDF1, int mapDF2);
StatAndP statAndPOfSliceValue(float v, const OverlayStatState& s);

// p of a statistic of a map type and its label ("t", "r", "F", "z", "PSC", ...; "unknown").
void pForStatValue(float stat, int type, int df1, int df2, float& p, QString& label);

// Statistic whose p is p for the type (1 t, 2 and 3 r, 4 F, 5 z); NaN for other types.
float statisticOfP(double p, int type, int df1, int df2);
// The threshold a p value a user typed gives a map: none for p outside (0, 1)
// (0 or 1 would show every value; text that is no number arrives as NaN),
// for missing degrees of freedom and for types without a p. With a count
// above 0, p is divided by it first (Bonferroni). One rule for volume and
// surface maps.
std::optional<float> thresholdOfP(double p, double bonferroniCount, int type, int df1, int df2);
// Two-tailed p of a statistic (t, r and cross-correlation r, F, z) in double
// precision, for the texts that print it: a strong map's p lies far below
// the single-precision range. Degrees of freedom a distribution does not take
// give the single-precision routines' answer (and their log line); other types NaN.
double pOfStatistic(double stat, int type, int df1, int df2);
// A threshold just above stat, so that the strongest value is not shown.
float aboveEveryStatistic(float stat);

// The FDR table of a map: 8 rows of q, threshold with c = 1, threshold with
// c = ln V + 0.5772, from the map's p table (maps/fdr.h). A level where no
// value passes gets a threshold above every statistic; noneSurvive counts
// those cells.
std::vector<float> fdrThresholdTable(const FdrTable& table, int type, int df1, int df2, int& noneSurvive);

// Threshold clamps of one map (both raised to 0, r capped at 0.999, a lower
// threshold not below the upper raises the upper by the type's step) and of
// the current pair (only the lower raised to 0; types 11 to 13 step 1).
void clampMapThresholds(int type, float& lo, float& hi);
void clampCurrentThresholds(int type, float& lo, float& hi);
