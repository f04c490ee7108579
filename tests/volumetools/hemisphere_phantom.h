#pragma once
// A 256-cube phantom of two hemispheres for the automatic segmentation
// tests, and an independent numpy writer of its brain mask (bare VMR form).

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

inline constexpr int N = 256;

inline size_t at(int x, int y, int z)
{
    return (size_t(z) * N + y) * N + x;
}

// Two half-brains on either side of z = 128, each a grey shell around a
// white core, joined only by a white callosal bridge that crosses the
// midline inside the pre-split rectangle (x 90..175, y 90..150); ventricles
// of 20 beside the probes (140, 107, z). `outerBridge` adds a white tube at
// x 66..100 that joins the cores also outside the rectangle.
inline std::vector<unsigned char> phantom(bool outerBridge)
{
    std::vector<unsigned char> v(size_t(N) * N * N, 0);
    unsigned seed = 7u;
    for (int z = 0; z < N; ++z)
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                const double cz = z < 128 ? 96.0 : 160.0;
                const double r = std::hypot((x - 144.0) / 70.0, (y - 110.0) / 48.0, (z - cz) / 30.0);
                seed = seed * 1103515245u + 12345u;
                const int noise = int((seed >> 16) % 5) - 2;
                const bool callosum = std::abs(z - 128) < 16 && x >= 100 && x <= 160 && y >= 92 && y <= 130;
                const bool tube = outerBridge && x >= 66 && x <= 100 && y >= 94 && y <= 126 && z >= 96 && z <= 160;
                unsigned char value = 0;
                if (callosum || tube || (r < 0.75 && std::abs(z - 128) >= 2))
                    value = (unsigned char)(180 + noise);
                else if (r < 1.0 && std::abs(z - 128) >= 2)
                    value = (unsigned char)(120 + noise);
                for (const int vz : {120, 136})
                    if (std::hypot(x - 140.0, y - 107.0, z - double(vz)) < 4.0)
                        value = 20;
                v[at(x, y, z)] = value;
            }
    return v;
}

// The brain mask in the bare VMR form, written by numpy from the same shapes:
// 226 in the brain, 245 on a small block of the right white matter, 0 elsewhere.
inline const char* const kMaskWriter = R"(
import sys, struct, numpy as np
n = 256
z, y, x = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing='ij')
cz = np.where(z < 128, 96.0, 160.0)
r = np.sqrt(((x - 144.0) / 70.0) ** 2 + ((y - 110.0) / 48.0) ** 2 + ((z - cz) / 30.0) ** 2)
m = np.zeros((n, n, n), np.uint8)
m[r < 1.08] = 226
m[(np.abs(z - 128) < 18) & (x >= 95) & (x <= 165) & (y >= 88) & (y <= 134)] = 226
m[(z >= 94) & (z <= 162) & (x >= 64) & (x <= 102) & (y >= 92) & (y <= 128)] = 226
m[(x >= 150) & (x < 156) & (y >= 110) & (y < 116) & (z >= 90) & (z < 96)] = 245
open(sys.argv[1], 'wb').write(struct.pack('<3h', n, n, n) + m.tobytes())
)";

