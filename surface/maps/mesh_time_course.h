#pragma once
// What a mesh carries of time courses: its own mesh time course (the MTC
// block), the stimulation protocol that belongs to it, and the list of
// further MTC files it references. Each is a mesh attachment, created on
// first use; plug-ins and other subsystems read the plain fields.
//
//   if (const MeshTimeCourse* tc = timeCourseOf(mesh); tc && tc->mtcNrOfTimePoints > 0)
//       use(tc->mtcNrOfVertices, tc->mtcNrOfTimePoints, tc->data(), protocolOf(mesh));

#include "protocols/prt_file.h"
#include "surface/mesh/surface_mesh.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// The mesh time course: one time course per vertex, in memory (vertex after
// vertex) or held as a reference to its MTC file.
class MeshTimeCourse : public MeshAttachment
{
public:
    int mtcNrOfVertices = 0;
    int mtcNrOfTimePoints = 0;       // above 0: the mesh has a time course
    std::int64_t mtcHeaderSize = 0;  // data offset in the linked file; 0 without one
    int mtcHeaderTailByte = 1;
    bool mtcDataInFile = false;      // values stay in the file ("File"), else in mtcData ("Memory")
    QString mtcFileName;             // full name of the linked file; empty: none
    std::vector<float> mtcData;      // vertices x time points, or empty
    float mtcTR = 0.0f;              // ms
    QString mtcSourceVTCFileName;
    bool mtcUnsaved = false;         // values made here (from a VTC, by a plug-in) that no file holds yet

    bool hasData() const { return !mtcData.empty(); }
    // Values of vertex v (mtcNrOfTimePoints of them); null when not in memory.
    const float* data() const { return mtcData.empty() ? nullptr : mtcData.data(); }
    const float* vertex(int v) const { return data() ? data() + size_t(v) * size_t(mtcNrOfTimePoints) : nullptr; }
};

// The mesh's stimulation protocol; fileName empty means no protocol file.
class MeshProtocol : public MeshAttachment
{
public:
    QString protocolFileName;
    PrtProtocol prt;

    int nrOfConditions() const { return int(prt.conditions.size()); }
    // The plot settings a fresh or newly linked time course gets.
    void resetPlotSettings();
};

// Further MTC files of a mesh: one open read-only file per entry with its
// header size and time points; a vertex's time course of an entry is one
// seek and one read.
class MultiMTCAccess : public MeshAttachment
{
public:
    explicit MultiMTCAccess(SurfaceMesh* mesh) : mesh(mesh) {}
    ~MultiMTCAccess() override;

    // False (nothing changed) for another mesh or a file that does not open.
    bool addFile(const QString& fileName, int headerSize, int nrOfTimePoints, SurfaceMesh* mesh);
    // The time course of vertex v of entry i; false outside the entries, for
    // a negative vertex or past the file's end.
    bool readVertex(int entry, int v, float* out) const;
    // The time courses of vertex v of every entry, entry after entry.
    bool readVertexOfAll(int v, std::vector<float>& out) const;
    int totalTimePoints() const;

    SurfaceMesh* mesh = nullptr;
    int nrOfFiles = 0;
    std::vector<std::unique_ptr<QFile>> files;
    QStringList fileNames;
    std::vector<int> headerSizes;
    std::vector<int> nrOfTimePoints;
};

// Null when the mesh has none.
MeshTimeCourse* timeCourseOf(SurfaceMesh& mesh);
const MeshTimeCourse* timeCourseOf(const SurfaceMesh& mesh);
MeshTimeCourse& ensureTimeCourse(SurfaceMesh& mesh);
MeshProtocol* protocolOf(SurfaceMesh& mesh);
const MeshProtocol* protocolOf(const SurfaceMesh& mesh);
MeshProtocol& ensureProtocol(SurfaceMesh& mesh);
MultiMTCAccess* multiMTCAccessOf(SurfaceMesh& mesh);
// The list of further files, created on first use.
MultiMTCAccess& ensureMultiMTCAccess(SurfaceMesh& mesh);
// Time points of the mesh's time course (0: none).
int mtcTimePointsOf(const SurfaceMesh& mesh);
// The mesh holds a time course in memory that no file holds.
bool hasUnsavedTimeCourse(const SurfaceMesh& mesh);
