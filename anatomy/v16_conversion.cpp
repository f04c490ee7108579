/*
 * Turns 16-bit volumes into 8-bit ones and supplies the statistics that this needs. Statistics and
 * parameters go through prepareMapping, which yields a window of a lower end and a width;
 * RangeMapper then maps runs of values through it, by vector instructions, a table or one by one.
 * The mapping functions differ in where the output goes and how the work is split among threads.
 * They clamp the caller's parameters in place. Inversion, display range and the saving and
 * restoring of three planes work on their own.
 */
#include "anatomy/v16_conversion.h"

#include "anatomy/central_value_counts.h"
#include "document/v16_file.h"

#include "foundation/counted_order.h"
#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CXZN_V16_WIDE_MAPPING 1
#endif

// Sets only min, max and centre, the centre being the median; mean and deviation keep their
// defaults. The counts have to come from the central box of the same dimensions, since the rank
// looked up is derived from that box. An empty box gives default statistics.
V16Statistics centralV16StatisticsOfCounts(const std::vector<std::uint64_t>& counts, int dimX, int dimY, int dimZ)
{
    V16Statistics st;
    const V16CentralBox box = centralV16Box(dimX, dimY, dimZ);
    if (box.count() == 0)
        return st;
    // Minimum, maximum and the value of rank n / 2 without sorting.
    const CountedOrder order = *countedOrder(counts, box.medianIndex());   // the box holds a value
    st.min = order.min;
    st.max = order.max;
    st.centre = order.atIndex;
    return st;
}

V16Statistics centralV16Statistics(const std::uint16_t* v16, int dimX, int dimY, int dimZ, int threads)
{
    // Boxes below this many voxels are counted on the caller: the workers' tables cost more.
    constexpr qint64 kPooledFrom = qint64(1) << 18;
    const V16CentralBox box = centralV16Box(dimX, dimY, dimZ);
    if (box.count() == 0)
        return V16Statistics();
    // One counting pass over the central box.
    return centralV16StatisticsOfCounts(
        countCentralValuesOnWorkers(v16, dimX, dimY, dimZ, box.count() >= kPooledFrom ? threads : 1), dimX, dimY,
        dimZ);
}

// Minimum and maximum cover all values, the rest only those at or above blackThreshold, and here
// the centre is the rounded mean, not a median. Values 0, 10 and 14 with threshold 5 give min 0,
// max 14, mean 12, deviation 2 and centre 12. If no value reaches the threshold, only min and max
// are set.
V16Statistics wholeV16Statistics(const std::uint16_t* v16, std::size_t count, int blackThreshold)
{
    V16Statistics st;
    if (count == 0)
        return st;
    const auto [lo, hi] = std::minmax_element(v16, v16 + count);
    st.min = *lo;
    st.max = *hi;
    double sum = 0.0, squares = 0.0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (v16[i] >= blackThreshold) {
            const double v = v16[i];
            sum += v;
            squares += v * v;
            ++n;
        }
    if (n == 0)
        return st;
    const double mean = sum / double(n);
    st.mean = float(mean);
    // Rounding can make the difference slightly negative when the values are nearly equal; the
    // square root would then give NaN.
    st.stdDev = float(std::sqrt(std::max(0.0, squares / double(n) - mean * mean)));
    st.centre = int(std::floor(mean + 0.5));
    return st;
}

namespace {

// One value: 215 (v - low) / w, clamped to 0..215, truncated, plus 10.
inline unsigned char mapValue(std::uint16_t v, float low, float w)
{
    // With low = 100 and w = 200, the value 150 gives 215 * 50 / 200 = 53.75 and becomes 63.
    // Values up to 100 become 10, values from 300 on become 225.
    const float t = std::clamp(215.0f * (float(v) - low) / w, 0.0f, 215.0f);
    return static_cast<unsigned char>(int(t) + 10);
}

#ifdef CXZN_V16_WIDE_MAPPING
// Eight values at a time, the same single-precision steps in the same order
// (subtract, multiply, divide, clamp, truncate), so each value maps as alone.
__attribute__((target("avx2"))) inline __m256i mapEight(__m256i v, __m256 low, __m256 w)
{
    const __m256 k215 = _mm256_set1_ps(215.0f);
    __m256 t = _mm256_div_ps(_mm256_mul_ps(k215, _mm256_sub_ps(_mm256_cvtepi32_ps(v), low)), w);
    t = _mm256_min_ps(_mm256_max_ps(t, _mm256_setzero_ps()), k215);
    return _mm256_add_epi32(_mm256_cvttps_epi32(t), _mm256_set1_epi32(10));
}

// May only run after hasWideMapping has returned true, since a processor without AVX2 cannot
// execute it.
__attribute__((target("avx2"))) void mapRangeWide(const std::uint16_t* in, unsigned char* out, std::size_t count,
                                                  float low, float w)
{
    const __m256 vlow = _mm256_set1_ps(low);
    const __m256 vw = _mm256_set1_ps(w);
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i a = mapEight(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(v)), vlow, vw);
        const __m256i b = mapEight(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(v, 1)), vlow, vw);
        // 32 -> 16 -> 8 bits; the packs work per 128-bit lane, the permute puts the lanes back in order.
        const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
        // This pack works on a single 128-bit lane pair in order, so it needs no permute after it.
        const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
    }
    // The last 0 to 15 values go one by one; mapValue gives the same bytes as the vector steps.
    for (; i < count; ++i)
        out[i] = mapValue(in[i], low, w);
}

// Sixteen values at a time where the processor has 512-bit vectors: the same
// steps, one instruction for each of them, in the same order.
__attribute__((target("avx512f"))) void mapRange512(const std::uint16_t* in, unsigned char* out, std::size_t count,
                                                   float low, float w)
{
    const __m512 vlow = _mm512_set1_ps(low);
    const __m512 vw = _mm512_set1_ps(w);
    const __m512 k215 = _mm512_set1_ps(215.0f);
    // Every lane (the zero-masked forms, which leave nothing undefined).
    const __mmask16 all = 0xFFFF;
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i v = _mm512_maskz_cvtepu16_epi32(all, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)));
        __m512 t = _mm512_div_ps(_mm512_mul_ps(k215, _mm512_sub_ps(_mm512_maskz_cvtepi32_ps(all, v), vlow)), vw);
        t = _mm512_maskz_min_ps(all, _mm512_maskz_max_ps(all, t, _mm512_setzero_ps()), k215);
        const __m512i mapped = _mm512_add_epi32(_mm512_maskz_cvttps_epi32(all, t), _mm512_set1_epi32(10));
        // 10 .. 225: each fits its byte.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm512_maskz_cvtepi32_epi8(all, mapped));
    }
    for (; i < count; ++i)
        out[i] = mapValue(in[i], low, w);
}

// The processor is asked once, on the first call, and the answer is kept for later runs.
bool hasWideMapping()
{
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
}

bool hasWidestMapping()
{
    static const bool widest = __builtin_cpu_supports("avx512f");
    return widest;
}
#endif

// The mapping's window from the statistics; clamps the parameters.
struct PreparedMapping {
    bool lowByte = false;
    // The 16-bit value that maps to 10; it can be negative or lie above the data.
    float low = 0.0f;
    // Width of the window, used as a divisor; prepareMapping keeps it at 1 or more.
    float w = 1.0f;
};

// st is a copy, so the changed maximum stays in here, while p is a reference and returns the
// clamped values to the caller.
PreparedMapping prepareMapping(V16Statistics st, V16MappingParams& p)
{
    p.contrast = std::clamp(p.contrast, 0, 100);
    p.brightness = std::clamp(p.brightness, 0, 100);
    PreparedMapping m;
    m.lowByte = p.lowByte;
    // The window keeps its defaults, because RangeMapper does not read it in low-byte mode.
    if (p.lowByte)
        return m;
    // Gives the maximum the same ratio to the centre as in the reference: a reference maximum of
    // 600 and median of 200 with a centre of 150 make it 450. The cap keeps it within 32767.
    if (!p.keepMaximum && p.referenceMedian > 0)
        st.max = int(std::min(32767.0f, float(p.referenceMax) / float(p.referenceMedian) * float(st.centre)));
    const float range = float(st.max - st.min);
    // Contrast 50 gives f = 0.5, half the range; contrast 100 gives 0 and so the minimum width of
    // 1. Below 50 the factor grows faster than linearly: contrast 0 gives 1 * (5 * 0.5 + 1) = 3.5.
    float f = 1.0f - float(p.contrast) / 100.0f;
    if (f > 0.5f)
        f = f * (5.0f * std::fabs(f - 0.5f) + 1.0f);
    m.w = f * range > 1.0f ? f * range : 1.0f;
    // Brightness 50 puts the centre in the middle of the window; 0 moves the window up by the
    // whole range, which darkens, and 100 moves it down by as much. Centre 400, range 1000 and
    // both parameters at 50 give w = 500 and low = 150, so that 400 maps to 107 + 10 = 117.
    m.low = float(st.centre) + range * (1.0f - float(p.brightness) / 50.0f) - m.w / 2.0f;
    return m;
}

// Maps in[0 .. count) to out. Without the wide vector unit a table of every
// 16-bit value (filled on first use) serves long runs.
class RangeMapper
{
public:
    explicit RangeMapper(const PreparedMapping& m) : m_m(m) {}

    // Picks the way by run length and processor. Runs under 16 values skip the vector code, whose
    // loops would not handle even one full group.
    void map(const std::uint16_t* in, unsigned char* out, std::size_t count)
    {
        if (m_m.lowByte) {
            for (std::size_t i = 0; i < count; ++i)
                out[i] = static_cast<unsigned char>(in[i] & 0xFF);
            return;
        }
#ifdef CXZN_V16_WIDE_MAPPING
        if (count >= 16 && hasWidestMapping()) {
            mapRange512(in, out, count, m_m.low, m_m.w);
            return;
        }
        if (count >= 16 && hasWideMapping()) {
            mapRangeWide(in, out, count, m_m.low, m_m.w);
            return;
        }
#endif
        // Filling the table costs 65536 mappings, so a run has to be at least four times that long
        // to start it; a table already there serves shorter runs too.
        if (count < 4 * 65536 && m_table.empty()) {
            for (std::size_t i = 0; i < count; ++i)
                out[i] = mapValue(in[i], m_m.low, m_m.w);
            return;
        }
        fillTable();
        // Pointers in locals: a store through unsigned char may alias
        // anything, so values read through members would be read again after
        // each store.
        const unsigned char* const t = m_table.data();
        for (std::size_t i = 0; i < count; ++i)
            out[i] = t[in[i]];
    }
    // Fills the table before workers share the mapper.
    void prepareForLongRuns()
    {
#ifdef CXZN_V16_WIDE_MAPPING
        // With the vector unit the long runs return before fillTable and the short ones map
        // directly, so map changes no member and workers can share the mapper without a table.
        if (hasWideMapping())
            return;
#endif
        if (!m_m.lowByte)
            fillTable();
    }

private:
    // Does no locking, so while threads share the mapper the table has to be filled beforehand;
    // then this returns at once.
    void fillTable()
    {
        if (!m_table.empty())
            return;
        m_table.resize(65536);
        for (std::size_t v = 0; v < m_table.size(); ++v)
            m_table[v] = mapValue(std::uint16_t(v), m_m.low, m_m.w);
    }

    PreparedMapping m_m;
    std::vector<unsigned char> m_table;
};

}  // namespace

// Writes count bytes into memory the caller provides. The statistics come by value, so repeated
// calls start from the same maximum.
void mapV16To8Bit(const std::uint16_t* v16, unsigned char* vmr, std::size_t count, V16Statistics st,
                  V16MappingParams& p, int threads)
{
    RangeMapper mapper(prepareMapping(st, p));
    // Large volumes in pieces on the worker threads; each value maps alone.
    constexpr std::size_t kPiece = std::size_t(1) << 18;
    // Rounds up: 600000 values make 3 pieces, the last of 75712. Workers are used from 8 pieces
    // on, that is for more than 1835008 values.
    const std::size_t pieces = (count + kPiece - 1) / kPiece;
    if (threads > 1 && pieces >= 8) {
        mapper.prepareForLongRuns();
        forEachIndexOnWorkers(threads, int(pieces), [&](int k) {
            const std::size_t first = std::size_t(k) * kPiece;
            mapper.map(v16 + first, vmr + first, std::min(count, first + kPiece) - first);
        });
        return;
    }
    mapper.map(v16, vmr, count);
}

void appendV16To8Bit(const std::uint16_t* v16, std::size_t count, V16Statistics st, V16MappingParams& p,
                     std::vector<unsigned char>& vmr)
{
    RangeMapper mapper(prepareMapping(st, p));
    // Each piece below is too short for map to build the table by itself, so without this call a
    // processor without the vector unit would compute every value singly.
    mapper.prepareForLongRuns();
    // Pieces small enough to stay in the first-level cache.
    constexpr std::size_t kPiece = 16384;
    unsigned char piece[kPiece];
    for (std::size_t first = 0; first < count; first += kPiece) {
        const std::size_t n = std::min(kPiece, count - first);
        mapper.map(v16 + first, piece, n);
        // Adds behind what vmr already holds; existing contents are kept, unlike in
        // mapV16To8BitGrowing.
        vmr.insert(vmr.end(), piece, piece + n);
    }
}

// Replaces the contents of vmr and lets the threads enlarge it piece by piece while they map, so
// that the new memory is first written by the workers.
void mapV16To8BitGrowing(const std::uint16_t* v16, std::size_t count, V16Statistics st, V16MappingParams& p,
                         std::vector<unsigned char>& vmr, int threads)
{
    RangeMapper mapper(prepareMapping(st, p));
    mapper.prepareForLongRuns();
    vmr.clear();
    vmr.reserve(count);   // no move once the workers write
    // Pieces of 128 KB of 16-bit values, taken in order: the one a thread
    // takes is mostly the one it grows the volume by.
    constexpr std::size_t kPiece = std::size_t(1) << 16;
    const std::size_t pieces = (count + kPiece - 1) / kPiece;
    std::mutex growth;
    // Taken while the volume is still empty; it stays valid because resizing within the reserved
    // room does not move the data.
    unsigned char* const out = vmr.data();
    const auto mapPiece = [&](std::size_t k) {
        const std::size_t first = k * kPiece, end = std::min(count, first + kPiece);
        {
            // Within the room reserved: the volume stays where it is.
            const std::lock_guard<std::mutex> lock(growth);
            // A later piece may already have enlarged the volume, and resizing to a smaller end
            // would cut that piece off. Growth fills only bytes beyond the old size, so it does
            // not touch pieces being written.
            if (vmr.size() < end)
                vmr.resize(end);
        }
        mapper.map(v16 + first, out + first, end - first);
    };
    // The worker function counts in int; more pieces than that, a single piece or a single thread
    // are handled on the caller.
    if (threads > 1 && pieces >= 2 && pieces <= std::size_t(std::numeric_limits<int>::max()))
        forEachIndexOnWorkers(threads, int(pieces), [&](int k) { mapPiece(std::size_t(k)); });
    else
        for (std::size_t k = 0; k < pieces; ++k)
            mapPiece(k);
}

// Maps just the three planes through (x, y, z) and leaves the other voxels of vmr alone; a
// coordinate out of range skips its plane. x runs fastest in memory, then y, then z, so the z
// plane is one run, the y plane one row per slice and the x plane single voxels. Voxels on two
// planes are mapped twice with the same result, as the input does not change.
void mapV16PlanesTo8Bit(const std::uint16_t* v16, unsigned char* vmr, int dimX, int dimY, int dimZ, int x, int y,
                        int z, V16Statistics st, V16MappingParams& p)
{
    if (dimX <= 0 || dimY <= 0 || dimZ <= 0)
        return;
    const std::size_t planeSize = std::size_t(dimX) * std::size_t(dimY);
    if (z >= 0 && z < dimZ)
        mapV16To8Bit(v16 + std::size_t(z) * planeSize, vmr + std::size_t(z) * planeSize, planeSize, st, p);
    for (int k = 0; k < dimZ; ++k) {
        const std::size_t slice = std::size_t(k) * planeSize;
        if (y >= 0 && y < dimY) {
            const std::size_t row = slice + std::size_t(y) * std::size_t(dimX);
            mapV16To8Bit(v16 + row, vmr + row, std::size_t(dimX), st, p);
        }
        if (x >= 0 && x < dimX)
            for (int j = 0; j < dimY; ++j) {
                // In a volume of 4 x 3 x 2, voxel (1, 2, 1) lies at 12 + 2 * 4 + 1 = 21.
                const std::size_t at = slice + std::size_t(j) * std::size_t(dimX) + std::size_t(x);
                mapV16To8Bit(v16 + at, vmr + at, 1, st, p);
            }
    }
}

// Mirrors the values in place: 5, 20 and 12 become 15, 0 and 8. As m is the largest value, the
// difference cannot fall below 0. A second call does not restore the data unless the minimum was
// 0.
void invertV16(std::uint16_t* v16, std::size_t count)
{
    if (count == 0)
        return;
    const std::uint16_t m = *std::max_element(v16, v16 + count);
    for (std::size_t i = 0; i < count; ++i)
        v16[i] = std::uint16_t(m - v16[i]);
}

// Mean and spread are truncated separately: mean 100.7, deviation 20.5 and scale 2 give 59 and
// 141. Nothing is clamped, so low can be negative.
void v16DisplayRange(const V16Statistics& st, float scale, int& low, int& high)
{
    low = int(st.mean) - int(scale * st.stdDev);
    high = int(st.mean) + int(scale * st.stdDev);
}

// Copies the three planes through (x, y, z) so that restorePlanes can put them back. A coordinate
// out of range leaves its plane empty, which restorePlanes takes as nothing to restore.
SavedPlanes savePlanes(const unsigned char* vmr, int dimX, int dimY, int dimZ, int x, int y, int z)
{
    SavedPlanes p{x, y, z, {}, {}, {}};
    const auto at = [&](int i, int j, int k) { return vmr[(std::size_t(k) * dimY + j) * dimX + i]; };
    if (z >= 0 && z < dimZ) {
        p.tra.resize(std::size_t(dimX) * dimY);
        std::copy_n(vmr + std::size_t(z) * dimX * dimY, p.tra.size(), p.tra.begin());
    }
    if (x >= 0 && x < dimX) {
        p.sag.resize(std::size_t(dimY) * dimZ);
        // Stored with z running fastest, unlike the volume; restorePlanes has to read it in the
        // same order.
        for (int j = 0; j < dimY; ++j)
            for (int k = 0; k < dimZ; ++k)
                p.sag[std::size_t(j) * dimZ + k] = at(x, j, k);
    }
    if (y >= 0 && y < dimY) {
        p.cor.resize(std::size_t(dimX) * dimZ);
        for (int i = 0; i < dimX; ++i)
            for (int k = 0; k < dimZ; ++k)
                p.cor[std::size_t(i) * dimZ + k] = at(i, y, k);
    }
    return p;
}

// Puts back each plane whose size and position fit the given dimensions and skips the others
// without a message. The planes share voxels where they cross, but as savePlanes read them from
// one state, the order of writing does not matter.
void restorePlanes(unsigned char* vmr, int dimX, int dimY, int dimZ, const SavedPlanes& p)
{
    const auto at = [&](int i, int j, int k) -> unsigned char& { return vmr[(std::size_t(k) * dimY + j) * dimX + i]; };
    if (!p.tra.empty() && p.z >= 0 && p.z < dimZ && p.tra.size() == std::size_t(dimX) * dimY)
        std::copy(p.tra.begin(), p.tra.end(), vmr + std::size_t(p.z) * dimX * dimY);
    if (!p.sag.empty() && p.x >= 0 && p.x < dimX && p.sag.size() == std::size_t(dimY) * dimZ)
        for (int j = 0; j < dimY; ++j)
            for (int k = 0; k < dimZ; ++k)
                at(p.x, j, k) = p.sag[std::size_t(j) * dimZ + k];
    if (!p.cor.empty() && p.y >= 0 && p.y < dimY && p.cor.size() == std::size_t(dimX) * dimZ)
        for (int i = 0; i < dimX; ++i)
            for (int k = 0; k < dimZ; ++k)
                at(i, p.y, k) = p.cor[std::size_t(i) * dimZ + k];
}
