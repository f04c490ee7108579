/*
 * Reads region, VOI and file time courses into the document's RegionTimeCourse, and STC slices
 * into buffers of the caller. Each time course is built in a local vector and swapped in only on
 * success, so a failed read keeps the previous curve. The slice path works on roiPixels, which
 * must be set from free-form pixels or from the map beforehand, while the VTC path gets its region
 * with every call. Headers are kept in headerProbe and vtcInfo, where callers find the TR of the
 * run just read.
 */
#include "document/cerebrix_zn_doc.h"

#include "foundation/regular_file.h"

#include "foundation/feedback.h"
#include "protocols/region_time_courses.h"

#include <QFile>

void CerebrixZnDoc::getROIPixels(const TimeCourseRegionRecord& plot)
{
    roiPixels = roiPixelsFromFreeForm(plot);
}

void CerebrixZnDoc::getROIPixelsFromMap(const TimeCourseRegionRecord& plot)
{
    SliceMapSelection m;
    // The selection borrows the document's maps and cluster sizes by pointer, so it must not
    // outlive this call.
    m.maps = &sliceMaps;
    m.clusterSizes = &sliceMapClusterSizes;
    m.mapType = currentMapType;
    m.threshold = currentThreshMin;
    m.showPositive = sliceMapShowPositive;
    m.showNegative = sliceMapShowNegative;
    m.minClusterSize = sliceMapClusterThreshold;
    m.columns = ResolutionX;
    m.rows = ResolutionY;
    roiPixels = roiPixelsFromMap(plot, m);
}

bool CerebrixZnDoc::getROITimeCourseOfFMR(const QString& fileName)
{
    FmrDmrProbe probe;
    QString why;
    // A run whose header can not be read stops here; the last run's header is not used.
    if (!probeFmrDmrHeader(fileName, ProjectFolder, false, probe, why)) {
        showWarningMessageBox(why);
        return false;
    }
    // Stored before the data are read: if the averaging below fails, headerProbe already describes
    // this run while RegionTimeCourse still holds the earlier one.
    headerProbe = probe;
    probeNrOfVolumes = probe.probeNrOfVolumes;
    std::vector<float> tc;
    if (!regionMeanOfFmrRun(headerProbe, {ResolutionY, ResolutionX, NrOfSlices, 0}, roiPixels, secondaryFMR, tc,
                            why)) {
        showWarningMessageBox(why);
        return false;
    }
    RegionTimeCourse.swap(tc);
    return true;
}

bool CerebrixZnDoc::loadSliceTimeCourseFromSecondaryFMR(int slice)
{
    QString why;
    // Works on the header probed last, so the wanted run has to be probed first, as
    // getROITimeCourseOfFMR does.
    if (!loadSecondaryFmrSlice(headerProbe, slice, secondaryFMR, why)) {
        showWarningMessageBox(why);
        return false;
    }
    return true;
}

bool CerebrixZnDoc::getInfosFromVTC(const QString& fileName)
{
    VtcFileRecord info;
    QString why;
    if (!readVtcInfo(fileName, info, why)) {
        showWarningMessageBox(why);
        return false;
    }
    vtcInfo = std::move(info);
    // Read from vtcInfo because info has just been moved from.
    VTCInfoHeaderSize = int(vtcInfo.HeaderSize);
    return true;
}

bool CerebrixZnDoc::getROITimeCourseOfVTC(const QString& fileName, const TimeCourseRegionRecord& plot)
{
    // Must come first: the voxel numbers and the reading below both depend on the vtcInfo of this
    // very file.
    if (!getInfosFromVTC(fileName))
        return false;
    std::vector<qint64> numbers;
    for (const std::vector<ClusterVoxel>* cluster : clustersOfPlot(plot, clusterVoxels)) {
        // The clusters' numbers are simply appended, so a voxel belonging to two clusters is
        // listed twice.
        const std::vector<qint64> n = vtcVoxelNumbers(vtcInfo, *cluster);
        numbers.insert(numbers.end(), n.begin(), n.end());
    }
    std::vector<float> tc;
    QString why;
    if (!regionMeanOfVtcVoxels(fileName, vtcInfo, numbers, tc, why)) {
        showWarningMessageBox(why);
        return false;
    }
    RegionTimeCourse.swap(tc);
    return true;
}

bool CerebrixZnDoc::getVOITimeCourseOfVTC(const QString& fileName, int voiIndex)
{
    if (!getInfosFromVTC(fileName))
        return false;
    // Opened only to report an unreadable file here; it is closed again before the hook gets the
    // name.
    QFile check(fileName);
    if (!openRegularFile(check)) {
        showWarningMessageBox(QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(fileName));
        return false;
    }
    check.close();
    const VoiTimeCourseHook& hook = voiTimeCourseHook();
    if (!hook) {
        showWarningMessageBox(QStringLiteral("ERROR: VOI time courses can not be read: no VOIs are available."));
        return false;
    }
    // One zero per volume, sized from the header read above, for the hook to fill.
    std::vector<float> tc(size_t(vtcInfo.NrOfVolumes), 0.0f);
    // A failing hook ends the call without a message from here.
    if (!hook(voiIndex, fileName, *this, tc))
        return false;
    RegionTimeCourse.swap(tc);
    return true;
}

bool CerebrixZnDoc::getTimeCourseOfDAT(const QString& fileName)
{
    std::vector<float> tc;
    QString why;
    if (!readDatTimeCourse(fileName, tc, why)) {
        showWarningMessageBox(why);
        return false;
    }
    RegionTimeCourse.swap(tc);
    return true;
}

bool CerebrixZnDoc::loadTimeCourseSTCforGLM(const QString& prefix, int format, int slice, int firstVolume,
                                            int nrOfVolumes, std::vector<std::vector<std::int16_t>>& volumeImages)
{
    // Without a slash lastIndexOf gives -1 and cut becomes 0, so the folder is empty and the whole
    // prefix is the name. "/data/run1_" splits into "/data/" and "run1_".
    const int cut = int(prefix.lastIndexOf(QLatin1Char('/'))) + 1;
    const StcLocation at{prefix.left(cut), prefix.mid(cut),
                         DataFileExtension.isEmpty() ? QStringLiteral("stc") : DataFileExtension, format};
    QString why;
    if (!loadStcSliceForGLM(at, {ResolutionY, ResolutionX, NrOfSlices, nrOfVolumes}, slice, firstVolume,
                            volumeImages, why)) {
        showWarningMessageBox(why);
        return false;
    }
    return true;
}
