#pragma once
// Shared ANCOVA types: the design the ANCOVA dialog holds, the design code its
// counts give, the map count of a code, the cell index, the result grid, and
// the hand-over of a design into a document's ANCOVA block.
//
//   const int code = designCodeFor(W, B, C);          // 0: no design serves the counts
//   const int maps = nrOfMapsFor(code, a, b, c, G, C);
//   ANCOVAState next = handOverDesign(doc, design, outputPath, glmName, studies);

#include "ancova/ancova_state.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <cstdint>

// The non-widget design and data members of the ANCOVA dialog.
struct AncovaDesign {
    int nrOfWithinFactors = 0;
    std::array<int, 3> nrOfLevels{};
    std::array<QString, 3> withinFactorNames;
    std::array<QStringList, 3> levelNames;
    int nrOfBetweenFactors = 0;
    std::array<int, 2> nrOfGroups{};
    std::array<QString, 2> betweenFactorNames;
    std::array<QStringList, 2> groupNames;
    int nrOfCovariates = 0;
    QStringList covariateNames;
    int nrOfSubjects = 0;
    QStringList subjectNames;
    QString dependentVariableName = QStringLiteral("Dependent Variable");

    int nrOfConditions = 0;
    QStringList conditionNames;
    QVector<float> originalMatrix;
    QVector<int> assignedConditions1W;
    QVector<int> assignedConditions2W;
    QVector<int> assignedConditions3W;
    int assignedCondition1B0W = 0;
    QVector<float> dependentDataMatrix;
    QVector<int> groupingMatrix;
    QVector<float> covariatesMatrix;
    QVector<int> contrastWeights;
    QVector<float> contrastValues;
    QString contrastName;   // text of the contrast name field
};

// Design codes of the block.
enum AncovaDesignCode : int {
    kAncovaNoDesign = 0,
    kAncovaOneWithin = 1,
    kAncovaTwoWithin = 2,
    kAncovaOneWithinOneBetween = 3,
    kAncovaCovariatesOnly = 4,
    kAncovaThreeWithin = 5,
    kAncovaOneBetween = 6,
    kAncovaCovariateOld = 7,
    kAncovaNoFactor = 8,
    kAncovaTwoWithinOneBetween = 9,
    kAncovaRegression = 11,
};

// The design code computed for W within factors, B between factors and C
// covariates; 0 when no design serves these counts.
int designCodeFor(int W, int B, int C);

// Every covariate value must be a finite number. values: n x C, subject
// after subject. False with why naming the first covariate and subject that
// break this ("The covariate "Age" of subject 3 is not a finite number.").
[[nodiscard]] bool covariatesFinite(const float* values, int n, int C, const QStringList& names, QString& why);
// Every covariate must vary over the subjects: a covariate with one value
// for all of them has no column in the model. values: n x C, subject after
// subject; names: of the covariates (may be short). False with why naming
// the first such covariate.
[[nodiscard]] bool covariatesVary(const float* values, int n, int C, const QStringList& names, QString& why);
// The block's covariates: finite numbers that vary (the two tests above).
[[nodiscard]] bool covariatesUsable(const ANCOVAState& block, QString& why);
// No covariate may be determined by the groups and the covariates before it:
// X is the model (n x p, row after row) whose columns from firstCovariate on
// are the covariates. False with why naming the first such covariate ("The
// covariate "Dose" is determined by the groups.").
[[nodiscard]] bool covariatesIndependent(const double* X, int n, int p, int firstCovariate, const QStringList& names,
                                         QString& why);

// Number of result maps of a design code (1 for a code without maps of its own).
std::int64_t nrOfMapsFor(int code, int a, int b, int c, int G, int C);
std::int64_t nrOfMapsFor(const ANCOVAState& block);

// Within cell of levels i (factor 1), j (factor 2), k (factor 3); factor 1 fastest.
inline int ancovaCellIndex(int i, int j, int k, int a, int b) { return i + a * j + a * b * k; }

struct AncovaGrid {
    int dimX = 0;
    int dimY = 0;
    int dimZ = 0;
    std::int64_t nVox = 0;
};

// Box grid of data type 2; dimX = nVox = vertices for data type 3 (vertices < 0: none given).
AncovaGrid ancovaGridFor(const ANCOVAState& block, int dataType, std::int64_t vertices);

// Name of a data type in messages; empty for an unknown value.
QString ancovaDataTypeName(int dataType);

// Empties the block, keeping the input source, test name, covariate index and
// the design-7 and design-11 tables.
void removeAncovaBlock(ANCOVAState& block);

// The block after the ANCOVA command copied an accepted design into it: a copy
// of `current` emptied, then the design's counts, names, matrices and the GLM
// names. A design with one between factor and no within factor carries its
// dependent condition as the one assigned condition.
ANCOVAState handOverDesign(const ANCOVAState& current, const AncovaDesign& design, const QString& avaPath,
                           const QString& glmFileName, const QStringList& studyFiles);
