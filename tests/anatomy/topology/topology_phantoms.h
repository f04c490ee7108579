#pragma once
// Solid shapes of known topology for the bridge removal tests, in VMR voxel
// order (x fastest): a ball, a solid torus, two tori joined side by side and a
// ball with a handle; and the head around them: white matter 134 in a grey
// matter shell of 81, background 20. The peak search of the smoothed
// histogram settles one bin toward the outside of each bump, on 80 and 135.

#include <cmath>
#include <vector>

struct TopologyPhantom {
    int dim = 40;
    std::vector<unsigned char> object;       // 235 inside, 0 outside
    std::vector<unsigned char> intensities;  // 134 object, 81 within 3 voxels of it, 20 elsewhere
    int expectedEuler = 1;                   // of the object (6-connected)
    size_t at(int x, int y, int z) const { return (size_t(z) * dim + y) * dim + x; }
};

namespace topology_phantoms {

inline bool inTorus(double x, double y, double z, double cx, double cy, double cz, double R, double r)
{
    const double d = std::hypot(x - cx, y - cy) - R;
    return d * d + (z - cz) * (z - cz) <= r * r;
}

template <typename Inside>
TopologyPhantom make(int dim, int euler, Inside inside)
{
    TopologyPhantom p;
    p.dim = dim;
    p.expectedEuler = euler;
    const size_t n = size_t(dim) * dim * dim;
    p.object.assign(n, 0);
    p.intensities.assign(n, 20);
    for (int z = 0; z < dim; ++z)
        for (int y = 0; y < dim; ++y)
            for (int x = 0; x < dim; ++x)
                if (inside(double(x), double(y), double(z)))
                    p.object[p.at(x, y, z)] = 235;
    for (int z = 0; z < dim; ++z)
        for (int y = 0; y < dim; ++y)
            for (int x = 0; x < dim; ++x) {
                if (p.object[p.at(x, y, z)]) {
                    p.intensities[p.at(x, y, z)] = 134;
                    continue;
                }
                bool near = false;
                for (int dz = -3; dz <= 3 && !near; ++dz)
                    for (int dy = -3; dy <= 3 && !near; ++dy)
                        for (int dx = -3; dx <= 3 && !near; ++dx) {
                            const int u = x + dx, v = y + dy, w = z + dz;
                            near = u >= 0 && v >= 0 && w >= 0 && u < dim && v < dim && w < dim &&
                                   dx * dx + dy * dy + dz * dz <= 9 && p.object[p.at(u, v, w)];
                        }
                if (near)
                    p.intensities[p.at(x, y, z)] = 81;
            }
    return p;
}

}   // namespace topology_phantoms

inline TopologyPhantom ballPhantom(int dim = 40)
{
    const double c = dim / 2.0;
    return topology_phantoms::make(dim, 1, [c](double x, double y, double z) {
        return std::hypot(x - c, y - c, z - c) <= 8.0;
    });
}

inline TopologyPhantom torusPhantom(int dim = 40)
{
    const double c = dim / 2.0;
    return topology_phantoms::make(dim, 0, [c](double x, double y, double z) {
        return topology_phantoms::inTorus(x, y, z, c, c, c, 9.0, 3.5);
    });
}

inline TopologyPhantom doubleTorusPhantom(int dim = 48)
{
    const double c = dim / 2.0;
    return topology_phantoms::make(dim, -1, [c](double x, double y, double z) {
        return topology_phantoms::inTorus(x, y, z, c - 7.5, c, c, 8.0, 3.5) ||
               topology_phantoms::inTorus(x, y, z, c + 7.5, c, c, 8.0, 3.5);
    });
}

inline TopologyPhantom ballWithHandlePhantom(int dim = 44)
{
    const double c = dim / 2.0;
    return topology_phantoms::make(dim, 0, [c](double x, double y, double z) {
        return std::hypot(x - c, y - c + 4.0, z - c) <= 8.0 ||
               topology_phantoms::inTorus(x, y, z, c, c + 6.0, c, 8.0, 2.5);
    });
}
