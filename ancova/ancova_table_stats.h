#pragma once
// Statistics of the ANCOVA dialog's table: one function per design, from the
// design's counts, names and matrices to a record of every number its result
// page prints. Sums, fits and inverses are in double; nothing here shows a
// window or writes a file (the page writers are in ancova_table_pages.h).
//
//   AncovaTableRun run = computeTableStatistics(design, tableName);
//   if (!run.message.isEmpty()) showWarningMessageBox(run.message);
//   resultNote = run.note;   // every computation starts from an empty note

#include "ancova/ancova_design.h"

#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <vector>

// The error mean square below which F and p are undefined.
inline constexpr double kAncovaWithinMsFloor = 1e-5;
inline constexpr double kAncovaBetweenMsFloor = double(float(1e-5));   // 9.999999747378752e-6
// True when an error mean square is below the floor (a NaN is not below).
inline bool ancovaErrorTooSmall(double ms, double floor) { return ms < floor; }

// One line of an ANOVA table.
struct AncovaTableRow {
    enum Kind { Effect, Error, Summary, Total };
    Kind kind = Effect;
    QString label;        // as printed, names not yet escaped
    double ss = 0.0;
    int df = 0;
    double ms = 0.0;
    double F = 0.0;
    double p = 1.0;
    bool undefined = false;   // error mean square too small: F and p undefined
    bool bareEmptyCells = false;   // the subjects-within-groups rows end in "<td></td>"
};

struct AncovaTTestResult {
    double mean = 0.0;
    int df = 0;
    double t = 0.0;
    double p = 1.0;
    bool undefined = false;   // no variance: t and p undefined
};

struct AncovaOneWayResult {
    std::vector<double> means;   // per group
    AncovaTableRow treatments, error, total;
    double d05 = 0.0, d01 = 0.0;
};

// Repeated-measures (no group) and mixed (one between factor) ANOVA.
struct AncovaRepeatedResult {
    int W = 1;
    int groups = 0;                 // 0: no between factor
    std::vector<double> cellMeans;  // per cell; mixed: per group then cell (group-major)
    std::vector<AncovaTableRow> rows;   // in page order
    double d05 = 0.0, d01 = 0.0;    // one within factor without groups
};

struct AncovaScatterCurve {
    QVector<QPointF> points;
    std::uint32_t rgb = 0;      // 0xRRGGBB
    int thickness = 1;
    int diskRadius = 1;
    bool line = false;
    bool disks = false;
};

struct AncovaCovarianceResult {
    int N = 0, G = 0, C = 0, P = 0, Q = 0;
    double SST = 0.0, SSR = 0.0, SSE = 0.0, SSRr = 0.0, SSRg = 0.0;
    AncovaTableRow treatments, error, total;
    std::vector<double> b;                 // full model coefficients
    std::vector<double> bSlopes;           // slopes model coefficients
    std::vector<double> xtxInverse;        // P x P
    double mseT = 0.0;                     // error variance of the t tests
    std::vector<double> means;             // per group, before adjustment
    std::vector<double> adjustedMeans;     // per group
    std::vector<std::vector<double>> covariateMeans;   // C rows of G
    struct Pair { int i, j; double estimate, t, p; };
    std::vector<Pair> pairs;               // (1,2), (1,3), ... 1-based groups
    struct Covariate { double coefficient, t, p; };
    std::vector<Covariate> covariates;
    bool slopesTestable = true;            // N > Q
    double FS = 0.0, pS = 1.0;
    int dfS = 0, dfSE = 0;
    std::vector<double> groupSlopes;       // C = 1: per group
    double meanSlope = 0.0;
    bool noVarianceExplained = false;      // SSR <= 0
    double d05 = 0.0, d01 = 0.0;
};

struct AncovaCorrelationResult {
    int df = 0;
    std::vector<double> r, p;
};

// Each returns false with a message (empty: a silent refusal, as for a table too
// small for the design) when it cannot compute. `note` is the new result note.
bool computeTableTTest(const AncovaDesign& d, AncovaTTestResult& out, QString& note, QString& message);
bool computeTableOneWayAnova(const AncovaDesign& d, AncovaOneWayResult& out, QString& note, QString& message);
bool computeTableRepeatedAnova(const AncovaDesign& d, AncovaRepeatedResult& out, QString& note, QString& message);
bool computeTableMixedAnova(const AncovaDesign& d, AncovaRepeatedResult& out, QString& note, QString& message);
bool computeTableAncova(const AncovaDesign& d, AncovaCovarianceResult& out, QString& note, QString& message);
bool computeTableCorrelations(const AncovaDesign& d, AncovaCorrelationResult& out, QString& note,
                              QString& message);

// The curves of the ANCOVA scatter plot (one covariate): per group its points
// (curve k - 1), then per group its own slope and the mean slope as segments.
std::vector<AncovaScatterCurve> ancovaScatterCurves(const AncovaDesign& d, const AncovaCovarianceResult& r);

// Scheffe critical distance between the means of the two smallest groups.
double scheffeDistance(double Fcrit, int dfEffect, double msError, int n1, int n2);
