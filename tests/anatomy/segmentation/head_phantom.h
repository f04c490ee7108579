#pragma once
// A head phantom for the tissue segmentation tests: a scalp shell joined by a
// thin bridge to a brain of grey shell and white core, with a smooth
// intensity drift along x and a little noise, on a background of 0.

#include "tests/anatomy/segmentation/segmentation_test_support.h"

#include <cmath>
#include <cstdlib>
#include <vector>

constexpr int kDim = 100;
constexpr double kWhite = 24.0, kBrain = 34.0, kSkull = 40.0, kScalp = 45.0;

struct Head {
    TestVolume volume;
    std::vector<unsigned char> white, brain, scalp;   // truth masks
};

inline Head headPhantom()
{
    Head h;
    h.volume = {kDim, kDim, kDim, std::vector<unsigned char>(size_t(kDim) * kDim * kDim, 0)};
    const size_t n = h.volume.data.size();
    h.white.assign(n, 0);
    h.brain.assign(n, 0);
    h.scalp.assign(n, 0);
    unsigned seed = 12345u;
    for (int z = 0; z < kDim; ++z)
        for (int y = 0; y < kDim; ++y)
            for (int x = 0; x < kDim; ++x) {
                seed = seed * 1103515245u + 12345u;
                const int noise = int((seed >> 16) % 5) - 2;
                const double drift = 6.0 * (x - kDim / 2) / (kDim / 2.0);
                const double r = std::hypot(x - 50.0, y - 50.0, z - 50.0);
                const size_t i = h.volume.at(x, y, z);
                int v = 0;
                if (r < kWhite) {
                    v = int(140 + drift) + noise;
                    h.white[i] = h.brain[i] = 1;
                } else if (r < kBrain) {
                    v = int(90 + drift) + noise;
                    h.brain[i] = 1;
                } else if (r < kSkull) {
                    v = 5;
                    // the bridge: a thin rod from the brain to the scalp along +x
                    if (x > 50 && std::abs(y - 50) <= 1 && std::abs(z - 50) <= 1)
                        v = 100;
                } else if (r < kScalp) {
                    v = 110 + noise;
                    h.scalp[i] = 1;
                }
                h.volume.data[i] = (unsigned char)v;
            }
    return h;
}

inline double dice(const std::vector<unsigned char>& a, const std::vector<unsigned char>& truth)
{
    double both = 0, na = 0, nt = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        both += a[i] && truth[i];
        na += a[i] != 0;
        nt += truth[i] != 0;
    }
    return na + nt > 0 ? 2.0 * both / (na + nt) : 0.0;
}

