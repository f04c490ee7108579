// A script setting every voxel of a 64^3 VMR: through the document object's
// SetVoxelIntensity, through a registered call object's slot (copied onto
// the document object), and beside it an empty slot of a directly published
// object, which is the cost of a script call as such.

#include "document/cerebrix_zn_doc.h"
#include "scripting/cerebrix_zn_interface.h"
#include "scripting/script_calls.h"
#include "scripting/script_runtime.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// Times the same script loop with three callees, so the rows differ only in what each call
// reaches. One shared Scene owns the document, the script runtime and the application object; its
// constructor sets up the document, makes both objects known to the scripts and then stores the
// script project. Each benchmark passes the name of a script function to run(), which calls it
// once per iteration.
class BenchVoxelCalls : public DocumentScriptCalls
{
    Q_OBJECT

public slots:
    void SetVoxel(int x, int y, int z, int value)
    {
        CerebrixZnDoc* doc = documentOfType({".vmr"});
        if (!doc || value < 0 || value > 255)
            return;
        // The lengths look crossed over because y runs fastest and x slowest in VMRData:
        // ResolutionX is the length along y, ResolutionY along z. At edge 64, voxel (1, 2, 3)
        // lands at 2 + 64 * (3 + 64 * 1) = 4290.
        const int dimY = doc->ResolutionX;
        const int dimZ = doc->ResolutionY;
        if (x < 0 || y < 0 || z < 0 || x >= doc->DimZ || y >= dimY || z >= dimZ)
            return;
        doc->VMRData[static_cast<std::size_t>(y + dimY * (z + dimZ * x))] = static_cast<unsigned char>(value);
    }
};

class EmptyCalls : public QObject
{
    Q_OBJECT

public slots:
    void Nothing(int, int, int, int) {}
};

[[maybe_unused]] const bool kBenchCalls = registerDocumentScriptCalls<BenchVoxelCalls>();

// The script text below spells out 64 itself, so a new edge has to be changed there as well.
constexpr int kEdge = 64;

struct Scene {
    Scene()
    {
        doc.TypeExtension = QStringLiteral(".vmr");
        // The scripts address this document as bench_vmr, so the file name and the script text
        // have to change together.
        doc.FileName = QStringLiteral("bench.vmr");
        doc.ResolutionX = doc.ResolutionY = doc.DimZ = kEdge;
        doc.VMRData.assign(std::size_t(kEdge) * kEdge * kEdge, 0);
        app.setScriptRuntime(&runtime);
        app.addNewDocumentToScriptAndCOMAccess(&doc);
        runtime.publishObject(QStringLiteral("Empty"), &empty);
        ScriptProject project;
        project.addScript(QStringLiteral("bench.qs"), QStringLiteral(R"(
function Fill(call) {
    for (var x = 0; x < 64; ++x)
        for (var y = 0; y < 64; ++y)
            for (var z = 0; z < 64; ++z)
                call(x, y, z, (x + y + z) & 255);
}
function ThroughDocument() { Fill(function (x, y, z, v) { bench_vmr.SetVoxelIntensity(x, y, z, v); }); }
function ThroughRegistered() { Fill(function (x, y, z, v) { bench_vmr.SetVoxel(x, y, z, v); }); }
function ThroughEmpty() { Fill(function (x, y, z, v) { Empty.Nothing(x, y, z, v); }); }
)"));
        runtime.project() = std::move(project);
    }
    CerebrixZnDoc doc;
    ScriptRuntime runtime;
    CerebrixZnInterface app{nullptr};
    EmptyCalls empty;
};

Scene& scene()
{
    // Built on first use, which is after main has created the application object and before run()
    // enters its timed loop.
    static Scene s;
    return s;
}

void run(benchmark::State& state, const char* function)
{
    Scene& s = scene();
    for (auto _ : state)
        s.runtime.callFunction(QString::fromLatin1(function));
    // One iteration makes 64 * 64 * 64 = 262,144 calls, so the item rate reads as script calls per
    // second.
    state.SetItemsProcessed(state.iterations() * kEdge * kEdge * kEdge);
}

void BM_SetVoxelIntensity(benchmark::State& state)
{
    run(state, "ThroughDocument");
}
BENCHMARK(BM_SetVoxelIntensity)->Unit(benchmark::kMillisecond);

void BM_RegisteredSlot(benchmark::State& state)
{
    run(state, "ThroughRegistered");
}
BENCHMARK(BM_RegisteredSlot)->Unit(benchmark::kMillisecond);

void BM_EmptyDirectSlot(benchmark::State& state)
{
    run(state, "ThroughEmpty");
}
BENCHMARK(BM_EmptyDirectSlot)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

#include "script_calls_gui_bench.moc"
