#pragma once
// Shared by the surface tests: the independent fixture script
// (data/mesh_fixtures.py) and small meshes built in place.

#include "surface/mesh/srf_file.h"
#include "surface/mesh/surface_mesh.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

// Runs data/mesh_fixtures.py; a failing script fails the test.
inline QString runMeshFixture(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{testDataPath(QStringLiteral("mesh_fixtures.py"))} + args);
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "mesh_fixtures.py " << args.join(' ').toStdString() << " failed: "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

inline SurfaceMesh readMeshOrFail(const QString& path)
{
    SurfaceMesh mesh;
    SrfExtras extras;
    QString why;
    EXPECT_TRUE(readSrfFile(path, mesh, extras, why)) << why.toStdString();
    return mesh;
}

// A mesh from vertices and triangles, rings ordered like the triangles
// (for (v, a, b) a comes right before b); open fans keep their order.
inline SurfaceMesh meshFrom(const std::vector<std::array<float, 3>>& v, const std::vector<std::array<int, 3>>& t)
{
    SurfaceMesh m;
    m.surfaceType = 0;
    m.nrOfVertices = int(v.size());
    m.nrOfTriangles = int(t.size());
    for (const auto& p : v) {
        m.vertexX.push_back(p[0]);
        m.vertexY.push_back(p[1]);
        m.vertexZ.push_back(p[2]);
    }
    m.normalX.assign(v.size(), 0.0f);
    m.normalY.assign(v.size(), 0.0f);
    m.normalZ.assign(v.size(), 0.0f);
    m.colorCodes.assign(v.size(), 0);
    m.neighbors = std::make_unique<VertexNeighbors>();
    m.neighbors->resize(int(v.size()));
    std::vector<std::vector<std::pair<int, int>>> next(v.size());
    for (const auto& tri : t) {
        for (int k = 0; k < 3; ++k)
            next[tri[k]].push_back({tri[(k + 1) % 3], tri[(k + 2) % 3]});
        for (int c : tri)
            m.triangles.push_back(c);
    }
    for (size_t i = 0; i < v.size(); ++i) {
        auto& pairs = next[i];
        if (pairs.empty())
            continue;
        // Start where no pair ends (an open fan), else anywhere.
        int start = pairs[0].first;
        for (const auto& p : pairs) {
            bool isEnd = false;
            for (const auto& q : pairs)
                isEnd = isEnd || q.second == p.first;
            if (!isEnd)
                start = p.first;
        }
        QVector<int>& ring = m.neighbors->neighborLists[int(i)];
        ring.push_back(start);
        for (size_t guard = 0; guard < pairs.size(); ++guard) {
            int following = -1;
            for (const auto& p : pairs)
                if (p.first == ring.back())
                    following = p.second;
            if (following < 0 || following == start)
                break;
            ring.push_back(following);
        }
        m.neighbors->neighborCounts[int(i)] = int(ring.size());
    }
    m.topologyChanged();
    return m;
}

// Adds a torus about `centre` (`around` x `rings` vertices, radii `big` and
// `small`; V - E + F = 0) to the vertices and triangles given.
inline void appendTorus(std::vector<std::array<float, 3>>& v, std::vector<std::array<int, 3>>& t,
                        std::array<float, 3> centre, double big, double small, int around = 40, int rings = 16)
{
    const int first = int(v.size());
    const double pi = std::acos(-1.0);
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < rings; ++j) {
            const double u = 2 * pi * i / around, w = 2 * pi * j / rings, r = big + small * std::cos(w);
            v.push_back({float(centre[0] + r * std::cos(u)), float(centre[1] + r * std::sin(u)),
                         float(centre[2] + small * std::sin(w))});
        }
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < rings; ++j) {
            const int a = first + i * rings + j, b = first + ((i + 1) % around) * rings + j;
            const int c = first + ((i + 1) % around) * rings + (j + 1) % rings, d = first + i * rings + (j + 1) % rings;
            t.push_back({a, b, c});
            t.push_back({a, c, d});
        }
}

// Writes vertices (with their colour codes and values), triangles and
// neighbour rings as "mesh.txt" in `dir`, text for a python reference.
inline QString writeMeshText(const QTemporaryDir& dir, const SurfaceMesh& m, const std::vector<float>& values)
{
    const QString path = dir.filePath(QStringLiteral("mesh.txt"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&f);
    out.setRealNumberPrecision(9);
    out << m.nrOfVertices << ' ' << m.nrOfTriangles << '\n';
    for (int i = 0; i < m.nrOfVertices; ++i)
        out << m.vertexX[size_t(i)] << ' ' << m.vertexY[size_t(i)] << ' ' << m.vertexZ[size_t(i)] << ' '
            << m.colorCodes[size_t(i)] << ' ' << values[size_t(i)] << '\n';
    for (int t = 0; t < m.nrOfTriangles; ++t)
        out << m.triangles[size_t(3 * t)] << ' ' << m.triangles[size_t(3 * t + 1)] << ' '
            << m.triangles[size_t(3 * t + 2)] << '\n';
    for (int i = 0; i < m.nrOfVertices; ++i) {
        out << m.neighbors->neighborCounts[i];
        for (int k = 0; k < m.neighbors->neighborCounts[i]; ++k)
            out << ' ' << m.neighbors->neighborLists[i][k];
        out << '\n';
    }
    return path;
}
