/*
 * Answers questions about single voxels and VOIs from time course data and statistical maps. Time
 * course queries first settle the grid and whether the data lies in memory or on disk, then open
 * that source and read or sum its cells. VOI queries get their voxels from the list, converted
 * with the document's AC point and display convention. Two functions also change shared state: the
 * VOI time course can switch off the document's map overlay, and the MDM check reloads and empties
 * the study lists and can move the working directory.
 */
#include "roi/voi_queries.h"

#include "document/cerebrix_zn_doc.h"
#include "document/functional_data_type.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "maps/map_statistics.h"
#include "maps/map_type.h"
#include "plots/time_course_regions.h"
#include "views/slice/document_overlays.h"
#include "views/slice/map_colour.h"

#include <QDir>

#include <cmath>
#include <new>

namespace {

bool radiologicalOf(const CerebrixZnDoc& doc)
{
    return doc.RadiologicalConvention;
}

// Opens the samples of the query: the document's data in memory, or the file.
bool openSamples(const CerebrixZnDoc& doc, const RegionGrid& grid, bool onDisk, const QString& vtcFile,
                 VtcSamples& samples)
{
    // With data in memory the file name is ignored and opening cannot fail.
    if (!onDisk) {
        samples.useMemory(doc.VTCData.data(), doc.VTCData.size());
        return true;
    }
    QString why;
    if (!samples.openFile(vtcFile, grid.dataOffset, why)) {
        showWarningMessageBox(why);
        return false;
    }
    return true;
}

}  // namespace

// Also sets onDisk, which the callers pass on to choose the source, so grid and source must come
// from the same call.
RegionGrid voiQueryGrid(const CerebrixZnDoc& doc, bool otherVTC, bool& onDisk)
{
    RegionGrid g;
    if (!otherVTC) {
        static_cast<VtcGrid&>(g) = vtcGridOf(doc);
        // A linked VTC is read from its file even if the memory array holds data; an unlinked one
        // only if that array is empty.
        onDisk = doc.VTCLinked || doc.VTCData.empty();
        return g;
    }
    // The file's first box pair is the data's fastest axis (document x).
    const VtcFileRecord& h = doc.vtcInfo;
    g.nrOfVolumes = h.NrOfVolumes;
    g.resolution = h.Resolution;
    // The header's axis names are rotated against the grid's. A header with Y 52 to 172, Z 59 to
    // 197 and X 57 to 231 gives grid x 52 to 172, y 59 to 197 and z 57 to 231.
    g.xStart = h.YStart;
    g.xEnd = h.YEnd;
    g.yStart = h.ZStart;
    g.yEnd = h.ZEnd;
    g.zStart = h.XStart;
    g.zEnd = h.XEnd;
    g.dataOffset = h.HeaderSize;
    onDisk = true;
    return g;
}

// The source is opened before the position is tested, so an unreadable file gives false even for a
// voxel outside the box. True therefore does not prove that tc was written: callers should preset
// it.
bool getVoxelTC(int x, int y, int z, const QString& vtcFile, const CerebrixZnDoc& doc, std::int16_t* tc,
                bool otherVTC)
{
    bool onDisk = false;
    const RegionGrid grid = voiQueryGrid(doc, otherVTC, onDisk);
    VtcSamples samples;
    if (!openSamples(doc, grid, onDisk, vtcFile, samples))
        return false;
    if (!grid.insideMargin(x, y, z))
        return true;
    const qint64 index = grid.functionalIndex(x, y, z);
    if (index < 0)
        return true;
    QString why;
    if (!samples.read(index, grid.nrOfVolumes, tc, why)) {
        showWarningMessageBox(why);
        return false;
    }
    return true;
}

// The mean is added to what tc already holds, so the caller zeroes it for a single VOI or keeps it
// to accumulate several.
int getVOITC(const VoiList& list, int voi, const QString& vtcFile, CerebrixZnDoc& doc, float* tc, bool otherVTC)
{
    if (list.subjectSpecificVOIs) {
        // From here on voi is an index into the full list, chosen by the subject that the VTC file
        // name refers to.
        voi = getVOIIndexFromPureVOIIndexAndVTCFileName(list, voi, vtcFile);
        if (voi < 0)
            return -1;
    }
    if (!list.validVoi(voi))
        return -1;
    bool onDisk = false;
    const RegionGrid grid = voiQueryGrid(doc, otherVTC, onDisk);
    VtcSamples samples;
    if (!openSamples(doc, grid, onDisk, vtcFile, samples))
        return -1;
    // Without a map to show, the overlay flag is cleared in the document itself and stays so after
    // the call. The significance filter below is then off and all VOI voxels are used.
    if (!mapStoreHasData(doc) || doc.vmpNrOfShownMaps <= 0)
        doc.mapOverlayShown = false;
    const bool filter = list.voiSignificantOnly && doc.mapOverlayShown;
    const MapDisplay display = filter ? mapDisplayOf(doc) : MapDisplay{};
    std::vector<ClusterVoxel> voxels;
    try {
        // Room for the unfiltered voxel count; the filter can only make the list shorter.
        voxels.reserve(size_t(list.voiNrOfVoxels[size_t(voi)]));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return -1;
    }
    for (const VoiVoxel& v : voiInternalVoxels(list, voi, doc.acPoint, radiologicalOf(doc))) {
        if (filter && !isVoxelSignificant(doc, display, v.x, v.y, v.z))
            continue;
        ClusterVoxel c;
        c.x = v.x;
        c.y = v.y;
        c.z = v.z;
        voxels.push_back(c);
    }
    RegionSums sums;
    QString why;
    if (!sumRegionTimeCourses(grid, voxels, samples, sums, why)) {
        showWarningMessageBox(why);
        return -1;
    }
    // With a sum of 3000 over 4 voxels, tc[t] grows by 750. The test prevents a division by zero
    // and leaves tc unchanged when no voxel was used.
    if (sums.count > 0)
        for (int t = 0; t < grid.nrOfVolumes; ++t)
            tc[t] += sums.sums[size_t(t)] / float(sums.count);
    return sums.count;
}

bool checkSubjectsInMDMFileForVOIAnalysis(const VoiList& list, const QString& mdmFile, CerebrixZnDoc& doc,
                                          bool silent)
{
    if (!doc.loadMDM(mdmFile, FunctionalDataType::VTC))
        return false;
    const QString folder = selectPath(mdmFile);
    // Changes the directory of the whole process, and it is not restored on return.
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
    // The names are copied before the study lists are emptied, because the loop below still needs
    // them.
    const QStringList studies = doc.StudyNames;
    doc.clearStudiesGLM();
    // Stops at the first missing pair, so there is at most one warning. With no studies or no pure
    // names nothing is tested and the result is true.
    for (const QString& vtc : studies)
        for (int p = 0; p < list.nrOfPureVOIs; ++p)
            if (getVOIIndexFromPureVOIIndexAndVTCFileName(list, p, vtc) < 0) {
                if (!silent)
                    showWarningMessageBox(
                        QStringLiteral("WARNING - VTC file \"%1\" specified in MDM file refers to a subject ID which is "
                                       "not known in VOI file.\n\nSubject-specific VOI analysis option will be "
                                       "turned off.\n")
                            .arg(getFileNameFromFullFileName(vtc)));
                return false;
            }
    return true;
}

bool getCenterOfGravityOfVOI(const VoiList& list, int voi, const CerebrixZnDoc& doc, VoiCentre& out)
{
    out = VoiCentre{};
    if (!list.validVoi(voi))
        return false;
    const std::vector<VoiVoxel> tal = voiTalairachVoxels(list, voi, doc.acPoint, radiologicalOf(doc));
    const double n = double(tal.size());
    if (tal.empty())
        return true;
    double s[3] = {0, 0, 0}, q[3] = {0, 0, 0};
    for (const VoiVoxel& v : tal) {
        const double c[3] = {double(v.x), double(v.y), double(v.z)};
        for (int a = 0; a < 3; ++a) {
            s[a] += c[a];
            q[a] += c[a] * c[a];
        }
    }
    double sd[3] = {0, 0, 0};
    // Uses the sums alone: coordinates 2, 4 and 6 give s = 12 and q = 56, so (56 - 144 / 3) / 3 =
    // 2.667 and a deviation of 1.633. The lower limit of 0 keeps a tiny negative rounding error
    // from becoming NaN in the root.
    if (tal.size() > 1)
        for (int a = 0; a < 3; ++a)
            sd[a] = std::sqrt(std::max(0.0, (q[a] - s[a] * s[a] / n) / n));
    out = {s[0] / n, s[1] / n, s[2] / n, sd[0], sd[1], sd[2]};
    return true;
}

bool getMapPeakInVOI(const VoiList& list, int voi, const CerebrixZnDoc* doc, int map, VoiMapPeak& out)
{
    out = VoiMapPeak{};
    if (doc == nullptr || map < 0 || map >= doc->vmpNrOfMaps || size_t(map) >= doc->VMPs.size() || !list.validVoi(voi))
        return false;
    const int type = doc->VMPs[size_t(map)].vmpMapType;
    float best = 0.0f, bestWhole = 0.0f;
    VoiVoxel peak;
    bool found = false;
    for (const VoiVoxel& v : voiInternalVoxels(list, voi, doc->acPoint, radiologicalOf(*doc))) {
        float value = 0.0f;
        if (!insideMapBox(*doc, v.x, v.y, v.z) || !mapValueAt(*doc, map, v.x, v.y, v.z, value))
            continue;
        ++out.voxels;
        // Removes the whole-number part but keeps the sign: 3.45 is compared as 0.45 and -2.6 as
        // -0.6, so 3.45 loses to -2.6.
        const float compared = type == kMapTypeCrossCorrelation ? value - std::trunc(value) : value;
        // The first voxel read is always taken, even with value 0; among equal magnitudes the
        // earliest one stays.
        if (!found || std::fabs(compared) > std::fabs(best)) {
            best = compared;
            bestWhole = value;
            peak = v;
            found = true;
        }
    }
    // Success without a peak: the coordinates remain -1, which can also be a real Talairach
    // position, so callers have to test out.voxels.
    if (!found)
        return true;
    const VoiVoxel tal = internalToTalairach(peak, doc->acPoint, radiologicalOf(*doc));
    out.x = tal.x;
    out.y = tal.y;
    out.z = tal.z;
    out.value = type == kMapTypeCrossCorrelation ? bestWhole : best;
    const VolumeMapAR& m = doc->VMPs[size_t(map)];
    QString label;
    // The p value comes from best, the part compared, and not from the whole value stored in
    // out.value.
    pForStatValue(best, type, m.vmpDF1, m.vmpDF2, out.p, label);
    out.pText = QString::number(double(out.p), 'g', 6);
    return true;
}
