#include "import/loaders/image_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

StatisticsRule statisticsRule(StatisticsLoader loader)
{
    switch (loader) {
    case StatisticsLoader::Dicom: return {false, false, true, false};
    case StatisticsLoader::Ima: return {false, false, true, true};
    case StatisticsLoader::ForeignDirect: return {true, true, false, true};
    case StatisticsLoader::ForeignScaled: return {true, true, false, false};
    case StatisticsLoader::Mosaic: return {true, true, false, true};
    }
    return {true, true, false, true};
}

namespace {

// Sums of one row, exact. Within a block of at most 4096 values every sum
// fits 32-bit lanes: each square is split into its low and high 16 bits, so
// the loop vectorises into 16-bit multiplies (this file builds with -O3).
template <bool SignedValues, bool Strict>
[[gnu::always_inline]] inline void accumulateRow(const std::uint16_t* row, int columns, int threshold, qint64& sum,
                                                 quint64& sumSq, qint64& count)
{
    constexpr int kBlock = 4096;
    for (int begin = 0; begin < columns; begin += kBlock) {
        const int end = std::min(columns, begin + kBlock);
        qint32 s = 0;
        quint32 n = 0, low = 0, high = 0;
        for (int c = begin; c < end; ++c) {
            const qint32 v = SignedValues ? qint32(static_cast<qint16>(row[c])) : qint32(row[c]);
            const qint32 counted = (Strict ? v > threshold : v >= threshold) ? 1 : 0;
            const qint32 w = v * counted;
            // |w| <= 65535: its square is high * 65536 + low with both below 65536.
            const std::uint16_t a = std::uint16_t(w < 0 ? -w : w);
            const quint32 square = quint32(a) * quint32(a);
            s += w;
            low += std::uint16_t(square);
            high += square >> 16;
            n += quint32(counted);
        }
        sum += s;
        sumSq += (quint64(high) << 16) + low;
        count += n;
    }
}

[[gnu::always_inline]] inline ImageStatistics statisticsOf(const std::uint16_t* pixels, int rows, int columns,
                                                            const StatisticsRule& rule, int skipRows,
                                                            quint16 threshold)
{
    ImageStatistics s;
    // min starts at -1 and max at 0, so "below min, else above max" is a
    // plain minimum and maximum over the signed values.
    if (rule.trackMinMax) {
        int lo = s.intensityMin, hi = s.intensityMax;
        const qint64 n = qint64(rows) * columns;
        for (qint64 i = 0; i < n; ++i) {
            const int v = static_cast<qint16>(pixels[i]);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        s.intensityMin = qint16(lo);
        s.intensityMax = qint16(hi);
    }
    qint64 sum = 0, count = 0;
    quint64 sumSq = 0;
    const int firstRow = std::max(0, rule.rowStrict ? skipRows + 1 : skipRows);
    for (int r = firstRow; r < rows; ++r) {
        const std::uint16_t* row = pixels + qint64(r) * columns;
        if (rule.signedValues)
            rule.thresholdStrict ? accumulateRow<true, true>(row, columns, threshold, sum, sumSq, count)
                                 : accumulateRow<true, false>(row, columns, threshold, sum, sumSq, count);
        else
            rule.thresholdStrict ? accumulateRow<false, true>(row, columns, threshold, sum, sumSq, count)
                                 : accumulateRow<false, false>(row, columns, threshold, sum, sumSq, count);
    }
    // The counter starts at 1, not 0.
    const double counter = double(count) + 1.0;
    const double mean = double(sum) / counter;
    s.intensityMean = static_cast<float>(mean);
    s.intensitySumSq = static_cast<float>(double(sumSq));
    const double variance = double(sumSq) / counter - mean * mean;
    s.intensityStdDev = static_cast<float>(std::sqrt(variance > 0.0 ? variance : 0.0));
    return s;
}

[[gnu::always_inline]] inline bool clearNegatives(std::uint16_t* pixels, qint64 count)
{
    // Branch-free, so the loop vectorises.
    std::uint16_t signBits = 0;
    for (qint64 i = 0; i < count; ++i) {
        const std::uint16_t v = pixels[i];
        const std::uint16_t sign = v & 0x8000u;
        signBits |= sign;
        pixels[i] = sign ? std::uint16_t(0) : v;
    }
    return signBits != 0;
}

template <bool Swap>
[[gnu::always_inline]] inline void copyClearing(const unsigned char* src, qint64 count, std::uint16_t* dst)
{
    for (qint64 i = 0; i < count; ++i) {
        std::uint16_t v;
        std::memcpy(&v, src + 2 * i, 2);
        if (Swap)
            v = std::uint16_t((v >> 8) | (v << 8));
        // The larger of the signed value and 0: negatives become 0.
        dst[i] = std::uint16_t(std::max<qint16>(qint16(v), 0));
    }
}

// Each pass is built twice; the wider vector unit is used where the
// processor has it.
__attribute__((target("avx2"))) ImageStatistics statisticsWide(const std::uint16_t* pixels, int rows, int columns,
                                                               const StatisticsRule& rule, int skipRows,
                                                               quint16 threshold)
{
    return statisticsOf(pixels, rows, columns, rule, skipRows, threshold);
}

__attribute__((target("avx2"))) bool clearNegativesWide(std::uint16_t* pixels, qint64 count)
{
    return clearNegatives(pixels, count);
}

__attribute__((target("avx2"))) void copyClearingWide(const unsigned char* src, qint64 count, bool swap,
                                                       std::uint16_t* dst)
{
    swap ? copyClearing<true>(src, count, dst) : copyClearing<false>(src, count, dst);
}

bool hasWideVectors()
{
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
}

}  // namespace

ImageStatistics computeImageStatistics(const std::uint16_t* pixels, int rows, int columns, const StatisticsRule& rule,
                                       int skipRows, quint16 threshold)
{
    return hasWideVectors() ? statisticsWide(pixels, rows, columns, rule, skipRows, threshold)
                            : statisticsOf(pixels, rows, columns, rule, skipRows, threshold);
}

bool clearNegativePixels(std::uint16_t* pixels, qint64 count)
{
    return hasWideVectors() ? clearNegativesWide(pixels, count) : clearNegatives(pixels, count);
}

void copyPixelsClearingNegatives(const void* src, qint64 count, bool swap, std::uint16_t* dst)
{
    const auto* bytes = static_cast<const unsigned char*>(src);
    if (hasWideVectors())
        copyClearingWide(bytes, count, swap, dst);
    else
        swap ? copyClearing<true>(bytes, count, dst) : copyClearing<false>(bytes, count, dst);
}

quint16 cornerThreshold(const std::uint16_t* pixels, int rows, int columns, int s)
{
    if (s <= 0 || s > rows || s > columns)
        return 0;
    float sum = 0.0f;
    float sumSq = 0.0f;
    for (int r = 0; r < s; ++r)
        for (int c = 0; c < s; ++c) {
            const float v = pixels[qint64(r) * columns + c];
            sum += v;
            sumSq += v * v;
        }
    const float n = float(s) * float(s);
    const float mean = sum / n;
    const float var = sumSq / n - mean * mean;
    const float sd = std::sqrt(var > 0.0f ? var : 0.0f);
    const double t = std::trunc(double(5.0f * sd + mean));
    return static_cast<quint16>(static_cast<long long>(t) & 0xFFFF);
}
