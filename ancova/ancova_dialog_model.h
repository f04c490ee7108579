#pragma once
// The ANCOVA dialog's rules over its design, without widgets: factor rows
// and slots, level and covariate counts, the pages a design shows, cell
// assignment, the contrast over the betas, the table layout and its cell
// texts, and the subjects and conditions of a GLM or map input.
//
//   AncovaDesign d;  applyGeneralDefaults(d);
//   setLevelCount(d, 1, 4);                       // within factor 1 gets four levels
//   const AncovaTableLayout t = tableLayoutFor(d);

#include "ancova/ancova_design.h"

#include <QString>
#include <QStringList>
#include <QVector>

// ---- Counting ----
int getNrOfDataColumns(const AncovaDesign& d);
int getNrOfAllTableColumns(const AncovaDesign& d);
int getColumnOfFirstBetweenFactor(const AncovaDesign& d);
// Factor code of a factor-list row: 1..3 within factor, 4..5 between factor, 0 none.
int factorFromListRow(int W, int B, int row);

// ---- Factor slots (f 1..3 within, 4..5 between; null for any other f) ----
int* factorCountOf(AncovaDesign& d, int f);
QStringList* factorLevelNamesOf(AncovaDesign& d, int f);
QString* factorNameOf(AncovaDesign& d, int f);
int factorCount(const AncovaDesign& d, int f);

// "Within 1 (A): name", ..., "Between 1 (C): name".
QStringList factorListTexts(const AncovaDesign& d);
// "1: name" per level (or group) of factor f.
QStringList levelListTexts(const AncovaDesign& d, int f);

// Defaults of within factors 2 and 3, both between factors and no covariates.
void applyGeneralDefaults(AncovaDesign& d);
// Every within (between) slot with fewer than two names gets "Level 1", "Level 2".
void ensureTwoLevelNames(AncovaDesign& d, bool within, bool between);
// Raising appends "Level %1" names up to n; lowering keeps the names (at least 2 levels).
void setLevelCount(AncovaDesign& d, int f, int n);
// Removes level `row` of factor f, keeping the last name as a spare; false at 2 levels.
bool removeLevelAt(AncovaDesign& d, int f, int row);
// Removes the factor of list row `row`; later within slots move down. False when the row shows none.
bool removeFactorAt(AncovaDesign& d, int row);
// Moves the covariate count one step toward `target`; each subject keeps its
// values of the remaining covariates, a new covariate is 0 for everyone.
void stepCovariateCount(AncovaDesign& d, int target);

// ---- Pages ----
struct AncovaPages {
    bool contrast = false;   // no factor: the subjects' contrast values
    bool assign = false;     // within factors, or one between factor with conditions to choose
};
AncovaPages designPagesFor(int W, int B, int nrOfConditionNames);

// ---- Cell assignment ----
struct AncovaAssignmentTable {
    int rows = 0;
    int columns = 0;
    QStringList rowHeaders;
    QStringList columnHeaders;
    QStringList cells;   // row after row
};
// Lays out the assignment table of the design; an assignment vector of
// another length (or a design without conditions) gets its default first.
AncovaAssignmentTable layOutAssignment(AncovaDesign& d);
// Stores the condition named `text` in cell (row, col); false when no condition has that name.
bool assignConditionInCell(AncovaDesign& d, int row, int col, const QString& text);
// Every cell takes the last condition whose name holds all the cell's level names.
void autoAssignConditions(AncovaDesign& d);
// Dependent values of every subject and cell from the assigned conditions.
void updateDependentDataFromAssignedConditions(AncovaDesign& d);

// ---- Contrast over the betas ----
struct AncovaContrastStep {
    int weight = 0;
    int data = 0;   // 0 zero, 1 plus, 2 minus
};
// The weight after a click on an item holding `data`: 0 -> +1 -> -1 -> 0.
AncovaContrastStep nextContrastWeight(int data);
// "A + B > C"; an empty name when names and weights differ in length.
QString contrastNameFor(const QStringList& names, const QVector<int>& weights);
// Each subject's weighted sum of its values (single precision, beta order)
// into contrastValues and the dependent column; false when the design has
// factors or the weights do not fit.
bool updateContrastValues(AncovaDesign& d);

// ---- Tables ----
// Sizes the grouping matrix and gives every subject still in group 0 its
// default group: consecutive blocks of n div G subjects (at least 1), the
// rest in the last group.
void assignDefaultGroups(AncovaDesign& d);
struct AncovaTableLayout {
    int rows = 0;
    int fullColumns = 0;
    int measurementColumns = 0;
    int groupColumns = 0;
    int covariateColumns = 0;
    QStringList fullHeaders;          // column 0 "Subjects" included
    QStringList measurementHeaders;
    QStringList groupHeaders;
    QStringList covariateHeaders;
};
AncovaTableLayout tableLayoutFor(const AncovaDesign& d);
// Text of the design type field; empty for counts no analysis serves.
QString designTypeText(int W, int B, int C);
// Subject names, rebuilt as "Subject %1" when they do not fit the count.
QStringList tableSubjectNames(const AncovaDesign& d);
// "%g" with 6 digits in the C locale.
QString tableValueText(double v);
// False for text that is no number; blank reads as 0. Both give 0 in `v` when false.
bool parseTableValue(const QString& text, float& v);
bool parseTableGroup(const QString& text, int& v);
// A table cell whose text is no number: subject row and full-table column.
struct AncovaBadCell {
    int row = 0;
    int column = 0;
    QString text;
};
// The message naming the first such cell by subject and column header.
QString badCellsMessage(const AncovaDesign& d, const QVector<AncovaBadCell>& cells);
// The subject count of the table mode: values of the remaining subjects kept,
// groups, covariates and input values reset.
void changeNrOfSubjects(AncovaDesign& d, int n);

// ---- Inputs ----
struct AncovaSubjectCondition {
    QString subject;
    QString condition;
    bool hasColon = false;
};
// "Subject [ID]: [DepVar]" split at the first ':'; the condition starts two characters after it.
AncovaSubjectCondition splitSubjectCondition(const QString& name);

struct AncovaInputNames {
    bool accepted = false;
    bool keepContrastPage = false;   // the refusal leaves the contrast page
    QString message;                 // empty: refused without a message
    int nrOfSubjects = 0;
    int valuesPerSubject = 0;        // betas per subject, or conditions per subject
    QStringList conditionNames;
    QStringList subjectNames;
};

struct AncovaGlmNames {
    bool hasData = false;
    int separatePredictors = 0;   // 2: per subject
    bool rfxLayout = false;
    int rfxSubjects = 0;
    int rfxPredictorsPerSubject = 0;
    int subjects = 0;             // getNrOfGLMSubjects
    int predictors = 0;
    int studies = 0;
    int confounds = 0;            // getNrOfConfounds
    QStringList predictorNames;
};
AncovaInputNames namesFromGLM(const AncovaGlmNames& g);
// Map input: every map name must read subject s, condition j for s = i div k, j = i mod k.
AncovaInputNames namesFromMaps(const QStringList& mapNames, bool surface);
