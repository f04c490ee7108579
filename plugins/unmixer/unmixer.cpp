// The spatial ICA of the current anatomical document's VTC: every voxel a
// sample, every volume a mixed signal; component maps with time courses and
// sixteen measures, saved as an ".ica" set beside its RTC file.
#include "plugins/common/plugin_numerics.h"
#include "plugins/sdk/cxzn_plugin_sdk.h"
#include "plugins/unmixer/ica_files.h"
#include "plugins/unmixer/ica_kernels.h"
#include "plugins/unmixer/ica_measures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace {

// The name, description and author texts go to the host through CXZN_PLUGIN_ENTRY_POINTS at the
// end; the code that computes does not read them.
const char* const kPluginName = "Independent Component Analysis (ICA)";
const char* const kPluginDescription =
    "This plugin performs a volume-based or cortex-based spatial independent component analysis using the FastICA "
    "approach (Hyvarinen and Oja, 2000). A cortex-based ICA is computed if a cortex mask file is provided. Start the "
    "ICA using the \"Independent Component Analysis\" dialog (\"Analysis -> Independen Component Analysis...\"). The "
    "resulting component maps are saved in a ICA file.<br>";
const char* const kAuthor = "<i>Cerebrix ZN developers</i>, Quellmark GmbH";

// The position of a name is the index of its measure: run() copies name p to parameter p of the
// map set. The order must therefore match the order in which ica::computeMeasures() fills its
// parameters, and the count must match the 16 given to znCreateNRVMPsForCurrentVMR().
const char* const kParameterNames[16] = {"DM pred max",
                                         "DM pred index",
                                         "RMS",
                                         "Spatial Template (max corr)",
                                         "Spatial Template (VOI index)",
                                         "Degree of Clustering",
                                         "Skewness",
                                         "Kurtosis",
                                         "Spatial Entropy",
                                         "1-Lag Autocorr",
                                         "Temporal Entropy",
                                         "Power Spectrum Band 1",
                                         "Power Spectrum Band 2",
                                         "Power Spectrum Band 3",
                                         "Power Spectrum Band 4",
                                         "Power Spectrum Band 5"};

void log(const std::string& text)
{
    znLogText(text.c_str());
}

// The buffer starts zeroed, so a parameter the host does not fill in comes back as an empty
// string, which run() reads as "not given".
std::string stringParameter(int index)
{
    char buffer[4096] = {};
    znGetDlgStringParameter(index, buffer, int(sizeof buffer));
    return buffer;
}

// Size of the VTC grid in voxels, not in VMR units. The factors are widened before multiplying, so
// a large grid does not overflow int; a dimension of 0 gives 0 voxels.
struct Grid {
    int dimX = 0, dimY = 0, dimZ = 0;
    std::size_t voxels() const { return std::size_t(dimX) * std::size_t(dimY) * std::size_t(dimZ); }
};

// Adds no fields of its own: a run keeps its working data in the locals of run() and its results
// in the document and files, so nothing carries over to the next run.
class ICADouble : public CXZNPluginInterface
{
public:
    int execute() override;
    bool isAvailable() const override { return true; }
    int checkPluginAvailability() const { return 1; }

private:
    int run();
};

// Ends a run that cannot go on: restores the cursor, says why, result 0.
int refuse(const std::string& text)
{
    znStopBusyCursor();
    znMessageBox(text.c_str());
    return 0;
}

int ICADouble::execute()
{
    if (!startPluginRun(1, 9, 8, "Can not execute this plugin - CerebrixZn version 1.9.8 or higher required."))
        return 0;
    // The matrices grow with voxels times volumes, so running out of memory is a real outcome
    // here. The locals of run() are released before the handler shows its message, and refuse()
    // also restores a cursor that was still busy.
    try {
        return run();
    } catch (const std::bad_alloc&) {
        return refuse("Not enough memory for the independent component analysis of this VTC.");
    }
}

// Works in a fixed order: read parameters, collect the used voxels, centre and whiten, extract
// components, compute measures, then replace the document's maps and save. Existing maps are
// deleted only after the measures are done, so stopping earlier leaves them in place. Returns 1
// only at the very end and 0 on each earlier exit, including the ones that merely open the dialog.
int ICADouble::run()
{
    znShowLogTab();
    log(" ");
    log("// Plugin>  Running ICA Plugin...");
    int vmrX = 0, vmrY = 0, vmrZ = 0;
    if (!znGetCurrentVMR(&vmrX, &vmrY, &vmrZ)) {
        log("// Plugin>  Could not get VMR!");
        return 0;
    }
    // String parameters by index: 0 VTC, 1 mask, 2 output, 3 RTC, 4 VOI file. VTC and output are
    // required, and an empty one opens the dialog instead of running. The VOI path is only stored
    // as a reference text; the templates come from the VOIs the host has loaded.
    const std::string vtcPath = stringParameter(0);
    if (vtcPath.empty()) {
        znLaunchICADialog();
        return 0;
    }
    const std::string maskPath = stringParameter(1);
    const std::string icaPath = stringParameter(2);
    if (icaPath.empty()) {
        znLaunchICADialog();
        return 0;
    }
    const std::string rtcPath = stringParameter(3);
    const std::string voiPath = stringParameter(4);

    znLinkVTCToCurrentVMR(vtcPath.c_str(), 1);
    // A null mask means that every voxel is used, which is why a mask that was asked for but did
    // not load must end the run: going on would silently analyse the whole volume.
    const unsigned char* mask = nullptr;
    if (!maskPath.empty()) {
        if (znLoadMaskToCurrentVMR(maskPath.c_str()))
            mask = znGetMaskOfCurrentVMR();
        if (!mask) {
            log("// Plugin>  Mask not valid! Exiting plugin ...");
            znMessageBox(("The mask file \"" + maskPath + "\" could not be loaded; the ICA was not run.").c_str());
            return 0;
        }
    }
    PluginVtcInfo vtc;
    std::memset(&vtc, 0, sizeof vtc);
    int16_t* data = znGetVTCOfCurrentVMR(&vtc);
    if (vtc.DataOffset == -1) {
        log("// Plugin>  Could not get VTC!");
        return 0;
    }
    // Data not yet in memory are requested by setting the flag, handing the struct back and asking
    // again. The first pointer must not be kept, since only the second call follows the request.
    if (!vtc.DataInMemory) {
        vtc.DataInMemory = 1;
        znSetVTCParametersOfCurrentVMR(&vtc);
        data = znGetVTCOfCurrentVMR(&vtc);
    }
    // The resolution is a divisor just below, and T sizes every matrix, so both must be at least
    // 1.
    const int T = vtc.NrOfVolumes, r = vtc.Resolution;
    if (!data || T < 1 || r < 1) {
        log("// Plugin>  Could not get VTC!");
        return 0;
    }
    Grid grid;
    // The end coordinate is exclusive: a box from 57 to 231 at resolution 3 has (231 - 57) / 3 =
    // 58 columns. A reversed box becomes 0, because a negative size would turn into a huge one
    // when converted to size_t.
    grid.dimX = std::max(0, (vtc.XEnd - vtc.XStart) / r);
    grid.dimY = std::max(0, (vtc.YEnd - vtc.YStart) / r);
    grid.dimZ = std::max(0, (vtc.ZEnd - vtc.ZStart) / r);
    znShowBusyCursor();

    // Counted in a pass of its own so that the matrices can be allocated once at their final size.
    // The test has to agree with the one in the filling loop, or i would run past N.
    std::size_t N = 0;
    for (std::size_t v = 0; v < grid.voxels(); ++v)
        N += !mask || mask[v] ? 1 : 0;
    log(plugnum::format("// Plugin>  Number of used VTC voxels: %zu", N));
    if (N == 0) {
        znStopBusyCursor();
        return 0;
    }

    PluginVoiSetInfo voiSet;
    std::memset(&voiSet, 0, sizeof voiSet);
    int V = 0;
    if (znGetVOIs(&voiSet)) {
        V = std::max(0, voiSet.NrOfVOIs);
        log(plugnum::format("// Plugin>  Number of VOIs currently defined (for spatial template): %i", V));
    } else {
        log("// Plugin>  No VOI definition currently available (for spatial template)");
    }
    // grid voxel -> used voxel
    std::vector<std::int64_t> used(grid.voxels(), -1);
    // One row of T values per used voxel, so voxel i starts at i * T. The grid position of the
    // same voxel is in coords from 3 * i on.
    std::vector<double> X(N * std::size_t(T));
    std::vector<int> coords(3 * N);
    {
        std::size_t i = 0;
        for (int z = 0; z < grid.dimZ; ++z)
            for (int y = 0; y < grid.dimY; ++y)
                for (int x = 0; x < grid.dimX; ++x) {
                    // x runs fastest and z slowest. With dimX 58 and dimY 40, voxel (2, 1, 0) has
                    // index 2 + 58 * 1 = 60. The VOI lookup and the writing of the maps rely on
                    // this same order.
                    const std::size_t g = std::size_t(x) + std::size_t(grid.dimX) * (std::size_t(y) + std::size_t(grid.dimY) * std::size_t(z));
                    if (mask && !mask[g])
                        continue;
                    used[g] = std::int64_t(i);
                    coords[3 * i] = x, coords[3 * i + 1] = y, coords[3 * i + 2] = z;
                    // The VTC keeps the whole time course of a voxel together, so its T values are
                    // adjacent.
                    const int16_t* values = data + g * std::size_t(T);
                    double* row = &X[i * std::size_t(T)];
                    for (int t = 0; t < T; ++t)
                        row[t] = double(values[t]);
                    ++i;
                }
    }
    // One row of N values per VOI, 1 inside the VOI and 0 elsewhere, in the voxel order of X.
    // Without VOIs it is empty.
    std::vector<float> templates(std::size_t(V) * N, 0.0f);
    const ica::GridBox box{vtc.XStart, vtc.YStart, vtc.ZStart, r, grid.dimX, grid.dimY, grid.dimZ};
    for (int v = 0; v < V; ++v) {
        PluginVoiInfo voi;
        std::memset(&voi, 0, sizeof voi);
        const int32_t* voxels = znGetVOI(v, &voi);
        // A VOI without a voxel list keeps its all-zero row, so the later VOIs keep their index.
        for (int j = 0; voxels && j < voi.NrOfVoxels; ++j) {
            int gx = 0, gy = 0, gz = 0;
            if (!ica::voiGridVoxel(voxels[3 * j], voxels[3 * j + 1], voxels[3 * j + 2], voiSet.TalairachCoords != 0,
                                   box, gx, gy, gz))
                continue;
            const std::int64_t i =
                used[std::size_t(gx) + std::size_t(grid.dimX) * (std::size_t(gy) + std::size_t(grid.dimY) * std::size_t(gz))];
            // Voxels outside the mask still hold -1 and are dropped. The value is set, not added,
            // so several VOI voxels that fall into one grid voxel count once.
            if (i >= 0)
                templates[std::size_t(v) * N + std::size_t(i)] = 1.0f;
        }
    }
    used = {};
    ica::WriteVoxMatrix2File("ICA.vox", coords);

    const int deflation = znGetDlgIntegerParameter(0);
    const int power = znGetDlgIntegerParameter(5);
    // The cubic choice wins over the Gauss setting, which is then not even read; with neither of
    // them chosen, tanh is used.
    const int gauss = power != 1 ? znGetDlgIntegerParameter(3) : 0;
    ica::FastIcaOptions options;
    options.g = power == 1 ? ica::Nonlinearity::Cubic : gauss == 1 ? ica::Nonlinearity::Gauss : ica::Nonlinearity::Tanh;
    options.epsilon = double(znGetDlgFloatParameter(0));
    options.maxIterations = znGetDlgIntegerParameter(8);
    int u = znGetDlgIntegerParameter(9);
    if (u < 1)
        return refuse(plugnum::format("The number of components to extract (%i) must be at least 1.", u));
    // T volumes give a T x T covariance matrix and hence at most T eigenvectors, so more
    // components than volumes can not be extracted.
    if (u > T) {
        log(plugnum::format("// Plugin>  Reducing the number of components from %i to %i", u, T));
        u = T;
    }

    log("// Plugin>  Removing the spatial mean from data matrix...");
    // Taken while X is still raw. Both branches below then subtract these means exactly once,
    // either by subtractMeans() or within centredCovariance(); a new branch has to do the same,
    // because whitening expects centred data.
    const std::vector<double> mean = ica::spatialMeans(X, N, T); // subtracted below
    ica::Eigen eigen;
    const std::string eigenPath = vtcPath + ".eig";
    // Only an eigen file of an earlier run can be reused: without one nothing is asked.
    const bool eigenFileExists = std::ifstream(eigenPath, std::ios::binary).good();
    if (eigenFileExists && znYesNoMessageBox("Eigenvalue decomposition already performed?")) {
        char chosen[4096];
        plugnum::copyText(chosen, sizeof chosen, eigenPath);
        // The buffer is preset with the expected path. A result of 0 or less stops the run instead
        // of falling back to a fresh decomposition.
        if (znGetOpenFileName("Eigenvalues file", eigenPath.c_str(), "EIG files (*.EIG)", chosen, int(sizeof chosen)) <= 0)
            return refuse("No eigenvalues file was chosen; the ICA was stopped.");
        std::string why;
        if (!ica::readBinaryEigvalEigVec(chosen, T, eigen, why))
            return refuse("The eigen file \"" + std::string(chosen) + "\" can not be used: " + why + ".");
        ica::subtractMeans(X, N, T, mean);
    } else {
        log("// Plugin>  Computing covariance matrix of data...");
        std::vector<double> R = ica::centredCovariance(X, N, T, mean); // X centred on the way
        log("// Plugin>  Computing eigenvalues and eigenvectors of the covariance matrix...");
        // R is moved into the call and must not be used afterwards.
        if (!ica::eigenDecomposition(std::move(R), T, eigen))
            return refuse("The eigen decomposition of the covariance matrix did not converge; the ICA was stopped.");
        // A failed write is only logged, as this run goes on with the decomposition it holds in
        // memory.
        if (!ica::saveBinaryEigvalEigVec(eigenPath, eigen))
            log("// Plugin>  The eigen file " + eigenPath + " could not be written.");
    }
    double total = 0.0;
    for (double value : eigen.values)
        total += value;
    // The negated comparison also catches NaN, which a plain total <= 0 would let through.
    if (!(total > 0.0) || !std::isfinite(total))
        return refuse("The VTC data have no variance over the used voxels (every volume is the same at every voxel); "
                      "no independent components can be computed.");
    // Reported for the count before eigenvalues that are not positive are removed below.
    log(plugnum::format("// Plugin>  Retained variance after dimensionality reduction: %f %%",
                        double(ica::retainedVariance(eigen, u))));
    // Whitening scales by the inverse square root of each eigenvalue, so only positive ones can be
    // kept.
    const int positive = ica::positiveComponents(eigen, u);
    if (positive < u) {
        log(plugnum::format("// Plugin>  Reducing the number of components from %i to %i (eigenvalues not above 0)",
                            u, positive));
        u = positive;
    }
    const ica::Whitening white = ica::whiten(eigen, u, X, N);
    eigen = {};

    ica::FastIcaResult result;
    if (deflation != 0 && u > 0) {
        // Seeded from the clock, so repeated runs on the same data may start differently and need
        // not give identical components.
        std::srand(unsigned(std::time(nullptr)));
        result = ica::fastIcaDeflation(white, N, options, [] { return std::rand(); }, log);
    }
    // From here on K, the number of components found, sizes the maps, time courses and parameters,
    // not the number asked for.
    const int K = result.K;
    if (K < 1)
        return refuse("No independent component was found; no maps or files were saved.");

    const std::vector<float> S = ica::componentMaps(result, T, X, N);
    X = {};
    std::vector<float> C = ica::timeCourses(result, T, u);
    std::vector<float> Ct(std::size_t(K) * std::size_t(T));
    // Turns T rows of K values into K rows of T values. With K = 3 and T = 100, component 1 at
    // volume 2 moves from C[7] to Ct[102]. This has to happen before ICA_tscale() gets C, so that
    // Ct keeps the time courses as they were computed.
    for (std::size_t t = 0; t < std::size_t(T); ++t)
        for (std::size_t k = 0; k < std::size_t(K); ++k)
            Ct[k * std::size_t(T) + t] = C[t * std::size_t(K) + k];
    ica::ICA_tscale(C, T, K);
    ica::WriteFloatMatrix2Rtc(icaPath + ".rtc", C, T, K);

    log("// Plugin>  Computing parameters of the Independent Components... ");
    znUpdateActiveWindow();
    // The two input boxes below wait for the user, so the busy cursor is taken away until they are
    // answered.
    znStopBusyCursor();

    // Room for 16 columns of T values, zero at first. A missing or refused RTC file is logged and
    // does not stop the run.
    std::vector<float> references(std::size_t(T) * 16, 0.0f);
    if (!rtcPath.empty()) {
        std::string why;
        const ica::RtcRead read = ica::ReadFloatMatrixFromRtc(rtcPath, T, references, why);
        if (read == ica::RtcRead::Missing)
            log("// Plugin>  The provided RTC file was not found!");
        else if (read == ica::RtcRead::Refused)
            log("// Plugin>  The provided RTC file was not read: " + why);
    }
    // Stays all zero when either answer is below its minimum; an answer under 2 for the cluster
    // size also skips the question for the threshold.
    std::vector<float> degrees(std::size_t(K), 0.0f);
    const int clusterSize = znGetIntegerInput("Please enter a Cluster size threshold :", 10, 2, 2000);
    if (clusterSize >= 2) {
        const float z = znGetFloatInput("Z threshold for maps:", 2.5f, 0.1f, 100.0f);
        if (z >= 0.1f)
            degrees = ica::clustering(S, coords, K, N, z, clusterSize);
    }
    znShowBusyCursor();
    // Takes pointers to the local matrices, which must stay alive and unchanged until
    // computeMeasures() returns.
    ica::MeasureInputs in;
    in.S = &S;
    in.C = &C;
    in.Ct = &Ct;
    in.templates = &templates;
    in.references = &references;
    in.degrees = degrees;
    in.K = K, in.T = T, in.V = V, in.TR = vtc.TR, in.N = N;
    const ica::Measures measures = ica::computeMeasures(in);
    // A bare file name, like "ICA.vox" above, so it is resolved against the working directory of
    // the process and not the folder of the ICA file.
    ica::WriteFloatMatrix2File("ParamsMatrix.txt", measures.table);

    log("// Plugin>  Saving computed Independent Components... ");
    znUpdateActiveWindow();
    znDeleteNRVMPsOfCurrentVMR();
    PluginVolumeMapSet set;
    std::memset(&set, 0, sizeof set);
    // The maps get the box and resolution of the VTC, so each has one value per grid voxel, in the
    // order used for X.
    set.XStart = vtc.XStart, set.XEnd = vtc.XEnd, set.YStart = vtc.YStart, set.YEnd = vtc.YEnd;
    set.ZStart = vtc.ZStart, set.ZEnd = vtc.ZEnd, set.Resolution = r;
    if (!znCreateNRVMPsForCurrentVMR(K, T, 16, &set))
        return refuse("The component maps could not be created in the document.");
    float** maps = znGetNRVMPsOfCurrentVMR(&set);
    // The loop below addresses maps 0 to K - 1, so a set of another size is refused.
    if (!maps || set.NrOfMaps != K)
        return refuse("The component maps could not be created in the document.");
    set.ComponentParamsDisplayRange[0] = 0;
    set.ComponentParamsDisplayRange[1] = 5;
    set.ComponentParamsDisplayRange[2] = 5;
    set.ComponentParamsDisplayRange[3] = 16;
    znSetNRVMPsParamsDisplayRange(&set);
    // The length is bounded by the array, so a name that fills it without a terminating zero is
    // not read past its end.
    const std::string protocol(vtc.ProtocolFileName, strnlen(vtc.ProtocolFileName, sizeof vtc.ProtocolFileName));
    const std::string setReferences[3] = {vtcPath, protocol, voiPath};
    for (int i = 0; i < 3; ++i)
        if (set.ReferenceTexts[i])
            plugnum::copyText(set.ReferenceTexts[i], CXZN_REFERENCE_TEXT_CAPACITY, setReferences[i]);
    for (int p = 0; p < 16 && set.ComponentParamNames && p < set.NrOfComponentParams; ++p)
        plugnum::copyText(set.ComponentParamNames[p], 51, kParameterNames[p]);
    znStopBusyCursor();
    znShowBusyCursor();
    for (int k = 0; k < K; ++k) {
        PluginNrVolumeMap map;
        std::memset(&map, 0, sizeof map);
        float* values = znGetNRVMPOfCurrentVMR(k, &map);
        if (!values)
            continue;
        map.MapType = 12;
        if (map.Name)
            plugnum::copyText(map.Name, 101, plugnum::format("IC %i", k + 1));
        const float* row = &S[std::size_t(k) * N];
        std::size_t i = 0;
        // Spreads the N used values back over the full grid. i advances only on used voxels, in
        // the order they were collected: with a mask of 0, 1, 1 the map gets 0, row[0], row[1].
        for (std::size_t g = 0; g < grid.voxels(); ++g)
            values[g] = !mask || mask[g] ? row[i++] : 0.0f;
        if (map.TimeCourse)
            for (int t = 0; t < T; ++t)
                map.TimeCourse[t] = C[std::size_t(t) * std::size_t(K) + std::size_t(k)];
        if (map.ComponentParams)
            std::copy(measures.parameters[std::size_t(k)].begin(), measures.parameters[std::size_t(k)].end(),
                      map.ComponentParams);
        // Hands the changed struct back to the host; MapType was so far set only in the local
        // copy.
        znSetNRVMPParametersOfCurrentVMR(k, &map);
    }
    // Comes after the loop because the file is saved from the maps in the document.
    znSaveNRVMPsOfCurrentVMR(icaPath.c_str());
    znStopBusyCursor();
    log("// Plugin>  ICA Plugin completed!");
    log(" ");
    return 1;
}

} // namespace

CXZN_PLUGIN_ENTRY_POINTS(ICADouble, kPluginName, kPluginDescription, kAuthor)

extern "C" CXZN_PLUGIN_EXPORT const char* getPluginVersion(void)
{
    return "2.0";
}
