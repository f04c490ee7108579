/*
 * Converts between VOIs and volume grids: VOIs become a mask, probability maps or
 * native-resolution cell indices, and the clusters of a map become VOIs. Towards a grid, each
 * voxel is brought into internal or work-grid coordinates, tested against the bounds and turned
 * into a cell index with x running fastest. Towards VOIs, cluster voxels are appended to the list
 * with the colour of their map step. The mask and probability functions make their checks and main
 * allocations before they replace a result, so a refusal leaves the earlier mask or maps in place.
 */
#include "roi/voi_maps.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "document/unsaved_document_results.h"
#include "foundation/feedback.h"
#include "maps/map_clusters.h"
#include "maps/map_type.h"
#include "roi/voi_edit.h"
#include "views/slice/document_overlays.h"
#include "views/slice/map_colour.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Start and end for each internal axis; the initialisers below rely on this member order.
struct Box {
    int xs, xe, ys, ye, zs, ze;
};

bool radiologicalOf(const CerebrixZnDoc& doc)
{
    return doc.RadiologicalConvention;
}

}  // namespace

bool createMaskFromVOIs(const VoiList& list, int resolution, bool useVTCBox, CerebrixZnDoc& doc,
                        MskFileRecord& mask, int& nrOfMaskCells)
{
    // Talairach Y, Z and X limits go to internal x, y and z, because columns run along Y, rows
    // along Z and slices along X, as in talairachToInternal.
    Box box{doc.talBoxYStart, doc.talBoxYEnd, doc.talBoxZStart, doc.talBoxZEnd, doc.talBoxXStart, doc.talBoxXEnd};
    if (useVTCBox) {
        if (doc.VTCResolution < 1 || doc.VTCNrOfVolumes < 1) {
            showWarningMessageBox(QStringLiteral("ERROR: No VTC is linked to the document - its grid can not be used for the mask."));
            return false;
        }
        // With the VTC box the caller's resolution is ignored, since the mask has to share the
        // grid of the VTC.
        resolution = doc.VTCResolution;
        box = {doc.VTCXStart, doc.VTCXEnd, doc.VTCYStart, doc.VTCYEnd, doc.VTCZStart, doc.VTCZEnd};
    }
    if (resolution < 1) {
        showWarningMessageBox(QStringLiteral("ERROR: The mask resolution must be at least 1."));
        return false;
    }
    const int dimX = doc.ResolutionX, dimY = doc.ResolutionY, dimZ = doc.DimZ;
    // Ends are held two below the dimension, so 256 columns allow an end of at most 254.
    box.xe = std::min(box.xe, dimX - 2);
    box.ye = std::min(box.ye, dimY - 2);
    box.ze = std::min(box.ze, dimZ - 2);
    MskFileRecord out;
    out.resolution = resolution;
    // An end that falls below its start, as for a box beyond a small volume, is raised to the
    // start, so the extent never turns negative.
    out.xStart = box.xs, out.xEnd = std::max(box.xe, box.xs);
    out.yStart = box.ys, out.yEnd = std::max(box.ye, box.ys);
    out.zStart = box.zs, out.zEnd = std::max(box.ze, box.zs);
    const int nx = out.cellsX(), ny = out.cellsY(), nz = out.cellsZ();
    try {
        out.cells.assign(size_t(nx) * size_t(ny) * size_t(nz), 0);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for creating VTC mask volume!"));
        return false;
    }
    int cells = 0;
    // An invalid VOI yields no voxels and so adds nothing to the mask.
    for (int v = 0; v < list.nrOfVOIs; ++v)
        for (const VoiVoxel& p : voiInternalVoxels(list, v, doc.acPoint, radiologicalOf(doc))) {
            const int i = nearestMaskCell(float(p.x - out.xStart), resolution);
            const int j = nearestMaskCell(float(p.y - out.yStart), resolution);
            const int k = nearestMaskCell(float(p.z - out.zStart), resolution);
            if (i < 0 || j < 0 || k < 0 || i >= nx || j >= ny || k >= nz)
                continue;
            unsigned char& c = out.cells[size_t(i) + size_t(j) * nx + size_t(k) * nx * ny];
            // Adds 1 only while the cell is still 0, so it must come before the cell is set.
            // Several voxels falling into one coarse cell, or shared by two VOIs, count once.
            cells += c == 0;
            c = 1;
        }
    // The mask is shown in the secondary volume only when that holds at least the document's
    // voxels; otherwise the mask is still returned. The product is taken in 64 bits to avoid
    // overflow.
    if (qint64(doc.SecondaryVMRData.size()) >= qint64(dimX) * dimY * dimZ)
        markMaskVoxels(out, dimX, dimY, dimZ, doc.SecondaryVMRData.data(), 235);
    // The caller's mask and count are written only here, so each earlier failure leaves them
    // unchanged.
    mask = std::move(out);
    nrOfMaskCells = cells;
    return true;
}

// For each pure name, counts how many subjects' VOIs cover each work-grid voxel, then averages
// those counts over each map cell as a percentage. The subject tables must be current
// (createVOIsSubjectsRepresentation), because the number of subjects is the divisor.
bool createProbabilityMapFromVOIs(const VoiList& list, const QStringList& pureNames, int resolution,
                                  CerebrixZnDoc& doc)
{
    const int subjects = list.nrOfVOISubjects;
    if (pureNames.isEmpty() || subjects <= 0 || resolution < 1 || resolution > 3)
        return false;
    // Every subject's VOI of every name first: a missing one changes nothing.
    std::vector<std::vector<int>> vois;
    for (const QString& pure : pureNames) {
        std::vector<int> row;
        for (const QString& subject : list.voiSubjects) {
            const int i = list.getVOIIndexFromVOIName(joinVoiName(subject, pure, list.voiNamingVOISubj));
            if (!list.validVoi(i)) {
                showWarningMessageBox(QStringLiteral("ERROR - Unable to retrieve information for referenced VOI #%1.").arg(i + 1));
                return false;
            }
            row.push_back(i);
        }
        vois.push_back(row);
    }
    // One counter per voxel of the 256 work grid, 32 MiB in all, reused for each name. It is
    // allocated before the user is asked and the old maps are dropped, so running out of memory
    // here costs no maps.
    std::vector<std::uint16_t> counts;
    try {
        counts.resize(size_t(256) * 256 * 256);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Not enough memory !"));
        return false;
    }
    // The probability map replaces the native-resolution maps: asked as any drop of them.
    if (!mayReplaceDocumentMaps(&doc, DocumentMaps::NativeResolution))
        return false;
    // The store is the document's own base part, so these writes change the document. The box
    // limits are kept and only the resolution is new.
    MapStoreNR& store = doc;
    store.CMPs.clear();
    store.cmpNrOfMaps = 0;
    store.cmpShownMaps.clear();
    store.cmpNrOfShownMaps = 0;
    store.cmpResolution = resolution;
    // Only whole cells count: a box from 57 to 231 gives 87 cells at resolution 2 and 58 at
    // resolution 3. A reversed box gives 0.
    const int nx = std::max(0, (store.cmpXEnd - store.cmpXStart) / resolution);
    const int ny = std::max(0, (store.cmpYEnd - store.cmpYStart) / resolution);
    const int nz = std::max(0, (store.cmpZEnd - store.cmpZStart) / resolution);
    // Each cell reads the voxels from p - a to p + b - 1 on each axis. Resolution 1 reads the
    // voxel itself; 2 and 3 read one voxel to either side as well, 27 in all. At resolution 3
    // these blocks meet without overlap, at 2 neighbours share a plane.
    const int a = resolution == 1 ? 0 : 1, b = resolution == 1 ? 1 : 2;
    for (int n = 0; n < pureNames.size(); ++n) {
        std::fill(counts.begin(), counts.end(), std::uint16_t(0));
        std::vector<size_t> cells;
        for (const int voi : vois[size_t(n)]) {
            cells.clear();
            const int* c = list.voiVoxels.data() + size_t(list.voiFirstVoxel[size_t(voi)]) * 3;
            for (int k = 0; k < list.voiNrOfVoxels[size_t(voi)]; ++k, c += 3) {
                const VoiVoxel g = list.voiCoordsTAL ? talairachToGrid({c[0], c[1], c[2]}) : VoiVoxel{c[0], c[1], c[2]};
                if (onWorkGrid(g))
                    cells.push_back(size_t(g.x) + 256 * size_t(g.y) + 65536 * size_t(g.z));
            }
            // A voxel listed twice in one VOI, must count its subject once. This keeps each
            // counter at or below the number of subjects, which the histogram index further down
            // depends on.
            std::sort(cells.begin(), cells.end());
            cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
            for (const size_t i : cells)
                ++counts[i];
        }
        VolumeMapNR map;
        map.cmpMapType = kMapTypeProbability;
        map.cmpThreshMin = 0.01f;
        map.cmpThreshMax = 100.0f;
        map.cmpMapName = QStringLiteral("ProbMap for VOI: %1").arg(pureNames[n]).left(100);
        map.cmpColorPosMin = {0, 0, 255};
        map.cmpColorPosMax = {255, 255, 0};
        map.cmpColorNegMin = {100, 0, 0};
        map.cmpColorNegMax = {100, 0, 0};
        map.cmpUseMapColors = true;
        map.cmpLUTFileName = QStringLiteral("<default>");
        map.cmpOpacity = 1.0f;
        map.cmpClusterSize = 0;
        map.cmpClusterCheck = false;
        map.cmpIncludeValuesGreaterMax = 1;
        map.cmpDF1 = subjects;
        map.cmpDF2 = 0;
        map.cmpShowPosNeg = 1;
        map.cmpFDRNrOfPValues = 0;
        map.cmpData.assign(size_t(nx) * size_t(ny) * size_t(nz), 0.0f);
        qint64 extent = 0;
        double overlap = 0.0, subjectSum = 0.0;
        std::vector<qint64> histogram(size_t(subjects), 0);
        size_t out = 0;
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i, ++out) {
                    const int px = store.cmpXStart + i * resolution, py = store.cmpYStart + j * resolution,
                              pz = store.cmpZStart + k * resolution;
                    qint64 sum = 0;
                    int voxels = 0;
                    // The block is cut off at the edges of the work grid, and voxels counts what
                    // was really read, so border cells get a true mean.
                    for (int z = std::max(0, pz - a); z <= std::min(255, pz + b - 1); ++z)
                        for (int y = std::max(0, py - a); y <= std::min(255, py + b - 1); ++y)
                            for (int x = std::max(0, px - a); x <= std::min(255, px + b - 1); ++x) {
                                const int c = counts[size_t(x) + 256 * size_t(y) + 65536 * size_t(z)];
                                ++voxels;
                                sum += c;
                                if (c > 0) {
                                    ++extent;
                                    // Runs from 0 for a single subject to 1 for all: 3 of 5
                                    // subjects add 0.5 here, 0.6 to subjectSum and one to
                                    // histogram[2]. With one subject the divisor would be 0, hence
                                    // the test.
                                    overlap += subjects > 1 ? double(c - 1) / double(subjects - 1) : 0.0;
                                    subjectSum += double(c) / subjects;
                                    ++histogram[size_t(c - 1)];
                                }
                            }
                    // Mean share of subjects in percent: a sum of 54 over 27 voxels and 4 subjects
                    // gives 50.
                    if (voxels > 0)
                        map.cmpData[out] = float(double(sum) / voxels / subjects * 100.0);
                }
        store.CMPs.push_back(std::move(map));
        ++store.cmpNrOfMaps;
        // Stands in as 1 when no voxel was covered, so the histogram shares come out as 0 and not
        // as a division by zero.
        const double e = extent > 0 ? double(extent) : 1.0;
        QString line = QStringLiteral("VOI \"%1\":  extent: %2,  mean overlap: %3,  mean subjects: %4")
                           .arg(pureNames[n])
                           .arg(extent)
                           .arg(QString::asprintf("%g", extent > 0 ? overlap / e : 0.0))
                           .arg(QString::asprintf("%g", extent > 0 ? subjectSum / e : 0.0));
        line += QStringLiteral("  histogram: ");
        QStringList entries;
        for (const qint64 h : histogram)
            entries << QString::asprintf("%10g", double(h) / e);
        line += entries.join(QLatin1Char(' '));
        appendLogLine(line);
    }
    store.cmpShownMaps = {0};
    store.cmpNrOfShownMaps = 1;
    return true;
}

// Decides how new cluster VOIs are stored: Talairach when the document's flag says so or when all
// three dimensions are 256.
bool voiListTalairachFor(const CerebrixZnDoc& doc)
{
    return doc.VoxelResolutionInTALmm || (doc.ResolutionX == 256 && doc.ResolutionY == 256 && doc.DimZ == 256);
}

// Returns the number of VOIs added, 0 when the map shows no cluster, or -1 when memory ran out
// before the list was touched. Numbering starts at "Cluster 1" on each call, whatever the list
// already holds.
int appendVoisFromMapClusters(VoiList& list, CerebrixZnDoc& doc)
{
    std::vector<MapClusterRegion> regions;
    if (!significant3DClusterRegions(doc, mapDisplayOf(doc), anatomyOf(doc), 0, regions)) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return -1;
    }
    const bool tal = voiListTalairachFor(doc);
    int n = 0;
    for (const MapClusterRegion& r : regions) {
        std::vector<VoiVoxel> voxels;
        voxels.reserve(r.voxels.size());
        for (const ClusterVoxel& c : r.voxels)
            voxels.push_back({c.x, c.y, c.z});
        appendVoi(list, QStringLiteral("Cluster %1").arg(++n), voxels, doc.acPoint, radiologicalOf(doc), tal);
        // Has to follow appendVoi, as it takes the entry of the newest VOI. From the 255th VOI on
        // they share entry 254, where the last colour written wins; entry 255 stays untouched.
        // voiMeshColourCode clamps the same way.
        const std::size_t entry = std::size_t(std::clamp(list.nrOfVOIs - 1, 0, 254));
        const std::size_t step = std::size_t(std::clamp(r.colourStep, 0, 19));
        list.overlayColorsR[entry] = doc.overlayColorR[step];
        list.overlayColorsG[entry] = doc.overlayColorG[step];
        list.overlayColorsB[entry] = doc.overlayColorB[step];
    }
    return n;
}

// The cluster settings of the first map are changed only for the search and put back afterwards.
// VOIs already in the list stay.
bool convertVMPToVOIs(VoiList& list, CerebrixZnDoc& doc)
{
    if (!isDocumentKind(doc.TypeExtension, DocumentKind::VMR) || doc.vmpNrOfMaps == 0 || doc.VMPs.empty() ||
        !mapStoreHasData(doc))
        return false;
    VolumeMapAR& m = doc.VMPs[0];
    const bool check = m.vmpClusterCheck;
    const int size = m.vmpClusterSize;
    // Asks when the size limit is off or below 50. Answering no runs the search with the map's own
    // settings.
    if (!check || size <= 49) {
        const QString tail = QStringLiteral(
            "likely result in many small clusters.\n\nFor the creation of surface clusters, it is recommended to use a "
            "larger cluster size.\n");
        const QString text =
            !check ? QStringLiteral("INFO: The cluster size for showing activated regions is turned off, which will\n") +
                         tail + QStringLiteral("Shall Cerebrix turn the cluster size on with a size of 50 cubic mm ?")
                   : QStringLiteral("INFO: The cluster size for showing activated regions is set to a small value "
                                    "(%1), which will\n")
                             .arg(size) +
                         tail + QStringLiteral("Shall Cerebrix set the cluster size to 50 cubic mm ?");
        if (showYesNoMessageBox(text))
            m.vmpClusterCheck = true, m.vmpClusterSize = 50;
    }
    showBusyCursor();
    appendVoisFromMapClusters(list, doc);
    hideBusyCursor();
    // Restored whatever the answer was, so the 50 cubic mm apply to this conversion alone.
    m.vmpClusterCheck = check;
    m.vmpClusterSize = size;
    return true;
}

// Indices follow the order of the VOI's voxels, and repeats are kept: several voxels rounding to
// one cell give its index several times. An unset resolution or an invalid VOI gives an empty
// result.
std::vector<int> convertVOIIndicesToNativeResolution(const VoiList& list, int voi, const CerebrixZnDoc& doc)
{
    std::vector<int> out;
    const int r = doc.cmpResolution;
    if (r < 1)
        return out;
    const int nx = (doc.cmpXEnd - doc.cmpXStart) / r, ny = (doc.cmpYEnd - doc.cmpYStart) / r;
    for (const VoiVoxel& v : voiInternalVoxels(list, voi, doc.acPoint, radiologicalOf(doc))) {
        // Leaves a margin inside the box: with limits 57 and 231 only positions 59 to 229 are
        // used.
        if (v.x <= doc.cmpXStart + 1 || v.x >= doc.cmpXEnd - 1 || v.y <= doc.cmpYStart + 1 ||
            v.y >= doc.cmpYEnd - 1 || v.z <= doc.cmpZStart + 1 || v.z >= doc.cmpZEnd - 1)
            continue;
        // Rounds to the nearest cell start: at resolution 3 and box start 57, x = 62 lies 5 / 3 =
        // 1.67 cells in and goes to cell 2.
        const int ix = int(std::lround(float(v.x - doc.cmpXStart) / float(r)));
        const int iy = int(std::lround(float(v.y - doc.cmpYStart) / float(r)));
        const int iz = int(std::lround(float(v.z - doc.cmpZStart) / float(r)));
        // Same layout as cmpData, x fastest, then y, then z, so the result can index the map
        // values directly.
        out.push_back(ix + iy * nx + iz * nx * ny);
    }
    return out;
}
