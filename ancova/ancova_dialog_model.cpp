#include "ancova/ancova_dialog_model.h"

#include "glm/contrast_edits.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kLevel = QStringLiteral("Level %1");

QStringList twoLevels() { return {kLevel.arg(1), kLevel.arg(2)}; }

const QVector<int>* assignmentOf(const AncovaDesign& d)
{
    switch (d.nrOfWithinFactors) {
    case 1: return &d.assignedConditions1W;
    case 2: return &d.assignedConditions2W;
    case 3: return &d.assignedConditions3W;
    default: return nullptr;
    }
}

QVector<int>* assignmentOf(AncovaDesign& d)
{
    return const_cast<QVector<int>*>(assignmentOf(static_cast<const AncovaDesign&>(d)));
}

// Keeps columns 0 .. min(from, to) - 1 of every row; new columns are 0.
template <typename T> QVector<T> relaidOut(const QVector<T>& m, int rows, int from, int to)
{
    QVector<T> out(qsizetype(std::max(0, rows)) * std::max(0, to), T(0));
    const int keep = std::min(from, to);
    for (int s = 0; s < rows; ++s)
        for (int c = 0; c < keep; ++c) {
            const qsizetype at = qsizetype(s) * from + c;
            if (at < m.size())
                out[qsizetype(s) * to + c] = m[at];
        }
    return out;
}

QString nameAt(const QStringList& names, int i) { return names.value(i); }

} // namespace

// ---- Counting ----

int getNrOfDataColumns(const AncovaDesign& d)
{
    const auto& L = d.nrOfLevels;
    switch (d.nrOfWithinFactors) {
    case 0: return 1;
    case 1: return L[0];
    case 2: return L[0] * L[1];
    case 3: return L[0] * L[1] * L[2];
    default: return 0;
    }
}

int getNrOfAllTableColumns(const AncovaDesign& d)
{
    return getNrOfDataColumns(d) + d.nrOfBetweenFactors + d.nrOfCovariates;
}

int getColumnOfFirstBetweenFactor(const AncovaDesign& d)
{
    return d.nrOfWithinFactors >= 1 && d.nrOfWithinFactors <= 3 ? getNrOfDataColumns(d) : 1;
}

int factorFromListRow(int W, int B, int row)
{
    // The list holds W + B rows; a row beyond them shows no factor.
    if (row < 0 || row >= W + B)
        return 0;
    switch (row) {
    case 0: return W > 0 ? 1 : (B >= 1 ? 4 : 0);
    case 1: return W > 1 ? 2 : (W == 1 ? 4 : 5);
    case 2: return W == 3 ? 3 : (W == 2 ? 4 : (W == 1 ? 5 : 0));
    case 3: return W == 3 ? 4 : (W == 2 ? 5 : 0);
    case 4: return 5;
    default: return 0;
    }
}

// ---- Factor slots ----

int* factorCountOf(AncovaDesign& d, int f)
{
    if (f >= 1 && f <= 3)
        return &d.nrOfLevels[size_t(f - 1)];
    if (f == 4 || f == 5)
        return &d.nrOfGroups[size_t(f - 4)];
    return nullptr;
}

QStringList* factorLevelNamesOf(AncovaDesign& d, int f)
{
    if (f >= 1 && f <= 3)
        return &d.levelNames[size_t(f - 1)];
    if (f == 4 || f == 5)
        return &d.groupNames[size_t(f - 4)];
    return nullptr;
}

QString* factorNameOf(AncovaDesign& d, int f)
{
    if (f >= 1 && f <= 3)
        return &d.withinFactorNames[size_t(f - 1)];
    if (f == 4 || f == 5)
        return &d.betweenFactorNames[size_t(f - 4)];
    return nullptr;
}

int factorCount(const AncovaDesign& d, int f)
{
    const int* c = factorCountOf(const_cast<AncovaDesign&>(d), f);
    return c ? *c : 0;
}

QStringList factorListTexts(const AncovaDesign& d)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMN");
    QStringList out;
    for (int i = 0; i < std::min(d.nrOfWithinFactors, 3); ++i)
        out << QStringLiteral("Within %1 (%2): %3").arg(i + 1).arg(letters[i]).arg(d.withinFactorNames[size_t(i)]);
    for (int j = 0; j < std::min(d.nrOfBetweenFactors, 2); ++j)
        out << QStringLiteral("Between %1 (%2): %3")
                   .arg(j + 1)
                   .arg(letters[std::min(d.nrOfWithinFactors + j, 13)])
                   .arg(d.betweenFactorNames[size_t(j)]);
    return out;
}

QStringList levelListTexts(const AncovaDesign& d, int f)
{
    QStringList out;
    const QStringList* names = factorLevelNamesOf(const_cast<AncovaDesign&>(d), f);
    for (int i = 0; i < factorCount(d, f); ++i)
        out << QStringLiteral("%1: %2").arg(i + 1).arg(names ? names->value(i) : QString());
    return out;
}

void applyGeneralDefaults(AncovaDesign& d)
{
    for (int i = 1; i < 3; ++i) {
        d.withinFactorNames[size_t(i)] = QStringLiteral("Within Factor %1").arg(i + 1);
        d.nrOfLevels[size_t(i)] = 2;
        d.levelNames[size_t(i)] = twoLevels();
    }
    for (int j = 0; j < 2; ++j) {
        d.betweenFactorNames[size_t(j)] = QStringLiteral("Between Factor %1").arg(j + 1);
        d.nrOfGroups[size_t(j)] = 2;
        d.groupNames[size_t(j)] = twoLevels();
    }
    d.nrOfCovariates = 0;
    d.covariateNames.clear();
    d.covariatesMatrix.clear();
}

void ensureTwoLevelNames(AncovaDesign& d, bool within, bool between)
{
    if (within)
        for (QStringList& l : d.levelNames)
            if (l.size() < 2)
                l = twoLevels();
    if (between)
        for (QStringList& l : d.groupNames)
            if (l.size() < 2)
                l = twoLevels();
}

void setLevelCount(AncovaDesign& d, int f, int n)
{
    int* c = factorCountOf(d, f);
    QStringList* names = factorLevelNamesOf(d, f);
    if (!c || !names)
        return;
    if (n > *c) {
        *c = n;
        while (names->size() < *c)
            names->append(kLevel.arg(names->size() + 1));
    } else if (n < *c) {
        *c = std::max(n, 2);
    }
}

bool removeLevelAt(AncovaDesign& d, int f, int row)
{
    int* c = factorCountOf(d, f);
    QStringList* names = factorLevelNamesOf(d, f);
    if (!c || !names || *c <= 2 || row < 0 || row >= *c)
        return false;
    while (names->size() < *c)
        names->append(kLevel.arg(names->size() + 1));
    for (int k = row; k <= *c - 2; ++k)
        (*names)[k] = names->at(k + 1);
    --*c;
    return true;
}

bool removeFactorAt(AncovaDesign& d, int row)
{
    const int f = factorFromListRow(d.nrOfWithinFactors, d.nrOfBetweenFactors, row);
    if (f < 1)
        return false;
    if (f <= 3) {
        for (int i = f - 1; i + 1 < d.nrOfWithinFactors && i + 1 < 3; ++i) {
            d.withinFactorNames[size_t(i)] = d.withinFactorNames[size_t(i + 1)];
            d.nrOfLevels[size_t(i)] = d.nrOfLevels[size_t(i + 1)];
            d.levelNames[size_t(i)] = d.levelNames[size_t(i + 1)];
        }
        --d.nrOfWithinFactors;
    } else {
        --d.nrOfBetweenFactors;
    }
    return true;
}

void stepCovariateCount(AncovaDesign& d, int target)
{
    const int before = d.nrOfCovariates;
    if (target > before)
        d.nrOfCovariates = before + 1;
    else if (target < before)
        d.nrOfCovariates = before - 1;
    else
        return;
    d.covariatesMatrix = relaidOut(d.covariatesMatrix, d.nrOfSubjects, before, d.nrOfCovariates);
    while (d.covariateNames.size() < d.nrOfCovariates)
        d.covariateNames.append(QStringLiteral("Covariate"));
}

// ---- Pages ----

AncovaPages designPagesFor(int W, int B, int nrOfConditionNames)
{
    AncovaPages p;
    p.contrast = W == 0 && B == 0;
    p.assign = W > 0 || (B > 0 && nrOfConditionNames >= 2);
    return p;
}

// ---- Cell assignment ----

AncovaAssignmentTable layOutAssignment(AncovaDesign& d)
{
    AncovaAssignmentTable t;
    const bool conditions = !d.conditionNames.isEmpty();
    const int L1 = d.nrOfLevels[0], L2 = d.nrOfLevels[1], L3 = d.nrOfLevels[2];
    const QStringList &N1 = d.levelNames[0], &N2 = d.levelNames[1], &N3 = d.levelNames[2];
    const auto conditionText = [&](int index) { return nameAt(d.conditionNames, index); };
    QVector<int>* assigned = assignmentOf(d);
    const int cells = assigned ? getNrOfDataColumns(d) : 0;
    if (assigned && (assigned->size() != cells || !conditions)) {
        assigned->fill(0, qsizetype(std::max(0, cells)));
        if (d.nrOfWithinFactors == 1)
            for (int i = 0; i < cells; ++i)
                (*assigned)[i] = i;
    }
    switch (d.nrOfWithinFactors) {
    case 1:
        t.rows = 1;
        t.columns = L1;
        t.rowHeaders << QStringLiteral("Conditions");
        for (int i = 0; i < L1; ++i) {
            t.columnHeaders << nameAt(N1, i);
            t.cells << (conditions ? conditionText(assigned->at(i)) : nameAt(N1, i));
        }
        break;
    case 2:
        t.rows = L2;
        t.columns = L1;
        for (int j = 0; j < L2; ++j)
            t.rowHeaders << nameAt(N2, j);
        for (int i = 0; i < L1; ++i)
            t.columnHeaders << nameAt(N1, i);
        for (int j = 0; j < L2; ++j)
            for (int i = 0; i < L1; ++i)
                t.cells << (conditions ? conditionText(assigned->at(j * L1 + i))
                                       : nameAt(N2, j) + QStringLiteral(" x ") + nameAt(N1, i));
        break;
    case 3:
        t.rows = L3;
        t.columns = L1 * L2;
        for (int k = 0; k < L3; ++k)
            t.rowHeaders << nameAt(N3, k);
        for (int j = 0; j < L2; ++j)
            for (int i = 0; i < L1; ++i)
                t.columnHeaders << nameAt(N1, i) + QStringLiteral(" x ") + nameAt(N2, j);
        for (int k = 0; k < L3; ++k)
            for (int j = 0; j < L2; ++j)
                for (int i = 0; i < L1; ++i)
                    t.cells << (conditions ? conditionText(assigned->at(k * L1 * L2 + j * L1 + i))
                                           : nameAt(N3, k) + QStringLiteral(" x ") + nameAt(N2, j) +
                                                 QStringLiteral(" x ") + nameAt(N1, i));
        break;
    case 0:
        if (d.nrOfBetweenFactors != 1)
            break;
        if (!conditions)
            d.assignedCondition1B0W = 0;
        t.rows = t.columns = 1;
        t.rowHeaders << QStringLiteral("Conditions");
        t.columnHeaders << d.dependentVariableName;
        t.cells << (conditions ? conditionText(d.assignedCondition1B0W) : d.dependentVariableName);
        break;
    default:
        break;
    }
    return t;
}

bool assignConditionInCell(AncovaDesign& d, int row, int col, const QString& text)
{
    if (d.conditionNames.isEmpty())
        return false;
    const int n = int(d.conditionNames.indexOf(text));
    if (n < 0)
        return false;
    const int L1 = d.nrOfLevels[0], L2 = d.nrOfLevels[1];
    QVector<int>* assigned = assignmentOf(d);
    int cell = -1;
    switch (d.nrOfWithinFactors) {
    case 1: cell = col; break;
    case 2: cell = row * L1 + col; break;
    case 3: cell = row * L1 * L2 + col; break;
    case 0:
        if (d.nrOfBetweenFactors < 1)
            return false;
        d.assignedCondition1B0W = n;
        return true;
    default: return false;
    }
    if (!assigned || cell < 0 || cell >= assigned->size())
        return false;
    (*assigned)[cell] = n;
    return true;
}

void autoAssignConditions(AncovaDesign& d)
{
    d.assignedCondition1B0W = 0;
    QVector<int>* assigned = assignmentOf(d);
    if (!assigned || d.conditionNames.isEmpty())
        return;
    const int W = d.nrOfWithinFactors;
    const int L1 = d.nrOfLevels[0], L2 = W > 1 ? d.nrOfLevels[1] : 1, L3 = W > 2 ? d.nrOfLevels[2] : 1;
    if (assigned->size() != getNrOfDataColumns(d))
        return;
    for (int k = 0; k < L3; ++k)
        for (int j = 0; j < L2; ++j)
            for (int i = 0; i < L1; ++i) {
                const QString levels[3] = {nameAt(d.levelNames[0], i), nameAt(d.levelNames[1], j),
                                           nameAt(d.levelNames[2], k)};
                for (int n = 0; n < d.conditionNames.size(); ++n) {
                    const QString& name = d.conditionNames[n];
                    bool match = true;
                    for (int f = 0; f < W && match; ++f)
                        match = name.contains(levels[f]);
                    if (match)
                        (*assigned)[ancovaCellIndex(i, j, k, L1, L2)] = n;
                }
            }
}

void updateDependentDataFromAssignedConditions(AncovaDesign& d)
{
    const int V = d.nrOfConditions, n = d.nrOfSubjects;
    if (V == 0 || n < 0)
        return;
    const auto valueOf = [&](int s, int b, float& out) {
        const qsizetype at = qsizetype(s) * V + b;
        if (b >= 0 && b < V && at < d.originalMatrix.size())
            out = d.originalMatrix[at];
    };
    if (const QVector<int>* assigned = assignmentOf(d)) {
        const int cells = getNrOfDataColumns(d);
        if (assigned->size() != cells)
            return;
        if (d.dependentDataMatrix.size() != qsizetype(n) * cells)
            d.dependentDataMatrix.resize(qsizetype(n) * cells, 0.0f);
        for (int s = 0; s < n; ++s)
            for (int c = 0; c < cells; ++c)
                valueOf(s, assigned->at(c), d.dependentDataMatrix[qsizetype(s) * cells + c]);
    } else if (d.nrOfWithinFactors == 0 && d.nrOfBetweenFactors == 1) {
        if (d.dependentDataMatrix.size() != n)
            d.dependentDataMatrix.resize(n, 0.0f);
        for (int s = 0; s < n; ++s)
            valueOf(s, d.assignedCondition1B0W, d.dependentDataMatrix[s]);
    }
}

// ---- Contrast ----

AncovaContrastStep nextContrastWeight(int data)
{
    if (data == 2)
        return {0, 0};
    if (data == 1)
        return {-1, 2};
    return {1, 1};
}

QString contrastNameFor(const QStringList& names, const QVector<int>& weights)
{
    if (names.size() != weights.size())
        return QString();
    return contrastNameFromWeights(names, std::vector<int>(weights.begin(), weights.end()), int(names.size()));
}

bool updateContrastValues(AncovaDesign& d)
{
    const int V = d.nrOfConditions, n = d.nrOfSubjects;
    if (d.nrOfWithinFactors != 0 || d.nrOfBetweenFactors != 0 || V == 0 || d.contrastWeights.size() != V || n < 0)
        return false;
    d.contrastValues.resize(n);
    for (int s = 0; s < n; ++s) {
        float v = 0.0f;
        for (int b = 0; b < V; ++b) {
            const qsizetype at = qsizetype(s) * V + b;
            v += float(d.contrastWeights[b]) * (at < d.originalMatrix.size() ? d.originalMatrix[at] : 0.0f);
        }
        d.contrastValues[s] = v;
    }
    if (d.dependentDataMatrix.size() != n)
        d.dependentDataMatrix.fill(0.0f, n);
    for (int s = 0; s < n; ++s)
        d.dependentDataMatrix[s] = d.contrastValues[s];
    return true;
}

// ---- Tables ----

void assignDefaultGroups(AncovaDesign& d)
{
    const int B = d.nrOfBetweenFactors, n = std::max(0, d.nrOfSubjects);
    if (B < 1)
        return;
    if (d.groupingMatrix.size() != qsizetype(n) * B)
        d.groupingMatrix.fill(0, qsizetype(n) * B);
    if (B != 1)
        return;
    const int G = std::max(1, d.nrOfGroups[0]);
    const int block = std::max(1, n / G);   // fewer subjects than groups: one each
    for (int s = 0; s < n; ++s)
        if (d.groupingMatrix[s] == 0)
            d.groupingMatrix[s] = std::min(s / block + 1, G);
}

AncovaTableLayout tableLayoutFor(const AncovaDesign& d)
{
    AncovaTableLayout t;
    const int nData = getNrOfDataColumns(d), B = d.nrOfBetweenFactors, C = d.nrOfCovariates;
    t.rows = d.nrOfSubjects;
    t.fullColumns = 1 + nData + B + C;
    t.measurementColumns = 1 + nData;
    t.groupColumns = 1 + B;
    t.covariateColumns = 1 + C;
    const QString subjects = QStringLiteral("Subjects");
    t.fullHeaders << subjects;
    t.measurementHeaders << subjects;
    t.groupHeaders << subjects;
    t.covariateHeaders << subjects;
    const int L1 = std::max(1, d.nrOfLevels[0]), L2 = std::max(1, d.nrOfLevels[1]);
    const QString x = QStringLiteral(" x ");
    for (int c = 0; c < nData; ++c) {
        QString h;
        switch (d.nrOfWithinFactors) {
        case 1: h = nameAt(d.levelNames[0], c); break;
        case 2: h = nameAt(d.levelNames[0], c % L1) + x + nameAt(d.levelNames[1], c / L1); break;
        case 3:
            h = nameAt(d.levelNames[0], c % L1) + x + nameAt(d.levelNames[1], (c / L1) % L2) + x +
                nameAt(d.levelNames[2], c / (L1 * L2));
            break;
        default: h = B == 1 ? d.dependentVariableName : QStringLiteral("Contrast values"); break;
        }
        t.fullHeaders << h;
        t.measurementHeaders << h;
    }
    for (int f = 0; f < B; ++f) {
        const QString name = f < 2 ? d.betweenFactorNames[size_t(f)] : QString();
        t.fullHeaders << name;
        t.groupHeaders << name;
    }
    for (int k = 0; k < C; ++k) {
        t.fullHeaders << nameAt(d.covariateNames, k);
        t.covariateHeaders << nameAt(d.covariateNames, k);
    }
    return t;
}

QString designTypeText(int W, int B, int C)
{
    switch (designCodeFor(W, B, C)) {
    case kAncovaOneWithin: return QStringLiteral("Single-Factor Repeated Measures ANOVA");
    case kAncovaOneWithinOneBetween: return QStringLiteral("Two-Factor ANOVA With Repeated Measures On Factor A");
    case kAncovaTwoWithin: return QStringLiteral("Two-Factors Repeated Measures ANOVA");
    case kAncovaTwoWithinOneBetween:
        return QStringLiteral("Three-Factors ANOVA With Repeated Measures On Factors A and B");
    case kAncovaThreeWithin: return QStringLiteral("Three-Factors Repeated Measures ANOVA");
    case kAncovaNoFactor: return QStringLiteral("Single group t-Test");
    case kAncovaCovariatesOnly:
        return QStringLiteral("Correlation between Subject's Effect (Contrast) and Covariate Values");
    case kAncovaOneBetween: return QStringLiteral("Single-Factor ANOVA");
    case kAncovaRegression: return QStringLiteral("Single-Factor ANCOVA");
    default: return QString();
    }
}

QStringList tableSubjectNames(const AncovaDesign& d)
{
    if (d.subjectNames.size() == d.nrOfSubjects)
        return d.subjectNames;
    QStringList names;
    for (int s = 1; s <= d.nrOfSubjects; ++s)
        names << QStringLiteral("Subject %1").arg(s);
    return names;
}

QString tableValueText(double v) { return QString::asprintf("%g", v); }

bool parseTableValue(const QString& text, float& v)
{
    v = 0.0f;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    const float parsed = t.toFloat(&ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    v = parsed;
    return true;
}

bool parseTableGroup(const QString& text, int& v)
{
    v = 0;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    const int parsed = t.toInt(&ok, 10);
    if (!ok)
        return false;
    v = parsed;
    return true;
}

QString badCellsMessage(const AncovaDesign& d, const QVector<AncovaBadCell>& cells)
{
    if (cells.isEmpty())
        return QString();
    const AncovaBadCell& c = cells.first();
    const QStringList headers = tableLayoutFor(d).fullHeaders;
    QString text = QStringLiteral("ERROR - The value \"%1\" of %2 in column \"%3\" is no number.")
                       .arg(c.text, tableSubjectNames(d).value(c.row, QStringLiteral("row %1").arg(c.row + 1)),
                            headers.value(c.column, QString::number(c.column)));
    if (cells.size() > 1)
        text += QStringLiteral(" %1 more cells hold no number.").arg(cells.size() - 1);
    return text + QStringLiteral("\n\nPlease enter numbers; an empty cell reads as 0.");
}

void changeNrOfSubjects(AncovaDesign& d, int n)
{
    if (n == d.nrOfSubjects || n < 0)
        return;
    const int nData = getNrOfDataColumns(d);
    d.dependentDataMatrix = relaidOut(d.dependentDataMatrix, std::min(n, d.nrOfSubjects), nData, nData);
    d.dependentDataMatrix.resize(qsizetype(n) * nData, 0.0f);
    d.nrOfSubjects = n;
    d.subjectNames.clear();
    if (d.nrOfBetweenFactors > 0)
        d.groupingMatrix.fill(0, qsizetype(n) * d.nrOfBetweenFactors);
    if (d.nrOfCovariates > 0)
        d.covariatesMatrix.fill(0.0f, qsizetype(n) * d.nrOfCovariates);
    d.originalMatrix.fill(0.0f, qsizetype(n) * std::max(0, d.nrOfConditions));
}

// ---- Inputs ----

AncovaSubjectCondition splitSubjectCondition(const QString& name)
{
    AncovaSubjectCondition sc;
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    sc.hasColon = colon >= 0;
    sc.subject = sc.hasColon ? name.left(colon) : name;
    sc.condition = sc.hasColon ? name.mid(colon + 2) : name.mid(1);
    return sc;
}

AncovaInputNames namesFromGLM(const AncovaGlmNames& g)
{
    AncovaInputNames in;
    const QString betasMessage =
        QStringLiteral("ERROR - GLM has not the same number of betas for each subject, which is required for RFX "
                       "analysis.\n\nPlease load another GLM file.");
    if (!g.hasData)
        return in;
    if (g.separatePredictors != 2) {
        in.message = QStringLiteral("INFO - Random effects ANCOVA functions are only available for GLMs with separate "
                                    "subject predictors!");
        return in;
    }
    int subjects = 0, betas = 0;
    if (g.rfxLayout) {
        subjects = g.rfxSubjects;
        betas = g.rfxPredictorsPerSubject;
    } else {
        subjects = g.subjects;
        if (g.studies != g.confounds) {
            in.message = QStringLiteral("INFO - This separate-subject GLM has more than one confound predictor per "
                                        "study. Such designs are not yet supported.");
            return in;
        }
        // No subjects (names without a subject part) can not share the betas.
        if (subjects < 1 || g.predictors - g.studies < 0 || (g.predictors - g.studies) % subjects != 0) {
            in.keepContrastPage = true;
            in.message = betasMessage;
            return in;
        }
        betas = (g.predictors - g.studies) / subjects + 1;
    }
    if (subjects < 1 || betas < 1) {
        in.keepContrastPage = true;
        in.message = betasMessage;
        return in;
    }
    in.accepted = true;
    in.nrOfSubjects = subjects;
    in.valuesPerSubject = betas;
    in.conditionNames << QStringLiteral("Baseline");
    for (int p = 0; p <= betas - 2; ++p)
        in.conditionNames << splitSubjectCondition(g.predictorNames.value(p)).condition;
    const int stride = g.rfxLayout ? betas : betas - 1;
    for (int s = 0; s < subjects; ++s)
        in.subjectNames << splitSubjectCondition(g.predictorNames.value(stride * s)).subject;
    return in;
}

AncovaInputNames namesFromMaps(const QStringList& mapNames, bool surface)
{
    AncovaInputNames in;
    const int nMaps = int(mapNames.size());
    if (nMaps == 0) {
        in.message = surface ? QStringLiteral("INFO - No surface map data available! You must first compute or load "
                                              "surface maps before using this function.")
                             : QStringLiteral("INFO - No native resolution volume map data available! You must first "
                                              "compute or load volume maps before using this function.");
        return in;
    }
    if (nMaps < 2) {
        in.message = QStringLiteral(
            "INFO - Not enough maps! A minimum of four maps must be available to use this function.");
        return in;
    }
    const QString misfit = QStringLiteral("ERROR - Can not assign maps to subject's conditions!\nPlease edit map names "
                                          "or load appropriate %1 file.")
                               .arg(surface ? QStringLiteral("SMP") : QStringLiteral("VMP"));
    QVector<AncovaSubjectCondition> split;
    split.reserve(nMaps);
    for (const QString& name : mapNames)
        split << splitSubjectCondition(name);
    QStringList conditions;
    int k = 0;
    for (int i = 0; i < nMaps && k == 0; ++i) {
        if (!split[i].hasColon)
            break;
        if (conditions.contains(split[i].condition))
            k = i;
        else
            conditions << split[i].condition;
    }
    if (k < 1 || nMaps % k != 0) {
        in.message = misfit;
        return in;
    }
    // Every map must be its subject's condition j, in the first subject's order.
    for (int i = 0; i < nMaps; ++i) {
        const AncovaSubjectCondition& sc = split[i];
        if (!sc.hasColon || sc.condition != conditions[i % k] || sc.subject != split[i - i % k].subject) {
            in.message = misfit;
            return in;
        }
    }
    in.accepted = true;
    in.nrOfSubjects = nMaps / k;
    in.valuesPerSubject = k;
    in.conditionNames = conditions.mid(0, k);
    for (int s = 0; s < in.nrOfSubjects; ++s)
        in.subjectNames << split[s * k].subject;
    return in;
}
