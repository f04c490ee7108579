// The loaders' statistics rules on tiny images computed by hand, and the
// Siemens protocol readers on line fixtures.

#include "import/headers/siemens_protocol.h"
#include "import/loaders/image_statistics.h"
#include "import/loaders/scanner_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

TEST(ImageStatistics, RulesDifferInRowsThresholdSignAndTracking)
{
    // 2 rows x 3 columns; the second row counts only where rows >= s with s = 1.
    const std::uint16_t pixels[6] = {100, 0xFFFF /* -1 */, 50, 200, 100, 300};
    const struct {
        StatisticsLoader loader;
        int skipRows;
        double sum;
        double count;   // values counted, plus the counter's starting 1
        int min, max;
    } cases[] = {
        // v >= 100 signed over all rows: 100, 200, 100, 300.
        {StatisticsLoader::Dicom, 0, 700, 5, -1, 0},
        {StatisticsLoader::Ima, 0, 700, 5, -1, 300},
        // rows > 0, v > 100 unsigned: 200, 300.
        {StatisticsLoader::ForeignDirect, 0, 500, 3, -1, 300},
        // rows >= 1 only: 200, 100, 300.
        {StatisticsLoader::Ima, 1, 600, 4, -1, 300},
        // rows > 1: nothing.
        {StatisticsLoader::Mosaic, 1, 0, 1, -1, 300},
    };
    for (const auto& c : cases) {
        const ImageStatistics s = computeImageStatistics(pixels, 2, 3, statisticsRule(c.loader), c.skipRows, 100);
        EXPECT_FLOAT_EQ(s.intensityMean, float(c.sum / c.count)) << int(c.loader) << c.skipRows;
        EXPECT_EQ(s.intensityMin, c.min);
        EXPECT_EQ(s.intensityMax, c.max);
    }
    // Unsigned comparison: 0xFFFF counts as 65535 above the threshold.
    const ImageStatistics u = computeImageStatistics(pixels, 1, 3, statisticsRule(StatisticsLoader::ForeignDirect), -1,
                                                     100);
    EXPECT_FLOAT_EQ(u.intensityMean, float(65535.0 / 2.0));
    // Standard deviation: sqrt(sumsq / counter - mean^2) for 200 and 300 with counter 3.
    const ImageStatistics s = computeImageStatistics(pixels, 2, 3, statisticsRule(StatisticsLoader::Mosaic), 0, 100);
    const double mean = 500.0 / 3.0;
    EXPECT_NEAR(s.intensityStdDev, std::sqrt(130000.0 / 3.0 - mean * mean), 1e-3);
    EXPECT_FLOAT_EQ(s.intensitySumSq, 130000.0f);
}

TEST(ImageStatistics, SumsStayExactOverWideRowsOfExtremeValues)
{
    // Rows wider than one summing block, full-range values: the mean and the
    // sum of squares must equal a plain 64-bit sum for every rule.
    const int rows = 3, columns = 9001;
    std::vector<std::uint16_t> pixels(size_t(rows) * columns);
    std::uint32_t state = 12345;
    for (size_t i = 0; i < pixels.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        pixels[i] = i % 7 == 0 ? 0xFFFF : i % 11 == 0 ? 0x8000 : std::uint16_t(state >> 16);
    }
    for (StatisticsLoader loader : {StatisticsLoader::Dicom, StatisticsLoader::Ima, StatisticsLoader::ForeignDirect,
                                    StatisticsLoader::Mosaic}) {
        const StatisticsRule rule = statisticsRule(loader);
        const int threshold = rule.signedValues ? 1000 : 40000;
        long double sum = 0, sumSq = 0;
        double count = 1;
        for (int r = rule.rowStrict ? 1 : 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const std::uint16_t raw = pixels[size_t(r) * columns + c];
                const long v = rule.signedValues ? long(static_cast<std::int16_t>(raw)) : long(raw);
                if (rule.thresholdStrict ? v > threshold : v >= threshold) {
                    sum += v;
                    sumSq += (long double)v * v;
                    count += 1;
                }
            }
        const ImageStatistics s = computeImageStatistics(pixels.data(), rows, columns, rule, 0, quint16(threshold));
        EXPECT_FLOAT_EQ(s.intensityMean, float(sum / count)) << int(loader);
        EXPECT_FLOAT_EQ(s.intensitySumSq, float(sumSq)) << int(loader);
    }
}

// The DICOM pass (copied, swapped or in place) over images whose blocks of
// 2048 values are 12-bit (summed in narrow lanes), lie just above the
// threshold, or not (a value of 4096 or a negative one in a single block):
// the statistics equal those of plain 64-bit sums over the rule, the pixels
// come out with negatives as 0.
TEST(ImageStatistics, DicomPassMatchesPlainSumsOverTwelveBitAndOtherBlocks)
{
    // A tag word (E0 7F or 7F E0, the first half of a pixel-data tag) among
    // skipped rows, in a block of 12-bit values and in the tail.
    // Above the threshold T, values of T - 1 + 8191 and 0 in turns of 16 put
    // the largest squares a block of values near the threshold may hold in
    // every lane; one more is past that bound. A negative value or one above
    // 4095 among skipped rows.
    enum class Fill
    {
        Random12,
        All4095,
        All4096,
        One4096,
        OneNegative,
        FullRange,
        TagSkipped,
        TagInBlock,
        TagInTail,
        AtShiftBound,
        PastShiftBound,
        NegativeSkipped,
        LargeSkipped
    };
    const struct {
        int rows, columns;
        Fill fill;
        int skipRows;
        quint16 threshold;
    } cases[] = {
        {64, 64, Fill::Random12, 0, 100},      // two whole blocks
        {40, 103, Fill::Random12, 5, 0},       // blocks, a part block and a tail
        {32, 128, Fill::All4095, 0, 0},        // squares at the narrow lanes' bound
        {32, 128, Fill::All4095, 0, 4095},
        {32, 128, Fill::All4096, 0, 0},        // just past it: summed wide
        {33, 129, Fill::One4096, 0, 100},
        {33, 129, Fill::OneNegative, 2, 100},
        {21, 97, Fill::FullRange, 0, 4096},
        {1, 31, Fill::Random12, 0, 100},       // a tail only
        {40, 103, Fill::TagSkipped, 5, 0},
        {64, 64, Fill::TagInBlock, 0, 100},
        {40, 103, Fill::TagInTail, 5, 0},
        {64, 64, Fill::AtShiftBound, 0, 100},
        {64, 64, Fill::AtShiftBound, 3, 16384},
        {48, 96, Fill::AtShiftBound, 1, 1},
        {64, 64, Fill::PastShiftBound, 0, 100},
        {64, 64, Fill::AtShiftBound, 0, 16385},   // summed the other ways
        {40, 103, Fill::NegativeSkipped, 5, 100},
        {40, 103, Fill::LargeSkipped, 5, 100},
    };
    std::uint32_t state = 99;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (const auto& c : cases) {
        const size_t n = size_t(c.rows) * c.columns;
        std::vector<std::uint16_t> values(n);
        for (size_t i = 0; i < n; ++i)
            values[i] = c.fill == Fill::All4095     ? 4095
                        : c.fill == Fill::All4096   ? 4096
                        : c.fill == Fill::FullRange ? std::uint16_t(next())
                                                    : std::uint16_t(next() % 4096);
        if (c.fill == Fill::AtShiftBound || c.fill == Fill::PastShiftBound)
            for (size_t i = 0; i < n; ++i)
                values[i] = i % 32 < 16 ? std::uint16_t(c.threshold - 1 + (c.fill == Fill::AtShiftBound ? 8191 : 8192))
                                        : std::uint16_t(0);
        if (c.fill == Fill::NegativeSkipped)
            values[9] = 0xFFFE;   // -2
        if (c.fill == Fill::LargeSkipped)
            values[9] = 5000;
        if (c.fill == Fill::One4096)
            values[n / 2] = 4096;
        if (c.fill == Fill::OneNegative)
            values[n - 100] = 0xFFF0;   // -16
        if (c.fill == Fill::TagSkipped)
            values[7] = 0x7FE0;
        if (c.fill == Fill::TagInBlock)
            values[3000] = 0xE07F;
        if (c.fill == Fill::TagInTail)
            values[n - 3] = 0x7FE0;
        const bool tagWord = std::any_of(values.begin(), values.end(), [](std::uint16_t v) {
            return v == 0x7FE0 || v == 0xE07F;
        });
        qint64 sum = 0, count = 0;
        quint64 sumSq = 0;
        bool negative = false;
        for (size_t i = 0; i < n; ++i) {
            const qint64 v = static_cast<std::int16_t>(values[i]);
            negative = negative || v < 0;
            if (qint64(i) >= qint64(c.skipRows) * c.columns && v >= c.threshold) {
                sum += v;
                sumSq += quint64(v * v);
                ++count;
            }
        }
        const double counter = double(count) + 1.0;
        const double mean = double(sum) / counter;
        const double variance = double(sumSq) / counter - mean * mean;
        std::vector<std::uint8_t> swapped(2 * n);
        for (size_t i = 0; i < n; ++i) {
            swapped[2 * i] = std::uint8_t(values[i] >> 8);
            swapped[2 * i + 1] = std::uint8_t(values[i]);
        }
        for (int way = 0; way < 4; ++way) {   // copied, swapped, in place, swapped in place
            std::vector<std::uint16_t> out(n, 7);
            if (way == 2)
                out = values;
            if (way == 3)
                std::memcpy(out.data(), swapped.data(), 2 * n);
            const void* src = way == 0 ? static_cast<const void*>(values.data())
                              : way == 1 ? static_cast<const void*>(swapped.data())
                                         : static_cast<const void*>(out.data());
            bool hadNegatives = !negative;
            bool sawTagWord = !tagWord;
            const ImageStatistics s = copyDicomPixelsWithStatistics(src, way % 2 == 1, out.data(), c.rows, c.columns,
                                                                    c.skipRows, c.threshold, hadNegatives, &sawTagWord);
            SCOPED_TRACE(testing::Message() << "case " << (&c - cases) << ", way " << way);
            EXPECT_EQ(sawTagWord, tagWord);
            EXPECT_EQ(s.intensityMean, float(mean));
            EXPECT_EQ(s.intensitySumSq, float(double(sumSq)));
            EXPECT_EQ(s.intensityStdDev, float(std::sqrt(variance > 0.0 ? variance : 0.0)));
            EXPECT_EQ(hadNegatives, negative);
            size_t wrong = 0;
            for (size_t i = 0; i < n; ++i)
                wrong += out[i] != std::uint16_t(std::max<std::int16_t>(static_cast<std::int16_t>(values[i]), 0));
            EXPECT_EQ(wrong, 0u);
        }
        // The same sums through the statistics alone (signed rule, minimum and maximum tracked).
        const ImageStatistics t = computeImageStatistics(values.data(), c.rows, c.columns,
                                                         statisticsRule(StatisticsLoader::Ima), c.skipRows, c.threshold);
        EXPECT_EQ(t.intensityMean, float(mean));
        EXPECT_EQ(t.intensitySumSq, float(double(sumSq)));
    }
}

TEST(ImageStatistics, CornerThresholdIsFiveDeviationsAboveTheCornerMean)
{
    std::vector<std::uint16_t> tile(16 * 16, 1000);
    // Corner of s = 2: values 10, 20, 30, 40 -> mean 25, sd sqrt(125) = 11.18 -> 80.9 -> 80.
    tile[0] = 10;
    tile[1] = 20;
    tile[16] = 30;
    tile[17] = 40;
    EXPECT_EQ(cornerThreshold(tile.data(), 16, 16, 2), 80);
    EXPECT_EQ(cornerThreshold(tile.data(), 16, 16, 0), 0);
}

TEST(SiemensProtocol, DialogValuesFromProtocolLines)
{
    const struct {
        const char* text;
        SiemensProtocolValues expected;
    } cases[] = {
        {"alTR[0] = 2000000\nalTE[0] = 29500\n", {0, 0, 0, 0, 0, 2000, 30}},
        {"sSliceArray.asSlice[0].sPosition.dTra = 1\nlRepetitions = 239\nsSliceArray.ucMode = 0x4\n"
         "sSliceArray.lSize = 30\nsKSpace.lBaseResolution = 64\nsKSpace.lPhaseEncodingLines = 48\n",
         {30, 64, 48, 240, 3, 0, 0}},
        // Before the slice block only TR and TE are taken; lRepetitionsX is no volume count; 0x8 is no order.
        {"lRepetitions = 5\nsSliceArray.lSize = 9\nsSliceArray.asSlice[0].sPosition.dTra = 1\n"
         "lRepetitionsX = 7\nsSliceArray.ucMode = 0x8\n",
         {0, 0, 0, 0, 0, 0, 0}},
        // Values no count or time can hold are unknown.
        {"alTR[0] = 6.5e24\nalTE[0] = nan\nsSliceArray.asSlice[0].sPosition.dTra = 1\nlRepetitions = 2147483647\n",
         {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SiemensProtocolValues v;
        readSiemensProtocolValues(QByteArray(c.text), v);
        EXPECT_EQ(v.nrOfSlices, c.expected.nrOfSlices) << c.text;
        EXPECT_EQ(v.baseResolution, c.expected.baseResolution) << c.text;
        EXPECT_EQ(v.phaseEncodingLines, c.expected.phaseEncodingLines) << c.text;
        EXPECT_EQ(v.nrOfVolumes, c.expected.nrOfVolumes) << c.text;
        EXPECT_EQ(v.sliceOrder, c.expected.sliceOrder) << c.text;
        EXPECT_EQ(v.repetitionTime, c.expected.repetitionTime) << c.text;
        EXPECT_EQ(v.echoTime, c.expected.echoTime) << c.text;
    }
    // A protocol that begins after the first 132000 characters is not read.
    QByteArray late(140000, 'x');
    late += "\nalTR[0] = 2000000\n";
    SiemensProtocolValues v;
    readSiemensProtocolValues(late, v);
    EXPECT_EQ(v.repetitionTime, 0);
}

TEST(SiemensProtocol, MosaicPositionsTimingAndOrder)
{
    QByteArray text = "alTR[0] = 2000000\nalTE[0] = 30000\n";
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("sSliceArray.asSlice[%1].sPosition.dCor = %2\nsSliceArray.asSlice[%1].sPosition.dTra = %3\n")
                    .arg(i)
                    .arg(-10.5 + i)
                    .arg(2.0 * i)
                    .toLatin1();
    text += "alTE[0] = 99000\nsSliceArray.ucMode = 0x4\nsSliceArray.asSlice[31].sPosition.dTra = 999\n";
    const struct {
        int slices;
        int order;
        float interSliceTime;
    } cases[] = {{30, 5, 66.0f}, {31, 3, 64.0f}, {33, 3, 60.0f}};
    for (const auto& c : cases) {
        ScanGeometry g;
        g[scanpos::Slice1CenterX] = 77.0;   // reset to 0 by the scan
        readMosaicProtocolPositions(text, c.slices, g);
        EXPECT_EQ(g[scanpos::Slice1CenterX], 0.0);   // no dSag line
        EXPECT_EQ(g[scanpos::SliceNCenterX], 0.0);
        EXPECT_FLOAT_EQ(float(g[scanpos::Slice1CenterY]), -10.5f);
        EXPECT_FLOAT_EQ(float(g[scanpos::SliceNCenterY]), 18.5f);
        EXPECT_FLOAT_EQ(float(g[scanpos::SliceNCenterZ]), 58.0f);   // the reading stopped before slice 31
        EXPECT_FLOAT_EQ(g.TR, 2000.0f);
        EXPECT_FLOAT_EQ(g.TE, 30.0f);                               // the later alTE line is in the slice block
        EXPECT_FLOAT_EQ(g.InterSliceTime, c.interSliceTime);
        EXPECT_EQ(g.SliceAcquisitionOrder, c.order);   // interleaved with an even count is 5
        EXPECT_TRUE(g.SliceAcquisitionOrderVerified);
    }
    ScanGeometry g;
    g.SliceAcquisitionOrder = 2;
    readMosaicProtocolPositions("sSliceArray.asSlice[0].sPosition.dTra = 1\nsSliceArray.ucMode = 0x8\n", 10, g);
    EXPECT_FALSE(g.SliceAcquisitionOrderVerified);
    EXPECT_EQ(g.SliceAcquisitionOrder, 2);
}

}  // namespace
