// The document's map processing: resampling maps onto the anatomical grid,
// Gaussian smoothing, in-slice clusters of slice maps, numbered 3D clusters
// and the mask made from them (maps/map_resampling.h, maps/map_clusters.h).
#include "document/cerebrix_zn_doc.h"
#include "document/unsaved_document_results.h"

#include "app/settings_globals.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "maps/cortex_mask.h"
#include "maps/map_clusters.h"
#include "maps/map_resampling.h"
#include "maps/map_store_ops.h"
#include "maps/map_type.h"
#include "preprocessing/worker_pool.h"
#include "spatial/spatial_hooks.h"
#include "views/slice/document_overlays.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <new>

namespace {

// Brings maps from their own grids onto the anatomical grid and turns thresholded volume maps into
// clusters and masks. showSelectedComponents frees the VMPs store and then calls
// upmixFuncResMapToVMP once per usable shown map of CMPs, so both rely on the box in vmpXStart to
// vmpZEnd and on the count vmpNrOfMaps. createMaskFromMap goes through createMaskFromVMP to
// createMapOfAllSignificant3DClusters for its labels, while createCortexBasedMask starts from
// meshes instead. The two mask paths meet at the preview, where SecondaryVMRData has to be filled
// before showMaskPreview announces the change.
const QString kNoMemory = QStringLiteral("ERROR: Insufficient memory!");

// Names longer than 100 characters keep their first 99 and a blank.
QString mapNameFor(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("<noname>");
    // A name of exactly 100 characters passes unchanged, and one of 101 comes back as 100
    // characters, the last of them blank.
    if (name.size() > 100)
        return name.left(99) + QLatin1Char(' ');
    return name;
}

// The arguments run start and end per axis, then the resolution, in the same order as the members
// of MapSourceGrid. All are plain ints, so a swapped pair would compile without a word.
MapSourceGrid gridOfBox(int xs, int xe, int ys, int ye, int zs, int ze, int r)
{
    return MapSourceGrid{xs, xe, ys, ye, zs, ze, r};
}

}  // namespace

// Resamples one map into the last slot of VMPs, either appended or as the only map. The source
// number selects which box of the document describes the values; the caller must pass an array
// that fills that box, as its length is not known here. Nothing is returned, so a caller that
// appends compares vmpNrOfMaps before and after to learn whether the map was taken.
void CerebrixZnDoc::upmixFuncResMapToVMP(const float* values, bool trilinear, bool averageLags, const QString& name,
                                         int mapType, int source, bool append)
{
    MapSourceGrid g;
    switch (source) {
    case 1:
        g = gridOfBox(VTCXStart, VTCXEnd, VTCYStart, VTCYEnd, VTCZStart, VTCZEnd, VTCResolution);
        break;
    case 2:
        g = gridOfBox(GLMBox.XStart, GLMBox.XEnd, GLMBox.YStart, GLMBox.YEnd, GLMBox.ZStart, GLMBox.ZEnd,
                      GLMBox.Resolution);
        break;
    case 3:
        g = gridOfBox(cmpXStart, cmpXEnd, cmpYStart, cmpYEnd, cmpZStart, cmpZEnd, cmpResolution);
        break;
    case 4:
        g = gridOfBox(ancovaXStart, ancovaXEnd, ancovaYStart, ancovaYEnd, ancovaZStart, ancovaZEnd, ancovaResolution);
        break;
    case 5:
        // The tensor grid comes with the diffusion tensor volume; without one nothing happens.
        return;
    default:
        showWarningMessageBox(
            QStringLiteral("ERROR - Unknown dimensions of data type, can not interpolate to VMP resolution!"));
        return;
    }
    if (!values)
        return;
    // Both ends belong to the box, so an end equal to its start passes: 10 to 10 is one voxel
    // thick.
    if (g.resolution < 1 || g.xEnd < g.xStart || g.yEnd < g.yStart || g.zEnd < g.zStart) {
        showWarningMessageBox(QStringLiteral(
            "ERROR - The map's grid has a resolution below 1 or an empty box, can not interpolate to VMP resolution!"));
        return;
    }
    // Appending to an empty store falls through to the creating branch, which is the one that sets
    // the box. A series of calls can therefore pass append as true from the first map on.
    const bool add = append && vmpNrOfMaps > 0;
    // One set of vmp box fields describes all maps held, so a map with another box could not be
    // indexed by them. The source resolution is not compared, because the result is stored at
    // resolution 1 in any case.
    if (add && (vmpXStart != g.xStart || vmpXEnd != g.xEnd || vmpYStart != g.yStart || vmpYEnd != g.yEnd ||
                vmpZStart != g.zStart || vmpZEnd != g.zEnd)) {
        showWarningMessageBox(
            QStringLiteral("ERROR - The maps held cover another box, can not add the map at VMP resolution!"));
        return;
    }
    if (add) {
        reallocateVMPMemory(1);
        vmpNrOfMaps += 1;
    } else {
        // The question comes before the box fields are overwritten. If the user keeps the maps,
        // they still match their box and count.
        if (!freeVMPMemory())
            return;   // the user kept the maps
        vmpXStart = g.xStart, vmpXEnd = g.xEnd;
        vmpYStart = g.yStart, vmpYEnd = g.yEnd;
        vmpZStart = g.zStart, vmpZEnd = g.zEnd;
        vmpNrOfMaps = 1;
        if (!allocateVMPMemory1(1))
            return;
        allocateVMPMemory2(1);
    }
    // Both branches leave the new map last: with a count of 3 after appending, VMPs[2] is filled.
    VolumeMapAR& target = VMPs[size_t(vmpNrOfMaps - 1)];
    // A thread setting of 0 or below still gives a pool of one worker.
    WorkerPool pool(std::max(1, NrOfWorkerThreads));
    resampleMapToAnatomical(values, g, trilinear, averageLags, mapType, target.vmpData.data(), &pool);
    target.vmpMapName = mapNameFor(name);
    vmpResolution = 1;
}

// Rebuilds the volume maps as a view of the selected CMPs maps, copying each map's display
// settings and colour table. mapLutR, mapLutG and mapLutB get one entry per map taken, in the
// order of vmpShownMaps, so the four lists must grow together.
void CerebrixZnDoc::showSelectedComponents(bool trilinear)
{
    // The view replaces the volume maps: unasked only when they are a view too.
    if (!freeVMPMemory() || cmpNrOfShownMaps <= 0)
        return;
    // The count and the list are separate fields, so the smaller one bounds the loop: a count of 3
    // with two entries shows two maps.
    const int shown = std::min<int>(cmpNrOfShownMaps, int(cmpShownMaps.size()));
    // Only a single selected map hands its thresholds and degrees of freedom to the document; with
    // several, the document keeps its own.
    if (shown == 1 && cmpShownMaps[0] >= 0 && size_t(cmpShownMaps[0]) < CMPs.size()) {
        const VolumeMapNR& s = CMPs[size_t(cmpShownMaps[0])];
        currentThreshMin = s.cmpThreshMin;
        currentThreshMax = s.cmpThreshMax;
        currentMapType = s.cmpMapType;
        currentDF1 = s.cmpDF1;
        currentDF2 = s.cmpDF2;
    }
    mapLutR.clear(), mapLutG.clear(), mapLutB.clear();
    vmpShownMaps.clear();
    vmpNrOfShownMaps = 0;
    std::vector<int> shownList;
    for (int k = 0; k < shown; ++k) {
        // A skipped index leaves no gap in the target store. With five maps held, a selection of
        // 0, 9 and 2 becomes the volume maps 0 and 1.
        const int si = cmpShownMaps[size_t(k)];
        if (si < 0 || size_t(si) >= CMPs.size())
            continue;
        const VolumeMapNR& s = CMPs[size_t(si)];
        currentMapType = s.cmpMapType;
        const int before = vmpNrOfMaps;
        // The store was freed above, so the first map taken creates it and sets the box, and later
        // ones are appended. All come from source 3 and thus from the same box, so the box test
        // lets them through.
        upmixFuncResMapToVMP(s.cmpData.data(), trilinear, s.cmpMapType == kMapTypeCrossCorrelation, s.cmpMapName,
                             s.cmpMapType, 3, true);
        if (vmpNrOfMaps == before)
            break;   // refused (reported)
        const int a = vmpNrOfMaps - 1;
        shownList.push_back(a);
        vmpShownMaps = shownList;   // a fresh store shows its first map by itself
        vmpNrOfShownMaps = int(shownList.size());
        // These two flags belong to the document and not to a map, so the last map taken decides
        // them. A value of 1 shows positive values, 2 negative ones and 3 both.
        sliceMapShowPositive = s.cmpShowPosNeg == 1 || s.cmpShowPosNeg == 3;
        sliceMapShowNegative = s.cmpShowPosNeg == 2 || s.cmpShowPosNeg == 3;
        VolumeMapAR& m = VMPs[size_t(a)];
        m.vmpMapType = s.cmpMapType;
        // The cluster size counts voxels, and one native voxel covers the resolution cubed in
        // anatomical ones: 4 voxels at resolution 3 become 4 * 27 = 108.
        m.vmpClusterSize = s.cmpClusterSize * cmpResolution * cmpResolution * cmpResolution;
        m.vmpClusterCheck = s.cmpClusterCheck;
        m.vmpThreshMin = s.cmpThreshMin;
        m.vmpThreshMax = s.cmpThreshMax;
        m.vmpDF1 = s.cmpDF1;
        m.vmpDF2 = s.cmpDF2;
        m.vmpShowPosNeg = s.cmpShowPosNeg;
        m.vmpFDRNrOfPValues = s.cmpFDRNrOfPValues;
        m.vmpUseMapColors = s.cmpUseMapColors;
        m.vmpLUTFileName = s.cmpLUTFileName;
        m.vmpNrOfLags = s.cmpNrOfLags;
        m.vmpLagMin = s.cmpLagMin;
        m.vmpLagMax = s.cmpLagMax;
        m.vmpCCOverlay = s.cmpCCOverlay;
        m.vmpColorPosMin = s.cmpColorPosMin;
        m.vmpColorPosMax = s.cmpColorPosMax;
        m.vmpColorNegMin = s.cmpColorNegMin;
        m.vmpColorNegMax = s.cmpColorNegMax;
        m.vmpFDRNrOfLevels = s.cmpFDRNrOfLevels;
        m.vmpFDRTable = s.cmpFDRNrOfLevels > 0 ? s.cmpFDRTable : std::vector<float>{};
        m.vmpFDRLevelIndex = s.cmpFDRLevelIndex;
        m.vmpUseFDR = s.cmpUseFDR;
        // The displayed map's colour table: its own file when it has one.
        std::array<int, 20> r{}, g{}, b{};
        // A named file that no longer exists is treated like the default, so the map falls back to
        // the overlay colours instead of raising a warning.
        const bool own = s.cmpLUTFileName != QLatin1String("<default>") && QFileInfo::exists(s.cmpLUTFileName);
        // With true, the file goes into the mapLUTColor tables, so the overlay colours that other
        // maps fall back to stay untouched.
        if (own)
            loadOverlayLUT(s.cmpLUTFileName, true);
        for (int i = 0; i < 20; ++i) {
            r[size_t(i)] = own ? mapLUTColorR[size_t(i)] : overlayColorR[size_t(i)];
            g[size_t(i)] = own ? mapLUTColorG[size_t(i)] : overlayColorG[size_t(i)];
            b[size_t(i)] = own ? mapLUTColorB[size_t(i)] : overlayColorB[size_t(i)];
        }
        mapLutR.push_back(r), mapLutG.push_back(g), mapLutB.push_back(b);
    }
    // The mark is set only when maps were made; it lets the next selection replace them without
    // asking the user.
    if (vmpNrOfMaps > 0)
        markMapsAsView(*this);
    emit documentChanged();
}

namespace {

// Smooths one map; FWHM not above 0 is refused, a kernel above 51 weights
// leaves the map silently.
void smoothOneMap(std::vector<float>& data, int nx, int ny, int nz, const MapSmoothing& options)
{
    // The pool is created inside the try as well, so running out of memory there or in the
    // smoothing ends in a warning and the program goes on.
    try {
        WorkerPool pool(std::max(1, NrOfWorkerThreads));
        if (smoothMapGaussian(data, nx, ny, nz, options, &pool) == MapSmoothResult::BadWidth)
            showWarningMessageBox(QStringLiteral("ERROR: The FWHM of the smoothing kernel must be above 0!"));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(kNoMemory);
    }
}

}  // namespace

// Smooths a map of CMPs in place on its own grid. Lag handling follows currentMapType and
// currentNrOfLags of the document, not the type stored with the map.
void CerebrixZnDoc::smoothGaussianNrVMP(int map, float fwhm, int lagMode, bool smoothLagsOnly, bool keepBorders,
                                        bool onlyAboveThreshold)
{
    if (map < 0 || size_t(map) >= CMPs.size())
        return;
    VolumeMapNR& m = CMPs[size_t(map)];
    int nx = 0, ny = 0, nz = 0;
    ::cmpGridDims(*this, nx, ny, nz);
    // The initialiser is positional, so these values must stay in the member order of
    // MapSmoothing; several neighbours are bools and would swap unnoticed.
    MapSmoothing o{fwhm, lagMode, smoothLagsOnly, keepBorders, onlyAboveThreshold, m.cmpThreshMin,
                   currentMapType == kMapTypeCrossCorrelation, currentNrOfLags};
    smoothOneMap(m.cmpData, nx, ny, nz, o);
}

void CerebrixZnDoc::smoothGaussianVMP(int map, int fwhm, int lagMode, bool smoothLagsOnly, bool keepBorders,
                                      bool onlyAboveThreshold)
{
    if (map < 0 || size_t(map) >= VMPs.size())
        return;
    VolumeMapAR& m = VMPs[size_t(map)];
    MapSmoothing o{float(fwhm), lagMode, smoothLagsOnly, keepBorders, onlyAboveThreshold, m.vmpThreshMin,
                   currentMapType == kMapTypeCrossCorrelation, currentNrOfLags};
    // The box ends are inclusive, hence the added 1: a box from 50 to 59 has 10 voxels along that
    // axis.
    smoothOneMap(m.vmpData, vmpXEnd - vmpXStart + 1, vmpYEnd - vmpYStart + 1, vmpZEnd - vmpZStart + 1, o);
}

// Applies new display thresholds. An anatomical document without slice images only passes them to
// its single shown volume map; otherwise the in-slice cluster sizes of the first slice map set are
// computed again. The lower threshold is settled first because the significance test needs it.
void CerebrixZnDoc::overlayPMap(float threshMin, float threshMax)
{
    const bool folded = currentMapType == kMapTypeR || currentMapType == kMapTypeCrossCorrelation;
    float clusterMax = 10000.0f;
    if (folded) {
        // For r and lag maps both limits are held at 1 or below. If 1.0 is asked for both, the
        // lower one moves to 0.99 so that the range is not empty.
        float lo = std::min(1.0f, threshMin > 0.0f ? threshMin : 0.0f);
        const float hi = std::min(1.0f, threshMax > 0.01f ? threshMax : 0.01f);
        if (lo >= hi)
            lo -= 0.01f;
        currentThreshMin = lo;
        clusterMax = 1.0f;
    } else {
        currentThreshMin = threshMin > 0.0f ? threshMin : 0.0f;
    }
    // This upper limit is only for sizing the clusters: 1 for r and lag maps, 10000 for the
    // others. The wanted maximum replaces it further down, so cluster sizes do not depend on the
    // maximum chosen for display.
    currentThreshMax = clusterMax;
    const bool anatomical = isDocumentKind(TypeExtension, DocumentKind::VMR);
    if (anatomical && SlicePixmaps.empty()) {
        currentThreshMax = threshMax > 0.01f ? threshMax : 0.01f;
        if (vmpNrOfShownMaps == 1 && !vmpShownMaps.empty() && vmpShownMaps[0] >= 0 &&
            size_t(vmpShownMaps[0]) < VMPs.size()) {
            // Written back only when exactly one map is shown; with several, each keeps the
            // thresholds stored with it.
            VMPs[size_t(vmpShownMaps[0])].vmpThreshMin = currentThreshMin;
            VMPs[size_t(vmpShownMaps[0])].vmpThreshMax = currentThreshMax;
        }
        emit documentChanged();
        return;
    }
    // Slice images of an anatomical document bring their own size.
    int rows = ResolutionY, columns = ResolutionX;
    int slices = NrOfSlices;
    if (anatomical) {
        rows = SlicePixmaps.front().height();
        columns = SlicePixmaps.front().width();
        slices = int(SlicePixmaps.size());
    }
    auto emptySet = [](const std::vector<std::vector<float>>& set) { return set.empty() || set[0].empty(); };
    // The sets build on each other: a missing second set also hides the third and fourth, and a
    // missing third hides the fourth.
    if (emptySet(sliceMaps2))
        sliceMapShown[1] = sliceMapShown[2] = sliceMapShown[3] = false;
    if (emptySet(sliceMaps3))
        sliceMapShown[2] = sliceMapShown[3] = false;
    if (emptySet(sliceMaps4))
        sliceMapShown[3] = false;
    nrOfSliceMapSets = emptySet(sliceMaps) ? 0 : 1;
    nrOfShownSliceMapSets = sliceMapShown[0] ? 1 : 0;
    // Negative sizes are raised to 0 before the cast, as they would otherwise turn into huge
    // unsigned numbers.
    const std::size_t pixels = std::size_t(std::max(0, rows)) * std::size_t(std::max(0, columns));
    if ((sliceMapShowPositive || sliceMapShowNegative) && nrOfShownSliceMapSets >= 1 && pixels > 0) {
        // The document may name more slices than there are maps, so the smaller number bounds the
        // loop and its index into sliceMaps.
        slices = std::min(slices, int(sliceMaps.size()));
        if (int(sliceMapClusterSizes.size()) < slices)
            sliceMapClusterSizes.resize(size_t(slices));
        // One buffer serves all slices, which works because its content is used up by
        // sliceClusterSizes before the next slice begins.
        std::vector<std::uint8_t> significant(pixels);
        for (int s = 0; s < slices; ++s) {
            const std::vector<float>& map = sliceMaps[size_t(s)];
            if (map.size() < pixels)
                continue;   // a slice without a map
            std::vector<std::int32_t>& sizes = sliceMapClusterSizes[size_t(s)];
            sizes.assign(pixels, 0);
            sliceMapSignificance(map.data(), pixels, currentMapType, sliceMapShowPositive, sliceMapShowNegative,
                                 currentThreshMin, currentThreshMax, significant.data());
            sliceClusterSizes(significant.data(), rows, columns, sizes.data());
        }
    }
    const float hi = threshMax > 0.01f ? threshMax : 0.01f;
    if (folded) {
        currentThreshMax = std::min(1.0f, hi);
    } else {
        // With a lower threshold of 5 and a wanted maximum of 3, the test below sets the maximum
        // to 6.
        currentThreshMax = hi;
        // Whatever the type, the upper threshold ends above the lower one.
        if (currentThreshMin >= currentThreshMax)
            currentThreshMax = currentThreshMin + 1.0f;
    }
    emit documentChanged();
}

// Fills labels with numbered clusters of one volume map. The caller owns the buffer and must size
// it to ResolutionX * ResolutionY * DimZ, as createMaskFromVMP does. Unsuitable input returns
// false without a message; only a failed labelling is reported.
bool CerebrixZnDoc::createMapOfAllSignificant3DClusters(int map, std::uint16_t* labels)
{
    // The index is held against both the count and the vector, since the two are kept separately
    // and only the vector's size makes the access valid.
    if (!isDocumentKind(TypeExtension, DocumentKind::VMR) || map < 0 || map >= vmpNrOfMaps || size_t(map) >= VMPs.size() ||
        VMPs[size_t(map)].vmpData.empty() || !labels)
        return false;
    const VolumeRef anatomy = anatomyOf(*this);
    if (!anatomy.isValid())
        return false;
    if (!labelSignificant3DClusters(*this, mapDisplayOf(*this), anatomy, map, labels)) {
        showWarningMessageBox(kNoMemory);
        return false;
    }
    return true;
}

// Labels the clusters of the first shown map on the full anatomical grid and condenses them into
// mask cells. The voxel count is zeroed at the start, so it reads 0 after every failure; the mask
// may be used only when the result is true.
bool CerebrixZnDoc::createMaskFromVMP(int resolution, int& nrOfMaskVoxels, bool useMapBox, MskFileRecord& mask)
{
    nrOfMaskVoxels = 0;
    if (resolution < 1)
        return false;
    const int dx = ResolutionX, dy = ResolutionY, dz = DimZ;
    std::vector<std::uint16_t> labels;
    try {
        // Each voxel takes two bytes, so a grid of 256 cubed needs 32 MiB. The resize also sets
        // all labels to 0.
        labels.resize(std::size_t(std::max(0, dx)) * std::size_t(std::max(0, dy)) * std::size_t(std::max(0, dz)));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for creating cluster map!"));
        return false;
    }
    // With no map marked as shown, map 0 is taken; whether it exists is checked in the labelling
    // method.
    const int shownMap = vmpNrOfShownMaps > 0 && !vmpShownMaps.empty() ? vmpShownMaps[0] : 0;
    if (!createMapOfAllSignificant3DClusters(shownMap, labels.data()))
        return false;
    MaskGridBox box;
    // The two boxes name their axes differently: the Y pair of the talBox fields goes to x, the Z
    // pair to y and the X pair to z.
    if (useMapBox)
        box = MaskGridBox{vmpXStart, vmpXEnd, vmpYStart, vmpYEnd, vmpZStart, vmpZEnd};
    else
        box = MaskGridBox{talBoxYStart, talBoxYEnd, talBoxZStart, talBoxZEnd, talBoxXStart, talBoxXEnd};   // functional box
    // The ends are kept at least one plane away from the last index: in a dimension of 256 an end
    // of 255 becomes 254.
    box.xEnd = std::min(box.xEnd, dx - 2);
    box.yEnd = std::min(box.yEnd, dy - 2);
    box.zEnd = std::min(box.zEnd, dz - 2);
    try {
        maskFromClusterLabels(labels.data(), dx, dy, dz, resolution, box, mask);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for creating VTC mask volume!"));
        return false;
    }
    nrOfMaskVoxels = int(std::count(mask.cells.begin(), mask.cells.end(), std::uint8_t(1)));
    return true;
}

// Shows SecondaryVMRData as the secondary volume. The caller must have filled it for the current
// dimensions. The file name is only composed from the document's folder and the given name;
// nothing is written under it here.
void CerebrixZnDoc::showMaskPreview(const QString& name)
{
    SecondaryDimZ = DimZ;
    SecondaryVMRName = name;
    SecondaryVMRFileName = combinePathAndFileName(getPathFromFullFileName(FileName), name);
    ShowSecondaryVMR = true;
    SecondaryBlendMode = 0;
    // The hooks are optional, and an unset one is skipped.
    if (g_SpatialHooks.volumeToolsTakeLoadedTransformation)
        g_SpatialHooks.volumeToolsTakeLoadedTransformation(this);
    if (g_SpatialHooks.updateViewTitle)
        g_SpatialHooks.updateViewTitle(this);
    emit documentChanged();
}

bool CerebrixZnDoc::createMaskFromMap(int resolution, bool)
{
    if (!isDocumentKind(TypeExtension, DocumentKind::VMR))
        return false;
    showBusyCursor();
    // The destructor restores the cursor on every way out, including the early returns below.
    struct CursorBack {
        ~CursorBack() { hideBusyCursor(); }
    } cursorBack;
    // A linked VTC decides the resolution first, then a GLM; the caller's value counts only when
    // neither is there.
    if (VTCNrOfVolumes >= 1)
        resolution = VTCResolution;
    else if (glmType >= 0)
        resolution = GLMBox.Resolution;
    MskFileRecord mask;
    int count = 0;
    // The mask is made before a file name is asked for, so a map that gives no mask never opens
    // the dialog.
    if (!createMaskFromVMP(resolution, count, true, mask))
        return false;
    const QString file = chooseSaveFileName(nullptr, QStringLiteral("Save MSK File"), QDir::currentPath(),
                                            QStringLiteral("3D mask files (*.msk)"));
    // The file is written before the preview is built. A false result from the preview step
    // therefore does not mean that the file is missing.
    if (file.isEmpty() || !saveMaskFile(file, mask))
        return false;
    // Preview as the secondary volume.
    const std::size_t n = std::size_t(std::max(0, ResolutionX)) * std::size_t(std::max(0, ResolutionY)) *
                          std::size_t(std::max(0, DimZ));
    try {
        SecondaryVMRData.assign(n, 0);
    } catch (const std::bad_alloc&) {
        SecondaryVMRData.clear();
        showWarningMessageBox(kNoMemory);
        return false;
    }
    markMaskVoxels(mask, ResolutionX, ResolutionY, DimZ, SecondaryVMRData.data(), 235);
    showMaskPreview(QStringLiteral("MaskFromVMP.vmr"));
    // The log pane shows the report as its page.
    feedbackSink().setInfoPageHtml(QStringLiteral("<html><head></head><body><br><h3>VTC mask created from VMP</h3><p>%1 "
                                             "voxels im mask, mask resolution: %2.</p><br><br>")
                                  .arg(count)
                                  .arg(mask.resolution));
    showLogTab();
    return true;
}

// Running out of memory here ends the program, unlike in the smoothing and mask methods, which
// warn and return.
void CerebrixZnDoc::getClusterMemory(int n, int mode)
{
    try {
        growClusterTables(*this, n, mode);
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(kNoMemory);
        terminateCerebrix();
    }
}

// Builds a mask from the meshes of a 3D view, saves it and previews it. The inputs and the file
// name are settled first, so cancelling costs no computation.
void CerebrixZnDoc::createCortexBasedMask(QObject* view, int resolution, bool restrictToVTC)
{
    const bool vtcLinked = VTCNrOfVolumes >= 1;
    if (restrictToVTC && !vtcLinked) {
        showWarningMessageBox(
            QStringLiteral("ERROR: No VTC file available. Link a VTC file and then use this function."));
        return;
    }
    CortexMaskMeshes meshes;
    if (!g_CortexMaskSource || !g_CortexMaskSource(view, meshes)) {
        showWarningMessageBox(QStringLiteral("ERROR: No 3D view with meshes is available for a cortex-based mask."));
        return;
    }
    const QString file = chooseSaveFileName(nullptr, QStringLiteral("Save MSK File"), QDir::currentPath(),
                                            QStringLiteral("Cortex-based VTC mask files (*.msk)"));
    if (file.isEmpty())
        return;
    showBusyCursor();
    struct CursorBack {
        ~CursorBack() { hideBusyCursor(); }
    } cursorBack;
    const std::size_t n = std::size_t(std::max(0, ResolutionX)) * std::size_t(std::max(0, ResolutionY)) *
                          std::size_t(std::max(0, DimZ));
    std::vector<std::uint8_t> brain;   // the VTC's first volume, when the mask keeps to it
    if (vtcLinked) {
        showVolumeOfVTC(0, true);
        // A copy is needed because SecondaryVMRData is overwritten by the preview below. The size
        // test also guarantees that brain[i] exists for every i below n.
        if (restrictToVTC && SecondaryVMRData.size() >= n)
            brain = SecondaryVMRData;
    }
    MskFileRecord mask;
    QString why;
    try {
        // An empty brain is passed as null, which stands for a mask without the VTC restriction.
        if (!buildCortexMask(meshes, ResolutionX, ResolutionY, DimZ, resolution, brain.empty() ? nullptr : brain.data(),
                             mask, why)) {
            showWarningMessageBox(why);
            return;
        }
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for creating VTC mask volume!"));
        return;
    }
    const int count = int(countMaskCells(mask));
    if (!saveMaskFile(file, mask))
        return;
    try {
        SecondaryVMRData.assign(n, 0);
    } catch (const std::bad_alloc&) {
        SecondaryVMRData.clear();
        showWarningMessageBox(kNoMemory);
        return;
    }
    markMaskVoxels(mask, ResolutionX, ResolutionY, DimZ, SecondaryVMRData.data(), 235);
    // This blanks preview voxels where the VTC's first volume is 10 or less; the mask and its
    // saved file are not changed by it.
    if (!brain.empty())
        for (std::size_t i = 0; i < n; ++i)
            if (brain[i] <= 10)
                SecondaryVMRData[i] = 0;
    showMaskPreview(QStringLiteral("CortexBasedVTCMaskAsVMR.vmr"));
    feedbackSink().setInfoPageHtml(
        QStringLiteral("<html><head></head><body><br><h3>Cortex-based VTC mask</h3><p>%1 surface voxels</p><p>%2 "
                       "voxels in full Talairach-space</p><p>voxel size: %3mm x %3mm x %3mm</p><br><br>")
            .arg(count)
            .arg(qint64(mask.cellsX()) * mask.cellsY() * mask.cellsZ())
            .arg(mask.resolution));
    showLogTab();
}
