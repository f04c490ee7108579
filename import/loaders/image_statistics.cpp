#include "import/loaders/image_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

// Sums of a run of values, exact. Within a block of at most 4096 values every
// sum fits 32-bit lanes: each square is split into its low and high 16 bits,
// so the loop vectorises into 16-bit multiplies (this file builds with -O3).
template <bool SignedValues, bool Strict>
[[gnu::always_inline]] inline void accumulateRun(const std::uint16_t* run, qint64 length, int threshold, qint64& sum,
                                                 quint64& sumSq, qint64& count)
{
    constexpr qint64 kBlock = 4096;
    for (qint64 begin = 0; begin < length; begin += kBlock) {
        const int end = int(std::min(length - begin, kBlock));
        const std::uint16_t* block = run + begin;
        qint32 s = 0;
        quint32 n = 0, low = 0, high = 0;
        for (int c = 0; c < end; ++c) {
            const qint32 v = SignedValues ? qint32(static_cast<qint16>(block[c])) : qint32(block[c]);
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

// Mean, standard deviation and sum of squares from the exact sums.
inline void finishStatistics(ImageStatistics& s, qint64 sum, quint64 sumSq, qint64 count)
{
    // The counter starts at 1, not 0.
    const double counter = double(count) + 1.0;
    const double mean = double(sum) / counter;
    s.intensityMean = static_cast<float>(mean);
    s.intensitySumSq = static_cast<float>(double(sumSq));
    const double variance = double(sumSq) / counter - mean * mean;
    s.intensityStdDev = static_cast<float>(std::sqrt(variance > 0.0 ? variance : 0.0));
}

[[gnu::always_inline]] inline bool clearNegatives(std::uint16_t* pixels, qint64 count)
{
    // Branch-free, so the loop vectorises: the larger of the signed value and 0.
    std::uint16_t signBits = 0;
    for (qint64 i = 0; i < count; ++i) {
        const std::uint16_t v = pixels[i];
        signBits |= v;
        pixels[i] = std::uint16_t(std::max<qint16>(qint16(v), 0));
    }
    return (signBits & 0x8000u) != 0;
}

#if defined(__x86_64__) || defined(__i386__)
// Sum of the eight 32-bit lanes, as unsigned (Lane quint32) or signed
// (Lane qint32) numbers.
template <class Lane, class Total>
__attribute__((target("avx2"))) inline Total laneSum(__m256i v)
{
    alignas(32) Lane lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
    Total total = 0;
    for (Lane x : lanes)
        total += x;
    return total;
}

// Sixteen values at `in` (bytes swapped with Swap), with Clear stored into
// `out` + at as the larger of themselves and 0 and their bits gathered in `bits`;
// those above `above` are answered (the others as 0) and counted in `n`.
template <bool Clear, bool Swap>
__attribute__((target("avx2"), always_inline)) inline __m256i countedValues(const unsigned char* in, std::uint16_t* out,
                                                                            qint64 at, __m256i above, __m256i& bits,
                                                                            __m256i& n)
{
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    if constexpr (Swap)
        v = _mm256_shuffle_epi8(v, _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14,
                                                    1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
    if constexpr (Clear) {
        bits = _mm256_or_si256(bits, v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), _mm256_max_epi16(v, _mm256_setzero_si256()));
    }
    const __m256i counted = _mm256_cmpgt_epi16(v, above);
    n = _mm256_sub_epi16(n, counted);
    return _mm256_and_si256(v, counted);
}

// The signed run of accumulateRun, sixteen values at a time in 16-bit lanes:
// a value counts when it is above t (t = T - 1 for "at least T"); the sums
// of pairs and of pairs of squares come from multiply-adds (a square pair is
// at most 2^31, exact as an unsigned lane, split into 16-bit halves), the
// counts from the compare masks. Blocks of 4096 values keep every lane far
// from overflow; the tail goes through accumulateRun. The sums are the same
// integers.
// With Clear, the values come from `in` (any alignment, bytes swapped with
// Swap) and go to `out` (which may be the same place) set to the larger of
// themselves and 0; `seen` gathers the bits of the values (their sign bits
// tell whether there was a negative one).
template <bool Strict, bool Clear = false, bool Swap = false>
__attribute__((target("avx2"))) void accumulateSignedWide(const void* in, qint64 length, int threshold, qint64& sum,
                                                          quint64& sumSq, qint64& count, std::uint16_t* out = nullptr,
                                                          std::uint16_t* seen = nullptr)
{
    const auto* bytes = static_cast<const unsigned char*>(in);
    const auto* run = static_cast<const std::uint16_t*>(in);
    const int t = Strict ? threshold : threshold - 1;
    if (t >= 32767 && !Clear)
        return;   // no signed 16-bit value is above it
    // Above 32766 nothing counts; the compare with 32767 keeps that.
    const __m256i above = _mm256_set1_epi16(qint16(std::min(t, 32767)));
    __m256i bits = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i lowHalf = _mm256_set1_epi32(0xFFFF);
    constexpr qint64 kBlock = 4096;
    qint64 i = 0;
    const qint64 wholeEnd = length & ~qint64(15);
    while (i < wholeEnd) {
        const qint64 end = std::min(wholeEnd, i + kBlock);
        __m256i s = _mm256_setzero_si256(), low = s, high = s, n = s;
        // Two vectors a step: a counted value is at most 32767, so two pairs
        // of squares still fit an unsigned lane before they are split.
        for (; i + 32 <= end; i += 32) {
            const __m256i w0 = countedValues<Clear, Swap>(bytes + 2 * i, out, i, above, bits, n);
            const __m256i w1 = countedValues<Clear, Swap>(bytes + 2 * i + 32, out, i + 16, above, bits, n);
            s = _mm256_add_epi32(s, _mm256_add_epi32(_mm256_madd_epi16(w0, ones), _mm256_madd_epi16(w1, ones)));
            const __m256i squares = _mm256_add_epi32(_mm256_madd_epi16(w0, w0), _mm256_madd_epi16(w1, w1));
            low = _mm256_add_epi32(low, _mm256_and_si256(squares, lowHalf));
            high = _mm256_add_epi32(high, _mm256_srli_epi32(squares, 16));
        }
        if (i < end) {
            const __m256i w = countedValues<Clear, Swap>(bytes + 2 * i, out, i, above, bits, n);
            s = _mm256_add_epi32(s, _mm256_madd_epi16(w, ones));
            const __m256i squares = _mm256_madd_epi16(w, w);
            low = _mm256_add_epi32(low, _mm256_and_si256(squares, lowHalf));
            high = _mm256_add_epi32(high, _mm256_srli_epi32(squares, 16));
            i += 16;
        }
        sum += laneSum<qint32, qint64>(s);
        sumSq += (laneSum<quint32, quint64>(high) << 16) + laneSum<quint32, quint64>(low);
        // 16-bit counts (at most 256 each) as pairs in 32-bit lanes.
        count += qint64(laneSum<quint32, quint64>(_mm256_madd_epi16(n, ones)));
    }
    if constexpr (Clear) {
        // The last values into place as they are, counted there, then cleared.
        for (qint64 k = i; k < length; ++k) {
            std::uint16_t v;
            std::memcpy(&v, bytes + 2 * k, 2);
            out[k] = Swap ? std::uint16_t((v >> 8) | (v << 8)) : v;
        }
        accumulateRun<true, Strict>(out + i, length - i, threshold, sum, sumSq, count);
        const bool negative = clearNegatives(out + i, length - i) || (_mm256_movemask_epi8(bits) & 0xAAAAAAAA) != 0;
        *seen |= negative ? 0x8000u : 0u;
    } else {
        accumulateRun<true, Strict>(run + i, length - i, threshold, sum, sumSq, count);
    }
}
#endif

template <bool Wide = false>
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
    // The counted rows lie one after another: one run, whatever the row length.
    if (firstRow < rows && columns > 0) {
        const std::uint16_t* run = pixels + qint64(firstRow) * columns;
        const qint64 length = qint64(rows - firstRow) * columns;
#if defined(__x86_64__) || defined(__i386__)
        if (Wide && rule.signedValues)
            rule.thresholdStrict ? accumulateSignedWide<true>(run, length, threshold, sum, sumSq, count)
                                 : accumulateSignedWide<false>(run, length, threshold, sum, sumSq, count);
        else
#endif
        if (rule.signedValues)
            rule.thresholdStrict ? accumulateRun<true, true>(run, length, threshold, sum, sumSq, count)
                                 : accumulateRun<true, false>(run, length, threshold, sum, sumSq, count);
        else
            rule.thresholdStrict ? accumulateRun<false, true>(run, length, threshold, sum, sumSq, count)
                                 : accumulateRun<false, false>(run, length, threshold, sum, sumSq, count);
    }
    finishStatistics(s, sum, sumSq, count);
    return s;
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
    return statisticsOf<true>(pixels, rows, columns, rule, skipRows, threshold);
}

__attribute__((target("avx2"))) bool clearNegativesWide(std::uint16_t* pixels, qint64 count)
{
    // Written out: the compiler's cost model leaves this loop scalar.
    __m256i seen = _mm256_setzero_si256();
    qint64 i = 0;
    for (; i + 16 <= count; i += 16) {
        auto* at = reinterpret_cast<__m256i*>(pixels + i);
        const __m256i v = _mm256_loadu_si256(at);
        seen = _mm256_or_si256(seen, v);
        _mm256_storeu_si256(at, _mm256_max_epi16(v, _mm256_setzero_si256()));
    }
    const bool tail = clearNegatives(pixels + i, count - i);
    return tail || (_mm256_movemask_epi8(seen) & 0xAAAAAAAA) != 0;
}

__attribute__((target("avx2"))) void copyClearingWide(const unsigned char* src, qint64 count, bool swap,
                                                       std::uint16_t* dst)
{
    // Written out: the compiler's cost model leaves this loop scalar.
    const __m256i pairs = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14,
                                           1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    qint64 i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * i));
        if (swap)
            v = _mm256_shuffle_epi8(v, pairs);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_max_epi16(v, _mm256_setzero_si256()));
    }
    swap ? copyClearing<true>(src + 2 * i, count - i, dst + i) : copyClearing<false>(src + 2 * i, count - i, dst + i);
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

namespace {

// The rows before the counted ones are copied and cleared alone.
__attribute__((target("avx2"))) ImageStatistics dicomStatisticsClearingWide(const void* in, bool swap,
                                                                           std::uint16_t* out, int rows, int columns,
                                                                           int skipRows, quint16 threshold,
                                                                           bool& hadNegatives)
{
    ImageStatistics s;
    const auto* bytes = static_cast<const unsigned char*>(in);
    const int firstRow = std::clamp(skipRows, 0, std::max(rows, 0));
    const qint64 before = qint64(firstRow) * std::max(columns, 0);
    bool negative = false;
    if (bytes == reinterpret_cast<const unsigned char*>(out) && !swap) {
        negative = clearNegativesWide(out, before);
    } else {
        // The sign bits of the values, before the copy (which may be in place).
        for (qint64 k = 0; k < before && !negative; ++k)
            negative = (swap ? bytes[2 * k] : bytes[2 * k + 1]) & 0x80;
        copyClearingWide(bytes, before, swap, out);
    }
    qint64 sum = 0, count = 0;
    quint64 sumSq = 0;
    std::uint16_t seen = 0;
    if (firstRow < rows && columns > 0) {
        const qint64 length = qint64(rows - firstRow) * columns;
        if (swap)
            accumulateSignedWide<false, true, true>(bytes + 2 * before, length, threshold, sum, sumSq, count,
                                                    out + before, &seen);
        else
            accumulateSignedWide<false, true, false>(bytes + 2 * before, length, threshold, sum, sumSq, count,
                                                     out + before, &seen);
    }
    hadNegatives = negative || seen != 0;
    finishStatistics(s, sum, sumSq, count);
    return s;
}

}  // namespace

ImageStatistics dicomStatisticsClearingNegatives(std::uint16_t* pixels, int rows, int columns, int skipRows,
                                                 quint16 threshold, bool& hadNegatives)
{
    return copyDicomPixelsWithStatistics(pixels, false, pixels, rows, columns, skipRows, threshold, hadNegatives);
}

ImageStatistics copyDicomPixelsWithStatistics(const void* src, bool swap, std::uint16_t* dst, int rows, int columns,
                                              int skipRows, quint16 threshold, bool& hadNegatives)
{
    if (!hasWideVectors()) {
        const qint64 count = qint64(std::max(rows, 0)) * std::max(columns, 0);
        if (src != dst || swap) {
            const auto* bytes = static_cast<const unsigned char*>(src);
            for (qint64 k = 0; k < count; ++k) {
                std::uint16_t v;
                std::memcpy(&v, bytes + 2 * k, 2);
                dst[k] = swap ? std::uint16_t((v >> 8) | (v << 8)) : v;
            }
        }
        const ImageStatistics s =
            computeImageStatistics(dst, rows, columns, statisticsRule(StatisticsLoader::Dicom), skipRows, threshold);
        hadNegatives = clearNegativePixels(dst, count);
        return s;
    }
    return dicomStatisticsClearingWide(src, swap, dst, rows, columns, skipRows, threshold, hadNegatives);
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
