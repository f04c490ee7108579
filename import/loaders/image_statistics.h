#pragma once
// Intensity statistics of a loaded scanner image, one function for every
// loader with a small rule table: which rows count, whether the threshold
// comparison is strict, whether values compare signed, and whether the
// minimum and maximum are tracked. The counter starts at 1 (not 0). The sums
// are exact (64-bit integers) and stored in single precision at the end,
// rather than rounded to single precision after every value.
//
//   ImageStatistics s = computeImageStatistics(pixels.data(), rows, cols,
//                                              statisticsRule(StatisticsLoader::Ima), skipRows, threshold);

#include <QtGlobal>

#include <cstdint>

struct ImageStatistics {
    qint16 intensityMin = -1;
    qint16 intensityMax = 0;
    float intensityMean = 0.0f;
    float intensityStdDev = 0.0f;
    float intensitySumSq = 0.0f;
};

enum class StatisticsLoader { Dicom, Ima, ForeignDirect, ForeignScaled, Mosaic };

struct StatisticsRule {
    bool rowStrict;        // rows counted: index > s (true) or index >= s (false)
    bool thresholdStrict;  // values counted: v > T (true) or v >= T (false)
    bool signedValues;     // the threshold compares the signed 16-bit value
    bool trackMinMax;
};

StatisticsRule statisticsRule(StatisticsLoader loader);

// skipRows is s (one eighth of the column count with the auto threshold, else 0).
ImageStatistics computeImageStatistics(const std::uint16_t* pixels, int rows, int columns, const StatisticsRule& rule,
                                       int skipRows, quint16 threshold);

// Sets every pixel that is negative as a signed 16-bit value to 0; true
// when there was one.
bool clearNegativePixels(std::uint16_t* pixels, qint64 count);

// The statistics of the DICOM rule (computeImageStatistics with
// statisticsRule(StatisticsLoader::Dicom)) of the values copied from src (any
// alignment; bytes swapped when `swap`; src may be dst itself) to dst, every
// negative one set to 0 there (whether there was one goes to hadNegatives):
// one pass over them.
// `tagWords`, when given, tells whether a value of src (as it was) is E0 7F
// or 7F E0, the first half of a pixel-data tag: the search for tags in the
// pixels then needs no pass of its own. `valueBits`, when given, receives
// the bits set in any value as read (bytes swapped), before a negative one
// became 0: whether the values need another reading needs no pass either.
ImageStatistics copyDicomPixelsWithStatistics(const void* src, bool swap, std::uint16_t* dst, int rows, int columns,
                                              int skipRows, quint16 threshold, bool& hadNegatives,
                                              bool* tagWords = nullptr, std::uint16_t* valueBits = nullptr);

// count 16-bit values from src (any alignment; bytes swapped when `swap`)
// to dst with every negative one set to 0, in one pass: a copy followed by
// clearNegativePixels.
void copyPixelsClearingNegatives(const void* src, qint64 count, bool swap, std::uint16_t* dst);

// Black threshold from the image corner (rows and columns 0 .. s-1): the
// truncation of 5 standard deviations above the corner's mean, in 16 bits.
quint16 cornerThreshold(const std::uint16_t* pixels, int rows, int columns, int s);
