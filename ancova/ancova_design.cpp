/*
 * Turns the counts of factors and covariates into a design code and that code into a number of
 * result maps; it also checks covariates, sizes the result grid and copies an accepted design into
 * an ANCOVA block. The covariate checks return true when nothing stands against the model,
 * otherwise false with a finished message in `why`; showing it is left to the caller.
 * handOverDesign empties a copy of the block with removeAncovaBlock and then fills it, so a member
 * that neither of them touches passes through unchanged. The functions share no state.
 */
#include "ancova/ancova_design.h"

#include "document/functional_data_type.h"
#include "foundation/numerics/design_rank.h"

#include <algorithm>
#include <cmath>

// Sorts out the cases without factors first, then those with covariates, and last the plain factor
// designs. For example W = 1, B = 1, C = 0 gives 3, and W = 0, B = 1, C = 2 gives 11.
// kAncovaCovariateOld is not among the results, although nrOfMapsFor still has a map count for it.
int designCodeFor(int W, int B, int C)
{
    if (B == 0 && W == 0)
        return C > 0 ? kAncovaCovariatesOnly : (C == 0 ? kAncovaNoFactor : kAncovaNoDesign);
    // At least one factor exists from here on. Covariates go together with exactly one between
    // factor and no within factor, so W = 1, B = 1, C = 1 gives 0; a negative C also ends here.
    if (C != 0) {
        if (W == 0 && B == 1 && C > 0)
            return kAncovaRegression;
        return kAncovaNoDesign;
    }
    if (B == 0) {
        switch (W) {
        case 1: return kAncovaOneWithin;
        case 2: return kAncovaTwoWithin;
        case 3: return kAncovaThreeWithin;
        default: return kAncovaNoDesign;
        }
    }
    if (B == 1) {
        switch (W) {
        case 0: return kAncovaOneBetween;
        case 1: return kAncovaOneWithinOneBetween;
        case 2: return kAncovaTwoWithinOneBetween;
        default: return kAncovaNoDesign;
        }
    }
    return kAncovaNoDesign;
}

namespace {

// The list may be shorter than the covariate count or hold empty names; the substitute counts from
// 1, so index 0 becomes "Covariate 1".
QString covariateName(const QStringList& names, int c)
{
    return c >= 0 && c < names.size() && !names[c].isEmpty() ? names[c] : QStringLiteral("Covariate %1").arg(c + 1);
}

} // namespace

bool covariatesFinite(const float* values, int n, int C, const QStringList& names, QString& why)
{
    if (values == nullptr)
        return true;
    // Values are tested in storage order, which decides which one is reported: with C = 2, s = 2
    // and c = 1 it is index 5, named as subject 3 in the message.
    for (int s = 0; s < n; ++s)
        for (int c = 0; c < C; ++c)
            if (!std::isfinite(values[size_t(s) * size_t(C) + size_t(c)])) {
                why = QStringLiteral("ERROR: The covariate \"%1\" of subject %2 is not a finite number.")
                          .arg(covariateName(names, c))
                          .arg(s + 1);
                return false;
            }
    return true;
}

// Compares each subject exactly with the first one and stops at the first difference: 5, 5, 6
// varies, 5, 5, 5 does not. A NaN is unequal to everything, so a column holding one would count as
// varying; covariatesUsable therefore runs covariatesFinite first.
bool covariatesVary(const float* values, int n, int C, const QStringList& names, QString& why)
{
    if (values == nullptr || n < 2)
        return true;   // the subject counts are checked by each design
    for (int c = 0; c < C; ++c) {
        bool same = true;
        for (int s = 1; s < n && same; ++s)
            same = values[size_t(s) * size_t(C) + size_t(c)] == values[size_t(c)];
        if (same) {
            const QString name = covariateName(names, c);
            why = QStringLiteral("ERROR: The covariate \"%1\" has the same value for every subject; it can not "
                                 "be part of the model.")
                      .arg(name);
            return false;
        }
    }
    return true;
}

bool covariatesIndependent(const double* X, int n, int p, int firstCovariate, const QStringList& names, QString& why)
{
    const DependentColumn dep = firstDependentColumn(X, n, p, p, 1);
    if (dep.column < 0)
        return true;
    const auto nameOf = [&](int column) { return covariateName(names, column - firstCovariate); };
    if (dep.column < firstCovariate) {   // the groups alone (a group without subjects)
        why = QStringLiteral("ERROR: The groups of the design are linearly dependent.");
        return false;
    }
    bool groups = false;
    QStringList covariates;
    // Sorts the columns that make up the dependent one into covariates, listed by name, and
    // groups, which are just noted; column 0 sets neither. With firstCovariate = 3, dependent
    // column 4 and combination {1, 3}, the message says that the second covariate is determined by
    // the groups and the first covariate.
    for (int c : dep.combination) {
        if (c >= firstCovariate)
            covariates << QStringLiteral("\"%1\"").arg(nameOf(c));
        else if (c > 0)
            groups = true;
    }
    const QString name = nameOf(dep.column);
    if (covariates.isEmpty())
        why = QStringLiteral("ERROR: The covariate \"%1\" is determined by the groups.").arg(name);
    else if (groups)
        why = QStringLiteral("ERROR: The covariate \"%1\" is determined by the groups and %2.")
                  .arg(name, covariates.join(QStringLiteral(", ")));
    else
        why = QStringLiteral("ERROR: The covariate \"%1\" is a linear combination of %2.")
                  .arg(name, covariates.join(QStringLiteral(", ")));
    return false;
}

bool covariatesUsable(const ANCOVAState& block, QString& why)
{
    const int n = block.ancovaNrOfSubjects, C = block.ancovaNrOfCovariates;
    // A block without subjects or covariates, or whose matrix is shorter than n x C, passes
    // untested; the size condition keeps the two checks from reading past its end.
    if (n < 1 || C < 1 || block.ancovaCovariatesMatrix.size() < size_t(n) * size_t(C))
        return true;
    return covariatesFinite(block.ancovaCovariatesMatrix.data(), n, C, block.ancovaCovariateNames, why) &&
           covariatesVary(block.ancovaCovariatesMatrix.data(), n, C, block.ancovaCovariateNames, why);
}

std::int64_t nrOfMapsFor(int code, int a, int b, int c, int G, int C)
{
    // Widened before multiplying, so that large level and group counts are not multiplied as int.
    // Example: code 3 with G = 2 and a = 3 gives 2 * 3 + 5 = 11 maps.
    const std::int64_t A = a, Bl = b, Cl = c, g = G, k = C;
    switch (code) {
    case 1: return A + 2;
    case 2: return A * Bl + 6;
    case 5: return A * Bl * Cl + 14;
    case 3: return g * A + 5;
    case 9: return g * A * Bl + 11;
    case 6: return g + 2;
    case 7: return g + 3 * k + 2;
    case 11: return g + k + 4;
    case 4: return k;
    default: return 1;
    }
}

std::int64_t nrOfMapsFor(const ANCOVAState& s)
{
    return nrOfMapsFor(s.ancovaDesignType, s.ancovaNrOfLevels[0], s.ancovaNrOfLevels[1], s.ancovaNrOfLevels[2],
                       s.ancovaNrOfGroups[0], s.ancovaNrOfCovariates);
}

// Vertex data becomes a single row of `vertices` elements. For the other data types the box of the
// block is divided by its resolution, and a grid of zeros means that no usable box was given.
AncovaGrid ancovaGridFor(const ANCOVAState& s, int dataType, std::int64_t vertices)
{
    AncovaGrid g;
    if (dataType == FunctionalDataType::MTC) {
        g.dimX = int(vertices < 0 ? 0 : vertices);
        g.dimY = g.dimZ = 1;
        g.nVox = vertices < 0 ? 0 : vertices;
        return g;
    }
    if (s.ancovaResolution <= 0)
        return g;
    // Integer division drops an incomplete last voxel: 10 to 101 at resolution 3 gives 30.
    g.dimX = (s.ancovaXEnd - s.ancovaXStart) / s.ancovaResolution;
    g.dimY = (s.ancovaYEnd - s.ancovaYStart) / s.ancovaResolution;
    g.dimZ = (s.ancovaZEnd - s.ancovaZStart) / s.ancovaResolution;
    // One empty or reversed axis clears the whole grid, so a caller does not meet a valid dimX
    // beside nVox = 0.
    if (g.dimX <= 0 || g.dimY <= 0 || g.dimZ <= 0) {
        g = AncovaGrid{};
        return g;
    }
    g.nVox = std::int64_t(g.dimX) * g.dimY * g.dimZ;
    return g;
}

QString ancovaDataTypeName(int dataType)
{
    switch (dataType) {
    case FunctionalDataType::FMR: return QStringLiteral("FMR-STC ANCOVA");
    case FunctionalDataType::VTC: return QStringLiteral("VMR-VTC ANCOVA");
    case FunctionalDataType::MTC: return QStringLiteral("SRF-MTC ANCOVA");
    default: return QString();
    }
}

void removeAncovaBlock(ANCOVAState& s)
{
    // The box and resolution go back to the defaults of a new ANCOVAState, which need not be 0, so
    // they are read from a fresh object.
    const ANCOVAState fresh;
    s.ancovaMaps.clear();
    s.ancovaMaps.shrink_to_fit();
    s.ancovaFileVersion = 0;
    s.ancovaDataType = 0;
    s.ancovaDesignType = 0;
    s.ancovaXStart = fresh.ancovaXStart;
    s.ancovaXEnd = fresh.ancovaXEnd;
    s.ancovaYStart = fresh.ancovaYStart;
    s.ancovaYEnd = fresh.ancovaYEnd;
    s.ancovaZStart = fresh.ancovaZStart;
    s.ancovaZEnd = fresh.ancovaZEnd;
    s.ancovaResolution = fresh.ancovaResolution;
    s.ancovaNrOfWithinFactors = s.ancovaNrOfBetweenFactors = s.ancovaNrOfCovariates = 0;
    s.ancovaNrOfSubjects = s.ancovaNrOfConditions = 0;
    s.ancovaNrOfGroups = {};
    s.ancovaNrOfLevels = {};
    s.ancovaWithinFactorNames = {};
    s.ancovaBetweenFactorNames = {};
    for (auto& l : s.ancovaLevelNames)
        l.clear();
    for (auto& l : s.ancovaGroupNames)
        l.clear();
    s.ancovaCovariateNames.clear();
    s.ancovaContrastName.clear();
    s.ancovaFileName.clear();
    s.ancovaFactorFlags = {};
    s.ancovaGroupingMatrix.clear();
    s.ancovaCovariatesMatrix.clear();
    s.ancovaSubjectValues.clear();
    s.ancovaAssignedConditions.clear();
    s.ancovaContrastWeights.clear();
    s.ancovaGLMFileName.clear();
    s.ancovaStudyFiles.clear();
    s.ancovaContrast.clear();
    s.ancovaTestType = 0;
    s.ancovaCovariateGroupMeans.clear();
}

// Works on a copy, so `current` is untouched. Data type, design type and box stay at their emptied
// values: until a design code is set, nrOfMapsFor on the returned block gives 1.
ANCOVAState handOverDesign(const ANCOVAState& current, const AncovaDesign& d, const QString& avaPath,
                           const QString& glmFileName, const QStringList& studyFiles)
{
    ANCOVAState s = current;
    removeAncovaBlock(s);
    s.ancovaNrOfWithinFactors = d.nrOfWithinFactors;
    s.ancovaNrOfBetweenFactors = d.nrOfBetweenFactors;
    s.ancovaNrOfCovariates = d.nrOfCovariates;
    s.ancovaNrOfSubjects = d.nrOfSubjects;
    s.ancovaNrOfConditions = d.nrOfConditions;
    s.ancovaNrOfLevels = d.nrOfLevels;
    s.ancovaNrOfGroups = d.nrOfGroups;
    s.ancovaWithinFactorNames = d.withinFactorNames;
    s.ancovaBetweenFactorNames = d.betweenFactorNames;
    s.ancovaLevelNames = d.levelNames;
    s.ancovaGroupNames = d.groupNames;
    s.ancovaCovariateNames = d.covariateNames;
    s.ancovaContrastName = d.contrastName;
    s.ancovaFactorFlags = {1, 1, 1, 1, 1};
    s.ancovaGroupingMatrix.assign(d.groupingMatrix.begin(), d.groupingMatrix.end());
    s.ancovaCovariatesMatrix.assign(d.covariatesMatrix.begin(), d.covariatesMatrix.end());
    // The design keeps one assignment vector per number of within factors, while the block has a
    // single one; the factor count selects which is copied.
    switch (d.nrOfWithinFactors) {
    case 1: s.ancovaAssignedConditions.assign(d.assignedConditions1W.begin(), d.assignedConditions1W.end()); break;
    case 2: s.ancovaAssignedConditions.assign(d.assignedConditions2W.begin(), d.assignedConditions2W.end()); break;
    case 3: s.ancovaAssignedConditions.assign(d.assignedConditions3W.begin(), d.assignedConditions3W.end()); break;
    default:
        // The one dependent value of a group design is the assigned condition.
        if (d.nrOfBetweenFactors == 1)
            s.ancovaAssignedConditions = {d.assignedCondition1B0W};
        break;
    }
    if (!d.contrastWeights.isEmpty())
        s.ancovaContrastWeights.assign(d.contrastWeights.begin(), d.contrastWeights.end());
    // One zero per subject and condition; negative counts are raised to 0 first, because as size_t
    // they would ask for an enormous vector.
    s.ancovaSubjectValues.assign(size_t(std::max(0, d.nrOfSubjects)) * size_t(std::max(0, d.nrOfConditions)), 0.0f);
    s.ancovaFileName = avaPath;
    s.ancovaGLMFileName = glmFileName;
    s.ancovaStudyFiles = studyFiles;
    return s;
}
