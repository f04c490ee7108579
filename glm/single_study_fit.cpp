/*
 * Takes a design from the document or a plain record, derives the matrix that is really fitted and
 * runs the fit over data supplied in blocks. The derived design must be prepared before a block is
 * fitted, because the block fit works from the prepared part inside it. The reader drives the
 * loop: it calls back with samples, and the results gather in the caller's maps. The AR(1)
 * estimates can then be condensed to two means.
 */
#include "glm/single_study_fit.h"

#include "glm/glm_state.h"

#include <algorithm>

SingleStudyDesign singleStudyDesignOf(const GLMState& g)
{
    SingleStudyDesign d;
    d.nrOfPredictors = g.designNrOfPredictors;
    d.nrOfTimePoints = g.designNrOfTimePoints;
    d.firstConfoundPredictor = g.designFirstConfoundPredictor;
    d.includesConstant = g.designIncludesConstant;
    d.values = g.designPredictorValues;
    d.names = g.designPredictorNames;
    d.hasColors = true;
    d.colors = g.designPredictorColors;
    return d;
}

void setSingleStudyDesign(GLMState& g, const SingleStudyDesign& design)
{
    g.designNrOfPredictors = design.nrOfPredictors;
    g.designNrOfTimePoints = design.nrOfTimePoints;
    g.designFirstConfoundPredictor = design.firstConfoundPredictor;
    g.designIncludesConstant = design.includesConstant;
    g.designPredictorValues = design.values;
    g.designPredictorNames = design.names;
    if (design.hasColors)
        g.designPredictorColors = design.colors;
}

bool singleStudyFitDesign(const SingleStudyDesign& g, bool keepZeroColumns, SingleStudyFitDesign& d)
{
    d.T = g.nrOfTimePoints;
    const int P0 = g.nrOfPredictors;
    const bool appendConstant = !g.includesConstant;
    const int P = P0 + (appendConstant ? 1 : 0);
    d.names = g.names;
    if (appendConstant)
        d.names.append(QStringLiteral("Constant"));
    std::vector<int> keep;
    d.firstConfound = g.firstConfoundPredictor;
    for (int p = 0; p < P; ++p) {
        // A column counts as zero only when its samples are all present and 0; a missing sample
        // keeps it. The appended constant (p == P0) skips the scan and is kept by the p < P0 test
        // below.
        bool zero = true;
        for (int t = 0; t < d.T && zero && p < P0; ++t)
            zero = g.values.size() > size_t(p) * d.T + t && g.values[size_t(p) * d.T + t] == 0.0f;
        if (p < P0 && zero && !keepZeroColumns) {
            // Compared with the index before any drop: with the first confound at 3 and columns 1
            // and 4 zero, only column 1 lowers it, to 2.
            if (p < g.firstConfoundPredictor)
                --d.firstConfound;
            continue;
        }
        keep.push_back(p);
    }
    d.P = int(keep.size());
    // Filled with ones so that the appended constant needs no copying.
    d.X.assign(static_cast<size_t>(d.T) * d.P, 1.0f);
    QStringList kept;
    for (int a = 0; a < d.P; ++a) {
        const int p = keep[size_t(a)];
        if (p < d.names.size())
            kept.append(d.names[p]);
        // From predictor by predictor to row by row: with T = 100 and columns 0, 2 and 3 kept (P =
        // 3), sample 5 of predictor 2 moves from values[205] to X[16].
        if (p < P0)
            for (int t = 0; t < d.T; ++t)
                d.X[size_t(t) * d.P + a] = size_t(p) * d.T + t < g.values.size() ? g.values[size_t(p) * d.T + t] : 0.0f;
    }
    d.names = kept;
    d.firstConfound = std::max(0, d.firstConfound);
    return d.P >= 1;
}

bool prepareSingleStudyFit(const SingleStudyDesign& design, bool keepZeroColumns, bool ar1, SingleStudyFitDesign& out)
{
    if (!singleStudyFitDesign(design, keepZeroColumns, out))
        return false;
    prepareGlmFitDesign(out.fit, out.X.data(), out.T, out.P, ar1);
    out.dependent = out.fit.dependent;
    out.refusal = out.fit.refusal(out.names);
    return out.refusal.isEmpty();
}

bool fitSingleStudyBlocks(const SingleStudyFitDesign& design, const GlmFitOptions& options,
                          const SingleStudyReader& reader, GlmRunMaps& run, WorkerPool& pool)
{
    // Holds references to the design, options, run and pool, so a reader must not keep a copy for
    // use after they are gone.
    const SingleStudyBlockFit fitBlock = [&](std::int64_t first, int count,
                                             const std::function<bool(int i, float* y)>& read,
                                             std::int16_t* residualOut) {
        fitGlmBlock(design.fit, options, {first, count, read, residualOut}, run, pool);
    };
    return reader(fitBlock);
}

SingleStudyAr1Summary singleStudyAr1Summary(const std::vector<char>& fitted, const std::vector<float>& rBefore,
                                            const std::vector<float>& rAfter, bool ar1, bool ar1MapBefore,
                                            bool ar1MapAfter)
{
    SingleStudyAr1Summary s;
    double sumBefore = 0.0, sumAfter = 0.0;
    std::int64_t estimates = 0;
    for (size_t e = 0; e < fitted.size(); ++e) {
        s.maskVoxels += fitted[e];
        // False for NaN. The values after the correction are summed over these same elements, so
        // both means share one divisor: {0.2, NaN, 0.4} gives 0.6 / 2 = 0.3.
        if (e < rBefore.size() && rBefore[e] == rBefore[e]) {
            sumBefore += rBefore[e];
            ++estimates;
            if (e < rAfter.size())
                sumAfter += rAfter[e];
        }
    }
    if (ar1MapBefore || ar1MapAfter || ar1) {
        s.reported = true;
        // Once reported, -2 stands for a mean that was not formed, for instance because no element
        // had an estimate.
        s.before = (ar1MapBefore || ar1) && estimates > 0 ? float(sumBefore / estimates) : -2.0f;
        s.after = ar1 && estimates > 0 ? float(sumAfter / estimates) : -2.0f;
    }
    return s;
}
