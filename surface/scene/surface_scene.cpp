/*
 * Manages the table of meshes in a scene: which slots are filled, which one is current, and how
 * meshes are loaded, built, merged, saved and dropped. New content is prepared in a separate
 * SurfaceMesh, consent to replace the old meshes is obtained as a MeshesMayGo, and only then is
 * the table cleared and the result moved into a slot. Filled slots are those below meshCount, and
 * currentMesh is -1 when there is none. Components and the SceneEvents receiver are told of
 * changes along the way. Display lists and textures that lose their mesh are queued by id, since
 * no OpenGL call is made here.
 */
#include "surface/scene/surface_scene.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/mesh/mesh_normals.h"
#include "surface/mesh/mesh_transformations.h"
#include "surface/mesh/nearest_vertex.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/surface_reconstruction.h"
#include "surface/mesh/srf_file.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

// A dispatch on the replaced kinds that misses one does not build.
#pragma GCC diagnostic error "-Wswitch"

namespace {

// The path cut at the last "." of its file name; empty when the name has none.
QString sideFileBase(const QString& path)
{
    // A leftover equal to the input means nothing was cut. Callers treat the empty result as "no
    // side file", so a mesh name without an extension neither reads nor writes a viewpoint file.
    const QString base = removeExtension(path);
    return base == path ? QString() : base;
}

bool sameFileName(const QString& a, const QString& b)
{
    // Both names are made absolute first, so a relative and a full name of one file compare equal.
    // The comparison is textual: symbolic links are not followed and letter case counts.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// Every scene alive, for the folded-mesh check of every save.
std::vector<const SurfaceScene*>& liveScenes()
{
    // A function-local static is built on first use, so the list exists before the first scene
    // registers, even one constructed during static initialisation.
    static std::vector<const SurfaceScene*> scenes;
    return scenes;
}

void resetCutPlanes(SurfaceMesh& m)
{
    // Texture ids are left alone here; whoever overwrites or empties the slot has to queue them
    // first.
    m.slicingOn = m.sagSliceShown = m.corSliceShown = m.traSliceShown = false;
    m.sagSlicePos = m.corSlicePos = m.traSlicePos = 128;
    m.activeSlicePlane = 0;
    m.sagCutSide = m.corCutSide = m.traCutSide = 1;
}

}  // namespace

// A hook that is not set counts as consent: mayReplace then answers true without asking anybody.
SceneReplaceHooks g_SceneReplaceHooks;

namespace {

bool isGranted(const void* owner, ReplacedContent what)
{
    // A grant is looked up by the owner's address together with the kind of content, so consent
    // for one mesh slot or one kind does not cover another.
    return ReplaceGranted::holds({owner, what});
}

}  // namespace

bool mayReplace(SurfaceScene& scene, ReplacedContent what)
{
    // Content owned by a mesh is decided by the current mesh's own overload, and with no current
    // mesh there is nothing to lose, so the answer is yes. Content without an owner is refused
    // outright.
    switch (ownerOf(what)) {
    case ReplacedOwner::None:
        return false;
    case ReplacedOwner::Mesh:
        return !scene.current() || mayReplace(*scene.current(), what);
    case ReplacedOwner::Scene:
        break;
    }
    // An existing grant avoids asking twice for the same step, and an empty scene has no meshes to
    // ask about. That second shortcut holds for Meshes alone; other scene content is still asked
    // about with meshCount 0.
    if (isGranted(&scene, what) || (what == ReplacedContent::Meshes && scene.meshCount == 0))
        return true;
    return !g_SceneReplaceHooks.askBeforeReplacing || g_SceneReplaceHooks.askBeforeReplacing(scene, what);
}

std::optional<MeshesMayGo> askToReplaceMeshes(SurfaceScene& scene)
{
    if (!mayReplace(scene, ReplacedContent::Meshes))
        return std::nullopt;
    // The returned token is what deleteAllMeshes demands, so the question and the deletion are
    // tied together by the type.
    return MeshesMayGo(scene);
}

bool mayReplace(SurfaceMesh& mesh, ReplacedContent what)
{
    if (ownerOf(what) == ReplacedOwner::None)
        return false;
    if (isGranted(&mesh, what))
        return true;
    return !g_SceneReplaceHooks.askBeforeReplacingOfMesh || g_SceneReplaceHooks.askBeforeReplacingOfMesh(mesh, what);
}

const void* ReplaceGranted::ownerIn(const SurfaceScene& scene, ReplacedContent what)
{
    // Must yield the same address that mayReplace looks up: the scene itself, or the slot of the
    // current mesh. Null means that no mesh is current.
    return isSceneContent(what)     ? static_cast<const void*>(&scene)
           : scene.currentMesh >= 0 ? static_cast<const void*>(&scene.meshes[size_t(scene.currentMesh)])
                                    : nullptr;
}

QString meshTypeText(int surfaceType, int nrOfTriangles)
{
    // The order of the tests decides: type 1 wins over any triangle count, while a type 0 mesh
    // with 20480 triangles is reported as a sphere. A sphere of 1280 triangles is not in the size
    // list and is recognised by type 2 alone.
    if (surfaceType == 1)
        return QStringLiteral("Reconstructed with extended set of neighbors");
    for (int size : {5120, 20480, 81920, 327680})
        if (nrOfTriangles == size)
            return QStringLiteral("Sphere");
    if (surfaceType == 0)
        return QStringLiteral("Reconstructed");
    if (surfaceType == 2)
        return QStringLiteral("Sphere");
    return {};
}

SurfaceScene::SurfaceScene(SceneEvents* events)
{
    setEvents(events);
    liveScenes().push_back(this);
}

SurfaceScene::~SurfaceScene()
{
    // Leaves the live list before anything is torn down, so that meshLinkingToFile can not find a
    // half-destroyed scene.
    std::vector<const SurfaceScene*>& scenes = liveScenes();
    scenes.erase(std::remove(scenes.begin(), scenes.end(), this), scenes.end());
    // The receiver is swapped for the silent one because deleteAllMeshes sends events, and the
    // window behind the old receiver may be going away too.
    m_events = &m_noEvents;
    deleteAllMeshes(MeshesMayGo(*this));   // its window's close asked
}

void SurfaceScene::setEvents(SceneEvents* events)
{
    // m_events is never null after this, which is why the rest of the code calls it without a
    // check.
    m_events = events ? events : &m_noEvents;
}

void SurfaceScene::addComponent(std::unique_ptr<SceneComponent> component)
{
    m_components.push_back(std::move(component));
}

void SurfaceScene::setCurrentMesh(int index)
{
    // Components hear of the change before the event receiver, so a receiver that reads them finds
    // them already switched. An index of -1 stands for no current mesh.
    currentMesh = index;
    for (auto& c : m_components)
        c->currentMeshChanged(index);
    m_events->currentMeshChanged(index);
    m_events->sceneOverviewChanged();
}

void SurfaceScene::dropDisplayList(SurfaceMesh& m)
{
    // An id is queued only while it is valid, and the flag is cleared at once, so calling this
    // twice does not queue the same list twice.
    if (m.displayListValid)
        droppedDisplayLists.push_back(m.displayList);
    m.displayListValid = false;
}

void SurfaceScene::releaseSlot(SurfaceMesh& m)
{
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity of a
    // large mesh in an unused slot.
    for (auto* a : {&m.vertexX, &m.vertexY, &m.vertexZ, &m.normalX, &m.normalY, &m.normalZ})
        std::vector<float>().swap(*a);
    std::vector<int>().swap(m.colorCodes);
    std::vector<int>().swap(m.triangles);
    m.neighbors.reset();
    releaseVertexAttachments(m);   // the callers set the link's counts after
    m.multiMTCAccess.reset();
    m.alignmentInfo.reset();
    m.visible = false;
    m.renderMode = 1;
    dropDisplayList(m);
}

void SurfaceScene::deleteAllMeshes(const MeshesMayGo& granted)
{
    // A token made for another scene does nothing here, without any message.
    if (!granted.isFor(*this))
        return;
    // Sent while the meshes are still intact, so a receiver can let go of what it holds of them;
    // -1 announces all of them rather than one index.
    if (meshCount > 0)
        m_events->meshGoingAway(-1);
    for (auto& c : m_components)
        c->releaseWithMeshes();
    for (int i = 0; i < meshCount; ++i) {
        SurfaceMesh& m = meshes[i];
        releaseSlot(m);
        m.fileName = QStringLiteral("untitled.srf");
        m.dropLink(-1);
        for (std::uint32_t* texture : {&m.sagTexture, &m.corTexture, &m.traTexture}) {
            if (*texture != 0)
                droppedTextures.push_back(*texture);
            *texture = 0;
        }
        // The colours stay for the next fill; the slot no longer holds a mesh.
        m.surfaceType = -1;
        m.nrOfVertices = m.nrOfTriangles = 0;
    }
    currentFileName.clear();
    // The count drops to 0 before setCurrentMesh(-1) notifies, so listeners see a scene that is
    // already empty. The vertex table goes as well, since it describes a mesh that no longer
    // exists.
    meshCount = 0;
    m_vertexTriangles.clear();
    setCurrentMesh(-1);
}

void SurfaceScene::detachLinkedData(SurfaceMesh& m)
{
    // The area constraint of the morphing is switched off while the link is still readable;
    // releasing the attachments comes last.
    if (m.linkedMeshOn && m.linkedMeshFile)
        morphing.keepSurfaceAreaConstant = false;
    for (auto& c : m_components)
        c->beforeMeshRead();
    releaseVertexAttachments(m);
    dropDisplayList(m);
}

void SurfaceScene::updateCurrentMesh()
{
    if (SurfaceMesh* m = current())
        dropDisplayList(*m);
    m_events->redraw();
}

void SurfaceScene::countInNewMesh(bool added)
{
    // The mesh must already be in its slot, because setCurrentMesh notifies at once. When adding,
    // the old count is the new index: with two meshes, index 2 becomes current and the count goes
    // to 3. Otherwise slot 0 is the whole scene.
    if (added) {
        setCurrentMesh(meshCount);
        ++meshCount;
    } else {
        meshCount = 1;
        setCurrentMesh(0);
    }
}

SurfaceMesh* SurfaceScene::takeFreeSlot()
{
    // The slot is only emptied here, not counted: meshCount stays as it is until countInNewMesh. A
    // caller that gives up afterwards therefore leaves the scene with the same meshes. A full
    // table gives a warning and null.
    if (meshCount >= kMeshCapacity) {
        showWarningMessageBox(
            QStringLiteral("The scene already holds %1 meshes: no further mesh can be added.").arg(kMeshCapacity));
        return nullptr;
    }
    SurfaceMesh& slot = meshes[meshCount];
    releaseSlot(slot);
    slot.dropLink(0);
    return &slot;
}

bool SurfaceScene::readFresh(const QString& fileName, const SurfaceMesh& colorsOf, SurfaceMesh& fresh,
                             bool announceLink)
{
    // The colours are set before the read, so they are in place for whatever the reader does not
    // set itself.
    fresh.convexColor = colorsOf.convexColor;
    fresh.concaveColor = colorsOf.concaveColor;
    SrfExtras extras;
    QString why;
    showBusyCursor();
    const bool read = readSrfFile(fileName, fresh, extras, why);
    if (read) {
        markMeshSaved(fresh);
        // A folded mesh that can not be read does not fail the load: the mesh is kept and its link
        // removed. With announceLink false the caller has to send linkedMeshLoaded itself, once it
        // is certain that the mesh will be used.
        if (!extras.linkedMeshName.isEmpty()) {
            fresh.linkedMeshFile = extras.linkedMeshName;
            if (!readLinkedMeshVertices(extras.linkedMeshName, fresh, true).isEmpty()) {
                fresh.linkedMeshOn = true;
                if (announceLink)
                    m_events->linkedMeshLoaded(fresh, extras.linkedMeshName);
            } else {
                fresh.linkedMeshOn = false;
                fresh.linkedMeshFile = QString();
            }
        }
    }
    hideBusyCursor();
    if (!read) {
        showWarningMessageBox(why);
        m_events->redraw();
    }
    return read;
}

void SurfaceScene::install(SurfaceMesh&& fresh, int index, bool addAsNewMesh, const QString& fileName)
{
    // The index has to agree with addAsNewMesh: slot 0 after the table was cleared, or the slot at
    // meshCount when adding, since countInNewMesh makes exactly that one current.
    for (auto& c : m_components)
        c->beforeMeshRead();
    SurfaceMesh& slot = meshes[index];
    dropDisplayList(slot);
    // The ids must be queued before the move, which overwrites the slot and with it the last
    // record of them.
    for (std::uint32_t t : {slot.sagTexture, slot.corTexture, slot.traTexture})
        if (t != 0)
            droppedTextures.push_back(t);
    slot = std::move(fresh);
    if (slot.holdsMesh()) {
        countInNewMesh(addAsNewMesh);
        sceneCenterX = slot.centerX;
        sceneCenterY = slot.centerY;
        sceneCenterZ = slot.centerZ;
        resetCutPlanes(slot);
        slot.useDisplayList = true;
        slot.visible = true;
        slot.noDeletedRegions = hasNoDeletedRegions(slot);
        computeVertexNormals(slot, workerThreads);
    }
    slot.fileName = fileName;
    currentFileName = fileName;
    m_events->titleChanged(fileName);
    m_events->workspaceListChanged();
    // An added mesh keeps the viewpoint the user has; only a replaced scene takes the one stored
    // next to the file.
    if (!addAsNewMesh) {
        takeViewpointBeside(fileName);
        for (auto& c : m_components)
            c->sceneReplaced();
    }
    m_events->sceneOverviewChanged();
}

void SurfaceScene::takeViewpointBeside(const QString& fileName)
{
    const QString base = sideFileBase(fileName);
    // For "brain.srf" this tries "brain.vwp", then "brain.VWP". The first that exists decides: if
    // it can not be read, the loop ends and the defaults below apply, which also overwrite
    // rotation and translation values a failed read may have set.
    for (const QString& side : {base + QStringLiteral(".vwp"), base + QStringLiteral(".VWP")}) {
        if (base.isEmpty() || !QFileInfo(side).isFile())
            continue;
        QString why;
        if (readVwpFile(side, view, why)) {
            m_events->redraw();
            return;
        }
        appendLogLine(QStringLiteral("// Viewpoint file \"%1\" not used: %2").arg(side, why));
        break;
    }
    view.rotationX = 187;
    view.rotationY = -35;
    view.rotationZ = 0;
    view.translationX = 0;
    view.translationY = 25;
    view.translationZ = kDefaultTranslationZ;
    view.orthoRange = 400;
    m_events->redraw();
}

void SurfaceScene::reportLoaded(const SurfaceMesh& m, const QString& fileName)
{
    // Expects a filled mesh, and is called after the install so that the figures are those of the
    // slot and not of the moved-from record.
    lastLoadedMeshFile = fileName;
    setStatusBarString(
        QStringLiteral(" Mesh loaded successfully -> NrOfVertices: %1   NrOfTriangles: %2   TriangleStrips: %3")
            .arg(m.nrOfVertices)
            .arg(m.nrOfTriangles)
            .arg(m.stripsValid ? QStringLiteral("yes") : QStringLiteral("no")));
    appendLogLine(QStringLiteral(" "));
    appendLogLine(QStringLiteral("// Mesh \"%1\" loaded").arg(fileName));
    appendLogLine(QStringLiteral("// Type: %1").arg(meshTypeText(m.surfaceType, m.nrOfTriangles)));
    appendLogLine(QStringLiteral("// # vertices:  %1").arg(m.nrOfVertices));
    appendLogLine(QStringLiteral("// # triangles: %1").arg(m.nrOfTriangles));
    analyzeNrOfNeighbors(m, false);
    appendLogLine(edgeStatisticsLine(::computeAverageSegmentLength(m)));
}

double SurfaceScene::computeAverageSegmentLength(bool log)
{
    // Without a current mesh the fields keep these start values, a minimum of 1000 above a maximum
    // of 0, and the result is 0.
    maxEdgeLength = 0;
    minEdgeLength = 1000;
    const SurfaceMesh* m = current();
    if (!m)
        return 0;
    const EdgeStatistics st = ::computeAverageSegmentLength(*m);
    maxEdgeLength = st.maxEdgeLength;
    minEdgeLength = st.minEdgeLength;
    if (log)
        appendLogLine(edgeStatisticsLine(st));
    return st.mean;
}

SurfaceMesh* SurfaceScene::placeBuiltMesh(SurfaceMesh&& built, bool addToScene, bool keepBuiltColors)
{
    // Adding destroys nothing and needs no consent. A null result means that the user refused or
    // the table is full; in both cases nothing was placed.
    if (addToScene)
        return placeBuilt(std::move(built), nullptr, keepBuiltColors);
    const std::optional<MeshesMayGo> granted = askToReplaceMeshes(*this);
    return granted ? placeBuilt(std::move(built), &*granted, keepBuiltColors) : nullptr;
}

SurfaceMesh* SurfaceScene::placeBuilt(SurfaceMesh&& built, const MeshesMayGo* alone, bool keepBuiltColors)
{
    // A null token means "add beside the others"; a token means "clear the scene, then stand
    // alone".
    const bool addToScene = !alone;
    SurfaceMesh* slot = nullptr;
    if (addToScene) {
        slot = takeFreeSlot();
        if (!slot)
            return nullptr;
    } else {
        deleteAllMeshes(*alone);
        slot = &meshes[0];
    }
    // deleteAllMeshes leaves a slot's colours in place, so the new mesh takes over the colours of
    // the one it follows.
    if (!keepBuiltColors) {
        built.convexColor = slot->convexColor;
        built.concaveColor = slot->concaveColor;
    }
    // Has to precede the move, which would overwrite the id of the old list. The flags are cleared
    // again afterwards because the move brings in those of the built mesh.
    dropDisplayList(*slot);
    *slot = std::move(built);
    resetCutPlanes(*slot);
    slot->useDisplayList = false;
    slot->displayListValid = false;
    slot->fileName = QStringLiteral("untitled.srf");
    countInNewMesh(addToScene);
    currentFileName = slot->fileName;
    m_events->titleChanged(currentFileName);
    m_events->workspaceListChanged();
    m_events->sceneOverviewChanged();
    return slot;
}

bool SurfaceScene::createSurface(const QString& nrOfTriangles, float radius, float cx, float cy, float cz,
                                 bool addToScene)
{
    const int level = sphereLevelForTriangles(nrOfTriangles);
    if (level < 0) {
        showWarningMessageBox(
            QStringLiteral("A sphere mesh has 1280, 5120, 20480, 81920 or 327680 triangles, not \"%1\".").arg(nrOfTriangles));
        return false;
    }
    // Refused before the sphere is computed; with a full table takeFreeSlot only shows its warning
    // and touches no slot.
    if (addToScene && meshCount >= kMeshCapacity) {
        takeFreeSlot();  // says why
        return false;
    }
    // Consent is asked before the work, but the old meshes go only in placeBuilt, so a failed
    // build leaves them standing.
    const std::optional<MeshesMayGo> granted = addToScene ? std::nullopt : askToReplaceMeshes(*this);
    if (!addToScene && !granted)
        return false;
    SurfaceMesh sphere;
    QString why;
    showBusyCursor();
    const bool built = buildSphereMesh(level, radius, cx, cy, cz, sphere, why);
    hideBusyCursor();
    if (!built) {
        showWarningMessageBox(why);
        return false;
    }
    if (!placeBuilt(std::move(sphere), granted ? &*granted : nullptr, false))
        return false;
    if (!addToScene) {
        view.rotationX = 180;
        view.rotationY = 0;
        view.rotationZ = 0;
        view.translationX = 0;
        view.translationY = 0;
        view.translationZ = -500;
        view.orthoRange = 400;
    }
    m_events->redraw();
    return true;
}

bool SurfaceScene::mergeMeshes(const std::vector<int>& selection, const QString& srfFileName)
{
    if (meshCount < 2) {
        showInfoMessageBox(QStringLiteral("INFO - You need at least two meshes before you can use this function"));
        return false;
    }
    // Asked before the parts are read: a Save of a part is what is merged.
    const std::optional<MeshesMayGo> granted = askToReplaceMeshes(*this);
    if (!granted)
        return false;
    // These pointers refer to slots of the table, so the merge must be complete before placeBuilt
    // clears it. Indices out of range are skipped.
    std::vector<const SurfaceMesh*> chosen;
    for (int index : selection) {
        if (index < 0 || index >= meshCount)
            continue;
        chosen.push_back(&meshes[index]);
    }
    // Assembled beside the table, so a refusal leaves the scene as it was.
    SurfaceMesh merged;
    QString why;
    showBusyCursor();
    const bool ok = mergeMeshRecords(chosen, merged, why);
    hideBusyCursor();
    if (!ok) {
        showInfoMessageBox(why);
        return false;
    }
    // Placing with a token uses slot 0 and does not run into the capacity limit, so the result is
    // used without a null check.
    SurfaceMesh* slot = placeBuilt(std::move(merged), &*granted, true);
    slot->fileName = srfFileName;
    currentFileName.clear();
    // An empty name leaves the merged mesh unsaved and counts as success. Otherwise the result is
    // that of the save, and the merged mesh stays in the scene even if writing fails.
    return srfFileName.isEmpty() || saveMesh(srfFileName, true);
}

bool SurfaceScene::loadMesh(const QString& fileName, bool fromMoviePlayer)
{
    if (fileName.isEmpty()) {
        m_events->redraw();
        return false;
    }
    // Read aside first: a file that can not be read is refused before the
    // meshes it would replace are asked about, and leaves the scene as it was.
    SurfaceMesh fresh;
    if (!readFresh(fileName, meshes[0], fresh, false))
        return false;
    const std::optional<MeshesMayGo> granted = askToReplaceMeshes(*this);
    if (!granted) {
        m_events->redraw();
        return false;
    }
    // Held back during readFresh and sent only now, so a refusal by the user does not announce a
    // link of a mesh that was never installed.
    if (fresh.linkedMeshOn && fresh.linkedMeshFile)
        m_events->linkedMeshLoaded(fresh, *fresh.linkedMeshFile);
    deleteAllMeshes(*granted);
    install(std::move(fresh), 0, false, fileName);
    if (SurfaceMesh* m = current()) {
        reportLoaded(*m, fileName);
        // The undo copy starts equal to the loaded colours and covers one code per vertex;
        // colorCodes must hold at least nrOfVertices entries.
        m->colorCodesUndo.assign(m->colorCodes.begin(), m->colorCodes.begin() + m->nrOfVertices);
    }
    m_events->redraw();
    // Changes the current directory of the whole process, so later relative file names resolve
    // against the folder of this mesh.
    QDir::setCurrent(QFileInfo(fileName).absolutePath());
    if (!fromMoviePlayer)
        m_events->recentFileAdded(fileName);
    return true;
}

bool SurfaceScene::addMesh(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    SurfaceMesh* slot = takeFreeSlot();
    if (!slot)
        return false;
    SurfaceMesh fresh;
    if (!readFresh(fileName, *slot, fresh))
        return false;
    // The pointer distance from the start of the table is the slot index, equal to meshCount until
    // install counts the mesh in.
    install(std::move(fresh), int(slot - meshes.data()), true, fileName);
    m_events->redraw();
    m_events->recentFileAdded(fileName);
    return true;
}

const SurfaceMesh* meshLinkingToFile(const QString& fileName, const SurfaceMesh* saving)
{
    if (fileName.isEmpty())
        return nullptr;
    // If A.srf is the folded mesh B links to, saving A onto its own file is allowed, saving a
    // third mesh as A.srf returns B, and saving B as A.srf returns B itself. All live scenes are
    // searched, not just the one that saves.
    const bool savingOwnFile = saving && sameFileName(saving->fileName, fileName);
    for (const SurfaceScene* scene : liveScenes())
        for (int i = 0; i < scene->meshCount; ++i) {
            const SurfaceMesh& mesh = scene->meshes[size_t(i)];
            if (!mesh.holdsMesh() || !mesh.linkedMeshFile || mesh.linkedMeshFile->isEmpty() ||
                !sameFileName(*mesh.linkedMeshFile, fileName))
                continue;
            if (&mesh == saving || !savingOwnFile)
                return &mesh;
        }
    return nullptr;
}

QString foldedCopyProposal(const QString& folder, const SurfaceMesh& mesh)
{
    QString base = removeExtension(getFileNameFromFullFileName(mesh.fileName));
    if (base.isEmpty())
        base = QStringLiteral("untitled");
    // For "lh.srf" the proposals run "lh_FOLDED.srf", "lh_FOLDED2.srf" and so on. A name is also
    // passed over when a mesh links to it although no such file exists.
    for (int n = 1;; ++n) {
        const QString name = combinePathAndFileName(
            folder, base + QStringLiteral("_FOLDED") + (n > 1 ? QString::number(n) : QString()) + QStringLiteral(".srf"));
        if (!QFileInfo::exists(name) && !meshLinkingToFile(name))
            return name;
    }
}

namespace {
// The folded mesh a sphere or a morphed mesh links to is never replaced by a
// save of `saving`: false after the warning that says so.
bool refusedAsFoldedMesh(const QString& fileName, const SurfaceMesh* saving, SceneEvents& events)
{
    const SurfaceMesh* holder = meshLinkingToFile(fileName, saving);
    if (!holder)
        return false;
    const QString who = holder == saving ? QStringLiteral("this mesh")
                                         : QStringLiteral("\"%1\"").arg(getFileNameFromFullFileName(holder->fileName));
    showWarningMessageBox(QStringLiteral("\"%1\" holds the folded mesh %2 links to; save it under another name.")
                              .arg(getFileNameFromFullFileName(fileName), who));
    events.redraw();
    return true;
}
}  // namespace

bool SurfaceScene::maySaveMeshAs(const QString& fileName, bool replaceAsked)
{
    // The folded-mesh rule comes first and holds even when the user already agreed to replace the
    // file; replaceAsked only skips the overwrite question.
    if (fileName.isEmpty() || refusedAsFoldedMesh(fileName, current(), *m_events))
        return false;
    return replaceAsked || checkOverwrite(fileName);
}

bool SurfaceScene::saveMesh(const QString& fileName, bool rename)
{
    SurfaceMesh* m = current();
    if (!m || fileName.isEmpty())
        return false;
    // Checked again here for callers that did not go through maySaveMeshAs. Overwriting an
    // ordinary file is not asked about at this point.
    if (refusedAsFoldedMesh(fileName, m, *m_events))
        return false;
    QString why;
    showBusyCursor();
    const bool ok = writeSrfFile(fileName, *m, why);
    hideBusyCursor();
    if (!ok) {
        showWarningMessageBox(why.isEmpty() ? QStringLiteral("Can not open .srf file !") : why);
        m_events->redraw();
        return false;
    }
    // Must run before the rename below, because it compares with the name the mesh had until now.
    if (rename || sameFileName(fileName, m->fileName))
        markMeshSaved(*m);   // a copy under another name leaves the mesh unsaved
    if (rename) {
        currentFileName = fileName;
        m->fileName = fileName;
        m_events->titleChanged(fileName);
        m_events->workspaceListChanged();
    }
    const QString base = sideFileBase(fileName);
    // The viewpoint goes beside the mesh under the same base name. A failure there shows its own
    // message but does not change the result, as the mesh itself is written.
    if (!base.isEmpty())
        saveViewingParams(base + QStringLiteral(".vwp"));
    m_events->sceneOverviewChanged();
    return true;
}

namespace {
// The text is taken by reference on purpose: callers pass the read or write call and its message
// in one argument list, and the reference is read after that call has filled it. A copy could be
// made too early.
bool saidOnFailure(bool ok, const QString& why)
{
    if (!ok)
        showQtMessageBox(why);
    return ok;
}
}  // namespace

bool SurfaceScene::saveViewingParams(const QString& fileName)
{
    QString why;
    return saidOnFailure(writeVwpFile(fileName, view, why), why);
}

bool SurfaceScene::loadViewingParams(const QString& fileName)
{
    QString why;
    return saidOnFailure(readVwpFile(fileName, view, why), why);
}

const VertexTrianglesTable& SurfaceScene::vertexTriangles(const SurfaceMesh& mesh)
{
    // One table is kept for one mesh at a time and rebuilt when another is asked for, so a
    // returned reference changes its content with the next such call.
    if (!m_vertexTriangles.describes(mesh))
        m_vertexTriangles.buildFor(mesh);
    return m_vertexTriangles;
}

void SurfaceScene::getVolDimsFromMeshes(int& minX, int& maxX, int& minY, int& maxY, int& minZ, int& maxZ) const
{
    // The box grows over every counted mesh, visible or not. Without meshes the results are the
    // start values of IntBox.
    IntBox box;
    for (int i = 0; i < meshCount; ++i)
        addMeshToBox(meshes[i], box);
    minX = box.minX;
    maxX = box.maxX;
    minY = box.minY;
    maxY = box.maxY;
    minZ = box.minZ;
    maxZ = box.maxZ;
}

int SurfaceScene::findClosestVertexToVoxel(float p, float q, float r, bool useLinked)
{
    SurfaceMesh* m = current();
    if (!m)
        return -1;
    if (useLinked && !m->linkedMeshOn) {
        showWarningMessageBox(
            QStringLiteral("ERROR: No mesh linked\n\nLoad inflated mesh and establish a link to the folded version."));
        return -1;
    }
    float distance = kNoVertexDistance;
    // The voxel axes are rotated into the mesh's order: p = 10, q = 20, r = 30 is searched as (20,
    // 30, 10).
    return getNearestVertex(*m, q, r, p, distance, useLinked);
}

bool SurfaceScene::isSurfLeftHemisphere() const
{
    // The index is tested first, since -1 would reach outside the table; a scene without a current
    // mesh answers false.
    return currentMesh >= 0 && isLeftHemisphere(meshes[currentMesh]);
}
