// The design editor's millisecond convolution: 20 predictors over 1,000
// volumes at TR 2000, each from its 1-ms event boxcar. Compare with
//   /usr/bin/python3 -c "import numpy as np, scipy.stats as st, time; q = np.zeros(2000000);
//   q[::40000] = 1; t = np.arange(32001) / 1000; k = st.gamma.pdf(t, 6) - st.gamma.pdf(t, 16) / 6;
//   s = time.time(); [np.convolve(q, k)[::2000] for _ in range(20)]; print(time.time() - s)"
#include "glm/design_editor_model.h"

#include <benchmark/benchmark.h>

namespace {

void BM_EditorMsConvolution_20x1000(benchmark::State& state)
{
    ProtocolState protocol;
    protocol.resolutionOfTime = 2;
    for (int c = 0; c < 20; ++c) {
        ProtocolCondition pc;
        pc.name = QStringLiteral("C%1").arg(c);
        for (int on = 5000 + c * 1500; on + 12000 < 2000000; on += 40000) {
            pc.from.push_back(on);
            pc.to.push_back(on + 12000);
        }
        pc.nrOfIntervals = int(pc.from.size());
        protocol.conditions.push_back(pc);
    }
    DesignEditorModel m = newDesignEditorModel(1000, 2000.0f, protocol);
    for (int c = 0; c < 20; ++c) {
        if (c > 0)
            addEditorPredictor(m);
        setConditionIntervals(m, c, 1.0f, c);
    }
    QString why;
    for (auto _ : state)
        for (int p = 0; p < 20; ++p)
            if (!applyEditorHRF(m, p, why))
                state.SkipWithError("no kernel");
}
BENCHMARK(BM_EditorMsConvolution_20x1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
