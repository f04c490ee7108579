// Diffusion maps of the document's tensor volume: mean diffusivity and
// fractional anisotropy into the slice maps of a DMR or the native-resolution
// store of a VMR, and the three direction maps of a VMR.

#include "document/cerebrix_zn_doc.h"

#include "diffusion/diffusion_maps.h"
#include "document/document_kind.h"
#include "document/unsaved_document_results.h"
#include "foundation/feedback.h"
#include "maps/map_type.h"

namespace {

const char* mapName(DiffusionMap map)
{
    return map == DiffusionMap::MeanDiffusivity ? "Mean Diffusivity" : "Fractional Anisotropy";
}

int mapTypeCode(DiffusionMap map)
{
    return map == DiffusionMap::MeanDiffusivity ? kMapTypeMeanDiffusivity : kMapTypeFractionalAnisotropy;
}

// Native-resolution store over the tensor grid, n maps of zeros; false when
// the user kept the maps it holds.
bool storeOnTensorGrid(CerebrixZnDoc& d, const TensorVolume& tv, int n)
{
    // Must come before the box is changed: if the user keeps the existing maps, their geometry has
    // to stay with them.
    if (!d.freeCMPsMemory())
        return false;
    // The x voxel size, cut to a whole number, serves all three axes. The end is the start plus
    // the grid length in these units: origin 58, 40 voxels and size 2 give 138.
    const int r = int(tv.voxelSizeX);
    d.cmpResolution = r;
    d.cmpXStart = int(tv.originX);
    d.cmpXEnd = d.cmpXStart + tv.dimX * r;
    d.cmpYStart = int(tv.originY);
    d.cmpYEnd = d.cmpYStart + tv.dimY * r;
    d.cmpZStart = int(tv.originZ);
    d.cmpZEnd = d.cmpZStart + tv.dimZ * r;
    d.cmpNrOfMaps = n;
    d.cmpNrOfTimePoints = 0;
    d.cmpNrOfComponentParams = 0;
    if (!d.allocateCMPsMemory1(n, 0, 0))
        return false;
    d.allocateCMPsMemory2();
    return true;
}

// Resets everything a map may still carry from earlier use, including degrees of freedom and the
// FDR table. With ownColours the map's own colour range applies, which the caller has to set as
// well.
void setMapParameters(VolumeMapNR& m, int type, MapThresholds t, bool ownColours)
{
    m.cmpClusterSize = 4;
    m.cmpClusterCheck = false;
    m.cmpThreshMin = t.lower;
    m.cmpThreshMax = t.upper;
    m.cmpDF1 = m.cmpDF2 = 0;
    m.cmpFDRNrOfPValues = 0;
    m.cmpFDRTable.clear();
    m.cmpMapType = type;
    m.cmpUseMapColors = ownColours;
    m.cmpLUTFileName = QStringLiteral("<default>");
    m.cmpOpacity = 1.0f;
    m.cmpShowPosNeg = 1;
}

// Sends the same values to one of two targets: slice maps for a DMR, the native-resolution store
// for a VMR. Other document kinds and a document without tensors are left unchanged.
void computeScalarMap(CerebrixZnDoc& d, DiffusionMap map)
{
    if (!d.tensorVolume)
        return;
    const bool dmr = isDocumentKind(d.TypeExtension, DocumentKind::DMR);
    if (!dmr && !isDocumentKind(d.TypeExtension, DocumentKind::VMR))
        return;
    const TensorVolume& tv = *d.tensorVolume;
    const std::vector<float> values = diffusionMapValues(tv, map);
    const MapThresholds t = diffusionMapThresholds(map);
    if (dmr) {
        if (tv.dimX != d.ResolutionX || tv.dimY != d.ResolutionY || tv.dimZ != d.NrOfSlices)
            return;   // tensors of another grid
        const size_t image = size_t(tv.dimX) * size_t(tv.dimY);
        std::vector<std::vector<float>> maps(size_t(tv.dimZ));
        // Cuts the flat values into slices, which works because z runs outermost. For 128 x 128
        // images slice 2 takes values 32768 to 49151.
        for (int z = 0; z < tv.dimZ; ++z)
            maps[size_t(z)].assign(values.begin() + qint64(z) * qint64(image),
                                   values.begin() + qint64(z + 1) * qint64(image));
        // Comes before the threshold and name settings, so a refusal leaves the display of the old
        // maps as it was.
        if (!replaceSliceMaps(d, std::move(maps)))
            return;   // the user kept the maps
        d.currentThreshMin = t.lower;
        d.currentThreshMax = t.upper;
        d.currentMapType = mapTypeCode(map);
        d.sliceMapShowNegative = false;
        d.nrOfSliceMapSets = 1;
        d.sliceMapShown[0] = true;
        d.currentMapName = QLatin1String(mapName(map));
        d.overlayPMap(t.lower, t.upper);
        emit d.documentChanged();
        return;
    }
    if (!storeOnTensorGrid(d, tv, 1))
        return;
    VolumeMapNR& m = d.CMPs[0];
    // The store was laid out over the tensor grid, so the values fit it one to one.
    m.cmpData = values;
    m.cmpMapName = QLatin1String(mapName(map));
    setMapParameters(m, mapTypeCode(map), t, false);
    d.useMaxSignificanceForBlending = 0;
    d.currentMapType = mapTypeCode(map);
    d.currentThreshMin = t.lower;
    d.currentThreshMax = t.upper;
    d.cmpShownMaps = {0};
    d.cmpNrOfShownMaps = 1;
    d.showSelectedComponents(d.cmpInterpolate);
    d.emitVolumeMapsChangedSignal();
}

}  // namespace

void CerebrixZnDoc::computeMeanDiffusivityMap()
{
    computeScalarMap(*this, DiffusionMap::MeanDiffusivity);
}

void CerebrixZnDoc::computeFractionalAnisotropyMap()
{
    computeScalarMap(*this, DiffusionMap::FractionalAnisotropy);
}

// Fills three maps over one grid, one colour channel each, so that their mixture shows the fibre
// direction. Only VMR projects have the store this needs; for others the call does nothing.
void CerebrixZnDoc::computeDirectionColorMap(int mode, bool weightWithFA)
{
    if (!tensorVolume || !isDocumentKind(TypeExtension, DocumentKind::VMR))
        return;
    const TensorVolume& tv = *tensorVolume;
    if (!storeOnTensorGrid(*this, tv, 3))
        return;
    size_t i = 0;
    // The loops must keep z outermost and x innermost, because i is simply counted up and has to
    // match the order of the map data.
    for (int z = 0; z < tv.dimZ; ++z)
        for (int y = 0; y < tv.dimY; ++y)
            for (int x = 0; x < tv.dimX; ++x, ++i) {
                const std::array<float, 3> v = directionColorValues(tv.record(x, y, z), mode, weightWithFA);
                for (int k = 0; k < 3; ++k)
                    CMPs[size_t(k)].cmpData[i] = v[size_t(k)];
            }
    const MapThresholds t = directionMapThresholds(mode, weightWithFA);
    currentThreshMin = t.lower;
    currentThreshMax = t.upper;
    currentMapType = kMapTypeT;
    const char* names[3] = {"Main Direction X", "Main Direction Y", "Main Direction Z"};
    for (int k = 0; k < 3; ++k) {
        VolumeMapNR& m = CMPs[size_t(k)];
        m.cmpMapName = QLatin1String(names[k]);
        setMapParameters(m, kMapTypeT, t, true);
        // Each conditional picks the one channel to set: map X runs from red 200 to 255, map Y
        // likewise in green, map Z in blue. Positive and negative ends share the colours, as the
        // values carry no sign.
        MapColor from{0, 0, 0}, to{0, 0, 0};
        (k == 0 ? from.r : k == 1 ? from.g : from.b) = 200;
        (k == 0 ? to.r : k == 1 ? to.g : to.b) = 255;
        m.cmpColorPosMin = m.cmpColorNegMin = from;
        m.cmpColorPosMax = m.cmpColorNegMax = to;
    }
    useMaxSignificanceForBlending = weightWithFA ? 1 : 0;
    colorIntegrationMode = 2;
    cmpShownMaps = {0, 1, 2};
    cmpNrOfShownMaps = 3;
    showSelectedComponents(cmpInterpolate);
    emitVolumeMapsChangedSignal();
    // The raw maps are shown first and then smoothed one by one; documentChanged() follows last,
    // after all three are done.
    for (int k = 0; k < 3; ++k)
        smoothGaussianNrVMP(k, 2.0f, 0, false, false, false);
    emit documentChanged();
}

// The busy cursor is handled here and not in the computation, so the early returns there cannot
// skip hiding it.
void CerebrixZnDoc::slotComputeMeanDiffusivityMap()
{
    showBusyCursor();
    computeMeanDiffusivityMap();
    hideBusyCursor();
}

void CerebrixZnDoc::slotComputeFractionalAnisotropyMap()
{
    showBusyCursor();
    computeFractionalAnisotropyMap();
    hideBusyCursor();
}
