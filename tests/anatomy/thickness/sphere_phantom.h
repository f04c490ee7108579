#pragma once
// Two concentric spheres: a white-matter ball to radius r1 and a grey-matter
// shell to radius r2 about the centre of a cube, 0 outside: the segmentation
// whose cortex is r2 - r1 thick everywhere.

#include "tests/anatomy/segmentation/segmentation_test_support.h"

#include <cmath>

inline TestVolume twoSpherePhantom(int dim, double r1, double r2, unsigned char white = 150)
{
    TestVolume v{dim, dim, dim, std::vector<unsigned char>(size_t(dim) * dim * dim, 0)};
    const double c = dim / 2;
    for (int z = 0; z < dim; ++z)
        for (int y = 0; y < dim; ++y)
            for (int x = 0; x < dim; ++x) {
                const double r = std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c));
                v.data[v.at(x, y, z)] = r <= r1 ? white : (r <= r2 ? 100 : 0);
            }
    return v;
}
