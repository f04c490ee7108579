/*
 * Turns the stored maps of a computed ANCOVA into one displayable statistic per voxel.
 * buildAncovaOverlay branches on the design code, settles which test can be made, and picks the
 * effect, error and mean maps by their fixed position in the block. The ratio and contrast helpers
 * fill the values, and a setter then records map type, degrees of freedom and thresholds to match.
 * The map positions and the order of the contrast weights form a contract with whatever wrote the
 * block, so a change there has to be repeated here. ancovaSurfaceFDRThreshold works later, on
 * finished values and their degrees of freedom.
 */
#include "ancova/ancova_overlay.h"

#include "maps/fdr.h"
#include "maps/map_statistics.h"
#include "maps/map_type.h"

#include <algorithm>
#include <cmath>

namespace {

// Floor for an error mean square. Below it the voxel gets 0, since dividing by a nearly empty
// error would give huge statistics.
constexpr float kMinError = 0.001f;

// View of the block's maps, which lie whole one after the other: with 1000 voxels, voxel 7 of map
// 3 is element 3007. It holds a reference, so the block must outlive it.
struct Maps {
    const ANCOVAState& s;
    std::int64_t nVox;
    float at(int m, std::int64_t v) const { return s.ancovaMaps[size_t(m) * size_t(nVox) + size_t(v)]; }
};

// F = effect / error, 0 where the error is below the guard (a NaN passes).
void fillF(AncovaOverlay& o, const Maps& M, int effect, int error)
{
    for (std::int64_t v = 0; v < M.nVox; ++v) {
        const float e = M.at(error, v);
        // An effect of 6 over an error of 2 gives 3, while an error of 0.0005 gives 0 whatever the
        // effect.
        o.values[size_t(v)] = e < kMinError ? 0.0f : M.at(effect, v) / e;
    }
}

// Contrast t over the cell means from map `first` on, with error `E(v)` and m subjects per mean.
template <typename Error>
void fillContrastT(AncovaOverlay& o, const Maps& M, const std::vector<float>& w, int first, double m, Error E)
{
    // Sum of squared weights over m, the factor that turns the error into the variance of the
    // contrast. Weights +1 and -1 with 10 subjects give 0.2, so an error of 5 gives variance 1 and
    // t equals the difference of the means.
    double w2 = 0.0;
    for (float x : w)
        w2 += double(x) * x / m;
    for (std::int64_t v = 0; v < M.nVox; ++v) {
        const double e = E(v);
        // The second condition catches a contrast whose weights are all zero, which would
        // otherwise divide 0 by 0.
        if (e < kMinError || e * w2 < 1e-6) {   // a NaN error passes
            o.values[size_t(v)] = 0.0f;
            continue;
        }
        double sum = 0.0;
        for (size_t i = 0; i < w.size(); ++i)
            sum += double(w[i]) * M.at(first + int(i), v);
        o.values[size_t(v)] = float(sum / std::sqrt(e * w2));
    }
}

void setF(AncovaOverlay& o, int df1, int df2)
{
    o.mapType = kMapTypeF;
    o.df1 = df1;
    o.df2 = df2;
    o.lower = 8.0f;
    o.upper = 16.0f;
}

// Surface maps of designs 1, 6 and 7 start at 2 to 6, the rest at 3 to 8. df2 is set to 0 because
// t has a single degrees-of-freedom value.
void setT(AncovaOverlay& o, int df1, bool surface, int code)
{
    o.mapType = kMapTypeT;
    o.df1 = df1;
    o.df2 = 0;
    const bool low = surface && (code == 1 || code == 6 || code == 7);
    o.lower = low ? 2.0f : 3.0f;
    o.upper = low ? 6.0f : 8.0f;
}

// The caller passes the thresholds, as a sensible correlation limit depends on the design and the
// number of subjects.
void setR(AncovaOverlay& o, int df1, float lower, float upper)
{
    o.mapType = kMapTypeR;
    o.df1 = df1;
    o.df2 = 0;
    o.lower = lower;
    o.upper = upper;
}

} // namespace

AncovaOverlay buildAncovaOverlay(const ANCOVAState& s, std::int64_t nVox, bool surface)
{
    AncovaOverlay o;
    // Zero-filled at full size first, so the early return below still hands back a complete map. A
    // negative voxel count gives an empty one.
    o.values.assign(size_t(std::max<std::int64_t>(0, nVox)), 0.0f);
    const int code = s.ancovaDesignType;
    const int n = s.ancovaNrOfSubjects, a = s.ancovaNrOfLevels[0], b = s.ancovaNrOfLevels[1],
              c = s.ancovaNrOfLevels[2], G = s.ancovaNrOfGroups[0], C = s.ancovaNrOfCovariates;
    const Maps M{s, nVox};
    const std::vector<float>& w = s.ancovaContrast;
    int test = s.ancovaTestType;
    // A contrast needs one weight per cell mean. With another count, test 0 becomes test 1, so the
    // branches that make a contrast can index w without checking its size.
    const auto needs = [&](size_t weights) {
        if (test == 0 && w.size() != weights)
            test = 1;
    };
    o.name = s.ancovaTestName;
    if (o.name.isEmpty())
        o.name = code == 4 ? QStringLiteral("<COVARIATE CORRELATION>")
                           : (code == 8 ? QStringLiteral("<RFX CONTRAST T TEST>") : QStringLiteral("<ANCOVA>"));
    if (s.ancovaMaps.size() < size_t(nVox) || nVox <= 0) {
        o.testType = test;
        return o;
    }
    switch (code) {
    case 1:
        needs(size_t(a));
        if (test != 0) {
            test = 1;
            fillF(o, M, 0, 1);
            setF(o, a - 1, (n - 1) * (a - 1));
        } else {
            fillContrastT(o, M, w, 2, n, [&](std::int64_t v) { return M.at(1, v); });
            setT(o, (n - 1) * (a - 1), surface, code);
        }
        break;
    case 2: {
        // Maps 0 to 2 hold the effects A, B and A x B, maps 3 to 5 their errors, and the cell
        // means start at 6. Test 2 therefore divides map 1 by map 4. With a = 2, b = 3 and n = 10,
        // test 3 has 2 and 18 degrees of freedom.
        needs(size_t(a * b));
        if (test < 0 || test > 3)
            test = 1;
        if (test == 0) {
            fillContrastT(o, M, w, 6, n, [&](std::int64_t v) { return M.at(5, v); });
            setT(o, (a - 1) * (b - 1) * (n - 1), surface, code);
        } else {
            const int d[3] = {a - 1, b - 1, (a - 1) * (b - 1)};
            fillF(o, M, test - 1, test + 2);
            setF(o, d[test - 1], d[test - 1] * (n - 1));
        }
        break;
    }
    case 5: {
        // Same layout as design 2 with seven effects, seven errors and means from 14: test 4, A x
        // B, divides map 3 by map 10. Contrasts take the error of the three-way interaction, map
        // 13.
        needs(size_t(a * b * c));
        if (test < 0 || test > 7)
            test = 1;
        if (test == 0) {
            fillContrastT(o, M, w, 14, n, [&](std::int64_t v) { return M.at(13, v); });
            setT(o, (a - 1) * (b - 1) * (c - 1) * (n - 1), surface, code);
        } else {
            const int d[7] = {a - 1, b - 1, c - 1, (a - 1) * (b - 1), (a - 1) * (c - 1), (b - 1) * (c - 1),
                              (a - 1) * (b - 1) * (c - 1)};
            fillF(o, M, test - 1, test + 6);
            setF(o, d[test - 1], d[test - 1] * (n - 1));
        }
        break;
    }
    case 3: {
        needs(size_t(G * a));
        if (test < 0 || test > 3)
            test = 1;
        // Map 1 is the error between subjects and map 4 the error within them. The group effect is
        // tested against the first, the within factor and its interaction against the second.
        const int dfSG = n - G, dfASG = (a - 1) * (n - G);
        if (test == 1) {
            fillF(o, M, 0, 4);
            setF(o, a - 1, dfASG);
        } else if (test == 2) {
            fillF(o, M, 2, 1);
            setF(o, G - 1, dfSG);
        } else if (test == 3) {
            fillF(o, M, 3, 4);
            setF(o, (G - 1) * (a - 1), dfASG);
        } else {
            // Weights run group by group, so i / a is the group. A contrast inside one group
            // compares levels within subjects and can use map 4 alone. With G = 2 and a = 3,
            // weights at 0 and 4 fall in groups 0 and 1 and need the pooled error.
            int group = -1;
            bool oneGroup = true;
            for (int i = 0; i < G * a; ++i)
                if (w[size_t(i)] != 0.0f) {
                    if (group >= 0 && group != i / a)
                        oneGroup = false;
                    group = i / a;
                }
            if (oneGroup) {
                fillContrastT(o, M, w, 5, double(n) / G, [&](std::int64_t v) { return M.at(4, v); });
                setT(o, dfASG, surface, code);
            } else {
                // Pools both errors weighted by their degrees of freedom. For n = 20, G = 2 and a
                // = 3 these are 18 and 36, so the t map gets 54.
                fillContrastT(o, M, w, 5, double(n) / G, [&](std::int64_t v) {
                    return (double(dfSG) * M.at(1, v) + double(dfASG) * M.at(4, v)) / (dfSG + dfASG);
                });
                setT(o, dfSG + dfASG, surface, code);
            }
        }
        break;
    }
    case 9: {
        needs(size_t(G * a * b));
        if (test < 0 || test > 7)
            test = 1;
        const int nG = n - G;
        struct FTest { int effect, error, df1, df2; };
        // Rows follow the test numbers 1 to 7: A, B, group, A x B, A x group, B x group and the
        // three-way interaction. An interaction with the group shares the error of its within
        // effect, so errors 3, 5 and 9 each appear twice.
        const FTest f[7] = {{2, 3, a - 1, nG * (a - 1)},
                            {4, 5, b - 1, nG * (b - 1)},
                            {0, 1, G - 1, nG},
                            {8, 9, (a - 1) * (b - 1), (a - 1) * (b - 1) * nG},
                            {6, 3, (G - 1) * (a - 1), nG * (a - 1)},
                            {7, 5, (G - 1) * (b - 1), nG * (b - 1)},
                            {10, 9, (G - 1) * (a - 1) * (b - 1), (a - 1) * (b - 1) * nG}};
        if (test > 0) {
            fillF(o, M, f[test - 1].effect, f[test - 1].error);
            setF(o, f[test - 1].df1, f[test - 1].df2);
            break;
        }
        int group = -1, levelA = -1, levelB = -1;
        bool oneGroup = true, oneA = true, oneB = true;
        for (int i = 0; i < G * a * b; ++i) {
            if (w[size_t(i)] == 0.0f)
                continue;
            // Undoes the order group, level of B, level of A, with A fastest. For a = 2 and b = 3,
            // index 9 is group 1, level 1 of B and level 1 of A.
            const int g = i / (a * b), iB = (i % (a * b)) / a, iA = i % a;
            oneGroup = oneGroup && (group < 0 || group == g);
            oneA = oneA && (levelA < 0 || levelA == iA);
            oneB = oneB && (levelB < 0 || levelB == iB);
            group = g, levelA = iA, levelB = iB;
        }
        const double m = double(n) / G;
        // At a fixed level of A the contrast runs over B and takes B's error, and the other way
        // round below. A single non-zero weight meets both conditions and ends here.
        if (oneGroup && oneA) {
            fillContrastT(o, M, w, 11, m, [&](std::int64_t v) { return M.at(5, v); });
            setT(o, nG * (b - 1), surface, code);
        } else if (oneGroup && oneB) {
            fillContrastT(o, M, w, 11, m, [&](std::int64_t v) { return M.at(3, v); });
            setT(o, nG * (a - 1), surface, code);
        } else if (oneGroup) {
            fillContrastT(o, M, w, 11, m, [&](std::int64_t v) { return M.at(9, v); });
            setT(o, (a - 1) * (b - 1) * nG, surface, code);
        } else {
            // Across groups all four errors are pooled by degrees of freedom. With n = 20, G = 2,
            // a = 2 and b = 3 they are 18, 18, 36 and 36, together 108.
            const double d1 = nG, d3 = nG * (a - 1), d5 = nG * (b - 1), d9 = (a - 1) * (b - 1) * nG;
            fillContrastT(o, M, w, 11, m, [&](std::int64_t v) {
                return (d1 * M.at(1, v) + d3 * M.at(3, v) + d5 * M.at(5, v) + d9 * M.at(9, v)) / (d1 + d3 + d5 + d9);
            });
            setT(o, int(d1 + d3 + d5 + d9), surface, code);
        }
        break;
    }
    case 6:
        needs(size_t(G));
        if (test != 0) {
            test = 1;
            fillF(o, M, 0, 1);
            setF(o, G - 1, n - G);
        } else {
            fillContrastT(o, M, w, 2, double(n / G), [&](std::int64_t v) { return M.at(1, v); });
            setT(o, n - G, surface, code);
        }
        break;
    case 7: {
        needs(size_t(G));
        // The inner max keeps the upper bound at 0 or more, which std::clamp requires. A stored
        // index of -1 selects the first covariate.
        const int k = std::clamp(s.ancovaCovariateIndex, 0, std::max(0, C - 1));
        // These maps already hold finished statistics, so they are copied, not divided. Map 1
        // still blanks voxels with too little error.
        const auto copy = [&](int map) {
            for (std::int64_t v = 0; v < nVox; ++v)
                o.values[size_t(v)] = M.at(1, v) < kMinError ? 0.0f : M.at(map, v);
        };
        if (test == -1) {
            // After the two F maps and G group means come three maps per covariate: r, its F, and
            // the F for equal slopes. With G = 3 and k = 1 they are maps 8, 9 and 10.
            copy(G + 2 + 3 * k);
            setR(o, n - G - 1, 0.3f, 1.0f);
        } else if (test == 100) {
            copy(G + 3 + 3 * k);
            setF(o, 1, n - G - 1);
        } else if (test == 50) {
            copy(G + 4 + 3 * k);
            setF(o, G - 1, n - 2 * G);
        } else if (test == 0) {
            const int m = std::max(1, n / G);
            const bool haveMeans =
                !s.ancovaCovariateGroupMeans.empty() && s.ancovaCovariateGroupMeans[0].size() >= size_t(G);
            // The contrast applied to the groups' covariate means. Groups that differ in the
            // covariate make the adjusted difference less certain: wx = 3 and ss = 90 add 0.1 to
            // the factor that multiplies the error. Without stored means wx stays 0.
            double wx = 0.0;
            for (int g = 0; g < G && haveMeans; ++g)
                wx += double(w[size_t(g)]) * s.ancovaCovariateGroupMeans[0][size_t(g)];
            const double ss = s.ancovaCovariateWithinSS.empty() ? 0.0 : s.ancovaCovariateWithinSS[0];
            for (std::int64_t v = 0; v < nVox; ++v) {
                const double e = M.at(1, v);
                const double under = (2.0 / m + (ss > 0 ? wx * wx / ss : 0.0)) * e;
                if (e < kMinError || under < 1e-6) {
                    o.values[size_t(v)] = 0.0f;
                    continue;
                }
                double sum = 0.0;
                for (int g = 0; g < G; ++g)
                    sum += double(w[size_t(g)]) * M.at(2 + g, v);
                o.values[size_t(v)] = float(sum / std::sqrt(under));
            }
            setT(o, n - G - 1, surface, code);
        } else {
            test = 1;
            fillF(o, M, 0, 1);
            setF(o, G - 1, n - G - 1);
        }
        break;
    }
    case 11: {
        needs(size_t(G));
        const int p = G + C;
        if (test != 1 && test != 50 && test != -1 && test != 0)
            test = 1;
        if (test == 1) {
            fillF(o, M, 0, 1);
            setF(o, G - 1, n - p);
            break;
        }
        if (test == 50) {
            // The voxel needs enough error in both the main model and the one with separate
            // slopes. Those slopes cost (G - 1) * C degrees of freedom: n = 30, G = 2 and C = 2
            // leave 24 for the error.
            for (std::int64_t v = 0; v < nVox; ++v) {
                const float e = M.at(p + 3, v);
                o.values[size_t(v)] = M.at(1, v) < kMinError || e < kMinError ? 0.0f : M.at(p + 2, v) / e;
            }
            setF(o, (G - 1) * C, n - p - (G - 1) * C);
            break;
        }
        std::vector<double> cv(size_t(p), 0.0);
        if (test == -1) {
            cv[size_t(G + std::clamp(s.ancovaCovariateIndex, 0, C - 1))] = 1.0;
        } else {
            // Entry 0 stays 0. Each other group entry takes its weight minus the last group's,
            // which is what weights on group effects that sum to zero reduce to: weights 1, 0, -1
            // become 2 and 1.
            for (int j = 0; j < G - 1; ++j)
                cv[size_t(1 + j)] = double(w[size_t(j)]) - w[size_t(G - 1)];
        }
        double cQc = 0.0;
        for (int i = 0; i < p; ++i)
            for (int j = 0; j < p; ++j)
                if (size_t(i) < s.ancovaInverseXtX.size() && size_t(j) < s.ancovaInverseXtX[size_t(i)].size())
                    cQc += cv[size_t(i)] * s.ancovaInverseXtX[size_t(i)][size_t(j)] * cv[size_t(j)];
        for (std::int64_t v = 0; v < nVox; ++v) {
            const double e = M.at(1, v);
            const double root = e < kMinError ? 0.0 : std::sqrt(e * cQc);
            // Written as a negated comparison so that a NaN root also ends in 0, unlike the other
            // tests, where a NaN error passes through.
            if (!(root >= (test == 0 ? 1e-6 : 1e-300))) {
                o.values[size_t(v)] = 0.0f;
                continue;
            }
            double cb = 0.0;
            for (int i = 0; i < p; ++i)
                cb += cv[size_t(i)] * M.at(2 + i, v);
            o.values[size_t(v)] = float(cb / root);
        }
        setT(o, n - p, surface, code);
        break;
    }
    case 4: {
        // Taking the minimum first and then lifting anything below 1 to 0 gives map 0 for a
        // negative index and also when C is 0.
        int k = std::min(s.ancovaCovariateIndex, C - 1);
        if (k < 1)
            k = 0;
        for (std::int64_t v = 0; v < nVox; ++v)
            o.values[size_t(v)] = M.at(k, v);
        // Small samples reach high correlations by chance, so the limit rises as n falls: 8
        // subjects show 0.8 to 1, 12 show 0.4 to 0.8.
        const float lower = n < 6 ? 0.95f : (n < 9 ? 0.8f : (n <= 11 ? 0.6f : 0.4f));
        setR(o, n - 2, lower, n > 11 ? 0.8f : 1.0f);
        break;
    }
    default:   // 8 and any other code: the one map of t values
        for (std::int64_t v = 0; v < nVox; ++v)
            o.values[size_t(v)] = M.at(0, v);
        setT(o, n - 1, surface, code);
        break;
    }
    o.testType = test;
    return o;
}

bool ancovaSurfaceFDRThreshold(const std::vector<float>& values, int mapType, int df1, int df2, float q, bool cvOne,
                               float& threshold)
{
    // t and r need df1 alone, F needs both. On a false return the caller's threshold is left
    // untouched.
    if (df1 < 1 || (mapType == kMapTypeF && df2 < 1) ||
        (mapType != kMapTypeT && mapType != kMapTypeR && mapType != kMapTypeF))
        return false;
    const FdrTable t = fdrTableOfValues(values.data(), std::int64_t(values.size()), mapType, df1, df2, false, 1);
    if (t.empty())
        return false;
    const long cut = fdrStepUpIndex(t, fdrLevel(q), fdrConstant(t.size(), cvOne));
    // A negative cut means that no p value passed. Entry 0 is then read as a starting value and
    // raised below.
    threshold = fdrThresholdAt(t, std::max(0L, cut), mapType, df1, df2);
    if (cut < 0)   // nothing passes: above every value
        threshold = aboveEveryStatistic(threshold);
    return true;
}
