/*
 * Turns the unsaved stores of a mesh, and the fibres of a 3D view, into ModifiedItem entries
 * appended to the caller's list. Whether a store is unsaved is decided during the call; the file
 * name, folder and data are looked up only when the entry's save callback runs. The callbacks
 * therefore hold a guarded view pointer, with an index for a mesh, rather than a reference, and
 * report false when the target is gone, no file name results or the write fails.
 */
#include "app/unsaved_results.h"

#include "emeg/fibres/fiber_store.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/mesh_time_course.h"
#include "surface/maps/mesh_time_course_service.h"
#include "surface/maps/surface_map_block.h"
#include "surface/maps/surface_map_service.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/poi_file.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QPointer>

#include <functional>

// A dispatch on the replaced kinds that misses one does not build.
#pragma GCC diagnostic error "-Wswitch"

namespace {

// A mesh without a folder of its own falls back to the current directory, so the file chooser has
// a place to start.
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

// Where a store of a mesh is written when its question is answered Save: the
// file it has (may be empty), and the chooser's proposal ending, caption,
// filter and suffix.
struct StoreFile {
    // These point to string literals, so the copies kept in save callbacks stay valid after
    // addUnsavedMeshResults returns.
    const char* ending;
    const char* caption;
    const char* filter;
    const char* suffix;
};

}  // namespace

void addUnsavedMeshResults(CXZNOpenGLView* view, int meshIndex, const QString& ending,
                           std::vector<ModifiedItem>& items, std::optional<ReplacedContent> only)
{
    if (!view || meshIndex < 0 || meshIndex >= view->scene().meshCount)
        return;
    const SurfaceMesh& mesh = view->scene().meshes[size_t(meshIndex)];
    QPointer<CXZNOpenGLView> guarded = view;
    const QString name = meshName(mesh);
    // Finds the mesh afresh for each callback: the view may have been destroyed, which clears the
    // QPointer, or the scene may hold fewer meshes by then. Null tells the callback to stop.
    const auto meshOf = [guarded, meshIndex]() -> SurfaceMesh* {
        if (!guarded || meshIndex >= guarded->scene().meshCount)
            return nullptr;
        return &guarded->scene().meshes[size_t(meshIndex)];
    };
    // One question; Save writes the store to its file, or to a name asked for
    // beside the mesh. Asked after the mesh's own question, whose Save may
    // have renamed it.
    const auto add = [&](const char* whatText, const StoreFile& target,
                         std::function<QString(SurfaceMesh&)> currentFile,
                         std::function<bool(SurfaceMesh&, const QString&)> save) {
        const QString what = QLatin1String(whatText).arg(name);
        // What the callbacks use is captured by value, because they outlive this call and its
        // locals; only the mesh itself is looked up again.
        items.push_back({name, unsavedResultsQuestion(what, ending),
                         [meshOf, target, currentFile, save] {
                             SurfaceMesh* m = meshOf();
                             if (!m)
                                 return false;
                             // The proposal uses the mesh's present name: a mesh with no file name
                             // is called untitled.srf, so its maps are proposed as untitled.smp.
                             const QString file = unsavedResultTarget(
                                 currentFile(*m), meshFolder(*m),
                                 removeExtension(meshName(*m)) + QLatin1String(target.ending),
                                 QLatin1String(target.caption), QLatin1String(target.filter),
                                 QLatin1String(target.suffix));
                             return !file.isEmpty() && save(*m, file);
                         },
                         unsavedResultInLine(what), [meshOf, name, ending, whatText] {
                             // Words the question again with the name the mesh has now, or with
                             // the one noted earlier when the mesh is gone.
                             const SurfaceMesh* m = meshOf();
                             return unsavedResultsQuestion(QLatin1String(whatText).arg(m ? meshName(*m) : name),
                                                           ending);
                         }});
    };
    // Each store of the mesh by its kind; the scene's kinds have questions of their own.
    const auto addStore = [&](ReplacedContent kind) {
        // Leave out a default label: it would keep -Wswitch from reporting a kind that has no
        // case.
        switch (kind) {
        case ReplacedContent::SurfaceMaps:
            if (hasUnsavedSurfaceMaps(mesh))
                add("The surface maps of mesh \"%1\"", {".smp", "Save SMP File", "Surface map files (*.smp)", "smp"},
                    [](SurfaceMesh& m) {
                        const SurfaceMapSet* set = surfaceMapsOf(m);
                        return set ? set->smpFileName : QString();
                    },
                    [](SurfaceMesh& m, const QString& file) { return surfaceMapsOf(m) && saveSurfaceMaps(m, file); });
            return;
        case ReplacedContent::Patches:
            // Needs at least one patch, and either a change or no file. Three unchanged patches
            // with a file name raise no question; the same three without one do.
            if (const MeshPatchesOfInterest* store = patchesOf(mesh);
                store && store->m_NrOfPOIs > 0 && (store->m_Modified || store->m_POIFileName.isEmpty()))
                add("The patches of interest of mesh \"%1\"",
                    {".poi", "Save POI File", "Patch-of-interest files (*.poi)", "poi"},
                    [](SurfaceMesh& m) {
                        const MeshPatchesOfInterest* poi = patchesOf(m);
                        return poi ? poi->m_POIFileName : QString();
                    },
                    [](SurfaceMesh& m, const QString& file) {
                        if (!patchesOf(m) || !savePOIFile(m, file))
                            return false;
                        // Fetched again after the write, and the mark is cleared only on success,
                        // so a failed save leaves changed patches counted as unsaved.
                        if (MeshPatchesOfInterest* now = patchesOf(m))
                            now->m_Modified = false;
                        return true;
                    });
            return;
        case ReplacedContent::TimeCourse:
            // The empty current file given below means that Save asks for a name.
            if (hasUnsavedTimeCourse(mesh))
                add("The time course of mesh \"%1\"", {".mtc", "Save MTC File", "Mesh time course files (*.mtc)", "mtc"},
                    [](SurfaceMesh&) { return QString(); },
                    [guarded](SurfaceMesh& m, const QString& file) {
                        return guarded && MeshTimeCourseService::of(guarded->scene()).saveMTCFile(file, &m);
                    });
            return;
        case ReplacedContent::SphereMapping:
            if (hasUnsavedSphereMapping(mesh))
                add("The sphere-to-sphere mapping of mesh \"%1\"",
                    {".ssm", "Save SSM File", "Sphere-to-sphere mapping files (*.ssm)", "ssm"},
                    [](SurfaceMesh&) { return QString(); },
                    [](SurfaceMesh& m, const QString& file) {
                        // The mesh holds the mapping through a base pointer; the cast gives null
                        // for an absent mapping or another type, and the save then reports false.
                        auto* mapping = dynamic_cast<SphereMapping*>(m.sphereMapping.get());
                        if (!mapping)
                            return false;
                        QString why;
                        // Limits the count to what both sides hold: 1000 vertices with 900 entries
                        // write 900, so the writer is not sent past the end of the entries.
                        const int n = std::min(m.nrOfVertices, int(mapping->entries.size()));
                        if (!saveSphereToSphereMapping(file, mapping->entries.data(), n, n, why)) {
                            showWarningMessageBox(why);
                            return false;
                        }
                        mapping->unsaved = false;
                        mapping->fileName = file;
                        return true;
                    });
            return;
        case ReplacedContent::Meshes:
        case ReplacedContent::Fibres:
            return;
        }
    };
    // Without a chosen kind, the questions follow the order of kReplacedContents.
    if (only)
        addStore(*only);
    else
        for (ReplacedContent kind : kReplacedContents)
            addStore(kind);
}

void addUnsavedFibres(CXZNOpenGLView* view, const QString& ending, std::vector<ModifiedItem>& items)
{
    if (!view || !hasUnsavedFibers(view->fibers()))
        return;
    QPointer<CXZNOpenGLView> guarded = view;
    const QString window = view->parentWidget() ? view->parentWidget()->windowTitle().trimmed() : QString();
    const QString what = QStringLiteral("The fibres tracked in \"%1\"").arg(window);
    items.push_back({window, unsavedResultsQuestion(what, ending),
                     [guarded] {
                         if (!guarded)
                             return false;
                         const QString file = unsavedResultTarget(
                             QString(), getCurrentDir(), QStringLiteral("fibers.fbr"), QStringLiteral("Save FBR File"),
                             QStringLiteral("Fiber files (*.fbr)"), QStringLiteral("fbr"));
                         // The view is checked again because it may have closed while the name was
                         // being asked for.
                         return !file.isEmpty() && guarded && guarded->saveFibers(file);
                     },
                     unsavedResultInLine(what)});
}
