/*
 * Computes one second-level value per element from the subjects' beta maps. Each element's betas
 * are first gathered into the order of the contrast weights, then checked against the validity map
 * and the sign filter. The first matching mode decides the result: conjunction, percent signal
 * change, summed contrast, and otherwise a one-group or two-group t. Elements write only their own
 * output slot, so the range can be split over the pool.
 */
#include "glm/glm_rfx_maps.h"

#include "glm/glm_contrast_maps.h"

#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Pooled-variance t of group 1 minus group 2; subjects with another or no group number are
// skipped. Values 1, 3 against 5, 7 give variances of 2 each, a standard error of 1.414 and t =
// -2.83.
double twoSampleT(const std::vector<double>& v, const std::vector<int>& group)
{
    double sA = 0, qA = 0, sB = 0, qB = 0, cA = 0, cB = 0;
    for (size_t s = 0; s < v.size(); ++s) {
        const int g = s < group.size() ? group[s] : 0;
        if (g == 1)
            sA += v[s], qA += v[s] * v[s], cA += 1;
        else if (g == 2)
            sB += v[s], qB += v[s] * v[s], cB += 1;
    }
    // Both means need a subject, and the pooled variance divides by cA + cB - 2, which must be
    // above 0.
    if (cA < 1 || cB < 1 || cA + cB <= 2)
        return 0.0;
    const double varA = cA > 1 ? (qA - sA * sA / cA) / (cA - 1) : 0.0;
    const double varB = cB > 1 ? (qB - sB * sB / cB) / (cB - 1) : 0.0;
    // Rounding can push the variance of nearly equal values slightly below 0, which would make the
    // root NaN.
    const double sp = std::sqrt(std::max(0.0, ((cA - 1) * varA + (cB - 1) * varB) / (cA + cB - 2)));
    const double se = sp * std::sqrt(1.0 / cA + 1.0 / cB);
    return se >= 1e-9 ? (sA / cA - sB / cB) / se : 0.0;
}

}  // namespace

// An empty result means the allocation failed; unusable sizes or null maps give a map of zeros
// instead.
std::vector<float> computeRfxContrastMap(const RfxContrastInput& in, WorkerPool* pool)
{
    std::vector<float> out;
    try {
        out.assign(static_cast<size_t>(in.N), 0.0f);
    } catch (const std::bad_alloc&) {
        return {};
    }
    const int n = in.n, K = in.K;
    const int P = n * K;
    if (n < 1 || K < 1 || !in.maps)
        return out;
    const int interest = n * (K - 1);
    const int ranges = int(std::min(in.subjectFirst.size(), in.subjectLength.size()));
    const auto element = [&](std::int64_t e, std::vector<float>& bf) -> float {
        // Map 0 marks the valid elements. The negated test also turns away NaN.
        if (!(in.maps[e] > 0.0f))
            return 0.0f;
        // The maps hold each subject's constant after its predictors, while the weights expect all
        // constants at the end. With n = 2 and K = 3, subject 1's first predictor goes from map 4
        // to bf[2] and its constant from map 6 to bf[5].
        for (int s = 0; s < n; ++s) {
            for (int j = 0; j + 1 < K; ++j)
                bf[size_t(s * (K - 1) + j)] = in.maps[rfxMapIndex(s, j, K) * in.N + e];
            bf[size_t(interest + s)] = in.maps[rfxMapIndex(s, K - 1, K) * in.N + e];
        }
        const std::vector<float>& c = in.contrast;
        const auto weight = [&](const std::vector<float>& w, int i) { return i < int(w.size()) ? w[size_t(i)] : 0.0f; };
        // Applies when just one sign is shown. A single weighted beta of the other sign, in any
        // subject, blanks the element; the sign of the weight plays no part.
        if (!in.conjunction && in.showPositive != in.showNegative) {
            for (int i = 0; i < interest; ++i) {
                if (weight(c, i) == 0.0f)
                    continue;
                if ((in.showPositive && bf[size_t(i)] < 0.0f) || (in.showNegative && bf[size_t(i)] > 0.0f))
                    return 0.0f;
            }
        }
        const auto subjectValues = [&](const std::vector<float>& w) {
            std::vector<double> v(static_cast<size_t>(ranges), 0.0);
            for (int s = 0; s < ranges; ++s)
                for (int i = in.subjectFirst[size_t(s)];
                     i < in.subjectFirst[size_t(s)] + in.subjectLength[size_t(s)] && i < P; ++i)
                    v[size_t(s)] += double(weight(w, i)) * double(bf[size_t(i)]);
            return v;
        };
        if (in.conjunction) {
            std::vector<std::vector<double>> perContrast;
            for (const std::vector<float>& w : in.contrasts)
                perContrast.push_back(subjectValues(w));
            // The order of the two steps differs: here a t per contrast comes first and the
            // conjunction joins them; below, the contrasts are joined within each subject and one
            // t is taken over the subjects.
            if (!in.rfxOfConjunction) {
                std::vector<double> t;
                for (const auto& v : perContrast)
                    t.push_back(oneSampleT(v, 1e-6));
                return float(conjunctionOf(t));
            }
            std::vector<double> v(static_cast<size_t>(ranges), 0.0);
            for (int s = 0; s < ranges; ++s) {
                std::vector<double> x;
                for (const auto& pc : perContrast)
                    x.push_back(pc[size_t(s)]);
                v[size_t(s)] = conjunctionOf(x);
            }
            return float(oneSampleT(v, 1e-6));
        }
        if (in.psc) {
            // A predictor's subject is its position: subject s holds K - 1 predictors.
            double total = 0.0, sum = 0.0;
            // Each subject's weighted sum is divided by its own constant before averaging. Sums 2
            // and 3 over constants 100 and 200 give 100 * 0.035 / 2 = 1.75. A subject with a
            // constant of 0 adds nothing but still counts in n.
            int subject = 0;
            const auto finish = [&] {
                const float constant = subject < n ? bf[size_t(interest + subject)] : 0.0f;
                if (constant != 0.0f)
                    total += sum / constant;
                sum = 0.0;
            };
            for (int i = 0; i < interest; ++i) {
                const int s = K > 1 ? i / (K - 1) : 0;
                if (s != subject) {
                    finish();
                    subject = s;
                }
                sum += double(weight(c, i)) * double(bf[size_t(i)]);
            }
            // The loop closes a subject only when the next one begins, so the last is closed here.
            finish();
            return float(100.0 * total / n);
        }
        if (in.betaMap) {
            double sum = 0.0;
            for (double v : subjectValues(c))
                sum += v;
            return float(sum);
        }
        const std::vector<double> v = subjectValues(c);
        return float(in.twoGroups ? twoSampleT(v, in.subjectGroup) : oneSampleT(v, 1e-9));
    };
    const auto run = [&](int a, int b) {
        // One beta buffer per range, reused by its elements and never shared between ranges.
        std::vector<float> bf(static_cast<size_t>(P), 0.0f);
        for (int e = a; e < b; ++e)
            out[size_t(e)] = element(e, bf);
    };
    if (pool && in.N > 1)
        pool->run(int(in.N), run);
    else
        run(0, int(in.N));
    return out;
}
