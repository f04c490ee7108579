/*
 * Reads, writes and converts functional data kept as 16-bit samples in four storage formats: a
 * file per slice with a small header (1), images grouped by slice (2), images grouped by volume
 * (3), or a time course per voxel (4). Readers validate the geometry, compare file sizes with what
 * it requires, and then copy samples, filling results through temporaries so that a failure leaves
 * the caller's data alone. The volume, course and slice classes keep files open between calls, so
 * a successful open has to come before reading. Writers bring the data into the file's layout
 * first, and replacing a data file is tied to committing the project header.
 */
#include "preprocessing/stc_files.h"

#include "foundation/regular_file.h"

#include "foundation/binary_stream.h"
#include "foundation/io_vectors.h"
#include "foundation/large_buffers.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "preprocessing/worker_pool.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>

#if defined(__unix__)
#include <climits>
#include <sys/uio.h>
#include <unistd.h>
#endif

namespace {

// Offsets below are counted in samples and multiplied by this at the end; being 64 bits wide, it
// also keeps those products in 64-bit arithmetic.
constexpr qint64 kSampleBytes = 2;
// Two 16-bit values, rows and then columns, come before the samples of a format 1 file; the other
// formats start with samples at byte 0.
constexpr qint64 kFormat1HeaderBytes = 4;

// Works in place on samples already copied to memory, and does nothing on a little-endian host.
// Applying it twice on a big-endian host would undo it, so each buffer must pass through here
// once.
void fromLittleEndian(std::int16_t* samples, qint64 count)
{
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        for (qint64 i = 0; i < count; ++i) {
            // Going through the unsigned type makes the right shift bring in zeros. 0x80FF becomes
            // 0x0080 | 0xFF00 = 0xFF80, while a signed shift would smear the sign bit over the
            // upper byte.
            const auto u = std::uint16_t(samples[i]);
            samples[i] = std::int16_t(std::uint16_t((u >> 8) | (u << 8)));
        }
    } else {
        (void)samples;
        (void)count;
    }
}

QString upperExt(const QString& ext)
{
    return ext.toUpper();
}

// A data file mapped for reading, its size checked against what the header promises.
class MappedStcFile
{
public:
    // Sets `why` and returns false if the file can't be opened, is too short or can't be read.
    // Each caller opens a fresh object once. `ext` serves the messages only; `path` alone decides
    // which file is opened.
    bool open(const QString& path, const QString& ext, qint64 neededBytes, QString& why)
    {
        m_file.setFileName(path);
        if (!openRegularFile(m_file)) {
            why = QStringLiteral("ERROR: Can not open .%1 file: %2 !").arg(upperExt(ext), path);
            return false;
        }
        const qint64 size = m_file.size();
        // A longer file is accepted; bytes beyond neededBytes are neither mapped nor read.
        if (size < neededBytes) {
            why = QStringLiteral("ERROR: The .%1 file \"%2\" holds %3 bytes, but the project header promises %4.")
                      .arg(upperExt(ext), path)
                      .arg(size)
                      .arg(neededBytes);
            return false;
        }
        // There is nothing to map for zero bytes, so data() stays null. A geometry that passed
        // checkStcGeometry does not lead here.
        if (neededBytes == 0)
            return true;
        m_data = m_file.map(0, neededBytes);
        if (!m_data) {
            // Mapping can fail on some file systems: read instead.
            try {
                m_copy.resize(size_t(neededBytes));
            } catch (const std::bad_alloc&) {
                why = QStringLiteral("ERROR: Insufficient memory for reading \"%1\"!").arg(path);
                return false;
            }
            // A short read counts as a failure, so m_data is not set to a partly filled copy.
            if (m_file.read(reinterpret_cast<char*>(m_copy.data()), neededBytes) != neededBytes) {
                why = QStringLiteral("ERROR: Can not read .%1 file: %2 !").arg(upperExt(ext), path);
                return false;
            }
            // From here on the readers need not know whether the bytes come from the mapping or
            // from the copy.
            m_data = m_copy.data();
        }
        return true;
    }

    // Raw bytes in the file's little-endian order, valid as long as this object lives. Callers
    // that read samples straight from here must run fromLittleEndian over their result.
    const uchar* data() const { return m_data; }
    // Copies `count` samples from byte offset `offset` (already range-checked by open()).
    void copySamples(qint64 offset, std::int16_t* out, qint64 count) const
    {
        // The bytes are swapped in `out`, so the mapped file content stays as it is.
        std::memcpy(out, m_data + offset, size_t(count * kSampleBytes));
        fromLittleEndian(out, count);
    }
    // The same read through the file's handle where there is one: no page
    // of the mapping is touched, so unmapping costs nothing. Several threads
    // may read at once.
    void readSamples(qint64 offset, std::int16_t* out, qint64 count) const
    {
#if defined(__unix__)
        // With no usable handle the loop is skipped and copySamples at the end does the whole job.
        const int handle = m_data ? m_file.handle() : -1;
        char* to = reinterpret_cast<char*>(out);
        qint64 done = 0;
        const qint64 bytes = count * kSampleBytes;
        // pread takes its own offset and leaves the shared file position alone, which is what lets
        // threads use one handle together. It may deliver less than asked, so the loop goes on
        // from `done`; an interrupted call is repeated, while end of file or another error ends
        // the loop.
        while (handle >= 0 && done < bytes) {
            const ssize_t n = ::pread(handle, to + done, size_t(bytes - done), off_t(offset + done));
            if (n > 0)
                done += n;
            else if (n == 0 || errno != EINTR)
                break;
        }
        // If 4096 of 8192 bytes arrived, the other 4096 come from m_data + offset + 4096; after a
        // complete read the memcpy copies nothing. The byte swap waits until the buffer is full
        // because a read may stop in the middle of a sample.
        if (done > 0) {
            std::memcpy(to + done, m_data + offset + done, size_t(bytes - done)); // whatever the read left
            fromLittleEndian(out, count);
            return;
        }
#endif
        copySamples(offset, out, count);
    }
    // `n` runs of `count` samples that follow each other from byte `offset`
    // on, run j to out + j * outStride: in one read through the file's handle
    // where there is one.
    void readSpread(qint64 offset, qint64 count, int n, std::int16_t* out, qint64 outStride) const
    {
#if defined(__unix__)
        const int handle = m_data ? m_file.handle() : -1;
        // The scattered read puts samples straight into their final places without a swap, so
        // big-endian hosts take the loop over readSamples at the end instead.
        if (QSysInfo::ByteOrder == QSysInfo::LittleEndian && handle >= 0) {
            std::vector<iovec> parts(size_t(std::max(n, 0)));
            // One entry per run. Samples of `out` between the end of a run and the next multiple
            // of outStride are left untouched.
            for (int j = 0; j < n; ++j)
                parts[size_t(j)] = {out + j * outStride, size_t(count * kSampleBytes)};
            size_t k = 0;
            while (k < parts.size()) {
                // preadv takes at most IOV_MAX buffers in a call, so a longer list needs several
                // rounds.
                const int m = int(std::min<size_t>(parts.size() - k, IOV_MAX));
                const ssize_t done = ::preadv(handle, parts.data() + k, m, off_t(offset));
                if (done < 0 && errno == EINTR)
                    continue;
                if (done <= 0)
                    break; // the rest from the mapping below
                // The offset and the list have to advance by the same number of bytes: parts[k]
                // must describe exactly what is still to be filled from `offset` on, both for the
                // next round and for the copy from the mapping.
                offset += done;
                stepOverMoved(parts, k, size_t(done));
            }
            for (; k < parts.size(); ++k) {
                std::memcpy(parts[k].iov_base, m_data + offset, parts[k].iov_len);
                offset += qint64(parts[k].iov_len);
            }
            return;
        }
#endif
        // Run j starts j * count samples after the first: with count = 4096, run 3 lies 24576
        // bytes beyond `offset`.
        for (int j = 0; j < n; ++j)
            readSamples(offset + j * count * kSampleBytes, out + j * outStride, count);
    }
    // `offset` counts bytes, not samples. Used for the header values, once open() has made sure
    // that the file is long enough.
    std::int16_t sampleAt(qint64 offset) const
    {
        std::int16_t s;
        std::memcpy(&s, m_data + offset, sizeof s);
        fromLittleEndian(&s, 1);
        return s;
    }

private:
    // Has to stay alive with m_data: destroying the QFile removes the mapping, and readSamples and
    // readSpread use its handle.
    QFile m_file;
    // Points into the mapping or to the start of m_copy; null until open() has succeeded.
    uchar* m_data = nullptr;
    // Filled only when mapping failed. It must not be resized after open(), since m_data points
    // into it.
    std::vector<uchar> m_copy;
};

// Indices count from 0 but the message counts from 1: index 30 with 30 slices is reported as 31
// being outside 1 .. 30.
bool checkIndex(int index, int count, const char* what, QString& why)
{
    if (index < 0 || index >= count) {
        why = QStringLiteral("ERROR: %1 %2 is outside 1 .. %3.").arg(QLatin1String(what)).arg(index + 1).arg(count);
        return false;
    }
    return true;
}

// Opens the file of one slice and checks its size, but not the rows and columns in its header.
// With tryOtherExtension, a file that does not exist under the given extension is looked for under
// the other one: "stc" falls back to "dwi", and anything else falls back to "stc".
bool openFormat1(const StcLocation& at, const StcGeometry& g, int slice, MappedStcFile& file, QString& why,
                 bool tryOtherExtension = false)
{
    QString path = stcSliceFileName(at, slice);
    if (tryOtherExtension && !QFile::exists(path)) {
        StcLocation other = at;
        other.extension = at.extension == QLatin1String("stc") ? QStringLiteral("dwi") : QStringLiteral("stc");
        path = stcSliceFileName(other, slice);
    }
    return file.open(path, at.extension, stcFileSize(1, g), why);
}

// The size check can't tell 64 x 80 from 80 x 64, as both need the same number of bytes; the
// header can. The file must be open already, so that its first four bytes are known to exist.
bool checkFormat1Header(const MappedStcFile& file, const StcLocation& at, const StcGeometry& g, QString& why)
{
    const std::int16_t rows = file.sampleAt(0);
    const std::int16_t columns = file.sampleAt(2);
    if (rows != g.rows || columns != g.columns) {
        why = QStringLiteral("ERROR: Unexpected .%1 file dimensions (%2 x %3 where the project has %4 x %5).")
                  .arg(upperExt(at.extension))
                  .arg(rows)
                  .arg(columns)
                  .arg(g.rows)
                  .arg(g.columns);
        return false;
    }
    return true;
}

// Writes at the device's current position, so repeated calls build up a file piece by piece.
bool writeSamples(QIODevice& device, const std::int16_t* samples, qint64 count, QString& why)
{
    BinaryWriter out(&device);
    if (!out.writeArray(samples, count)) {
        why = device.errorString();
        return false;
    }
    return true;
}

// Gathers the V images of one slice out of a volume-major data set.
void gatherSliceImages(const FunctionalDataSet& data, const StcGeometry& g, int slice, std::int16_t* images)
{
    // `data` must be volume-major, and `images` needs room for volumes * image samples. With 4096
    // samples per image, slice 2 of volume 5 is copied from sample 8192 of that volume to sample
    // 20480 of `images`.
    const qint64 image = g.imageSamples();
    for (int v = 0; v < g.volumes; ++v)
        std::memcpy(images + v * image, data.volume(v) + slice * image, size_t(image * kSampleBytes));
}

bool checkDataMatches(const FunctionalDataSet& data, const StcGeometry& g, QString& why)
{
    // The layout is not compared here, because inFileLayout rearranges the data where needed.
    if (data.isEmpty() || data.volumes != g.volumes || data.voxels != g.volumeSamples()) {
        why = QStringLiteral("ERROR: The data in memory do not match the project's dimensions.");
        return false;
    }
    return true;
}

// The data set in the layout a file format stores (volume-major for 1 to 3):
// `data` itself, or a rearranged copy in `scratch`. Null on failure.
const FunctionalDataSet* inFileLayout(const FunctionalDataSet& data, int format, FunctionalDataSet& scratch,
                                      QString& why)
{
    const int needed = format == 4 ? kLayoutVoxelMajor : kLayoutVolumeMajor;
    // The result points either to `data` or to `scratch`, so both must outlive its use.
    if (data.layout == needed)
        return &data;
    try {
        // The rearrangement works on a copy to keep the caller's data unchanged; memory must hold
        // the set twice for that time.
        scratch = data;
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory for creating slice time courses!");
        return nullptr;
    }
    if (!rearrangeFunctionalDataSet(scratch, needed, why))
        return nullptr;
    return &scratch;
}

// The content of the single data file of formats 2 to 4.
bool writeDataFile(QIODevice& device, int format, const StcGeometry& g, const FunctionalDataSet& inLayout,
                   QString& why)
{
    // Formats 3 and 4 match the two memory layouts, so the samples go out in one piece. Format 2
    // groups images by slice and has to be gathered slice by slice from volume-major data.
    if (format != 2)
        return writeSamples(device, inLayout.samples.data(), qint64(inLayout.samples.size()), why);
    std::vector<std::int16_t> images(size_t(g.imageSamples() * g.volumes));
    for (int s = 0; s < g.slices; ++s) {
        gatherSliceImages(inLayout, g, s, images.data());
        if (!writeSamples(device, images.data(), qint64(images.size()), why))
            return false;
    }
    return true;
}

// Removes a single trailing separator: "run1_" with slice files run1_1, run1_2 becomes "run1", and
// "run1__" becomes "run1_". A prefix of just "_" becomes empty, which the caller has to check for.
QString trimmedFormat1Prefix(const QString& prefix)
{
    if (prefix.endsWith(QLatin1Char('_')) || prefix.endsWith(QLatin1Char('-')))
        return prefix.left(prefix.size() - 1);
    return prefix;
}

// Every data file of the format is a regular file holding what the geometry promises.
bool checkDataFiles(const StcLocation& at, const StcGeometry& g, bool tryOtherExtension, QString& why)
{
    // Format 1 has a file per slice, so the loop visits each of them; for the other formats it
    // runs once. It stops at the first file that fails.
    for (int s = 0; s < (at.format == 1 ? g.slices : 1); ++s) {
        // Declared inside the loop so that each file is closed again before the next one is
        // opened.
        MappedStcFile file;
        if (at.format == 1 ? !openFormat1(at, g, s, file, why, tryOtherExtension)
                           : !file.open(stcDataFileName(at), at.extension, stcFileSize(at.format, g), why))
            return false;
    }
    return true;
}

}   // namespace

// Must pass before sizes or offsets are computed from `g`, since they rely on its limits. Rows and
// columns end at 32767 because the format 1 header stores them as signed 16-bit values. The last
// size test divides the limit by the number of volumes instead of multiplying, which avoids
// overflow and needs the volumes > 0 established by the first test.
bool checkStcGeometry(const StcGeometry& g, QString& why)
{
    if (g.rows <= 0 || g.columns <= 0 || g.slices <= 0 || g.volumes <= 0 || g.rows > 32767 || g.columns > 32767) {
        why = QStringLiteral("ERROR: The project header gives %1 rows, %2 columns, %3 slices and %4 volumes.")
                  .arg(g.rows)
                  .arg(g.columns)
                  .arg(g.slices)
                  .arg(g.volumes);
        return false;
    }
    // Each factor is below 2^31, so the products are checked step by step.
    if (g.imageSamples() > kMaxStcSamples || g.volumeSamples() > kMaxStcSamples ||
        g.volumeSamples() > kMaxStcSamples / g.volumes) {
        why = QStringLiteral("ERROR: The data set of %1 x %2 x %3 x %4 samples is too large.")
                  .arg(g.rows)
                  .arg(g.columns)
                  .arg(g.slices)
                  .arg(g.volumes);
        return false;
    }
    return true;
}

// The prefix is joined to the project folder to form file names, so separators and ".." are
// refused. The test for ".." looks at the whole string and also refuses a name such as "a..b".
bool checkStcPrefix(const QString& prefix, QString& why)
{
    if (prefix.isEmpty() || prefix.contains(QLatin1Char('/')) || prefix.contains(QLatin1Char('\\')) ||
        prefix.contains(QLatin1String(".."))) {
        why = QStringLiteral("ERROR: The data file prefix \"%1\" must name files inside the project folder.")
                  .arg(prefix);
        return false;
    }
    return true;
}

QString stcDataFileName(const StcLocation& at)
{
    // Both strings are inserted by one arg() call, which fills the lowest markers left in turn, so
    // %3 receives the extension. A "%1" inside a folder name is not mistaken for a marker this
    // way.
    return QStringLiteral("%1.%3").arg(combinePathAndFileName(at.folder, at.prefix), at.extension);
}

// `slice` counts from 0 and the file number from 1, without padding: slice 0 with prefix "run1_"
// and extension "stc" gives run1_1.stc.
QString stcSliceFileName(const StcLocation& at, int slice)
{
    return QStringLiteral("%1%2.%3").arg(combinePathAndFileName(at.folder, at.prefix), QString::number(slice + 1), at.extension);
}

QStringList stcFileNames(const StcLocation& at, int slices)
{
    QStringList names;
    if (at.format == 1) {
        for (int s = 0; s < slices; ++s)
            names << stcSliceFileName(at, s);
    } else {
        names << stcDataFileName(at);
    }
    return names;
}

// Remembers which of the possible data files do not exist yet, so the object has to be built
// before anything is written. Formats 2 to 4 share one name, which the contains() test keeps from
// being listed repeatedly. An empty prefix records nothing.
NewStcFiles::NewStcFiles(const QString& folder, const QString& prefix, const QString& extension, int slices)
{
    if (prefix.isEmpty())
        return;
    for (int format = 1; format <= 4; ++format)
        for (const QString& name : stcFileNames({folder, prefix, extension, format}, slices))
            if (!m_files.contains(name) && !QFileInfo::exists(name))
                m_files << name;
}

// Files that were there at construction are not in the list and therefore stay, even if they have
// been overwritten since.
void NewStcFiles::removeWritten() const
{
    for (const QString& name : m_files)
        if (QFileInfo::exists(name))
            QFile::remove(name);
}

// Size of one file, not of the whole set. For 64 x 64 pixels, 30 slices and 100 volumes, a format
// 1 file takes 4 + 4096 * 100 * 2 = 819204 bytes, and the single file of the other formats
// 24576000.
qint64 stcFileSize(int format, const StcGeometry& g)
{
    if (format == 1)
        return kFormat1HeaderBytes + g.imageSamples() * g.volumes * kSampleBytes;
    return g.totalSamples() * kSampleBytes;
}

// Delivers the images of one slice, volume after volume, whatever the storage format.
bool readStcSliceTimeCourse(const StcLocation& at, const StcGeometry& g, int slice, std::vector<std::int16_t>& images,
                            QString& why)
{
    if (!checkStcGeometry(g, why) || !checkIndex(slice, g.slices, "Slice", why))
        return false;
    if (at.format < 1 || at.format > 4) {
        why = QStringLiteral("ERROR: Unknown data storage format %1.").arg(at.format);
        return false;
    }
    // The file must hold what the header promises before anything is allocated.
    MappedStcFile file;
    // Format 1 is the one case with a header, so rows and columns are compared there in addition
    // to the size.
    if (at.format == 1 ? !openFormat1(at, g, slice, file, why) || !checkFormat1Header(file, at, g, why)
                       : !file.open(stcDataFileName(at), at.extension, stcFileSize(at.format, g), why))
        return false;
    const qint64 image = g.imageSamples();
    std::vector<std::int16_t> out;
    try {
        out.resize(size_t(image * g.volumes));
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory for creating slice time courses!");
        return false;
    }
    if (at.format == 1) {
        file.copySamples(kFormat1HeaderBytes, out.data(), image * g.volumes);
    } else {
        if (at.format == 2) {
            // In format 2 the slice is one contiguous block that begins after slice * volumes
            // images.
            file.copySamples(qint64(slice) * g.volumes * image * kSampleBytes, out.data(), image * g.volumes);
        } else if (at.format == 3) {
            // In format 3 the slice's images lie one volume apart: with 30 slices, slice 2 of
            // volume 5 is image 5 * 30 + 2 = 152 of the file.
            for (int v = 0; v < g.volumes; ++v)
                file.copySamples((qint64(v) * g.slices + slice) * image * kSampleBytes, out.data() + v * image, image);
        } else {
            // Voxel-major: the slice's voxels are one contiguous run of time courses.
            const auto* tc = reinterpret_cast<const std::int16_t*>(file.data()) + qint64(slice) * image * g.volumes;
            // Turns time courses into images: sample v of pixel i moves from i * volumes + v to v
            // * image + i.
            for (qint64 i = 0; i < image; ++i)
                for (int v = 0; v < g.volumes; ++v)
                    out[size_t(v * image + i)] = tc[i * g.volumes + v];
            // `tc` was read raw from the file, so the byte order is put right here, once, on the
            // result.
            fromLittleEndian(out.data(), qint64(out.size()));
        }
    }
    // The swap comes last, so `images` keeps its former content on every failure above.
    images.swap(out);
    return true;
}

// `out` must have room for g.volumeSamples() samples; slices are placed in it one after the other.
bool readStcVolume(const StcLocation& at, const StcGeometry& g, int volume, std::int16_t* out, QString& why)
{
    if (!checkStcGeometry(g, why) || !checkIndex(volume, g.volumes, "Volume", why))
        return false;
    if (at.format < 1 || at.format > 4) {
        why = QStringLiteral("ERROR: Unknown data storage format %1.").arg(at.format);
        return false;
    }
    // The other extension is not tried, in agreement with the loop below, which opens the slice
    // files by their exact names.
    if (!checkDataFiles(at, g, false, why))
        return false;
    const qint64 image = g.imageSamples();
    const qint64 n = g.volumeSamples();
    // Read into a scratch volume first so that a failure leaves `out` as it was.
    std::vector<std::int16_t> vol;
    try {
        vol.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("FATAL ERROR: Can not get enough memory to continue !");
        return false;
    }
    if (at.format == 1) {
        for (int s = 0; s < g.slices; ++s) {
            MappedStcFile file;
            if (!file.open(stcSliceFileName(at, s), at.extension, stcFileSize(1, g), why))
                return false;
            // The header shifts all offsets in a slice file: volume 5 with 4096 samples per image
            // starts at byte 4 + 5 * 4096 * 2 = 40964.
            file.copySamples(kFormat1HeaderBytes + qint64(volume) * image * kSampleBytes, vol.data() + s * image, image);
        }
    } else {
        MappedStcFile file;
        if (!file.open(stcDataFileName(at), at.extension, stcFileSize(at.format, g), why))
            return false;
        if (at.format == 2) {
            // Format 2 scatters a volume over the file, one image in each slice's block: with 100
            // volumes, volume 5 of slice 2 is image 205.
            for (int s = 0; s < g.slices; ++s)
                file.copySamples((qint64(s) * g.volumes + volume) * image * kSampleBytes, vol.data() + s * image, image);
        } else if (at.format == 3) {
            file.copySamples(qint64(volume) * n * kSampleBytes, vol.data(), n);
        } else {
            const auto* all = reinterpret_cast<const std::int16_t*>(file.data());
            // Takes one sample out of each time course, so the reads are spread over the whole
            // file for a single volume.
            for (qint64 i = 0; i < n; ++i)
                vol[size_t(i)] = all[i * g.volumes + volume];
            fromLittleEndian(vol.data(), n);
        }
    }
    std::memcpy(out, vol.data(), size_t(n * kSampleBytes));
    return true;
}

// Reads two bytes without mapping the file. `x` is the column and `y` the row, all indices count
// from 0, and `value` is set only on success.
bool readStcSample(const StcLocation& at, const StcGeometry& g, int slice, int volume, int x, int y,
                   std::int16_t& value, QString& why)
{
    if (!checkStcGeometry(g, why) || !checkIndex(slice, g.slices, "Slice", why)
        || !checkIndex(volume, g.volumes, "Volume", why) || !checkIndex(x, g.columns, "Column", why)
        || !checkIndex(y, g.rows, "Row", why))
        return false;
    const qint64 image = g.imageSamples();
    const qint64 pixel = qint64(y) * g.columns + x;
    qint64 sample = 0;   // index of the sample in its file
    // Example with 64 x 64 pixels, 30 slices, 100 volumes, slice 2, volume 5, x = 10, y = 3: pixel
    // is 202, and `sample` becomes 20682 in format 1, 839882 in format 2, 622794 in format 3 and
    // 839405 in format 4.
    switch (at.format) {
    case 1: sample = qint64(volume) * image + pixel; break;
    case 2: sample = (qint64(slice) * g.volumes + volume) * image + pixel; break;
    case 3: sample = (qint64(volume) * g.slices + slice) * image + pixel; break;
    case 4: sample = (qint64(slice) * image + pixel) * g.volumes + volume; break;
    default: why = QStringLiteral("ERROR: Unknown data storage format %1.").arg(at.format); return false;
    }
    QFile file(at.format == 1 ? stcSliceFileName(at, slice) : stcDataFileName(at));
    if (!openRegularFile(file)) {
        why = QStringLiteral("ERROR: Can not open .%1 file: %2 !").arg(upperExt(at.extension), file.fileName());
        return false;
    }
    // The whole file must have its expected size although two bytes are read, so a truncated file
    // is refused here just as by the other readers.
    if (file.size() < stcFileSize(at.format, g)) {
        why = QStringLiteral("ERROR: The .%1 file \"%2\" holds %3 bytes, but the project header promises %4.")
                  .arg(upperExt(at.extension), file.fileName())
                  .arg(file.size())
                  .arg(stcFileSize(at.format, g));
        return false;
    }
    const qint64 offset = (at.format == 1 ? kFormat1HeaderBytes : 0) + sample * kSampleBytes;
    unsigned char b[2];
    if (!file.seek(offset) || file.read(reinterpret_cast<char*>(b), 2) != 2) {
        why = QStringLiteral("ERROR: Can not read .%1 file: %2 !").arg(upperExt(at.extension), file.fileName());
        return false;
    }
    // Putting the bytes together by hand gives the same value on any host: 0x2C 0x01 is 300, and
    // 0xFF 0xFF is -1.
    value = std::int16_t(b[0] | (b[1] << 8));   // little-endian
    return true;
}

// Compares file sizes only: no samples are read, and the header of format 1 files is not looked
// at. Files must exist under the given extension.
bool checkStcDataFiles(const StcLocation& at, const StcGeometry& g, QString& why)
{
    if (!checkStcGeometry(g, why))
        return false;
    if (at.format < 1 || at.format > 4) {
        why = QStringLiteral("ERROR: Unknown data storage format %1.").arg(at.format);
        return false;
    }
    return checkDataFiles(at, g, false, why);
}

// The layout of the result follows the file: voxel-major for format 4, volume-major for the
// others. `out` is exchanged at the very end and keeps its content on failure.
bool readStcDataSet(const StcLocation& at, const StcGeometry& g, FunctionalDataSet& out, QString& why)
{
    if (!checkStcGeometry(g, why))
        return false;
    if (at.format < 1 || at.format > 4) {
        why = QStringLiteral("ERROR: Unknown data storage format %1.").arg(at.format);
        return false;
    }
    // Every file must hold what the header promises before the data set is allocated.
    if (!checkDataFiles(at, g, true, why))
        return false;
    FunctionalDataSet data;
    const int layout = at.format == 4 ? kLayoutVoxelMajor : kLayoutVolumeMajor;
    if (!allocateFunctionalDataSet(data, layout, g.volumes, g.volumeSamples(), why))
        return false;
    const qint64 image = g.imageSamples();
    if (at.format == 1) {
        for (int s = 0; s < g.slices; ++s) {
            MappedStcFile file;
            if (!openFormat1(at, g, s, file, why, true))
                return false;
            // Each slice file contributes one image to every volume, placed at the slice's
            // position s * image within it.
            for (int v = 0; v < g.volumes; ++v)
                file.copySamples(kFormat1HeaderBytes + qint64(v) * image * kSampleBytes, data.volume(v) + s * image,
                                 image);
        }
    } else if (at.format == 2) {
        MappedStcFile file;
        if (!file.open(stcDataFileName(at), at.extension, stcFileSize(2, g), why))
            return false;
        for (int s = 0; s < g.slices; ++s)
            for (int v = 0; v < g.volumes; ++v)
                file.copySamples((qint64(s) * g.volumes + v) * image * kSampleBytes, data.volume(v) + s * image, image);
    } else {
        // Formats 3 and 4 hold the data in memory order: one block read.
        QFile file(stcDataFileName(at));
        // The check above closed its own handle, so this separate open gets its own size test.
        if (!openRegularFile(file)) {
            why = QStringLiteral("ERROR: Can not open .%1 file: %2 !").arg(upperExt(at.extension), file.fileName());
            return false;
        }
        const qint64 bytes = g.totalSamples() * kSampleBytes;
        if (file.size() < bytes) {
            why = QStringLiteral("ERROR: The .%1 file \"%2\" holds %3 bytes, but the project header promises %4.")
                      .arg(upperExt(at.extension), file.fileName())
                      .arg(file.size())
                      .arg(bytes);
            return false;
        }
        if (file.read(reinterpret_cast<char*>(data.samples.data()), bytes) != bytes) {
            why = QStringLiteral("ERROR: Can not read .%1 file: %2 !").arg(upperExt(at.extension), file.fileName());
            return false;
        }
        fromLittleEndian(data.samples.data(), g.totalSamples());
    }
    std::swap(out, data);
    return true;
}

// Like readStcDataSet, but the caller chooses the layout in memory.
bool readStcDataSetAs(const StcLocation& at, const StcGeometry& g, int layout, FunctionalDataSet& out, QString& why)
{
    if (layout != kLayoutVolumeMajor && layout != kLayoutVoxelMajor) {
        why = QStringLiteral("ERROR: Unknown data layout %1.").arg(layout);
        return false;
    }
    const int natural = at.format == 4 ? kLayoutVoxelMajor : kLayoutVolumeMajor;
    // Formats 1 and 2 need gathering in any case, so they are read first and rearranged
    // afterwards. An unknown format also comes this way and is rejected by readStcDataSet. What
    // remains is format 3 wanted voxel-major or format 4 wanted volume-major.
    if (layout == natural || (at.format != 3 && at.format != 4)) {
        FunctionalDataSet data;
        if (!readStcDataSet(at, g, data, why) || !rearrangeFunctionalDataSet(data, layout, why))
            return false;
        std::swap(out, data);
        return true;
    }
    if (!checkStcGeometry(g, why))
        return false;
    MappedStcFile file;
    if (!file.open(stcDataFileName(at), at.extension, stcFileSize(at.format, g), why))
        return false;
    FunctionalDataSet data;
    if (!allocateFunctionalDataSet(data, layout, g.volumes, g.volumeSamples(), why))
        return false;
    // Transposes straight from the file's bytes into the result, without a second data set in
    // memory. Whole samples are moved, so their byte order can be corrected afterwards.
    transposeSamples(reinterpret_cast<const std::int16_t*>(file.data()), data.samples.data(), g.volumes,
                     g.volumeSamples(), layout);
    fromLittleEndian(data.samples.data(), g.totalSamples());
    std::swap(out, data);
    return true;
}

namespace {

// Blocks of voxels whose time courses fit in the second-level cache, read
// into one buffer and spread over the volumes from there.
constexpr qint64 kCourseBlock = 512;

// Voxels [first, first + n) of every volume of a voxel-major file, voxel
// first + j of volume v to out[v * outStride + j], a block at a time through
// `courses`.
void readCourseBlocks(const MappedStcFile& file, const StcGeometry& g, qint64 first, qint64 n, std::int16_t* out,
                      qint64 outStride, std::vector<std::int16_t>& courses)
{
    const qint64 V = g.volumes;
    // Sized for the largest block and reused for all of them; the last block may be shorter. For n
    // = 1200 the blocks hold 512, 512 and 176 voxels.
    courses.resize(size_t(std::min(kCourseBlock, n) * V));
    for (qint64 i0 = first; i0 < first + n; i0 += kCourseBlock) {
        const qint64 m = std::min(kCourseBlock, first + n - i0);
        file.readSamples(i0 * V * kSampleBytes, courses.data(), m * V);
        // out + (i0 - first) is the block's first voxel in volume 0, and outStride leads from
        // there to the same voxel in the next volume.
        transposeSampleBlock(courses.data(), V, out + (i0 - first), outStride, m, V);
    }
}

} // namespace

// Reads a whole set of format 1 or 4 as consecutive volumes, spread over the pool, or on the
// calling thread if `pool` is null. `volumes` is replaced only on success.
bool readStcVolumesInto(const StcLocation& at, const StcGeometry& g, std::unique_ptr<std::int16_t[]>& volumes,
                        WorkerPool* pool, QString& why)
{
    if (!checkStcGeometry(g, why))
        return false;
    if (at.format < 1 || at.format > 4) {
        why = QStringLiteral("ERROR: Unknown data storage format %1.").arg(at.format);
        return false;
    }
    if (at.format != 1 && at.format != 4) {
        why = QStringLiteral("ERROR: Storage format %1 is not read whole into volumes.").arg(at.format);
        return false;
    }
    if (!checkDataFiles(at, g, true, why))
        return false;
    const qint64 V = g.volumes, N = g.volumeSamples(), image = g.imageSamples();
    // Not filled beforehand, in large pages: the workers are the first to
    // touch the samples, with few page faults.
    auto fresh = std::make_unique_for_overwrite<std::int16_t[]>(size_t(g.totalSamples()));
    // The memory starts uninitialised, so every sample has to be written before the array is
    // handed over.
    std::int16_t* const out = fresh.get();
    adviseLargePages(out, size_t(g.totalSamples()) * sizeof(std::int16_t));
    if (at.format == 1) {
        // Guards `ok` and `why`, which the workers share. Both are read without the lock further
        // down, which relies on run() returning only when all ranges are done.
        std::mutex lock;
        bool ok = true;
        const auto slices = [&](int s0, int s1) {
            for (int s = s0; s < s1; ++s) {
                MappedStcFile file;
                QString w;
                // Each slice reports into its own string, and the first failure to take the lock
                // decides the message. Other slices are still read, but the array is then dropped.
                if (!openFormat1(at, g, s, file, w, true)) {
                    const std::lock_guard<std::mutex> guard(lock);
                    if (ok)
                        why = w;
                    ok = false;
                    continue;
                }
                // No lock is needed for the samples: slice s of volume v has its own place at v *
                // N + s * image, so workers don't overlap.
                for (qint64 v = 0; v < V; ++v)
                    file.readSamples(kFormat1HeaderBytes + v * image * kSampleBytes, out + v * N + s * image, image);
            }
        };
        if (pool)
            pool->run(g.slices, slices);
        else
            slices(0, g.slices);
        if (ok)
            volumes = std::move(fresh);
        return ok;
    }
    // One open file serves all workers, as readSamples allows several threads at once.
    MappedStcFile file;
    if (!file.open(stcDataFileName(at), at.extension, stcFileSize(4, g), why))
        return false;
    const auto blocks = [&](int b0, int b1) {
        // Created per call, so that workers running side by side do not share a buffer.
        std::vector<std::int16_t> courses;
        // The end is clipped to N: with 1200 voxels, block 2 starts at 1024 and holds min(1200,
        // 1536) - 1024 = 176.
        readCourseBlocks(file, g, b0 * kCourseBlock, std::min(N, b1 * kCourseBlock) - b0 * kCourseBlock,
                         out + b0 * kCourseBlock, N, courses);
    };
    // Rounded up so that a partial last block is counted: 1200 voxels give (1200 + 511) / 512 = 3
    // blocks.
    const int count = int((N + kCourseBlock - 1) / kCourseBlock);
    if (pool)
        pool->run(count, blocks);
    else
        blocks(0, count);
    volumes = std::move(fresh);
    return true;
}

// Wraps the file reader, which is local to this source file, so that the class can own one without
// its declaration naming the type.
struct StcVolumeFile::Mapped
{
    MappedStcFile file;
};

struct StcCourseFile::Mapped
{
    MappedStcFile file;
};

// Defaulted below the definition of Mapped, because a std::unique_ptr can destroy its object only
// where the type is complete.
StcCourseFile::StcCourseFile() = default;
StcCourseFile::~StcCourseFile() = default;

// Accepts format 4 only. The members change after the new file has opened, so a failed call leaves
// a file opened earlier usable along with its geometry.
bool StcCourseFile::open(const StcLocation& at, const StcGeometry& g, QString& why)
{
    if (!checkStcGeometry(g, why))
        return false;
    if (at.format != 4) {
        why = QStringLiteral("ERROR: Storage format %1 is not read voxel by voxel.").arg(at.format);
        return false;
    }
    auto mapped = std::make_unique<Mapped>();
    if (!mapped->file.open(stcDataFileName(at), at.extension, stcFileSize(4, g), why))
        return false;
    m_file = std::move(mapped);
    m_geometry = g;
    return true;
}

// Needs an open file and a range within the volume, neither of which is checked; `out` takes n *
// volumes samples. With 100 volumes, voxel 512 starts at byte 102400.
void StcCourseFile::readCourses(std::int64_t first, std::int64_t n, std::int16_t* out) const
{
    m_file->file.readSamples(first * m_geometry.volumes * kSampleBytes, out, n * m_geometry.volumes);
}

// Releases the file; readCourses must not be called again before another successful open().
void StcCourseFile::close()
{
    m_file.reset();
}

struct StcSliceFiles::Mapped
{
    MappedStcFile file;
};

StcSliceFiles::StcSliceFiles() = default;
StcSliceFiles::~StcSliceFiles() = default;

// Checks all slice files but keeps none of them open: openSlices has to follow before readImages.
bool StcSliceFiles::open(const StcLocation& at, const StcGeometry& g, QString& why)
{
    if (!checkStcGeometry(g, why))
        return false;
    if (at.format != 1) {
        why = QStringLiteral("ERROR: Storage format %1 is not read slice file by slice file.").arg(at.format);
        return false;
    }
    if (!checkDataFiles(at, g, true, why))
        return false;
    // Clearing before resizing drops files still open from an earlier set, leaving an empty entry
    // for each slice.
    m_files.clear();
    m_files.resize(size_t(g.slices));
    m_at = at;
    m_geometry = g;
    return true;
}

// Opens slices s0 up to but not including s1, skipping those already open, so ranges may overlap
// between calls. After a failure the slices opened so far stay open. The range must lie within the
// slices of the set.
bool StcSliceFiles::openSlices(int s0, int s1, QString& why)
{
    for (int s = s0; s < s1; ++s) {
        if (m_files[size_t(s)])
            continue;
        auto mapped = std::make_unique<Mapped>();
        if (!openFormat1(m_at, m_geometry, s, mapped->file, why, true))
            return false;
        m_files[size_t(s)] = std::move(mapped);
    }
    return true;
}

// Entries that are not open are simply left empty. No read of these slices may still be running.
void StcSliceFiles::closeSlices(int s0, int s1)
{
    for (int s = s0; s < s1; ++s)
        m_files[size_t(s)].reset();
}

// The slice must have been opened by openSlices, since its entry is used unchecked. Image first +
// j goes to out + j * outStride: a stride of one image packs them, and a stride of one volume puts
// each into its own volume.
void StcSliceFiles::readImages(int slice, int first, int n, std::int16_t* out, std::int64_t outStride) const
{
    const qint64 image = m_geometry.imageSamples();
    m_files[size_t(slice)]->file.readSpread(kFormat1HeaderBytes + qint64(first) * image * kSampleBytes, image, n, out,
                                            outStride);
}

StcVolumeFile::StcVolumeFile() = default;
StcVolumeFile::~StcVolumeFile() = default;

// Accepts formats 2 and 3 and remembers which one it is, because readVolume finds the images at
// different offsets in each.
bool StcVolumeFile::open(const StcLocation& at, const StcGeometry& g, QString& why)
{
    if (!checkStcGeometry(g, why))
        return false;
    if (at.format != 2 && at.format != 3) {
        why = QStringLiteral("ERROR: Storage format %1 is not read volume by volume.").arg(at.format);
        return false;
    }
    auto mapped = std::make_unique<Mapped>();
    if (!mapped->file.open(stcDataFileName(at), at.extension, stcFileSize(at.format, g), why))
        return false;
    m_file = std::move(mapped);
    m_geometry = g;
    m_format = at.format;
    return true;
}

void StcVolumeFile::readVolume(int volume, std::int16_t* out) const
{
    const StcGeometry& g = m_geometry;
    const qint64 image = g.imageSamples();
    // A format 3 volume is one contiguous run; in format 2 it has to be collected with one read
    // per slice.
    if (m_format == 3) {
        m_file->file.readSamples(qint64(volume) * g.volumeSamples() * kSampleBytes, out, g.volumeSamples());
        return;
    }
    for (int s = 0; s < g.slices; ++s)
        m_file->file.readSamples((qint64(s) * g.volumes + volume) * image * kSampleBytes, out + s * image, image);
}

// The offset is that of format 2, where the images of a slice follow each other and one spread
// read can fetch them all.
void StcVolumeFile::readImages(int slice, int first, int n, std::int16_t* out, std::int64_t outStride) const
{
    const qint64 image = m_geometry.imageSamples();
    m_file->file.readSpread((qint64(slice) * m_geometry.volumes + first) * image * kSampleBytes, image, n, out,
                            outStride);
}

void StcVolumeFile::close()
{
    m_file.reset();
}

bool writeStcSliceFile(const QString& path, const StcGeometry& g, const std::int16_t* images, QString& why)
{
    return saveFileSafely(
        path,
        [&](QIODevice& device, QString& w) {
            BinaryWriter out(&device);
            // Rows come before columns, the order in which checkFormat1Header reads them back. The
            // casts keep the values because checkStcGeometry limits both to 32767.
            out.write(std::int16_t(g.rows));
            out.write(std::int16_t(g.columns));
            if (!out.ok()) {
                w = device.errorString();
                return false;
            }
            return writeSamples(device, images, g.imageSamples() * g.volumes, w);
        },
        why);
}

// Slice 0 starts the file afresh and any other slice is added at its end. `slice` does not choose
// a position, so the calls must come in ascending order from 0, once per slice.
bool appendStcFormat2Slice(const QString& path, const StcGeometry& g, int slice, const std::int16_t* images,
                           QString& why)
{
    QFile file(path);
    const QIODevice::OpenMode mode = slice == 0 ? QIODevice::WriteOnly | QIODevice::Truncate
                                                : QIODevice::WriteOnly | QIODevice::Append;
    if (!file.open(mode)) {
        why = QStringLiteral("can not open \"%1\" for writing: %2").arg(path, file.errorString());
        return false;
    }
    if (!writeSamples(file, images, g.imageSamples() * g.volumes, why))
        return false;
    // Samples may still sit in QFile's buffer, and close() flushes them, so a failed write may
    // become visible only in the error state tested next.
    file.close();
    if (file.error() != QFileDevice::NoError) {
        why = QStringLiteral("can not write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Writes the data files but not the project header. `data` may come in either layout and is not
// changed.
bool writeStcDataSet(const StcLocation& at, const StcGeometry& g, const FunctionalDataSet& data, QString& why)
{
    if (!checkStcGeometry(g, why) || !checkStcPrefix(at.prefix, why) || !checkDataMatches(data, g, why))
        return false;
    if (at.format < 1 || at.format > 4) {
        why = QStringLiteral("ERROR: Unknown data storage format %1.").arg(at.format);
        return false;
    }
    const qint64 image = g.imageSamples();
    FunctionalDataSet rearranged;
    const FunctionalDataSet* source = inFileLayout(data, at.format, rearranged, why);
    if (!source)
        return false;
    if (at.format == 1) {
        std::vector<std::int16_t> images(size_t(image * g.volumes));
        for (int s = 0; s < g.slices; ++s) {
            gatherSliceImages(*source, g, s, images.data());
            // Each slice file is saved on its own, so the files of earlier slices are already in
            // place when a later one fails. A NewStcFiles object built beforehand can remove the
            // new ones.
            if (!writeStcSliceFile(stcSliceFileName(at, s), g, images.data(), why))
                return false;
        }
        return true;
    }
    return saveFileSafely(
        stcDataFileName(at),
        [&](QIODevice& device, QString& w) { return writeDataFile(device, at.format, g, *source, w); }, why);
}

// Reads the whole set in the target's layout, then lets replaceStcDataFile write it and commit the
// header. `converted` and `data` are set only on success. The slice files of a format 1 source are
// left in place.
bool convertStcStorageFormat(const StcLocation& source, const StcGeometry& g, int targetFormat,
                             const StcHeaderCommit& commitHeader, StcLocation& converted, FunctionalDataSet* data,
                             QString& why)
{
    if (targetFormat != 3 && targetFormat != 4) {
        why = QStringLiteral("ERROR: Data can be converted to storage format 3 or 4 only (asked: %1).")
                  .arg(targetFormat);
        return false;
    }
    if (!checkStcPrefix(source.prefix, why))
        return false;
    StcLocation target = source;
    target.format = targetFormat;
    // Slice files run1_1.stc, run1_2.stc and so on turn into the single file run1.stc. Trimming
    // can leave an empty prefix, hence the second check.
    if (source.format == 1)
        target.prefix = trimmedFormat1Prefix(source.prefix);
    if (!checkStcPrefix(target.prefix, why))
        return false;

    // Nothing is written and commitHeader is not called; the data are read only if the caller
    // asked for them.
    if (source.format == targetFormat) {
        converted = source;
        return !data || readStcDataSet(source, g, *data, why);
    }
    const QString finalName = stcDataFileName(target);
    if (source.format == 1 && QFile::exists(finalName)) {
        // Not this project's data (a format-1 project has no such file): keep it.
        why = QStringLiteral("ERROR: The file \"%1\" exists already; the data are not converted.").arg(finalName);
        return false;
    }
    FunctionalDataSet set;
    if (!readStcDataSetAs(source, g, targetFormat == 4 ? kLayoutVoxelMajor : kLayoutVolumeMajor, set, why))
        return false;
    if (!replaceStcDataFile(target, g, set, commitHeader, why))
        return false;
    converted = target;
    // Hands the set over without copying its samples.
    if (data)
        std::swap(*data, set);
    return true;
}

// The new content is written completely under a temporary name before the old file is touched.
// Then the old file moves aside, the new one takes its name, and the header is committed. A
// failure once the old file has moved aside goes through rollBack, so that data file and header
// keep describing the same format.
bool replaceStcDataFile(const StcLocation& at, const StcGeometry& g, const FunctionalDataSet& data,
                        const StcHeaderCommit& commitHeader, QString& why)
{
    if (at.format < 2 || at.format > 4) {
        why = QStringLiteral("ERROR: Storage format %1 has no single data file.").arg(at.format);
        return false;
    }
    if (!checkStcGeometry(g, why) || !checkStcPrefix(at.prefix, why) || !checkDataMatches(data, g, why))
        return false;
    // A link is followed: the file it leads to is the one replaced.
    QString finalName;
    if (!replaceableTarget(stcDataFileName(at), finalName, why))
        return false;
    // Both names extend the final one and so stay in its folder, which lets the files change
    // places by renaming.
    const QString tempName = finalName + QStringLiteral(".converting");
    const QString backupName = finalName + QStringLiteral(".previous");
    QFile::remove(tempName);
    {
        // The inner scope frees the rearranged copy as soon as the temporary file is written.
        FunctionalDataSet rearranged;
        const FunctionalDataSet* source = inFileLayout(data, at.format, rearranged, why);
        if (!source || !saveFileSafely(
                           tempName,
                           [&](QIODevice& device, QString& w) { return writeDataFile(device, at.format, g, *source, w); },
                           why))
            return false;
    }
    const bool hadOld = QFile::exists(finalName);
    if (hadOld) {
        // QFile::rename does not overwrite an existing file, so a backup left from earlier has to
        // go first.
        QFile::remove(backupName);
        if (!QFile::rename(finalName, backupName)) {
            QFile::remove(tempName);
            why = QStringLiteral("ERROR: Can not replace the data file \"%1\".").arg(finalName);
            return false;
        }
    }
    // The order matters: the new file must leave finalName before the backup can be renamed to it.
    // If there was no old file, removing the new one is enough. Once the temporary file has been
    // renamed, the last line finds nothing to remove.
    auto rollBack = [&]() {
        QFile::remove(finalName);
        if (hadOld)
            QFile::rename(backupName, finalName);
        QFile::remove(tempName);
    };
    QString renameWhy;
    if (!renameOverSafely(tempName, finalName, renameWhy)) {
        rollBack();
        why = QStringLiteral("ERROR: Can not write the data file \"%1\".").arg(finalName);
        return false;
    }
    // An empty commitHeader is skipped. It runs while the backup still exists, so a refused header
    // brings back the data file that the old header describes; the callback supplies the text in
    // `why`.
    if (commitHeader && !commitHeader(at, why)) {
        rollBack();
        return false;
    }
    // The old data are given up only here, after the header has been committed.
    if (hadOld)
        QFile::remove(backupName);
    return true;
}
