#pragma once

// Slice data files of functional ("stc") and diffusion ("dwi") projects in the
// four storage formats. Samples are signed 16-bit little-endian everywhere.
//   1  one file per slice, B<n>.ext (n from 1): int16 R, int16 C, then the V images of slice n
//   2  one file B.ext, slice-major: for each slice its V images
//   3  one file B.ext, volume-major: for each volume its S images
//   4  one file B.ext, voxel-major: for each voxel (slice, row, column order) its V samples
// B is the project folder joined with the prefix. Readers check every file's
// size against the header counts before they copy anything; writers replace
// files through a temporary name in the same folder.
//
//   StcLocation at{projectDir, Prefix, DataFileExtension, DataStorageFormat};
//   StcGeometry g{ResolutionY, ResolutionX, NrOfSlices, NrOfVolumes};
//   FunctionalDataSet data;
//   if (!readStcDataSet(at, g, data, why)) report(why);

#include "preprocessing/functional_data.h"

#include <QString>
#include <QStringList>

class QIODevice;
class WorkerPool;

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct StcGeometry {
    int rows = 0;      // R, ResolutionY
    int columns = 0;   // C, ResolutionX
    int slices = 0;    // S, NrOfSlices
    int volumes = 0;   // V, NrOfVolumes

    qint64 imageSamples() const { return qint64(rows) * columns; }
    qint64 volumeSamples() const { return imageSamples() * slices; }
    qint64 totalSamples() const { return volumeSamples() * volumes; }
};

struct StcLocation {
    QString folder;      // project folder (with or without the trailing "/")
    QString prefix;      // Prefix
    QString extension;   // "stc" or "dwi"
    int format = 1;      // DataStorageFormat, 1 to 4
};

// Largest data set the readers accept, in samples (4 GiB of data).
inline constexpr qint64 kMaxStcSamples = qint64(1) << 31;

// Counts positive and the data set within kMaxStcSamples.
[[nodiscard]] bool checkStcGeometry(const StcGeometry& geometry, QString& why);
// A prefix names files inside the project folder only: refused when empty
// (for writing), holding "/" or "\\", or "..".
[[nodiscard]] bool checkStcPrefix(const QString& prefix, QString& why);

// B.ext (formats 2 to 4).
QString stcDataFileName(const StcLocation& at);
// B<slice + 1>.ext (format 1; slice from 0).
QString stcSliceFileName(const StcLocation& at, int slice);
// Every file the data set occupies in at.format.
QStringList stcFileNames(const StcLocation& at, int slices);
// The slice-data files a step may write under a prefix (in any storage
// format) that do not exist yet. removeWritten() deletes those written since,
// for a step or run that stops before the project that refers to them is
// written: files that were there before are never touched.
class NewStcFiles
{
public:
    NewStcFiles() = default;
    NewStcFiles(const QString& folder, const QString& prefix, const QString& extension, int slices);
    void removeWritten() const;
    const QStringList& names() const { return m_files; }

private:
    QStringList m_files;
};

// Expected size in bytes of one file of the format (a slice file for format 1).
qint64 stcFileSize(int format, const StcGeometry& geometry);

// True when every data file is a regular file holding what the geometry
// promises; callers check this before they size a buffer from the header.
[[nodiscard]] bool checkStcDataFiles(const StcLocation& at, const StcGeometry& geometry, QString& why);
// The V images of one slice (from 0), volume after volume: V * R * C samples.
[[nodiscard]] bool readStcSliceTimeCourse(const StcLocation& at, const StcGeometry& geometry, int slice,
                                          std::vector<std::int16_t>& images, QString& why);
// One volume (from 0): S * R * C samples in voxel order into `volume`, which
// the caller sizes.
[[nodiscard]] bool readStcVolume(const StcLocation& at, const StcGeometry& geometry, int volume,
                                 std::int16_t* out, QString& why);
// One sample: slice and volume from 0, pixel (x, y) of the image. Reads only
// that sample after checking the file holds what the header promises.
[[nodiscard]] bool readStcSample(const StcLocation& at, const StcGeometry& geometry, int slice, int volume, int x,
                                 int y, std::int16_t& value, QString& why);
// The whole data set: layout 4 for format 4, layout 3 otherwise. For format 1
// a slice file missing under at.extension is taken with the other one
// ("dwi" for "stc" and the reverse). `out` is replaced only on success.
[[nodiscard]] bool readStcDataSet(const StcLocation& at, const StcGeometry& geometry, FunctionalDataSet& out,
                                  QString& why);

// The same in a chosen layout (3 or 4); formats 3 and 4 are rearranged straight
// from the file.
[[nodiscard]] bool readStcDataSetAs(const StcLocation& at, const StcGeometry& geometry, int layout,
                                    FunctionalDataSet& out, QString& why);

// The data set of format 1 (slice files, taken under the other extension as
// readStcDataSet does) or 4 (voxel-major) as volumes: volume v at
// out + v * S * R * C. The worker threads of `pool` (may be null) share the
// slices or blocks of voxels; every file is checked against the header as the
// readers do before `out` is allocated (throws std::bad_alloc when it can not be).
[[nodiscard]] bool readStcVolumesInto(const StcLocation& at, const StcGeometry& geometry,
                                      std::unique_ptr<std::int16_t[]>& out, WorkerPool* pool, QString& why);

// The volumes of a format-2 or format-3 data file, mapped once and checked
// against the header as the readers do; several threads may copy volumes out
// at the same time.
class StcVolumeFile
{
public:
    StcVolumeFile();
    ~StcVolumeFile();
    StcVolumeFile(const StcVolumeFile&) = delete;
    StcVolumeFile& operator=(const StcVolumeFile&) = delete;

    [[nodiscard]] bool open(const StcLocation& at, const StcGeometry& geometry, QString& why);
    // Volume (from 0): S * R * C samples in voxel order.
    void readVolume(int volume, std::int16_t* out) const;
    // Format 2: images [first, first + n) of slice `slice` (from 0), image v
    // to out + (v - first) * outStride.
    void readImages(int slice, int first, int n, std::int16_t* out, std::int64_t outStride) const;
    void close();

private:
    struct Mapped;
    std::unique_ptr<Mapped> m_file;
    StcGeometry m_geometry;
    int m_format = 2;
};

// The time courses of a format-4 data file, mapped once and checked against
// the header as the readers do; several threads may copy voxels out at the
// same time.
class StcCourseFile
{
public:
    StcCourseFile();
    ~StcCourseFile();
    StcCourseFile(const StcCourseFile&) = delete;
    StcCourseFile& operator=(const StcCourseFile&) = delete;

    [[nodiscard]] bool open(const StcLocation& at, const StcGeometry& geometry, QString& why);
    // The courses of voxels [first, first + n) as the file holds them: the
    // samples of every volume of voxel first + j at out + j * volumes.
    void readCourses(std::int64_t first, std::int64_t n, std::int16_t* out) const;
    void close();

private:
    struct Mapped;
    std::unique_ptr<Mapped> m_file;
    StcGeometry m_geometry;
};

// The slice files of format 1 (taken under the other extension as
// readStcDataSet does), every one checked against the header as the readers
// do; a slice's file is held open from openSlices to closeSlices, and several
// threads may copy images out of the open ones at the same time.
class StcSliceFiles
{
public:
    StcSliceFiles();
    ~StcSliceFiles();
    StcSliceFiles(const StcSliceFiles&) = delete;
    StcSliceFiles& operator=(const StcSliceFiles&) = delete;

    [[nodiscard]] bool open(const StcLocation& at, const StcGeometry& geometry, QString& why);
    // Slices [s0, s1) (from 0) held open; false with a reason when one can no
    // longer be read as promised.
    [[nodiscard]] bool openSlices(int s0, int s1, QString& why);
    void closeSlices(int s0, int s1);
    // Images [first, first + n) of open slice `slice`, image v to
    // out + (v - first) * outStride.
    void readImages(int slice, int first, int n, std::int16_t* out, std::int64_t outStride) const;

private:
    struct Mapped;
    std::vector<std::unique_ptr<Mapped>> m_files;
    StcLocation m_at;
    StcGeometry m_geometry;
};

// Writes one format-1 slice file (int16 R, int16 C, then V images) safely.
[[nodiscard]] bool writeStcSliceFile(const QString& path, const StcGeometry& geometry,
                                     const std::int16_t* images, QString& why);
// Appends the V images of one slice to a format-2 file; slice 0 starts the
// file anew.
[[nodiscard]] bool appendStcFormat2Slice(const QString& path, const StcGeometry& geometry, int slice,
                                         const std::int16_t* images, QString& why);
// Writes the whole data set in at.format (1 to 4), every file safely.
[[nodiscard]] bool writeStcDataSet(const StcLocation& at, const StcGeometry& geometry,
                                   const FunctionalDataSet& data, QString& why);

// Called by the conversion once the new data file is in place; writes the
// project header naming `converted`. A false result rolls the conversion back.
using StcHeaderCommit = std::function<bool(const StcLocation& converted, QString& why)>;

// Replaces the single data file of at.format (2 to 4) by the data set: the
// new file is written under a temporary name, an existing file of that name is
// moved aside, the new one put in place, then `commitHeader` (may be empty)
// writes the project header. On any failure the old file is put back.
[[nodiscard]] bool replaceStcDataFile(const StcLocation& at, const StcGeometry& geometry,
                                      const FunctionalDataSet& data, const StcHeaderCommit& commitHeader,
                                      QString& why);

// Converts a project's data files from source.format to targetFormat (3 or 4).
// A format-1 prefix ending in "_" or "-" loses that character. The new file is
// written under a temporary name and renamed over the target only when the
// whole data set was written; then `commitHeader` (may be empty) writes the
// project header. On any failure the old files and header stay as they were.
// `converted` receives the new location; `data` (may be null) the data set in
// the layout of the target.
[[nodiscard]] bool convertStcStorageFormat(const StcLocation& source, const StcGeometry& geometry, int targetFormat,
                                           const StcHeaderCommit& commitHeader, StcLocation& converted,
                                           FunctionalDataSet* data, QString& why);
