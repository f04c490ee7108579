#include "app/unsaved_results.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/maps/surface_map_block.h"
#include "surface/maps/surface_map_service.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/poi_file.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QPointer>

namespace {

QString meshFolder(const SurfaceMesh& mesh)
{
    const QString folder = selectPath(mesh.fileName);
    return folder.isEmpty() ? getCurrentDir() : folder;
}

QString meshName(const SurfaceMesh& mesh)
{
    const QString name = getFileNameFromFullFileName(mesh.fileName);
    return name.isEmpty() ? QStringLiteral("untitled.srf") : name;
}

}  // namespace

void addUnsavedMeshResults(CXZNOpenGLView* view, int meshIndex, const QString& ending,
                           std::vector<ModifiedItem>& items, bool maps, bool patches)
{
    if (!view || meshIndex < 0 || meshIndex >= view->scene().meshCount)
        return;
    const SurfaceMesh& mesh = view->scene().meshes[size_t(meshIndex)];
    QPointer<CXZNOpenGLView> guarded = view;
    const QString name = meshName(mesh);
    const auto meshOf = [guarded, meshIndex]() -> SurfaceMesh* {
        if (!guarded || meshIndex >= guarded->scene().meshCount)
            return nullptr;
        return &guarded->scene().meshes[size_t(meshIndex)];
    };
    // Asked after the mesh's own question, whose Save may have renamed it.
    const auto askedAbout = [meshOf, name, ending](const char* what) {
        return [meshOf, name, ending, what] {
            const SurfaceMesh* m = meshOf();
            return unsavedResultsQuestion(QLatin1String(what).arg(m ? meshName(*m) : name), ending);
        };
    };
    if (maps && hasUnsavedSurfaceMaps(mesh)) {
        const QString what = QStringLiteral("The surface maps of mesh \"%1\"").arg(name);
        items.push_back({name, unsavedResultsQuestion(what, ending),
                         [meshOf] {
                             SurfaceMesh* m = meshOf();
                             const SurfaceMapSet* set = m ? surfaceMapsOf(*m) : nullptr;
                             if (!set)
                                 return false;
                             const QString file = unsavedResultTarget(
                                 set->smpFileName, meshFolder(*m), removeExtension(meshName(*m)) + QStringLiteral(".smp"),
                                 QStringLiteral("Save SMP File"), QStringLiteral("Surface map files (*.smp)"), QStringLiteral("smp"));
                             return !file.isEmpty() && saveSurfaceMaps(*m, file);
                         },
                         unsavedResultInLine(what), askedAbout("The surface maps of mesh \"%1\"")});
    }
    const MeshPatchesOfInterest* store = patchesOf(mesh);
    if (patches && store && store->m_NrOfPOIs > 0 && (store->m_Modified || store->m_POIFileName.isEmpty())) {
        const QString what = QStringLiteral("The patches of interest of mesh \"%1\"").arg(name);
        items.push_back({name, unsavedResultsQuestion(what, ending),
                         [meshOf] {
                             SurfaceMesh* m = meshOf();
                             MeshPatchesOfInterest* poi = m ? patchesOf(*m) : nullptr;
                             if (!poi)
                                 return false;
                             const QString file = unsavedResultTarget(
                                 poi->m_POIFileName, meshFolder(*m), removeExtension(meshName(*m)) + QStringLiteral(".poi"),
                                 QStringLiteral("Save POI File"), QStringLiteral("Patch-of-interest files (*.poi)"), QStringLiteral("poi"));
                             if (file.isEmpty() || !savePOIFile(*m, file))
                                 return false;
                             if (MeshPatchesOfInterest* now = patchesOf(*m))
                                 now->m_Modified = false;
                             return true;
                         },
                         unsavedResultInLine(what), askedAbout("The patches of interest of mesh \"%1\"")});
    }
}
