/*
 * Reads, writes and joins vertex-to-vertex mappings between meshes and keeps a mesh's own mapping
 * attached to it. The readers differ in the counts they demand, their messages and where the
 * entries go; they share parseSsmFile, which hands over entries only after its checks have passed.
 * Both save functions end in saveSphereToSphereMapping. A mesh's mapping is exchanged through
 * replaceSphereMapping, which may ask the user first.
 */
#include "surface/alignment/ssm_file.h"
#include "surface/scene/surface_scene.h"

#include "foundation/binary_stream.h"
#include "foundation/feedback.h"
#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

#include <QFile>

#include <new>
#include <numeric>

namespace {
const QString kVersionMessage = QStringLiteral("ERROR: Can not read this file version. Please upgrade Cerebrix ZN");
}

bool parseSsmFile(const QString& fileName, int firstCount, int secondCount, const SsmMessages& messages,
                  std::vector<int>& entries)
{
    QFile file(fileName);
    if (!openRegularFile(file))
        return false;
    BinaryReader in(&file);
    qint16 version = 0;
    qint32 count = 0, second = 0;
    // A value that could not be read is not judged: the checks below also need in.ok(), and a file
    // too short for its header ends at the size message.
    in.read(version);
    if (in.ok() && version > 2) {
        showWarningMessageBox(kVersionMessage);
        return false;
    }
    in.read(count);
    if (in.ok() && count != firstCount) {
        showWarningMessageBox(messages.firstCount);
        return false;
    }
    if (version > 1) {
        in.read(second);
        if (in.ok() && second != secondCount) {
            showWarningMessageBox(messages.secondCount);
            return false;
        }
    }
    // Header bytes: 2 + 4 for version 1, plus 4 for the second count in version 2. A version 2
    // file with 3 entries must have 10 + 12 = 22 bytes. Checking this before the allocation means
    // the count is backed by real file content.
    const qint64 header = version > 1 ? 10 : 6;
    if (!in.ok() || count < 0 || file.size() != header + 4 * qint64(count)) {
        showWarningMessageBox(QStringLiteral("ERROR: The size of the SSM file does not match its entry count."));
        return false;
    }
    std::vector<int> read(static_cast<size_t>(count));
    if (!in.readArray(read.data(), count)) {
        showWarningMessageBox(QStringLiteral("ERROR: The SSM file can not be read."));
        return false;
    }
    // Entries serve as vertex indices of the second mesh, so one outside 0 .. secondCount - 1
    // rejects the whole file.
    for (int e : read) {
        if (e < 0 || e >= secondCount) {
            showWarningMessageBox(messages.reference);
            return false;
        }
    }
    entries = std::move(read);
    return true;
}

bool saveSphereToSphereMapping(const QString& fileName, const int* entries, int entryCount, int secondCount,
                               QString& why)
{
    if (!entries || entryCount < 0) {
        why = QStringLiteral("there is no mapping to save");
        return false;
    }
    return saveFileSafely(
        fileName,
        [&](QIODevice& device, QString& w) {
            // Order and widths must mirror parseSsmFile: a 16-bit version, two 32-bit counts, then
            // the entries.
            BinaryWriter out(&device);
            out.write(qint16(2));
            out.write(qint32(entryCount));
            out.write(qint32(secondCount));
            out.writeArray(entries, entryCount);
            if (!out.ok())
                w = QStringLiteral("can not write %1").arg(fileName);
            return out.ok();
        },
        why);
}

bool saveIdentitySSMFile(int vertexCount, const QString& fileName, QString& why)
{
    // A negative count becomes 0 here; converted to size_t unchanged it would ask for an enormous
    // vector.
    std::vector<int> identity(static_cast<size_t>(std::max(vertexCount, 0)));
    std::iota(identity.begin(), identity.end(), 0);
    return saveSphereToSphereMapping(fileName, identity.data(), int(identity.size()), vertexCount, why);
}

bool readSphereToSphereMapping(const QString& fileName, int mesh0Count, int mesh1Count, bool reversed,
                               std::vector<int>& viewArray)
{
    const SsmMessages messages{
        QStringLiteral("ERROR: Number of expected vertices does not match with those in mesh 1."),
        QStringLiteral("ERROR: Number of expected vertices does not match with those in mesh 2."),
        QStringLiteral("ERROR: A referenced vertex not found in mesh 2 - incompatible SSM file?")};
    // With 100 vertices in mesh 0 and 120 in mesh 1, the reversed direction expects 120 entries,
    // each below 100.
    const int first = reversed ? mesh1Count : mesh0Count, second = reversed ? mesh0Count : mesh1Count;
    return parseSsmFile(fileName, first, second, messages, viewArray);
}

bool readSphereToSphereMappingForSingleStudy(const QString& fileName, SurfaceMesh& mesh)
{
    if (!mesh.holdsMesh())
        return false;
    const QString count = QStringLiteral("ERROR: Number of expected vertices does not match with those in current mesh.");
    const SsmMessages messages{count, count,
                               QStringLiteral("ERROR: A referenced vertex not found in mesh - incompatible SSM file?")};
    std::vector<int> entries;
    if (!parseSsmFile(fileName, mesh.nrOfVertices, mesh.nrOfVertices, messages, entries))
        return false;
    // The new mapping is complete before the old one is touched, so a bad file never leads to the
    // question about replacing it. False from the last call means that the user kept the old
    // mapping.
    auto mapping = std::make_unique<SphereMapping>();
    mapping->entries = std::move(entries);
    mapping->fileName = fileName;
    return replaceSphereMapping(mesh, std::move(mapping));
}

bool readSphereToSphereMappingColumn(const QString& fileName, int vertices, std::vector<int>& column)
{
    const QString count = QStringLiteral("ERROR: Number of expected vertices does not match.");
    const SsmMessages messages{count, count,
                               QStringLiteral("ERROR: A referenced vertex not found in mesh - incompatible SSM file?")};
    return parseSsmFile(fileName, vertices, vertices, messages, column);
}

bool readSphereToSphereMappingForMultiStudy(const QString& fileName, int column, std::vector<std::vector<int>>& table)
{
    const int rows = int(table.size());
    // Every row is checked before the file is read, so the write loop can index the column
    // directly and the table is never left half filled.
    for (const std::vector<int>& row : table)
        if (column < 0 || size_t(column) >= row.size())
            return false;
    std::vector<int> entries;
    if (!readSphereToSphereMappingColumn(fileName, rows, entries))
        return false;
    for (int r = 0; r < rows; ++r)
        table[size_t(r)][size_t(column)] = entries[size_t(r)];
    return true;
}

bool joinSphereMappings(const std::vector<const SurfaceMesh*>& meshes, std::vector<int>& joined, QString& why)
{
    size_t total = 0;
    for (const SurfaceMesh* m : meshes) {
        // This pass checks all meshes, null ones included, so the second pass can dereference
        // without testing.
        const SphereMapping* ssm = m ? sphereMappingOf(*m) : nullptr;
        if (!ssm || m->nrOfVertices < 0 || ssm->entries.size() != size_t(m->nrOfVertices)) {
            why = QStringLiteral("ERROR - Every mesh to merge needs a sphere-to-sphere mapping (SSM) of its own vertices!");
            return false;
        }
        total += ssm->entries.size();
    }
    std::vector<int> out;
    try {
        out.reserve(total);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR - Not enough memory for merging SSM data!");
        return false;
    }
    int offset = 0;
    for (const SurfaceMesh* m : meshes) {
        // Entries shift by the vertices of the meshes before them: after a mesh of 3 vertices,
        // entry 2 of the next becomes 5.
        for (int entry : sphereMappingOf(*m)->entries)
            out.push_back(entry + offset);
        offset += m->nrOfVertices;
    }
    joined.swap(out);
    return true;
}

const SphereMapping* sphereMappingOf(const SurfaceMesh& mesh)
{
    // Null both when nothing is attached and when the attachment is of another type. Do not hold
    // the pointer across replaceSphereMapping.
    return dynamic_cast<const SphereMapping*>(mesh.sphereMapping.get());
}

bool hasUnsavedSphereMapping(const SurfaceMesh& mesh)
{
    const SphereMapping* mapping = sphereMappingOf(mesh);
    return mapping && mapping->unsaved && !mapping->entries.empty();
}

bool replaceSphereMapping(SurfaceMesh& mesh, std::unique_ptr<SphereMapping> mapping)
{
    // Only an attached mapping raises the question; with none attached the exchange succeeds at
    // once. On refusal the mapping passed in is destroyed with the parameter.
    if (mesh.sphereMapping && !mayReplace(mesh, ReplacedContent::SphereMapping))
        return false;
    mesh.sphereMapping = std::move(mapping);
    return true;
}

bool freeSSMMemory(SurfaceMesh& mesh)
{
    return replaceSphereMapping(mesh, nullptr);
}
