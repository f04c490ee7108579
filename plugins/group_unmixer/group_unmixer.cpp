// The self-organising group ICA: clusters the components of many ".ica"
// files, one component of every file per cluster, and saves the group maps
// ("GRP_") and the sign-aligned individual maps ("IND_").
#include "plugins/common/plugin_numerics.h"
#include "plugins/group_unmixer/group_ica.h"
#include "plugins/sdk/cxzn_plugin_sdk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// The copied component maps held at once while the distances are formed.
constexpr std::size_t kHeldBytes = std::size_t(1) << 30;

const char* const kPluginName = "Self-Organizing Group ICA";
const char* const kPluginDescription =
    "This plugin implements the self-organizing group-level ICA, a method described in Neuroimage 25(2005): 193-205. "
    "Once you have specified individual ICA files, the program estimates a user-specified number of group-level "
    "components, based on the mutual similarities. As parameters it returns for each cluster the min, the mean and "
    "the max similarity measure.";
const char* const kAuthor = "<i>Cerebrix ZN developers</i>, Quellmark GmbH";

using plugnum::format;

// Takes a std::string so that format results can be passed directly; the host gets the text as a C
// string.
void log(const std::string& text)
{
    znLogText(text.c_str());
}

// Ends the run after a cancelled prompt; nothing is saved.
int cancelled()
{
    // Prompts are also answered while no busy cursor is shown, so this call may come without a
    // matching znShowBusyCursor. The 0 is returned straight through run and execute.
    znStopBusyCursor();
    log("// Plugin> Cancelled by the user: no group maps were saved. Exiting plugin ...");
    return 0;
}

// The grid of a map set: start and end on each axis plus the step. Two files can share voxel
// indices only when all seven values match, which the defaulted comparison checks.
struct Box {
    int xs = 0, xe = 0, ys = 0, ye = 0, zs = 0, ze = 0, res = 0;
    bool operator==(const Box&) const = default;
    std::size_t voxels() const
    {
        // A zeroed or invalid resolution yields 0 voxels instead of a division by zero, and load
        // turns that 0 into a failure.
        if (res < 1)
            return 0;
        // Each axis contributes its whole steps, and an axis whose end lies before its start
        // counts as 0. With X 57-231, Y 52-172, Z 59-197 and resolution 3 the result is 58 * 40 *
        // 46 = 106720.
        return std::size_t(std::max(0, (xe - xs) / res)) * std::size_t(std::max(0, (ye - ys) / res)) *
               std::size_t(std::max(0, (ze - zs) / res));
    }
    std::string text() const
    {
        return format("X %i-%i, Y %i-%i, Z %i-%i, resolution %i", xs, xe, ys, ye, zs, ze, res);
    }
};

Box boxOf(const PluginVolumeMapSet& s)
{
    return {s.XStart, s.XEnd, s.YStart, s.YEnd, s.ZStart, s.ZEnd, s.Resolution};
}

// One component file loaded into the document: its maps and time courses.
struct Loaded {
    Box box;
    int T = 0;
    // These point into the document's own map buffers, so they hold only until the next load
    // deletes those maps. Whatever must survive has to be copied first.
    std::vector<const float*> maps;
    std::vector<float> courses; // M x T, filled when asked
};

// The outcomes of load; stop turns each one except Ok into its message and ends the run.
enum class Load { Ok, Failed, TooFew, OtherGrid, OtherCourses };

// Holds what the files of one run must agree on. The first file sets the grid and the number of
// time points, and every later load is measured against them.
class SogUnmixer : public CXZNPluginInterface
{
public:
    int execute() override;
    bool isAvailable() const override { return true; }
    int checkPluginAvailability() const { return 1; }

private:
    int run();
    Load load(const std::string& path, int M, bool courses, Loaded& out);
    bool stop(Load why, const std::string& path);
    Box m_grid;
    int m_T = 0;
    // Stays true until loadHeld has accepted the first file. load only reads it, so loads outside
    // loadHeld rely on the distance step having run before.
    bool m_first = true;
};

// Replaces the document's component maps with those of one file and describes them in `out`. The
// first M maps are used and further ones ignored. On any result but Ok, `out` may be partly filled
// and must not be used.
Load SogUnmixer::load(const std::string& path, int M, bool courses, Loaded& out)
{
    znDeleteNRVMPsOfCurrentVMR();
    if (!znLoadNRVMPsToCurrentVMR(path.c_str()))
        return Load::Failed;
    PluginVolumeMapSet set;
    // Zeroed first, so a field that the host does not fill reads as 0 rather than as garbage.
    std::memset(&set, 0, sizeof set);
    float** data = znGetNRVMPsOfCurrentVMR(&set);
    if (!data)
        return Load::Failed;
    if (set.NrOfMaps < M)
        return Load::TooFew;
    out.box = boxOf(set);
    // The grid is taken over before the checks below, so the empty-grid test also covers the first
    // file.
    if (m_first) {
        m_grid = out.box;
        m_T = set.NrOfTimePoints;
    } else if (!(out.box == m_grid)) {
        return Load::OtherGrid;
    }
    if (out.box.voxels() == 0)
        return Load::Failed;
    out.T = set.NrOfTimePoints;
    out.maps.assign(data, data + M);
    out.courses.clear();
    if (courses) {
        // For the first file m_T was set just above, so only T < 1 can fail here; later files must
        // also match its length. Without courses the lengths are not compared.
        if (out.T != m_T || out.T < 1)
            return Load::OtherCourses;
        // Course k occupies entries k * T to k * T + T - 1. A component for which the host gives
        // no course keeps its zeros.
        out.courses.assign(std::size_t(M) * std::size_t(out.T), 0.0f);
        for (int k = 0; k < M; ++k) {
            PluginNrVolumeMap map;
            std::memset(&map, 0, sizeof map);
            znGetNRVMPOfCurrentVMR(k, &map);
            if (map.TimeCourse)
                std::copy(map.TimeCourse, map.TimeCourse + out.T, &out.courses[std::size_t(k) * std::size_t(out.T)]);
        }
    }
    return Load::Ok;
}

// Returns true when the caller has to end the run. The message is already given and the busy
// cursor stopped by then, so callers just return.
bool SogUnmixer::stop(Load why, const std::string& path)
{
    switch (why) {
    case Load::Ok:
        return false;
    case Load::Failed:
        log(format("// Plugin> file %s not found or invalid! Exiting plugin ...", path.c_str()));
        znStopBusyCursor();
        break;
    case Load::TooFew:
        znStopBusyCursor();
        znMessageBox("Not enough components estimated in one of ICA files! Exiting plugin.");
        break;
    case Load::OtherGrid:
        znStopBusyCursor();
        znMessageBox(("The component file \"" + path + "\" lies on another grid than the first file (" +
                      m_grid.text() + "). Exiting plugin.")
                         .c_str());
        break;
    case Load::OtherCourses:
        znStopBusyCursor();
        log("// Plugin> Wrong number of time-points in the ICA components. Exiting plugin!");
        break;
    }
    return true;
}

int SogUnmixer::execute()
{
    // The three numbers are the lowest host version accepted, as the message spells out.
    if (!startPluginRun(1, 4, 2, "Can not execute this plugin - CerebrixZn version 1.4.2 or higher required."))
        return 0;
    // Reset here so that another run on the same object takes its grid from its own first file.
    m_first = true;
    try {
        // The large buffers all live in run, whose vectors are released during unwinding before
        // the message appears. Only bad_alloc is handled here.
        return run();
    } catch (const std::bad_alloc&) {
        znStopBusyCursor();
        znMessageBox("Not enough memory for the group ICA of these component files.");
        return 0;
    }
}

int SogUnmixer::run()
{
    znShowLogTab();
    log(" ");
    log("// Plugin>  Running Self-Organizing group-level ICA v1.0 ...");
    int dx = 0, dy = 0, dz = 0;
    if (!znGetCurrentVMR(&dx, &dy, &dz)) {
        znMessageBox("This plugin requires a VMR to operate. Make sure that a VMR is open and that its window is "
                     "selected.");
        return 0;
    }
    if (dx != 256 || dy != 256 || dz != 256) {
        znMessageBox("This plugin requires a VMR with \"256\" dimensions, preferentially a VMR in Talairach space.");
        return 0;
    }
    log(" ");
    log("// Plugin>  Accessing the list of pre-computed ICA files ...");
    log(" ");
    char path[4096] = {};
    if (znGetOpenFileName("Choose the text file for SogICA options:", "", "*.txt", path, int(sizeof path)) <= 0)
        return 0;
    sog::GroupOptions o;
    std::string why;
    if (!sog::readGroupOptions(path, o, why)) {
        znMessageBox(why.c_str());
        return 0;
    }
    log(format("Name of the Run for group ICA file : %s", o.runName.c_str()));
    log(format("Nr. of sessions : %i", o.sessions));
    log(format("Nr. of subjects : %i", o.subjects));
    log(format("Nr. of groups : %i", o.groups));
    log(format("Max Nr. of ICs per file : %i", o.M));
    // Component k (from 0) of file f has the index f * M + k in the NC x NC distance matrix.
    const int N = o.files(), M = o.M, NC = N * M;

    log(" ");
    log("// Plugin> Estimating mutual similarity of components...");
    log(" ");
    // A cancelled prompt answers below its range and ends the run.
    const float threshold =
        znGetFloatInput("Please enter an absolute threshold before similarity processing : ", 0, 0, 10);
    if (threshold < 0.0f)
        return cancelled();
    const float w = znGetFloatInput("Please enter the degree of temporal similarity in the clustering : ", 0, 0, 1);
    if (w < 0.0f)
        return cancelled();
    // Null means that no mask was chosen and every voxel counts.
    const unsigned char* mask = nullptr;
    if (znYesNoMessageBox("Do you like to apply a mask before spatial similarity estimation?")) {
        char maskPath[4096] = {};
        if (znGetOpenFileName("Please choose a mask file:", "", "*.msk", maskPath, int(sizeof maskPath)) <= 0 ||
            !znLoadMaskToCurrentVMR(maskPath) || !(mask = znGetMaskOfCurrentVMR())) {
            log("// Plugin> Mask not valid! Exiting plugin ...");
            return 0;
        }
    }
    znShowBusyCursor();

    // `voxels` is filled when the first file is loaded and then serves all files, both for the
    // distances and for the cluster loop further down.
    std::vector<double> distances;
    std::vector<int> voxels;
    // With a weight of 0 the time courses are never read, so files with different numbers of time
    // points can be combined.
    const bool courses = w > 0.0f;
    // Zeroes the values whose size does not exceed the threshold: at 1.5, both -1.2 and 1.5 become
    // 0 while -1.6 stays. This affects the distances only, because the cluster loop loads the
    // files afresh and works on their stored values.
    auto applyThreshold = [&](Loaded& f) {
        if (threshold <= 0.0f)
            return;
        const std::size_t V = f.box.voxels();
        for (const float* map : f.maps) {
            float* values = const_cast<float*>(map); // the host's buffers, changed in place
            for (std::size_t v = 0; v < V; ++v)
                if (std::fabs(values[v]) <= threshold)
                    values[v] = 0.0f;
        }
    };
    // The loader that groupDistances calls, possibly several times per file. Only the call as a
    // row logs the path, so repeated loads do not repeat it in the log. A false return ends the
    // distance step, with the reason already reported.
    auto loadHeld = [&](int index, bool logged, sog::HeldFile& h) {
        const std::string& path = o.paths[std::size_t(index)];
        if (logged)
            log(path);
        Loaded f;
        if (stop(load(path, M, courses, f), path))
            return false;
        // Done once, after load has set m_grid: the mask is checked against that grid and the
        // voxel list is built. Doing it again would append every voxel a second time.
        if (m_first) {
            m_first = false;
            const std::size_t V = f.box.voxels();
            if (mask) {
                // the mask lies on the document's VTC grid, which must be the components'
                PluginVtcInfo vtc;
                std::memset(&vtc, 0, sizeof vtc);
                znGetVTCOfCurrentVMR(&vtc);
                const Box maskBox{vtc.XStart, vtc.XEnd, vtc.YStart, vtc.YEnd, vtc.ZStart, vtc.ZEnd, vtc.Resolution};
                if (vtc.DataOffset == -1 || !(maskBox == m_grid)) {
                    znStopBusyCursor();
                    znMessageBox(("The mask does not lie on the grid of the component files (" + m_grid.text() +
                                  "). Exiting plugin.")
                                     .c_str());
                    return false;
                }
            }
            for (std::size_t v = 0; v < V; ++v)
                if (!mask || mask[v])
                    voxels.push_back(int(v));
            log(format("// Plugin> Number of voxels considered for the spatial similarity estimation : %zu",
                       voxels.size()));
        }
        // The threshold has to be applied before centreMaps, which copies the values and takes
        // their means. The copy is also what lets the file stay held after the next load replaces
        // the document's maps.
        applyThreshold(f);
        h.maps = sog::centreMaps(f.maps, voxels);
        h.courses = std::move(f.courses);
        return true;
    };
    // all files at once when their maps fit, else two blocks at a time
    if (!sog::groupDistances(N, w, kHeldBytes, loadHeld, distances))
        return 0;
    znStopBusyCursor();
    {
        // One value per line, row after row: 10 files of 30 components give 300 * 300 = 90000
        // lines. The file is written before the next prompt, so cancelling there does not remove
        // it.
        std::string text;
        for (double d : distances)
            text += format("%8.15g\n", d);
        plugnum::writeFileAtomically("DistanceMatrix.txt", text);
    }

    const int K = znGetIntegerInput("Enter maximum number of group components : ", M, 1, M);
    if (K < 1)
        return cancelled();
    znShowBusyCursor();
    log(" ");
    log("// Plugin> Clustering the independent components...");
    log(" ");
    std::string clusterText;
    // The callback sends each line to the log and also collects it for Clusters.txt, leaving out
    // the single-space spacer lines.
    const std::vector<std::vector<int>> clusters =
        sog::clusterComponents(distances, N, M, K, o.paths, [&](const std::string& l) {
            log(l);
            if (l != " ")
                clusterText += l + "\n";
        });
    plugnum::writeFileAtomically("Clusters.txt", clusterText);
    log(" ");
    log("// Plugin> Initializing the VMR space for group ICs...");
    znStopBusyCursor();
    // Clustering may form no cluster at all. Leaving here keeps the allocations and map creation
    // below from working with C = 0.
    if (clusters.empty()) {
        znMessageBox("No cluster of components was formed; no group maps were saved.");
        return 0;
    }
    const int type = znGetIntegerInput("Please, choose the type of group-level map to generate :\n 1. Average "
                                       "z-values. \n 2. Random-effects t-value. \n 3. Ratio of subjects above "
                                       "user-specified z-value threshold.",
                                       1, 1, 3);
    if (type < 1)
        return cancelled();
    const float z = type == 3 ? znGetFloatInput("Please enter threshold for individual ICA maps : ", 0.1f, 2.0f, 10.0f)
                              : 2.0f;
    // Types 1 and 2 carry the fixed 2.0 and so pass this test; only type 3 can be cancelled here.
    if (z < 2.0f)
        return cancelled();
    znShowBusyCursor();

    // C is the number of clusters actually formed, which need not be K.
    const std::size_t V = m_grid.voxels(), C = clusters.size();
    // `group` holds one full volume per cluster. `individual` holds N per cluster, with file f of
    // cluster c starting at (c * N + f) * V. For C = 20, N = 10 and V = 106720 that is 21344000
    // floats, about 85 MB.
    std::vector<float> group(C * V, 0.0f), individual(C * std::size_t(N) * V, 0.0f);
    std::vector<std::array<float, 3>> similarity(C);
    std::vector<std::vector<double>> meanDistance(C, std::vector<double>(std::size_t(N), 0.0));
    for (std::size_t c = 0; c < C; ++c) {
        log(" ");
        log(format("Creating group map of Cluster n. %zu", c + 1));
        // Turns the member number, which counts from 1, into a matrix index: with M = 30, number 5
        // of file 2 (counted from 0) gives 2 * 30 + 5 - 1 = 64.
        auto member = [&](int f) { return std::size_t(f * M + clusters[c][std::size_t(f)] - 1); };
        int representative = 0;
        for (int f = 0; f < N; ++f) {
            // The mean runs over all N members, including the file's distance to itself. Distances
            // of 0, 0.2 and 0.4 thus give 0.6 / 3 = 0.2. The file with the smallest mean becomes
            // the reference, and on a tie the earlier file stays.
            double s = 0.0;
            for (int g = 0; g < N; ++g)
                s += distances[member(f) * std::size_t(NC) + member(g)];
            meanDistance[c][std::size_t(f)] = s / double(N);
            if (meanDistance[c][std::size_t(f)] < meanDistance[c][std::size_t(representative)])
                representative = f;
        }
        Loaded ref;
        const std::string& pr = o.paths[std::size_t(representative)];
        if (stop(load(pr, M, false, ref), pr))
            return 0;
        // Copied because the loop below loads other files, which deletes the maps that `ref`
        // points to.
        std::vector<float> reference(ref.maps[std::size_t(clusters[c][std::size_t(representative)] - 1)],
                                     ref.maps[std::size_t(clusters[c][std::size_t(representative)] - 1)] + V);
        std::vector<float> x(voxels.size()), y(voxels.size());
        for (std::size_t k = 0; k < voxels.size(); ++k)
            x[k] = reference[std::size_t(voxels[k])];
        float smallest = 1.0f, sum = 0.0f, largest = 0.0f;
        for (int f = 0; f < N; ++f) {
            Loaded lf;
            const std::string& pf = o.paths[std::size_t(f)];
            if (stop(load(pf, M, false, lf), pf))
                return 0;
            const int number = clusters[c][std::size_t(f)];
            const float* map = lf.maps[std::size_t(number - 1)];
            for (std::size_t k = 0; k < voxels.size(); ++k)
                y[k] = map[voxels[k]];
            // The correlation covers the listed voxels only, in the same order for both vectors.
            // The sign of a component is arbitrary in ICA, so a map with negative r is flipped to
            // match the reference; otherwise opposite signs would cancel in the group value.
            const float r = plugnum::pearsn(x.data(), y.data(), voxels.size());
            const int sign = r >= 0.0f ? 1 : -1;
            if (f == representative) {
                log(format("%s IC n. %i (most representative as spatial reference)", pf.c_str(), number));
            } else {
                log(format("%s IC n. %i Relative spatial similarity : %f Sign : %i", pf.c_str(), number, double(r),
                           sign));
                // The reference itself is left out of these figures, since its correlation with
                // itself says nothing about the cluster.
                smallest = std::min(smallest, std::fabs(r));
                sum += std::fabs(r);
                largest = std::max(largest, std::fabs(r));
            }
            float* aligned = &individual[(c * std::size_t(N) + std::size_t(f)) * V];
            // The whole volume is aligned and kept, so the individual maps also have values
            // outside the mask.
            for (std::size_t v = 0; v < V; ++v)
                aligned[v] = float(sign) * map[v];
        }
        // The mean divides by the N - 1 files compared with the reference. With a single file
        // there are none, and the entry stays at its starting values 1, 0, 0.
        similarity[c] = {smallest, N > 1 ? sum / float(N - 1) : 0.0f, largest};
        float* out = &group[c * V];
        // Each block has its own scratch vector and writes only the voxels of its own range, so
        // blocks share no data they change. With 10000 voxels, block 2 runs from 8192 to 9999.
        // Voxels outside the list keep the 0 from the allocation.
        plugnum::runBlocks(plugnum::blockCount(voxels.size(), 4096), [&](std::size_t b) {
            std::vector<float> values(static_cast<std::size_t>(N));
            for (std::size_t k = b * 4096, end = std::min(voxels.size(), k + 4096); k < end; ++k) {
                const std::size_t v = std::size_t(voxels[k]);
                // Refilled for every voxel, since groupValue takes the vector by non-const
                // reference and may change its contents.
                for (int f = 0; f < N; ++f)
                    values[std::size_t(f)] = individual[(c * std::size_t(N) + std::size_t(f)) * V + v];
                out[v] = sog::groupValue(values, type, z);
            }
        });
    }
    distances = {};

    znUpdateActiveWindow();
    znDeleteNRVMPsOfCurrentVMR();
    PluginVolumeMapSet set;
    std::memset(&set, 0, sizeof set);
    set.XStart = m_grid.xs, set.XEnd = m_grid.xe, set.YStart = m_grid.ys, set.YEnd = m_grid.ye;
    set.ZStart = m_grid.zs, set.ZEnd = m_grid.ze, set.Resolution = m_grid.res;
    // Creates an empty map set on the components' grid and reads it back, so that a wrong map
    // count or grid is noticed before values are copied in. Callers delete the previous maps
    // first. The three names are set only for the group maps, which ask for 3 parameters.
    auto create = [&](int maps, int points, int params) {
        PluginVolumeMapSet made;
        std::memset(&made, 0, sizeof made);
        if (!znCreateNRVMPsForCurrentVMR(maps, points, params, &set) || !znGetNRVMPsOfCurrentVMR(&made) ||
            made.NrOfMaps != maps || !(boxOf(made) == m_grid)) {
            znStopBusyCursor();
            znMessageBox("The group maps could not be created in the document.");
            return false;
        }
        if (params == 3 && made.ComponentParamNames && made.NrOfComponentParams >= 3) {
            plugnum::copyText(made.ComponentParamNames[0], 51, "Similarity Min");
            plugnum::copyText(made.ComponentParamNames[1], 51, "Similarity Mean");
            plugnum::copyText(made.ComponentParamNames[2], 51, "Similarity Max");
        }
        return true;
    };
    // The group maps get N time points because their course is used to hold one value per file,
    // the mean distance written below.
    if (!create(int(C), N, 3))
        return 0;
    for (std::size_t c = 0; c < C; ++c) {
        PluginNrVolumeMap map;
        std::memset(&map, 0, sizeof map);
        float* values = znGetNRVMPOfCurrentVMR(int(c), &map);
        if (!values)
            continue;
        if (map.Name)
            plugnum::copyText(map.Name, 101, format("Group-IC n. %zu", c + 1));
        // Type 3 gives a share between 0 and 1 and is shown from 0.5 to 1; means and t values are
        // shown from 3 to 10.
        map.ThreshMin = type < 3 ? 3.0f : 0.5f;
        map.ThreshMax = type < 3 ? 10.0f : 1.0f;
        std::copy(&group[c * V], &group[c * V] + V, values);
        // Point f is file f's mean distance to the cluster's members in percent, so 0.2 is stored
        // as 20.
        if (map.TimeCourse)
            for (int f = 0; f < N; ++f)
                map.TimeCourse[f] = float(100.0 * std::fabs(meanDistance[c][std::size_t(f)]));
        if (map.ComponentParams)
            std::copy(similarity[c].begin(), similarity[c].end(), map.ComponentParams);
        // `map` is a local structure, so the thresholds set in it have to be handed back to the
        // document by this call.
        znSetNRVMPParametersOfCurrentVMR(int(c), &map);
    }
    log(" ");
    log("// Plugin> Saving the group independent components ...");
    znSaveNRVMPsOfCurrentVMR(("GRP_" + o.runName).c_str());

    // The group maps must be saved by now, because the document is emptied for the individual
    // ones.
    znDeleteNRVMPsOfCurrentVMR();
    if (!create(N * int(C), 0, 0))
        return 0;
    for (int f = 0; f < N; ++f)
        for (std::size_t c = 0; c < C; ++c) {
            // The saved order groups the maps by file, while `individual` is grouped by cluster.
            // With C = 20, cluster 3 of file 1 (both from 0) is map 1 * 20 + 3 = 23.
            const int k = f * int(C) + int(c);
            PluginNrVolumeMap map;
            std::memset(&map, 0, sizeof map);
            float* values = znGetNRVMPOfCurrentVMR(k, &map);
            if (!values)
                continue;
            if (map.Name)
                plugnum::copyText(map.Name, 101, format("SUBJ%i: CLUS%zu", f + 1, c + 1));
            map.UseColorOfMap = 1;
            map.ThreshMin = 2.0f;
            map.ThreshMax = 8.0f;
            const float* aligned = &individual[(c * std::size_t(N) + std::size_t(f)) * V];
            std::copy(aligned, aligned + V, values);
            znSetNRVMPParametersOfCurrentVMR(k, &map);
        }
    log("// Plugin> Saving the clustered individual components ...");
    znSaveNRVMPsOfCurrentVMR(("IND_" + o.runName).c_str());
    znDeleteNRVMPsOfCurrentVMR();
    log("// Plugin> Self-Organizing Group ICA Plugin completed!");
    log(" ");
    znUpdateActiveWindow();
    znStopBusyCursor();
    // Reached only after both map sets were created and handed to the save calls; every earlier
    // exit returns 0.
    return 1;
}

} // namespace

CXZN_PLUGIN_ENTRY_POINTS(SogUnmixer, kPluginName, kPluginDescription, kAuthor)

extern "C" CXZN_PLUGIN_EXPORT const char* getRegistrationOfGenericComponentLoader(void)
{
    return "";
}
