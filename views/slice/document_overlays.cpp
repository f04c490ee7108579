/*
 * Turns a document's fields into the records that map colouring, cluster filling and rendering
 * work on, and renders the volume from them. mapDisplayOf and anatomyOf feed the other functions,
 * so a redraw and a rendering read the map settings and voxels in the same way. VolumeRef and
 * ClusterFillInput point into the document, so it has to outlive them and its volume must not be
 * reallocated meanwhile. Greys take a detour: installDocumentColourTables writes them to global
 * tables, and the rendering reads them back from there, while its overlay colours come straight
 * from the document.
 */
#include "views/slice/document_overlays.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "views/slice/intensity_tables.h"
#include "views/slice/marker_tables.h"

#include <algorithm>
#include <new>

MapDisplay mapDisplayOf(const CerebrixZnDoc& doc)
{
    MapDisplay d;
    d.showPositive = doc.sliceMapShowPositive;
    d.showNegative = doc.sliceMapShowNegative;
    d.colorIntegrationMode = doc.colorIntegrationMode;
    d.useMaxSignificanceForBlending = doc.useMaxSignificanceForBlending;
    d.currentMapType = doc.currentMapType;
    d.currentLagMin = doc.ccLagMin;
    d.currentLagMax = doc.ccLagMax;
    d.currentThreshMin = doc.currentThreshMin;
    d.currentThreshMax = doc.currentThreshMax;
    return d;
}

// Only grey entries 0..215 are copied, so the global tables keep what they held from 216 on. The
// returned record is a separate copy and does not change when another document's colours are
// installed later.
AnatomicalColours installDocumentColourTables(const CerebrixZnDoc& doc)
{
    std::copy_n(doc.GreyTableR.begin(), 216, g_intensity_lut_r.begin());
    std::copy_n(doc.GreyTableG.begin(), 216, g_intensity_lut_g.begin());
    std::copy_n(doc.GreyTableB.begin(), 216, g_intensity_lut_b.begin());
    std::copy(doc.overlayColorR.begin(), doc.overlayColorR.end(), g_lut_r.begin());
    std::copy(doc.overlayColorG.begin(), doc.overlayColorG.end(), g_lut_g.begin());
    std::copy(doc.overlayColorB.begin(), doc.overlayColorB.end(), g_lut_b.begin());
    AnatomicalColours shown;
    std::copy_n(doc.GreyTableR.begin(), 216, shown.greyR.begin());
    std::copy_n(doc.GreyTableG.begin(), 216, shown.greyG.begin());
    std::copy_n(doc.GreyTableB.begin(), 216, shown.greyB.begin());
    shown.overlayR = doc.overlayColorR;
    shown.overlayG = doc.overlayColorG;
    shown.overlayB = doc.overlayColorB;
    return shown;
}

VolumeRef anatomyOf(const CerebrixZnDoc& doc)
{
    VolumeRef v;
    // Negative dimensions count as 0, and widening before the multiplication keeps the product
    // from overflowing int. A 256 x 256 x 256 volume needs 16777216 entries; with fewer, the
    // caller gets a default VolumeRef.
    const std::size_t need = std::size_t(std::max(0, doc.ResolutionX)) * std::size_t(std::max(0, doc.ResolutionY)) *
                             std::size_t(std::max(0, doc.DimZ));
    if (need == 0 || doc.VMRData.size() < need)
        return v;
    v.voxels = doc.VMRData.data();
    v.dimX = doc.ResolutionX;
    v.dimY = doc.ResolutionY;
    v.dimZ = doc.DimZ;
    return v;
}

ClusterFillInput clusterFillInputOf(const CerebrixZnDoc& doc)
{
    ClusterFillInput in;
    in.store = &doc;
    in.display = mapDisplayOf(doc);
    in.anatomy = anatomyOf(doc);
    in.spreadSameForAllDims = doc.funcSpreadSameForAllDims;
    in.spreadAllDims = doc.SpreadAllDims;
    in.spreadX = doc.SpreadX;
    in.spreadY = doc.SpreadY;
    in.spreadZ = doc.SpreadZ;
    in.tcNewWindow = doc.tcNewWindow;
    in.tcAddCurve = doc.tcAddCurve;
    return in;
}

MapOverlayState::MapOverlayState(CerebrixZnDoc& doc, MapOverlayState* previous)
{
    // Taken over before prepare() so that it can reuse the buffers. previous must not colour
    // voxels afterwards, because its own rule was given the address of the masks moved from here.
    if (previous)
        m_clusters = std::move(previous->m_clusters);
    const MapDisplay display = mapDisplayOf(doc);
    ensureMapColourTables(doc, doc, doc.overlayColorR, doc.overlayColorG, doc.overlayColorB);
    if (!m_clusters.prepare(doc, display, anatomyOf(doc)))
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
    // Built even after a failed prepare(), so rule() and isActive() have an object to dereference.
    m_rule = std::make_unique<MapColourRule>(doc, doc, display, &m_clusters);
}

void CerebrixZnDoc::renderVolume(int samplingDepth, int hitCount, int averageCount, int averageMode, int intensityMin,
                                 int intensityMax, bool, int, int, float lightX, float lightY, float lightZ,
                                 int gradientSize, int ambient, float weight, bool functionalData,
                                 int functionalDepth)
{
    VolumeRenderInput in;
    in.volume = anatomyOf(*this);
    // Leaves before the busy cursor is shown, and the last renderImage and volumeRendered stay as
    // they are.
    if (!in.volume.isValid())
        return;
    showBusyCursor();
    in.cross = VoxelPoint{CrossX, CrossY, CrossZ};
    in.toPoint = VoxelPoint{float(renderToPointX), float(renderToPointY), float(renderToPointZ)};
    in.smoothGradients = renderSmoothGradients;
    in.scaleX = scaleX;
    in.scaleY = scaleY;
    in.scaleZ = scaleZ;
    std::copy_n(g_intensity_lut_r.begin(), 216, in.colours.greyR.begin());
    std::copy_n(g_intensity_lut_g.begin(), 216, in.colours.greyG.begin());
    std::copy_n(g_intensity_lut_b.begin(), 216, in.colours.greyB.begin());
    in.colours.overlayR = overlayColorR;
    in.colours.overlayG = overlayColorG;
    in.colours.overlayB = overlayColorB;
    // Declared outside the if because in.maps points at the rule it owns, which has to live until
    // the rendering call.
    std::unique_ptr<MapOverlayState> maps;
    if (functionalData && vmpNrOfMaps > 0 && !VMPs.empty() && !VMPs.front().vmpData.empty()) {
        maps = std::make_unique<MapOverlayState>(*this);
        in.maps = &maps->rule();
    }
    VolumeRenderParams p;
    p.samplingDepth = samplingDepth;
    p.hitCount = hitCount;
    p.averageCount = std::max(1, averageCount);
    p.averageMode = averageMode;
    p.intensityMin = intensityMin;
    p.intensityMax = intensityMax;
    p.lightX = lightX;
    p.lightY = lightY;
    p.lightZ = lightZ;
    p.gradientSize = std::max(0, gradientSize);
    p.ambient = ambient;
    p.weight = weight;
    p.functionalData = functionalData;
    p.functionalDepth = functionalDepth;
    try {
        // The leading :: selects the free function, which this member's name would otherwise hide.
        // The null test comes before the move, since a moved-from image no longer tells whether
        // there was a result.
        QImage image = ::renderVolume(in, p, renderTables);
        volumeRendered = !image.isNull();
        renderImage = std::move(image);
    } catch (const std::bad_alloc&) {
        // No room for the tables: the last rendering is dropped, the program goes on.
        renderTables = VolumeRenderTables{};
        renderImage = QImage();
        volumeRendered = false;
        hideBusyCursor();
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return;
    }
    hideBusyCursor();
}
