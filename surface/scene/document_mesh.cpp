/*
 * Connects a volume document with the surface scene of its 3D view, in both directions. Document
 * methods find the scene through a lookup function that must be installed first, and then save,
 * colour or morph its current mesh; without a lookup, view or mesh they do nothing or return
 * false. Scene methods take a document and read its voxels to build or move a mesh, or write into
 * them. Morphing settings live in the scene, so values set by one call remain for the next.
 */
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "surface/mesh/mesh_normals.h"
#include "surface/mesh/nearest_vertex.h"
#include "surface/mesh/surface_reconstruction.h"

#include <algorithm>
#include <cmath>
#include "surface/scene/surface_scene.h"

namespace {
// A function-local static is built on first use, so the lookup can be installed during start-up
// whatever the order in which other statics are initialised.
SceneOfViewLookup& lookup()
{
    static SceneOfViewLookup l;
    return l;
}
}  // namespace

void setSceneOfViewLookup(SceneOfViewLookup l)
{
    lookup() = std::move(l);
}

bool sceneOfViewLookupInstalled()
{
    return bool(lookup());
}

// Null when the view is null, no lookup is installed or the lookup finds nothing, so callers need
// a single test.
SurfaceScene* sceneOfView(QObject* view)
{
    return view && lookup() ? lookup()(view) : nullptr;
}

bool CerebrixZnDoc::saveMesh(const QString& fileName)
{
    if (!isDocumentKind(TypeExtension, DocumentKind::VMR) || fileName.isEmpty() || !Has3DView)
        return false;
    SurfaceScene* scene = sceneOfView(Linked3DView.data());
    return scene && scene->saveMesh(fileName, true);
}

// The scene is const, but the document is not: grid points straight at its voxels. The size check
// therefore has to come first, so that the grid does not describe more voxels than the data holds.
void SurfaceScene::projectMeshIntoVMR(CerebrixZnDoc& doc) const
{
    if (currentMesh < 0 || doc.VMRData.empty())
        return;
    const size_t voxels = size_t(doc.dimX()) * size_t(doc.dimY()) * size_t(doc.DimZ);
    if (doc.VMRData.size() < voxels)
        return;
    VolumeGrid grid{doc.VMRData.data(), doc.dimX(), doc.dimY(), doc.DimZ,
                    doc.VoxelSizeX, doc.VoxelSizeY, doc.VoxelSizeZ,
                    float(doc.OffsetX), float(doc.OffsetY), float(doc.OffsetZ)};
    projectMeshIntoVolume(meshes[currentMesh], grid);
}

// Gives half the extent along each axis. With an offset or the Talairach flag set, the framing
// cube counts: a cube of 256 at voxel size 1 gives 128. Otherwise the volume's own size counts:
// 180 columns of 0.5 give 45. Unless all three voxel sizes are positive, 1 is used for each of
// them.
void SurfaceScene::meshCentreFor(const CerebrixZnDoc& doc, float& x, float& y, float& z)
{
    const bool knownSize = doc.VoxelSizeX > 0 && doc.VoxelSizeY > 0 && doc.VoxelSizeZ > 0;
    const float sx = knownSize ? doc.VoxelSizeX : 1.0f, sy = knownSize ? doc.VoxelSizeY : 1.0f,
                sz = knownSize ? doc.VoxelSizeZ : 1.0f;
    const bool framed = doc.OffsetX != 0 || doc.OffsetY != 0 || doc.OffsetZ != 0 || doc.VoxelResolutionInTALmm;
    const float cube = float(doc.FramingCubeDim);
    x = (framed ? cube : float(doc.dimX())) * sx * 0.5f;
    y = (framed ? cube : float(doc.dimY())) * sy * 0.5f;
    z = (framed ? cube : float(doc.DimZ)) * sz * 0.5f;
}

bool SurfaceScene::reconstructSurface(const CerebrixZnDoc& doc, bool extendedNeighbors)
{
    ReconstructionVolume vol;
    // A secondary volume that is shown and has data takes precedence. It brings its own slice
    // count but shares the document's columns and rows.
    const bool secondary = doc.ShowSecondaryVMR && !doc.SecondaryVMRData.empty();
    const std::vector<unsigned char>& data = secondary ? doc.SecondaryVMRData : doc.VMRData;
    vol.columns = doc.dimX();
    vol.rows = doc.dimY();
    vol.slices = secondary ? doc.SecondaryDimZ : doc.DimZ;
    if (data.empty() || data.size() < size_t(vol.columns) * size_t(vol.rows) * size_t(std::max(vol.slices, 0))) {
        showWarningMessageBox(QStringLiteral("There is no segmented volume to reconstruct a surface from."));
        return false;
    }
    // vol borrows the document's voxels, so that vector must not be resized until the
    // reconstruction has finished.
    vol.voxels = data.data();
    vol.voxelX = doc.VoxelSizeX;
    vol.voxelY = doc.VoxelSizeY;
    vol.voxelZ = doc.VoxelSizeZ;
    vol.offsetX = doc.OffsetX;
    vol.offsetY = doc.OffsetY;
    vol.offsetZ = doc.OffsetZ;
    vol.framingCube = doc.FramingCubeDim;
    vol.talairachMillimetres = doc.VoxelResolutionInTALmm;
    // The user is asked before the long computation starts, and a refusal ends here with nothing
    // changed. The permission is handed on to placeBuilt later.
    const std::optional<MeshesMayGo> granted = askToReplaceMeshes(*this);
    if (!granted)
        return false;
    SurfaceMesh built;
    QString why;
    showBusyCursor();
    const bool ok = reconstructSurfaceMesh(vol, extendedNeighbors, built, why);
    // The busy cursor is removed before any warning appears, on success and failure alike.
    hideBusyCursor();
    if (!ok) {
        showWarningMessageBox(why);
        return false;
    }
    // The mesh, the view and the morphing settings are changed from here on, so a failed
    // reconstruction keeps the former ones.
    placeBuilt(std::move(built), &*granted, true);
    view.rotationX = 180;
    view.rotationY = 0;
    view.rotationZ = 0;
    view.translationX = 0;
    view.translationY = 0;
    view.translationZ = kDefaultTranslationZ;
    view.orthoRange = 400;
    view.perspectiveProjection = false;
    view.light1Position = {-0.693978f, -0.20139f, 0.691257f};
    view.light2Position = {-0.688649f, -0.170137f, -0.704852f};
    view.light1Diffuse = view.light2Diffuse = {0.7f, 0.7f, 0.7f};
    // Set for smoothing the staircase surface.
    morphing.nrOfMorphingIterations = 150;
    morphing.smoothingForce = 0.07f;
    morphing.surfaceFindingForce = 0;
    morphing.findIntensity = 100;
    morphing.screenUpdatePeriod = 30;
    morphing.useMaxVertexMove = false;
    morphing.updateCurvatureColors = false;
    morphing.smoothingMode = true;
    morphing.inflationMode = false;
    morphing.unfoldingMode = false;
    morphing.distortionCorrection = false;
    return true;
}

namespace {
// scene is filled in even when the result is null, so callers test the mesh; a mesh that is not
// null implies a scene that is not null.
SurfaceMesh* currentMeshOf(const CerebrixZnDoc& doc, SurfaceScene** scene = nullptr)
{
    SurfaceScene* s = doc.Has3DView ? sceneOfView(doc.Linked3DView.data()) : nullptr;
    if (scene)
        *scene = s;
    return s ? s->current() : nullptr;
}
}  // namespace

void CerebrixZnDoc::setMeshColor(int r, int g, int b)
{
    if (SurfaceMesh* m = currentMeshOf(*this)) {
        // r, g and b are expected in 0 to 255, as a larger value would carry into the next
        // channel. 255, 128, 0 gives 1056964608 + 16711680 + 32768 = 1073709056.
        const int code = 1056964608 + r * 65536 + g * 256 + b;
        std::fill(m->colorCodes.begin(), m->colorCodes.begin() + m->nrOfVertices, code);
    }
}

void CerebrixZnDoc::renderMeshTransparent(float opacity)
{
    SurfaceScene* scene = nullptr;
    if (SurfaceMesh* m = currentMeshOf(*this, &scene)) {
        // Mode 3 becomes 103. A repeated call finds it above 99 and just updates the opacity, so
        // the 100 is not added twice.
        if (m->renderMode <= 99)
            m->renderMode += 100;
        scene->transparencyAlpha = opacity;
    }
}

// Settings that are not parameters here, such as useMaxVertexMove and inflationMode, keep what an
// earlier call left in the scene.
bool CerebrixZnDoc::morphMesh(int iterations, int updatePeriod, float smoothingForce, float surfaceFindingForce,
                              int findIntensity, bool smoothingMode, bool showProgress)
{
    SurfaceScene* scene = nullptr;
    if (!currentMeshOf(*this, &scene))
        return false;
    MorphingParameters& p = scene->morphing;
    p.nrOfMorphingIterations = iterations;
    p.screenUpdatePeriod = updatePeriod;
    p.smoothingForce = smoothingForce;
    p.surfaceFindingForce = surfaceFindingForce;
    p.findIntensity = findIntensity;
    p.smoothingMode = smoothingMode;
    return startMorphing(*scene, showProgress);
}

// Runs two morphs on the current mesh: the first pulls the surface towards findIntensity while
// smoothing it, the second has a surface finding force of 0 and smooths the result. The result
// returned is that of the second run.
bool CerebrixZnDoc::morphSurfaceToFindVMRValue(int findIntensity, int iterations1, int iterations2)
{
    SurfaceScene* scene = nullptr;
    if (!currentMeshOf(*this, &scene))
        return false;
    MorphingParameters& p = scene->morphing;
    p.nrOfMorphingIterations = iterations1;
    p.smoothingForce = 0.1f;
    p.surfaceFindingForce = 0.1f;
    p.useMaxVertexMove = false;
    p.findIntensity = findIntensity;
    p.smoothingMode = false;
    p.screenUpdatePeriod = 10;
    p.updateCurvatureColors = false;
    startMorphing(*scene, false);
    // The same parameter object is rewritten as soon as the first startMorphing returns, so this
    // relies on the first run no longer needing it by then.
    p.nrOfMorphingIterations = iterations2;
    p.useMaxVertexMove = false;
    p.smoothingForce = 0.07f;
    p.surfaceFindingForce = 0;
    p.findIntensity = 100;
    p.smoothingMode = true;
    p.screenUpdatePeriod = 10;
    p.updateCurvatureColors = false;
    return startMorphing(*scene, false);
}

// Moves each vertex against its normal in up to 100 small steps, for as long as the sampled
// intensity rises or stays low, and smooths lightly on the way. There is no early end: all passes
// run, even when vertices have come to rest.
bool SurfaceScene::createGreyMatterSurfaceFromDilatedData(const CerebrixZnDoc& doc, bool useLinkedMesh)
{
    SurfaceMesh* m = current();
    const int nx = doc.dimX(), ny = doc.dimY(), nz = doc.DimZ;
    if (!m || doc.VMRData.size() < size_t(nx) * size_t(ny) * size_t(std::max(nz, 0)))
        return false;
    const bool linked = useLinkedMesh && !m->linkedX.empty();
    // References let the loop below work on either coordinate set in place, without copying.
    std::vector<float>& X = linked ? m->linkedX : m->vertexX;
    std::vector<float>& Y = linked ? m->linkedY : m->vertexY;
    std::vector<float>& Z = linked ? m->linkedZ : m->vertexZ;
    const std::vector<float>& NX = linked ? m->linkedNormalX : m->normalX;
    const std::vector<float>& NY = linked ? m->linkedNormalY : m->normalY;
    const std::vector<float>& NZ = linked ? m->linkedNormalZ : m->normalZ;
    const unsigned char* v = doc.VMRData.data();
    auto at = [&](int x, int y, int z) { return double(v[(size_t(z) * ny + y) * nx + x]); };
    // previous holds the sample of the last pass for each vertex. Starting at 234 makes a first
    // sample of 240 count as a rise and one of 200 as a fall.
    std::vector<float> previous(size_t(m->nrOfVertices), 234.0f);
    for (int pass = 0; pass < 100; ++pass) {
        for (int i = 0; i < m->nrOfVertices; ++i) {
            const double px = X[i], py = Y[i], pz = Z[i];
            const int x0 = int(std::floor(px)), y0 = int(std::floor(py)), z0 = int(std::floor(pz));
            // The upper tests use x0 + 1 because the interpolation reads the next voxel too: with
            // 256 columns, px must be below 255.
            if (!(px >= 0 && py >= 0 && pz >= 0) || x0 + 1 >= nx || y0 + 1 >= ny || z0 + 1 >= nz)
                continue;  // outside the volume: no sample, no move
            const double fx = px - x0, fy = py - y0, fz = pz - z0;
            double sample = 0;
            // The bits of c choose the corner: c = 5 gives dx 1, dy 0, dz 1. Each corner is
            // weighted by its nearness, so fx = 0.25 gives 0.75 to the lower and 0.25 to the upper
            // x neighbour, and the eight weights add up to 1.
            for (int c = 0; c < 8; ++c) {
                const int dx = c & 1, dy = (c >> 1) & 1, dz = (c >> 2) & 1;
                sample += at(x0 + dx, y0 + dy, z0 + dz) * (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy) * (dz ? fz : 1 - fz);
            }
            const double d = sample - previous[size_t(i)];
            // Half the rise, at least 0.05 for a real rise and at most 0.1: a rise of 6 gives 0.1,
            // one of 0.05 gives 0.05, and a fall gives 0, so a vertex does not step back along its
            // normal.
            double step = d * 0.5;
            if (d > 0.0001)
                step = std::max(step, 0.05);
            step = std::clamp(step, 0.0, 0.1);
            double disp[3] = {0, 0, 0};
            const double weight = smoothingDisplacement(*this, i, disp) ? 0.05 : 0.0;
            X[i] = float(px - NX[i] * step + weight * disp[0]);
            Y[i] = float(py - NY[i] * step + weight * disp[1]);
            Z[i] = float(pz - NZ[i] * step + weight * disp[2]);
            // Storing a slightly lower value makes an unchanged sample look like a rise next time.
            // On an even area of 200, 199.9 is stored, the next rise is 0.1 and the vertex moves
            // on by 0.05. On an even area of 240 the rise is 0 and the step ends.
            if (sample - 235 < 0.1)
                sample -= 0.1;
            previous[size_t(i)] = float(sample);
        }
        // Normals are refreshed after a complete pass, so the vertices within one pass do not
        // depend on half-updated normals.
        computeVertexNormals(*m, workerThreads);
        m_events->redraw();
    }
    return true;
}

void SurfaceScene::createWMBoundaryFromWMByThinning(CerebrixZnDoc& doc)
{
    if (doc.VMRData.empty())
        return;
    // Sorts the voxels into three classes in place: 0 to 74 become 50, 75 to 125 become 100, and
    // 126 upwards become 150. The former grey values are lost. This has to precede the thinning,
    // which is called with 100, the value of the middle class.
    for (unsigned char& v : doc.VMRData)
        v = v <= 74 ? 50 : v <= 125 ? 100 : 150;
    doc.skeletonizeSegmentedVolume(100, 0);
}
