/*
 * Converts a vertex movie to its VMV bytes and back. A load runs from loadVertexMovie through
 * readVmvFile to readVmvStream, which compares the header's counts with the file size before it
 * allocates, and the result reaches the caller only after a complete read. A save runs from
 * saveVertexMovie to writeVmvFile, which hands its writing lambda to saveFileSafely. Reader and
 * writer share no layout table, so a change to the order or width of a field must be made in both.
 */
#include "surface/movies/vmv_file.h"

#include "foundation/binary_stream.h"
#include "foundation/feedback.h"
#include "foundation/safe_write.h"

#include <QFile>

#include <QtGlobal>

#include <cstring>
#include <limits>
#include <new>

// The size check after the read catches a name that comes back one character over the limit. The
// caller's string is assigned last, so a refused name leaves it as it was.
bool readBoundedName(BinaryReader& in, int maxLength, QString& out)
{
    QString name;
    if (!in.readZString(name, maxLength + 1) || name.size() > maxLength)
        return false;
    out = name;
    return true;
}

namespace {

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "vertex blocks are copied as they lie in the file");

// Returns false with an empty reason for an unknown version and with a text for every other
// refusal; readVmvFile tells the two apart by that, so a new failure exit here must set the
// reason.
bool readVmvStream(BinaryReader& in, qint64 fileSize, MeshVertexMovie& m, QString& why)
{
    qint16 version = 0, position = 0, color = 0;
    qint32 states = 0, vertices = 0;
    in.read(version);
    in.read(states);
    in.read(vertices);
    in.read(position);
    in.read(color);
    if (!in.ok()) {
        why = QStringLiteral("the file is shorter than its header");
        return false;
    }
    if (version > 1)
        return false;
    if (states < 0 || vertices < 0) {
        why = QStringLiteral("the header holds a negative count");
        return false;
    }
    // Each state needs its vertex records, the viewpoint, the frame count and a zero byte.
    const qint64 perVertex = color ? 28 : 24;
    // The fixed fields take 2 + 4 + 4 + 2 + 2 = 14 bytes, and an empty mesh name still needs its
    // zero byte.
    const qint64 header = 14 + 1;
    const qint64 room = fileSize - header;
    // Without states no vertex records follow, so the vertex count is then not held against the
    // file size.
    if (room < 0 || (states > 0 && vertices > room / perVertex)) {
        why = QStringLiteral("the header promises more vertices than the file holds");
        return false;
    }
    // The 28 are six floats and the 4-byte perspective, the 5 a 4-byte frame count and the zero
    // byte of an empty name. With 1000 coloured vertices and viewpoints a state needs 28000 + 28 +
    // 5 = 28033 bytes, so 100000 bytes of room allow 3 states. The sum is at least 5, so the
    // division below cannot be by zero.
    const qint64 perState = qint64(vertices) * perVertex + (position ? 28 : 0) + 5;
    if (states > room / perState) {
        why = QStringLiteral("the header promises %1 states of %2 vertices; the file holds %3 bytes")
                  .arg(states)
                  .arg(vertices)
                  .arg(fileSize);
        return false;
    }
    // Set before the allocation, which is given just the number of states, while the loop below
    // fills arrays whose length and presence depend on these three values.
    m.nrOfVertices = vertices;
    m.includePosition = position != 0;
    m.includeColor = color != 0;
    if (!readBoundedName(in, kMaxVmvMeshName, m.firstMeshName)) {
        // A name that is too long leaves the stream good, whereas a short file does not, so ok()
        // picks the right message.
        why = in.ok() ? QStringLiteral("the first mesh name is longer than %1 characters").arg(kMaxVmvMeshName)
                      : QStringLiteral("the file ends inside the first mesh name");
        return false;
    }
    m.allocateVertexMovieMemory(states);
    // One buffer serves all states. It stays empty without states, because the vertex count has
    // not been checked against the file size in that case.
    std::vector<char> block(states > 0 ? size_t(vertices) * size_t(perVertex) : 0);
    // 64 bits wide, so that the sum can pass the int limit and be compared with it instead of
    // overflowing.
    qint64 frameSum = 0;
    for (int s = 0; s < states; ++s) {
        const size_t k = size_t(s);
        if (!in.readRaw(block.data(), qint64(block.size()))) {
            why = QStringLiteral("the file ends inside state %1").arg(s + 1);
            return false;
        }
        // Raw pointers: the byte copies below may otherwise alias the vectors' own pointers.
        float* out[6] = {m.vertexX[k].data(), m.vertexY[k].data(), m.vertexZ[k].data(),
                         m.normalX[k].data(), m.normalY[k].data(), m.normalZ[k].data()};
        int* codes = m.includeColor ? m.vertexColor[k].data() : nullptr;
        const char* p = block.data();
        for (int i = 0; i < vertices; ++i) {
            float record[6];
            std::memcpy(record, p, sizeof(record));   // the file is little-endian, as this machine
            p += sizeof(record);
            for (int f = 0; f < 6; ++f)
                out[f][i] = record[f];
            // The step over a colour code keeps p in line with perVertex: 24 bytes without
            // colours, 28 with them.
            if (codes) {
                std::memcpy(&codes[i], p, 4);
                p += 4;
            }
        }
        if (m.includePosition) {
            for (float& t : m.stateTranslation[k])
                in.read(t);
            for (float& r : m.stateRotation[k])
                in.read(r);
            in.read(m.statePerspective[k]);
        }
        in.read(m.nrOfFrames[k]);
        // One check covers the viewpoint and the frame count; it must come before the count is
        // judged, or a short file would be reported as a bad count.
        if (!in.ok()) {
            why = QStringLiteral("the file ends inside state %1").arg(s + 1);
            return false;
        }
        // The count says how many frames lead to the next state, so the last state's value is
        // neither tested nor added to the sum.
        if (s + 1 < states && m.nrOfFrames[k] < 1) {
            why = QStringLiteral("state %1 has %2 frames to the next state").arg(s + 1).arg(m.nrOfFrames[k]);
            return false;
        }
        // Two counts of 2000000000 and 200000000 each fit an int, but their sum of 2200000000
        // exceeds 2147483647 and is refused.
        if (s + 1 < states && (frameSum += m.nrOfFrames[k]) > std::numeric_limits<int>::max()) {
            why = QStringLiteral("the movie has more frames than can be counted");
            return false;
        }
        if (!readBoundedName(in, MeshVertexMovie::kMaxStateName, m.stateName[k])) {
            why = in.ok() ? QStringLiteral("the name of state %1 is longer than %2 characters")
                                .arg(s + 1)
                                .arg(MeshVertexMovie::kMaxStateName)
                          : QStringLiteral("the file ends inside the name of state %1").arg(s + 1);
            return false;
        }
    }
    return true;
}

}  // namespace

VmvRead readVmvFile(const QString& path, MeshVertexMovie& out, QString& why)
{
    QFile file(path);
    // Unbuffered: the vertex blocks go straight from the file into the reader's buffer.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        why = file.errorString();
        return VmvRead::Failed;
    }
    BinaryReader in(&file);
    // Filled in place of the caller's movie, so a failure halfway through leaves that one
    // unchanged.
    MeshVertexMovie fresh;
    try {
        // Needed because an empty reason means an unknown version: text left over from the caller
        // would turn that result into Failed.
        why.clear();
        if (!readVmvStream(in, file.size(), fresh, why))
            return why.isEmpty() ? VmvRead::UnknownVersion : VmvRead::Failed;
    } catch (const std::bad_alloc&) {
        // Counts that match a large file can still ask for more memory than there is; this turns
        // the exception into an ordinary failure.
        why = QStringLiteral("not enough memory for the movie");
        return VmvRead::Failed;
    }
    out = std::move(fresh);
    return VmvRead::Ok;
}

bool writeVmvFile(const QString& path, const MeshVertexMovie& m, QString& why)
{
    return saveFileSafely(
        path,
        [&m](QIODevice& device, QString& w) {
            BinaryWriter out(&device);
            out.write(qint16(1));
            out.write(qint32(m.nrOfStates));
            out.write(qint32(m.nrOfVertices));
            out.write(qint16(m.includePosition ? 1 : 0));
            out.write(qint16(m.includeColor ? 1 : 0));
            out.writeZString(m.firstMeshName);
            // A negative count converted straight to size_t would become a huge block size; it is
            // taken as zero here.
            const size_t n = size_t(std::max(0, m.nrOfVertices));
            std::vector<char> block;
            // Ends at the first failed write, and the lambda's false result then tells
            // saveFileSafely that the content is incomplete.
            for (int s = 0; s < m.nrOfStates && out.ok(); ++s) {
                const size_t k = size_t(s);
                block.resize(n * (m.includeColor ? 28 : 24));
                const float* in[6] = {m.vertexX[k].data(), m.vertexY[k].data(), m.vertexZ[k].data(),
                                      m.normalX[k].data(), m.normalY[k].data(), m.normalZ[k].data()};
                const int* codes = m.includeColor ? m.vertexColor[k].data() : nullptr;
                char* p = block.data();
                for (size_t v = 0; v < n; ++v) {
                    const float record[6] = {in[0][v], in[1][v], in[2][v], in[3][v], in[4][v], in[5][v]};
                    std::memcpy(p, record, sizeof(record));
                    p += sizeof(record);
                    if (codes) {
                        std::memcpy(p, &codes[v], 4);
                        p += 4;
                    }
                }
                out.writeRaw(block.data(), qint64(block.size()));
                if (m.includePosition) {
                    for (float t : m.stateTranslation[k])
                        out.write(t);
                    for (float r : m.stateRotation[k])
                        out.write(r);
                    // The casts fix these fields at 4 bytes, which the reader's size calculation
                    // counts on.
                    out.write(qint32(m.statePerspective[k]));
                }
                out.write(qint32(m.nrOfFrames[k]));
                out.writeZString(m.stateName[k]);
            }
            if (!out.ok())
                w = device.errorString();
            return out.ok();
        },
        why);
}

bool loadVertexMovie(SceneMovies& movies, const QString& fileName)
{
    MeshVertexMovie fresh;
    QString why;
    switch (readVmvFile(fileName, fresh, why)) {
    case VmvRead::UnknownVersion:
        showInfoMessageBox(QStringLiteral("INFO - Can not read vertex movie, unknown file version."));
        return false;
    case VmvRead::Failed:
        showWarningMessageBox(QStringLiteral("Can not read the vertex movie \"%1\": %2").arg(fileName, why));
        return false;
    case VmvRead::Ok:
        break;
    }
    // The previous movie is given up here, so a pointer to it obtained before the call must be
    // looked up again.
    movies.vertexMovie = std::make_unique<MeshVertexMovie>(std::move(fresh));
    return true;
}

bool saveVertexMovie(const MeshVertexMovie& movie, const QString& fileName)
{
    QString why;
    if (writeVmvFile(fileName, movie, why))
        return true;
    showWarningMessageBox(QStringLiteral("Can not open specified Vertex Movie (VMV) file for writing !"));
    return false;
}
