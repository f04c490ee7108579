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

// Sixteen values at `in`, their bytes swapped with Swap.
template <bool Swap>
__attribute__((target("avx2"), always_inline)) inline __m256i wideValues(const unsigned char* in)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    if constexpr (Swap)
        return _mm256_shuffle_epi8(v, _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14,
                                                       1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
    return v;
}

// Values [begin, end) of `bytes` (whole steps of 32, at most 2048 values),
// those above `above` counted, when every value lies in 0 .. 4095 (as
// scanners store 12-bit data): then the sums of squares of a block fit
// 32-bit lanes unsplit (at most 64 x 4 x 4095^2 < 2^32), the sums of four
// steps fit 16-bit lanes (at most 8 x 4095 < 2^15) and the counts too. False
// (nothing added) when a value lies outside; `seen` gets the bits of all.
template <bool Swap, bool Store = false>
__attribute__((target("avx2"))) inline bool smallValueSums(const unsigned char* bytes, qint64 begin, qint64 end,
                                                           __m256i above, qint64& sum, quint64& sumSq, qint64& count,
                                                           __m256i& seen, std::uint16_t* out = nullptr)
{
    const __m256i ones = _mm256_set1_epi16(1);
    __m256i bits = _mm256_setzero_si256(), squares = bits, sums = bits, n = bits;
    for (qint64 i = begin; i < end;) {
        __m256i narrow = _mm256_setzero_si256();
        for (const qint64 group = std::min(end, i + 128); i < group; i += 32) {
            const __m256i v0 = wideValues<Swap>(bytes + 2 * i), v1 = wideValues<Swap>(bytes + 2 * i + 32);
            bits = _mm256_or_si256(bits, _mm256_or_si256(v0, v1));
            if constexpr (Store) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), v0);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 16), v1);
            }
            const __m256i c0 = _mm256_cmpgt_epi16(v0, above), c1 = _mm256_cmpgt_epi16(v1, above);
            const __m256i w0 = _mm256_and_si256(v0, c0), w1 = _mm256_and_si256(v1, c1);
            n = _mm256_sub_epi16(n, _mm256_add_epi16(c0, c1));
            squares = _mm256_add_epi32(squares, _mm256_add_epi32(_mm256_madd_epi16(w0, w0), _mm256_madd_epi16(w1, w1)));
            narrow = _mm256_add_epi16(narrow, _mm256_add_epi16(w0, w1));
        }
        sums = _mm256_add_epi32(sums, _mm256_madd_epi16(narrow, ones));
    }
    seen = _mm256_or_si256(seen, bits);
    if (!_mm256_testz_si256(bits, _mm256_set1_epi16(qint16(0xF000))))
        return false;
    sum += laneSum<qint32, qint64>(sums);
    sumSq += laneSum<quint32, quint64>(squares);
    count += qint64(laneSum<quint32, quint64>(_mm256_madd_epi16(n, ones)));
    return true;
}

// The same, for a threshold t of 0 .. 16383, through y = v - t for the values
// above t and 0 for the others (count, sum and squares of v follow from those
// of y). Two y at the same place of two steps of 16 sum, saturated, to at
// most 8191 unless the block is refused: then every value lies in 0 .. 8191 + t
// (no negative one, no tag word), the sums of four such pairs fit 16-bit
// lanes, the squares of 1,024 values fit 32-bit lanes (at most 32 x 2 x 8191^2
// < 2^32) and the counts bytes. Nothing is added when the block is refused.
struct ShiftedSums {
    __m256i pairs, counts, squares, narrow, bits;
};

// One step of shiftedValueSums: the 32 values from i.
template <bool Swap, bool Store, bool Bits>
__attribute__((target("avx2"), always_inline)) inline void shiftedStep(const unsigned char* bytes, qint64 i,
                                                                        __m256i shift, std::uint16_t* out,
                                                                        ShiftedSums& a)
{
    const __m256i v0 = wideValues<Swap>(bytes + 2 * i), v1 = wideValues<Swap>(bytes + 2 * i + 32);
    if constexpr (Store) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), v0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 16), v1);
    }
    if constexpr (Bits)
        a.bits = _mm256_or_si256(a.bits, _mm256_or_si256(v0, v1));
    const __m256i y0 = _mm256_subs_epu16(v0, shift), y1 = _mm256_subs_epu16(v1, shift);
    const __m256i y01 = _mm256_adds_epu16(y0, y1);
    a.pairs = _mm256_or_si256(a.pairs, y01);
    a.counts = _mm256_add_epi8(a.counts, _mm256_min_epu8(_mm256_packus_epi16(y0, y1), _mm256_set1_epi8(1)));
    a.squares = _mm256_add_epi32(a.squares, _mm256_add_epi32(_mm256_madd_epi16(y0, y0), _mm256_madd_epi16(y1, y1)));
    a.narrow = _mm256_add_epi16(a.narrow, y01);
    // Each step adds to the sums in turn: left free, the compiler regroups the
    // additions of a group into trees that need more registers than there are.
    __asm__("" : "+x"(a.pairs), "+x"(a.counts), "+x"(a.squares), "+x"(a.narrow));
    if constexpr (Bits)
        __asm__("" : "+x"(a.bits));
}

// With Bits, `seen` gets the bits of all values, whether the block is refused or not.
template <bool Swap, bool Store = false, bool Bits = false>
__attribute__((target("avx2"))) inline bool shiftedValueSums(const unsigned char* bytes, qint64 begin, qint64 end,
                                                             int t, qint64& sum, quint64& sumSq, qint64& count,
                                                             std::uint16_t* out = nullptr, __m256i* seen = nullptr)
{
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i shift = _mm256_set1_epi16(qint16(t));
    ShiftedSums a{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                  _mm256_setzero_si256()};
    __m256i sums = _mm256_setzero_si256(), wideSquares = sums;
    for (qint64 i = begin; i < end;) {
        a.squares = _mm256_setzero_si256();
        for (const qint64 half = std::min(end, i + 1024); i < half;) {
            a.narrow = _mm256_setzero_si256();
            if (half - i >= 128) {
                // A whole group written out: the loop then has no step count to work out.
                shiftedStep<Swap, Store, Bits>(bytes, i, shift, out, a);
                shiftedStep<Swap, Store, Bits>(bytes, i + 32, shift, out, a);
                shiftedStep<Swap, Store, Bits>(bytes, i + 64, shift, out, a);
                shiftedStep<Swap, Store, Bits>(bytes, i + 96, shift, out, a);
                i += 128;
            } else {
                for (; i < half; i += 32)
                    shiftedStep<Swap, Store, Bits>(bytes, i, shift, out, a);
            }
            sums = _mm256_add_epi32(sums, _mm256_madd_epi16(a.narrow, ones));
        }
        const __m256i squares = a.squares;
        wideSquares = _mm256_add_epi64(wideSquares,
                                       _mm256_add_epi64(_mm256_cvtepu32_epi64(_mm256_castsi256_si128(squares)),
                                                        _mm256_cvtepu32_epi64(_mm256_extracti128_si256(squares, 1))));
    }
    if constexpr (Bits)
        *seen = _mm256_or_si256(*seen, a.bits);
    if (!_mm256_testz_si256(a.pairs, _mm256_set1_epi16(qint16(0xE000))))
        return false;
    const qint64 ySum = laneSum<qint32, qint64>(sums);
    alignas(32) quint64 lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), wideSquares);
    const quint64 ySquares = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), _mm256_sad_epu8(a.counts, _mm256_setzero_si256()));
    const qint64 n = qint64(lanes[0] + lanes[1] + lanes[2] + lanes[3]);
    // v = y + t for every counted value.
    sum += ySum + qint64(t) * n;
    sumSq += ySquares + 2 * quint64(t) * quint64(ySum) + quint64(t) * quint64(t) * quint64(n);
    count += n;
    return true;
}

// The same for any values [begin, end) (whole steps of 16): the sums of
// pairs and of pairs of squares from multiply-adds (a square pair is at most
// 2^31, exact as an unsigned lane, split into 16-bit halves); blocks of 4096
// values keep every lane far from overflow.
template <bool Swap>
__attribute__((target("avx2"))) void anyValueSums(const unsigned char* bytes, qint64 begin, qint64 end, __m256i above,
                                                  qint64& sum, quint64& sumSq, qint64& count, __m256i& seen)
{
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i lowHalf = _mm256_set1_epi32(0xFFFF);
    constexpr qint64 kBlock = 4096;
    qint64 i = begin;
    while (i < end) {
        const qint64 blockEnd = std::min(end, i + kBlock);
        __m256i s = _mm256_setzero_si256(), low = s, high = s, n = s;
        for (; i < blockEnd; i += 16) {
            const __m256i v = wideValues<Swap>(bytes + 2 * i);
            seen = _mm256_or_si256(seen, v);
            const __m256i counted = _mm256_cmpgt_epi16(v, above);
            n = _mm256_sub_epi16(n, counted);
            const __m256i w = _mm256_and_si256(v, counted);
            s = _mm256_add_epi32(s, _mm256_madd_epi16(w, ones));
            const __m256i squares = _mm256_madd_epi16(w, w);
            low = _mm256_add_epi32(low, _mm256_and_si256(squares, lowHalf));
            high = _mm256_add_epi32(high, _mm256_srli_epi32(squares, 16));
        }
        sum += laneSum<qint32, qint64>(s);
        sumSq += (laneSum<quint32, quint64>(high) << 16) + laneSum<quint32, quint64>(low);
        // 16-bit counts (at most 256 each) as pairs in 32-bit lanes.
        count += qint64(laneSum<quint32, quint64>(_mm256_madd_epi16(n, ones)));
    }
}

// Values [begin, end) (whole steps of 16) from `bytes` to `out` as the
// larger of themselves and 0 (bytes swapped with Swap).
template <bool Swap>
__attribute__((target("avx2"), always_inline)) inline void storeCleared(const unsigned char* bytes, qint64 begin,
                                                                         qint64 end, std::uint16_t* out)
{
    for (qint64 i = begin; i < end; i += 16)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_max_epi16(wideValues<Swap>(bytes + 2 * i), _mm256_setzero_si256()));
}

// True when one of the 16-bit words [begin, end) (whole steps of 16) of
// `bytes` is E0 7F or 7F E0 (the first half of a pixel-data tag in either
// byte order; a swap keeps that so).
__attribute__((target("avx2"))) inline bool tagWordsIn(const unsigned char* bytes, qint64 begin, qint64 end)
{
    __m256i any = _mm256_setzero_si256();
    for (qint64 i = begin; i < end; i += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 2 * i));
        any = _mm256_or_si256(any, _mm256_or_si256(_mm256_cmpeq_epi16(v, _mm256_set1_epi16(qint16(0x7FE0))),
                                                   _mm256_cmpeq_epi16(v, _mm256_set1_epi16(qint16(0xE07F)))));
    }
    return !_mm256_testz_si256(any, any);
}

// True when every one of the first `count` values of `bytes` lies in
// 0 .. 4095: none of them is negative or a tag word.
__attribute__((target("avx2"))) inline bool twelveBitValues(const unsigned char* bytes, qint64 count)
{
    __m256i bits = _mm256_setzero_si256();
    const qint64 whole = count & ~qint64(15);
    for (qint64 i = 0; i < whole; i += 16)
        bits = _mm256_or_si256(bits, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 2 * i)));
    std::uint16_t tail = 0;
    for (qint64 k = whole; k < count; ++k) {
        std::uint16_t v;
        std::memcpy(&v, bytes + 2 * k, 2);
        tail |= v;
    }
    return _mm256_testz_si256(bits, _mm256_set1_epi16(qint16(0xF000))) && (tail & 0xF000u) == 0;
}

inline bool tagWordsByValue(const unsigned char* bytes, qint64 begin, qint64 end)
{
    for (qint64 k = begin; k < end; ++k) {
        std::uint16_t v;
        std::memcpy(&v, bytes + 2 * k, 2);
        if (v == 0x7FE0 || v == 0xE07F)
            return true;
    }
    return false;
}

// The signed run of accumulateRun, blocks of 2048 values at a time: a value
// counts when it is above t (t = T - 1 for "at least T"); a block that
// shiftedValueSums (t of 0 .. 16383) or else smallValueSums takes goes through
// it, any other through anyValueSums; the tail through accumulateRun. The
// sums are the same integers.
// With Clear, the values come from `in` (any alignment, bytes swapped with
// Swap) and go to `out` (which may be the same place) set to the larger of
// themselves and 0, each block while it is at hand; `seen` gathers the bits
// of the values (their sign bits tell whether there was a negative one).
// `tagWords`, when given, is set when a value read is tagWordsIn's (a block
// either of those takes holds none), looked at before it is changed. With
// Bits (and Clear), `valueBits` gets the bits of all values as read.
template <bool Strict, bool Clear = false, bool Swap = false, bool Bits = false>
__attribute__((target("avx2"))) void accumulateSignedWide(const void* in, qint64 length, int threshold, qint64& sum,
                                                          quint64& sumSq, qint64& count, std::uint16_t* out = nullptr,
                                                          std::uint16_t* seen = nullptr, bool* tagWords = nullptr,
                                                          std::uint16_t* valueBits = nullptr)
{
    const auto* bytes = static_cast<const unsigned char*>(in);
    const auto* run = static_cast<const std::uint16_t*>(in);
    const int t = Strict ? threshold : threshold - 1;
    if (t >= 32767 && !Clear)
        return;   // no signed 16-bit value is above it
    // Above 32766 nothing counts; the compare with 32767 keeps that.
    const __m256i above = _mm256_set1_epi16(qint16(std::min(t, 32767)));
    const bool shifted = t >= 0 && t <= 16383;
    __m256i bits = _mm256_setzero_si256();
    constexpr qint64 kBlock = 2048;
    const qint64 wholeEnd = length & ~qint64(31);
    const bool inPlace = bytes == reinterpret_cast<const unsigned char*>(out);
    for (qint64 i = 0; i < wholeEnd; i += kBlock) {
        const qint64 end = std::min(wholeEnd, i + kBlock);
        __m256i block = _mm256_setzero_si256();
        if (Clear && !inPlace) {
            // The values go out as they are counted (the source stays for a second
            // count); a block with negative ones is cleared while it is at hand.
            if (!(shifted ? shiftedValueSums<Swap, true, Bits>(bytes, i, end, t, sum, sumSq, count, out, &block)
                          : smallValueSums<Swap, true>(bytes, i, end, above, sum, sumSq, count, block, out))) {
                anyValueSums<Swap>(bytes, i, end, above, sum, sumSq, count, block);
                if (tagWords && !*tagWords)
                    *tagWords = tagWordsIn(bytes, i, end);
                storeCleared<Swap>(bytes, i, end, out);
            }
        } else {
            if (!(shifted ? shiftedValueSums<Swap, false, Bits>(bytes, i, end, t, sum, sumSq, count, nullptr, &block)
                          : smallValueSums<Swap>(bytes, i, end, above, sum, sumSq, count, block))) {
                anyValueSums<Swap>(bytes, i, end, above, sum, sumSq, count, block);
                if (tagWords && !*tagWords)
                    *tagWords = tagWordsIn(bytes, i, end);
            }
            // In place, a block of no negative values stays as it is.
            if (Clear && (Swap || (_mm256_movemask_epi8(block) & 0xAAAAAAAA) != 0))
                storeCleared<Swap>(bytes, i, end, out);
        }
        bits = _mm256_or_si256(bits, block);
    }
    if constexpr (Clear) {
        // The last values into place as they are, counted there, then cleared.
        if (tagWords && !*tagWords)
            *tagWords = tagWordsByValue(bytes, wholeEnd, length);
        std::uint16_t tail = 0;
        for (qint64 k = wholeEnd; k < length; ++k) {
            std::uint16_t v;
            std::memcpy(&v, bytes + 2 * k, 2);
            out[k] = Swap ? std::uint16_t((v >> 8) | (v << 8)) : v;
            tail |= out[k];
        }
        if constexpr (Bits) {
            alignas(32) std::uint16_t lanes[16];
            _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), bits);
            for (std::uint16_t b : lanes)
                tail |= b;
            *valueBits |= tail;
        }
        accumulateRun<true, Strict>(out + wholeEnd, length - wholeEnd, threshold, sum, sumSq, count);
        const bool negative =
            clearNegatives(out + wholeEnd, length - wholeEnd) || (_mm256_movemask_epi8(bits) & 0xAAAAAAAA) != 0;
        *seen |= negative ? 0x8000u : 0u;
    } else {
        accumulateRun<true, Strict>(run + wholeEnd, length - wholeEnd, threshold, sum, sumSq, count);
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
                                                                           bool& hadNegatives, bool* tagWords,
                                                                           std::uint16_t* valueBits)
{
    ImageStatistics s;
    const auto* bytes = static_cast<const unsigned char*>(in);
    const int firstRow = std::clamp(skipRows, 0, std::max(rows, 0));
    const qint64 before = qint64(firstRow) * std::max(columns, 0);
    if (valueBits) {
        // The rows before the counted ones, as they are (a swap moves the bits of all alike).
        std::uint16_t raw = 0;
        for (qint64 k = 0; k < before; ++k) {
            std::uint16_t v;
            std::memcpy(&v, bytes + 2 * k, 2);
            raw |= v;
        }
        *valueBits = swap ? std::uint16_t((raw >> 8) | (raw << 8)) : raw;
    }
    bool negative = false;
    const bool inPlace = bytes == reinterpret_cast<const unsigned char*>(out) && !swap;
    if (inPlace && twelveBitValues(bytes, before)) {
        // Nothing to clear and no tag word: the rows stay as they are.
        if (tagWords)
            *tagWords = false;
    } else if (inPlace) {
        if (tagWords)
            *tagWords =
                tagWordsIn(bytes, 0, before & ~qint64(15)) || tagWordsByValue(bytes, before & ~qint64(15), before);
        negative = clearNegativesWide(out, before);
    } else {
        if (tagWords)
            *tagWords =
                tagWordsIn(bytes, 0, before & ~qint64(15)) || tagWordsByValue(bytes, before & ~qint64(15), before);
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
        if (valueBits)
            swap ? accumulateSignedWide<false, true, true, true>(bytes + 2 * before, length, threshold, sum, sumSq,
                                                                 count, out + before, &seen, tagWords, valueBits)
                 : accumulateSignedWide<false, true, false, true>(bytes + 2 * before, length, threshold, sum, sumSq,
                                                                  count, out + before, &seen, tagWords, valueBits);
        else if (swap)
            accumulateSignedWide<false, true, true>(bytes + 2 * before, length, threshold, sum, sumSq, count,
                                                    out + before, &seen, tagWords);
        else
            accumulateSignedWide<false, true, false>(bytes + 2 * before, length, threshold, sum, sumSq, count,
                                                     out + before, &seen, tagWords);
    }
    hadNegatives = negative || seen != 0;
    finishStatistics(s, sum, sumSq, count);
    return s;
}

}  // namespace

ImageStatistics copyDicomPixelsWithStatistics(const void* src, bool swap, std::uint16_t* dst, int rows, int columns,
                                              int skipRows, quint16 threshold, bool& hadNegatives, bool* tagWords,
                                              std::uint16_t* valueBits)
{
    if (tagWords) {
        // The words are looked at before anything is changed.
        const qint64 count = qint64(std::max(rows, 0)) * std::max(columns, 0);
        if (!hasWideVectors())
            *tagWords = tagWordsByValue(static_cast<const unsigned char*>(src), 0, count);
        else if (src != dst)
            *tagWords = tagWordsIn(static_cast<const unsigned char*>(src), 0, count & ~qint64(15)) ||
                        tagWordsByValue(static_cast<const unsigned char*>(src), count & ~qint64(15), count);
        if (!hasWideVectors() || src != dst)
            tagWords = nullptr;
    }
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
        if (valueBits) {
            *valueBits = 0;
            for (qint64 k = 0; k < count; ++k)
                *valueBits |= dst[k];
        }
        const ImageStatistics s =
            computeImageStatistics(dst, rows, columns, statisticsRule(StatisticsLoader::Dicom), skipRows, threshold);
        hadNegatives = clearNegativePixels(dst, count);
        return s;
    }
    return dicomStatisticsClearingWide(src, swap, dst, rows, columns, skipRows, threshold, hadNegatives, tagWords,
                                       valueBits);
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
