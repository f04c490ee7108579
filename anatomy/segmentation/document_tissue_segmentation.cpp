// Brain peeling and the adaptive white-matter segmentation: tissue
// intensities from the histograms of small cubes, growth from a seed in the
// brain, and the histogram-adaptive widening of the white matter.
#include "anatomy/segmentation/adaptive_growing.h"
#include "anatomy/segmentation/document_views.h"
#include "anatomy/segmentation/intensity_histograms.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/feedback.h"
#include "preprocessing/curve_sink.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Sets the spacing of the peak lists as well as their limit: the list of cube c starts at c *
// kMaxPeaks.
constexpr int kMaxPeaks = 5;

// The histograms of the cubes of one edge and their peaks.
struct CubeSurvey {
    // The grid of cubes, filled in by cubeHistograms. The cube number runs fastest along x, then
    // y, then z.
    int edge = 0, nx = 0, ny = 0, nz = 0;
    std::vector<int> histograms;   // kHistogramBins per cube
    std::vector<int> peaks;        // kMaxPeaks per cube
    std::vector<int> counts;
    int cubes() const { return nx * ny * nz; }
    const int* histogram(int c) const { return histograms.data() + size_t(c) * kHistogramBins; }
    // Of the kMaxPeaks slots, the first counts[c] hold peaks; the lists start out filled with -1.
    const int* peaksOf(int c) const { return peaks.data() + size_t(c) * kMaxPeaks; }
    // Corner along the axes.
    std::array<int, 3> corner(int c) const { return {c % nx * edge, c / nx % ny * edge, c / (nx * ny) * edge}; }
};

// Ends the program when the histogram set cannot be had.
CubeSurvey surveyCubes(const VolumeU8& v, int edge, int minHeight)
{
    CubeSurvey s;
    s.edge = edge;
    try {
        // This must come first, because it sets nx, ny and nz, from which cubes() sizes the two
        // arrays below.
        s.histograms = cubeHistograms(v, edge, s.nx, s.ny, s.nz);
        s.peaks.assign(size_t(s.cubes()) * kMaxPeaks, -1);
        s.counts.assign(size_t(s.cubes()), 0);
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR - Insufficient memory for histogram calculations!"));
        terminateCerebrix();
    }
    // histogramPeaks takes tables of row pointers. They lead into the vectors of s, which must not
    // be resized before the call is done.
    std::vector<int*> set(size_t(s.cubes())), lists(size_t(s.cubes()));
    for (int c = 0; c < s.cubes(); ++c) {
        set[size_t(c)] = s.histograms.data() + size_t(c) * kHistogramBins;
        lists[size_t(c)] = s.peaks.data() + size_t(c) * kMaxPeaks;
    }
    histogramPeaks(s.cubes(), kHistogramBins, kMaxPeaks, minHeight, set.data(), lists.data(), s.counts.data());
    return s;
}

bool isTwoPeakCube(const CubeSurvey& s, int c)
{
    const int* p = s.peaksOf(c);
    // The lower peak must lie in 51 to 149 and the upper in 101 to 199. Peaks at 90 and 130 pass,
    // while 45 and 130 fail on the first limit and 130 and 90 fail on the order.
    return s.counts[size_t(c)] == 2 && p[0] < p[1] && p[0] >= 51 && p[0] <= 149 && p[1] >= 101 && p[1] <= 199;
}

// head must contain the three place markers for x, y and z. The offset moves the logged position
// from the cube's corner towards its centre: corner 40, 60, 20 with offset 10 is logged as 50, 70,
// 30.
QString peaksLine(const QString& head, const CubeSurvey& s, int c, int centreOffset)
{
    const std::array<int, 3> k = s.corner(c);
    QString line = head.arg(k[0] + centreOffset).arg(k[1] + centreOffset).arg(k[2] + centreOffset);
    for (int i = 0; i < s.counts[size_t(c)]; ++i)
        line += QStringLiteral(" %1").arg(s.peaksOf(c)[i]);
    return line;
}

// The chosen cubes by their grey-matter peak (ties keep cube order); the
// median cube at (k - 1) / 2 and the averaged, smoothed histogram.
struct CubeMedian {
    int cube = -1, grey = 0;
    int averaged[kHistogramBins] = {};
};
// chosen must not be empty, since the median is read from it and the average divides by its size.
// Both callers return beforehand when they have no cubes. It is taken by value, so sorting leaves
// the caller's cube order alone.
CubeMedian medianOfCubes(const CubeSurvey& s, std::vector<int> chosen)
{
    CubeMedian m;
    std::stable_sort(chosen.begin(), chosen.end(), [&](int a, int b) { return s.peaksOf(a)[0] < s.peaksOf(b)[0]; });
    const int k = int(chosen.size());
    // For an even number this is the lower of the two middle cubes: 4 cubes give index 1, 5 cubes
    // give index 2.
    m.cube = chosen[size_t((k - 1) / 2)];
    m.grey = s.peaksOf(m.cube)[0];
    for (int b = 0; b < kHistogramBins; ++b) {
        long long sum = 0;
        for (int c : chosen)
            sum += s.histogram(c)[b];
        // Rounds the mean to the nearest integer: a sum of 7 over 2 cubes is 3.5 and becomes 4.
        m.averaged[b] = int(std::floor(double(sum) / double(k) + 0.5));
    }
    smoothHistogram(m.averaged, kHistogramBins);
    return m;
}

// The peak nearest to g (below 300; the first of equally near ones); -1 when none.
int nearestPeak(const int* peaks, int count, int g, int* index = nullptr)
{
    // The comparison below is strict, so for g = 90 and peaks at 80 and 100 the first one, 80, is
    // kept. Without a usable peak, index is left as the caller set it.
    int best = -1, bestDistance = 300;
    for (int i = 0; i < count; ++i)
        if (peaks[i] >= 0 && std::abs(peaks[i] - g) < bestDistance) {
            best = peaks[i];
            bestDistance = std::abs(peaks[i] - g);
            if (index)
                *index = i;
        }
    return best;
}

struct SeedSearch {
    int from = 0, to = 0;              // offsets from the median cube's corner on each axis
    const unsigned char* mask = nullptr;   // with a mask the first voxel where it is 0 ends the search
};
// The last voxel above threshold in the box (or the first one on mask 0); false when there is none.
bool findSeed(const VolumeU8& v, const std::array<int, 3>& corner, const SeedSearch& s, int threshold,
              std::array<int, 3>& seed)
{
    // The box is cut to the volume on each axis. Offsets -10 and 30 give 30 to 70 for a corner at
    // 40, and 0 to 30 for a corner at 0.
    const int x0 = std::max(corner[0] + s.from, 0), x1 = std::min(corner[0] + s.to, v.dimX - 1);
    const int y0 = std::max(corner[1] + s.from, 0), y1 = std::min(corner[1] + s.to, v.dimY - 1);
    const int z0 = std::max(corner[2] + s.from, 0), z1 = std::min(corner[2] + s.to, v.dimZ - 1);
    bool found = false;
    for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (v.at(x, y, z) > threshold) {
                    // Each further hit overwrites the seed, so the last one in scan order, with x
                    // fastest, remains. That is also the result when a mask is given but none of
                    // the hits lies on mask 0.
                    seed = {x, y, z};
                    found = true;
                    if (s.mask && s.mask[v.index(x, y, z)] == 0)
                        return true;
                }
    return found;
}

// A mode of -1 shows a plot for the duration of the run, while 1 leaves it open. With other modes
// peelBrain makes no plot, and the pointer is null.
void closeIfTemporary(const std::shared_ptr<CurvePlot>& plot, int mode)
{
    if (plot && mode == -1)
        plot->close();
}

const QString kNoCubes = QStringLiteral("ERROR: Can not calculate histograms for brain segmentation.");

} // namespace

// Strips the volume down to the brain in place. A region is grown at 240 from a seed near the
// median cube, eroded step by step, reduced to one component and restored step by step. The
// intensities then come back from the document's file, with 0 everywhere outside the region.
void CerebrixZnDoc::peelBrain(int erosions, float fraction, int averagedDisplay, int medianDisplay)
{
    const VolumeU8 v = anatomicalVolume(*this);
    if (!v.valid())
        return;
    const CubeSurvey s = surveyCubes(v, 20, 30);
    appendLogLine(QStringLiteral(" "));
    std::vector<int> chosen;
    for (int c = 0; c < s.cubes(); ++c) {
        if (!isTwoPeakCube(s, c))
            continue;
        const int h1 = s.histogram(c)[s.peaksOf(c)[0]], h2 = s.histogram(c)[s.peaksOf(c)[1]];
        const int hmax = std::max(h1, h2);
        // The smaller peak must be higher than half of the larger one. With hmax 101, half is 51
        // and the difference must stay below 50, so a second peak of 52 passes and one of 51 does
        // not.
        const int half = int(std::floor(double(hmax) / 2.0 + 0.5));
        if (std::abs(h2 - h1) >= hmax - half)
            continue;
        chosen.push_back(c);
        appendLogLine(peaksLine(QStringLiteral("Peaks: x=%1 y=%2 z=%3:"), s, c, 10));
    }
    appendLogLine(QString());
    appendLogLine(QStringLiteral("// Nr of GM-WM regions: %1").arg(chosen.size()));
    // Up to here the volume has been read but not changed, so leaving is harmless to it.
    if (chosen.empty()) {
        showInfoMessageBox(kNoCubes);
        return;
    }
    const CubeMedian m = medianOfCubes(s, chosen);
    std::shared_ptr<CurvePlot> averagedPlot;
    if (averagedDisplay == 1 || averagedDisplay == -1) {
        averagedPlot = showHistogram(kHistogramBins, m.averaged, QStringLiteral("Averaged histogram"));
        processPendingEvents();
    }
    int peaks[kMaxPeaks], count = 0;
    peaksOfHistogram(30, 224, 30, kMaxPeaks, m.averaged, peaks, count);
    const int p = nearestPeak(peaks, count, m.grey);
    std::array<int, 3> seed{};
    // The 0 is a placeholder for a missing peak. It is not used for a search, because the next
    // test stops at p < 0 before calling findSeed.
    const int threshold = p >= 0 ? thresholdLeftOfPeak(p, m.averaged, fraction, 1000) : 0;
    if (p < 0 || !findSeed(v, s.corner(m.cube), SeedSearch{-10, 30, nullptr}, threshold, seed)) {
        closeIfTemporary(averagedPlot, averagedDisplay);
        showInfoMessageBox(kNoCubes);
        return;
    }
    // growRegion takes its seed from the cross position, so this must precede the call.
    CrossX = float(seed[0]);
    CrossY = float(seed[1]);
    CrossZ = float(seed[2]);
    appendLogLine(QStringLiteral("// Nr of GM median: %1").arg(m.grey));
    appendLogLine(QStringLiteral("// Threshold GM value: %1").arg(threshold));
    std::shared_ptr<CurvePlot> medianPlot;
    if (medianDisplay == 1 || medianDisplay == -1) {
        medianPlot = showHistogram(kHistogramBins, s.histogram(m.cube), QStringLiteral("Median GM histogram"));
        processPendingEvents();
    }
    const int dx = v.dimX, dy = v.dimY, dz = v.dimZ;
    growRegion(240, threshold, 225, 0, dx - 1, 0, dy - 1, 0, dz - 1, nullptr, 1, 225);
    // Clears what the growth did not reach, for intensities from 1 to 225. The grown voxels hold
    // 240, above that range, and stay.
    markVoxelsInIntensityRange(0, 1, 225, 0, dx - 1, 0, dy - 1, 0, dz - 1);
    std::vector<unsigned char> marks;
    std::vector<int> labels;
    try {
        marks.assign(v.voxels(), 0);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR - Insufficient memory!"));
        return;
    }
    // Every pass records its own number in marks, so the layers can be told apart when they are
    // put back.
    for (int j = 1; j <= erosions; ++j)
        erodeVMRAndMarkIn2ndVMR(v.data, 0, 100, marks.data(), j, dx, dy, dz, 1);
    try {
        labels.assign(v.voxels(), 0);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR - Insufficient memory!"));
        return;
    }
    const int largest = labelComponents(v.data, labels.data(), 240, dx, dy, dz);
    // labels must still be the array filled by the call above, as the component number refers to
    // it. Afterwards its memory, one int per voxel, is released.
    markComponent(largest, 240, v.data, labels.data(), dx, dy, dz, false);
    std::vector<int>().swap(labels);
    // The layers return in reverse order, the last eroded first, and layer j is restored in j + 1
    // passes. With two erosions, mark 2 is applied three times and then mark 1 twice.
    for (int j = erosions; j >= 1; --j)
        for (int k = 0; k <= j; ++k)
            undoErosionForSegment(v.data, 240, marks.data(), j, dx, dy, dz);
    // The growth overwrote the intensities with 240, so they are fetched from the file. Voxels
    // that still hold 240 get their value back and all others become 0.
    reloadMarkedSegment(FileName, 240);
    const std::array<int, 3> corner = s.corner(m.cube);
    // Moves the cross from the seed to the middle of the median cube, whose edge is 20.
    CrossX = float(corner[0] + 10);
    CrossY = float(corner[1] + 10);
    CrossZ = float(corner[2] + 10);
    closeIfTemporary(averagedPlot, averagedDisplay);
    closeIfTemporary(medianPlot, medianDisplay);
}

// Segments the white matter in place with label 240. Cubes with two peaks supply the grey and
// white references, a global threshold between them drives the first growth from a seed, and
// expandRegionHistoAdaptive then widens the result using the saved intensities.
void CerebrixZnDoc::segmentAdaptiveUsingHistos(float globalCut, float localCut)
{
    const VolumeU8 v = anatomicalVolume(*this);
    if (!v.valid())
        return;
    const CubeSurvey s = surveyCubes(v, 15, 10);
    std::vector<int> twoPeak, onePeak;
    for (int c = 0; c < s.cubes(); ++c) {
        // A cube with two peaks outside the accepted ranges lands in neither list.
        if (isTwoPeakCube(s, c))
            twoPeak.push_back(c);
        else if (s.counts[size_t(c)] == 1)
            onePeak.push_back(c);
    }
    const size_t n = v.voxels();
    // The secondary volume serves as a mask if it covers the same grid, because it is indexed with
    // the voxel numbers of v. Otherwise the pointer is null and the seed search runs without one.
    const unsigned char* mask =
        SecondaryVMRData.size() >= n && SecondaryDimZ == v.dimZ ? SecondaryVMRData.data() : nullptr;
    // Everything that can fail without a change is settled first.
    if (twoPeak.empty()) {
        showInfoMessageBox(kNoCubes);
        return;
    }
    const CubeMedian m = medianOfCubes(s, twoPeak);
    std::shared_ptr<CurvePlot> averagedPlot = showHistogram(kHistogramBins, m.averaged,
                                                             QStringLiteral("Averaged histogram"));
    processPendingEvents();
    int peaks[kMaxPeaks], count = 0, index = -1;
    peaksOfHistogram(40, 224, 25, kMaxPeaks, m.averaged, peaks, count);
    const int p = nearestPeak(peaks, count, m.grey, &index);
    // White is the peak after the grey one in the averaged histogram: peaks 90 and 130 with a
    // median grey of 92 give p = 90 and w = 130. If grey is the last peak, the second peak of the
    // median cube is used, which exists since that cube has two.
    const int w = p < 0 ? -1 : index + 1 < count ? peaks[index + 1] : s.peaksOf(m.cube)[1];
    const int seedThreshold = p >= 0 ? thresholdRightOfPeak(m.averaged, p, 0.4f) : 0;
    std::array<int, 3> seed{};
    // The offsets -8 and 22 extend a cube of edge 15 by 8 voxels on both sides.
    if (p < 0 || !findSeed(v, s.corner(m.cube), SeedSearch{-8, 22, mask}, seedThreshold, seed)) {
        showInfoMessageBox(kNoCubes);
        return;
    }
    std::vector<unsigned char> peakMap, intensities;
    try {
        // The old gradient volume is given up before the new map is allocated, so the two do not
        // occupy memory together.
        std::vector<unsigned char>().swap(GradientVolume);
        peakMap.assign(n, 0);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return;
    }
    // Fills the 11 voxels from offset 2 to 12 on each axis, which leaves a rim of 2 voxels on both
    // sides of a cube of edge 15. Neighbouring blocks therefore stay separated by zeros.
    const auto fillBlock = [&](int c, int value) {
        const std::array<int, 3> k = s.corner(c);
        for (int z = k[2] + 2; z <= k[2] + 12; ++z)
            for (int y = k[1] + 2; y <= k[1] + 12; ++y)
                std::fill_n(peakMap.data() + v.index(k[0] + 2, y, z), 11, (unsigned char)value);
    };
    appendLogLine(QStringLiteral(" "));
    for (int c : twoPeak) {
        fillBlock(c, s.peaksOf(c)[0]);
        appendLogLine(peaksLine(QStringLiteral("Peaks: x=%1 y=%2 z=%3:"), s, c, 7));
    }
    appendLogLine(QStringLiteral("// Nr of GM-WM regions: %1").arg(twoPeak.size()));
    appendLogLine(QString());
    // Single peaks enter the map with their own value, whichever tissue they belong to; they have
    // no part in the averaged histogram.
    for (int c : onePeak) {
        fillBlock(c, s.peaksOf(c)[0]);
        appendLogLine(peaksLine(QStringLiteral("Single peak: x=%1 y=%2 z=%3:"), s, c, 7));
    }
    appendLogLine(QStringLiteral("// Nr of single peak regions: %1").arg(onePeak.size()));
    appendLogLine(QString());
    // Hands the map over without a copy. It lasts until expandRegionHistoAdaptive takes
    // GradientVolume for its own marks.
    GradientVolume.swap(peakMap);
    CrossX = float(seed[0]);
    CrossY = float(seed[1]);
    CrossZ = float(seed[2]);
    appendLogLine(QStringLiteral("// Average of two-peaks histograms, GM peak: %1, WM peak: %2").arg(p).arg(w));
    appendLogLine(QStringLiteral("// Threshold for WM (GM peak + %1): %2").arg(seedThreshold - p).arg(seedThreshold));
    try {
        // Must come before growRegion, which writes 240 into the volume. The adaptive expansion
        // needs the intensities as they were.
        intensities.assign(v.data, v.data + n);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR - Insufficient memory!"));
        return;
    }
    // Places the threshold a fraction of the way from grey to white. With p = 90, w = 130 and a
    // cut of 0.5 the offset is 20 and the threshold 110.
    const int globalThreshold = p + int(float(w - p) * globalCut + 0.5f);
    const int grown = growRegion(240, globalThreshold, 225, 0, v.dimX - 1, 0, v.dimY - 1, 0, v.dimZ - 1,
                                 const_cast<unsigned char*>(mask), 50, 225);
    // This also catches the -1 that growRegion returns on failure.
    if (grown < 100) {
        showInfoMessageBox(QStringLiteral("INFO - Region growing failed (Thresh: %1).").arg(globalThreshold));
        return;
    }
    fillHolesInSegmentedVMR(240);
    emit documentChanged();
    if (averagedPlot)
        averagedPlot->close();
    processPendingEvents();
    // The box leaves out the outermost voxel on every face. The mask threshold is 1 here, against
    // 50 in the growth above.
    expandRegionHistoAdaptive(240, p, w, globalThreshold, 225, 5, localCut, intensities.data(),
                              const_cast<unsigned char*>(mask), 1, 225, 1, v.dimX - 2, 1, v.dimY - 2, 1,
                              v.dimZ - 2);
}

// Returns 1 when the expansion has run and -1 when it could not, so the result is not a voxel
// count. intensities must cover the grid of the volume.
int CerebrixZnDoc::expandRegionHistoAdaptive(int label, int grey, int white, int threshold, int highest, int radius,
                                             float fraction, unsigned char* intensities, unsigned char* mask,
                                             int maskThreshold, int, int xFrom, int xTo, int yFrom, int yTo,
                                             int zFrom, int zTo)
{
    const VolumeU8 v = anatomicalVolume(*this);
    if (!v.valid() || !intensities)
        return -1;
    try {
        // GradientVolume is used as working memory here. What it held before is lost, and it is
        // empty again when the method ends.
        std::vector<unsigned char>().swap(GradientVolume);
        GradientVolume.assign(v.voxels(), 0);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return -1;
    }
    AdaptiveExpansion e;
    e.label = label;
    // The order is grey, white, threshold, as in growRegionHistoAdaptive.
    e.refs = {grey, white, threshold};
    e.highest = highest;
    e.radius = radius;
    e.fraction = fraction;
    e.intensities = intensities;
    e.mask = mask;
    e.maskThreshold = maskThreshold;
    // The box must keep one voxel off every face.
    e.box = VoxelBox{xFrom, xTo, yFrom, yTo, zFrom, zTo}.clamped(v, 1);
    int result = 1;
    try {
        expandRegionAdaptively(v, e, GradientVolume.data());
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR - Insufficient memory in adaptive region expanding routine!"));
        result = -1;
    }
    // Stands after the catch block so that the working memory is released on failure too.
    std::vector<unsigned char>().swap(GradientVolume);
    return result;
}

// Returns the count reported by the growth, or -1 on failure. The unnamed int is ignored.
int CerebrixZnDoc::growRegionHistoAdaptive(int label, int grey, int white, int threshold, int highest, int,
                                           int xFrom, int xTo, int yFrom, int yTo, int zFrom, int zTo)
{
    const VolumeU8 v = anatomicalVolume(*this);
    if (!v.valid())
        return -1;
    std::vector<unsigned char> greyRefs, whiteRefs, thresholdRefs;
    long long count = -1;
    try {
        // One map each for the grey, white and threshold references, all starting at 0, so voxels
        // the growth does not write stay 0 in the saved files.
        greyRefs.assign(v.voxels(), 0);
        whiteRefs.assign(v.voxels(), 0);
        thresholdRefs.assign(v.voxels(), 0);
        // As in growRegion, the seed is the cross position with its fraction dropped, so it must
        // be set before the call.
        count = growRegionHistogramAdaptive(v, label, {grey, white, threshold}, highest,
                                            VoxelBox{xFrom, xTo, yFrom, yTo, zFrom, zTo}, int(CrossX), int(CrossY),
                                            int(CrossZ), greyRefs.data(), whiteRefs.data(), thresholdRefs.data());
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR - Insufficient memory!"));
        return -1;
    }
    // A negative count means that the growth failed, and then none of the three maps is saved.
    if (count < 0)
        return -1;
    // Beside the process's current folder, as the growth has always left them.
    gSaveVMR(QStringLiteral("GMVol.vmr"), v.dimX, v.dimY, v.dimZ, greyRefs.data());
    gSaveVMR(QStringLiteral("WMVol.vmr"), v.dimX, v.dimY, v.dimZ, whiteRefs.data());
    gSaveVMR(QStringLiteral("ThreshVol.vmr"), v.dimX, v.dimY, v.dimZ, thresholdRefs.data());
    return int(count);
}
