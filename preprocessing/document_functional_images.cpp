/*
 * Turns 16-bit functional slices into the 8-bit style display images kept in SlicePixmaps, and
 * images back into slices. stcVolume is the common work buffer: loaders or callers fill it,
 * getMinMaxOfSTCVolume() measures the display range, and the converters map it through the
 * intensity table. The measured statistics stay in volumeIntensityStats, where
 * adjustContrastBrightness() picks them up, so measuring has to come first. Slices lie one after
 * another, ResolutionY times ResolutionX values each.
 */
#include "document/cerebrix_zn_doc.h"

#include "app/settings_globals.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "preprocessing/functional_images.h"
#include "preprocessing/stc_files.h"
#include "preprocessing/worker_pool.h"

#include <new>

namespace {

// Places for n slice images; entries beyond the old size are empty images.
void sizeSliceImages(std::vector<QImage>& images, int n, bool clear)
{
    if (clear)
        images.clear();
    // Only ever grows: with 30 images and n = 25, all 30 stay, and the last five keep their old
    // content.
    if (int(images.size()) < n)
        images.resize(size_t(n));
}

// The values are passed by position, rows before columns, so their order here must follow
// SliceImageResize.
SliceImageResize resizeOf(int newRows, int newColumns, bool bilinear, bool invertIntensities, bool invertBackground,
                          float backgroundThreshold)
{
    return {newRows, newColumns, bilinear, invertIntensities, invertBackground, backgroundThreshold};
}

}   // namespace

// Measures the range of a given volume or, for null, of stcVolume. Besides low and high it
// replaces volumeIntensityStats for later contrast changes.
void CerebrixZnDoc::getMinMaxOfSTCVolume(int& low, int& high, int nrOfSlices, int rows, int columns,
                                         const std::int16_t* volume)
{
    // Starting with a qint64 keeps the whole product in 64 bits, and a negative dimension gives a
    // count of 0.
    qint64 count = qint64(std::max(nrOfSlices, 0)) * std::max(rows, 0) * std::max(columns, 0);
    if (!volume) {
        volume = stcVolume.data();
        // Only the own buffer can be bounded here; a volume passed by pointer must really hold
        // count values.
        count = std::min<qint64>(count, qint64(stcVolume.size()));
    }
    volumeIntensityStats = measureDisplayRange(volume, count, g_BlackIntensityThreshold, StdDevScale);
    low = volumeIntensityStats.low;
    high = volumeIntensityStats.high;
}

void CerebrixZnDoc::convertImageToPixmap(const std::int16_t* image, QImage& pixmap, int low, int high, int rows,
                                         int columns)
{
    pixmap = sliceToImage(image, rows, columns, low, high, intensityLut());
}

void CerebrixZnDoc::convertImageToPixmapWithDifferentResolution(const std::int16_t* image, QImage& pixmap, int low,
                                                                int high, int rows, int columns, int newRows,
                                                                int newColumns, bool bilinear, bool invertIntensities,
                                                                bool invertBackground, float backgroundThreshold)
{
    pixmap = sliceToResizedImage(image, rows, columns, low, high,
                                 resizeOf(newRows, newColumns, bilinear, invertIntensities, invertBackground,
                                          backgroundThreshold),
                                 intensityLut());
}

// Recomputes all slices with a new contrast and brightness. It reads stcVolume and writes to
// output, so with a separate output buffer repeated adjustments start from the unchanged values
// and do not add up.
void CerebrixZnDoc::adjustContrastBrightness(int contrast, int brightness, std::int16_t* output, int newRows,
                                             int newColumns)
{
    const int n = isDocumentKind(TypeExtension, DocumentKind::AMR) ? NrOfImages : NrOfSlices;
    const qint64 image = qint64(ResolutionY) * ResolutionX;
    // With 25 slices of 64 x 64, for instance, stcVolume needs 25 * 4096 = 102400 values. The size
    // of output cannot be tested, only that it is not null.
    if (n <= 0 || image <= 0 || qint64(stcVolume.size()) < n * image || !output)
        return;   // the caller fills stcVolume and sizes the output first
    const SliceDisplayStats& st = volumeIntensityStats;
    const ContrastBrightness used = applyContrastBrightness(stcVolume.data(), n * image, st.volumeIntensityMin,
                                                            st.volumeIntensityMax, st.volumeIntensityMean,
                                                            {contrast, brightness}, output);
    // The images span the volume's full minimum to maximum, not the narrower display limits low
    // and high, because the adjustment has already been applied to the values.
    const int lo = std::int16_t(st.volumeIntensityMin);
    const int hi = std::int16_t(st.volumeIntensityMax);
    const IntensityLut lut = intensityLut();
    sizeSliceImages(SlicePixmaps, n, false);
    for (int s = 0; s < n; ++s) {
        const std::int16_t* slice = output + s * image;
        // newRows of -1 keeps the acquired resolution; otherwise the slice is resized with
        // bilinear interpolation and no inversion.
        SlicePixmaps[size_t(s)] =
            newRows == -1 ? sliceToImage(slice, ResolutionY, ResolutionX, lo, hi, lut)
                          : sliceToResizedImage(slice, ResolutionY, ResolutionX, lo, hi,
                                                resizeOf(newRows, newColumns, true, false, false, 40.0f), lut);
    }
    ShowAMRFile = true;
    // The pair handed back by applyContrastBrightness() is stored, not the pair asked for.
    g_DefaultBrightness = used.brightness;
    g_DefaultContrast = used.contrast;
}

// The way back from images to 16-bit slices. FMR and DMR projects load their AMR file first, and a
// failed load leaves stcVolume as it was; other kinds use the images already present.
void CerebrixZnDoc::prepareSTCVolumeFromAMR(int nrOfSlices, int rows, int columns)
{
    const QString ext = TypeExtension.toLower();
    if ((isDocumentKind(ext, DocumentKind::FMR) || isDocumentKind(ext, DocumentKind::DMR)) && !loadAMR(LoadAMRFile, true))
        return;
    const qint64 image = qint64(std::max(rows, 0)) * std::max(columns, 0);
    // With fewer images than slices, the rest of stcVolume keeps its old values.
    const int n = std::min<int>(nrOfSlices, int(SlicePixmaps.size()));
    for (int s = 0; s < n; ++s) {
        // Tested per slice, so a buffer that is too short still receives the slices that fit.
        if (qint64(stcVolume.size()) < (s + 1) * image)
            return;   // the caller sizes stcVolume first
        imageToSlice(SlicePixmaps[size_t(s)], rows, columns, stcVolume.data() + s * image);
    }
}

// Fills SlicePixmaps at the acquired resolution from stcVolume or, with fromTimeCourses, from one
// volume of the loaded time courses. The caller supplies low and high. On unusable data it returns
// silently and leaves the existing images in place.
void CerebrixZnDoc::convertPreparedSTCVolumeToAMR(int low, int high, bool fromTimeCourses, int volume)
{
    const qint64 image = qint64(ResolutionY) * ResolutionX;
    const int S = NrOfSlices;
    if (S <= 0 || image <= 0)
        return;
    const IntensityLut lut = intensityLut();
    sizeSliceImages(SlicePixmaps, S, false);
    if (!fromTimeCourses) {
        if (qint64(stcVolume.size()) < S * image)
            return;
        // Each slice's image alone, on the worker threads.
        forEachIndexOnWorkers(NrOfWorkerThreads, S, [&](int s) {
            // Each index writes only its own element, and the vector got its size before the
            // workers started, so nothing is reallocated under them.
            SlicePixmaps[size_t(s)] = sliceToImage(stcVolume.data() + s * image, ResolutionY, ResolutionX, low, high, lut);
        });
        return;
    }
    const FunctionalDataSet& data = volumeTimeCourses;
    // The voxel count must match the slice geometry exactly, otherwise the offsets below would
    // point to wrong voxels.
    if (data.isEmpty() || volume < 0 || volume >= data.volumes || data.voxels != S * image)
        return;
    // In the voxel-major layout the values of one volume are scattered over the time courses, so a
    // slice must be collected first. One slice-sized buffer is reused for all slices.
    std::vector<std::int16_t> work;
    if (data.layout == kLayoutVoxelMajor)
        work.resize(size_t(image));
    for (int s = 0; s < S; ++s) {
        const std::int16_t* slice = nullptr;
        // Voxel 10 of slice 2 at 64 x 64 has index 2 * 4096 + 10 = 8202, and its value at this
        // volume goes to work[10].
        if (data.layout == kLayoutVoxelMajor) {
            // Gathered from the voxels' time courses.
            for (qint64 i = 0; i < image; ++i)
                work[size_t(i)] = data.timeCourse(s * image + i)[volume];
            slice = work.data();
        } else {
            // Here a volume is contiguous, so the slice can be used in place without copying.
            slice = data.volume(volume) + s * image;
        }
        SlicePixmaps[size_t(s)] = sliceToImage(slice, ResolutionY, ResolutionX, low, high, lut);
    }
}

// Converts one functional volume to resized images and saves them if a name is given. volume must
// hold NrOfSlices times ResolutionY times ResolutionX values, which a bare pointer gives no means
// to check.
bool CerebrixZnDoc::convertFuncVolumeToAMR(const QString& amrFileName, const std::int16_t* volume, int newRows,
                                           int newColumns, bool bilinear, bool invertIntensities,
                                           bool invertBackground, float backgroundThreshold)
{
    const int S = NrOfSlices;
    const qint64 image = qint64(ResolutionY) * ResolutionX;
    if (!volume || S <= 0 || image <= 0 || newRows <= 0 || newColumns <= 0)
        return false;
    int low = 0;
    int high = 0;
    getMinMaxOfSTCVolume(low, high, S, ResolutionY, ResolutionX, volume);
    const SliceImageResize z = resizeOf(newRows, newColumns, bilinear, invertIntensities, invertBackground,
                                        backgroundThreshold);
    const IntensityLut lut = intensityLut();
    // Built aside and swapped in when complete, which also leaves SlicePixmaps with exactly S
    // entries.
    std::vector<QImage> images(static_cast<size_t>(S));
    for (int s = 0; s < S; ++s)
        images[size_t(s)] = sliceToResizedImage(volume + s * image, ResolutionY, ResolutionX, low, high, z, lut);
    SlicePixmaps.swap(images);
    // An empty name means images in memory only and counts as success. If saving fails, the new
    // images remain in SlicePixmaps all the same.
    return amrFileName.isEmpty() || saveAMR(amrFileName, S);
}

bool CerebrixZnDoc::convertAveragedVolumeToAMR(const QString& amrFileName, int newRows, int newColumns,
                                               bool bilinear, bool invertIntensities, bool invertBackground,
                                               float backgroundThreshold)
{
    // The size is tested here because the next function receives only a pointer.
    if (qint64(stcVolume.size()) < qint64(NrOfSlices) * ResolutionY * ResolutionX)
        return false;   // averageVolumesFMR fills it
    return convertFuncVolumeToAMR(amrFileName, stcVolume.data(), newRows, newColumns, bilinear, invertIntensities,
                                  invertBackground, backgroundThreshold);
}

bool CerebrixZnDoc::convertFuncToAMR(const QString& amrFileName, int newRows, int newColumns, bool bilinear,
                                     bool invertIntensities, bool invertBackground, float backgroundThreshold,
                                     int volume)
{
    // Loading must succeed first, since the conversion reads stcVolume directly afterwards.
    if (!loadSTCorDWIVolumeFromSliceFiles(volume, ProjectFolder, Prefix, DataFileExtension, NrOfVolumes, NrOfSlices,
                                          ResolutionY, ResolutionX, DataStorageFormat, nullptr))
        return false;
    return convertFuncVolumeToAMR(amrFileName, stcVolume.data(), newRows, newColumns, bilinear, invertIntensities,
                                  invertBackground, backgroundThreshold);
}

// Shows the first volume, index 0, at its acquired resolution without writing an AMR file.
bool CerebrixZnDoc::convertFuncImagesToAMR()
{
    if (!loadSTCorDWIVolumeFromSliceFiles(0, ProjectFolder, Prefix, DataFileExtension, NrOfVolumes, NrOfSlices,
                                          ResolutionY, ResolutionX, DataStorageFormat, nullptr))
        return false;
    int low = 0;
    int high = 0;
    // Null selects stcVolume, which limits the count to the values it really holds.
    getMinMaxOfSTCVolume(low, high, NrOfSlices, ResolutionY, ResolutionX, nullptr);
    convertPreparedSTCVolumeToAMR(low, high, false, 0);
    // Reached only after a successful load, so a failure leaves the display switch as it was.
    ShowAMRFile = true;
    return true;
}
