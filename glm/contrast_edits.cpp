/*
 * Edits contrasts stored as one flat array of weights in the GLM state, and handles subject
 * groups, study paths and overlay settings for the same state. Weight access goes through one
 * bounds-checked lookup, which the fill, clear, balance and append steps share. Those steps also
 * keep the contrast's name in line with its weights, so changing weights directly leaves a stale
 * name. Appending may first discard the existing contrasts, when their width no longer matches the
 * predictor count, so indices and weight pointers held across it cannot be relied on.
 */
#include "glm/contrast_edits.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/string_helpers.h"
#include "glm/design_model.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numeric>

int contrastWeightSign(int w)
{
    return w >= 1 ? 1 : (w < 0 ? 2 : 0);
}

// The size of a weight is lost on the first click: 5 becomes -1, then 0, then 1.
int cycledContrastWeight(int w)
{
    switch (contrastWeightSign(w)) {
    case 0:
        return 1;
    case 1:
        return -1;
    default:
        return 0;
    }
}

int typedContrastWeight(const QString& text)
{
    bool ok = false;
    // toInt also fails for text such as "1.5" or a number beyond the int range, so these give 0 as
    // well.
    const int w = text.trimmed().toInt(&ok, 10);
    return ok ? w : 0;
}

// The pointer leads into the weights vector and is invalid once that vector is resized.
int* contrastWeight(GLMState& g, int c, int p)
{
    if (c < 0 || c >= g.nrOfContrasts || p < 0 || p >= g.nrOfContrastValues)
        return nullptr;
    const size_t i = size_t(c) * size_t(g.nrOfContrastValues) + size_t(p);
    // The counts and the vector are separate fields, so an index inside the counts is still
    // checked against the real storage.
    return i < g.contrastValues.size() ? &g.contrastValues[i] : nullptr;
}

// The cast only lets the lookup be shared; nothing is written through the pointer. An index out of
// range reads as 0, the same as an unset weight.
int contrastWeightAt(const GLMState& g, int c, int p)
{
    const int* w = contrastWeight(const_cast<GLMState&>(g), c, p);
    return w ? *w : 0;
}

void fillContrast(GLMState& g, int c)
{
    if (c < 0 || c >= g.nrOfContrasts)
        return;
    // Confounds are taken to be the last predictors: with 5 predictors and 2 confounds the weights
    // become 1 1 1 0 0.
    const int ofInterest = g.NrOfPredictors - glmNrOfConfounds(g);
    for (int p = 0; p < g.NrOfPredictors; ++p)
        if (int* w = contrastWeight(g, c, p))
            *w = p < ofInterest ? 1 : 0;
    updateContrastName(g, c, g.glmRFX);
}

void clearContrast(GLMState& g, int c)
{
    if (c < 0 || c >= g.nrOfContrasts)
        return;
    for (int p = 0; p < g.NrOfPredictors; ++p)
        if (int* w = contrastWeight(g, c, p))
            *w = 0;
    updateContrastName(g, c, false);
}

QString weightsContrastName(const GLMState& g, int c, int listed)
{
    QString name;
    for (int p = 0; p < listed; ++p) {
        const int w = contrastWeightAt(g, c, p);
        // A weight that is not negative gets two spaces and a negative one a single space, so the
        // minus sign takes the second place: 1, 1, -2 gives "  1  1 -2".
        name += (w >= 0 ? QStringLiteral("  ") : QStringLiteral(" ")) + QString::number(w);
    }
    return name;
}

// Weights from `listed` on are neither counted nor changed. For 2 2 -2 the sums are 4 and 2, the
// scaled weights 4 4 -8, the divisor 4 and the result 1 1 -2.
bool balanceContrast(GLMState& g, int c, int listed)
{
    if (c < 0 || c >= g.nrOfContrasts)
        return false;
    listed = std::min(listed, g.nrOfContrastValues);
    std::int64_t plus = 0, minus = 0;
    for (int p = 0; p < listed; ++p) {
        // Widened before the absolute value is taken, as the absolute value of the smallest int
        // does not fit an int.
        const std::int64_t w = contrastWeightAt(g, c, p);
        (w > 0 ? plus : minus) += std::llabs(w);
    }
    // Sums that are already equal end here too, so 2 -2 stays as it is and is not reduced to 1 -1.
    if (plus <= 0 || minus <= 0 || plus == minus)
        return false;
    // Both sides scaled to plus x minus (in 64 bits), then reduced by the
    // common divisor of all weights, which keeps the two sums equal.
    std::vector<std::int64_t> scaled(size_t(std::max(listed, 0)), 0);
    // Starting from 0 works because gcd(0, x) is x, so the first non-zero weight sets the divisor.
    std::int64_t divisor = 0;
    for (int p = 0; p < listed; ++p) {
        const std::int64_t w = contrastWeightAt(g, c, p);
        scaled[size_t(p)] = w > 0 ? w * minus : w * plus;
        if (w != 0)
            divisor = std::gcd(divisor, std::llabs(scaled[size_t(p)]));
    }
    if (divisor < 1)
        divisor = 1;
    // All results are checked before the first one is stored, so a refusal leaves the contrast
    // unchanged.
    for (std::int64_t& w : scaled) {
        w /= divisor;
        if (w > std::numeric_limits<int>::max() || w < std::numeric_limits<int>::min())
            return false;
    }
    for (int p = 0; p < listed; ++p)
        *contrastWeight(g, c, p) = int(scaled[size_t(p)]);
    // Only an existing name is replaced. The names list can be shorter than the contrast count,
    // and it is not extended here.
    if (c < g.contrastNames.size())
        g.contrastNames[c] = weightsContrastName(g, c, listed);
    return true;
}

std::vector<int> signedPredictorsOf(const GLMState& g, int c, int listed, bool positive)
{
    std::vector<int> found;
    for (int p = 0; p < listed; ++p) {
        const int w = contrastWeightAt(g, c, p);
        if (positive ? w > 0 : w < 0)
            found.push_back(p);
    }
    return found;
}

int appendEmptyContrast(GLMState& g, int listed)
{
    if (g.NrOfPredictors <= 0)
        return -1;
    // All contrasts share one width. If it differs from the predictor count, the old weights would
    // be read at wrong positions, so those contrasts are dropped before the new width is set.
    if (g.nrOfContrasts == 0 || g.nrOfContrastValues != g.NrOfPredictors) {
        if (g.nrOfContrasts > 0 && g.nrOfContrastValues != g.NrOfPredictors)
            clearContrasts(g);
        g.nrOfContrastValues = g.NrOfPredictors;
    }
    g.contrastValues.resize(size_t(g.nrOfContrasts + 1) * size_t(g.nrOfContrastValues), 0);
    // resize only zeroes elements it adds. Where the vector was already longer than the count
    // called for, old values would remain in the new row without this fill.
    std::fill(g.contrastValues.begin() + ptrdiff_t(size_t(g.nrOfContrasts) * size_t(g.nrOfContrastValues)),
              g.contrastValues.end(), 0);
    // The names are cut or padded to the contrast count first, so the name appended next gets the
    // same index as the new contrast.
    while (g.contrastNames.size() > g.nrOfContrasts)
        g.contrastNames.removeLast();
    while (g.contrastNames.size() < g.nrOfContrasts)
        g.contrastNames.append(QString());
    g.contrastNames.append(QStringLiteral("  0").repeated(std::max(listed, 0)));
    // The old count is the index of the new contrast, hence the post-increment.
    return g.nrOfContrasts++;
}

int addGreaterThanZeroContrasts(GLMState& g, int c, int listed, bool positive)
{
    // The predictors are collected before anything is appended, because appending may drop
    // contrast c or move its weights.
    const std::vector<int> chosen = signedPredictorsOf(g, c, listed, positive);
    int added = 0;
    for (int p : chosen) {
        const int k = appendEmptyContrast(g, listed);
        if (k < 0)
            break;
        *contrastWeight(g, k, p) = 1;
        updateContrastName(g, k, false);
        ++added;
    }
    return added;
}

// ---- Subject groups ----

QStringList initialGroupTexts(const GLMState& g, int nrOfSubjects)
{
    QStringList texts;
    // The stored groups are used only while the flag is set, so values left by a refused reading
    // do not come back into the table.
    const bool stored = g.rfxTwoGroups && int(g.rfxSubjectGroup.size()) == nrOfSubjects;
    for (int i = 0; i < nrOfSubjects; ++i)
        texts.append(stored ? QString::number(g.rfxSubjectGroup[size_t(i)]) : QStringLiteral("1"));
    return texts;
}

bool readSubjectGroups(GLMState& g, int nrOfSubjects, const QStringList& groupTexts)
{
    // Names that no longer split into subject and condition give no subjects.
    const int subjects = std::max(nrOfSubjects, 0);
    // Set in advance and taken back on each refusal below. The group list is not restored then: it
    // keeps the values read up to the bad entry and 0 for the rest.
    g.rfxTwoGroups = true;
    g.rfxSubjectGroup.assign(size_t(subjects), 0);
    // Indexed directly by group number, so element 0 stays unused.
    int inGroup[3] = {0, 0, 0};
    for (int i = 0; i < subjects; ++i) {
        bool ok = false;
        // A subject without a text gets an empty one, which is no number, becomes group 0 and is
        // refused below.
        const QString text = i < groupTexts.size() ? cleanString(groupTexts[i], true) : QString();
        int group = text.toInt(&ok, 10);
        if (!ok)
            group = 0;
        if (group != 1 && group != 2) {
            showInfoMessageBox(QStringLiteral("ERROR: At present, you may only enter group values of \"1\" and \"2\". "));
            g.rfxTwoGroups = false;
            return false;
        }
        g.rfxSubjectGroup[size_t(i)] = group;
        ++inGroup[group];
    }
    // Both groups are checked, so at least 6 subjects are needed; with no subjects at all the
    // reading ends here.
    if (inGroup[1] < 3 || inGroup[2] < 3) {
        showInfoMessageBox(QStringLiteral(
            "ERROR: Less than 3 subjects in group detected. Group random effects analysis not possible."));
        g.rfxTwoGroups = false;
        return false;
    }
    return true;
}

// ---- Study files ----

namespace {

// The folder components of a path: its pieces up to and including each "/".
QStringList folderComponents(const QString& path)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] == QLatin1Char('/')) {
            parts.append(path.mid(start, i + 1 - start));
            start = i + 1;
        }
    }
    // Text after the last "/" is dropped: "/data/s1/a.vtc" gives "/", "data/" and "s1/", and a
    // bare file name gives an empty list.
    return parts;
}

}  // namespace

// Compares whole components, not characters, so "/data/s1/a" and "/data/s10/b" share "/data/" and
// not "/data/s1".
QString commonBaseFolder(const QStringList& paths)
{
    if (paths.isEmpty())
        return {};
    const QStringList first = folderComponents(paths.first());
    qsizetype shared = first.size();
    for (qsizetype k = 1; k < paths.size() && shared > 0; ++k) {
        const QStringList other = folderComponents(paths[k]);
        qsizetype n = 0;
        // shared can only shrink from path to path, and the outer loop stops as soon as it reaches
        // 0.
        while (n < shared && n < other.size() && other[n] == first[n])
            ++n;
        shared = n;
    }
    return first.mid(0, shared).join(QString());
}

QStringList pathsBelowBase(const QStringList& paths, const QString& base)
{
    QStringList entries;
    for (const QString& p : paths)
        entries.append(p.startsWith(base) ? p.mid(base.size()) : p);
    return entries;
}

QStringList rebasedPaths(const QString& base, const QStringList& entries)
{
    QStringList paths;
    for (const QString& e : entries)
        paths.append(combinePathAndFileName(base, e));
    return paths;
}

// ---- Overlay read-back ----

bool overlayExcludesPSC(const GLMState& g, bool twoSetRC, bool conjunction, bool randomEffects)
{
    // Several studies exclude the maps unless their predictors are separate (value 1); a single
    // study passes this test either way.
    return conjunction || randomEffects || twoSetRC || (g.NrOfStudies > 1 && g.glmSeparatePredictors != 1)
           || g.glmZTransformation > 0 || g.glmPSCTransformation;
}

void applyOverlayReadBack(GLMState& g, const OverlayReadBack& r)
{
    g.glmOverlayShowPositiveContributions = r.showPositiveContributions;
    g.glmOverlayShowNegativeContributions = r.showNegativeContributions;
    g.InterpolationGLM = r.trilinearInterpolation;
    g.glmOverlayOnlyPlusAsContrast = r.onlyPlusAsContrast;
    g.glmOverlayExtremeFraction = std::clamp(r.extremeRCThreshold, 0.0f, 1.0f);
    g.glmOverlayTwoSetShowSignificance = r.twoSetDisplayMode;
    g.glmOverlayTwoSetPThreshold = r.twoSetPThreshold;
    g.glmOverlayConjunction = r.conjunction ? 1 : 0;
    g.rfxMaps = r.randomEffectsAnalysis ? 1 : 0;
    // This only switches the maps off. When the settings allow them, the flag keeps its present
    // value, and a random-effects GLM is left alone.
    if (!g.glmRFX && overlayExcludesPSC(g, r.twoSetRC, r.conjunction, r.randomEffectsAnalysis))
        g.glmOverlayPSC = false;
}

int prepareOverlayContrasts(GLMState& g)
{
    // The removal has to come before the count is read, since dropping empty contrasts may leave a
    // single one, and a conjunction needs at least two.
    removeAllZeroContrasts(g);
    if (g.nrOfContrasts == 1)
        g.glmOverlayConjunction = 0;
    return g.nrOfContrasts;
}

QString contrastNameFromWeights(const QStringList& names, const std::vector<int>& weights, int n)
{
    QStringList plus, minus;
    // Stops at the shortest of n, the weights and the names, so lists of different length are not
    // overrun.
    for (int i = 0; i < n && i < int(weights.size()) && i < names.size(); ++i) {
        if (weights[size_t(i)] > 0)
            plus << names[i];
        else if (weights[size_t(i)] < 0)
            minus << names[i];
    }
    // For names a, b, c with weights 1, 1, -2 this gives "a + b", then " >" and " c", together "a
    // + b > c". Names with weight 0 are left out.
    QString name = plus.join(QStringLiteral(" + "));
    if (!plus.isEmpty() && !minus.isEmpty())
        name += QStringLiteral(" >");
    for (int i = 0; i < minus.size(); ++i)
        name += (i == 0 ? QStringLiteral(" ") : QStringLiteral(" + ")) + minus[i];
    return name;
}
