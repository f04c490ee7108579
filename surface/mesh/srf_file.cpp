/*
 * Reads and writes SRF mesh files, and loads just the vertex data of a second file as the linked
 * coordinates of a mesh. The full reader goes through the fields in order and checks counts
 * against the bytes left before it allocates, and indices against the vertex count before it
 * accepts them. The version number decides which optional blocks are present: colours from 1,
 * strips from 3, the linked mesh name from 4. The writer puts out version 4 with the same field
 * order, so a change to the layout must be made in both.
 */
#include "surface/mesh/srf_file.h"

#include "foundation/binary_stream.h"
#include "foundation/feedback.h"
#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

QString damaged(const QString& fileName, const QString& what)
{
    return QStringLiteral("ERROR: \"%1\" is not a readable SRF mesh file: %2.").arg(fileName, what);
}

bool openRegular(QFile& file)
{
    return openRegularFile(file);
}

// Measured from the reader's position, so the value shrinks with every field read; take it again
// after each read.
qint64 bytesLeft(const QFile& file, const BinaryReader& in)
{
    return file.size() - in.pos();
}

// Sizes the vector before reading, so n must already have been checked against the file; on a
// short read the vector still has n elements.
bool readFloats(BinaryReader& in, std::vector<float>& out, int n)
{
    out.assign(size_t(n), 0.0f);
    return in.readArray(out.data(), n);
}

bool readInts(BinaryReader& in, std::vector<int>& out, qint64 n)
{
    out.assign(size_t(n), 0);
    return in.readArray(out.data(), n);
}

bool readColor(BinaryReader& in, Rgba& c)
{
    for (float& v : c)
        in.read(v);
    return in.ok();
}

// Accepts lowest <= v < nV; an empty list passes.
bool indicesInside(const std::vector<int>& values, int nV, int lowest)
{
    for (int v : values)
        if (v < lowest || v >= nV)
            return false;
    return true;
}

}  // namespace

// On false, `why` holds the reason and the mesh may already be partly overwritten, so the caller
// must not go on using it as a whole mesh.
bool readSrfFile(const QString& fileName, SurfaceMesh& mesh, SrfExtras& extras, QString& why)
{
    QFile file(fileName);
    if (!openRegular(file)) {
        why = QStringLiteral("Can not open file !");
        return false;
    }
    BinaryReader in(&file);
    float version = 0;
    qint32 type = 0;
    in.read(version);
    in.read(type);
    if (!in.ok()) {
        why = damaged(fileName, QStringLiteral("the header is cut short"));
        return false;
    }
    // NaN would fail every version test below and infinity would pass them all, so neither can
    // choose a layout.
    if (!std::isfinite(version)) {
        why = damaged(fileName, QStringLiteral("its version is no number"));
        return false;
    }
    // The file has no magic number: its fields must account for every byte.
    if (type < 0 && bytesLeft(file, in) != 0) {
        why = damaged(fileName, QStringLiteral("it holds no mesh, yet %1 bytes follow").arg(bytesLeft(file, in)));
        return false;
    }
    extras.version = version;
    mesh.surfaceType = type;
    // A negative type is a valid file without a mesh: only the version and the surface type are
    // set, and the other mesh fields stay as they were.
    if (type < 0)
        return true;

    qint32 nV = 0, nT = 0;
    in.read(nV);
    in.read(nT);
    float cx = 0, cy = 0, cz = 0;
    in.read(cx);
    in.read(cy);
    in.read(cz);
    if (!in.ok()) {
        why = damaged(fileName, QStringLiteral("the header is cut short"));
        return false;
    }
    // Checked before the size estimate, since a negative count would lower `least` and let the
    // other count through.
    if (nV < 0 || nT < 0) {
        why = damaged(fileName, QStringLiteral("negative vertex or triangle count"));
        return false;
    }
    // Fixed-size blocks: six coordinate arrays, colour codes, one count per
    // ring and three indices per triangle; the file must hold at least that.
    const qint64 least = qint64(nV) * 4 * 8 + qint64(nT) * 12 + (version >= 1.0f ? 32 : 0);
    if (least > bytesLeft(file, in)) {
        why = damaged(fileName, QStringLiteral("%1 vertices and %2 triangles do not fit its size").arg(nV).arg(nT));
        return false;
    }
    try {
        mesh.nrOfVertices = nV;
        mesh.nrOfTriangles = nT;
        mesh.centerX = cx;
        mesh.centerY = cy;
        mesh.centerZ = cz;
        // The results of the single reads are dropped here; the in.ok() test after the colour
        // codes answers for the whole block.
        for (auto* a : {&mesh.vertexX, &mesh.vertexY, &mesh.vertexZ, &mesh.normalX, &mesh.normalY, &mesh.normalZ})
            readFloats(in, *a, nV);
        if (version >= 1.0f) {
            readColor(in, mesh.convexColor);
            readColor(in, mesh.concaveColor);
        }
        readInts(in, mesh.colorCodes, nV);
        if (!in.ok()) {
            why = damaged(fileName, QStringLiteral("the vertex data are cut short"));
            return false;
        }
        // The rings are gathered in a separate record and moved into the mesh only when every
        // count and neighbour index has passed.
        auto neighbors = std::make_unique<VertexNeighbors>();
        neighbors->resize(nV);
        for (int v = 0; v < nV; ++v) {
            qint32 count = 0;
            in.read(count);
            // Every later ring needs at least its count, and the triangles follow.
            const qint64 room = bytesLeft(file, in) - qint64(nV - 1 - v) * 4 - qint64(nT) * 12;
            if (!in.ok() || count < 0 || qint64(count) * 4 > room) {
                why = damaged(fileName, QStringLiteral("vertex %1 has an impossible neighbour count").arg(v));
                return false;
            }
            QVector<int>& ring = neighbors->neighborLists[v];
            ring.resize(count);
            in.readArray(ring.data(), count);
            for (int w : ring)
                if (w < 0 || w >= nV) {
                    why = damaged(fileName, QStringLiteral("vertex %1 names neighbour %2 of %3 vertices").arg(v).arg(w).arg(nV));
                    return false;
                }
            neighbors->neighborCounts[v] = count;
        }
        mesh.neighbors = std::move(neighbors);
        readInts(in, mesh.triangles, qint64(nT) * 3);
        if (!in.ok()) {
            why = damaged(fileName, QStringLiteral("the triangles are cut short"));
            return false;
        }
        if (!indicesInside(mesh.triangles, nV, 0)) {
            why = damaged(fileName, QStringLiteral("a triangle names a vertex outside the mesh"));
            return false;
        }
        mesh.topologyChanged();

        // Reset first, because a file below version 3 or with a strip count of 0 or less must not
        // keep strips the mesh held before.
        mesh.stripsValid = false;
        mesh.nrOfStripElements = 0;
        mesh.stripElements.clear();
        if (version >= 3.0f) {
            qint32 count = 0;
            in.read(count);
            if (!in.ok()) {
                why = damaged(fileName, QStringLiteral("the strip count is missing"));
                return false;
            }
            if (count > 0) {
                if (qint64(count) * 4 > bytesLeft(file, in)) {
                    why = damaged(fileName, QStringLiteral("%1 strip entries do not fit its size").arg(count));
                    return false;
                }
                readInts(in, mesh.stripElements, count);
                // Strip entries may be -1 as well as a vertex index, whereas triangle corners
                // start at 0.
                if (!in.ok() || !indicesInside(mesh.stripElements, nV, -1)) {
                    why = damaged(fileName, QStringLiteral("a strip names a vertex outside the mesh"));
                    return false;
                }
                mesh.nrOfStripElements = count;
                mesh.stripsValid = true;
            }
        }
        extras.linkedMeshName.clear();
        // Below version 4 nothing may follow the strips or triangles, so whatever is left here
        // counts as trailing bytes.
        qint64 trailing = bytesLeft(file, in);
        if (version >= 4.0f) {
            const QByteArray rest = file.read(trailing);
            const qsizetype end = rest.indexOf('\0');
            if (end < 0) {
                why = damaged(fileName, QStringLiteral("the linked mesh name has no end"));
                return false;
            }
            extras.linkedMeshName = QFile::decodeName(rest.left(end)).replace(QLatin1Char('\\'), QLatin1Char('/'));
            // The name ends at its first zero byte: for "a.srf" plus the zero, rest has 6 bytes,
            // end is 5 and trailing becomes 0. Bytes after the zero cause a refusal below.
            trailing = rest.size() - end - 1;
        }
        if (trailing != 0) {
            why = damaged(fileName, QStringLiteral("%1 bytes follow its last field").arg(trailing));
            return false;
        }
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("Insufficient memory!");
        return false;
    }
    return true;
}

bool writeSrfFile(const QString& fileName, const SurfaceMesh& m, QString& why)
{
    // Checked before saving begins, so a mesh that breaks its invariants is refused without the
    // target file being touched. The writer below then relies on array sizes and ring counts that
    // agree.
    if (m.holdsMesh()) {
        const QString problem = checkMeshInvariants(m);
        if (!problem.isEmpty()) {
            why = QStringLiteral("ERROR: the mesh can not be saved: %1.").arg(problem);
            return false;
        }
    }
    return saveFileSafely(
        fileName,
        [&](QIODevice& device, QString& w) {
            BinaryWriter out(&device);
            // The version must stay at 4 as long as colours, strip count and linked name are all
            // written, since the reader looks for each of them by this number.
            out.write(4.0f);
            if (m.holdsMesh()) {
                const int nV = m.nrOfVertices;
                out.write(qint32(m.surfaceType));
                out.write(qint32(nV));
                out.write(qint32(m.nrOfTriangles));
                out.write(m.centerX);
                out.write(m.centerY);
                out.write(m.centerZ);
                for (const auto* a : {&m.vertexX, &m.vertexY, &m.vertexZ, &m.normalX, &m.normalY, &m.normalZ})
                    out.writeArray(a->data(), nV);
                for (float v : m.convexColor)
                    out.write(v);
                for (float v : m.concaveColor)
                    out.write(v);
                out.writeArray(m.colorCodes.data(), nV);
                for (int v = 0; v < nV; ++v) {
                    out.write(qint32(m.neighbors->neighborCounts[v]));
                    // The stored count, not the length of the list, sets how many neighbours go
                    // out, so it matches the count written just before.
                    out.writeArray(m.neighbors->neighborLists[v].constData(), m.neighbors->neighborCounts[v]);
                }
                out.writeArray(m.triangles.data(), qint64(m.nrOfTriangles) * 3);
                // A negative strip count is written as it is but with no entries after it; the
                // reader takes any count up to 0 as no strips.
                const int strips = std::max(0, m.nrOfStripElements);
                out.write(qint32(m.nrOfStripElements));
                out.writeArray(m.stripElements.data(), strips);
                const QByteArray linked = m.linkedMeshFile ? QFile::encodeName(*m.linkedMeshFile) : QByteArray();
                out.writeRaw(linked.constData(), linked.size());
                // The terminator is written even when no linked mesh is set, because the reader
                // refuses a version 4 file whose name has no end.
                out.write(qint8(0));
            }
            if (!out.ok())
                w = QStringLiteral("Can not open .srf file !");
            return out.ok();
        },
        why);
}

// Returns the file name on success and an empty string on failure. `quiet` silences only the
// message for a file that can not be opened; the other failures still show a box. Reading stops
// after the colour codes, so rings, triangles and strips of the linked file are not looked at.
QString readLinkedMeshVertices(const QString& fileName, SurfaceMesh& mesh, bool quiet)
{
    QFile file(fileName);
    if (!openRegular(file)) {
        if (!quiet)
            showQtMessageBox(QStringLiteral("Can not open file !"));
        return {};
    }
    BinaryReader in(&file);
    float version = 0;
    qint32 type = 0;
    in.read(version);
    in.read(type);
    if (!in.ok() || type != mesh.surfaceType) {
        showWarningMessageBox(QStringLiteral("ERROR - current mesh and referenced mesh have different surface type!"));
        return {};
    }
    // From here on the earlier linked arrays are given up, even if a later check fails; a file
    // that can not be opened or has another surface type returns before this.
    mesh.releaseLinkedArrays();
    qint32 nV = 0, nT = 0;
    in.read(nV);
    in.read(nT);
    // Linked coordinates are addressed with the mesh's own vertex indices, so the counts must
    // agree. The triangle count is stored without being compared.
    if (!in.ok() || nV != mesh.nrOfVertices) {
        showWarningMessageBox(QStringLiteral("ERROR: Indirect mesh does not have the same number of vertices!"));
        return {};
    }
    float centre[3];
    in.readArray(centre, 3);
    // Seven blocks of four bytes per vertex: six float arrays and the colour codes. 1000 vertices
    // at version 1 or later need 28032 bytes.
    const qint64 needed = qint64(nV) * 4 * 7 + (version >= 1.0f ? 32 : 0);
    if (!in.ok() || needed > bytesLeft(file, in)) {
        showWarningMessageBox(damaged(fileName, QStringLiteral("the linked mesh is cut short")));
        return {};
    }
    // A scratch mesh takes the arrays, so a short read never leaves the real mesh with only some
    // of them filled.
    SurfaceMesh read;  // arrays first, moved over once complete
    for (auto* a : {&read.linkedX, &read.linkedY, &read.linkedZ, &read.linkedNormalX, &read.linkedNormalY,
                    &read.linkedNormalZ})
        readFloats(in, *a, nV);
    // Files below version 1 carry no colours, so the mesh keeps its present linked ones; otherwise
    // the first three of the four components are taken.
    std::array<float, 3> convex = mesh.linkedConvexColor, concave = mesh.linkedConcaveColor;
    if (version >= 1.0f) {
        Rgba c{}, d{};
        readColor(in, c);
        readColor(in, d);
        convex = {c[0], c[1], c[2]};
        concave = {d[0], d[1], d[2]};
    }
    readInts(in, read.linkedColorCodes, nV);
    if (!in.ok()) {
        showWarningMessageBox(damaged(fileName, QStringLiteral("the linked mesh is cut short")));
        return {};
    }
    mesh.linkedX = std::move(read.linkedX);
    mesh.linkedY = std::move(read.linkedY);
    mesh.linkedZ = std::move(read.linkedZ);
    mesh.linkedNormalX = std::move(read.linkedNormalX);
    mesh.linkedNormalY = std::move(read.linkedNormalY);
    mesh.linkedNormalZ = std::move(read.linkedNormalZ);
    mesh.linkedColorCodes = std::move(read.linkedColorCodes);
    mesh.linkedConvexColor = convex;
    mesh.linkedConcaveColor = concave;
    mesh.linkedNrOfVertices = nV;
    mesh.linkedNrOfTriangles = nT;
    return fileName;
}
