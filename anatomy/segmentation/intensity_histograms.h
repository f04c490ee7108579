#pragma once
// Intensity histograms of the 8-bit anatomical volume (226 bins, intensities
// 0..225; labels are never counted): Gaussian smoothing, histograms of cubes,
// planes and marked voxels, peak searches, thresholds on a peak's flank and
// the grey/white-matter peaks across a stack of plane histograms. Pure
// functions over caller-owned arrays.
//
//   int raw[kHistogramBins], smooth[kHistogramBins];
//   histogramAroundVoxel(volume, x, y, z, 5, raw, smooth);
//   int peaks[5], count = 0;
//   peaksOfHistogram(50, 180, 25, 5, smooth, peaks, count);

#include "anatomy/volume_view.h"

#include <cstdint>
#include <vector>

inline constexpr int kHistogramBins = 226;

// Weights for the offsets -radius..radius of a Gaussian of the FWHM in bins,
// normalised to sum 1 (FWHM 10, radius 18 for histograms).
std::vector<float> histogramKernel(float fwhm, int radius);

// Smoothed with the FWHM-10 kernel; a bin beyond the ends counts as the
// centre bin. smoothHistogram rounds, smoothHistogramTruncated truncates.
// At most kHistogramBins bins.
void smoothHistogram(int* histogram, int bins);
void smoothHistogramTruncated(int* histogram, int bins);

// The raw counts of the cube of radius r around (x, y, z) inside the volume,
// and a rounded-smoothed copy of them.
void histogramAroundVoxel(const VolumeU8& volume, int x, int y, int z, int r, int* raw, int* smoothed);

// Bins >= minHeight with no strictly higher bin within 5 (bins 0..last) are
// peak bins; runs of them merge into one peak near their middle. Every list
// of maxPeaks entries starts at -1; counts[h] is written only when a peak is
// stored. The plateau counter starts anew for every histogram.
void histogramPeaks(int histograms, int bins, int maxPeaks, int minHeight, int* const* set, int* const* peaks,
                    int* counts);

// The same rule over first..last (neighbours down to 0, up to last); when three
// or more are found only the two highest remain, in bin order, count 2.
void peaksOfHistogram(int first, int last, int minHeight, int maxPeaks, const int* histogram, int* peaks,
                      int& count);

// First bin whose count exceeds the means of the three bins on either side,
// upward from max(start, 4) to end - 1 or downward from min(start, bins - 5)
// to end + 1; false (peak untouched) when none.
bool findPeakInHistogram(int start, int end, const int* histogram, int bins, int& peak);

// The left flank of the peak at fraction f: the bin where the walk from the
// peak down to the valley crosses f of the height above the valley (at most
// 51 bins, never below bin 9). valleyCap caps the valley minimum.
int thresholdLeftOfPeak(int peak, const int* histogram, float fraction, int valleyCap = 10000000);
// Its mirror image right of the peak (valley capped at 1000).
int thresholdRightOfPeak(const int* histogram, int peak, float fraction);

// One histogram per cube of edge s (x / s + (y / s) nx + (z / s) nx ny); voxels
// beyond the last whole cube are not counted; 0..9 count in bin 10. Smoothed
// (truncated). Returns the cube counts through nx, ny, nz.
std::vector<int> cubeHistograms(const VolumeU8& volume, int edge, int& nx, int& ny, int& nz);

// One histogram per plane y = 0..dimY - 1 of the intensities 11..225 in the
// box's x and z ranges (inclusive), smoothed (truncated).
std::vector<int> axialPlaneHistograms(const VolumeU8& volume, int yFrom, int yTo, int xFrom, int xTo, int zFrom,
                                      int zTo);

// Counts, for every voxel holding label in marks, the intensity at the same
// index of intensities (values above 225 are passed over). Returns how many counted.
std::int64_t markedVoxelHistogram(const unsigned char* marks, const unsigned char* intensities, size_t count,
                                  int label, int* histogram);

// The repair of a grey-matter peak list around entry 40: downward an entry
// more than 5 off the rounded mean of the valid entries 1..4 above continues
// their trend, upward one more than 5 off the mean of the 4 below becomes it.
// Without any valid entry the previous reference stands (none yet: the entry
// stays). Returns how often no valid entry was found.
int repairGreyMatterPeaks(int* grey, int n);

struct GreyWhiteStatistics {
    bool peaksFound = false;   // a histogram of 30 .. n - 31 had both peaks
    int meanGreyMatterPeak = 0, meanWhiteMatterPeak = 0, greyWhiteDifference = 0;
    bool cutFound = false;     // histogram 40 had a white-matter peak
    int whiteMatterCut = 0;
    int gapWarnings = 0;       // references without any valid entry
};
// Grey- and white-matter peaks of each of n <= 117 histograms (-1 where
// none), the grey list repaired around histogram 40 and smoothed (FWHM 5).
GreyWhiteStatistics greyAndWhiteMatterPeaks(int bins, int n, const int* const* set, int* whitePeaks, int* greyPeaks);
