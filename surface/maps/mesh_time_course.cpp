/*
 * Gives typed access to the time course, protocol and extra MTC files attached to a mesh, and
 * reads single vertices from those files. The lookups return null when the mesh's slot is empty or
 * holds another type, while the ensure functions create what is missing. Extra files stay open,
 * and their data is read on demand by offset.
 */
#include "surface/maps/mesh_time_course.h"

#include <QtEndian>

void MeshProtocol::resetPlotSettings()
{
    prt.timeCourseThick = 3;
    prt.timeCourseColor = {255, 255, 255};
    prt.referenceFuncThick = 2;
    prt.referenceFuncColor = {30, 10, 200};
    prt.backgroundColor = {0, 0, 0};
    prt.textColor = {255, 255, 255};
}

MultiMTCAccess::~MultiMTCAccess()
{
    for (auto& f : files)
        f->close();
    files.clear();
    fileNames.clear();
    headerSizes.clear();
    nrOfTimePoints.clear();
    nrOfFiles = 0;
}

// The file is opened before any list is touched, so a failure leaves the lists aligned; index i
// must mean the same entry in all of them.
bool MultiMTCAccess::addFile(const QString& fileName, int headerSize, int points, SurfaceMesh* forMesh)
{
    if (forMesh != mesh || headerSize < 0 || points < 0)
        return false;
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly))
        return false;
    headerSizes.push_back(headerSize);
    nrOfTimePoints.push_back(points);
    files.push_back(std::move(file));
    fileNames.append(fileName);
    ++nrOfFiles;
    return true;
}

// `out` must have room for the entry's time points. Although const, the call moves the shared file
// position, so concurrent reads of an entry would disturb each other.
bool MultiMTCAccess::readVertex(int entry, int v, float* out) const
{
    if (entry < 0 || entry >= nrOfFiles || v < 0)
        return false;
    const qint64 bytes = qint64(nrOfTimePoints[size_t(entry)]) * 4;
    QFile& f = *files[size_t(entry)];
    // Computed in 64 bits, as large files exceed an int. Header 100, 200 points and vertex 3 give
    // 100 + 3 * 800 = 2500.
    const qint64 at = headerSizes[size_t(entry)] + qint64(v) * bytes;
    if (at + bytes > f.size() || !f.seek(at) || f.read(reinterpret_cast<char*>(out), bytes) != bytes)
        return false;
    // The file's floats are little-endian, so only big-endian machines swap them.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        for (qint64 i = 0; i < bytes / 4; ++i)
            out[i] = qFromLittleEndian(out[i]);
    return true;
}

int MultiMTCAccess::totalTimePoints() const
{
    int n = 0;
    for (int p : nrOfTimePoints)
        n += p;
    return n;
}

bool MultiMTCAccess::readVertexOfAll(int v, std::vector<float>& out) const
{
    // Read into a temporary first, so `out` keeps its content if an entry fails. Without entries
    // the result is empty and the call succeeds.
    std::vector<float> values(static_cast<size_t>(totalTimePoints()));
    size_t at = 0;
    for (int i = 0; i < nrOfFiles; ++i) {
        if (!readVertex(i, v, values.data() + at))
            return false;
        at += size_t(nrOfTimePoints[size_t(i)]);
    }
    out.swap(values);
    return true;
}

MeshTimeCourse* timeCourseOf(SurfaceMesh& mesh)
{
    return dynamic_cast<MeshTimeCourse*>(mesh.timeCourse.get());
}

const MeshTimeCourse* timeCourseOf(const SurfaceMesh& mesh)
{
    return dynamic_cast<const MeshTimeCourse*>(mesh.timeCourse.get());
}

MeshTimeCourse& ensureTimeCourse(SurfaceMesh& mesh)
{
    return ensureAttachment<MeshTimeCourse>(mesh.timeCourse);
}

MeshProtocol* protocolOf(SurfaceMesh& mesh)
{
    return dynamic_cast<MeshProtocol*>(mesh.protocol.get());
}

const MeshProtocol* protocolOf(const SurfaceMesh& mesh)
{
    return dynamic_cast<const MeshProtocol*>(mesh.protocol.get());
}

MeshProtocol& ensureProtocol(SurfaceMesh& mesh)
{
    if (MeshProtocol* p = protocolOf(mesh))
        return *p;
    auto fresh = std::make_unique<MeshProtocol>();
    fresh->prt.conditions.clear();
    // The reference stays valid after the move, which hands over the pointer and not the object.
    MeshProtocol& ref = *fresh;
    mesh.protocol = std::move(fresh);
    return ref;
}

MultiMTCAccess* multiMTCAccessOf(SurfaceMesh& mesh)
{
    return dynamic_cast<MultiMTCAccess*>(mesh.multiMTCAccess.get());
}

MultiMTCAccess& ensureMultiMTCAccess(SurfaceMesh& mesh)
{
    // The mesh passed here is the one addFile() later compares against.
    return ensureAttachment<MultiMTCAccess>(mesh.multiMTCAccess, &mesh);
}

int mtcTimePointsOf(const SurfaceMesh& mesh)
{
    const MeshTimeCourse* tc = timeCourseOf(mesh);
    return tc ? tc->mtcNrOfTimePoints : 0;
}

bool hasUnsavedTimeCourse(const SurfaceMesh& mesh)
{
    const MeshTimeCourse* tc = timeCourseOf(mesh);
    // Values left in a linked file do not count, because hasData() looks only at memory.
    return tc && tc->mtcNrOfTimePoints > 0 && tc->hasData() && tc->mtcUnsaved;
}
