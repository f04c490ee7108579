// The 3D view drawing the 327,680-triangle rippled sphere at 800 x 600 with
// two lights: one redraw, and loading the SRF file plus the first frame.
// Run under xvfb-run; bench/compare_mesh_vtk.py times VTK on the same scene.

#include "app/settings_globals.h"
#include "foundation/recording_feedback.h"
#include "surface/mesh/mesh_normals.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/srf_file.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Radius 80 about (128, 128, 128), rippled by 4 sin(6 theta) sin(6 phi).
SurfaceMesh rippledSphere()
{
    SurfaceMesh m;
    QString why;
    buildSphereMesh(7, 80, 128, 128, 128, m, why);
    for (int v = 0; v < m.nrOfVertices; ++v) {
        const double x = m.vertexX[size_t(v)] - 128, y = m.vertexY[size_t(v)] - 128, z = m.vertexZ[size_t(v)] - 128;
        const double r = std::sqrt(x * x + y * y + z * z), theta = std::acos(z / r), phi = std::atan2(y, x);
        const double s = (80 + 4 * std::sin(6 * theta) * std::sin(6 * phi)) / r;
        m.vertexX[size_t(v)] = float(128 + x * s);
        m.vertexY[size_t(v)] = float(128 + y * s);
        m.vertexZ[size_t(v)] = float(128 + z * s);
    }
    computeVertexNormals(m);
    return m;
}

struct Fixture
{
    Fixture()
    {
        view.resize(800, 600);
        view.show();
        QApplication::processEvents();
        QString why;
        path = dir.filePath(QStringLiteral("rippled.srf"));
        writeSrfFile(path, rippledSphere(), why);
    }
    // One full frame, read back (the read-back of 800 x 600 is a small share).
    void frame() { benchmark::DoNotOptimize(view.snapshotImage().constBits()); }
    RecordingFeedback silent;
    QTemporaryDir dir;
    QString path;
    CXZNOpenGLView view;
};

// Made on first use, gone before the application.
std::unique_ptr<Fixture> g_fixture;

Fixture& fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void BM_RedrawRippledSphere(benchmark::State& state)
{
    Fixture& f = fixture();
    f.view.slotLoadMesh(f.path);
    f.frame();
    for (auto _ : state)
        f.frame();
    state.counters["triangles"] = f.view.scene().meshes[0].nrOfTriangles;
}
BENCHMARK(BM_RedrawRippledSphere)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadRippledSphereAndFirstFrame(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.view.slotLoadMesh(f.path);
        f.frame();
    }
}
BENCHMARK(BM_LoadRippledSphereAndFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    NrOfWorkerThreads = workerThreadsFromIdealCount(QThread::idealThreadCount());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    return 0;
}
