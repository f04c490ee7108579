// The slice view's hot paths on a 256^3 volume: rebuilding the three planes
// (overlays off; target under 5 ms on one core) and a full redraw of the
// three-plane layout at 1x zoom with the cross (target under 16 ms); typing
// a coordinate into the volume tools (slot, apply, redraw, refresh) against
// a plain rebuild and repaint (target within 1.1x of it).
#include "document/cerebrix_zn_doc.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/slice_view_globals.h"
#include "views/slice/three_plane_render.h"
#include "volumetools/volume_tools_dlg.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kDim = 256;

std::vector<std::uint8_t> phantom()
{
    std::vector<std::uint8_t> v(size_t(kDim) * kDim * kDim);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = std::uint8_t(10 + (i * 2654435761u >> 24) % 216);
    return v;
}

void BM_ThreePlanes256(benchmark::State& state)
{
    const std::vector<std::uint8_t> volume = phantom();
    ThreePlaneInput in;
    in.primary = volume.data();
    in.dimX = in.dimY = in.dimZ = kDim;
    in.cross = VoxelPoint{128, 128, 128};
    for (auto _ : state) {
        QImage picture = renderThreePlanes(in);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_ThreePlanes256)->Unit(benchmark::kMillisecond);

void BM_RedrawThreePlaneLayout(benchmark::State& state)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = kDim;
    doc.VMRData = phantom();
    CerebrixZnView view(nullptr, &doc, {});
    view.resize(2 * kDim, 2 * kDim);
    view.slotDocumentChanged();
    QImage target(2 * kDim, 2 * kDim, QImage::Format_RGB32);
    for (auto _ : state) {
        view.render(&target);   // composes, draws the overlays and paints
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_RedrawThreePlaneLayout)->Unit(benchmark::kMillisecond);

// A document with its view, as the volume tools find it.
struct ShownVolume {
    CerebrixZnDoc doc;
    CerebrixZnView* view = nullptr;
    ShownVolume()
    {
        doc.TypeExtension = QStringLiteral(".vmr");
        doc.ResolutionX = doc.ResolutionY = doc.DimZ = kDim;
        doc.VMRData = phantom();
        view = new CerebrixZnView(nullptr, &doc, {});
        doc.View = view;
        view->resize(2 * kDim, 2 * kDim);
        view->show();
        view->slotDocumentChanged();
    }
    ~ShownVolume() { delete view; }
};

void BM_RenderAndRepaint256(benchmark::State& state)
{
    ShownVolume v;
    int x = 100;
    for (auto _ : state) {
        v.doc.CrossX = float(x);
        x = x == 100 ? 101 : 100;
        v.view->render3DVolumeAndRepaint();
    }
}
BENCHMARK(BM_RenderAndRepaint256)->Unit(benchmark::kMillisecond);

void BM_VolumeToolsTypedCoordinate256(benchmark::State& state)
{
    ShownVolume v;
    VolumeToolsDlg tools;
    tools.bindDocument(&v.doc);
    tools.init();
    g_SliceViewHooks.updateVolumeTools = [&tools](QObject*) { tools.updateVolumeTools(false); };
    int x = 100;
    for (auto _ : state) {
        tools.m_XCoord->setValue(x);   // slot, apply, redraw and the view's refresh hook
        x = x == 100 ? 101 : 100;
    }
    g_SliceViewHooks.updateVolumeTools = nullptr;
}
BENCHMARK(BM_VolumeToolsTypedCoordinate256)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
