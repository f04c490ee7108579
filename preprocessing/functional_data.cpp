/*
 * Allocates, rearranges and averages a block of 16-bit samples held in volume-major or voxel-major
 * order. Rearranging goes through transposeSamples, which cuts the voxels into blocks and leaves
 * each block to transposeSampleBlock. The functions that can fail build their result in a fresh
 * vector and swap it in at the end, so an error leaves the caller's data unchanged.
 */
#include "preprocessing/functional_data.h"

#include <cmath>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void FunctionalDataSet::clear()
{
    layout = kLayoutNone;
    volumes = 0;
    voxels = 0;
    // Swapping with a temporary gives the memory back; samples.clear() would keep the capacity.
    std::vector<std::int16_t>().swap(samples);
}

bool allocateFunctionalDataSet(FunctionalDataSet& data, int layout, int volumes, qint64 voxels, QString& why)
{
    if (volumes <= 0 || voxels <= 0) {
        why = QStringLiteral("the data set has no volumes or no voxels");
        return false;
    }
    // Dividing the limit avoids forming voxels * volumes before it is known to fit. With 200
    // volumes, up to 5497558138 voxels pass.
    if (voxels > (qint64(1) << 40) / volumes) {
        why = QStringLiteral("the data set is too large");
        return false;
    }
    try {
        // The old samples stay allocated until fresh goes out of scope, so for a moment both
        // blocks are in memory.
        std::vector<std::int16_t> fresh(size_t(voxels * volumes), 0);
        data.samples.swap(fresh);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory for creating slice time courses!");
        return false;
    }
    data.layout = layout == kLayoutVoxelMajor ? kLayoutVoxelMajor : kLayoutVolumeMajor;
    data.volumes = volumes;
    data.voxels = voxels;
    return true;
}

bool rearrangeFunctionalDataSet(FunctionalDataSet& data, int layout, QString& why)
{
    if (layout != kLayoutVolumeMajor && layout != kLayoutVoxelMajor) {
        why = QStringLiteral("ERROR: Unknown data layout %1.").arg(layout);
        return false;
    }
    if (data.isEmpty()) {
        why = QStringLiteral("no data set in memory");
        return false;
    }
    if (data.layout == layout)
        return true;
    // The transposition is not done in place: it needs a second buffer as large as the data set.
    std::vector<std::int16_t> out;
    try {
        out.resize(data.samples.size());
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory for creating slice time courses!");
        return false;
    }
    transposeSamples(data.samples.data(), out.data(), data.volumes, data.voxels, layout);
    data.samples.swap(out);
    data.layout = layout;
    return true;
}

void transposeSamples(const std::int16_t* in, std::int16_t* out, int volumes, qint64 voxels, int toLayout)
{
    const qint64 V = volumes;
    const qint64 N = voxels;
    std::int16_t* o = out;
    // Blocks of voxels whose time courses fit in the second-level cache; the
    // volume-major side is then read or written in contiguous runs (large
    // power-of-two strides there would defeat a square tiling).
    constexpr qint64 kBlock = 512;
    // 1200 voxels are handled as blocks of 512, 512 and 176. Toward voxel-major a block's rows are
    // volumes and its columns voxels; in the other direction the roles and the strides are
    // exchanged.
    for (qint64 i0 = 0; i0 < N; i0 += kBlock) {
        const qint64 n = std::min(kBlock, N - i0);
        if (toLayout == kLayoutVoxelMajor)
            transposeSampleBlock(in + i0, N, o + i0 * V, V, V, n);
        else
            transposeSampleBlock(in + i0 * V, V, o + i0, N, n, V);
    }
}

void transposeSampleBlock(const std::int16_t* in, qint64 inStride, std::int16_t* out, qint64 outStride, qint64 rows,
                          qint64 columns)
{
    qint64 r0 = 0;
#if defined(__SSE2__)
    // Full tiles of 8 x 8 are done here. With 20 rows, 16 are covered and the last 4 fall to the
    // plain loop at the end. The loads and stores are the unaligned kind, so pointers and strides
    // need no alignment.
    for (; r0 + 8 <= rows; r0 += 8) {
        qint64 c0 = 0;
        for (; c0 + 8 <= columns; c0 += 8) {
            const std::int16_t* from = in + r0 * inStride + c0;
            __m128i a[8];
            for (int k = 0; k < 8; ++k)
                a[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k * inStride));
            // Pairs, then quadruples, then octets of rows interleaved.
            __m128i b[8], c[8];
            for (int k = 0; k < 4; ++k) {
                b[2 * k] = _mm_unpacklo_epi16(a[2 * k], a[2 * k + 1]);
                b[2 * k + 1] = _mm_unpackhi_epi16(a[2 * k], a[2 * k + 1]);
            }
            for (int k = 0; k < 2; ++k) {
                c[4 * k] = _mm_unpacklo_epi32(b[4 * k], b[4 * k + 2]);
                c[4 * k + 1] = _mm_unpackhi_epi32(b[4 * k], b[4 * k + 2]);
                c[4 * k + 2] = _mm_unpacklo_epi32(b[4 * k + 1], b[4 * k + 3]);
                c[4 * k + 3] = _mm_unpackhi_epi32(b[4 * k + 1], b[4 * k + 3]);
            }
            std::int16_t* to = out + c0 * outStride + r0;
            // c[k] holds columns 2k and 2k + 1 of the upper four rows, c[k + 4] the same columns
            // of the lower four. Joining their low halves gives column 2k in full, the high halves
            // column 2k + 1.
            for (int k = 0; k < 4; ++k) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + (2 * k) * outStride),
                                 _mm_unpacklo_epi64(c[k], c[k + 4]));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + (2 * k + 1) * outStride),
                                 _mm_unpackhi_epi64(c[k], c[k + 4]));
            }
        }
        // Columns beyond the last full tile, for these eight rows.
        for (; c0 < columns; ++c0)
            for (qint64 r = r0; r < r0 + 8; ++r)
                out[c0 * outStride + r] = in[r * inStride + c0];
    }
#endif
    // r0 continues where the tiles stopped, or starts at 0 without SSE2, where this loop does all
    // the work.
    for (; r0 < rows; ++r0)
        for (qint64 c = 0; c < columns; ++c)
            out[c * outStride + r0] = in[r0 * inStride + c];
}

bool averageFunctionalDataSet(const FunctionalDataSet& data, std::vector<std::int16_t>& mean, QString& why)
{
    if (data.isEmpty()) {
        why = QStringLiteral("no data set in memory");
        return false;
    }
    std::vector<float> sums;
    std::vector<std::int16_t> out;
    try {
        out.assign(size_t(data.voxels), 0);
        // Running sums are needed just for volume-major data; a voxel-major time course is
        // contiguous and is summed in one go.
        if (data.layout != kLayoutVoxelMajor)
            sums.assign(size_t(data.voxels), 0.0f);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("FATAL ERROR: Can not get enough memory to continue !");
        return false;
    }
    const float V = float(data.volumes);
    if (data.layout == kLayoutVoxelMajor) {
        for (qint64 i = 0; i < data.voxels; ++i) {
            const std::int16_t* tc = data.timeCourse(i);
            float sum = 0.0f;
            for (int v = 0; v < data.volumes; ++v)
                sum += float(tc[v]);
            // Adding 0.5 before cutting the fraction rounds: a mean of 2.5 gives 3, and 2.4 gives
            // 2.
            out[size_t(i)] = std::int16_t(std::trunc(sum / V + 0.5f));
        }
    } else {
        // Volume by volume in voxel order, so the sums match the voxel-major path.
        for (int v = 0; v < data.volumes; ++v) {
            const std::int16_t* vol = data.volume(v);
            for (qint64 i = 0; i < data.voxels; ++i)
                sums[size_t(i)] += float(vol[i]);
        }
        for (qint64 i = 0; i < data.voxels; ++i)
            out[size_t(i)] = std::int16_t(std::trunc(sums[size_t(i)] / V + 0.5f));
    }
    mean.swap(out);
    return true;
}
