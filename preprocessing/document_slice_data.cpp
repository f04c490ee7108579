/*
 * Moves slice data between the project's files and three buffers: sliceTimeCourse for one slice
 * over time, stcVolume for one volume, and volumeTimeCourses for the whole set. Loads into these
 * buffers fill a local object first and swap it in on success, so a failed read keeps what was
 * held before. When the stored format changes under an existing data file, commitSliceDataLocation
 * is passed along as a callback, so that the project header and the data file change together.
 */
#include "document/cerebrix_zn_doc.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "preprocessing/stc_files.h"

#include <QDir>

#include <cstring>
#include <new>

namespace {

// Returns false so that callers can report and leave in one statement.
bool fail(const QString& why)
{
    showCriticalErrorMessageBox(why);
    return false;
}

// Busy cursor for the scope of an operation.
struct BusyCursor {
    // Tying the cursor to a scope restores it on every early return. Copying is forbidden because
    // a copy would hide the cursor a second time.
    BusyCursor() { showBusyCursor(); }
    ~BusyCursor() { hideBusyCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// A slice-file prefix or name that may carry its folder: without one it lies in
// the project folder; with one, that folder must be the project folder. The
// name part must not lead elsewhere.
bool projectOutputPath(const QString& projectFolder, const QString& given, QString& path, QString& why)
{
    // Without a slash, lastIndexOf gives -1 and mid(0) takes the whole text as the name. For
    // "sub/run_" the name is "run_" and the folder "sub", which is refused unless it equals the
    // project folder. cleanPath makes "/data/p" and "/data/p/" compare equal.
    const qsizetype slash = given.lastIndexOf(QLatin1Char('/'));
    const QString name = given.mid(slash + 1);
    if (slash >= 0 && QDir::cleanPath(given.left(slash)) != QDir::cleanPath(projectFolder)) {
        why = QStringLiteral("ERROR: Slice data are written into the project folder only, not \"%1\".").arg(given);
        return false;
    }
    if (!checkStcPrefix(name, why))
        return false;
    path = combinePathAndFileName(projectFolder, name);
    return true;
}

}   // namespace

StcLocation CerebrixZnDoc::stcLocation() const
{
    return {ProjectFolder, Prefix, DataFileExtension, DataStorageFormat};
}

StcGeometry CerebrixZnDoc::stcGeometry() const
{
    // Rows come first, so ResolutionY stands before ResolutionX. Swapping them would go unnoticed
    // with square images and garble all others.
    return {ResolutionY, ResolutionX, NrOfSlices, NrOfVolumes};
}

// The slice counts from 1 here while the reader counts from 0, so slice 3 is read as index 2.
// loadedSTCSlice keeps the number counted from 1.
bool CerebrixZnDoc::loadTimeCourseSTC(int slice)
{
    std::vector<std::int16_t> images;
    QString why;
    if (!readStcSliceTimeCourse(stcLocation(), stcGeometry(), slice - 1, images, why))
        return fail(why);
    sliceTimeCourse.swap(images);
    loadedSTCSlice = slice;
    return true;
}

// The slice counts from 0 here, unlike in loadTimeCourseSTC, and the file number is one higher:
// prefix "run_" with slice 0 writes "run_1.stc".
bool CerebrixZnDoc::saveSliceTimeCourse(int slice, const QString& prefix)
{
    const StcGeometry g = stcGeometry();
    QString why;
    QString base;
    // The writer gets a bare pointer without a length, so the buffer must match the geometry
    // exactly. The geometry is checked first because the product relies on its values.
    if (!checkStcGeometry(g, why) || qint64(sliceTimeCourse.size()) != g.imageSamples() * g.volumes)
        return false;
    if (!projectOutputPath(ProjectFolder, prefix, base, why))
        return fail(why);
    return writeStcSliceFile(base + QStringLiteral("%1.stc").arg(slice + 1), g, sliceTimeCourse.data(), why);
}

bool CerebrixZnDoc::saveSliceTimeCourseFormat2Append(int slice, const QString& fileName)
{
    const StcGeometry g = stcGeometry();
    QString why;
    QString path;
    if (!checkStcGeometry(g, why) || qint64(sliceTimeCourse.size()) != g.imageSamples() * g.volumes)
        return false;
    if (!projectOutputPath(ProjectFolder, fileName, path, why))
        return fail(why);
    return appendStcFormat2Slice(path, g, slice, sliceTimeCourse.data(), why);
}

// Loads one volume of any slice data set, the project's own or a probed one. Given a buffer, it
// reads straight into it and leaves stcVolume alone; otherwise stcVolume receives the volume.
bool CerebrixZnDoc::loadSTCorDWIVolumeFromSliceFiles(int volume, const QString& path, const QString& prefix,
                                                     const QString& extension, int nrOfVolumes, int nrOfSlices,
                                                     int rows, int columns, int format, std::int16_t* buffer)
{
    // A format of -1 stands for the document's own storage format.
    const StcLocation at{path, prefix, extension, format == -1 ? DataStorageFormat : format};
    const StcGeometry g{rows, columns, nrOfSlices, nrOfVolumes};
    QString why;
    if (!checkStcDataFiles(at, g, why))
        return fail(why);
    if (buffer) {
        if (!readStcVolume(at, g, volume, buffer, why))
            return fail(why);
        return true;
    }
    std::vector<std::int16_t> vol;
    try {
        vol.resize(size_t(g.volumeSamples()));
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("FATAL ERROR: Can not get enough memory to continue !"));
    }
    if (!readStcVolume(at, g, volume, vol.data(), why))
        return fail(why);
    stcVolume.swap(vol);
    return true;
}

bool CerebrixZnDoc::loadFullSTCDWIAsVolumeTC()
{
    BusyCursor busy;
    FunctionalDataSet data;
    QString why;
    if (!readStcDataSet(stcLocation(), stcGeometry(), data, why))
        return fail(why);
    // The old set is released only when data goes out of scope, so for the length of the load both
    // sets can be in memory.
    std::swap(volumeTimeCourses, data);
    return true;
}

bool CerebrixZnDoc::saveDWISTCFromFullMemTC()
{
    if (volumeTimeCourses.isEmpty())
        return true;   // nothing held: nothing to write
    BusyCursor busy;
    StcLocation at = stcLocation();
    // The layout held in memory decides the format written. If it equals the project's format, the
    // data are simply written; otherwise the data file has to be replaced and the project header
    // updated with it.
    at.format = volumeTimeCourses.layout;
    QString why;
    if (at.format == DataStorageFormat) {
        if (!writeStcDataSet(at, stcGeometry(), volumeTimeCourses, why))
            return fail(QStringLiteral("Error: Can not write data file!\n%1").arg(why));
        return true;
    }
    // Another format under the same name: the project file follows, or the old file stays.
    const StcLocation source = stcLocation();
    const bool ok = replaceStcDataFile(
        at, stcGeometry(), volumeTimeCourses,
        [this, &source](const StcLocation& target, QString& w) { return commitSliceDataLocation(source, target, w); },
        why);
    return ok || fail(why);
}

bool CerebrixZnDoc::saveDWISTCFromMemFormat3(int format, const QString& prefix)
{
    BusyCursor busy;
    const int f = format == -1 ? DataStorageFormat : format;
    // An empty prefix argument falls back to the newSTCPrefix member.
    const QString newPrefix = prefix.isEmpty() ? newSTCPrefix : prefix;
    QString why;
    if (!checkStcPrefix(newPrefix, why))
        return fail(why);
    if (volumeTimeCourses.isEmpty())
        return fail(QStringLiteral("ERROR: No data in memory to save."));
    // Every format lands in the project folder.
    const StcLocation at{ProjectFolder, newPrefix, DataFileExtension, f};
    if (!writeStcDataSet(at, stcGeometry(), volumeTimeCourses, why))
        return fail(QStringLiteral("Error: Can not write .%1 file!\n%2").arg(DataFileExtension, why));
    // The set in memory is brought to voxel order after the file has been written in that format,
    // so that it agrees with the DataStorageFormat set below.
    if (f == kLayoutVoxelMajor && volumeTimeCourses.layout != kLayoutVoxelMajor) {
        if (!rearrangeFunctionalDataSet(volumeTimeCourses, kLayoutVoxelMajor, why))
            return fail(why);
    }
    DataStorageFormat = f;
    if (f >= 3)
        Prefix = newPrefix;
    return true;
}

bool CerebrixZnDoc::convertAndSaveSTCDWIToStorageFormat(int format)
{
    // Nothing is read or loaded in this case, so volumeTimeCourses may still be empty after a true
    // result.
    if (DataStorageFormat == format)
        return true;
    BusyCursor busy;
    StcLocation converted;
    FunctionalDataSet data;
    QString why;
    const StcLocation source = stcLocation();
    const bool ok = convertStcStorageFormat(
        source, stcGeometry(), format,
        [this, &source](const StcLocation& target, QString& w) { return commitSliceDataLocation(source, target, w); },
        converted, &data, why);
    if (!ok)
        return fail(why);
    // On success the converted set also replaces the one in memory, which spares a second read.
    std::swap(volumeTimeCourses, data);
    return true;
}

// Serves as the commit step of a format change. The header save is given no location, so the
// members have to name the target before it is called. If it fails, both are put back: going from
// format 2 to 4, DataStorageFormat returns to 2 and the caller gets false.
bool CerebrixZnDoc::commitSliceDataLocation(const StcLocation& source, const StcLocation& target, QString& why)
{
    // The project file names the new data while the old file is still at hand.
    Prefix = target.prefix;
    DataStorageFormat = target.format;
    if (saveProjectHeaderOfSliceData(why))
        return true;
    Prefix = source.prefix;
    DataStorageFormat = source.format;
    return false;
}

bool CerebrixZnDoc::createVolumeTimeCourseMem(int format)
{
    // Zero or a negative format means the project's own. Format 4 gives voxel order and every
    // other value volume order, so a call with 0 in a project of format 4 allocates voxel order.
    const int f = format <= 0 ? DataStorageFormat : format;
    const StcGeometry g = stcGeometry();
    QString why;
    if (!checkStcGeometry(g, why))
        return fail(why);
    FunctionalDataSet data;
    if (!allocateFunctionalDataSet(data, f == 4 ? kLayoutVoxelMajor : kLayoutVolumeMajor, g.volumes,
                                   g.volumeSamples(), why))
        return fail(QStringLiteral("ERROR: Insufficient memory for creating slice time courses!"));
    std::swap(volumeTimeCourses, data);
    return true;
}

void CerebrixZnDoc::freeVolumeTimeCourseMem()
{
    volumeTimeCourses.clear();
}

bool CerebrixZnDoc::createMemForSTCVolume(int nrOfSlices, int rows, int columns)
{
    // One volume is enough for the geometry check and the size. The new buffer is filled with
    // zeros and replaces the old one only once it has been allocated.
    const StcGeometry g{rows, columns, nrOfSlices, 1};
    QString why;
    if (!checkStcGeometry(g, why))
        return fail(why);
    try {
        std::vector<std::int16_t> vol(size_t(g.volumeSamples()), 0);
        stcVolume.swap(vol);
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("FATAL ERROR: Can not get enough memory to continue !"));
    }
    return true;
}

void CerebrixZnDoc::freeSTCVolumeMemory()
{
    // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
    // vector's capacity.
    std::vector<std::int16_t>().swap(stcVolume);
}

// Changes only the order of the samples in memory; the files and DataStorageFormat stay as they
// are.
bool CerebrixZnDoc::convertSTCDWIToStorageFormatInMemOnly(int layout)
{
    if (volumeTimeCourses.layout == layout)
        return true;
    if (layout != kLayoutVolumeMajor && layout != kLayoutVoxelMajor)
        return fail(QStringLiteral("ERROR: Unknown data layout %1.").arg(layout));
    BusyCursor busy;
    // An empty set is first loaded from the project's files. The loader has already shown its own
    // message on failure, so none is added here.
    if (volumeTimeCourses.isEmpty() && !loadFullSTCDWIAsVolumeTC())
        return false;
    QString why;
    if (!rearrangeFunctionalDataSet(volumeTimeCourses, layout, why))
        return fail(why);
    return true;
}

bool CerebrixZnDoc::averageVolumesFMR()
{
    FunctionalDataSet data;
    QString why;
    {
        // The inner scope ends the busy cursor once reading is done, before the averaging starts.
        BusyCursor busy;
        if (!readStcDataSet(stcLocation(), stcGeometry(), data, why))
            return fail(why);
    }
    std::vector<std::int16_t> mean;
    if (!averageFunctionalDataSet(data, mean, why))
        return fail(why);
    // The mean comes from a set read afresh from the files, so changes held only in
    // volumeTimeCourses do not enter it. That set is dropped here, after success; a failure above
    // leaves both buffers as they were.
    stcVolume.swap(mean);
    volumeTimeCourses.clear();
    return true;
}
