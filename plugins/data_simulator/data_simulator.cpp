// The group data simulator: per simulated subject of a GDS control file a
// protocol, a design matrix and a volume time course of noise plus
// region-specific effects, all written through the host.
#include "foundation/numerics/random_numbers.h"
#include "plugins/common/plugin_numerics.h"
#include "plugins/data_simulator/gds_file.h"
#include "plugins/sdk/cxzn_plugin_sdk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Execution runs from a host check and a parsed control file to one volume buffer, which the host
// creates once and which is filled again for each subject. For a subject, the protocol goes to the
// host first, the design matrix is derived from the host's copy of it, and the predictors read
// back from the host shape the time courses in the regions. Noise covers the grid before the
// regions overwrite their spheres, so that order must stay. Trial order comes from rand(), while
// noise, levels and jitter draw on one seed shared by the whole run, so adding, dropping or moving
// a draw shifts what follows it.
const char* const kPluginName = "Group Data Simulator v1.0";
const char* const kPluginDescription =
    "This tool allows to create simulated volume time course (VTC) data, protocols (PRT files) and design matrices "
    "(RTC files) for multi-factorial designs with between and within factors. The experimental design, mean effect "
    "values as well as other parameters must be specified in a \"GDS\" file.<br><br>For more details, check the "
    "<a href=\"GroupDataSimulatorPluginHelp/index.html\"><b>Group Data Simulator Online Help</b></a><br>";
const char* const kAuthor = "<i>Cerebrix ZN developers</i>, Quellmark GmbH";

// Characters kept of a condition name; the copy passes one more as capacity for the terminating
// zero, so a name of 300 characters is cut to 255.
constexpr int kConditionNameLength = 255;

// Halves go up rather than away from zero: 2.5 gives 3, but -2.5 gives -2.
double nearest(double x)
{
    return std::floor(x + 0.5);
}

// Nearest(x) kept in 16 bits without wrapping (the hot loops' form of
// nearest: the cast truncates, one step down makes it the floor).
int16_t nearestInt16(double x)
{
    // The clamp comes before the cast because converting an out-of-range double to int is
    // undefined; 40000 ends as 32767.
    const double y = std::clamp(x + 0.5, -32768.0, 32767.0);
    // For x = -2.7, y is -2.2 and the cast gives -2; as -2 > -2.2, one step down gives -3.
    // Positive values are already floored by the cast.
    int i = int(y);
    if (double(i) > y)
        --i;
    return int16_t(i);
}

// A time-course sample: the integer part, kept in the unsigned 16-bit range
// of the file, as the host's buffer holds it.
int16_t toSample(float x)
{
    // Written as a negated comparison so that NaN also becomes 0, not just zero and negative
    // values.
    if (!(x > 0.0f))
        return 0;
    if (x >= 65535.0f)
        return int16_t(uint16_t(65535));
    // Samples above 32767 keep their unsigned bit pattern: 40000.7 is cut to 40000 and reads as
    // -25536 through the signed type.
    return int16_t(uint16_t(int(x)));
}

void log(const std::string& text)
{
    znLogText(text.c_str());
}

} // namespace

// A random permutation of 0 .. count - 1 drawn with the C library's rand().
int PermuteArray(int count, int* out)
{
    // A negative count yields an empty pool, and the loops below then do nothing.
    std::vector<int> left(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        left[size_t(i)] = i;
    for (int k = 0; k < count; ++k) {
        // The pool holds count - k numbers here, so it is not empty and the modulus is at least 1.
        const size_t at = size_t(std::rand()) % left.size();
        out[k] = left[at];
        // Taking the drawn number out prevents repeats; the numbers behind it move down, which
        // makes the whole draw quadratic in count.
        left.erase(left.begin() + std::ptrdiff_t(at));
    }
    return count;
}

namespace {

class Simulation
{
public:
    // The design is held by reference and the samples by plain pointer, so both must outlive this
    // object. The grid info is copied. Its resolution must not be 0, which execute checks
    // beforehand.
    Simulation(const GdsDesign& design, int16_t* data, const PluginVtcInfo& vtc)
        : d(design), m_data(data), m_vtc(vtc)
    {
        nx = (vtc.XEnd - vtc.XStart) / vtc.Resolution;
        ny = (vtc.YEnd - vtc.YStart) / vtc.Resolution;
        nz = (vtc.ZEnd - vtc.ZStart) / vtc.Resolution;
        nVols = vtc.NrOfVolumes;
    }

    int nx = 0, ny = 0, nz = 0, nVols = 0;

    // One subject; false when the run must stop (its message shown).
    bool subject(int g, int s, std::vector<float>& model);

private:
    bool protocol(const std::string& fileName);
    bool designMatrix(const std::string& fileName, int& predictors);
    void background(float level, float sn);
    void region(const GdsRegion& r, int g, int predictors, float level, float scale, float sn,
                std::vector<float>& model);
    // Passes the same seed by address at each call, so the results depend on the order of calls
    // across background, region and subject.
    float deviate() { return nr::gasdev(&m_seed); }

public:
    std::int32_t m_seed = -1;

private:
    const GdsDesign& d;
    int16_t* m_data;
    PluginVtcInfo m_vtc;
};

// Builds the subject's protocol in the host, then saves and reloads it under fileName.
// designMatrix reads the conditions back from the host, so this must have succeeded first.
bool Simulation::protocol(const std::string& fileName)
{
    znClearProtocol();
    PluginProtocolInfo info;
    std::memset(&info, 0, sizeof info);
    // Starting from the host's own record leaves the fields not set below as the host reports
    // them.
    znGetProtocol(&info);
    info.ResolutionOfTime = 1;
    plugnum::copyText(info.Experiment, sizeof info.Experiment, d.experiment);
    plugnum::copyText(info.FileName, sizeof info.FileName, fileName);
    znSetProtocol(&info);

    auto addCondition = [](const std::string& name, int r, int g, int b) {
        PluginProtocolCondition c;
        std::memset(&c, 0, sizeof c);
        plugnum::copyText(c.Name, kConditionNameLength + 1, name);
        // Packs red, green and blue into one number, 8 bits each: 100, 100, 100 gives 6579300. The
        // cap at 255 matters because the colours of several levels are added up and would
        // otherwise spill into the neighbouring channel.
        c.Color = std::min(r, 255) * 65536 + std::min(g, 255) * 256 + std::min(b, 255);
        znAddProtocolCondition(&c);
    };
    // Baseline must be added first: the intervals below address it as condition 0, and
    // designMatrix skips index 0 when there are rest periods.
    if (d.restPeriods)
        addCondition("Baseline", 100, 100, 100);
    const int factors = int(d.within.size());
    if (factors < 1 || factors > 3) {
        znStopBusyCursor();
        znMessageBox("Unsupported design. Only designs with 1, 2 or 3 within factors supported.");
        return false;
    }
    // Cells in cell order: the first factor's level changes fastest.
    for (int cell = 0; cell < d.withinCells(); ++cell) {
        std::string name;
        int r = 0, g = 0, b = 0;
        // The cell number is taken apart digit by digit, with the level counts as bases. With 2
        // and 3 levels, cell 3 gives level 3 % 2 = 1 of the first factor, leaves 3 / 2 = 1, and so
        // level 1 of the second.
        int rest = cell;
        for (int f = 0; f < factors; ++f) {
            const auto& levels = d.within[size_t(f)].levels;
            const GdsLevel& level = levels[size_t(rest % int(levels.size()))];
            rest /= int(levels.size());
            name += (f ? " x " : "") + level.name;
            r += level.red, g += level.green, b += level.blue;
        }
        addCondition(name, r, g, b);
    }

    const int n = d.trialsPerSubject();
    std::vector<int> perm(static_cast<size_t>(n));
    PermuteArray(n, perm.data());
    // t is the last volume already used, and intervals are counted from 1 with both ends included.
    // With 2 volumes before, rests of 3 and trials of 2, the first rest covers 3 to 5, the trial 6
    // to 7 and the next rest 8 to 10.
    int t = d.volumesBefore;
    const int shift = d.restPeriods ? 1 : 0;
    auto rest = [&] {
        if (d.restPeriods) {
            znAddProtocolConditionInterval(0, t + 1, t + d.restDuration);
            t += d.restDuration;
        }
    };
    rest();
    for (int k = 0; k < n; ++k) {
        // Consecutive numbers share a cell: with 4 repetitions, 0 to 3 belong to cell 0 and 4 to 7
        // to cell 1. Shuffling the numbers therefore mixes the trials without changing how many a
        // cell gets.
        const int cell = perm[size_t(k)] / d.repetitions;
        znAddProtocolConditionInterval(cell + shift, t + 1, t + d.trialDuration);
        t += d.trialDuration;
        rest();
    }
    if (!znSaveProtocol(fileName.c_str()) || !znLoadProtocol(fileName.c_str()))
        return false; // the host has said why
    return true;
}

// Turns the host's current protocol into one HRF-convolved predictor per condition, Baseline left
// out. Predictor p thus stands for cell p, the index region uses to look up effects, and
// predictors returns their number.
bool Simulation::designMatrix(const std::string& fileName, int& predictors)
{
    PluginProtocolInfo info;
    std::memset(&info, 0, sizeof info);
    znGetProtocol(&info);
    const int conditions = info.NrOfConditions;
    // Emptying the matrix first makes the new predictors count from 0, which the HRF call below
    // relies on.
    znClearDesignMatrix();
    predictors = 0;
    for (int c = d.restPeriods ? 1 : 0; c < conditions; ++c) {
        PluginProtocolCondition condition;
        std::memset(&condition, 0, sizeof condition);
        znGetProtocolCondition(c, &condition);
        znAddPredictor(condition.Name);
        znSetPredictorValuesFromCondition(condition.Name, c, 1.0f);
        znApplyTwoGammaHRFToPredictor(predictors);
        ++predictors;
    }
    return znSaveSingleStudyGLMDesignMatrix(fileName.c_str()) != 0;
}

// Writes each sample of the grid, so nothing of the previous subject stays in the reused buffer. A
// voxel gets one spatial offset for its whole course and fresh temporal noise per volume.
void Simulation::background(float level, float sn)
{
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                const float b = level + deviate() * d.sdSpatialNoise;
                // The volumes of a voxel lie next to each other, x running fastest among voxels.
                // On a 10 x 10 x 10 grid with 5 volumes, voxel (1, 2, 3) starts at ((3 * 10 + 2) *
                // 10 + 1) * 5 = 1605. The size_t casts keep the product from overflowing int.
                int16_t* out = m_data + ((size_t(z) * size_t(ny) + size_t(y)) * size_t(nx) + size_t(x)) * size_t(nVols);
                for (int t = 0; t < nVols; ++t) {
                    const int16_t e = nearestInt16(double(deviate() * sn));
                    out[t] = toSample(float(e) + b);
                }
            }
}

// Replaces the background inside a sphere by level, noise and the weighted sum of predictors;
// where spheres overlap, the later region wins. r must be an element of d.regions, since its index
// is computed from its address.
void Simulation::region(const GdsRegion& r, int g, int predictors, float level, float scale, float sn,
                        std::vector<float>& model)
{
    std::fill(model.begin(), model.end(), 0.0f);
    for (int p = 0; p < predictors; ++p) {
        const float* values = znGetPredictor(p);
        // Drawn before the null check, so a predictor without values still uses up one deviate. g
        // counts from 1, the effect table's group index from 0.
        const float a = d.effect(int(&r - d.regions.data()), g - 1, p) + deviate() * d.sdSubjectEffect;
        if (!values)
            continue;
        for (int t = 0; t < nVols; ++t)
            model[size_t(t)] += a * values[t];
    }
    const float res = float(m_vtc.Resolution);
    // Grid axes take the centre's coordinates in the order 1, 2, 0, each mirrored around 128. With
    // centre[1] = -20, XStart = 57 and resolution 3, cx is (128 + 20 - 57) / 3 = 30.33, so 30.
    int cx = int(nearest(double(float(128 - r.centre[1] - m_vtc.XStart) / res)));
    int cy = int(nearest(double(float(128 - r.centre[2] - m_vtc.YStart) / res)));
    int cz = int(nearest(double(float(128 - r.centre[0] - m_vtc.ZStart) / res)));
    // Jitter is added after the division by the resolution, so it counts in grid voxels. The
    // centre moves once per subject and region, not per volume.
    cx += int(nearest(double(float(r.jitter) * deviate())));
    cy += int(nearest(double(float(r.jitter) * deviate())));
    cz += int(nearest(double(float(r.jitter) * deviate())));
    for (int z = cz - r.radius; z <= cz + r.radius; ++z)
        for (int y = cy - r.radius; y <= cy + r.radius; ++y)
            for (int x = cx - r.radius; x <= cx + r.radius; ++x) {
                // Drawn ahead of the distance test, so the corners of the cube consume a deviate
                // too.
                const float b = level + deviate() * d.sdSpatialNoise;
                const float dx = float(x - cx), dy = float(y - cy), dz = float(z - cz);
                // A distance equal to the radius still belongs to the sphere: radius 1 covers 7
                // voxels, radius 0 just the centre.
                if (std::sqrt(dx * dx + dy * dy + dz * dz) > float(r.radius))
                    continue;
                // A sphere may reach past the grid. Voxels out there get no pointer and are not
                // written, but their noise is still drawn, so clipping does not shift the later
                // numbers.
                const bool inside = x >= 0 && y >= 0 && z >= 0 && x < nx && y < ny && z < nz;
                int16_t* out = inside ? m_data + ((size_t(z) * size_t(ny) + size_t(y)) * size_t(nx) + size_t(x)) *
                                                     size_t(nVols)
                                      : nullptr;
                for (int t = 0; t < nVols; ++t) {
                    // As scale is a hundredth of the level, effects act as percentages of it: at
                    // level 200 a model value of 1.5 adds 3.
                    const int16_t sig = nearestInt16(double(scale * model[size_t(t)]));
                    const int16_t e = nearestInt16(double(deviate() * sn));
                    if (out)
                        out[t] = toSample((float(sig) + b) + float(e));
                }
            }
}

bool Simulation::subject(int g, int s, std::vector<float>& model)
{
    // Subjects are numbered through all groups: with 10 per group, the third of group 2 is 13 and
    // its files start with S13_G2_.
    const int subject = (g - 1) * d.subjectsPerGroup + s;
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "S%i_G%i_", subject, g);
    char line[128];
    std::snprintf(line, sizeof line, "// Plugin>  Creating simulated data for subject %i...", subject);
    log(line);
    const std::string base = prefix + d.experiment;
    if (!protocol(base + ".prt"))
        return false;
    int predictors = 0;
    if (!designMatrix(base + ".rtc", predictors))
        return false;

    // The subject's level from one draw, at least 150.
    const float m1 = float(d.meanLevel) + deviate() * d.sdSubjectLevel;
    const float level = m1 < 150.0f ? 150.0f : m1;
    // The floor case matches the general rule, 150 / 100 = 1.5: a draw of 120 gives level 150 and
    // scale 1.5.
    const float scale = m1 < 150.0f ? 1.5f : level / 100.0f;
    const float sn = scale * d.sdTemporalNoise;
    background(level, sn);
    for (const GdsRegion& r : d.regions)
        region(r, g, predictors, level, scale, sn, model);
    znSaveVTCOfCurrentVMR((base + ".vtc").c_str());
    return true;
}

class DataSimulatorPlugin : public CXZNPluginInterface
{
public:
    int execute() override;
    bool isAvailable() const override { return true; }
    int checkPluginAvailability() const { return 1; }
};

// Returns 1 after a full run and 0 otherwise. The control file is parsed before the host is asked
// for a new time course, so a file that cannot be read leaves no VTC behind.
int DataSimulatorPlugin::execute()
{
    if (!startPluginRun(1, 8, 4, "Can not execute this plugin - CerebrixZn version 1.8.4 or higher required."))
        return 0;
    znShowLogTab();
    znLogText(" ");
    znLogText("// Plugin>  Running Group Data Simulator...");
    int d1 = 0, d2 = 0, d3 = 0;
    if (!znGetCurrentVMR(&d1, &d2, &d3)) {
        znMessageBox("This plugin requires a VMR to operate. Make sure that a Talairach-space VMR is open and that "
                     "its window is active.");
        return 0;
    }
    if (d1 != 256 || d2 != 256 || d3 != 256) {
        znMessageBox("This plugin requires a Talairach-VMR with \"256\" dimensions.");
        return 0;
    }
    char path[4096];
    if (!znGetOpenFileName("Enter name of control GDS file:", "", "Group Data Simulator (.GDS) control files (*.gds)",
                           path, int(sizeof path)))
        return 0;
    GdsDesign design;
    std::string why;
    if (!readGdsFile(path, design, why)) {
        znMessageBox(why.c_str());
        return 0;
    }

    PluginVtcInfo vtc;
    std::memset(&vtc, 0, sizeof vtc);
    vtc.InDefaultBox = 0;
    vtc.TR = design.tr;
    vtc.XStart = design.xStart, vtc.XEnd = design.xEnd;
    vtc.YStart = design.yStart, vtc.YEnd = design.yEnd;
    vtc.ZStart = design.zStart, vtc.ZEnd = design.zEnd;
    vtc.Resolution = design.resolution;
    const int nVols = design.nrOfVolumes();
    // A creation the host refused ends the run quietly: the user kept the
    // document's protocol at the host's question, or the host said why.
    if (!znCreateVTCForCurrentVMR(nVols, &vtc))
        return 0;
    // The buffer is written only when the host made it, whole, for this run's grid.
    int16_t* data = znGetVTCOfCurrentVMR(&vtc);
    // The resolution test also protects the divisions in Simulation's constructor, and the volume
    // count must match because model is sized by nVols while the loops run to the host's count.
    if (!data || vtc.NrOfVolumes != nVols || vtc.Resolution < 1) {
        znMessageBox("Error accessing volume time course data");
        return 0;
    }
    Simulation run(design, data, vtc);
    char line[160];
    std::snprintf(line, sizeof line, "// Plugin>  Dims of created VTCs, X: %i  Y: %i  Z: %i", run.nx, run.ny, run.nz);
    log(line);

    // Allocated once for all subjects and regions; region clears it before each use.
    std::vector<float> model;
    try {
        model.assign(size_t(nVols), 0.0f);
    } catch (const std::bad_alloc&) {
        znMessageBox("Error accessing predictor time course");
        return 0;
    }
    znShowBusyCursor();
    // Groups and subjects count from 1, as the file names show them. The first failing subject
    // ends the run, and files saved for earlier ones are not removed.
    for (int g = 1; g <= design.betweenCells(); ++g)
        for (int s = 1; s <= design.subjectsPerGroup; ++s)
            if (!run.subject(g, s, model)) {
                znStopBusyCursor();
                return 0;
            }
    znStopBusyCursor();
    znLogText("// Plugin>  Group Data Simulator Plugin completed!");
    znLogText(" ");
    znUpdateActiveWindow();
    return 1;
}

} // namespace

CXZN_PLUGIN_ENTRY_POINTS(DataSimulatorPlugin, kPluginName, kPluginDescription, kAuthor)
