#pragma once
// Small meshes of the patch tests, built in place.

#include "tests/surface/mesh_test_support.h"

// n vertices along a zigzag, triangle i joining vertices i, i + 1, i + 2.
inline SurfaceMesh patchStripMesh(int n)
{
    std::vector<std::array<float, 3>> v;
    std::vector<std::array<int, 3>> t;
    for (int i = 0; i < n; ++i)
        v.push_back({float(i), float(i % 2), 0.0f});
    for (int i = 0; i + 2 < n; ++i)
        t.push_back({i, i + 1, i + 2});
    return meshFrom(v, t);
}

// A 6 x 6 grid in the plane z = 10 (x 8..18, y 6..16), normals along +z,
// colour codes 0, visible.
inline SurfaceMesh patchFlatGrid()
{
    std::vector<std::array<float, 3>> v;
    std::vector<std::array<int, 3>> t;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            v.push_back({float(8 + 2 * x), float(6 + 2 * y), 10.0f});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const int a = y * 6 + x;
            t.push_back({a, a + 1, a + 7});
            t.push_back({a, a + 7, a + 6});
        }
    SurfaceMesh m = meshFrom(v, t);
    m.normalZ.assign(v.size(), 1.0f);
    m.colorCodes.assign(v.size(), 0);
    m.visible = true;
    return m;
}
