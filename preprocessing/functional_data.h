#pragma once

// The whole data set of a functional or diffusion project in memory: one
// contiguous block of signed 16-bit samples in one of two layouts.
//   layout 3, volume-major: volume v is samples [v * voxels, (v + 1) * voxels)
//   layout 4, voxel-major:  voxel i's time course is [i * volumes, (i + 1) * volumes)
// A voxel index runs slice, row, column: i = s * R * C + r * C + c.
//
//   FunctionalDataSet data;
//   if (!allocateFunctionalDataSet(data, 3, V, S * R * C, why)) report(why);
//   data.volume(2)[i] = 7;
//   if (!rearrangeFunctionalDataSet(data, 4, why)) report(why);   // now data.timeCourse(i)[2] == 7

#include <QString>

#include <cstdint>
#include <vector>

inline constexpr int kLayoutNone = 0;
inline constexpr int kLayoutVolumeMajor = 3;
inline constexpr int kLayoutVoxelMajor = 4;

struct FunctionalDataSet {
    int layout = kLayoutNone;   // 0 nothing held, 3 volume-major, 4 voxel-major
    int volumes = 0;            // V
    qint64 voxels = 0;          // S * R * C
    std::vector<std::int16_t> samples;   // volumes * voxels, in the order of layout

    bool isEmpty() const { return layout == kLayoutNone || samples.empty(); }
    // Layout 3 only: the S * R * C samples of one volume.
    std::int16_t* volume(int v) { return samples.data() + qint64(v) * voxels; }
    const std::int16_t* volume(int v) const { return samples.data() + qint64(v) * voxels; }
    // Layout 4 only: the V samples of one voxel.
    std::int16_t* timeCourse(qint64 i) { return samples.data() + i * volumes; }
    const std::int16_t* timeCourse(qint64 i) const { return samples.data() + i * volumes; }
    // Either layout.
    qint64 indexOf(int v, qint64 i) const { return layout == kLayoutVoxelMajor ? i * volumes + v : qint64(v) * voxels + i; }
    std::int16_t sample(int v, qint64 i) const { return samples[size_t(indexOf(v, i))]; }
    void setSample(int v, qint64 i, std::int16_t value) { samples[size_t(indexOf(v, i))] = value; }
    // Releases the samples; layout 0.
    void clear();
};

// Sizes `data` for volumes x voxels in `layout` (4 voxel-major, any other
// value volume-major, recorded as 3). The samples are zero. False (data
// unchanged) when a count is not positive or the memory cannot be had.
[[nodiscard]] bool allocateFunctionalDataSet(FunctionalDataSet& data, int layout, int volumes, qint64 voxels,
                                             QString& why);

// Rearranges the samples to `layout` (3 or 4) in memory. Nothing is copied
// when the layout is already held. False (data unchanged) for an empty set,
// another target or a failed allocation.
[[nodiscard]] bool rearrangeFunctionalDataSet(FunctionalDataSet& data, int layout, QString& why);

// Copies `volumes` x `voxels` samples from one layout into the other: toLayout 4
// reads volume-major `in` and writes voxel-major `out`, toLayout 3 the reverse.
void transposeSamples(const std::int16_t* in, std::int16_t* out, int volumes, qint64 voxels, int toLayout);

// out[c * outStride + r] = in[r * inStride + c] for r < rows, c < columns:
// tiles of 8 x 8 samples moved at once.
void transposeSampleBlock(const std::int16_t* in, qint64 inStride, std::int16_t* out, qint64 outStride, qint64 rows,
                          qint64 columns);

// The mean of every voxel over all volumes, rounded half up (floor(mean + 0.5)),
// as S * R * C samples in voxel order. Same result from either layout.
[[nodiscard]] bool averageFunctionalDataSet(const FunctionalDataSet& data, std::vector<std::int16_t>& mean,
                                            QString& why);
