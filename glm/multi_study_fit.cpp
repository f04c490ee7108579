/*
 * Normalises stacked time courses study by study and passes them to the block fit.
 * studyNormalisation prepares the row ranges and baseline flags once from the design;
 * fitMultiStudyBlock then wraps the block's read function, so that a course is read, tested on its
 * raw values and normalised in place before the fit sees it.
 */
#include "glm/multi_study_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Mean and divisor (sd, or 1 below 0.01) over the points of tc that `use` selects.
void zOver(float* tc, int n, const char* use)
{
    double S = 0.0, Q = 0.0;
    int count = 0;
    for (int t = 0; t < n; ++t)
        if (!use || use[t]) {
            S += tc[t];
            // The square is rounded to float before it enters the double sum, so squaring in
            // double would change the last digits of the result.
            Q += double(float(tc[t] * tc[t]));
            ++count;
        }
    // Without a selected point there is no mean, and the course is left as it is.
    if (count < 1)
        return;
    const double mean = S / count;
    // Divides by the count, not count - 1. The values 1 and 3 give S = 4, Q = 10 and sd = sqrt((10
    // - 8) / 2) = 1. The max catches a slightly negative difference from rounding.
    const double sd = std::sqrt(std::max(0.0, (Q - S * S / count) / count));
    const double divisor = sd >= 0.01 ? sd : 1.0;
    // Changes every point, including those that `use` left out of the mean.
    for (int t = 0; t < n; ++t)
        tc[t] = float((double(tc[t]) - mean) / divisor);
}

}  // namespace

bool StudyNormalisation::above(const float* y, float threshold) const
{
    // One dim study is enough to fail: study means of 110 and 85 against a threshold of 100 give
    // 85. Each study needs at least one row, as its last value is read.
    float m = std::numeric_limits<float>::max();
    for (size_t s = 0; s < first.size(); ++s)
        m = std::min(m, (y[first[s]] + y[first[s] + length[s] - 1]) * 0.5f);
    return m > threshold;
}

void StudyNormalisation::apply(float* y, int T) const
{
    for (size_t s = 0; s < first.size(); ++s) {
        float* part = y + first[s];
        if (zMode == 1)
            zOver(part, length[s], nullptr);
        else if (zMode == 2)
            zOver(part, length[s], baseline.data() + first[s]);
    }
    // Comes after the parts, since it works on their already normalised values; z mode 0 switches
    // it off too.
    if (wholeZ && zMode != 0)
        zOver(y, T, nullptr);
    if (psc)
        for (size_t s = 0; s < first.size(); ++s) {
            float* part = y + first[s];
            double sum = 0.0;
            for (int t = 0; t < length[s]; ++t)
                sum += part[t];
            const double mean = sum / length[s];
            // The result is the value as a percentage of the study mean: 210 at a mean of 200
            // becomes 105. A mean of 0 or less leaves the study unchanged.
            if (mean > 0.0)
                for (int t = 0; t < length[s]; ++t)
                    part[t] = float((double(part[t]) / mean - 1.0) * 100.0 + 100.0);
        }
}

StudyNormalisation studyNormalisation(const StudyNormalisationParams& p, const float* X, int T, int P,
                                      float baselineThreshold)
{
    StudyNormalisation norm;
    norm.zMode = p.zMode;
    norm.psc = p.psc;
    norm.wholeZ = p.wholeZ;
    const int S = int(p.studyLengths.size());
    for (int s = 0, r = 0; s < S; ++s) {
        norm.first.push_back(r);
        norm.length.push_back(p.studyLengths[size_t(s)]);
        r += p.studyLengths[size_t(s)];
    }
    if (norm.zMode == 2) {
        norm.baseline.assign(size_t(T), 0);
        // Leaves out the study constants, whose ones would lift each row above a threshold below
        // 1.
        const int columns = std::max(0, P - S);
        for (int t = 0; t < T; ++t) {
            float a = 0.0f;
            for (int c = 0; c < columns; ++c)
                a = std::max(a, std::fabs(X[size_t(t) * size_t(P) + size_t(c)]));
            norm.baseline[size_t(t)] = a <= baselineThreshold ? 1 : 0;
        }
        int fewest = 10000;
        for (int s = 0; s < S; ++s)
            fewest = std::min(fewest, int(std::count(norm.baseline.begin() + norm.first[size_t(s)],
                                                     norm.baseline.begin() + norm.first[size_t(s)] +
                                                         norm.length[size_t(s)],
                                                     char(1))));
        // The switch is for the whole list: a single study with 9 baseline rows puts all studies
        // on the plain z.
        if (fewest < 10) {
            norm.zMode = 1;
            norm.baseline.clear();
        }
    }
    return norm;
}

void fitMultiStudyBlock(const GlmFitDesign& d, const GlmFitOptions& o, const StudyNormalisation& norm,
                        float intensityThreshold, const GlmBlock& block, GlmRunMaps& run, WorkerPool& pool)
{
    const int T = d.T;
    GlmBlock tested = block;
    tested.passedWhenRead = true;
    tested.read = [&](int i, float* y) {
        // The test has to precede apply, because a z-transformed course is centred near 0 and no
        // longer shows its intensity.
        if (!block.read(i, y) || !norm.above(y, intensityThreshold))
            return false;
        norm.apply(y, T);
        return true;
    };
    fitGlmBlock(d, o, tested, run, pool);
}
