/*
 * Edits the design, the contrasts and the subject records inside a GLMState; nothing is stored
 * here, so each function builds on what earlier calls left in that state. Predictors are appended
 * as zeros and then filled or rescaled. removeZeroPredictors drops all-zero columns from
 * GLMDesignMatrix and records their places, and the name and colour functions replay that record
 * on their lists. Contrast weights form one flat table, row after row, whose width is matched to
 * NrOfPredictors before a row is added. Names such as "S01: Faces" tie a predictor to its subject
 * or study and its condition.
 */
#include "glm/design_model.h"

#include "glm/contrast_edits.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

#include <QIODevice>
#include <QTextStream>

#include <algorithm>

namespace {

// With 200 time points, predictor 2 at time point 10 is element 410. GLMDesignMatrix is laid out
// the other way round, time point by time point. Both arguments must be non-negative, since the
// casts would wrap a negative one to a huge number.
size_t designIndex(const GLMState& g, int p, int t)
{
    return size_t(p) * size_t(g.designNrOfTimePoints) + size_t(t);
}

bool inDesign(const GLMState& g, int p, int t)
{
    // The sign tests come first because of the casts in designIndex. Without the limit on t, time
    // point 200 of a 200-point predictor 0 would reach the first value of predictor 1. The size
    // test covers a value vector shorter than the two counts promise.
    return p >= 0 && t >= 0 && p < g.designNrOfPredictors && t < g.designNrOfTimePoints &&
           designIndex(g, p, t) < g.designPredictorValues.size();
}

// Weight slot of predictor p in contrast c, or null.
int* weightOf(GLMState& g, int c, int p)
{
    return contrastWeight(g, c, p);
}

// Rows of the weights laid out for the current GLM's predictor count.
void setContrastWidth(GLMState& g, int width)
{
    if (width == g.nrOfContrastValues)
        return;
    // Rebuilt instead of resized, because a new width moves the start of each row after the first.
    // Rows {1,2,3} and {4,5,6} narrowed to 2 become {1,2,4,5}; widened to 4 they become
    // {1,2,3,0,4,5,6,0}.
    std::vector<int> values(size_t(g.nrOfContrasts) * size_t(std::max(width, 0)), 0);
    for (int c = 0; c < g.nrOfContrasts; ++c)
        for (int p = 0; p < std::min(width, g.nrOfContrastValues); ++p)
            values[size_t(c) * size_t(width) + size_t(p)] = g.contrastValues[size_t(c) * size_t(g.nrOfContrastValues) + size_t(p)];
    g.contrastValues.swap(values);
    g.nrOfContrastValues = width;
}

// The row is sized by nrOfContrastValues, so the width has to be set first, as both addContrast
// overloads do. The new row holds zeros and becomes the current contrast.
void appendContrastRow(GLMState& g, const QString& name)
{
    g.contrastValues.resize(size_t(g.nrOfContrasts + 1) * size_t(g.nrOfContrastValues), 0);
    g.contrastNames.append(name);
    g.currentContrastIndex = g.nrOfContrasts;
    ++g.nrOfContrasts;
}

}  // namespace

float getPredTCValue(const GLMState& g, int p, int t)
{
    return inDesign(g, p, t) ? g.designPredictorValues[designIndex(g, p, t)] : 0.0f;
}

void setPredTCValue(GLMState& g, int p, int t, float v)
{
    if (inDesign(g, p, t))
        g.designPredictorValues[designIndex(g, p, t)] = v;
}

int getPredictorNameIndex(const GLMState& g, const QString& name)
{
    // With duplicate names the first predictor wins. The second limit covers a name list shorter
    // than the predictor count.
    for (int i = 0; i < g.designNrOfPredictors && i < g.designPredictorNames.size(); ++i)
        if (g.designPredictorNames[i] == name)
            return i;
    return -1;
}

int getContrastNameIndex(const GLMState& g, const QString& name)
{
    for (int i = 0; i < g.nrOfContrasts && i < g.contrastNames.size(); ++i)
        if (g.contrastNames[i] == name)
            return i;
    return -1;
}

// The time point count is set although no predictor remains; addPredictor sets it again with the
// first one. Millisecond events go only on request, and contrasts are not touched.
void clearDesignMatrix(GLMState& g, int nrOfVolumes, bool millisecondProtocol)
{
    g.designPredictorValues.clear();
    g.designPredictorNames.clear();
    g.designNrOfPredictors = 0;
    g.designNrOfTimePoints = std::max(nrOfVolumes, 0);
    if (millisecondProtocol) {
        g.msEventCount = 0;
        g.msEventConditionNames.clear();
        g.msEventOnsets.clear();
        g.msEventOffsets.clear();
        g.msEventPredictors.clear();
        g.msEventWeights.clear();
    }
}

bool addPredictor(GLMState& g, const QString& name, int nrOfVolumes)
{
    if (nrOfVolumes < 1)
        return false;
    if (g.designNrOfPredictors > 0 && g.designNrOfTimePoints != nrOfVolumes) {
        showWarningMessageBox(QStringLiteral("ERROR: The design matrix has %1 data points, but the functional data "
                                             "have %2 volumes.\n\nClear the design matrix first.")
                                  .arg(g.designNrOfTimePoints)
                                  .arg(nrOfVolumes));
        return false;
    }
    if (g.designNrOfPredictors == 0)
        g.designNrOfTimePoints = nrOfVolumes;
    g.designPredictorValues.resize(size_t(g.designNrOfPredictors + 1) * size_t(g.designNrOfTimePoints), 0.0f);
    // resize zeroes only the elements it adds. Had the vector been longer than the counts say, old
    // values would show up in the new predictor, so its whole column is cleared.
    std::fill(g.designPredictorValues.begin() + ptrdiff_t(size_t(g.designNrOfPredictors) * size_t(g.designNrOfTimePoints)),
              g.designPredictorValues.end(), 0.0f);
    ++g.designNrOfPredictors;
    // The count is already raised, hence the - 1. Surplus names are dropped so that the appended
    // one does not land behind its column: as the third predictor it gets index 2.
    while (g.designPredictorNames.size() > g.designNrOfPredictors - 1)
        g.designPredictorNames.removeLast();
    g.designPredictorNames.append(name);
    return true;
}

void setPredictorValues(GLMState& g, const QString& name, int from, int to, float v)
{
    const int p = getPredictorNameIndex(g, name);
    const int n = g.designNrOfTimePoints;
    // Also keeps the clamps below valid: std::clamp is undefined when its upper limit is less than
    // its lower one.
    if (p < 0 || n < 1)
        return;
    // With 200 time points, 11 to 20 writes indices 10 to 19 and a from of 0 counts as 1. A from
    // that is still greater than to after clamping writes nothing.
    from = std::clamp(from, 1, n);
    to = std::clamp(to, 1, n);
    for (int t = from - 1; t <= to - 1; ++t)
        setPredTCValue(g, p, t, v);
}

void scalePredictorValues(GLMState& g, const QString& name, float scale, bool skipIfNegative)
{
    const int p = getPredictorNameIndex(g, name);
    if (p >= 0)
        scalePredictorValuesIndex(g, p, scale, skipIfNegative);
}

// Stretches the predictor linearly between its lowest and highest value: onto 0..scale without
// negative values, -scale..0 without positive ones, and -scale..scale with both. At scale 1, the
// values 1, 2, 3 become 0, 0.5, 1; -4, -2 become -1, 0; and -1, 1, 3 become -1, 0, 1.
void scalePredictorValuesIndex(GLMState& g, int p, float scale, bool skipIfNegative)
{
    if (p < 0 || p >= g.designNrOfPredictors || g.designNrOfTimePoints < 1)
        return;
    const int n = g.designNrOfTimePoints;
    float low = 100000.0f, high = -100000.0f;
    bool negative = false, positive = false;
    for (int t = 0; t < n; ++t) {
        const float v = getPredTCValue(g, p, t);
        low = std::min(low, v);
        high = std::max(high, v);
        negative = negative || v < 0.0f;
        positive = positive || v > 0.0f;
    }
    // The first pass only reads, so a skipped predictor keeps its values.
    if (skipIfNegative && negative)
        return;
    const float range = high - low;
    // A constant or nearly constant predictor stays as it is, which also keeps the division below
    // away from a zero range.
    if (range < 0.001f)
        return;
    for (int t = 0; t < n; ++t) {
        float x = (getPredTCValue(g, p, t) - low) / range;
        if (negative && positive)
            x = 2.0f * x - 1.0f;
        else if (negative)
            x = x - 1.0f;
        setPredTCValue(g, p, t, x * scale);
    }
}

int removeZeroPredictors(GLMState& g, int nrOfPredictors, int nrOfTimePoints)
{
    const int P = nrOfPredictors, T = nrOfTimePoints;
    // The record is reset before the size check, so a refused call leaves nothing for the name and
    // colour functions to replay.
    g.removedPredictorCount = 0;
    g.nrOfPredictorsBeforeRemoval = P;
    g.removedPredictorIndices.assign(size_t(std::max(P, 0)), 0);
    if (P < 1 || T < 0 || g.GLMDesignMatrix.size() < size_t(P) * size_t(T))
        return std::max(P, 0);
    // Columns kept, in order; removal positions count in the shrinking matrix.
    std::vector<int> kept;
    // Counts the columns kept so far, which is the place of the next column once the earlier zero
    // ones are gone. If columns 1 and 2 of four are zero, both are recorded as 1, and erasing
    // place 1 twice removes exactly those two.
    int position = 0;
    for (int j = 0; j < P; ++j) {
        bool zero = true;
        for (int t = 0; t < T && zero; ++t)
            zero = g.GLMDesignMatrix[size_t(t) * size_t(P) + size_t(j)] == 0.0f;
        if (zero) {
            g.removedPredictorIndices[size_t(g.removedPredictorCount++)] = position;
        } else {
            kept.push_back(j);
            ++position;
        }
    }
    const int n = int(kept.size());
    // Fewer columns shorten each row, so the matrix is copied into a new one. With columns 0 and 2
    // of three kept, element t * 2 + 1 comes from t * 3 + 2.
    if (n < P) {
        std::vector<float> m(size_t(T) * size_t(n));
        for (int t = 0; t < T; ++t)
            for (int k = 0; k < n; ++k)
                m[size_t(t) * size_t(n) + size_t(k)] = g.GLMDesignMatrix[size_t(t) * size_t(P) + size_t(kept[size_t(k)])];
        g.GLMDesignMatrix.swap(m);
    }
    return n;
}

// Call this once per removeZeroPredictors: a second replay would erase the same places again from
// the shortened list.
void removeDeletedPredictorNames(GLMState& g)
{
    removeRecordedPositions(g, g.PredictorNames);
}

// The three lists hold one entry per predictor each, so they replay the same record to stay
// aligned.
void removeDeletedPredictorColors(GLMState& g)
{
    removeRecordedPositions(g, g.glmPredictorColorsR);
    removeRecordedPositions(g, g.glmPredictorColorsG);
    removeRecordedPositions(g, g.glmPredictorColorsB);
}

void removeZeroPredictorNamesTemp(GLMState& g)
{
    removeRecordedPositions(g, g.designPredictorNames);
}

void addContrast(GLMState& g)
{
    if (g.NrOfPredictors <= 0)
        return;
    setContrastWidth(g, g.NrOfPredictors);
    appendContrastRow(g, QStringLiteral("new contrast"));
    // Replaces the placeholder text with the weights, which are still zero: two predictors of
    // interest give "  0  0".
    updateContrastName(g, g.nrOfContrasts - 1, false);
}

void addContrast(GLMState& g, const QString& name)
{
    setContrastWidth(g, std::max(g.NrOfPredictors, 0));
    // Without predictors a row would have no weights, so none is added.
    if (g.nrOfContrastValues == 0)
        return;
    appendContrastRow(g, name);
}

void clearContrasts(GLMState& g)
{
    g.contrastValues.clear();
    g.contrastNames.clear();
    g.nrOfContrasts = 0;
    g.nrOfContrastValues = 0;
}

void setCurrentContrastIndex(GLMState& g, int c)
{
    if (c >= 0 && c < g.nrOfContrasts)
        g.currentContrastIndex = c;
}

// An unknown name yields -1, which setCurrentContrastIndex turns down, so the selection stays.
void setCurrentContrast(GLMState& g, const QString& name)
{
    setCurrentContrastIndex(g, getContrastNameIndex(g, name));
}

void setContrastValue(GLMState& g, const QString& predictorName, int w)
{
    const int p = getPredictorNameIndex(g, predictorName);
    if (int* slot = weightOf(g, g.currentContrastIndex, p))
        *slot = w;
}

void setContrastValueAtIndex(GLMState& g, int predictorNumber, int w)
{
    if (predictorNumber < 1 || predictorNumber > g.designNrOfPredictors)
        return;
    if (int* slot = weightOf(g, g.currentContrastIndex, predictorNumber - 1))
        *slot = w;
}

// Weights are read in predictor order, separated by white space. A short text fills up with zeros:
// "1 -1" for three predictors gives 1, -1, 0.
void setContrastString(GLMState& g, const QString& weights)
{
    const int c = g.currentContrastIndex;
    if (c < 0 || c >= g.nrOfContrasts)
        return;
    QString text = weights;
    QTextStream in(&text, QIODevice::ReadOnly);
    for (int i = 0; i < g.nrOfContrastValues; ++i) {
        int w = 0;
        if (!in.atEnd())
            in >> w;
        // The stream keeps its error status, so the first unreadable entry and all after it become
        // 0: "1 x 2" gives 1, 0, 0.
        if (in.status() != QTextStream::Ok)
            w = 0;
        if (int* slot = weightOf(g, c, i))
            *slot = w;
    }
}

void updateContrastName(GLMState& g, int c, bool withPredictorNames)
{
    if (c < 0 || c >= g.nrOfContrasts || c >= g.contrastNames.size())
        return;
    QString name;
    if (!withPredictorNames) {
        const int ofInterest = g.NrOfPredictors - glmNrOfConfounds(g);
        for (int p = 0; p < ofInterest && p < g.nrOfContrastValues; ++p) {
            const int w = *weightOf(g, c, p);
            // A minus sign takes the place of one blank, so weights of equal digits line up: 1,
            // -1, 0 gives "  1 -1  0".
            name += (w >= 0 ? QStringLiteral("  ") : QStringLiteral(" ")) + QString::number(w);
        }
    } else {
        // Builds the name from the non-zero weights, positive ones left of the ">" and negative
        // ones right of it. Faces 1, Bodies 1 and Houses -1 give "Faces + Bodies > Houses ",
        // including the last blank; all zeros give an empty name.
        QString plus, minus;
        for (int p = 0; p < g.glmNrOfSubjectPredictors - 1; ++p) {
            const int* slot = weightOf(g, c, p);
            if (slot == nullptr || *slot == 0 || p >= g.PredictorNames.size())
                continue;
            QString predictor = g.PredictorNames[p];
            const qsizetype k = predictor.indexOf(QLatin1Char(':'));
            // "S01: Faces" has its colon at 3, so the text from 5 on, "Faces", is used. A name
            // without a colon, or with one at the start, is used whole.
            if (k > 0)
                predictor = predictor.mid(k + 2);
            QString& side = *slot > 0 ? plus : minus;
            if (!side.isEmpty())
                side += QStringLiteral("+ ");
            side += predictor + QLatin1Char(' ');
        }
        if (minus.isEmpty())
            name = plus;
        else if (plus.isEmpty())
            name = minus;
        else
            name = plus + QStringLiteral("> ") + minus;
    }
    g.contrastNames[c] = name;
}

void removeAllZeroContrasts(GLMState& g)
{
    // Each pass removes the first all-zero row and searches again from the top, because the rows
    // behind it have moved up. It ends when no such row, or no contrast, is left.
    for (;;) {
        if (g.nrOfContrasts == 0) {
            g.nrOfContrastValues = 0;
            g.currentContrastIndex = -1;
            return;
        }
        int zeroRow = -1;
        for (int c = 0; c < g.nrOfContrasts && zeroRow < 0; ++c) {
            bool zero = true;
            for (int p = 0; p < g.nrOfContrastValues && zero; ++p)
                zero = *weightOf(g, c, p) == 0;
            if (zero)
                zeroRow = c;
        }
        if (zeroRow < 0)
            return;
        const auto first = g.contrastValues.begin() + ptrdiff_t(size_t(zeroRow) * size_t(g.nrOfContrastValues));
        g.contrastValues.erase(first, first + g.nrOfContrastValues);
        if (zeroRow < g.contrastNames.size())
            g.contrastNames.removeAt(zeroRow);
        --g.nrOfContrasts;
        // A selection at or behind the removed row moves up one: with row 1 gone, 2 becomes 1. It
        // does not drop below 0 here; -1 is set once no contrast remains.
        if (g.currentContrastIndex >= zeroRow)
            g.currentContrastIndex = std::max(g.currentContrastIndex - 1, 0);
    }
}

// ---- Subjects ----

bool fillSubjectStudyList(GLMState& g)
{
    g.glmNrOfSubjects = 0;
    g.subjectIDs.clear();
    g.studySubjectIndex.assign(size_t(std::max(g.nrOfListedStudies, 0)), 0);
    for (int i = 0; i < g.nrOfListedStudies && i < g.StudyNames.size(); ++i) {
        const QString file = getFileNameFromFullFileName(g.StudyNames[i]);
        const qsizetype underscore = file.indexOf(QLatin1Char('_'));
        if (underscore < 0)
            return false;
        const QString id = file.left(underscore);
        // Subjects are numbered by first appearance: S01_a, S02_a, S01_b get 0, 1, 0.
        qsizetype j = g.subjectIDs.indexOf(id);
        if (j < 0) {
            g.subjectIDs.append(id);
            j = g.subjectIDs.size() - 1;
            ++g.glmNrOfSubjects;
        }
        g.studySubjectIndex[size_t(i)] = int(j);
    }
    return true;
}

// Groups the study indices by subject, in ascending order within each. For studySubjectIndex {0,
// 1, 0} the counts are {2, 1}, the first places {0, 2} and the grouped studies {0, 2, 1}. It reads
// the results of fillSubjectStudyList, so that has to run first.
void getSubjectToStudiesMapGLM(GLMState& g)
{
    const size_t subjects = size_t(std::max(g.glmNrOfSubjects, 0));
    g.subjectNrOfStudies.assign(subjects, 0);
    g.subjectFirstStudy.assign(subjects, 0);
    g.subjectStudyIndices.assign(size_t(std::max(g.nrOfListedStudies, 0)), 0);
    // Studies per subject by one counting pass, then their places.
    const int studies = std::min(g.nrOfListedStudies, int(g.studySubjectIndex.size()));
    for (int j = 0; j < studies; ++j) {
        const int s = g.studySubjectIndex[size_t(j)];
        if (s >= 0 && size_t(s) < subjects)
            ++g.subjectNrOfStudies[size_t(s)];
    }
    int k = 0;
    for (size_t s = 0; s < subjects; ++s) {
        g.subjectFirstStudy[s] = k;
        k += g.subjectNrOfStudies[s];
    }
    // A copy, since the places advance while filling and subjectFirstStudy must keep the starts.
    std::vector<int> next = g.subjectFirstStudy;
    for (int j = 0; j < studies; ++j) {
        const int s = g.studySubjectIndex[size_t(j)];
        if (s >= 0 && size_t(s) < subjects)
            g.subjectStudyIndices[size_t(next[size_t(s)]++)] = j;
    }
}

bool splitPredictorName(const QString& name, QString& subject, QString& condition)
{
    const qsizetype k = name.indexOf(QLatin1Char(':'));
    if (k < 0)
        return false;
    subject = name.left(k);
    // Skips the colon and the one character after it, normally a blank; with nothing behind them
    // the condition is empty.
    condition = name.mid(k + 2);
    return true;
}

bool getPredictorSubjectAndCondition(const GLMState& g, int p, QString& subject, QString& condition)
{
    if (p < 0 || p >= g.PredictorNames.size())
        return false;
    return splitPredictorName(g.PredictorNames[p], subject, condition);
}

// Rebuilds subjectIDs from the predictor names, even when the count returned is glmNrOfSubjects.
// On -1 the list holds the subjects found up to the failing name.
int getNrOfGLMSubjects(GLMState& g)
{
    g.subjectIDs.clear();
    const int ofInterest = g.NrOfPredictors - glmNrOfConfounds(g);
    for (int p = 0; p < ofInterest; ++p) {
        QString subject, condition;
        if (!getPredictorSubjectAndCondition(g, p, subject, condition))
            return -1;
        if (!g.subjectIDs.contains(subject))
            g.subjectIDs.append(subject);
    }
    if (g.glmRFX || g.subjectIDs.isEmpty())
        return g.glmNrOfSubjects;
    return int(g.subjectIDs.size());
}

namespace {

// Gives the weight to the same condition of all other owners among the first examined predictors.
// With owner S01 and condition Faces, "S02: Faces" is set while "S01: Faces" and "S02: Houses"
// keep their weights.
void setOtherCondition(GLMState& g, int examined, const QString& owner, const QString& condition, int contrast,
                       int weight)
{
    for (int p = 0; p < examined; ++p) {
        QString who, what;
        if (!getPredictorSubjectAndCondition(g, p, who, what))
            continue;
        if (who != owner && what == condition)
            if (int* slot = weightOf(g, contrast, p))
                *slot = weight;
    }
}

}  // namespace

void setOtherSubjectsCondition(GLMState& g, const QString& subject, const QString& condition, int contrast, int weight)
{
    // Leaves out the last predictors, one per subject with glmRFX and one per study otherwise.
    setOtherCondition(g, g.NrOfPredictors - (g.glmRFX ? g.glmNrOfSubjects : g.NrOfStudies), subject, condition,
                      contrast, weight);
}

void setOtherStudysCondition(GLMState& g, const QString& study, const QString& condition, int contrast, int weight)
{
    setOtherCondition(g, g.NrOfPredictors - g.NrOfStudies, study, condition, contrast, weight);
}
