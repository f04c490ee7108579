/*
 * Accumulates single-study fits into per-subject maps of a random-effects model. The calls depend
 * on their order: allocation zeroes the sums, addRfxStudy adds to them, finishRfxSubject turns
 * them into means in place and so may run only once per subject, and setRfxValidity reads the
 * marks left in the constant maps. A subject's constant map serves both as a sum and as the place
 * of the invalid mark.
 */
#include "glm/rfx_estimates.h"

#include "preprocessing/worker_pool.h"

#include <new>

bool allocateRfxEstimates(RfxEstimates& r, std::int64_t N, int subjects, int K)
{
    r.N = N;
    r.subjects = subjects;
    r.K = K;
    // Two subjects with K = 3 need 1 + 2 x 4 = 9 maps.
    const std::int64_t mapCount = 1 + std::int64_t(subjects) * (K + 1);
    try {
        r.maps.assign(size_t(mapCount) * size_t(N), 0.0f);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void addRfxStudy(RfxEstimates& r, int subject, const RfxStudyMaps& study, WorkerPool* pool)
{
    const int K = r.K, perSubject = K + 1, h = subject, Ps = study.P;
    const std::int64_t Ns = study.Ns;
    const std::int64_t constantMap = rfxMapIndex(h, K, perSubject);
    const float* maps = study.maps;
    const int nx = study.nx, ny = study.ny;
    // An element touches only its own entries in the maps, so the ranges can run in parallel
    // without a lock.
    runOnPool(pool, int(r.N), [&](int a, int b) {
        for (int e = a; e < b; ++e) {
            std::int64_t q = e;
            if (study.volume) {
                // Splits e into box coordinates: with nx = 4 and ny = 3, element 17 is i = 1, j =
                // 1, kk = 1. The offsets then move it into the study's grid.
                const std::int64_t i = e % nx, j = (e / nx) % ny, kk = e / (std::int64_t(nx) * ny);
                q = ((kk + study.oz) * study.nys + (j + study.oy)) * study.nxs + (i + study.ox);
            }
            float& A = r.at(constantMap, e);
            // One missing study rules the subject out here for good. The exact comparison works
            // because the mark is stored and never calculated with.
            if (A == kInvalidRfxSubject)
                continue;
            if (maps[q] == 0.0f) {   // R 0: the study did not fit this element
                A = kInvalidRfxSubject;
                for (int g = 0; g < K; ++g)
                    r.at(rfxMapIndex(h, g, perSubject), e) = 0.0f;
                continue;
            }
            // Predictor maps start at map 2, so the constant, predictor P - 1, is map P + 1.
            const float c = maps[size_t(Ps + 1) * size_t(Ns) + size_t(q)];
            A += c;
            for (const auto& [i, g] : study.mapped) {
                float v = maps[size_t(2 + i) * size_t(Ns) + size_t(q)];
                if (study.untransformed && c != 0.0f)
                    v /= c;
                r.at(rfxMapIndex(h, g, perSubject), e) += v;
            }
        }
    });
}

void finishRfxSubject(RfxEstimates& r, int subject, int studies, const std::vector<int>& named, bool untransformed,
                      WorkerPool* pool)
{
    const int K = r.K, perSubject = K + 1, h = subject, n = studies;
    const std::int64_t constantMap = rfxMapIndex(h, K, perSubject);
    runOnPool(pool, int(r.N), [&](int a, int b) {
        for (int e = a; e < b; ++e) {
            float& A = r.at(constantMap, e);
            if (A == kInvalidRfxSubject)
                continue;
            // Has to come before the loop, which scales by the mean constant.
            if (n > 1)
                A /= float(n);
            for (int g = 0; g < K; ++g) {
                float& v = r.at(rfxMapIndex(h, g, perSubject), e);
                // Divides by the studies that had the name, not by all: a sum of 6 from 2 of 3
                // studies gives 3.
                if (n > 1)
                    v = named[size_t(g)] > 0 ? v / float(named[size_t(g)]) : 0.0f;
                if (untransformed)
                    v *= A;
            }
        }
    });
}

void setRfxValidity(RfxEstimates& r)
{
    const int perSubject = r.K + 1;
    for (std::int64_t e = 0; e < r.N; ++e) {
        bool valid = true;
        for (int h = 0; h < r.subjects && valid; ++h)
            valid = r.at(rfxMapIndex(h, r.K, perSubject), e) != kInvalidRfxSubject;
        r.at(0, e) = valid ? 1.0f : 0.0f;
    }
}
