#include "app/unsaved_results.h"

#include "document/amr_document.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "maps/map_store_ops.h"
#include "protocols/protocol_model.h"
#include "protocols/prt_file.h"
#include "surface/maps/surface_map_block.h"
#include "surface/maps/surface_map_service.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/poi_file.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QFileInfo>
#include <QPointer>

namespace {

// The file to write: the one the result came from, else a name the user
// gives (proposed beside `folder`); empty when the chooser was cancelled.
QString targetFile(const QString& current, const QString& folder, const QString& proposal, const QString& caption,
                   const QString& filter, const QString& suffix)
{
    if (!current.isEmpty() && QFileInfo(current).isAbsolute() && QFileInfo(selectPath(current)).isDir())
        return current;
    QString name = chooseSaveFileName(nullptr, caption, combinePathAndFileName(folder, proposal), filter);
    if (!name.isEmpty() && QFileInfo(name).suffix().toLower() != suffix)
        name += QLatin1Char('.') + suffix;
    return name;
}

QString documentFolder(const CerebrixZnDoc& doc)
{
    return doc.ProjectFolder.isEmpty() ? getCurrentDir() : doc.ProjectFolder;
}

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

QString question(const QString& what, const QString& ending)
{
    return QStringLiteral("%1 have not been saved. Do you want to save them before %2?").arg(what, ending);
}

// "The maps of ..." as it stands inside a line.
QString inLine(const QString& what)
{
    return what.isEmpty() ? what : QString(what.front().toLower()) + what.mid(1);
}

// Where a kind of map is written: the document field naming its file (none:
// always asked), the proposal's ending after the document's name, and the
// chooser's texts.
struct MapFileTarget {
    QString CerebrixZnDoc::*file;
    const char* proposalEnding;
    const char* caption;
    const char* filter;
    const char* suffix;
};

// One question for the unsaved maps of one kind: Save writes them to their
// file, or to a name asked for beside the document (named by a save before).
ModifiedItem unsavedMapsItem(CerebrixZnDoc* doc, const QString& what, const QString& ending, const MapFileTarget& t,
                             void (*save)(CerebrixZnDoc&, const QString&), bool (*unsaved)(const CerebrixZnDoc&))
{
    QPointer<CerebrixZnDoc> guarded = doc;
    const QString named = what.arg(doc->DocumentName);
    return {doc->DocumentName, question(named, ending), [guarded, t, save, unsaved] {
                if (!guarded)
                    return false;
                const QString base = removeExtension(guarded->DocumentName);
                const QString name = targetFile(t.file ? (*guarded).*(t.file) : QString(), documentFolder(*guarded),
                                                base + QLatin1String(t.proposalEnding), QLatin1String(t.caption),
                                                QLatin1String(t.filter), QLatin1String(t.suffix));
                if (name.isEmpty())
                    return false;
                save(*guarded, name);
                return !unsaved(*guarded);
            },
            inLine(named)};
}

// The question about one kind of unsaved maps of the document, if it has them.
void addUnsavedMapsOf(CerebrixZnDoc* doc, DocumentMaps which, const QString& ending, std::vector<ModifiedItem>& items)
{
    switch (which) {
    case DocumentMaps::Volume:
        if (hasUnsavedMaps(static_cast<const MapStoreAR&>(*doc)))
            items.push_back(unsavedMapsItem(
                doc, QStringLiteral("The volume maps of \"%1\""), ending, {&CerebrixZnDoc::vmpFileName, ".vmp",
                "Save VMP File", "Volume map files (*.vmp)", "vmp"},
                [](CerebrixZnDoc& d, const QString& name) { d.saveVMPs(name); },
                [](const CerebrixZnDoc& d) { return hasUnsavedMaps(static_cast<const MapStoreAR&>(d)); }));
        break;
    case DocumentMaps::Slice:
        if (doc->hasUnsavedSliceMaps())
            items.push_back(unsavedMapsItem(
                doc, QStringLiteral("The maps of \"%1\""), ending,
                {nullptr, ".map", "Save FMR Map File", "FMR maps (*.map)", "map"},
                [](CerebrixZnDoc& d, const QString& name) { d.saveFMRMaps(name); },
                [](const CerebrixZnDoc& d) { return d.hasUnsavedSliceMaps(); }));
        break;
    case DocumentMaps::NativeResolution:
        if (hasUnsavedMaps(static_cast<const MapStoreNR&>(*doc)))
            items.push_back(unsavedMapsItem(
                doc, QStringLiteral("The native-resolution maps of \"%1\""), ending,
                {&CerebrixZnDoc::cmpFileName, "_maps.vmp", "Save VMP File", "Volume map files (*.vmp)", "vmp"},
                [](CerebrixZnDoc& d, const QString& name) { d.saveCMPs(name); },
                [](const CerebrixZnDoc& d) { return hasUnsavedMaps(static_cast<const MapStoreNR&>(d)); }));
        break;
    }
}

// The question about the document's changed stimulation protocol, if it has one.
void addUnsavedProtocolOf(CerebrixZnDoc* doc, const QString& ending, std::vector<ModifiedItem>& items)
{
    if (!hasUnsavedProtocol(*doc))
        return;
    QPointer<CerebrixZnDoc> guarded = doc;
    items.push_back(
        {doc->DocumentName,
         QStringLiteral("The stimulation protocol of \"%1\" has been modified. Do you want to save it before %2?")
             .arg(doc->DocumentName, ending),
         [guarded] {
             if (!guarded)
                 return false;
             const QString base = removeExtension(guarded->DocumentName);
             // A linked name is taken against the project's folder; a new protocol gets a name.
             const QString linked = guarded->protocolFileName;
             const bool named = !linked.isEmpty() && linked != QLatin1String("<none>");
             const QString resolved = named ? resolveInProjectFolder(linked, documentFolder(*guarded)) : QString();
             const QString name = targetFile(resolved, documentFolder(*guarded), base + QStringLiteral(".prt"),
                                             QStringLiteral("Save PRT File"),
                                             QStringLiteral("Stimulation protocol files (*.prt)"),
                                             QStringLiteral("prt"));
             if (name.isEmpty())
                 return false;
             PrtProtocol prt = prtProtocolFromState(*guarded);
             if (prt.experimentName.isEmpty())
                 prt.experimentName = QStringLiteral("<untitled>");
             QString why;
             if (!writePrtFile(name, prt, why)) {
                 showWarningMessageBox(QStringLiteral("WARNING: Can not open protocol file: %1").arg(name));
                 return false;
             }
             if (!named) {
                 guarded->protocolFileName = name;
                 guarded->setModifiedFlag(true);   // the project now links the protocol
             }
             markProtocolSaved(*guarded);
             return true;
         },
         QStringLiteral("the stimulation protocol of \"%1\"").arg(doc->DocumentName)});
}

}  // namespace

bool mayReplaceDocumentMaps(CerebrixZnDoc* doc, DocumentMaps which)
{
    if (!doc)
        return true;
    std::vector<ModifiedItem> items;
    addUnsavedMapsOf(doc, which, QStringLiteral("replacing them"), items);
    return askToSaveModifiedItems(items, QStringLiteral(" Saving \"%1\" failed - nothing was replaced."));
}

bool mayReplaceDocumentProtocol(CerebrixZnDoc* doc)
{
    if (!doc)
        return true;
    std::vector<ModifiedItem> items;
    addUnsavedProtocolOf(doc, QStringLiteral("replacing it"), items);
    return askToSaveModifiedItems(items, QStringLiteral(" Saving \"%1\" failed - nothing was replaced."));
}

void addUnsavedDocumentResults(CerebrixZnDoc* doc, const QString& ending, std::vector<ModifiedItem>& items)
{
    if (!doc)
        return;
    for (const DocumentMaps which : {DocumentMaps::Volume, DocumentMaps::Slice, DocumentMaps::NativeResolution})
        addUnsavedMapsOf(doc, which, ending, items);
    addUnsavedProtocolOf(doc, ending, items);
}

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
            return question(QLatin1String(what).arg(m ? meshName(*m) : name), ending);
        };
    };
    if (maps && hasUnsavedSurfaceMaps(mesh)) {
        const QString what = QStringLiteral("The surface maps of mesh \"%1\"").arg(name);
        items.push_back({name, question(what, ending),
                         [meshOf] {
                             SurfaceMesh* m = meshOf();
                             const SurfaceMapSet* set = m ? surfaceMapsOf(*m) : nullptr;
                             if (!set)
                                 return false;
                             const QString file = targetFile(set->smpFileName, meshFolder(*m),
                                                             removeExtension(meshName(*m)) + QStringLiteral(".smp"),
                                                             QStringLiteral("Save SMP File"),
                                                             QStringLiteral("Surface map files (*.smp)"),
                                                             QStringLiteral("smp"));
                             return !file.isEmpty() && saveSurfaceMaps(*m, file);
                         },
                         inLine(what), askedAbout("The surface maps of mesh \"%1\"")});
    }
    const MeshPatchesOfInterest* store = patchesOf(mesh);
    if (patches && store && store->m_NrOfPOIs > 0 && (store->m_Modified || store->m_POIFileName.isEmpty())) {
        const QString what = QStringLiteral("The patches of interest of mesh \"%1\"").arg(name);
        items.push_back({name, question(what, ending),
                         [meshOf] {
                             SurfaceMesh* m = meshOf();
                             MeshPatchesOfInterest* poi = m ? patchesOf(*m) : nullptr;
                             if (!poi)
                                 return false;
                             const QString file = targetFile(poi->m_POIFileName, meshFolder(*m),
                                                             removeExtension(meshName(*m)) + QStringLiteral(".poi"),
                                                             QStringLiteral("Save POI File"),
                                                             QStringLiteral("Patch-of-interest files (*.poi)"),
                                                             QStringLiteral("poi"));
                             if (file.isEmpty() || !savePOIFile(*m, file))
                                 return false;
                             if (MeshPatchesOfInterest* now = patchesOf(*m))
                                 now->m_Modified = false;
                             return true;
                         },
                         inLine(what), askedAbout("The patches of interest of mesh \"%1\"")});
    }
}
