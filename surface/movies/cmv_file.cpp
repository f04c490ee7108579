/*
 * Reads and writes scene movies as CMV files, and wraps both in versions that report failures to
 * the user. Loading runs from loadSceneMovie through readCmvFile to readCmvStream, which checks
 * the header and then lets one CmvReader take the states in file order. The reason string is
 * passed by reference all the way down, and a false result with an empty reason means an unknown
 * version, so a new failure path must set one. Saving writes the same fields in the same order
 * without a shared description of the layout, so reader and writer have to be changed together.
 */
#include "surface/movies/cmv_file.h"

#include "foundation/binary_stream.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "surface/movies/vmv_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <new>

// The last step returns a path without testing that it exists, so callers get a candidate, not a
// found file. On Unix, C:\pics\a.png with the folder /m is not absolute and is no file under /m,
// so the result is /m/a.png.
QString resolveMovieBitmap(const QString& storedName, const QString& movieFolder)
{
    const QFileInfo stored(storedName);
    if (stored.isAbsolute() && stored.isFile())
        return storedName;
    // A relative name keeps its subfolders in this attempt (sub/a.png below the movie folder); the
    // fallback further down drops them.
    if (!stored.isAbsolute()) {
        const QString inFolder = QDir(movieFolder).filePath(storedName);
        if (QFileInfo(inFolder).isFile())
            return inFolder;
    }
    QString name = storedName;
    // The slashes are turned before the cut, so that a name stored with backslashes is split like
    // one with forward slashes.
    convertWinDirSlashes2UnixSlashes(name);
    return QDir(movieFolder).filePath(getFileNameFromFullFileName(name));
}

namespace {

// Holds what one read shares: the stream, its size, the movie's folder and the caller's reason
// string. Stream and string are references and must outlive the reader. The name and read methods
// set a reason before they return false, so callers just pass the false on; numbers sets none and
// leaves that to its caller.
class CmvReader
{
public:
    CmvReader(BinaryReader& in, qint64 size, QString folder, QString& why)
        : m_in(in), m_size(size), m_folder(std::move(folder)), m_why(why)
    {
    }

    // Returns false in every case, so a failing check can set the reason and leave in one
    // statement.
    bool fail(const QString& why)
    {
        m_why = why;
        return false;
    }
    // Bytes not yet consumed, measured against the size given at construction. The count checks
    // use it before they let memory be allocated.
    qint64 left() const { return m_size - m_in.pos(); }
    bool name(QString& out, const QString& what)
    {
        if (readBoundedName(m_in, kMaxCmvName, out))
            return true;
        // Two failures arrive here as the same false: a stream that is still ok means the bound
        // was exceeded, otherwise the bytes ran out.
        return fail(m_in.ok() ? QStringLiteral("%1 is longer than %2 characters").arg(what).arg(kMaxCmvName)
                              : QStringLiteral("the file ends inside %1").arg(what));
    }
    // The caller must have checked n against left() first, because the vector is resized to n
    // before any byte is read.
    template <typename T>
    bool numbers(std::vector<T>& v, qint64 n)
    {
        v.resize(size_t(n));
        return m_in.readArray(v.data(), n);
    }

    bool readState(MovieData3D& m, int s);
    bool readBitmaps(SceneMovieState& st, int count, int s);

private:
    BinaryReader& m_in;
    qint64 m_size;
    QString m_folder;
    QString& m_why;
};

bool CmvReader::readBitmaps(SceneMovieState& st, int count, int s)
{
    // Compares the least size of all promised records with what is left, in 64 bits: with 100
    // bytes left, 5 bitmaps (90) pass and 6 (108) are refused before any name is read.
    if (qint64(count) * 18 > left())
        return fail(QStringLiteral("state %1 promises %2 bitmaps the file can not hold").arg(s + 1).arg(count));
    for (int i = 0; i < count; ++i) {
        QString stored;
        if (!name(stored, QStringLiteral("a bitmap name of state %1").arg(s + 1)))
            return false;
        // A scratch movie of one state, used to load the picture through setScreenBitmapForState,
        // the same call the studio attaches bitmaps with. The state being read gets the bitmap
        // only once its placement is read too.
        MovieData3D one;
        one.allocateMemoryForOneNewState(false, false, false, false);
        one.setScreenBitmapForState(0, 0, resolveMovieBitmap(stored, m_folder));
        // The scratch state may have been left without a bitmap; a default one then takes the
        // placement values.
        ScreenBitmap b = one.states[0].bitmaps.empty() ? ScreenBitmap{} : std::move(one.states[0].bitmaps[0]);
        if (b.image.isNull())
            b.fileName = stored;   // kept so that the movie saves it again; nothing is shown
        // Read for a missing picture as well, since the next record begins behind these fields.
        m_in.read(b.displaySize);
        m_in.read(b.distance);
        m_in.read(b.upDownShift);
        m_in.read(b.leftRightShift);
        m_in.read(b.use2D);
        st.bitmaps.push_back(std::move(b));
    }
    // The placement of the last record has no test of its own in the loop, so a file that ends
    // there is caught here.
    return m_in.ok() || fail(QStringLiteral("the file ends inside the bitmaps of state %1").arg(s + 1));
}

// Fills a local state and appends it only after its last field, so m.states.back() is the
// preceding state during the whole read, and a failed read adds nothing.
bool CmvReader::readState(MovieData3D& m, int s)
{
    quint8 coords = 0, colors = 0, viewpoint = 0, slices = 0;
    quint16 bitmaps = 0;
    m_in.read(coords);
    m_in.read(colors);
    m_in.read(viewpoint);
    m_in.read(slices);
    m_in.read(bitmaps);
    if (!m_in.ok())
        return fail(QStringLiteral("the file ends inside state %1").arg(s + 1));
    const qint64 n = m.nrOfVertices;
    // Coordinates take six 4-byte floats a vertex and colours one 4-byte int, so 1,000 vertices
    // with both need 28,000 bytes. Testing this before the resizes below means memory is asked for
    // only when the bytes are there; the 64-bit n keeps the products from overflowing.
    if ((coords ? 24 * n : 0) + (colors ? 4 * n : 0) > left())
        return fail(QStringLiteral("state %1 promises %2 vertices the file can not hold").arg(s + 1).arg(n));
    SceneMovieState st;
    st.hasVertexCoords = coords != 0;
    st.hasVertexColors = colors != 0;
    st.hasViewpoint = viewpoint != 0;
    st.hasSlicePlanes = slices != 0;
    if (coords) {
        std::vector<float> block;
        if (!numbers(block, 6 * n))
            return fail(QStringLiteral("the file ends inside the vertices of state %1").arg(s + 1));
        for (auto* a : {&st.x, &st.y, &st.z, &st.nx, &st.ny, &st.nz})
            a->resize(size_t(n));
        // The file interleaves the values of a vertex while the state keeps six separate arrays:
        // vertex 2 starts at float 12 of the block, its x, followed by y, z and the normal.
        for (size_t i = 0; i < size_t(n); ++i) {
            const float* p = block.data() + 6 * i;
            st.x[i] = p[0];
            st.y[i] = p[1];
            st.z[i] = p[2];
            st.nx[i] = p[3];
            st.ny[i] = p[4];
            st.nz[i] = p[5];
        }
    }
    if (colors && !numbers(st.colorCodes, n))
        return fail(QStringLiteral("the file ends inside the colours of state %1").arg(s + 1));
    // The reads of the viewpoint and the slice planes are not tested one by one; a file that ends
    // in them is reported at the latest by the test behind the frame number.
    if (viewpoint) {
        for (float& v : st.translation)
            m_in.read(v);
        for (float& v : st.rotation)
            m_in.read(v);
        m_in.read(st.perspective);
    }
    if (slices) {
        for (int& v : st.sliceLevel)
            m_in.read(v);
        for (std::uint8_t& v : st.sliceSide)
            m_in.read(v);
    }
    if (!readBitmaps(st, bitmaps, s))
        return false;
    m_in.read(st.frameNumber);
    if (!m_in.ok())
        return fail(QStringLiteral("the file ends inside state %1").arg(s + 1));
    // The same range that the studio's timeline table enforces, so a loaded movie can be edited
    // under the same rule.
    if (st.frameNumber > kMaxMovieFrameNumber || st.frameNumber < -kMaxMovieFrameNumber)
        return fail(QStringLiteral("state %1 has the frame number %2").arg(s + 1).arg(st.frameNumber));
    // Equal numbers are refused too: after frame 10 the next state needs 11 or more. The test of s
    // comes first because back() on an empty vector is undefined.
    if (s > 0 && st.frameNumber <= m.states.back().frameNumber)
        return fail(QStringLiteral("state %1 has frame number %2, not above the state before it")
                        .arg(s + 1)
                        .arg(st.frameNumber));
    if (!name(st.meshName, QStringLiteral("the mesh name of state %1").arg(s + 1)))
        return false;
    m.states.push_back(std::move(st));
    return true;
}

// Returns false with the reason untouched for version 2 and above; version 1 and lower values are
// read alike. The movie is filled as the read goes on, the render size only after the last state,
// so after a failure the movie may hold some of the states.
bool readCmvStream(BinaryReader& in, qint64 fileSize, const QString& folder, MovieData3D& m, CmvRenderSize& size,
                   QString& why)
{
    qint16 version = 0;
    qint32 states = 0, vertices = 0, width = 0, height = 0;
    quint8 useSize = 0;
    in.read(version);
    if (!in.ok()) {
        why = QStringLiteral("the file is shorter than its header");
        return false;
    }
    if (version >= 2)
        return false;
    in.read(states);
    in.read(vertices);
    in.read(useSize);
    in.read(width);
    in.read(height);
    if (!in.ok()) {
        why = QStringLiteral("the file is shorter than its header");
        return false;
    }
    // Each state needs at least its flags, bitmap count, frame number and a zero byte.
    if (states < 0 || vertices < 0 || states > (fileSize - in.pos()) / 11) {
        why = QStringLiteral("the header promises %1 states of %2 vertices; the file holds %3 bytes")
                  .arg(states)
                  .arg(vertices)
                  .arg(fileSize);
        return false;
    }
    CmvReader reader(in, fileSize, folder, why);
    // Must be set before the first state, because readState sizes its blocks by it.
    m.nrOfVertices = vertices;
    if (!reader.name(m.meshFileName, QStringLiteral("the mesh file name")))
        return false;
    for (int s = 0; s < states; ++s)
        if (!reader.readState(m, s))
            return false;
    size.use = useSize != 0;
    size.width = width;
    size.height = height;
    return true;
}

}  // namespace

// Works on a local movie and a local size and hands both over at the end, so out and size keep
// their contents whatever goes wrong.
CmvRead readCmvFile(const QString& path, MovieData3D& out, CmvRenderSize& size, QString& why)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
        return CmvRead::Failed;
    }
    BinaryReader in(&file);
    MovieData3D fresh;
    CmvRenderSize freshSize = size;
    try {
        // Cleared first, because text left over from the caller would turn an unknown version into
        // a failure.
        why.clear();
        if (!readCmvStream(in, file.size(), QFileInfo(path).absolutePath(), fresh, freshSize, why))
            return why.isEmpty() ? CmvRead::UnknownVersion : CmvRead::Failed;
    } catch (const std::bad_alloc&) {
        // Memory can run out although the counts fit the file: while a state is taken apart, its
        // coordinates exist twice, in the block and in the six arrays.
        why = QStringLiteral("not enough memory for the movie");
        return CmvRead::Failed;
    }
    out = std::move(fresh);
    size = freshSize;
    return CmvRead::Ok;
}

// The lambda fills the device it is given, and its result tells saveFileSafely whether the content
// is complete.
bool writeCmvFile(const QString& path, const MovieData3D& m, const CmvRenderSize& size, QString& why)
{
    return saveFileSafely(
        path,
        [&](QIODevice& device, QString& w) {
            BinaryWriter out(&device);
            // A changed layout needs a number from 2 up, which this reader turns away as unknown.
            out.write(qint16(1));
            out.write(qint32(m.nrOfStates()));
            out.write(qint32(m.nrOfVertices));
            out.write(quint8(size.use ? 1 : 0));
            out.write(qint32(size.width));
            out.write(qint32(size.height));
            out.writeZString(m.meshFileName);
            // Kept at 0 or above, because a negative count turned into size_t would become a huge
            // one.
            const size_t n = size_t(std::max(0, m.nrOfVertices));
            std::vector<float> block;
            for (const SceneMovieState& st : m.states) {
                out.write(quint8(st.hasVertexCoords));
                out.write(quint8(st.hasVertexColors));
                out.write(quint8(st.hasViewpoint));
                out.write(quint8(st.hasSlicePlanes));
                out.write(quint16(st.bitmaps.size()));
                if (st.hasVertexCoords) {
                    // The reader expects six floats for each of the n vertices whatever the state
                    // holds, so vertices it lacks go out as zeros and surplus ones are left out.
                    // Assigning also wipes the values of the state before.
                    block.assign(6 * n, 0.0f);
                    for (size_t i = 0; i < n && i < st.x.size(); ++i) {
                        float* p = block.data() + 6 * i;
                        p[0] = st.x[i];
                        p[1] = st.y[i];
                        p[2] = st.z[i];
                        p[3] = st.nx[i];
                        p[4] = st.ny[i];
                        p[5] = st.nz[i];
                    }
                    out.writeArray(block.data(), qint64(block.size()));
                }
                if (st.hasVertexColors) {
                    // Brought to exactly n codes for the same reason: with n = 5 and three codes
                    // held, two zeros follow.
                    std::vector<int> codes(n, 0);
                    std::copy_n(st.colorCodes.begin(), std::min(n, st.colorCodes.size()), codes.begin());
                    out.writeArray(codes.data(), qint64(n));
                }
                if (st.hasViewpoint) {
                    for (float v : st.translation)
                        out.write(v);
                    for (float v : st.rotation)
                        out.write(v);
                    out.write(qint32(st.perspective));
                }
                if (st.hasSlicePlanes) {
                    for (int v : st.sliceLevel)
                        out.write(qint32(v));
                    for (std::uint8_t v : st.sliceSide)
                        out.write(v);
                }
                for (const ScreenBitmap& b : st.bitmaps) {
                    out.writeZString(b.fileName);
                    out.write(b.displaySize);
                    out.write(b.distance);
                    out.write(b.upDownShift);
                    out.write(b.leftRightShift);
                    out.write(b.use2D);
                }
                out.write(qint32(st.frameNumber));
                out.writeZString(st.meshName);
            }
            // The one test for all writes above; it counts on ok() staying false once a write has
            // failed.
            if (!out.ok())
                w = device.errorString();
            return out.ok();
        },
        why);
}

// The assignment at the end destroys the previous scene movie, so a pointer to it must not be kept
// across this call. The screen bitmap and its quad in movies are not touched.
bool loadSceneMovie(SceneMovies& movies, const QString& fileName, CmvRenderSize& size)
{
    MovieData3D fresh;
    QString why;
    switch (readCmvFile(fileName, fresh, size, why)) {
    case CmvRead::UnknownVersion:
        showInfoMessageBox(QStringLiteral("INFO - Can not read Cerebrix movie, unknown file version."));
        return false;
    case CmvRead::Failed:
        showWarningMessageBox(
            QStringLiteral("WARNING - Can not open specified movie file \"%1\" for loading !").arg(fileName) +
            QStringLiteral("\n\n") + why);
        return false;
    case CmvRead::Ok:
        break;
    }
    movies.sceneMovie = std::make_unique<MovieData3D>(std::move(fresh));
    return true;
}

bool saveSceneMovie(const MovieData3D& movie, const QString& fileName, const CmvRenderSize& size)
{
    QString why;
    if (writeCmvFile(fileName, movie, size, why))
        return true;
    showWarningMessageBox(QStringLiteral("ERROR - Can not open specified Movie (CMV) file for writing !"));
    return false;
}
