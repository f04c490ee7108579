/*
 * Runs the file commands of the surface scene: each one asks for a file name, completes its
 * extension where something is written, and hands the work to the scene or to an export writer.
 * Commands that need the current mesh check for it before they open a file dialog. A cancelled
 * dialog yields false or an empty name, in several commands after a redraw. Mesh saves pass the
 * final name through maySaveMeshAs before saveMesh writes it, and the exports share exportName and
 * writeExport around their own text builders.
 */
#include "surface/view/mesh_file_commands.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/mesh/mesh_exports.h"
#include "surface/mesh/srf_file.h"
#include "surface/mesh/surface_mesh.h"
#include "surface/scene/surface_scene.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kMeshFilter = QStringLiteral("Surface meshes (*.srf)");
const QString kViewpointFilter = QStringLiteral("Viewpoint files (*.vwp)");

// This changes the working directory of the whole process, so relative paths used elsewhere
// resolve against the new folder too.
void takeFolderOf(const QString& fileName)
{
    QDir::setCurrent(QFileInfo(fileName).absolutePath());
}

// The extension is given without its dot and is appended, not exchanged: with "srf", "brain.obj"
// becomes "brain.obj.srf".
QString withExtension(const QString& name, const QString& extension)
{
    return getExtension(name) == extension ? name : name + QLatin1Char('.') + extension;
}

bool sameFile(const QString& a, const QString& b)
{
    // Both names are made absolute first, so a relative and a full path to one file match. The
    // files need not exist, and symbolic links are not resolved.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

}  // namespace

QString saveFoldedMeshCopyForLink(SurfaceScene& scene, QWidget* parent)
{
    if (!scene.current())
        return {};
    bool replaceAsked = false;
    const QString chosen = chooseSaveFileNameUnquestioned(
        parent, QStringLiteral("Save Folded Mesh (the morphed mesh links to it)"),
        foldedCopyProposal(getCurrentDir(), *scene.current()), kMeshFilter, replaceAsked);
    if (chosen.isEmpty())
        return {};
    const QString name = withExtension(chosen, QStringLiteral("srf"));
    // The check gets the completed name, which can differ from the one picked in the dialog, along
    // with what the chooser put in replaceAsked. A refusal stops the chain before anything is
    // written.
    return scene.maySaveMeshAs(name, replaceAsked) && scene.saveMesh(name, false) ? name : QString();
}

bool loadMeshCommand(SurfaceScene& scene)
{
    const QString name = chooseOpenFileName(nullptr, QStringLiteral("Open SRF File"), getCurrentDir(), kMeshFilter);
    if (name.isEmpty()) {
        scene.events().redraw();
        return false;
    }
    return scene.loadMesh(name);   // asks about the meshes it replaces
}

bool addMeshCommand(SurfaceScene& scene)
{
    const QString name = chooseOpenFileName(nullptr, QStringLiteral("Open SRF File"), getCurrentDir(), kMeshFilter);
    if (name.isEmpty()) {
        scene.events().redraw();
        return false;
    }
    if (!scene.addMesh(name))
        return false;
    // The undo buffer gets the first nrOfVertices colour codes of the mesh that is current after
    // the add, so colorCodes must hold at least that many entries.
    if (SurfaceMesh* m = scene.current())
        m->colorCodesUndo.assign(m->colorCodes.begin(), m->colorCodes.begin() + m->nrOfVertices);
    takeFolderOf(name);
    return true;
}

bool saveMeshCommand(SurfaceScene& scene, const CerebrixZnDoc* associatedDoc)
{
    SurfaceMesh* m = scene.current();
    if (!m || !associatedDoc)
        return false;
    QString proposal = m->fileName;
    if (proposal.isEmpty()) {
        const QString doc = associatedDoc->FileName;
        // A document name that removeExtension leaves unchanged, such as an empty one, gives no
        // proposal, and "untitled.srf" is used. "sub.vmr" leads to "sub.srf".
        proposal = removeExtension(doc) != doc ? removeExtension(doc) + QStringLiteral(".srf")
                                               : QStringLiteral("untitled.srf");
    }
    bool replaceAsked = false;
    const QString chosen =
        chooseSaveFileNameUnquestioned(nullptr, QStringLiteral("Save SRF File"), proposal, kMeshFilter, replaceAsked);
    if (chosen.isEmpty()) {
        scene.events().redraw();
        return false;
    }
    const QString name = withExtension(chosen, QStringLiteral("srf"));
    if (!scene.maySaveMeshAs(name, replaceAsked) || !scene.saveMesh(name, true))
        return false;
    // Reached only after a successful write, so a refused or failed save does not enter the recent
    // files.
    scene.events().redraw();
    scene.events().recentFileAdded(name);
    return true;
}

// Returns true only when the mesh was written; a bad index, an empty slot, a cancelled dialog and
// a failed save all give false. The document may be null here, which only costs a proposal for the
// name.
bool saveSceneMeshBeforeClosing(SurfaceScene& scene, int index, const CerebrixZnDoc* associatedDoc)
{
    if (index < 0 || index >= scene.meshCount || !scene.meshes[size_t(index)].holdsMesh())
        return false;
    const int current = scene.currentMesh;
    const QString currentName = scene.currentFileName;
    // The index is switched for the duration of the save, so every path from here must reach the
    // restoring lines at the end. An early return would leave the wrong mesh current.
    scene.currentMesh = index;   // the scene saves its current mesh
    const SurfaceMesh& mesh = scene.meshes[size_t(index)];
    const QString own = mesh.fileName;
    // A morphed mesh still named after the folded mesh it links to gets a name of its own.
    const bool ownIsLinked = mesh.linkedMeshFile && !mesh.linkedMeshFile->isEmpty() && sameFile(*mesh.linkedMeshFile, own);
    bool saved = false;
    // The mesh is written without a question only under a real name of its own. No name, a name
    // starting with "untitled", or the name of the linked folded mesh leads to the dialog, the
    // last so that the folded mesh is not overwritten by its morph.
    if (!own.isEmpty() && !ownIsLinked && !getFileNameFromFullFileName(own).startsWith(QLatin1String("untitled"))) {
        saved = scene.saveMesh(own, false);
    } else {
        // Later proposals replace earlier ones: the document's name beats "untitled.srf", and a
        // linked name beats both, so "sub.srf" is proposed as "sub_MORPHED.srf".
        QString proposal = QStringLiteral("untitled.srf");
        if (associatedDoc && removeExtension(associatedDoc->FileName) != associatedDoc->FileName)
            proposal = removeExtension(associatedDoc->FileName) + QStringLiteral(".srf");
        if (ownIsLinked)
            proposal = removeExtension(own) + QStringLiteral("_MORPHED.srf");
        bool replaceAsked = false;
        const QString chosen = chooseSaveFileNameUnquestioned(nullptr, QStringLiteral("Save SRF File"), proposal,
                                                              kMeshFilter, replaceAsked);
        if (!chosen.isEmpty()) {
            const QString name = withExtension(chosen, QStringLiteral("srf"));
            saved = scene.maySaveMeshAs(name, replaceAsked) && scene.saveMesh(name, true);
            if (saved)
                scene.events().recentFileAdded(name);
        }
    }
    scene.currentMesh = current;
    // If another mesh was current, a file name changed by the save is put back and the title
    // follows it. If the saved mesh is itself the current one, its new name stays.
    if (current != index && scene.currentFileName != currentName) {
        scene.currentFileName = currentName;
        scene.events().titleChanged(currentName);
    }
    return saved;
}

QString loadLinkedMeshCommand(SurfaceScene& scene, QWidget* parent)
{
    SurfaceMesh* m = scene.current();
    if (!m)
        return {};
    const QString name = chooseOpenFileName(parent, QStringLiteral("Select SRF File"), getCurrentDir(), kMeshFilter);
    if (name.isEmpty()) {
        scene.events().redraw();
        return {};
    }
    // The folder is taken before reading, so it changes even when the file yields no vertices.
    takeFolderOf(name);
    const QString read = readLinkedMeshVertices(name, *m, false);
    if (!read.isEmpty()) {
        // The link fields change only after a successful read, so a failure leaves an earlier link
        // in place. They are set before the event, so its receivers see the new state.
        m->linkedMeshFile = read;
        m->linkedMeshOn = true;
        scene.events().linkedMeshLoaded(*m, read);
    }
    return read;
}

bool saveViewingParamsCommand(SurfaceScene& scene)
{
    enteringModalDlg();
    const QString chosen =
        chooseSaveFileName(nullptr, QStringLiteral("Save VWP File"), getCurrentDir(), kViewpointFilter);
    // Called before the test for an empty name, so that a cancelled dialog also ends the modal
    // state begun above.
    leavingModalDlg();
    if (chosen.isEmpty())
        return false;
    return scene.saveViewingParams(withExtension(chosen, QStringLiteral("vwp")));
}

bool loadViewingParamsCommand(SurfaceScene& scene)
{
    const QString name = chooseOpenFileName(nullptr, QStringLiteral("Open VWP File"), getCurrentDir(), kViewpointFilter);
    if (name.isEmpty() || !scene.loadViewingParams(name))
        return false;
    scene.events().redraw();
    return true;
}

namespace {

// Asks for the export's name; empty (after a redraw) when cancelled.
QString exportName(SurfaceScene& scene, const QString& title, const QString& dir, const QString& filter,
                   const QString& extension)
{
    const QString chosen = chooseSaveFileName(nullptr, title, dir, filter);
    if (chosen.isEmpty()) {
        scene.events().redraw();
        return {};
    }
    return withExtension(chosen, extension);
}

// Expects the finished text, so the busy cursor covers only the writing. It is hidden before a
// failure message appears, and the view is redrawn in either case.
bool writeExport(SurfaceScene& scene, const QString& name, const QByteArray& text, const QString& extension)
{
    QString why;
    showBusyCursor();
    const bool ok = writeMeshExport(name, text, extension, why);
    hideBusyCursor();
    if (!ok)
        showQtMessageBox(why);
    scene.events().redraw();
    return ok;
}

}  // namespace

bool exportMeshAsDXFCommand(SurfaceScene& scene)
{
    SurfaceMesh* m = scene.current();
    if (!m)
        return false;
    const QString name = exportName(scene, QStringLiteral("Save DXF File"), QString(),
                                    QStringLiteral("DXF files (*.dxf)"), QStringLiteral("dxf"));
    // The text is built only once a name exists, so cancelling costs no conversion of the mesh.
    return !name.isEmpty() && writeExport(scene, name, dxfText(*m), QStringLiteral("dxf"));
}

bool exportMeshAsSTLCommand(SurfaceScene& scene, bool mirrorZ)
{
    SurfaceMesh* m = scene.current();
    if (!m)
        return false;
    enteringModalDlg();
    const QString name = exportName(scene, QStringLiteral("Save STL File"), getCurrentDir(),
                                    QStringLiteral("STL files (*.stl)"), QStringLiteral("stl"));
    leavingModalDlg();
    return !name.isEmpty() && writeExport(scene, name, stlText(*m, mirrorZ), QStringLiteral("stl"));
}

bool exportMeshAsVRMLCommand(SurfaceScene& scene, bool mirrorZ,
                             const std::function<std::optional<VrmlColors>()>& askColors)
{
    SurfaceMesh* m = scene.current();
    if (!m)
        return false;
    const QString name = exportName(scene, QStringLiteral("Save WRL File"), getCurrentDir(),
                                    QStringLiteral("VRML V1.0 files (*.wrl)"), QStringLiteral("wrl"));
    if (name.isEmpty())
        return false;
    // Colours are asked for after the file name. An empty askColors means per-vertex colours
    // without a question, while a callback that returns no mode ends the export before a file is
    // written.
    const std::optional<VrmlColors> colors = askColors ? askColors() : std::optional<VrmlColors>(VrmlColors::PerVertex);
    if (!colors)
        return false;
    return writeExport(scene, name, vrmlText(*m, mirrorZ, *colors, scene.paint), QStringLiteral("wrl"));
}
