/*
 * Keeps per-vertex time courses (MTC) on surface meshes: it reads them from files, samples them
 * from the document's volume time course, merges and saves them, and averages them over patches
 * for plotting. A mesh either holds its values in memory or only the header fields and the file
 * name, and readers then fetch rows from disk. New values are read or computed into local buffers
 * first and swapped into the mesh once mayReplace agrees, so a failed read leaves the old time
 * course. Patch ids index m_patches, and the open windows and modifier keys decide whether a click
 * gets a fresh id or refills an old one.
 */
#include "surface/maps/mesh_time_course_service.h"
#include "surface/alignment/ssm_file.h"
#include "surface/patches/mesh_patches.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "foundation/feedback.h"
#include "preprocessing/worker_pool.h"
#include "surface/maps/mtc_file.h"
#include "surface/maps/mtc_sampling.h"
#include "surface/maps/surface_map_service.h"
#include "views/slice/region_time_course.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <new>
#include <set>

namespace {

bool holdsGeometry(const SurfaceMesh* mesh)
{
    return mesh && mesh->holdsMesh();
}

// Only forward slashes separate folders here, so switchToMTC turns backslashes round before it
// calls this. A name without a slash comes back whole.
QString fileNamePart(const QString& name)
{
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : name.mid(slash + 1);
}

// The closing slash stays on, so "/d/run1.mtc" gives "/d/" and a file name can be appended
// directly. Without a slash the result is empty, which joined() takes as no folder.
QString folderPart(const QString& name)
{
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : name.left(slash + 1);
}

QString joined(const QString& folder, const QString& file)
{
    // An empty folder must give the bare name. Adding a slash would turn a relative name into one
    // at the root of the file system.
    if (folder.isEmpty())
        return file;
    return folder.endsWith(QLatin1Char('/')) ? folder + file : folder + QLatin1Char('/') + file;
}

// A folder of the right name does not count, only a file that can be read. The answer holds for
// this moment, so callers still handle a failing open.
bool readable(const QString& name)
{
    if (name.isEmpty())
        return false;
    QFileInfo info(name);
    return info.isFile() && info.isReadable();
}

QString currentFolder()
{
    QString dir = QDir::currentPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

bool noProtocolName(const QString& name)
{
    return name.isEmpty() || name == QLatin1String("<none>");
}

const QString kNoMemory = QStringLiteral("ERROR: Insufficient memory!");

// The header of an MTC file; false, the reason shown, when it can not be
// used (`cannotOpen` is shown when the file does not open).
bool readMtcHeaderTelling(const QString& fileName, MtcHeader& h, const QString& cannotOpen)
{
    QString why;
    // Every status except Ok shows its own message here, so callers just return false and must not
    // show a second one.
    switch (readMtcFileHeader(fileName, h, why)) {
    case MtcStatus::Ok:
        break;
    case MtcStatus::CannotOpen:
        showWarningMessageBox(cannotOpen);
        return false;
    case MtcStatus::NewerVersion:
        showWarningMessageBox(mtcNewerVersionMessage());
        return false;
    case MtcStatus::Damaged:
        showWarningMessageBox(QStringLiteral("ERROR: The MTC file \"%1\" is damaged: %2").arg(fileName, why));
        return false;
    }
    return true;
}

}  // namespace

// Fills the poiVertices hook with a default that can be replaced later. The patch readers test the
// hook for null before calling it, so clearing it makes them report a missing patch.
MeshTimeCourseService::MeshTimeCourseService(SurfaceScene& scene) : m_scene(scene)
{
    // The mesh's own patch store.
    poiVertices = [](SurfaceMesh& mesh, int poi, std::vector<int>& vertices) {
        const MeshPatchesOfInterest* store = patchesOf(mesh);
        // Returning before the assignment leaves the caller's vertex list as it was.
        if (!store || poi < 0 || poi >= store->m_NrOfPOIs)
            return false;
        const std::vector<std::int32_t> v = store->verticesOf(poi);
        vertices.assign(v.begin(), v.end());
        return true;
    };
}

MeshTimeCourseService::~MeshTimeCourseService() = default;

// Gets the scene's one service and creates it on first use. The scene takes ownership through
// addComponent.
MeshTimeCourseService& MeshTimeCourseService::of(SurfaceScene& scene)
{
    if (MeshTimeCourseService* existing = scene.component<MeshTimeCourseService>())
        return *existing;
    auto fresh = std::make_unique<MeshTimeCourseService>(scene);
    // The reference is taken before the move, because `fresh` is null afterwards. Moving the
    // pointer does not move the service itself.
    MeshTimeCourseService& ref = *fresh;
    scene.addComponent(std::move(fresh));
    return ref;
}

void MeshTimeCourseService::setDocument(CerebrixZnDoc* doc)
{
    m_doc = doc;
}

// A document set here takes precedence over the one of the surface map service. The result can
// still be null, so the methods using it test it first.
CerebrixZnDoc* MeshTimeCourseService::document() const
{
    return m_doc ? m_doc.data() : SurfaceMapService::of(m_scene).document();
}

SurfaceMesh* MeshTimeCourseService::currentMesh()
{
    SurfaceMesh* m = m_scene.current();
    return holdsGeometry(m) ? m : nullptr;
}

// Returns a reference into the surface map service, so both services share one depth range. A
// write through it, as in createCortexBasedVTCMask, also changes the next sampling of a VTC.
float& MeshTimeCourseService::samplingDepthStart()
{
    return SurfaceMapService::of(m_scene).samplingDepthStart;
}

float& MeshTimeCourseService::samplingDepthEnd()
{
    return SurfaceMapService::of(m_scene).samplingDepthEnd;
}

// The pool is kept between calls and replaced when the scene's thread count changes. Replacing it
// destroys the old one, so fetch the pointer for each use and don't store it. A count of zero or
// less becomes one thread.
WorkerPool* MeshTimeCourseService::pool()
{
    const int threads = std::max(1, m_scene.workerThreads);
    if (!m_pool || m_pool->threads() != threads)
        m_pool = std::make_unique<WorkerPool>(threads);
    return m_pool.get();
}

void MeshTimeCourseService::redraw()
{
    // The hook replaces the scene's own update; the two never run together.
    if (rebuildCurrentMesh)
        rebuildCurrentMesh();
    else
        m_scene.updateCurrentMesh();
}

void MeshTimeCourseService::releaseWithMeshes()
{
    // The three values must be reset together, since ids are positions in m_patches. Saved colours
    // go without being written back, so this belongs where the marked meshes themselves are gone,
    // as after a merge.
    m_patches.clear();
    nextFuncPatch = 0;
    currentFuncPatch = -1;
}

// ---- Haemodynamic values: the document's, or the process-wide ones without one ----

void MeshTimeCourseService::takeHemoValuesFrom(const MtcHeader& h)
{
    // Only a document receives the header's values. Without one they are dropped and the
    // process-wide values stay as they are, though putHemoValuesInto reads those when saving.
    if (CerebrixZnDoc* d = document()) {
        d->HemoDelay = h.HemoDelay;
        d->HemoDelta = h.HemoDelta;
        d->HemoTau = h.HemoTau;
        d->SegmentSize = h.SegmentSize;
        d->SegmentOffset = h.SegmentOffset;
    }
}

void MeshTimeCourseService::putHemoValuesInto(MtcHeader& h) const
{
    if (const CerebrixZnDoc* d = document()) {
        h.HemoDelay = d->HemoDelay;
        h.HemoDelta = d->HemoDelta;
        h.HemoTau = d->HemoTau;
        h.SegmentSize = d->SegmentSize;
        h.SegmentOffset = d->SegmentOffset;
    } else {
        h.HemoDelay = G_hemodelay;
        h.HemoDelta = G_hemo_delta;
        h.HemoTau = G_hemo_tau;
        h.SegmentSize = G_segsize;
        h.SegmentOffset = G_segmoffset;
    }
}

// ---- The MTC block ----

bool MeshTimeCourseService::freeMTCMemory(SurfaceMesh* mesh, bool keepNames)
{
    // True means that nothing stands in the way of a new time course, which includes a null mesh
    // or one without a record. False means that mayReplace refused and nothing was changed.
    if (!mesh)
        return true;
    MeshTimeCourse* tc = timeCourseOf(*mesh);
    if (!tc)
        return true;
    if (!mayReplace(*mesh, ReplacedContent::TimeCourse))
        return false;
    // Looked up again, so that nothing after the mayReplace call depends on a pointer fetched
    // before it.
    tc = timeCourseOf(*mesh);
    if (!tc)
        return true;
    tc->mtcUnsaved = false;
    tc->mtcNrOfVertices = 0;
    tc->mtcNrOfTimePoints = 0;
    // Swapping with an empty temporary gives the memory back at once. clear() would set the size
    // to zero but keep the allocation.
    std::vector<float>().swap(tc->mtcData);
    // With keepNames the file name survives, so readLinkedMTCFile can load the same file again.
    // Without it the record no longer points to any file.
    if (!keepNames) {
        tc->mtcFileName.clear();
        tc->mtcSourceVTCFileName.clear();
        tc->mtcHeaderSize = 0;
        tc->mtcDataInFile = false;
    }
    return true;
}

// Writes the block in memory together with the linked protocol's name and the haemodynamic values.
// The file name and the unsaved mark change only after a successful write, so a failed save leaves
// the time course marked as before.
bool MeshTimeCourseService::saveMTCFile(const QString& fileName, SurfaceMesh* mesh)
{
    MeshTimeCourse* tc = mesh ? timeCourseOf(*mesh) : nullptr;
    const QString failed = QStringLiteral("ERROR: Unable to open MTC file for writing in routine \"createMTCfromVTC()\"!");
    // The values must fill the block completely, vertices times time points. A time course that is
    // only linked has an empty vector and is refused here, before any file is opened.
    if (!tc || tc->mtcNrOfTimePoints <= 0 ||
        tc->mtcData.size() != size_t(tc->mtcNrOfVertices) * size_t(tc->mtcNrOfTimePoints)) {
        hideBusyCursor();
        showWarningMessageBox(failed + QStringLiteral("\nThe time course is not in memory."));
        return false;
    }
    MtcHeader h;
    h.NrOfVertices = tc->mtcNrOfVertices;
    h.NrOfTimePoints = tc->mtcNrOfTimePoints;
    h.SourceVTCFile = tc->mtcSourceVTCFileName;
    const MeshProtocol* p = protocolOf(*mesh);
    h.LinkedProtocolFile = p ? p->protocolFileName : QString();
    h.TR = tc->mtcTR;
    putHemoValuesInto(h);
    QString why;
    if (!writeMtcFile(fileName, h, tc->mtcData.data(), why)) {
        hideBusyCursor();
        showWarningMessageBox(failed + QLatin1Char('\n') + why);
        return false;
    }
    tc->mtcFileName = fileName;
    tc->mtcUnsaved = false;
    return true;
}

// Whether the values are loaded depends on mtcDataInFile, which the caller must set beforehand, as
// linkMTCFile does. Header and values go into locals, and an error up to the mayReplace question
// leaves the mesh's time course as it was.
bool MeshTimeCourseService::readMTCInto(SurfaceMesh& mesh, const QString& fileName, bool /*headerAgain*/)
{
    MeshTimeCourse& tc = ensureTimeCourse(mesh);
    MtcHeader h;
    if (!readMtcHeaderTelling(fileName, h, QStringLiteral("ERROR: Unable to open .mtc file for reading!")))
        return false;
    // Rows are found by vertex index, so a file with another vertex count can't be matched to this
    // mesh.
    if (h.NrOfVertices != mesh.nrOfVertices) {
        showWarningMessageBox(
            QStringLiteral("ERROR: This MTC file does not fit to the current mesh - unequal number of vertices !"));
        return false;
    }
    std::vector<float> data;
    // For a linked file `data` stays empty, and the swap further down then empties the block in
    // memory too. What remains are the counts and the header size, which is what the row readers
    // need to find a vertex in the file.
    if (!tc.mtcDataInFile) {
        QString why;
        showBusyCursor();
        const bool ok = readMtcData(fileName, h, data, why);
        hideBusyCursor();
        if (!ok) {
            showWarningMessageBox(why);
            return false;
        }
    }
    // Everything read: the mesh changes now, when the user lets a time course no file holds go.
    if (!mayReplace(mesh, ReplacedContent::TimeCourse))
        return false;
    tc.mtcUnsaved = false;
    takeHemoValuesFrom(h);
    tc.mtcSourceVTCFileName = h.SourceVTCFile;
    tc.mtcTR = h.TR;
    tc.mtcHeaderTailByte = h.TailByte;
    tc.mtcHeaderSize = h.HeaderSize;
    // Must be set before the protocol is loaded: loadStimulationProtocol looks beside this file
    // when the protocol is not where its name says.
    tc.mtcFileName = fileName;
    // The old values move into the local vector and are freed on return.
    tc.mtcData.swap(data);
    tc.mtcNrOfVertices = h.NrOfVertices;
    tc.mtcNrOfTimePoints = h.NrOfTimePoints;
    MeshProtocol& p = ensureProtocol(mesh);
    p.resetPlotSettings();
    // The old protocol goes first because a failed load leaves the existing one in place, and the
    // mesh would then show another time course's conditions. Clearing keeps the record, so `p`
    // stays valid.
    deleteProtocol(&mesh);
    p.prt.prtFileVersion = 2;
    // The result is ignored on purpose of the flow: a missing protocol shows its warning, but the
    // time course counts as read.
    if (!noProtocolName(h.LinkedProtocolFile))
        loadStimulationProtocol(&mesh, h.LinkedProtocolFile);
    return true;
}

// Reads the header of the mesh's named file again, and its values too unless mtcDataInFile is set.
// A null mesh stands for the current one.
bool MeshTimeCourseService::readLinkedMTCFile(SurfaceMesh* mesh)
{
    if (!mesh)
        mesh = currentMesh();
    if (!mesh)
        return false;
    MeshTimeCourse& tc = ensureTimeCourse(*mesh);
    if (tc.mtcFileName.isEmpty()) {
        showWarningMessageBox(QStringLiteral("ERROR: Unable to open .mtc file for reading!"));
        return false;
    }
    return readMTCInto(*mesh, tc.mtcFileName, true);
}

// Brings the values of a linked time course into memory and leaves the header fields and the
// protocol alone. mergeMeshes needs this, as it joins whole blocks.
bool MeshTimeCourseService::readOnlyDataOfLinkedMTC(SurfaceMesh* mesh)
{
    if (!mesh)
        mesh = currentMesh();
    if (!mesh)
        return false;
    MeshTimeCourse* tc = timeCourseOf(*mesh);
    if (!tc || tc->mtcNrOfTimePoints <= 0)
        return false;
    const size_t n = size_t(tc->mtcNrOfVertices) * size_t(tc->mtcNrOfTimePoints);
    // A full block is already in memory, so the file is not touched and repeated calls cost
    // nothing.
    if (tc->mtcData.size() == n)
        return true;
    MtcHeader h;
    QString why;
    const MtcStatus status = readMtcFileHeader(tc->mtcFileName, h, why);
    if (status == MtcStatus::CannotOpen) {
        showWarningMessageBox(QStringLiteral("ERROR: Unable to open MTC file for reading!"));
        return false;
    }
    // The stored counts give the shape of the block and the header size gives its start. If one of
    // them differs, the values would land at the wrong vertices or time points, so the file is
    // refused.
    if (status != MtcStatus::Ok || h.NrOfVertices != tc->mtcNrOfVertices ||
        h.NrOfTimePoints != tc->mtcNrOfTimePoints || h.HeaderSize != tc->mtcHeaderSize) {
        showWarningMessageBox(status == MtcStatus::Ok
                                  ? QStringLiteral("ERROR: The MTC file \"%1\" changed since it was linked.")
                                        .arg(tc->mtcFileName)
                                  : why);
        return false;
    }
    std::vector<float> data;
    if (!readMtcData(tc->mtcFileName, h, data, why)) {
        showWarningMessageBox(why);
        return false;
    }
    tc->mtcData.swap(data);
    return true;
}

// Copies header fields into the mtcInfo members without touching a mesh. A failed read leaves the
// infos of the previous file, so use them only after true. meanTimeCourseOfMTC calls this and so
// overwrites them.
bool MeshTimeCourseService::getInfosFromMTC(const QString& fileName)
{
    MtcHeader h;
    if (!readMtcHeaderTelling(fileName, h,
                              QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(fileName)))
        return false;
    mtcInfoVersion = h.Version;
    mtcInfoNrOfVertices = h.NrOfVertices;
    mtcInfoNrOfTimePoints = h.NrOfTimePoints;
    mtcInfoProtocolFileName = h.LinkedProtocolFile;
    mtcInfoTR = h.TR;
    mtcInfoHeaderTailByte = h.TailByte;
    mtcInfoHeaderSize = h.HeaderSize;
    return true;
}

// Looks for the file under the given name, then in the current folder, then in the GLM's folder,
// and last through the document's search of sub folders. The first hit is linked to the current
// mesh.
bool MeshTimeCourseService::switchToMTC(const QString& fileNameIn, bool loadIntoMemory)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh)
        return false;
    QString name = fileNameIn;
    // Names written on Windows carry backslashes. After this, "D:\data\run1.mtc" yields the part
    // "run1.mtc", which the search in other folders depends on.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString part = fileNamePart(name);
    const QString current = currentFolder();
    QString found;
    if (readable(name)) {
        found = name;
        setStatusBarString(QString());
    } else if (readable(current + part)) {
        found = current + part;
        setStatusBarString(QStringLiteral("ERROR: Unable to open referenced MTC file \"%1\" for reading! File \"%2\" "
                                          "was found in current directory \"%3\".")
                               .arg(name, part, current));
    } else {
        // Without a document or a GLM name there is no GLM folder to try, and the status text
        // lists just the places that were searched.
        CerebrixZnDoc* d = document();
        if (!d || d->glmFileName.isEmpty()) {
            setStatusBarString(QStringLiteral("ERROR: Unable to open referenced MTC file \"%1\" for reading!\n Tried to "
                                              "read \"%2\" from current directory \"%3\".")
                                   .arg(name, part, current));
        } else {
            const QString glmFolder = folderPart(d->glmFileName);
            if (readable(joined(glmFolder, part))) {
                found = joined(glmFolder, part);
                setStatusBarString(
                    QStringLiteral("Could not read MTC file \"%1\" from referenced location. Found \"%2\" in GLM path "
                                   "\"%3\".")
                        .arg(name, part, glmFolder));
            } else {
                setStatusBarString(QStringLiteral("ERROR: Unable to open referenced MTC file \"%1\" for reading!\n "
                                                  "Tried to read \"%2\" from current directory \"%3\";\nTried to read "
                                                  "from GLM path \"%4\".")
                                       .arg(name, part, current, glmFolder));
            }
        }
        // The status bar may already hold an error text at this point. The warning box waits until
        // this last search has failed too.
        if (found.isEmpty() && d)
            found = d->checkReadingFromSubFolder(name, current);
        if (found.isEmpty()) {
            showWarningMessageBox(QStringLiteral("ERROR: Unable to open referenced functional data file \"%1\" for "
                                                 "reading!\n Tried to read from several locations including sub "
                                                 "directories of current directory \"%2\".")
                                      .arg(name, current));
            return false;
        }
    }
    // An absolute path keeps a linked file reachable after the current folder changes, since later
    // reads open it by this name.
    return linkMTCFile(mesh, QFileInfo(found).absoluteFilePath(), loadIntoMemory);
}

bool MeshTimeCourseService::linkMTCFile(SurfaceMesh* mesh, const QString& fileName, bool loadIntoMemory)
{
    if (!holdsGeometry(mesh))
        return false;
    // Read into the record first; the old time course goes only on success.
    MeshTimeCourse& tc = ensureTimeCourse(*mesh);
    const bool oldInFile = tc.mtcDataInFile;
    // Set before the read because readMTCInto decides by it whether to load the values. On failure
    // the old value must come back, or the untouched old time course would be described wrongly.
    tc.mtcDataInFile = !loadIntoMemory;
    if (!readMTCInto(*mesh, fileName, true)) {
        tc.mtcDataInFile = oldInFile;
        return false;
    }
    return true;
}

bool MeshTimeCourseService::isMeshTimeCourseAvailable()
{
    SurfaceMesh* m = currentMesh();
    // A linked time course counts as available too, since its time point count is set even while
    // the values are still on disk.
    return m && mtcTimePointsOf(*m) > 0;
}

bool MeshTimeCourseService::isVolumeTimeCourseAvailable()
{
    const CerebrixZnDoc* d = document();
    // A linked VTC counts even when no volumes are in memory.
    return d && (d->VTCNrOfVolumes > 0 || d->VTCLinked);
}

bool MeshTimeCourseService::isTimeCourseAvailable()
{
    if (!currentMesh())
        return false;
    return isMeshTimeCourseAvailable() || isVolumeTimeCourseAvailable();
}

// Forwards to the free function, which needs no service and takes the mesh as const.
bool MeshTimeCourseService::mtcTimeCourses(SurfaceMesh& mesh, int first, int count, float* out, QString& why)
{
    return readMeshTimeCourses(mesh, first, count, out, why);
}

// Copies `count` whole rows, one per vertex, from memory or from the linked file. `out` must have
// room for count times the number of time points. The outcome is reported through `why`, without a
// message box.
bool readMeshTimeCourses(const SurfaceMesh& mesh, int first, int count, float* out, QString& why)
{
    const MeshTimeCourse* tc = timeCourseOf(mesh);
    if (!tc || tc->mtcNrOfTimePoints <= 0) {
        why = QStringLiteral("ERROR: No MTC data attached to the mesh.");
        return false;
    }
    // The sum is formed in 64 bits, so a large `first` plus `count` can't wrap round and pass the
    // test. A count of zero is accepted.
    if (first < 0 || count < 0 || qint64(first) + count > tc->mtcNrOfVertices) {
        why = QStringLiteral("ERROR: Vertex outside the mesh time course.");
        return false;
    }
    const size_t T = size_t(tc->mtcNrOfTimePoints);
    if (tc->hasData()) {
        // Values lie vertex by vertex. With 100 time points, first 2 and count 3, this copies 300
        // floats starting at index 200.
        std::copy_n(tc->mtcData.begin() + std::ptrdiff_t(size_t(first) * T), size_t(count) * T, out);
        return true;
    }
    // The reader is described by the values stored when the file was linked. The file is opened on
    // each call, so asking for a block of vertices costs less than asking one by one.
    MtcHeader h;
    h.NrOfVertices = tc->mtcNrOfVertices;
    h.NrOfTimePoints = tc->mtcNrOfTimePoints;
    h.HeaderSize = tc->mtcHeaderSize;
    MtcReader reader;
    return reader.open(tc->mtcFileName, h, why) && reader.readVertices(first, count, out, why);
}

// ---- Protocol ----

void MeshTimeCourseService::deleteProtocol(SurfaceMesh* mesh)
{
    if (!mesh)
        return;
    // Clears the contents but keeps the record. readMTCInto and createMTCfromVTC hold a reference
    // to it across this call and go on using it.
    if (MeshProtocol* p = protocolOf(*mesh)) {
        p->prt.conditions.clear();
        p->protocolFileName.clear();
    }
}

// Searches for the protocol under its own name, then relative to the scene's folder, and last by
// its bare file name. The file is parsed into a local, so on failure the mesh keeps the protocol
// it had.
bool MeshTimeCourseService::loadStimulationProtocol(SurfaceMesh* mesh, const QString& fileName)
{
    if (!mesh)
        return false;
    const QString sceneFolder = folderPart(m_scene.currentFileName);
    QString chosen;
    // Only a relative name that can't be read from the working folder is tried against the scene's
    // folder. In the other cases this equals fileName and the second test simply fails again.
    const QString asNamed = QFileInfo(fileName).isRelative() && !sceneFolder.isEmpty() && !readable(fileName)
                                ? joined(sceneFolder, fileName)
                                : fileName;
    if (readable(fileName)) {
        chosen = fileName;
    } else if (readable(asNamed)) {
        chosen = asNamed;
    } else {
        const QString part = fileNamePart(fileName);
        const MeshTimeCourse* tc = timeCourseOf(*mesh);
        // With an MTC name known, the last attempt is made beside that MTC alone. The scene's
        // folder is tried with the bare name only when the mesh has no MTC name.
        if (tc && !tc->mtcFileName.isEmpty()) {
            const QString beside = joined(folderPart(tc->mtcFileName), part);
            if (!readable(beside)) {
                showWarningMessageBox(QStringLiteral("ERROR: Unable to open referenced protocol file > %1 < for "
                                                     "reading!\n Tried to read from MTC path.")
                                          .arg(fileName));
                return false;
            }
            setStatusBarString(QStringLiteral("Could not read protocol file > %1 < from referenced location. Used "
                                              "instead directory from loaded MTC.")
                                   .arg(fileName));
            chosen = beside;
        } else {
            const QString here = joined(sceneFolder, part);
            if (!readable(here)) {
                showWarningMessageBox(
                    QStringLiteral("ERROR: Unable to open referenced protocol file \"%1\" for reading!").arg(fileName));
                return false;
            }
            chosen = here;
        }
    }
    PrtProtocol prt;
    QString why;
    if (!readPrtFile(chosen, prt, why)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open protocol file: \"%1\" !").arg(chosen) +
                              (why.isEmpty() ? QString() : QLatin1Char('\n') + why));
        return false;
    }
    MeshProtocol& p = ensureProtocol(*mesh);
    // The experiment name is held to 99 characters, so a longer one is cut rather than refused.
    if (prt.experimentName.size() > 99)
        prt.experimentName.truncate(99);
    p.prt = std::move(prt);
    // The name is kept as it was given, not as the path where the file was found. saveMTCFile
    // writes it into the header, so the link there does not change because of a local search.
    p.protocolFileName = fileName;
    return true;
}

// ---- From the document's VTC ----

bool MeshTimeCourseService::createMTCfromVTC(SurfaceMesh* mesh)
{
    // Samples the document's VTC along the vertex normals and puts the result on the mesh as an
    // unsaved time course. The old one stays until sampling has succeeded and mayReplace agrees.
    CerebrixZnDoc* d = document();
    if (!d || d->VTCNrOfVolumes <= 0)
        return false;
    // Sampling needs the volumes in memory, so a linked VTC is loaded first. The linked flag is
    // cleared before the read and set again if it fails, so the document still counts as linked
    // then.
    if (d->VTCLinked) {
        d->VTCLinked = false;
        if (!d->readLinkedVTCFile(2)) {
            d->VTCLinked = true;
            return false;
        }
    }
    if (!holdsGeometry(mesh))
        return false;
    const VtcGrid grid = vtcGridOf(*d);
    // Negative extents count as zero, which keeps the product from turning into a huge unsigned
    // number. A box of 10 by 10 by 10 voxels with 50 volumes needs 50,000 values.
    const size_t needed = size_t(std::max(grid.dimX(), 0)) * size_t(std::max(grid.dimY(), 0)) *
                          size_t(std::max(grid.dimZ(), 0)) * size_t(grid.nrOfVolumes);
    if (d->VTCData.size() < needed) {
        showWarningMessageBox(QStringLiteral("ERROR: The VTC data do not fill the VTC box."));
        return false;
    }
    const int nV = mesh->nrOfVertices;
    // The linked coordinates replace the mesh's own when they are switched on and cover all
    // vertices. Positions and normals switch together, since a normal of one shape would lead off
    // the surface of the other.
    const bool folded = mesh->linkedMeshOn && mesh->linkedX.size() >= size_t(nV) &&
                        mesh->linkedNormalX.size() >= size_t(nV);
    VertexGeometry geo;
    // These are bare pointers into the mesh's arrays, so the arrays must not be resized until the
    // sampling is done.
    geo.x = folded ? mesh->linkedX.data() : mesh->vertexX.data();
    geo.y = folded ? mesh->linkedY.data() : mesh->vertexY.data();
    geo.z = folded ? mesh->linkedZ.data() : mesh->vertexZ.data();
    geo.nx = folded ? mesh->linkedNormalX.data() : mesh->normalX.data();
    geo.ny = folded ? mesh->linkedNormalY.data() : mesh->normalY.data();
    geo.nz = folded ? mesh->linkedNormalZ.data() : mesh->normalZ.data();
    geo.count = nV;
    if (mesh->vertexX.size() < size_t(nV) || mesh->normalX.size() < size_t(nV))
        return false;
    std::vector<float> values;
    // The values go into a local vector, which needs room beside any old time course. Running out
    // of memory therefore ends here with the mesh unchanged.
    try {
        sampleVtcAlongNormals(geo, grid, reinterpret_cast<const std::int16_t*>(d->VTCData.data()),
                              samplingDepthStart(), samplingDepthEnd(), pool(), values);
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("Insufficient memory!"));
        return false;
    }
    if (!freeMTCMemory(mesh, false))
        return false;
    MeshTimeCourse& tc = ensureTimeCourse(*mesh);
    // No file holds these values yet. saveMTCFile clears the mark once they are written.
    tc.mtcUnsaved = true;
    tc.mtcData.swap(values);
    tc.mtcNrOfVertices = nV;
    tc.mtcNrOfTimePoints = d->VTCNrOfVolumes;
    tc.mtcTR = d->TR;
    tc.mtcDataInFile = false;
    tc.mtcHeaderSize = 0;
    tc.mtcHeaderTailByte = 1;
    tc.mtcSourceVTCFileName = d->LinkedVTCFile;
    MeshProtocol& p = ensureProtocol(*mesh);
    p.resetPlotSettings();
    // Done before the new protocol is loaded, so that a missing file leaves no protocol rather
    // than the previous one.
    deleteProtocol(mesh);
    p.prt.prtFileVersion = 2;
    QString prt = d->protocolFileName;
    if (noProtocolName(prt))
        return true;
    // A bare name is taken to lie beside the VTC: "faces.prt" with "/d/run1.vtc" becomes
    // "/d/faces.prt". A name that has a slash is used as it stands.
    if (!prt.contains(QLatin1Char('/')))
        prt = folderPart(d->LinkedVTCFile) + prt;
    // A protocol that can't be loaded does not undo the time course, so the result is not passed
    // on.
    loadStimulationProtocol(mesh, prt);
    return true;
}

// Builds the name from the VTC's, with the hemisphere taken from the scene's file name.
// "/d/run1.vtc" and a scene name containing "_LH_" give "/d/run1_LH.mtc". It is empty without a
// mesh, a document or a VTC name.
QString MeshTimeCourseService::proposedMTCFileName()
{
    const CerebrixZnDoc* d = document();
    if (!currentMesh() || !d || d->LinkedVTCFile.isEmpty())
        return QString();
    QString base = d->LinkedVTCFile;
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    // The dot must come after the last slash, or a dot in a folder name would cut the path:
    // "/d.1/run" has to stay whole.
    if (dot > base.lastIndexOf(QLatin1Char('/')))
        base.truncate(dot);
    const QString& scene = m_scene.currentFileName;
    if (scene.contains(QLatin1String("_LH_")))
        base += QLatin1String("_LH");
    else if (scene.contains(QLatin1String("_RH_")))
        base += QLatin1String("_RH");
    return base + QLatin1String(".mtc");
}

// ---- Region and patch means ----

bool MeshTimeCourseService::meanTimeCourseOfMTC(const QString& mtcFileName, const std::vector<int>& vertices,
                                                bool testMeshCount, std::vector<float>& out)
{
    // Averages the rows of the given vertices straight from the file, and no mesh is changed. The
    // header is read first because the vertex limits and the length of the result come from it.
    if (!getInfosFromMTC(mtcFileName))
        return false;
    if (testMeshCount) {
        // Without a current mesh there is nothing to compare with and the test is passed over.
        if (SurfaceMesh* m = currentMesh(); m && mtcInfoNrOfVertices != m->nrOfVertices) {
            showWarningMessageBox(QStringLiteral(
                "ERROR: Accesed MTC file does not fit to the current mesh - unequal number of vertices !"));
            return false;
        }
    }
    // All indices are tested before the file is opened for rows, so a bad one ends the call before
    // any summing. This also covers indices produced by a sphere mapping.
    for (int v : vertices)
        if (v < 0 || v >= mtcInfoNrOfVertices) {
            showWarningMessageBox(QStringLiteral("ERROR: Vertex %1 lies outside the %2 vertices of MTC file \"%3\".")
                                      .arg(v)
                                      .arg(mtcInfoNrOfVertices)
                                      .arg(mtcFileName));
            return false;
        }
    MtcHeader h;
    h.NrOfVertices = mtcInfoNrOfVertices;
    h.NrOfTimePoints = mtcInfoNrOfTimePoints;
    h.HeaderSize = mtcInfoHeaderSize;
    MtcReader reader;
    QString why;
    if (!reader.open(mtcFileName, h, why)) {
        showWarningMessageBox(QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(mtcFileName));
        return false;
    }
    // Summing in double keeps rounding errors small over large patches; only the final mean is cut
    // to float.
    std::vector<double> sums(size_t(h.NrOfTimePoints), 0.0);
    for (int v : vertices)
        if (!reader.addVertex(v, sums.data(), why)) {
            showWarningMessageBox(why);
            return false;
        }
    // A vertex listed twice is summed and counted twice, so it weighs double. An empty list
    // divides by one and gives zeros instead of zero by zero.
    const double n = vertices.size() > 1 ? double(vertices.size()) : 1.0;
    out.resize(sums.size());
    for (size_t t = 0; t < sums.size(); ++t)
        out[t] = float(sums[t] / n);
    return true;
}

namespace {

// Replaces each vertex by its partner, found in the table by vertex first and study second. It
// works in place, so after false the list is partly mapped and must be dropped, as the callers do.
bool mapVertices(std::vector<int>& vertices, const std::vector<std::vector<int>>* mappings, int study)
{
    for (int& v : vertices) {
        if (!mappings || v < 0 || size_t(v) >= mappings->size() || study < 0 ||
            size_t(study) >= (*mappings)[size_t(v)].size()) {
            showWarningMessageBox(QStringLiteral("ERROR: Vertex %1 has no entry in the sphere-to-sphere mapping.").arg(v));
            return false;
        }
        v = (*mappings)[size_t(v)][size_t(study)];
    }
    return true;
}

// The same replacement with a single table, one entry per vertex. The targets are not tested here;
// meanTimeCourseOfMTC compares them with the file's vertex count. Several vertices may share a
// target, which then weighs more.
bool mapVertices(std::vector<int>& vertices, const std::vector<int>& mapping)
{
    for (int& v : vertices) {
        if (v < 0 || size_t(v) >= mapping.size()) {
            showWarningMessageBox(QStringLiteral("ERROR: Vertex %1 has no entry in the sphere-to-sphere mapping.").arg(v));
            return false;
        }
        v = mapping[size_t(v)];
    }
    return true;
}

}  // namespace

// Averages a patch of interest over an MTC file. The SSM name works only as a switch: when it is
// not empty, the vertices go through `mappings` at `studyIndex`, and the SSM file itself is not
// opened.
bool MeshTimeCourseService::getPOITimeCourseOfMTC(int poiIndex, const QString& ssmFileName, const QString& mtcFileName,
                                                  const std::vector<std::vector<int>>* mappings, int studyIndex,
                                                  std::vector<float>& out)
{
    SurfaceMesh* mesh = currentMesh();
    std::vector<int> vertices;
    if (!mesh || !poiVertices || !poiVertices(*mesh, poiIndex, vertices)) {
        // The index counts from zero, the message from one.
        showWarningMessageBox(QStringLiteral("ERROR: No patch of interest %1 on the current mesh.").arg(poiIndex + 1));
        return false;
    }
    if (!ssmFileName.isEmpty() && !mapVertices(vertices, mappings, studyIndex))
        return false;
    return meanTimeCourseOfMTC(mtcFileName, vertices, true, out);
}

// Takes a single mapping where getPOITimeCourseOfMTC takes a table of studies. A null mapping
// means that the patch's vertices are used directly.
bool MeshTimeCourseService::getPOISSMTimeCourseOfMTC(int poiIndex, const QString& mtcFileName,
                                                     const std::vector<int>* mapping, std::vector<float>& out)
{
    SurfaceMesh* mesh = currentMesh();
    std::vector<int> vertices;
    if (!mesh || !poiVertices || !poiVertices(*mesh, poiIndex, vertices)) {
        showWarningMessageBox(QStringLiteral("ERROR: No patch of interest %1 on the current mesh.").arg(poiIndex + 1));
        return false;
    }
    if (mapping && !mapVertices(vertices, *mapping))
        return false;
    return meanTimeCourseOfMTC(mtcFileName, vertices, true, out);
}

// Joins the patches in the order of the ids and skips ids without a record. Overlapping patches
// are not reduced, so a shared vertex appears once per patch and weighs accordingly in the mean.
std::vector<int> MeshTimeCourseService::patchVertices(const std::vector<int>& patchIds) const
{
    std::vector<int> all;
    for (int id : patchIds)
        if (id >= 0 && size_t(id) < m_patches.size())
            all.insert(all.end(), m_patches[size_t(id)].vertices.begin(), m_patches[size_t(id)].vertices.end());
    return all;
}

// Works on the patches marked by clicks, where the POI methods use the mesh's stored patches. The
// SSM name is again only the switch for the mapping.
bool MeshTimeCourseService::getROITimeCourseOfMTC(const QString& ssmFileName, const QString& mtcFileName,
                                                  const std::vector<int>& patchIds,
                                                  const std::vector<std::vector<int>>* mappings, int studyIndex,
                                                  std::vector<float>& out)
{
    std::vector<int> vertices = patchVertices(patchIds);
    if (!ssmFileName.isEmpty() && !mapVertices(vertices, mappings, studyIndex))
        return false;
    return meanTimeCourseOfMTC(mtcFileName, vertices, true, out);
}

bool MeshTimeCourseService::getROISSMTimeCourseOfMTC(const QString& mtcFileName, const std::vector<int>& patchIds,
                                                     const std::vector<int>* mapping, std::vector<float>& out)
{
    std::vector<int> vertices = patchVertices(patchIds);
    if (mapping && !mapVertices(vertices, *mapping))
        return false;
    // The comparison with the current mesh is left out here, so the file may have a different
    // vertex count. The vertices must still lie within the file.
    return meanTimeCourseOfMTC(mtcFileName, vertices, false, out);
}

// ---- Marked patches ----

FuncPatch* MeshTimeCourseService::funcPatch(int id)
{
    // The pointer goes into m_patches and is invalid after the vector grows, which
    // choosePatchSlotFor can cause. It is null for an id without a record.
    return id >= 0 && size_t(id) < m_patches.size() ? &m_patches[size_t(id)] : nullptr;
}

void MeshTimeCourseService::unmarkFuncPatch(int id)
{
    SurfaceMesh* mesh = currentMesh();
    FuncPatch* p = funcPatch(id);
    if (!mesh || !p || id >= nextFuncPatch)
        return;
    // vertices and savedCodes run in parallel, one saved colour per member. Writing all of them
    // back restores the border, the only part that was recoloured.
    for (size_t i = 0; i < p->vertices.size(); ++i) {
        const int v = p->vertices[i];
        if (v >= 0 && size_t(v) < mesh->colorCodes.size())
            mesh->colorCodes[size_t(v)] = p->savedCodes[i];
    }
}

int MeshTimeCourseService::choosePatchId(bool ctrl, bool shift)
{
    // Ctrl with Shift asks for a new window and Shift alone for another curve in the open one. Any
    // other combination reuses the last curve.
    return choosePatchSlot(ctrl && shift, shift && !ctrl);
}

int MeshTimeCourseService::choosePatchSlot(bool newWindow, bool addCurve)
{
    // A missing window manager counts as no windows, and the last curve is asked for only when a
    // window exists.
    const int windows = m_windows ? m_windows->windowCount() : 0;
    return choosePatchSlotFor(newWindow, addCurve, windows, windows > 0 ? m_windows->lastCurvePatchId() : -1);
}

// Picks the patch id for the next curve and leaves the decision in openNewPlotWindow and
// addPlotCurve, which the plotting code reads afterwards. The first click without windows takes id
// 0; a plain click while curve 0 is the last one clears patch 0 and returns 0 again.
int MeshTimeCourseService::choosePatchSlotFor(bool newWindow, bool addCurve, int windows, int lastPatchId)
{
    openNewPlotWindow = newWindow;
    addPlotCurve = addCurve;
    // With no window open there is no curve to add to or replace, so the keys are overruled and a
    // new window is requested.
    if (windows == 0) {
        openNewPlotWindow = true;
        addPlotCurve = false;
    }
    if (openNewPlotWindow || addPlotCurve) {
        currentFuncPatch = nextFuncPatch++;
    } else if (lastPatchId < 0) {
        currentFuncPatch = nextFuncPatch;
    } else {
        currentFuncPatch = lastPatchId;
        // The colours must be restored before the record is emptied, as they are stored in it. It
        // also has to happen before the new patch saves its colours, or the old border would be
        // saved as the original colouring.
        unmarkFuncPatch(lastPatchId);
        if (FuncPatch* p = funcPatch(lastPatchId)) {
            p->vertices.clear();
            p->borderFlags.clear();
            p->savedCodes.clear();
        }
    }
    // Growing the vector may move the records, so references to patches must be taken after this
    // call.
    if (size_t(currentFuncPatch) >= m_patches.size())
        m_patches.resize(size_t(currentFuncPatch) + 1);
    return currentFuncPatch;
}

// Averages members over the mesh's own time course, from memory if the values are there and
// otherwise row by row from the linked file. Without a time course the mean is empty and the
// result still true.
bool MeshTimeCourseService::patchMeanOfMesh(SurfaceMesh& mesh, const std::vector<int>& members,
                                            std::vector<float>& mean)
{
    const MeshTimeCourse* tc = timeCourseOf(mesh);
    const int T = tc ? tc->mtcNrOfTimePoints : 0;
    std::vector<double> sums(size_t(std::max(T, 0)), 0.0);
    if (tc && tc->hasData()) {
        for (int v : members) {
            if (v < 0 || v >= tc->mtcNrOfVertices)
                continue;
            const float* row = tc->vertex(v);
            for (int t = 0; t < T; ++t)
                sums[size_t(t)] += row[t];
        }
    } else if (tc) {
        MtcHeader h;
        h.NrOfVertices = tc->mtcNrOfVertices;
        h.NrOfTimePoints = T;
        h.HeaderSize = tc->mtcHeaderSize;
        MtcReader reader;
        QString why;
        if (!reader.open(tc->mtcFileName, h, why)) {
            showWarningMessageBox(why);
            return false;
        }
        for (int v : members)
            if (!reader.addVertex(v, sums.data(), why)) {
                showWarningMessageBox(why);
                return false;
            }
    }
    mean.resize(sums.size());
    // An empty member list divides by one, which leaves zeros.
    const double n = members.empty() ? 1.0 : double(members.size());
    for (size_t t = 0; t < sums.size(); ++t)
        mean[t] = float(sums[t] / n);
    return true;
}

// Collects the voxels that the patch touches within the sampling depths, each voxel once. The
// members must be valid vertex indices, as growSurfacePatch delivers them, because they are not
// tested here.
std::vector<std::array<int, 3>> MeshTimeCourseService::patchVoxels(const SurfaceMesh& mesh,
                                                                  const std::vector<int>& members)
{
    std::vector<std::array<int, 3>> voxels;
    const CerebrixZnDoc* d = document();
    if (!d)
        return voxels;
    const int dims[3] = {d->ResolutionX, d->ResolutionY, d->DimZ};
    // The test matches the one in createMTCfromVTC, so a patch reaches the volume through the same
    // surface the sampling used.
    const bool folded = mesh.linkedMeshOn && mesh.linkedX.size() >= size_t(mesh.nrOfVertices) &&
                        mesh.linkedNormalX.size() >= size_t(mesh.nrOfVertices);
    // The set only answers whether a voxel was seen. The vector keeps the order of finding, which
    // the set would sort away.
    std::set<std::array<int, 3>> seen;
    for (int v : members) {
        const float p[3] = {folded ? mesh.linkedX[size_t(v)] : mesh.vertexX[size_t(v)],
                            folded ? mesh.linkedY[size_t(v)] : mesh.vertexY[size_t(v)],
                            folded ? mesh.linkedZ[size_t(v)] : mesh.vertexZ[size_t(v)]};
        const float n[3] = {folded ? mesh.linkedNormalX[size_t(v)] : mesh.normalX[size_t(v)],
                            folded ? mesh.linkedNormalY[size_t(v)] : mesh.normalY[size_t(v)],
                            folded ? mesh.linkedNormalZ[size_t(v)] : mesh.normalZ[size_t(v)]};
        // One sample is taken per unit of depth with both ends included, so -1 to 3 gives five. If
        // the start lies beyond the end, no voxels result.
        for (float depth = samplingDepthStart(); depth <= samplingDepthEnd(); depth += 1.0f) {
            std::array<int, 3> c{};
            // Depth is subtracted along the normal, then rounded and held inside the box. Position
            // 100.2 with normal 1 at depth 1 gives 99.2, and voxel 99. The inner maximum keeps the
            // limits in order when an extent is zero.
            for (int a = 0; a < 3; ++a)
                c[size_t(a)] = std::clamp(int(p[a] - depth * n[a] + 0.5f), 0, std::max(dims[a] - 1, 0));
            if (seen.insert(c).second)
                voxels.push_back(c);
        }
    }
    return voxels;
}

// Handles a click on a vertex: grows a patch, marks its border, and plots its mean from the mesh's
// time course or, without one, from the document's VTC. Returns the patch id, or -1 when no patch
// was made.
int MeshTimeCourseService::showTimeCourseOfSurfacePatch(int vertex, bool ctrlHeld, bool shiftHeld)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh || vertex < 0 || vertex >= mesh->nrOfVertices)
        return -1;
    CerebrixZnDoc* d = document();
    const bool hasMTC = mtcTimePointsOf(*mesh) > 0;
    const bool hasVTC = d && (d->VTCNrOfVolumes >= 1 || d->VTCLinked);
    const bool folded = mesh->linkedMeshOn && mesh->linkedX.size() >= size_t(mesh->nrOfVertices);
    // The document's cross to the voxel under the picked vertex.
    const auto moveCross = [&] {
        const float p[3] = {folded ? mesh->linkedX[size_t(vertex)] : mesh->vertexX[size_t(vertex)],
                            folded ? mesh->linkedY[size_t(vertex)] : mesh->vertexY[size_t(vertex)],
                            folded ? mesh->linkedZ[size_t(vertex)] : mesh->vertexZ[size_t(vertex)]};
        d->CrossX = float(std::clamp(int(p[0] + 0.5f), 0, std::max(d->ResolutionX - 1, 0)));
        d->CrossY = float(std::clamp(int(p[1] + 0.5f), 0, std::max(d->ResolutionY - 1, 0)));
        d->CrossZ = float(std::clamp(int(p[2] + 0.5f), 0, std::max(d->DimZ - 1, 0)));
    };
    // With only a VTC and surfacePatchToVoxels off, a click just moves the cross. moveCross uses
    // the document without a test, so it may run only where hasVTC has shown that there is one.
    if (!hasMTC && hasVTC && !surfacePatchToVoxels) {
        moveCross();
        return -1;
    }
    if (!hasMTC && !(hasVTC && surfacePatchToVoxels))
        return -1;
    // The spread is limited by maxSpreadArea on the linked coordinates when they are on, since
    // areas differ between two shapes of the same mesh.
    const SurfacePatch patch = growSurfacePatch(*mesh, folded ? mesh->linkedX : mesh->vertexX,
                                                folded ? mesh->linkedY : mesh->vertexY,
                                                folded ? mesh->linkedZ : mesh->vertexZ, vertex, maxSpreadArea);
    int id = -1, region = -1;
    if (hasMTC) {
        id = choosePatchId(ctrlHeld, shiftHeld);
    } else {
        // The VTC path follows the document's windows.
        const int windows = volumePlotWindowCount ? volumePlotWindowCount(*d) : 0;
        const std::pair<int, int> last =
            windows > 0 && volumeLastCurve ? volumeLastCurve(*d) : std::pair<int, int>(-1, -1);
        // The window count and last curve come from the document's hooks here, not from m_windows,
        // so the slot is chosen directly. The second half of the pair names the region to refill.
        id = choosePatchSlotFor(ctrlHeld && shiftHeld, shiftHeld && !ctrlHeld, windows, last.first);
        region = last.second;
    }
    // Taken only after the slot was chosen, because choosing may resize m_patches.
    FuncPatch& p = m_patches[size_t(id)];
    p.vertices = patch.members;
    p.borderFlags.assign(patch.border.begin(), patch.border.end());
    p.savedCodes.resize(patch.members.size());
    for (size_t i = 0; i < patch.members.size(); ++i) {
        const int v = patch.members[i];
        // The colour is saved for every member before the border is painted, so savedCodes keeps
        // the same length and order as the vertices and unmarkFuncPatch can write it back.
        p.savedCodes[i] = mesh->colorCodes[size_t(v)];
        if (patch.border[i])
            mesh->colorCodes[size_t(v)] = p.colorCode;
    }
    if (hasMTC) {
        std::vector<float> mean;
        // When the mean can't be read the patch stays marked and its id is still returned; only
        // the curve is missing.
        if (patchMeanOfMesh(*mesh, patch.members, mean) && m_windows)
            m_windows->showCurve(*mesh, id, int(patch.members.size()), mean, openNewPlotWindow, addPlotCurve);
    } else {
        moveCross();
        plotPatchOfVolume(*d, *mesh, patch.members, id, region);
    }
    // Runs after the plotting and shows the new border together with the restored colours of a
    // replaced patch.
    redraw();
    return id;
}

// Turns the patch into a voxel region of the document and plots the region's mean. The sums are
// formed before the document's regions are touched, so a read error leaves the region list as it
// was.
void MeshTimeCourseService::plotPatchOfVolume(CerebrixZnDoc& d, SurfaceMesh& mesh, const std::vector<int>& members,
                                              int id, int region)
{
    const std::vector<std::array<int, 3>> voxels = patchVoxels(mesh, members);
    std::vector<ClusterVoxel> cluster;
    cluster.reserve(voxels.size());
    for (const auto& c : voxels)
        cluster.push_back(ClusterVoxel{c[0], c[1], c[2], 0});
    RegionGrid grid;
    // Fills just the base part of the region grid from the document and leaves the members added
    // by RegionGrid at their defaults.
    static_cast<VtcGrid&>(grid) = vtcGridOf(d);
    VtcSamples samples;
    RegionSums sums;
    QString why;
    // A linked VTC is read from its file at the grid's data offset; otherwise the volumes in
    // memory are used.
    if (d.VTCLinked) {
        if (!samples.openFile(d.LinkedVTCFile, grid.dataOffset, why)) {
            showWarningMessageBox(QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(d.LinkedVTCFile));
            return;
        }
    } else {
        samples.useMemory(d.VTCData.data(), d.VTCData.size());
    }
    if (!sumRegionTimeCourses(grid, cluster, samples, sums, why)) {
        showWarningMessageBox(why);
        return;
    }
    // A new region for a new window or an added curve, else the last curve's region refilled.
    const bool asNew = openNewPlotWindow || addPlotCurve || region < 0 || region >= int(d.clusterVoxels.size());
    // Taken now because the cluster is moved away in both branches below.
    const int size = int(cluster.size());
    if (asNew) {
        d.clusterVoxels.push_back(std::move(cluster));
        region = int(d.clusterVoxels.size()) - 1;
    } else {
        d.clusterVoxels[size_t(region)] = std::move(cluster);
    }
    // The sizes run parallel to clusterVoxels, so they grow with it before the entry is written.
    d.clusterSizes.resize(d.clusterVoxels.size(), 0);
    d.clusterSizes[size_t(region)] = size;
    d.clusterCount = int(d.clusterVoxels.size());
    d.clusterIndex = region;
    // The region stays recorded and selected even when there is nothing to plot. This also keeps
    // the division below from meeting a count of zero.
    if (!plotVolumePatch || sums.count < 1)
        return;
    std::vector<float> mean(sums.sums.size());
    for (size_t t = 0; t < mean.size(); ++t)
        mean[t] = sums.sums[t] / float(sums.count);
    int cx = 0, cy = 0, cz = 0;
    sums.centre(cx, cy, cz);
    plotVolumePatch(d, mean, sums.count, cx, cy, cz, id, openNewPlotWindow, addPlotCurve);
}

// ---- Cortex-based VTC mask ----

bool MeshTimeCourseService::createCortexBasedVTCMask()
{
    // Asks for depths and resolution, then hands the work to the createCortexBasedMask hook. Both
    // hooks must be set, or a message ends the call.
    CerebrixZnDoc* d = document();
    if (!d || !currentMesh())
        return false;
    if (!runCortexMaskDlg || !createCortexBasedMask) {
        showWarningMessageBox(QStringLiteral("ERROR: Cortex-based VTC masks are not available in this version."));
        return false;
    }
    CortexMaskChoice choice;
    // Rounds halves away from zero, so 2.5 becomes 3 and -1.5 becomes -2. A plain cast after
    // adding 0.5 would turn -1.5 into -1.
    auto rounded = [](float x) { return x >= 0 ? int(x + 0.5f) : int(x - 0.5f); };
    choice.depthFrom = rounded(samplingDepthStart());
    choice.depthTo = rounded(samplingDepthEnd());
    choice.resolution = 3;
    choice.restrictToVTC = false;
    if (!runCortexMaskDlg(choice))
        return false;
    // The chosen depths are written to the shared range before the mask is made, since
    // cortexMaskMeshes reads them from there. A cancelled dialog returns earlier and leaves them
    // alone.
    samplingDepthStart() = float(choice.depthFrom);
    samplingDepthEnd() = float(choice.depthTo);
    // Any value other than 1 or 2 becomes 3, whatever the dialog returns.
    const int resolution = choice.resolution == 1 || choice.resolution == 2 ? choice.resolution : 3;
    // The VTC has to be linked before the mask hook runs with the restriction. If that fails no
    // mask is made, though the new depths remain.
    if (choice.restrictToVTC && !d->switchToVTC(choice.vtcFile, false, 2)) {
        showWarningMessageBox(
            QStringLiteral("ERROR: Unable to link VTC file \"%1\" - no cortex-based mask created.").arg(choice.vtcFile));
        return false;
    }
    return createCortexBasedMask(*d, resolution, choice.restrictToVTC);
}

// Gathers positions and normals from all meshes of the scene for the mask, together with the
// rounded depths. It uses each mesh's own coordinates, not the linked ones.
bool MeshTimeCourseService::cortexMaskMeshes(CortexMaskMeshes& out)
{
    CortexMaskMeshes fresh;
    const auto whole = [](float d) { return d >= 0 ? int(d + 0.5f) : int(d - 0.5f); };
    fresh.depthFrom = whole(samplingDepthStart());
    fresh.depthTo = whole(samplingDepthEnd());
    for (int i = 0; i < m_scene.meshCount; ++i) {
        const SurfaceMesh& m = m_scene.meshes[size_t(i)];
        const size_t n = size_t(std::max(m.nrOfVertices, 0));
        // A mesh whose arrays are shorter than its vertex count is passed over as a whole, because
        // the loop below reads the arrays without further tests.
        if (!m.holdsMesh() || m.vertexX.size() < n || m.normalX.size() < n || m.colorCodes.size() < n)
            continue;
        for (size_t v = 0; v < n; ++v)
            if (m.colorCodes[v] >= 0)
                fresh.vertices.push_back(CortexMaskVertex{m.vertexX[v], m.vertexY[v], m.vertexZ[v], m.normalX[v],
                                                          m.normalY[v], m.normalZ[v]});
    }
    // `out` is written only when at least one vertex was found; otherwise the caller's value
    // stays.
    if (fresh.vertices.empty())
        return false;
    out = std::move(fresh);
    return true;
}

// ---- Merging ----

bool MeshTimeCourseService::mergeMeshes(const std::vector<int>& selection, bool mergeMTC, bool mergeSSM,
                                        const QString& meshFile, const QString& mtcFile, const QString& ssmFile)
{
    // Everything is checked and joined before the scene changes.
    std::vector<int> joinedMapping;
    if (mergeSSM) {
        // The mappings are joined in the order of the selection, and an index outside the scene
        // ends the merge before anything has changed.
        std::vector<const SurfaceMesh*> chosen;
        for (int index : selection) {
            if (index < 0 || index >= m_scene.meshCount)
                return false;
            chosen.push_back(&m_scene.meshes[size_t(index)]);
        }
        QString why;
        if (!joinSphereMappings(chosen, joinedMapping, why)) {
            showWarningMessageBox(why);
            return false;
        }
    }
    std::vector<float> joinedData;
    int points = -1, vertices = 0;
    float TR = 0;
    if (mergeMTC) {
        // The first pass only compares time point counts, so no file is read for a selection that
        // can't be merged. `points` is -1 until the first mesh sets it: counts of 200, 200 and 180
        // stop at the third mesh.
        for (int index : selection) {
            if (index < 0 || index >= m_scene.meshCount)
                return false;
            SurfaceMesh& m = m_scene.meshes[size_t(index)];
            const int T = mtcTimePointsOf(m);
            if (T <= 0 || (points >= 0 && T != points)) {
                showWarningMessageBox(QStringLiteral("ERROR - Inconsistent number of volumes of meshes MTC data!"));
                return false;
            }
            points = T;
        }
        for (size_t k = 0; k < selection.size(); ++k) {
            SurfaceMesh& m = m_scene.meshes[size_t(selection[k])];
            MeshTimeCourse* tc = timeCourseOf(m);
            // Linked values are loaded into their own mesh and remain there, even if the merge
            // fails later.
            if (!tc->hasData() && !readOnlyDataOfLinkedMTC(&m))
                return false;
            if (tc->mtcNrOfVertices != m.nrOfVertices) {
                showWarningMessageBox(QStringLiteral("ERROR - Inconsistent number of volumes of meshes MTC data!"));
                return false;
            }
            if (k == 0)
                TR = tc->mtcTR;  // the first selected mesh's
            try {
                // As values lie vertex by vertex, appending whole blocks numbers the vertices on.
                // With meshes of 1000 and 1200 vertices, vertex 0 of the second becomes row 1000.
                // This depends on the scene merging in the order of the selection.
                joinedData.insert(joinedData.end(), tc->mtcData.begin(), tc->mtcData.end());
            } catch (const std::bad_alloc&) {
                showWarningMessageBox(QStringLiteral("ERROR - Not enough memory for merging MTC data!"));
                return false;
            }
            vertices += tc->mtcNrOfVertices;
        }
    }
    // The merged time course takes the last selected mesh's protocol, read
    // from its file (found as that mesh's own time course finds it) before
    // the scene changes.
    QString protocolName;
    PrtProtocol protocolRead;
    bool protocolLoaded = false;
    if (mergeMTC && !selection.empty()) {
        const SurfaceMesh& last = m_scene.meshes[size_t(selection.back())];
        const MeshProtocol* own = protocolOf(last);
        protocolName = own ? own->protocolFileName : QString();
        if (!noProtocolName(protocolName)) {
            // A throwaway mesh takes the protocol, so the selected meshes keep theirs. It is given
            // the last mesh's MTC name because the search beside the time course goes by that
            // name.
            SurfaceMesh scratch;
            if (const MeshTimeCourse* tc = timeCourseOf(last))
                ensureTimeCourse(scratch).mtcFileName = tc->mtcFileName;
            protocolLoaded = loadStimulationProtocol(&scratch, protocolName);
            if (protocolLoaded)
                protocolRead = std::move(ensureProtocol(scratch).prt);
        }
    }
    // From here on the scene has changed. A false returned later reports a failed step but does
    // not bring the separate meshes back.
    if (!m_scene.mergeMeshes(selection, meshFile))
        return false;
    // Patch records hold vertex indices and colours of the meshes before the merge, which mean
    // nothing on the merged one.
    releaseWithMeshes();
    if (mergeMTC) {
        SurfaceMesh* merged = m_scene.current();
        // The joined block fits only if the merged mesh has exactly the summed vertex count.
        if (!merged || merged->nrOfVertices != vertices)
            return false;
        MeshProtocol& protocol = ensureProtocol(*merged);
        protocol.resetPlotSettings();
        // Clears whatever protocol the merged mesh carries, so that it ends up with none when the
        // last mesh's protocol could not be loaded.
        deleteProtocol(merged);
        protocol.prt.prtFileVersion = 2;
        if (protocolLoaded) {
            protocol.prt = std::move(protocolRead);
            protocol.protocolFileName = protocolName;   // the name the merged MTC's header gives
        }
        MeshTimeCourse& tc = ensureTimeCourse(*merged);
        tc.mtcData.swap(joinedData);
        tc.mtcNrOfVertices = vertices;
        tc.mtcNrOfTimePoints = points;
        tc.mtcTR = TR;
        tc.mtcDataInFile = false;
        tc.mtcHeaderSize = 0;
        tc.mtcSourceVTCFileName = QStringLiteral("<Merged>");
        // Saving comes last because saveMTCFile takes the protocol name, counts and TR from the
        // mesh. With an empty file name the merged time course stays in memory only.
        if (!mtcFile.isEmpty() && !saveMTCFile(mtcFile, merged))
            return false;
    }
    if (mergeSSM) {
        SurfaceMesh* merged = m_scene.current();
        // A sphere mapping needs one entry per vertex, so a joined mapping of another length is
        // not attached.
        if (!merged || size_t(merged->nrOfVertices) != joinedMapping.size())
            return false;
        auto mapping = std::make_unique<SphereMapping>();
        mapping->entries.swap(joinedMapping);
        mapping->fileName = ssmFile;
        // Taken before the move, as in of(): the mapping then belongs to the mesh and `mapping` is
        // null, while this reference stays valid for the save below.
        const SphereMapping& kept = *mapping;
        merged->sphereMapping = std::move(mapping);
        QString why;
        // The mapping is attached to the mesh in either case. An empty name skips the file, and a
        // failed write leaves the mapping in memory.
        if (!ssmFile.isEmpty() &&
            !saveSphereToSphereMapping(ssmFile, kept.entries.data(), int(kept.entries.size()),
                                       int(kept.entries.size()), why)) {
            showWarningMessageBox(why);
            return false;
        }
    }
    return true;
}
