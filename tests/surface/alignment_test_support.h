#pragma once
// Shared by the sphere mapping and alignment tests: icospheres, rotations,
// coordinate files for the python references, and a scene-operations fake
// that records what a run asks for.

#include "surface/alignment/alignment_scene.h"
#include "surface/maps/surface_map_block.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/scene/surface_scene.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

// Level 3 gives 642 vertices, 4 2562, 5 10242.
inline SurfaceMesh icosphere(int level, float radius = 80, std::array<float, 3> c = {128, 128, 128})
{
    SurfaceMesh m;
    QString why;
    EXPECT_TRUE(buildSphereMesh(level, radius, c[0], c[1], c[2], m, why)) << why.toStdString();
    return m;
}

using Rotation = std::array<std::array<double, 3>, 3>;

// Rotation by `degrees` about the unit axis (Rodrigues).
inline Rotation rotationAbout(std::array<double, 3> axis, double degrees)
{
    const double n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    for (double& a : axis)
        a /= n;
    const double t = degrees * M_PI / 180, c = std::cos(t), s = std::sin(t), C = 1 - c;
    const double x = axis[0], y = axis[1], z = axis[2];
    return {{{c + x * x * C, x * y * C - z * s, x * z * C + y * s},
             {y * x * C + z * s, c + y * y * C, y * z * C - x * s},
             {z * x * C - y * s, z * y * C + x * s, c + z * z * C}}};
}

// Rotates the mesh's vertices about (128, 128, 128).
inline void rotateAboutCentre(SurfaceMesh& m, const Rotation& r)
{
    for (int v = 0; v < m.nrOfVertices; ++v) {
        const double p[3] = {m.vertexX[size_t(v)] - 128.0, m.vertexY[size_t(v)] - 128.0, m.vertexZ[size_t(v)] - 128.0};
        m.vertexX[size_t(v)] = float(128 + r[0][0] * p[0] + r[0][1] * p[1] + r[0][2] * p[2]);
        m.vertexY[size_t(v)] = float(128 + r[1][0] * p[0] + r[1][1] * p[1] + r[1][2] * p[2]);
        m.vertexZ[size_t(v)] = float(128 + r[2][0] * p[0] + r[2][1] * p[1] + r[2][2] * p[2]);
    }
}

// x, y, z of every vertex as little-endian float32 triples.
inline void writeCoordinates(const QString& path, const SurfaceMesh& m)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int v = 0; v < m.nrOfVertices; ++v) {
        const float p[3] = {m.vertexX[size_t(v)], m.vertexY[size_t(v)], m.vertexZ[size_t(v)]};
        f.write(reinterpret_cast<const char*>(p), sizeof p);
    }
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Surface maps made from per-vertex functions of the current position.
inline void giveMaps(SurfaceMesh& m, const std::vector<std::function<float(float, float, float)>>& f)
{
    SurfaceMapSet& set = ensureSurfaceMaps(m);
    std::vector<SurfaceMap> maps = newSurfaceMaps(0, int(f.size()), true, m.nrOfVertices);
    for (size_t k = 0; k < f.size(); ++k)
        for (int v = 0; v < m.nrOfVertices; ++v)
            maps[k].smpData[size_t(v)] = f[k](m.vertexX[size_t(v)], m.vertexY[size_t(v)], m.vertexZ[size_t(v)]);
    set.maps.clear();
    appendSurfaceMaps(m, std::move(maps));
}

// A scene fake: spheres of one small size whatever the count asked, meshes and
// maps "read" from tables the test fills, every call recorded.
class RecordingAlignmentOps : public AlignmentSceneOps
{
public:
    struct MorphCall
    {
        float alignForce = 0, smoothForce = 0, radius = 0;
        int iterations = 0, targetMap = 0;
        std::vector<int> shownMaps;
    };

    SurfaceScene sceneRecord;
    int sphereLevel = 3;
    QStringList calls;
    std::vector<MorphCall> morphs;
    int cancelAtMorph = -1;  // the run of this index (from 0) is cancelled
    std::function<void(SurfaceMesh&, const QString&)> mapsFor;  // fills the maps of a "read" SMP
    std::function<SurfaceMesh(const QString&)> meshFor;          // the mesh of a "read" SRF (else a sphere)

    SurfaceScene& scene() override { return sceneRecord; }
    bool loadMesh(const QString& f) override
    {
        calls << QStringLiteral("loadMesh ") + f;
        return sceneRecord.placeBuiltMesh(meshFor ? meshFor(f) : icosphere(sphereLevel), false) != nullptr;
    }
    bool addMesh(const QString& f) override
    {
        calls << QStringLiteral("addMesh ") + f;
        return sceneRecord.placeBuiltMesh(meshFor ? meshFor(f) : icosphere(sphereLevel), true) != nullptr;
    }
    bool createSphere(const QString& triangles, float radius, bool add) override
    {
        calls << QStringLiteral("createSphere %1 %2%3").arg(triangles).arg(radius).arg(add ? " add" : "");
        return sceneRecord.placeBuiltMesh(icosphere(sphereLevel, radius), add) != nullptr;
    }
    bool saveMesh(const QString& f, bool) override
    {
        calls << QStringLiteral("saveMesh ") + f;
        return true;
    }
    bool loadSMPs(const QString& f) override
    {
        calls << QStringLiteral("loadSMPs ") + f;
        if (!sceneRecord.current() || !mapsFor)
            return false;
        mapsFor(*sceneRecord.current(), f);
        return true;
    }
    bool addSMPs(const QString& f) override { return loadSMPs(f); }
    bool saveSMPs(const QString& f) override
    {
        calls << QStringLiteral("saveSMPs ") + f;
        return true;
    }
    bool startMorphing() override
    {
        MorphCall c;
        const MorphingParameters& p = sceneRecord.morphing;
        c.alignForce = p.alignmentForce;
        c.smoothForce = p.smoothingForce;
        c.radius = p.alignmentSphereRadius;
        c.iterations = p.nrOfMorphingIterations;
        c.targetMap = p.selectedTargetMap;
        if (const SurfaceMapSet* s = surfaceMapsOf(sceneRecord.meshes[0]))
            c.shownMaps = s->smpShownMaps;
        morphs.push_back(c);
        return int(morphs.size()) - 1 != cancelAtMorph;
    }
    void updateMapDisplay() override {}
    void redraw() override {}
};
