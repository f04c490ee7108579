#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "surface/mesh/nearest_vertex.h"
#include "surface/mesh/surface_reconstruction.h"
#include "surface/scene/surface_scene.h"

namespace {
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

SurfaceScene* sceneOfView(QObject* view)
{
    return view && lookup() ? lookup()(view) : nullptr;
}

bool CerebrixZnDoc::saveMesh(const QString& fileName)
{
    if (TypeExtension != QLatin1String(".vmr") || fileName.isEmpty() || !Has3DView)
        return false;
    SurfaceScene* scene = sceneOfView(Linked3DView.data());
    return scene && scene->saveMesh(fileName, true);
}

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
    const bool secondary = doc.ShowSecondaryVMR && !doc.SecondaryVMRData.empty();
    const std::vector<unsigned char>& data = secondary ? doc.SecondaryVMRData : doc.VMRData;
    vol.columns = doc.dimX();
    vol.rows = doc.dimY();
    vol.slices = secondary ? doc.SecondaryDimZ : doc.DimZ;
    if (data.empty() || data.size() < size_t(vol.columns) * size_t(vol.rows) * size_t(std::max(vol.slices, 0))) {
        showWarningMessageBox(QStringLiteral("There is no segmented volume to reconstruct a surface from."));
        return false;
    }
    vol.voxels = data.data();
    vol.voxelX = doc.VoxelSizeX;
    vol.voxelY = doc.VoxelSizeY;
    vol.voxelZ = doc.VoxelSizeZ;
    vol.offsetX = doc.OffsetX;
    vol.offsetY = doc.OffsetY;
    vol.offsetZ = doc.OffsetZ;
    vol.framingCube = doc.FramingCubeDim;
    vol.talairachMillimetres = doc.VoxelResolutionInTALmm;
    SurfaceMesh built;
    QString why;
    showBusyCursor();
    const bool ok = reconstructSurfaceMesh(vol, extendedNeighbors, built, why);
    hideBusyCursor();
    if (!ok) {
        showWarningMessageBox(why);
        return false;
    }
    placeBuiltMesh(std::move(built), false, true);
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
    return true;
}
