/*
 * Turns VOIs into coloured meshes, using the document's secondary volume as working space. One VOI
 * at a time is written into that volume, reconstructed as a surface in the linked 3D view,
 * coloured, and joined with the clusters saved so far. The glass brain builds on this: map
 * clusters become VOIs, the VOIs become meshes, and only then does the standard brain take over
 * the secondary volume and the glass mesh join the scene. The steps share that volume and the
 * scene, so their order matters.
 */
#include "roi/voi_glass_brain.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "roi/voi_maps.h"
#include "spatial/spatial_hooks.h"
#include "surface/mesh/surface_mesh.h"
#include "surface/morphing/flattening_cuts.h"
#include "surface/scene/surface_scene.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <new>

namespace {

constexpr unsigned char kSegmentValue = 226;
const QString kClustersMesh = QStringLiteral("Clusters.srf");

// Null when the document has no 3D view, so callers test the result and look it up again after a
// step that may have opened the view.
SurfaceScene* linkedScene(const CerebrixZnDoc& doc)
{
    return doc.Has3DView ? sceneOfView(doc.Linked3DView.data()) : nullptr;
}

void retitle(CerebrixZnDoc& doc)
{
    if (g_SpatialHooks.updateViewTitle)
        g_SpatialHooks.updateViewTitle(&doc);
}

}  // namespace

// Indices are clamped to 0..254, so the black entry 255 is not used for a mesh. With the start
// colours VOI 0 is (138, 169, 217), which packs to 0x3F8AA9D9.
int voiMeshColourCode(const VoiList& list, int voi)
{
    const std::size_t e = std::size_t(std::clamp(voi, 0, 254));
    return 0x3F000000 | (int(list.overlayColorsR[e]) << 16) | (int(list.overlayColorsG[e]) << 8) |
           int(list.overlayColorsB[e]);
}

bool makeSegmentFromVOI(const VoiList& list, CerebrixZnDoc& doc, int voi, unsigned char value)
{
    if (list.voiCoordsTAL && doc.DimZ != 256) {
        showWarningMessageBox(
            QStringLiteral("ERROR: VOI was defined in TAL space. This requires a VMR resolution is 256x256x256."));
        return false;
    }
    if (!list.validVoi(voi))
        return false;
    const int nx = doc.ResolutionX, ny = doc.ResolutionY, nz = doc.DimZ;
    // Negative dimensions count as 0 here; cast directly to size_t they would become huge sizes.
    const std::size_t voxels = std::size_t(std::max(nx, 0)) * std::size_t(std::max(ny, 0)) * std::size_t(std::max(nz, 0));
    if (voxels == 0)
        return false;
    // A secondary volume that already fits is kept with its contents, and only the VOI's voxels
    // are overwritten. A caller that wants this VOI alone must zero the volume first.
    if (doc.SecondaryVMRData.size() != voxels || doc.SecondaryDimZ != nz) {
        try {
            // The new volume is complete before the swap, so running out of memory leaves the old
            // one in place.
            std::vector<unsigned char>(voxels, 0).swap(doc.SecondaryVMRData);
        } catch (const std::bad_alloc&) {
            showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
            return false;
        }
        doc.SecondaryVMRName = QStringLiteral("VOI_Segments.vmr");
        doc.SecondaryVMRFileName = combinePathAndFileName(getPathFromFullFileName(doc.FileName), doc.SecondaryVMRName);
        retitle(doc);
    }
    doc.SecondaryDimZ = nz;
    unsigned char* data = doc.SecondaryVMRData.data();
    for (const VoiVoxel& v : voiInternalVoxels(list, voi, doc.acPoint, doc.RadiologicalConvention)) {
        // Voxels outside the volume are skipped without a message; a VOI lying wholly outside
        // writes nothing and still gives true.
        if (v.x < 0 || v.x >= nx || v.y < 0 || v.y >= ny || v.z < 0 || v.z >= nz)
            continue;
        data[std::size_t(v.x) + std::size_t(v.y) * std::size_t(nx) + std::size_t(v.z) * std::size_t(nx) * std::size_t(ny)] =
            value;
    }
    return true;
}

bool makeGlassBrainFromVOIs(const VoiList& list, CerebrixZnDoc& doc, const GlassBrainHost& host, bool displayOption)
{
    if (list.nrOfVOIs < 1 || !isDocumentKind(doc.TypeExtension, DocumentKind::VMR))
        return false;
    const QString clusters = combinePathAndFileName(getPathFromFullFileName(doc.FileName), kClustersMesh);
    SurfaceScene* scene = nullptr;
    bool ok = true;
    // Asked before the first VOI's mesh; the later ones replace the run's own.
    std::optional<ReplaceGranted> ownMeshes;
    for (int i = 0; i < list.nrOfVOIs && ok; ++i) {
        // Without this the voxels of the previous VOI would be reconstructed again as part of this
        // one's mesh. On the first pass the volume may still be empty; makeSegmentFromVOI then
        // creates it.
        if (!doc.SecondaryVMRData.empty())
            std::fill(doc.SecondaryVMRData.begin(), doc.SecondaryVMRData.end(), 0);
        if (!makeSegmentFromVOI(list, doc, i, kSegmentValue))
            return false;
        doc.ShowSecondaryVMR = true;
        doc.SecondaryBlendMode = 0;
        doc.prepareBorderReconstruction(240, 100, 255, 0, doc.ResolutionX - 1, 0, doc.ResolutionY - 1, 0,
                                        doc.SecondaryDimZ - 1);
        if (host.surfaceModule)
            host.surfaceModule();
        // Looked up only after surfaceModule ran, because that call may have created the view.
        scene = linkedScene(doc);
        if (!scene || (i == 0 && !mayReplace(*scene, ReplacedContent::Meshes))) {
            ok = false;
            break;
        }
        // The grant stays alive until the function returns, covering the reconstructions of all
        // later passes. It is optional because the scene is known only inside the first pass.
        if (i == 0)
            ownMeshes.emplace(*scene, ReplacedContent::Meshes);
        if (!scene->reconstructSurface(doc, false)) {
            ok = false;
            break;
        }
        if (host.redraw)
            host.redraw();
        QCoreApplication::processEvents();
        if (SurfaceMesh* mesh = scene->current(); mesh && mesh->nrOfVertices > 0) {
            // The fill leaves its seed alone; the VOI's mesh takes its colour whole.
            const int colour = voiMeshColourCode(list, i);
            spreadToFillMesh(*mesh, CutSettings{}, 0, colour);
            mesh->colorCodes[0] = colour;
        }
        // With three VOIs, pass 0 saves the first mesh, pass 1 writes the first two and pass 2 all
        // three. A failed addMesh skips the merge.
        if (i > 0) {
            // The clusters so far join this VOI's mesh; the merge saves them.
            ok = scene->addMesh(clusters) && scene->mergeMeshes({0, 1}, clusters);
        } else {
            ok = scene->saveMesh(clusters, true);
        }
    }
    // Also reached after a failed step: the view is still set up around the meshes made so far,
    // and ok carries the failure to the caller.
    doc.ShowSecondaryVMR = false;
    retitle(doc);
    if (!scene)
        return false;
    scene->view.translationZ = -500;
    scene->view.axesMode = 3;  // the orientation indicator only
    if (host.prepareView)
        host.prepareView(displayOption);
    if (host.redraw)
        host.redraw();
    emit doc.documentChanged();
    return ok;
}

bool convertVMPToSRFGlassBrain(VoiList& list, CerebrixZnDoc& doc, const GlassBrainHost& host,
                               const QString& programFolder)
{
    const QString brain = combinePathAndFileName(programFolder, QStringLiteral("TalairachBrain.vmr"));
    const QString glass = combinePathAndFileName(programFolder, QStringLiteral("GlassBrain.srf"));
    // Both files are checked before the list, the maps or the scene are touched, so a missing one
    // changes nothing.
    for (const QString& file : {brain, glass}) {
        if (!QFileInfo(file).isFile()) {
            showWarningMessageBox(
                QStringLiteral("ERROR: The standard brain file \"%1\" is missing in the program's folder.").arg(file));
            return false;
        }
    }
    if (!convertVMPToVOIs(list, doc))
        return false;
    // Works on the whole list, so VOIs that were there before the conversion get meshes as well.
    if (!makeGlassBrainFromVOIs(list, doc, host, true))
        return false;
    // Has to wait until the meshes are done, since each VOI's pass overwrites the secondary
    // volume.
    doc.loadSecondaryVMR(brain, true, false);
    doc.ShowSecondaryVMR = true;
    retitle(doc);
    emit doc.documentChanged();
    SurfaceScene* scene = linkedScene(doc);
    if (!scene)
        return false;
    if (!scene->addMesh(glass))
        return false;
    doc.renderMeshTransparent(0.25f);
    if (host.redraw)
        host.redraw();
    return true;
}
