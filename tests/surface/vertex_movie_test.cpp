// Vertex movies: VMV files from an independent writer (data/movie_fixtures.py),
// round trips and exact sizes, frame arithmetic, colour blending, removing
// states, and the reader's refusals of cut and hostile files.
#include "foundation/recording_feedback.h"
#include "surface/mesh/color_codes.h"
#include "surface/movies/movie_frames.h"
#include "surface/movies/vertex_movie.h"
#include "surface/movies/vmv_file.h"
#include "surface/scene/surface_scene.h"
#include "tests/surface/mesh_test_support.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the Python fixture script and returns the integer it prints on standard output, which
// callers use as the file size. A failed run is only recorded, so the caller goes on; output that
// is not a number yields 0.
qint64 runVmvWriter(const QString& path, int states, int vertices, bool position, bool color)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {testDataPath(QStringLiteral("movie_fixtures.py")), QStringLiteral("vmv"), path,
             QString::number(states), QString::number(vertices), QString::number(int(position)),
             QString::number(int(color))});
    // The timeout is tested first, so the exit code is looked at only once the process has
    // finished within 60 seconds. The script's own error text goes into the failure message.
    EXPECT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().trimmed().toLongLong();
}

// A triangle fan of n vertices whose coordinates depend on `shift`.
SurfaceMesh fan(int n, float shift)
{
    // Every coordinate depends on the vertex index, and x and z on the shift as well, so mixed-up
    // vertices, axes or states show up. With shift 10, vertex 2 is (12, 2, 18).
    std::vector<std::array<float, 3>> v;
    std::vector<std::array<int, 3>> t;
    for (int i = 0; i < n; ++i)
        v.push_back({float(i) + shift, float(i * i) * 0.5f, shift * 2.0f - float(i)});
    // All triangles share vertex 0, which gives n - 2 of them: five vertices make three triangles.
    for (int i = 1; i + 1 < n; ++i)
        t.push_back({0, i, i + 1});
    SurfaceMesh m = meshFrom(v, t);
    // The shift is part of the name, so each state copied from a fan carries a name of its own.
    m.fileName = QStringLiteral("/meshes/fan%1.srf").arg(shift);
    return m;
}

// A movie of the given frame counts, taken from fans shifted by 0, 10, 20, ...
MeshVertexMovie movieOf(const std::vector<int>& frames, bool position, bool color, int n = 5)
{
    // Builds the movie through the same two calls a user of the class makes,
    // reAllocateVertexMovieMemory and then copyStateFromMesh, once per entry in `frames`. The
    // vertex count and both option flags are set before the first state is added.
    MeshVertexMovie movie;
    movie.nrOfVertices = n;
    movie.includePosition = position;
    movie.includeColor = color;
    ViewingParams view;
    for (size_t s = 0; s < frames.size(); ++s) {
        SurfaceMesh m = fan(n, 10.0f * float(s));
        // State 1 gets (50, 100, 150) on all vertices. The channels stay within 0 to 255 for up to
        // five states; a sixth would make blue negative.
        m.colorCodes.assign(size_t(n), colorcode::packed(int(s) * 50, 100, 200 - int(s) * 50));
        view.translationX = double(s);
        view.rotationY = 30.0 * double(s);
        // Room for one more state has to exist before the copy fills it, and the frame count set
        // below then belongs to that newest state.
        movie.reAllocateVertexMovieMemory(1);
        movie.copyStateFromMesh(view, m);
        movie.nrOfFrames.back() = frames[s];
    }
    return movie;
}

// Compares floats exactly, so a round trip has to give back identical values and not merely close
// ones. A field added to the movie must be added here too, or the round trip and refusal tests
// will not notice when it changes.
bool sameMovie(const MeshVertexMovie& a, const MeshVertexMovie& b)
{
    return a.nrOfVertices == b.nrOfVertices && a.nrOfStates == b.nrOfStates &&
           a.includePosition == b.includePosition && a.includeColor == b.includeColor &&
           a.firstMeshName == b.firstMeshName && a.vertexX == b.vertexX && a.vertexY == b.vertexY &&
           a.vertexZ == b.vertexZ && a.normalX == b.normalX && a.normalY == b.normalY && a.normalZ == b.normalZ &&
           a.vertexColor == b.vertexColor && a.stateTranslation == b.stateTranslation &&
           a.stateRotation == b.stateRotation && a.statePerspective == b.statePerspective &&
           a.nrOfFrames == b.nrOfFrames && a.stateName == b.stateName;
}

}  // namespace

TEST(VmvFile, ReadsTheIndependentWriterWithAndWithoutOptions)
{
    QTemporaryDir dir;
    for (const bool options : {true, false}) {
        const QString path = dir.filePath(QStringLiteral("m%1.vmv").arg(int(options)));
        const qint64 size = runVmvWriter(path, 3, 4, options, options);
        if (!options) {
            // 24 bytes per vertex, the frame count and the name per state.
            const qint64 header = 14 + qstrlen("/data/first.srf") + 1;
            // The header is 14 fixed bytes plus 15 characters and a terminating zero, 30 in all.
            // Each state takes 96 + 4 + 11 = 111 bytes, so three states make a file of 363 bytes.
            EXPECT_EQ(size, header + 3 * (24 * 4 + 4 + qint64(qstrlen("state0.srf")) + 1));
        }
        MeshVertexMovie movie;
        QString why;
        // A fatal check, because the lines below index into vectors that a failed read would not
        // have filled.
        ASSERT_EQ(readVmvFile(path, movie, why), VmvRead::Ok) << why.toStdString();
        EXPECT_EQ(movie.nrOfStates, 3);
        EXPECT_EQ(movie.nrOfVertices, 4);
        EXPECT_EQ(movie.includePosition, options);
        EXPECT_EQ(movie.includeColor, options);
        EXPECT_EQ(movie.firstMeshName, QStringLiteral("/data/first.srf"));
        EXPECT_EQ(movie.nrOfFrames, (std::vector<int>{30, 20, 5}));
        EXPECT_EQ(movie.stateName[2], QStringLiteral("state2.srf"));
        // The samples come from different states and vertices, so swapped indices or a shifted
        // read offset give other numbers.
        EXPECT_FLOAT_EQ(movie.vertexX[2][3], 203.0f);
        EXPECT_FLOAT_EQ(movie.vertexY[1][2], 102.25f);
        EXPECT_FLOAT_EQ(movie.vertexZ[1][0], -100.0f);
        EXPECT_FLOAT_EQ(movie.normalZ[2][1], 0.25f);
        if (options) {
            // The sum adds 2 * 65536 for state 2 and 3 for vertex 3, so a colour taken from
            // another state or vertex would not match.
            EXPECT_EQ(movie.vertexColor[2][3], 1056964608 + 2 * 65536 + 3);
            EXPECT_EQ(movie.stateTranslation[2], (std::array<float, 3>{2, 3, 4}));
            EXPECT_EQ(movie.stateRotation[1], (std::array<float, 3>{10, 20, 30}));
            EXPECT_EQ(movie.statePerspective, (std::vector<int>{0, 1, 0}));
        } else {
            // Options that are not in the file leave their vectors empty, not filled with zeros,
            // so code using them has to look at the flags first.
            EXPECT_TRUE(movie.vertexColor.empty());
            EXPECT_TRUE(movie.stateTranslation.empty());
        }
    }
}

TEST(VmvFile, RoundTripKeepsEveryFieldAndTheExactSize)
{
    QTemporaryDir dir;
    for (const bool options : {true, false}) {
        const MeshVertexMovie movie = movieOf({30, 20, 5}, options, options);
        const QString path = dir.filePath(QStringLiteral("r%1.vmv").arg(int(options)));
        QString why;
        ASSERT_TRUE(writeVmvFile(path, movie, why)) << why.toStdString();
        MeshVertexMovie back;
        ASSERT_EQ(readVmvFile(path, back, why), VmvRead::Ok) << why.toStdString();
        EXPECT_TRUE(sameMovie(movie, back));
        // Colour adds one 4-byte code to the 24 bytes of position and normal. The viewpoint adds
        // 28 bytes per state: three floats of translation, three of rotation and a 4-byte
        // perspective flag.
        const qint64 perVertex = options ? 28 : 24;
        qint64 expected = 14 + movie.firstMeshName.size() + 1;
        // Names are counted in characters plus one terminating zero, which equals their bytes in
        // the file because the fan names are plain ASCII.
        for (const QString& name : movie.stateName)
            expected += perVertex * 5 + (options ? 28 : 0) + 4 + name.size() + 1;
        EXPECT_EQ(QFile(path).size(), expected);
    }
}

TEST(VmvFile, VersionTwoIsRefusedAndVersionZeroRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("v.vmv"));
    runVmvWriter(path, 2, 3, false, false);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    for (const auto& [version, expected] : {std::pair{2, VmvRead::UnknownVersion}, std::pair{0, VmvRead::Ok}}) {
        // Only the low byte of the version changes; the rest of the file stays valid, so the
        // result depends on the version alone.
        bytes[0] = char(version);
        // Reading or writing the whole file leaves the position at its end. Without the seek the
        // patched bytes would be appended and the old version would still stand at the start.
        file.seek(0);
        file.write(bytes);
        // The reader opens the path by itself and would not see bytes still held in this object's
        // buffer.
        file.flush();
        // Starts with one state while the file holds two, so the state count tells whether the
        // movie was replaced or kept.
        MeshVertexMovie movie = movieOf({9}, false, false);
        QString why;
        EXPECT_EQ(readVmvFile(path, movie, why), expected) << version;
        EXPECT_EQ(movie.nrOfStates, expected == VmvRead::Ok ? 2 : 1) << "a refused file keeps the movie";
    }
}

TEST(VmvFile, AMovieWithoutStatesReadsWhateverItsVertexCount)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.vmv"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // They are a 2-byte version, two 4-byte counts, two 2-byte flags and a zero-terminated name:
    // 14 + 5 = 19 bytes.
    out.write(QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00\x00\x40\x00\x00\x01\x00name\x00", 19));
    out.close();
    MeshVertexMovie movie;
    QString why;
    ASSERT_EQ(readVmvFile(path, movie, why), VmvRead::Ok) << why.toStdString();
    EXPECT_EQ(movie.nrOfStates, 0);
    // The same vertex count is refused in the next test, where the file also claims three states.
    // With no states there is no vertex data to hold, so the number is simply reported.
    EXPECT_EQ(movie.nrOfVertices, 0x40000000);
    EXPECT_FALSE(movie.includePosition);
    EXPECT_TRUE(movie.includeColor);
}

TEST(VmvFile, CutAndHostileFilesAreRefusedAndTheMovieKept)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.vmv"));
    runVmvWriter(good, 3, 4, true, true);
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();

    // Overwrites bytes in place on a copy, so the file length and everything after the patch keep
    // their positions.
    auto patched = [&](int offset, const QByteArray& with) {
        QByteArray b = bytes;
        b.replace(offset, with.size(), with);
        return b;
    };
    auto int32 = [](qint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    // The offset of the frame count in state 0 is the 14-byte header, 16 bytes of mesh name, four
    // vertices of 28 bytes and 28 bytes of viewpoint, which is 170. The cuts go in steps of seven
    // from the empty file and stop short of the full length, so each case lacks some data.
    std::vector<std::pair<const char*, QByteArray>> cases = {
        {"huge state count", patched(2, int32(0x7fffffff))},
        {"huge vertex count", patched(6, int32(0x40000000))},
        {"negative count", patched(2, int32(-3))},
        {"zero frames in a transition", patched(14 + 16 + 4 * 28 + 28, int32(0))},
        {"name without end", bytes.left(16) + QByteArray(2000, 'a')},
    };
    // Every cut of the file.
    for (int cut = 0; cut < bytes.size(); cut += 7)
        cases.push_back({"cut", bytes.left(cut)});

    // Differs from the file in state count and in the position flag, so even a partly applied read
    // would be seen.
    const MeshVertexMovie before = movieOf({4, 4}, false, true);
    for (const auto& [what, content] : cases) {
        const QString path = dir.filePath(QStringLiteral("bad.vmv"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
        out.close();
        // Each case starts from a fresh copy, so a movie changed by one case cannot affect the
        // next.
        MeshVertexMovie movie = before;
        QString why;
        EXPECT_EQ(readVmvFile(path, movie, why), VmvRead::Failed) << what << " " << content.size();
        EXPECT_FALSE(why.isEmpty()) << what;
        EXPECT_TRUE(sameMovie(movie, before)) << what;
    }
}

TEST(VertexMovie, FrameArithmetic)
{
    const MeshVertexMovie movie = movieOf({30, 20, 5}, false, false);
    // The last state has no transition after it, so its 5 frames are left out: 30 + 20. The sums
    // up to a state below do include that state's own count, and an index past the end gives the
    // full 55.
    EXPECT_EQ(movie.getOverallNumberOfFrames(), 50);
    EXPECT_EQ(movie.getNumberOfFramesUpToState(0), 30);
    EXPECT_EQ(movie.getNumberOfFramesUpToState(-1), 0);
    EXPECT_EQ(movie.getNumberOfFramesUpToState(2), 55);
    EXPECT_EQ(movie.getNumberOfFramesUpToState(7), 55);
    // Frame numbers in snapshot names start at 1: 30 frames of state 0, plus frame 3 of state 1,
    // plus 1 gives 34.
    EXPECT_EQ(movieSnapshotName(QStringLiteral("VertexMovie"), movie.frameNumber(1, 3)),
              QStringLiteral("VertexMovie-34"));

    // A single state has no transition, so there is nothing to count and no index, inside or
    // outside the range, yields a frame.
    const MeshVertexMovie one = movieOf({30}, false, false);
    EXPECT_EQ(one.getOverallNumberOfFrames(), 0);
    for (int s = -1; s < 2; ++s)
        EXPECT_FALSE(one.frameOf(s, 0)) << s;
}

TEST(VertexMovie, BlendedColourCodes)
{
    SurfaceMesh mesh;
    mesh.convexColor = {0.2f, 0.4f, 0.6f, 1.0f};
    mesh.concaveColor = {0.1f, 0.1f, 0.1f, 1.0f};
    const PaintColorTables paint;
    const int red = colorcode::packed(255, 0, 0);
    // Code 0 resolves to the mesh's convex colour, here (51, 102, 153). Half way to red that gives
    // 153, 51 and 76.5, cut down to 76. A code that has no colour makes the result -1 whatever the
    // weight, and a weight of 0 gives the first colour alone.
    struct Case {
        int c1, c2;
        float t;
        int expected;
    } cases[] = {
        {red, 0, 0.5f, colorcode::packed(153, 51, 76)},
        {red, -1000, 0.5f, -1},
        {-1, red, 0.0f, -1},
        {red, red, 0.3f, red},   // a packed colour stays packed
        {0, 0, 0.0f, colorcode::packed(51, 102, 153)},   // curvature codes come out packed
        {colorcode::paint(0), red, 0.0f, colorcode::packed(int(0.54f * 255), int(0.66f * 255), 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blendColorCode(c.c1, c.c2, c.t, mesh, paint), c.expected) << c.c1 << " " << c.c2;
    int out[2];
    const int a[2] = {red, 5}, b[2] = {0, colorcode::packed(10, 20, 30)};
    // The array version must agree with the single-code one element by element; the second element
    // is checked directly against it.
    blendColorCodes(a, b, 0.5f, mesh, paint, out, 2);
    EXPECT_EQ(out[0], colorcode::packed(153, 51, 76));
    EXPECT_EQ(out[1], blendColorCode(5, b[1], 0.5f, mesh, paint));
}

TEST(VertexMovie, FramesReproduceTheStatesAndRefuseAnotherMesh)
{
    RecordingFeedback feedback;
    const MeshVertexMovie movie = movieOf({4, 6, 1}, true, true);
    SurfaceScene scene;
    scene.placeBuiltMesh(fan(5, 0.0f), false);
    ASSERT_NE(scene.current(), nullptr);
    std::vector<QString> saved;
    MovieViewHooks hooks;
    hooks.saveSnapshot = [&saved](const QString& name) {
        saved.push_back(name);
        return true;
    };
    // Frame 0 of transition 1 is state 1 itself, so coordinates and colours match exactly. Its
    // name is 4 frames of state 0, plus 0, plus 1: number 5.
    ASSERT_TRUE(movie.setAnimationStateFrame(scene, hooks, 1, 0, true, QStringLiteral("VertexMovie")));
    EXPECT_EQ(scene.current()->vertexX, movie.vertexX[1]);
    EXPECT_EQ(scene.current()->colorCodes, movie.vertexColor[1]);
    EXPECT_DOUBLE_EQ(scene.view.rotationY, 30.0);
    // Frame 6 of a 6-frame transition has full weight on the next state, so state 2 appears, under
    // the number 4 + 6 + 1 = 11.
    ASSERT_TRUE(movie.setAnimationStateFrame(scene, hooks, 1, 6, true, QStringLiteral("VertexMovie")));
    EXPECT_EQ(scene.current()->vertexZ, movie.vertexZ[2]);
    EXPECT_DOUBLE_EQ(scene.view.translationX, 2.0);
    EXPECT_EQ(saved, (std::vector<QString>{QStringLiteral("VertexMovie-5"), QStringLiteral("VertexMovie-11")}));
    ASSERT_TRUE(movie.setAnimationStateFrame(scene, hooks, 0, 2, false, QString()));
    EXPECT_FLOAT_EQ(scene.current()->vertexX[1], 6.0f);   // half way from 1 to 11

    // A mesh of another size is refused with the message and left as it was.
    scene.placeBuiltMesh(fan(7, 3.0f), false);
    const std::vector<float> before = scene.current()->vertexX;
    EXPECT_FALSE(movie.setAnimationStateFrame(scene, hooks, 0, 1, true, QStringLiteral("VertexMovie")));
    EXPECT_EQ(scene.current()->vertexX, before);
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral(
        "INFO - Number of vertices in vertex movie does not match number of vertices in current mesh.")));
    // Neither the call with the flag off nor the refused one saved a snapshot.
    EXPECT_EQ(saved.size(), 2u);
}

TEST(VertexMovie, RemovingAStateKeepsTheFrameCountBeforeIt)
{
    // Removing state 1 joins states 0 and 2 by a transition that keeps the 30 frames of state 0.
    // Indices -1 and 3 are out of range: the movie stays as it was and the call still returns
    // true.
    struct Case {
        int index;
        std::vector<int> frames;
    } cases[] = {{0, {20, 5}}, {1, {30, 5}}, {2, {30, 20}}, {3, {30, 20, 5}}, {-1, {30, 20, 5}}};
    for (const Case& c : cases) {
        MeshVertexMovie movie = movieOf({30, 20, 5}, true, true);
        const std::vector<float> last = movie.vertexX[2];
        EXPECT_TRUE(movie.removeState(c.index));
        EXPECT_EQ(movie.nrOfFrames, c.frames) << c.index;
        EXPECT_EQ(movie.nrOfStates, int(c.frames.size()));
        EXPECT_EQ(movie.vertexColor.size(), c.frames.size());
        // When state 0 or 1 goes, the former last state moves down to index 1 and its coordinates
        // must move with its frame count.
        if (c.index >= 0 && c.index < 2)
            EXPECT_EQ(movie.vertexX[1], last);
    }
    MeshVertexMovie one = movieOf({30}, false, false);
    EXPECT_FALSE(one.removeState(0)) << "the only state: the caller frees the movie";
}

TEST(VertexMovie, LongMeshNamesBecomeLongFileName)
{
    MeshVertexMovie movie;
    movie.nrOfVertices = 3;
    SurfaceMesh m = fan(3, 0);
    // The length counts the file name without its folder: 255 letters plus ".srf" make 259, the
    // longest case kept here, and one letter more is replaced.
    for (const auto& [length, expected] : {std::pair{259, false}, std::pair{260, true}}) {
        m.fileName = QStringLiteral("/x/") + QString(length - 4, QLatin1Char('a')) + QStringLiteral(".srf");
        movie.reAllocateVertexMovieMemory(1);
        movie.copyStateFromMesh(ViewingParams{}, m);
        EXPECT_EQ(movie.stateName.back() == QStringLiteral("LongFileName"), expected) << length;
    }
    // The expected name has 255 letters while the mesh now has 256, so the first state's full path
    // is kept and later states do not overwrite it.
    EXPECT_EQ(movie.firstMeshName, m.fileName.left(3) + QString(255, QLatin1Char('a')) + QStringLiteral(".srf"));
}

TEST(VertexMovie, RunningTheWholeMovieShowsBothEndsOfEveryTransition)
{
    const MeshVertexMovie movie = movieOf({2, 3, 1}, true, false);
    SurfaceScene scene;
    scene.placeBuiltMesh(fan(5, 0.0f), false);
    // No state has this translation, so a viewpoint taken from the movie would show.
    scene.view.translationX = 99;
    std::vector<QString> saved;
    MovieViewHooks hooks;
    hooks.saveSnapshot = [&saved](const QString& name) {
        saved.push_back(name);
        return true;
    };
    ASSERT_TRUE(movie.runVertexMovie(scene, hooks, true, true));
    // Both ends of a transition are shown, so state 1 appears twice. The names count the frames
    // shown, up to 7, whereas frameNumber(1, 3) would give 2 + 3 + 1 = 6.
    ASSERT_EQ(saved.size(), 7u);   // 2 + 1 and 3 + 1 frames
    EXPECT_EQ(saved.front(), QStringLiteral("VertexMovie-1"));
    EXPECT_EQ(saved.back(), QStringLiteral("VertexMovie-7"));
    for (size_t v = 0; v < 5; ++v)
        EXPECT_NEAR(scene.current()->vertexX[v], movie.vertexX[2][v], 1e-4);
    EXPECT_DOUBLE_EQ(scene.view.translationX, 99.0) << "the viewpoint stays";
    // Backward turns each transition round but keeps their order: the last one run is still from
    // state 1 to 2, so the mesh ends at state 1 and not at state 0.
    ASSERT_TRUE(movie.runVertexMovie(scene, hooks, false, false));
    for (size_t v = 0; v < 5; ++v)
        EXPECT_NEAR(scene.current()->vertexX[v], movie.vertexX[1][v], 1e-4) << "backward ends each transition at its first state";
    EXPECT_TRUE(movie.setAnimationState(scene, 0));
    EXPECT_EQ(scene.current()->vertexX, movie.vertexX[0]);
}

TEST(VmvFile, TheOperationsReportOnceAndKeepTheMovie)
{
    RecordingFeedback feedback;
    QTemporaryDir dir;
    SceneMovies movies;
    movies.vertexMovie = std::make_unique<MeshVertexMovie>(movieOf({3, 3}, false, false));
    // Kept to compare identity: a failed load must leave the very same object in place, not an
    // equal copy.
    const MeshVertexMovie* before = movies.vertexMovie.get();
    EXPECT_FALSE(saveVertexMovie(*before, dir.filePath(QStringLiteral("no folder/m.vmv"))));
    EXPECT_EQ(feedback.lastMessageText(), QStringLiteral("Can not open specified Vertex Movie (VMV) file for writing !"));
    const QString path = dir.filePath(QStringLiteral("v2.vmv"));
    runVmvWriter(path, 2, 3, false, false);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Overwrites the first byte without truncating, so only the version changes. The close that
    // follows puts it on disk before the load.
    file.write("\x02", 1);
    file.close();
    EXPECT_FALSE(loadVertexMovie(movies, path));
    EXPECT_EQ(feedback.lastMessageText(), QStringLiteral("INFO - Can not read vertex movie, unknown file version."));
    EXPECT_FALSE(loadVertexMovie(movies, dir.filePath(QStringLiteral("missing.vmv"))));
    EXPECT_EQ(movies.vertexMovie.get(), before);
    // One message for each of the three failures: the save, the unknown version and the missing
    // file. It is counted before the successful calls below.
    EXPECT_EQ(feedback.messages.size(), 3u);
    ASSERT_TRUE(saveVertexMovie(*before, dir.filePath(QStringLiteral("ok.vmv"))));
    // After this load the result is read through `movies`, since the old pointer need not refer to
    // the current movie any longer.
    ASSERT_TRUE(loadVertexMovie(movies, dir.filePath(QStringLiteral("ok.vmv"))));
    EXPECT_EQ(movies.vertexMovie->nrOfFrames, (std::vector<int>{3, 3}));
}
