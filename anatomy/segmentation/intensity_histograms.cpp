/*
 * Builds, smooths and searches histograms of voxel intensities to locate tissue peaks and the
 * thresholds beside them. Counts are gathered from a cube, a grid of cubes, a stack of planes or a
 * set of marked voxels, and all but the marked-voxel counts are also smoothed here. Two peak tests
 * serve the searches: one looks for the highest bin within a window and lets flat tops through,
 * the other compares a bin with the means of its flanks. The grey/white analysis chains the steps:
 * peaks per histogram, repair of the grey list, smoothing of that list, then averages. Just the
 * constant smoothing kernels persist between calls.
 */
#include "anatomy/segmentation/intensity_histograms.h"

#include <algorithm>
#include <cmath>

namespace {

// Reaches about 4.2 standard deviations of the FWHM-10 kernel (10 / 2.355 = 4.25 bins), so the
// tails cut off weigh next to nothing.
constexpr int kSmoothRadius = 18;

// A bin at or above minHeight with no strictly higher bin within 5 (0..last).
bool isPeakBin(const int* h, int i, int last, int minHeight)
{
    if (h[i] < minHeight)
        return false;
    // Equal neighbours do not disqualify a bin, so several bins of a flat top can pass and the
    // callers have to merge them. Neighbours outside 0..last are skipped, which lets a bin at the
    // edge be a peak.
    for (int d = -5; d <= 5; ++d) {
        const int j = i + d;
        if (d != 0 && j >= 0 && j <= last && h[j] > h[i])
            return false;
    }
    return true;
}

template <bool Round>
void smoothWith(int* h, int bins)
{
    static const std::vector<float> kernel = histogramKernel(10.0f, kSmoothRadius);
    bins = std::min(bins, kHistogramBins);
    // Results are collected apart because later bins still need the unsmoothed values of earlier
    // ones.
    float buffer[kHistogramBins];
    for (int i = 0; i < bins; ++i) {
        float s = 0.0f;
        for (int t = -kSmoothRadius; t <= kSmoothRadius; ++t) {
            const int j = i + t;
            // Substituting h[i] past the ends keeps the total weight at 1, so the border bins are
            // not pulled towards zero.
            s += kernel[size_t(t + kSmoothRadius)] * float(j >= 0 && j < bins ? h[j] : h[i]);
        }
        buffer[i] = s;
    }
    // A smoothed 2.6 becomes 3 when rounding and 2 when truncating.
    for (int i = 0; i < bins; ++i)
        h[i] = Round ? int(buffer[i] + 0.5f) : int(buffer[i]);
}

// Reads i - 3 to i + 3, so callers must keep i at least 3 bins from both ends. A bin can pass
// beside a higher one: with 1, 2, 3 on the left and 20, 1, 1 on the right, a count of 10 beats the
// means 2 and 7.33. A flat stretch fails, as both comparisons are strict.
bool passesFlankMeans(const int* h, int i)
{
    const float left = float(h[i - 3] + h[i - 2] + h[i - 1]) / 3.0f;
    const float right = float(h[i + 1] + h[i + 2] + h[i + 3]) / 3.0f;
    return float(h[i]) > left && float(h[i]) > right;
}

// Rounds halves up for sums that are not negative: 301 over 2 gives 151. n must not be 0.
int roundedMean(int sum, int n)
{
    return int(double(sum) / double(n) + 0.5);
}

} // namespace

std::vector<float> histogramKernel(float fwhm, int radius)
{
    // Converts the full width at half maximum to a standard deviation; FWHM 10 gives 4.25.
    const float s = float(double(fwhm) / std::sqrt(8.0 * std::log(2.0)));
    const float divisor = -2.0f * s * s;
    std::vector<float> k(size_t(2 * radius + 1));
    float sum = 0.0f;
    for (int t = -radius; t <= radius; ++t) {
        k[size_t(t + radius)] = float(std::exp(double(t * t) / double(divisor)));
        sum += k[size_t(t + radius)];
    }
    // Dividing by the sum makes up for the sampled and cut-off curve, so smoothing keeps the level
    // of the counts.
    for (float& w : k)
        w /= sum;
    return k;
}

void smoothHistogram(int* histogram, int bins)
{
    smoothWith<true>(histogram, bins);
}

void smoothHistogramTruncated(int* histogram, int bins)
{
    smoothWith<false>(histogram, bins);
}

void histogramAroundVoxel(const VolumeU8& v, int x, int y, int z, int r, int* raw, int* smoothed)
{
    std::fill_n(raw, kHistogramBins, 0);
    // The cube is clipped at the volume's faces, so near a border fewer voxels are counted and
    // heights are not comparable with those of a full cube.
    const int x0 = std::max(x - r, 0), x1 = std::min(x + r, v.dimX - 1);
    const int y0 = std::max(y - r, 0), y1 = std::min(y + r, v.dimY - 1);
    const int z0 = std::max(z - r, 0), z1 = std::min(z + r, v.dimZ - 1);
    for (int k = z0; k <= z1; ++k)
        for (int j = y0; j <= y1; ++j) {
            const unsigned char* row = v.data + v.index(0, j, k);
            for (int i = x0; i <= x1; ++i)
                if (row[i] < kHistogramBins)
                    ++raw[row[i]];
        }
    std::copy_n(raw, kHistogramBins, smoothed);
    smoothHistogram(smoothed, kHistogramBins);
}

void histogramPeaks(int histograms, int bins, int maxPeaks, int minHeight, int* const* set, int* const* peaks,
                    int* counts)
{
    for (int h = 0; h < histograms; ++h)
        std::fill_n(peaks[h], maxPeaks, -1);
    for (int h = 0; h < histograms; ++h) {
        const int* hist = set[h];
        int* list = peaks[h];
        int p = 0, c = 0;   // plateau counter, stored peaks
        // The scan ends once the list is full; further bins of the last plateau are then no longer
        // merged in.
        for (int i = 0; i < bins && c < maxPeaks; ++i) {
            if (hist[i] < minHeight)
                continue;
            if (!isPeakBin(hist, i, bins - 1, minHeight)) {
                p = 0;
                continue;
            }
            // A peak bin right after the stored one replaces it, moved back by half the merges so
            // far. For a plateau at 100..102 the slot holds 100, then 101 - 0 = 101, then 102 - 1
            // = 101.
            if (c > 0 && i == list[c - 1] + 1) {
                --c;
                ++p;
            }
            list[c++] = i - p / 2;
            counts[h] = c;
        }
    }
}

void peaksOfHistogram(int first, int last, int minHeight, int maxPeaks, const int* histogram, int* peaks, int& count)
{
    std::fill_n(peaks, maxPeaks, -1);
    int p = 0, c = 0;
    for (int i = std::max(first, 0); i <= last && c < maxPeaks; ++i) {
        if (histogram[i] < minHeight)
            continue;
        if (!isPeakBin(histogram, i, last, minHeight)) {
            p = 0;
            continue;
        }
        // Once a merge has happened, p >= 1 keeps the run together although the stored middle lags
        // behind i. For a plateau at 100..103 the slot holds 101 when i is 103, and becomes 103 -
        // 3 / 2 = 102.
        if (c > 0 && (i == peaks[c - 1] + 1 || p >= 1)) {
            --c;
            ++p;
        }
        peaks[c++] = i - p / 2;
        // Stays as the caller set it when no peak is found, so it should be initialised
        // beforehand.
        count = c;
    }
    if (c < 3)
        return;
    int best = -1, second = -1;
    // Keeps the two highest in one pass; on equal heights the lower bin stays best. Peaks 60, 100,
    // 150 with heights 30, 80, 50 leave best 100 and second 150.
    for (int k = 0; k < c; ++k) {
        const int b = peaks[k];
        if (best < 0 || histogram[b] > histogram[best]) {
            second = best;
            best = b;
        } else if (second < 0 || histogram[b] > histogram[second]) {
            second = b;
        }
    }
    peaks[0] = std::min(best, second);
    peaks[1] = std::max(best, second);
    count = 2;
}

bool findPeakInHistogram(int start, int end, const int* histogram, int bins, int& peak)
{
    // The order of start and end picks the direction; equal values search nothing.
    if (start < end) {
        for (int i = std::max(start, 4); i <= end - 1; ++i)
            if (i >= 3 && i + 3 < bins && passesFlankMeans(histogram, i)) {
                peak = i;
                return true;
            }
    } else if (start > end) {
        for (int i = std::min(start, bins - 5); i >= end + 1; --i)
            if (i >= 3 && i + 3 < bins && passesFlankMeans(histogram, i)) {
                peak = i;
                return true;
            }
    }
    return false;
}

int thresholdLeftOfPeak(int peak, const int* h, float fraction, int valleyCap)
{
    if (peak < 1)
        return peak;
    int m = valleyCap;
    // The valley is the lowest count in up to 61 bins left of the peak, or valleyCap if that is
    // lower.
    for (int k = 1; k <= 61; ++k) {
        const int i = peak - k;
        if (i < 0)
            break;
        m = std::min(m, h[i]);
        if (i <= 9)
            break;
    }
    // With a peak of 210, a valley of 10 and fraction 0.5 the target is 100, so the walk below
    // stops at the first bin under 110.
    const int target = int(std::floor(float(h[peak] - m) * fraction + 0.5f));
    int i = peak - 1;
    for (int visited = 1;; ++visited, --i) {
        if (h[i] - m < target || visited == 51 || i <= 9)
            break;
    }
    return i;
}

int thresholdRightOfPeak(const int* histogram, int peak, float fraction)
{
    // Reads just the left flank and assumes symmetry: peak 150 with a left threshold of 135 gives
    // 300 - 135 = 165.
    return 2 * peak - thresholdLeftOfPeak(peak, histogram, fraction, 1000);
}

std::vector<int> cubeHistograms(const VolumeU8& v, int edge, int& nx, int& ny, int& nz)
{
    // Whole cubes only: 256 voxels with edge 20 give 12 cubes and leave 240..255 out. An edge of 0
    // or less gives no cubes and an empty result.
    nx = edge > 0 ? v.dimX / edge : 0;
    ny = edge > 0 ? v.dimY / edge : 0;
    nz = edge > 0 ? v.dimZ / edge : 0;
    const size_t n = size_t(nx) * ny * nz;
    std::vector<int> set(n * kHistogramBins, 0);
    if (n == 0)
        return set;
    // The bin of each byte value: 0..9 count in 10, labels nowhere.
    int binOf[256];
    for (int b = 0; b < 256; ++b)
        binOf[b] = b < 10 ? 10 : b < kHistogramBins ? b : -1;
    const int xEnd = nx * edge;
    for (int z = 0; z < nz * edge; ++z)
        for (int y = 0; y < ny * edge; ++y) {
            const unsigned char* row = v.data + v.index(0, y, z);
            // Cube histograms lie one after another, x fastest: with nx = 10, cube (1, 2, 0) is
            // number 21 and starts at 21 * 226 = 4746.
            int* cubeRow = set.data() + (size_t(z / edge) * ny * nx + size_t(y / edge) * nx) * kHistogramBins;
            for (int cx = 0; cx < nx; ++cx) {
                int* hist = cubeRow + size_t(cx) * kHistogramBins;
                for (int x = cx * edge; x < (cx + 1) * edge && x < xEnd; ++x) {
                    const int b = binOf[row[x]];
                    if (b >= 0)
                        ++hist[b];
                }
            }
        }
    for (size_t c = 0; c < n; ++c)
        smoothHistogramTruncated(set.data() + c * kHistogramBins, kHistogramBins);
    return set;
}

std::vector<int> axialPlaneHistograms(const VolumeU8& v, int yFrom, int yTo, int xFrom, int xTo, int zFrom, int zTo)
{
    const int planes = std::max(yTo - yFrom + 1, 0);
    std::vector<int> set(size_t(planes) * kHistogramBins, 0);
    for (int j = 0; j < planes; ++j) {
        int* hist = set.data() + size_t(j) * kHistogramBins;
        for (int z = std::max(zFrom, 0); z <= std::min(zTo, v.dimZ - 1); ++z) {
            // The x and z ranges are clipped, but y is used as given, so yFrom..yTo must lie
            // inside the volume. Entry j of the result belongs to plane yFrom + j.
            const unsigned char* row = v.data + v.index(0, yFrom + j, z);
            for (int x = std::max(xFrom, 0); x <= std::min(xTo, v.dimX - 1); ++x)
                if (row[x] >= 11 && row[x] <= 225)
                    ++hist[row[x]];
        }
        smoothHistogramTruncated(hist, kHistogramBins);
    }
    return set;
}

std::int64_t markedVoxelHistogram(const unsigned char* marks, const unsigned char* intensities, size_t count,
                                  int label, int* histogram)
{
    std::fill_n(histogram, kHistogramBins, 0);
    std::int64_t n = 0;
    for (size_t i = 0; i < count; ++i)
        if (marks[i] == label && intensities[i] <= 225) {
            ++histogram[intensities[i]];
            ++n;
        }
    return n;
}

int repairGreyMatterPeaks(int* grey, int n)
{
    int gaps = 0;
    // On a gap ref keeps its former value, so an entry beyond it is still judged by the last known
    // level.
    const auto reference = [&](int from, int to, bool& haveRef, int& ref) {
        int sum = 0, k = 0;
        for (int j = std::max(from, 0); j <= std::min(to, n - 1); ++j)
            if (grey[j] >= 0) {
                sum += grey[j];
                ++k;
            }
        if (k == 0) {
            ++gaps;
            return;
        }
        ref = roundedMean(sum, k);
        haveRef = true;
    };
    bool haveRef = false;
    int ref = 0;
    // Works away from entry 40, so each reference below it uses entries already repaired. A
    // missing peak (-1) is far from a normal reference and is therefore filled in too.
    for (int i = std::min(40, n - 1); i >= 0; --i) {
        reference(i + 1, i + 4, haveRef, ref);
        if (!haveRef || std::abs(grey[i] - ref) <= 5)
            continue;
        if (i == 40) {
            grey[i] = ref;
        } else {
            // Continues the step between the two entries above: 120 after 118 gives 122. Entry 39
            // copies entry 40 instead, because entry 41 is not repaired until the second pass.
            const int d = i < 39 && i + 2 < n ? grey[i + 1] - grey[i + 2] : 0;
            grey[i] = grey[i + 1] + int(double(d) + 0.5);
        }
    }
    haveRef = false;
    // Runs second, since its first references are entries 37..40, which the downward pass has just
    // settled.
    for (int i = 41; i < n; ++i) {
        reference(i - 4, i - 1, haveRef, ref);
        if (haveRef && std::abs(grey[i] - ref) > 5)
            grey[i] = ref;
    }
    return gaps;
}

GreyWhiteStatistics greyAndWhiteMatterPeaks(int bins, int n, const int* const* set, int* white, int* grey)
{
    GreyWhiteStatistics st;
    n = std::clamp(n, 0, 117);
    std::fill_n(white, n, -1);
    std::fill_n(grey, n, -1);
    for (int h = 0; h < n; ++h) {
        const int* hist = set[h];
        for (int b = 60; b < bins - 3; ++b)
            if (hist[b] >= 40 && passesFlankMeans(hist, b)) {
                grey[h] = b;
                break;
            }
        if (grey[h] < 0)
            continue;
        // Searched downward from the bright end, and from at least 3 bins above the grey peak;
        // without a grey peak no white one is sought.
        for (int c = std::min(200, bins - 4); c > grey[h] + 2; --c)
            if (hist[c] >= 60 && passesFlankMeans(hist, c)) {
                white[h] = c;
                break;
            }
    }
    // White peaks were searched against the unrepaired grey peaks and are themselves neither
    // repaired nor smoothed.
    st.gapWarnings = repairGreyMatterPeaks(grey, n);
    const std::vector<float> k = histogramKernel(5.0f, 9);
    std::vector<int> smoothed(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        float s = 0.0f;
        for (int t = -9; t <= 9; ++t) {
            const int j = i + t;
            s += k[size_t(t + 9)] * float(j >= 0 && j < n ? grey[j] : grey[i]);
        }
        smoothed[size_t(i)] = int(s);
    }
    std::copy(smoothed.begin(), smoothed.end(), grey);
    int sumGrey = 0, sumWhite = 0, both = 0;
    // Skips 30 histograms at either end, so a stack of fewer than 61 leaves peaksFound false.
    for (int i = 30; i <= n - 31; ++i)
        if (grey[i] >= 0 && white[i] >= 0) {
            sumGrey += grey[i];
            sumWhite += white[i];
            ++both;
        }
    if (both > 0) {
        st.peaksFound = true;
        st.meanGreyMatterPeak = roundedMean(sumGrey, both);
        st.meanWhiteMatterPeak = roundedMean(sumWhite, both);
        st.greyWhiteDifference = st.meanWhiteMatterPeak - st.meanGreyMatterPeak;
    }
    if (n > 40 && white[40] >= 0) {
        const int w = white[40];
        // Finds where the right flank falls below a tenth of the peak and mirrors that distance to
        // the left: peak 150 and r = 170 give a cut of 130. If it never falls that low, r stays at
        // bins - 3.
        const int t = int(float(set[40][w]) / 10.0f + 0.5f);
        int r = bins - 3;
        for (int b = w; b < bins - 3; ++b)
            if (set[40][b] < t) {
                r = b;
                break;
            }
        st.cutFound = true;
        st.whiteMatterCut = 2 * w - r;
    }
    return st;
}
