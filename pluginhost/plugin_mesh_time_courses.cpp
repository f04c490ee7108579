// Mesh time courses as the plug-ins read and change them.
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "pluginhost/cxzn_plugin_abi.h"
#include "pluginhost/host_functions.h"
#include "pluginhost/plugin_mesh_access.h"
#include "surface/maps/mesh_time_course.h"
#include "surface/maps/mesh_time_course_service.h"
#include "surface/maps/mtc_file.h"
#include "surface/scene/surface_scene.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <new>

namespace {

// Values must be held and not marked as left in the file; get, set and save decide by this.
bool inMemory(const MeshTimeCourse& tc)
{
    return !tc.mtcDataInFile && tc.hasData();
}

// A bare name such as "run.mtc" goes to the current folder. "sub/run.mtc" differs from its
// fileName() and passes unchanged.
QString inCurrentFolder(const QString& name)
{
    return QFileInfo(name).fileName() == name ? QDir::current().filePath(name) : name;
}

}  // namespace

// A null result has two meanings: with DataOffset -1 there is no time course, otherwise the header
// fields are filled and the values are still in the file (DataInMemory 0).
float** ServicePluginTimeCourses::get(SurfaceMesh& mesh, PluginMtcInfo& info)
{
    info.DataOffset = -1;
    const MeshTimeCourse* tc = timeCourseOf(mesh);
    if (!tc || tc->mtcNrOfTimePoints < 1)
        return nullptr;
    info.DataOffset = int32_t(tc->mtcHeaderSize);
    info.NrOfTimePoints = tc->mtcNrOfTimePoints;
    info.NrOfVertices = tc->mtcNrOfVertices;
    info.HeaderByte = tc->mtcHeaderTailByte;
    info.DataInMemory = inMemory(*tc) ? 1 : 0;
    // Rounded to the nearest whole number: 1999.6 gives 2000.
    info.TR = int32_t(std::floor(double(tc->mtcTR) + 0.5));
    const MeshProtocol* prt = protocolOf(mesh);
    copyTextToPluginBuffer(tc->mtcFileName.toLocal8Bit(), info.FileName, int(sizeof info.FileName), false);
    copyTextToPluginBuffer(prt ? prt->protocolFileName.toLocal8Bit() : QByteArray(), info.ProtocolFileName,
                           int(sizeof info.ProtocolFileName), false);
    copyTextToPluginBuffer(tc->mtcSourceVTCFileName.toLocal8Bit(), info.SourceFileName,
                           int(sizeof info.SourceFileName), false);
    if (!info.DataInMemory)
        return nullptr;
    const std::size_t rows = std::size_t(tc->mtcNrOfVertices);
    // The row table is a member, so the next successful get through this object overwrites the
    // pointers handed out before.
    m_rows.resize(rows);
    // The rows point into the time course itself: what a plug-in writes through them changes the
    // mesh's values. With 200 time points, vertex 3 starts at value 600.
    float* base = const_cast<float*>(tc->data());
    for (std::size_t v = 0; v < rows; ++v)
        m_rows[v] = base + v * std::size_t(tc->mtcNrOfTimePoints);
    return m_rows.data();
}

bool ServicePluginTimeCourses::set(SurfaceMesh& mesh, const PluginMtcInfo& info)
{
    MeshTimeCourse* tc = timeCourseOf(mesh);
    if (!tc || tc->mtcNrOfTimePoints < 1)
        return false;
    // The counts describe the values held: other counts are refused.
    if (info.NrOfTimePoints != tc->mtcNrOfTimePoints || info.NrOfVertices != tc->mtcNrOfVertices)
        return false;
    MeshTimeCourseService& service = MeshTimeCourseService::of(m_scene);
    // Only 1 and 0 ask for a change of place; any other value leaves the data where it is.
    if (info.DataInMemory == 1 && !inMemory(*tc)) {
        if (tc->mtcFileName.isEmpty() || !service.linkMTCFile(&mesh, tc->mtcFileName, true))
            return false;
        // Fetched again after linking, so that the header fields below go to the time course the
        // mesh holds now.
        tc = timeCourseOf(mesh);
    } else if (info.DataInMemory == 0 && inMemory(*tc)) {
        // Back to the file: only a time course that has one.
        if (tc->mtcFileName.isEmpty() || !service.linkMTCFile(&mesh, tc->mtcFileName, false))
            return false;
        tc = timeCourseOf(mesh);
    }
    tc->mtcHeaderTailByte = info.HeaderByte;
    tc->mtcTR = float(info.TR);
    tc->mtcSourceVTCFileName = QString::fromLocal8Bit(info.SourceFileName);
    const QString protocol = QString::fromLocal8Bit(info.ProtocolFileName);
    const MeshProtocol* prt = protocolOf(mesh);
    if (prt && prt->protocolFileName == protocol)
        return true;
    service.deleteProtocol(&mesh);
    if (!protocol.isEmpty() && protocol != QLatin1String("<none>"))
        service.loadStimulationProtocol(&mesh, protocol);
    return true;
}

bool ServicePluginTimeCourses::create(SurfaceMesh& mesh, int nrOfTimePoints)
{
    if (nrOfTimePoints < 1 || mesh.nrOfVertices < 1)
        return false;
    MeshTimeCourseService& service = MeshTimeCourseService::of(m_scene);
    std::vector<float> values;
    try {
        // Allocated before anything is released, so that running out of memory leaves the present
        // time course and protocol as they were.
        values.assign(std::size_t(mesh.nrOfVertices) * std::size_t(nrOfTimePoints), 0.0f);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return false;
    }
    // On false the protocol stays and the new buffer is dropped.
    if (!service.freeMTCMemory(&mesh, false))
        return false;
    service.deleteProtocol(&mesh);
    MeshTimeCourse& tc = ensureTimeCourse(mesh);
    tc.mtcUnsaved = true;
    // The swap hands the buffer over without copying it.
    tc.mtcData.swap(values);
    tc.mtcNrOfVertices = mesh.nrOfVertices;
    tc.mtcNrOfTimePoints = nrOfTimePoints;
    tc.mtcHeaderSize = 0;
    tc.mtcHeaderTailByte = 1;
    tc.mtcDataInFile = false;
    tc.mtcTR = 2000.0f;
    // Without a file name, set refuses a later request to move these values out of memory.
    tc.mtcFileName.clear();
    ensureProtocol(mesh).resetPlotSettings();
    return true;
}

void ServicePluginTimeCourses::save(SurfaceMesh& mesh, const QString& fileName)
{
    const MeshTimeCourse* tc = timeCourseOf(mesh);
    if (!tc || tc->mtcNrOfTimePoints < 1)
        return;
    if (!inMemory(*tc)) {
        showInfoMessageBox(QStringLiteral("WARNING - Can not save MTC data.\n\nThe MTC must be loaded into working "
                                          "memory before calling this function"));
        return;
    }
    MeshTimeCourseService::of(m_scene).saveMTCFile(inCurrentFolder(fileName), &mesh);
}

bool ServicePluginTimeCourses::link(SurfaceMesh& mesh, const QString& fileName, bool loadData)
{
    // switchToMTC is given no mesh, so it serves only when the mesh asked for is the scene's
    // current one.
    if (m_scene.current() != &mesh)
        return MeshTimeCourseService::of(m_scene).linkMTCFile(&mesh, fileName, loadData);
    return MeshTimeCourseService::of(m_scene).switchToMTC(fileName, loadData);
}

bool ServicePluginTimeCourses::addReference(SurfaceMesh& mesh, const QString& fileName)
{
    MtcHeader header;
    QString why;
    // The header is read first, so that an unreadable file is reported and does not join the
    // references.
    if (readMtcFileHeader(fileName, header, why) != MtcStatus::Ok) {
        showWarningMessageBox(why);
        return false;
    }
    return ensureMultiMTCAccess(mesh).addFile(fileName, int(header.HeaderSize), header.NrOfTimePoints, &mesh);
}

bool ServicePluginTimeCourses::clearReferences(SurfaceMesh& mesh)
{
    // False tells the caller that there was nothing to clear.
    if (!multiMTCAccessOf(mesh))
        return false;
    mesh.multiMTCAccess.reset();
    return true;
}

bool ServicePluginTimeCourses::vertexTimeCourse(SurfaceMesh& mesh, int fileIndex, int vertex, float* values,
                                                int capacity)
{
    const MultiMTCAccess* refs = multiMTCAccessOf(mesh);
    // readVertex is not told the size of values, so the length is compared here: a file of 300
    // time points is refused for a capacity of 256.
    if (!refs || fileIndex < 0 || fileIndex >= refs->nrOfFiles ||
        refs->nrOfTimePoints[std::size_t(fileIndex)] > capacity)
        return false;
    return refs->readVertex(fileIndex, vertex, values);
}

bool ServicePluginTimeCourses::vertexTimeCourseOfAll(SurfaceMesh& mesh, int vertex, float* values, int capacity)
{
    const MultiMTCAccess* refs = multiMTCAccessOf(mesh);
    if (!refs || refs->totalTimePoints() > capacity)
        return false;
    // Read into a local vector first, so that a failed read leaves the caller's values untouched.
    std::vector<float> all;
    if (!refs->readVertexOfAll(vertex, all))
        return false;
    std::copy(all.begin(), all.end(), values);
    return true;
}

PluginMeshTimeCourses* PluginMeshAccess::timeCourses()
{
    // The object is bound to one scene and is replaced when the scene differs; the old one goes
    // together with its row table.
    if (!m_timeCourses || &m_timeCourses->scene() != &scene())
        m_timeCourses = std::make_unique<ServicePluginTimeCourses>(scene());
    return m_timeCourses.get();
}
