// Scene movies: CMV round trips with PNG bitmaps made by PIL, the screen
// bitmap buffer against numpy (data/movie_fixtures.py), renumbering on
// removal, blended slice levels, bitmaps found beside a moved movie, and
// the reader's refusals.
#include "foundation/recording_feedback.h"
#include "surface/mesh/color_codes.h"
#include "surface/movies/cmv_file.h"
#include "surface/movies/movie_frames.h"
#include "surface/movies/scene_movie.h"
#include "surface/scene/surface_scene.h"
#include "tests/surface/mesh_test_support.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns void because the ASSERT_ macros of gtest leave a function with a bare return. A failed
// run therefore ends this helper, while the calling test carries on to its own checks of the
// pictures.
void makePngs(const QString& folder)
{
    QProcess p;
    // The folder handed to the script is where the tests afterwards look for wide.png and
    // small.png, and for the .raw files holding the expected buffers.
    p.start(QStringLiteral("/usr/bin/python3"),
            {testDataPath(QStringLiteral("movie_fixtures.py")), QStringLiteral("pngs"), folder});
    // The limit is two minutes in milliseconds. waitForFinished also gives false when the process
    // could not start, so the exit code is looked at only after a run that ended in time.
    ASSERT_TRUE(p.waitForFinished(120000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
}

// Builds a zigzag band of n vertices: x counts up, y alternates between 0 and 3, and shift moves x
// and z but not y. Two strips of equal n and different shift thus share their triangles and differ
// in coordinates, which is what the blending tests need. Below three vertices there are no
// triangles.
SurfaceMesh strip(int n, float shift)
{
    std::vector<std::array<float, 3>> v;
    std::vector<std::array<int, 3>> t;
    for (int i = 0; i < n; ++i)
        v.push_back({float(i) + shift, float(i % 2) * 3.0f, shift});
    // Odd triangles swap their last two corners so that neighbours keep the same winding. For n =
    // 6 this gives (0,1,2), (1,3,2), (2,3,4) and (3,5,4).
    for (int i = 0; i + 2 < n; ++i)
        t.push_back(i % 2 ? std::array<int, 3>{i, i + 2, i + 1} : std::array<int, 3>{i, i + 1, i + 2});
    SurfaceMesh m = meshFrom(v, t);
    // The folder matters: the tests expect the full path in the file's header but the bare name
    // strip.srf in each state, and the byte offsets of the refusal test are computed from both
    // lengths.
    m.fileName = QStringLiteral("/meshes/strip.srf");
    return m;
}

// Three states 1, 11, 21 with every component; slice levels rise by 10.
MovieData3D threeStates(int n = 6)
{
    MovieData3D movie;
    movie.nrOfVertices = n;
    // Each value is a simple function of s, so a blend can be worked out by hand: half way from
    // state 0 to state 1 the sag slice is at 105, the first colour part at 50 and translationZ at
    // -305.
    for (int s = 0; s < 3; ++s) {
        SurfaceMesh m = strip(n, 10.0f * float(s));
        m.colorCodes.assign(size_t(n), colorcode::packed(s * 100, 50, 25));
        m.sagSliceShown = true;
        m.sagSlicePos = 100 + 10 * s;
        // Hidden in the middle state alone, so a test can tell whether a segment takes its slice
        // visibility from its first or its last state.
        m.traSliceShown = s != 1;
        m.traSlicePos = 50;
        m.traCutSide = 0;
        ViewingParams view;
        view.translationZ = -300 - 10 * s;
        view.rotationX = 90.0 * s;
        // The order is fixed: the new state has to exist before setInfoForNewState can fill it,
        // and back() names that same state when the frame number is set.
        movie.allocateMemoryForOneNewState(true, true, true, true);
        movie.setInfoForNewState(view, m);
        movie.states.back().frameNumber = 1 + 10 * s;
    }
    return movie;
}

// Compares exactly, without a float tolerance, so a round trip passes only if the values come back
// unchanged. It returns at the first difference and doesn't say which field it was; the callers
// add their own message.
bool sameStates(const MovieData3D& a, const MovieData3D& b)
{
    if (a.nrOfVertices != b.nrOfVertices || a.meshFileName != b.meshFileName || a.nrOfStates() != b.nrOfStates())
        return false;
    for (size_t s = 0; s < a.states.size(); ++s) {
        const SceneMovieState &p = a.states[s], &q = b.states[s];
        if (p.hasViewpoint != q.hasViewpoint || p.hasSlicePlanes != q.hasSlicePlanes ||
            p.hasVertexCoords != q.hasVertexCoords || p.hasVertexColors != q.hasVertexColors || p.x != q.x ||
            p.y != q.y || p.z != q.z || p.nx != q.nx || p.ny != q.ny || p.nz != q.nz ||
            p.colorCodes != q.colorCodes || p.translation != q.translation || p.rotation != q.rotation ||
            p.perspective != q.perspective || p.frameNumber != q.frameNumber || p.meshName != q.meshName ||
            p.bitmaps.size() != q.bitmaps.size())
            return false;
        // Levels and sides count only where the state has slice planes. Two states without them
        // are equal whatever these fields hold.
        if (p.hasSlicePlanes && (p.sliceLevel != q.sliceLevel || p.sliceSide != q.sliceSide))
            return false;
        for (size_t i = 0; i < p.bitmaps.size(); ++i) {
            const ScreenBitmap &u = p.bitmaps[i], &v = q.bitmaps[i];
            // Folders are left out because the reader may find a picture in another place than the
            // one written. Both images are brought to RGB32 first, since QImage's comparison
            // should see pixels and not a difference in storage format; alpha plays no part in it.
            if (QFileInfo(u.fileName).fileName() != QFileInfo(v.fileName).fileName() ||
                u.displaySize != v.displaySize || u.distance != v.distance || u.upDownShift != v.upDownShift ||
                u.leftRightShift != v.leftRightShift || u.use2D != v.use2D ||
                u.image.convertToFormat(QImage::Format_RGB32) != v.image.convertToFormat(QImage::Format_RGB32))
                return false;
        }
    }
    return true;
}

QByteArray rawOf(const QString& path)
{
    QFile f(path);
    // EXPECT and not ASSERT, because an ASSERT_ macro does not compile in a function that returns
    // a value. If the file cannot be opened the test is marked failed and the caller gets an empty
    // array.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

}  // namespace

TEST(CmvFile, RoundTripWithBitmapsFromPil)
{
    QTemporaryDir dir;
    makePngs(dir.path());
    MovieData3D movie = threeStates();
    movie.setScreenBitmapForState(0, 0, dir.filePath(QStringLiteral("wide.png")));
    movie.setScreenBitmapForState(0, 1, dir.filePath(QStringLiteral("small.png")));
    movie.setScreenBitmapForState(2, 0, dir.filePath(QStringLiteral("small.png")));
    movie.setScreenBitmapForState(1, 0, dir.filePath(QStringLiteral("missing.png")));   // silently not attached
    // These sizes are asserted, not just expected, because the lines below index into the lists
    // and would read past the end of an empty one.
    ASSERT_EQ(movie.states[0].bitmaps.size(), 2u);
    ASSERT_TRUE(movie.states[1].bitmaps.empty());
    EXPECT_EQ(movie.states[0].bitmaps[0].image.size(), QSize(640, 480));
    // A reference into the vector, valid as long as nothing more is attached to state 2. The edits
    // through it move the fields off their starting values, so a reader that merely left the
    // defaults would be noticed.
    ScreenBitmap& b = movie.states[2].bitmaps[0];
    EXPECT_FLOAT_EQ(b.distance, 130.0f);
    EXPECT_FLOAT_EQ(b.leftRightShift, -10.0f);
    b.displaySize = 55.5f;
    b.upDownShift = -7.25f;
    b.use2D = 1;
    // The flag and the codes must be changed together: with the codes left in place, the state
    // read back would have none and sameStates would report a difference.
    movie.states[1].hasVertexColors = 0;   // a state without colours has no colour block
    movie.states[1].colorCodes.clear();

    const QString path = dir.filePath(QStringLiteral("movie.cmv"));
    QString why;
    ASSERT_TRUE(writeCmvFile(path, movie, CmvRenderSize{true, 720, 576}, why)) << why.toStdString();
    MovieData3D back;
    CmvRenderSize size;
    ASSERT_EQ(readCmvFile(path, back, size, why), CmvRead::Ok) << why.toStdString();
    EXPECT_TRUE(sameStates(movie, back));
    EXPECT_TRUE(size.use);
    EXPECT_EQ(size.width, 720);
    EXPECT_EQ(size.height, 576);
    EXPECT_EQ(back.states[1].meshName, QStringLiteral("strip.srf"));
    // State 1 hides its tra slice, so its level comes back as kSliceOff and not as the position 50
    // the mesh had.
    EXPECT_EQ(back.states[1].sliceLevel[2], kSliceOff);
}

TEST(CmvFile, BitmapIsFoundBesideAMovedMovie)
{
    QTemporaryDir first, second;
    makePngs(first.path());
    MovieData3D movie = threeStates();
    movie.setScreenBitmapForState(1, 0, first.filePath(QStringLiteral("small.png")));
    QString why;
    ASSERT_TRUE(writeCmvFile(second.filePath(QStringLiteral("moved.cmv")), movie, {}, why));
    // The movie was written while the picture lay in the first folder, so the path it was given no
    // longer exists. Only the search beside the .cmv file can succeed now, and fileName must then
    // name the new place.
    ASSERT_TRUE(QFile::rename(first.filePath(QStringLiteral("small.png")), second.filePath(QStringLiteral("small.png"))));
    MovieData3D back;
    CmvRenderSize size;
    ASSERT_EQ(readCmvFile(second.filePath(QStringLiteral("moved.cmv")), back, size, why), CmvRead::Ok);
    ASSERT_EQ(back.states[1].bitmaps.size(), 1u);
    EXPECT_EQ(back.states[1].bitmaps[0].image.size(), QSize(100, 100));
    EXPECT_EQ(back.states[1].bitmaps[0].fileName, second.filePath(QStringLiteral("small.png")));

    // Found nowhere: the record is still read, nothing is shown.
    QFile::remove(second.filePath(QStringLiteral("small.png")));
    // Reads into the movie filled by the previous call. The count of three states checked below,
    // and not six, shows that a read replaces the contents and does not append to them.
    ASSERT_EQ(readCmvFile(second.filePath(QStringLiteral("moved.cmv")), back, size, why), CmvRead::Ok);
    ASSERT_EQ(back.states[1].bitmaps.size(), 1u);
    EXPECT_TRUE(back.states[1].bitmaps[0].image.isNull());
    EXPECT_EQ(back.nrOfStates(), 3);
}

TEST(CmvFile, CutAndHostileFilesAreRefusedAndTheMovieKept)
{
    QTemporaryDir dir;
    MovieData3D good = threeStates(4);
    QString why;
    const QString goodPath = dir.filePath(QStringLiteral("good.cmv"));
    ASSERT_TRUE(writeCmvFile(goodPath, good, {}, why));
    const QByteArray bytes = rawOf(goodPath);
    auto int32 = [](qint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    // Overwrites as many bytes as it is given, so the length and all later offsets stay as they
    // were and one field differs from the good file.
    auto patched = [&](int offset, const QByteArray& with) {
        QByteArray b = bytes;
        b.replace(offset, with.size(), with);
        return b;
    };
    // The first frame number sits after the header (19 + name), the flags and
    // the blocks of state 1; make the second state's equal to it.
    const int nameEnd = 19 + int(qstrlen("/meshes/strip.srf")) + 1;
    // With the 17 characters of the path, nameEnd is 19 + 17 + 1 = 37 and the first frame number
    // lies at 37 + 6 + 112 + 28 + 15 = 198. The 4 in 4 * 28 is the vertex count passed to
    // threeStates above; change both together.
    const int firstFrame = nameEnd + 6 + 4 * 28 + 28 + 15;
    // Steps over the frame number, the mesh name with its closing zero, and the same blocks once
    // more: 198 + 4 + 10 + 161 = 373.
    const int secondFrame = firstFrame + 4 + int(qstrlen("strip.srf")) + 1 + 6 + 4 * 28 + 28 + 15;
    // Guards the offsets. If the layout moved, the patches would land on other bytes and the cases
    // could be refused for a reason other than the one they name.
    ASSERT_EQ(bytes.mid(firstFrame, 4), int32(1));
    ASSERT_EQ(bytes.mid(secondFrame, 4), int32(11));
    std::vector<std::pair<const char*, QByteArray>> cases = {
        {"version 2", patched(0, QByteArray("\x02\x00", 2))},
        {"huge state count", patched(2, int32(0x7fffffff))},
        {"huge vertex count", patched(6, int32(0x10000000))},
        {"negative vertex count", patched(6, int32(-1))},
        {"equal frame numbers", patched(secondFrame, int32(1))},
        {"frame numbers too far apart", patched(firstFrame, int32(-2000000000))},
        {"huge bitmap count", patched(nameEnd + 4, QByteArray("\xff\xff", 2))},
        {"name without end", bytes.left(19) + QByteArray(3000, 'n')},
    };
    // Starts at 0, the empty file, and stays below the full size, so at least one byte is missing
    // in each of these cases.
    for (int cut = 0; cut < bytes.size(); cut += 5)
        cases.push_back({"cut", bytes.left(cut)});
    for (const auto& [what, content] : cases) {
        const QString path = dir.filePath(QStringLiteral("bad.cmv"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
        out.close();
        // Movie and size are filled beforehand with known values, since a refused read must leave
        // both alone. A reader that wrote into them as it went along would show up here.
        MovieData3D movie = threeStates(4);
        CmvRenderSize size{true, 11, 12};
        const CmvRead result = readCmvFile(path, movie, size, why);
        EXPECT_NE(result, CmvRead::Ok) << what << " " << content.size();
        // Checks both directions: version 2 must give UnknownVersion, and no other damaged file
        // may give it.
        EXPECT_EQ(result == CmvRead::UnknownVersion, std::string(what) == "version 2") << what;
        EXPECT_TRUE(sameStates(movie, good)) << what;
        EXPECT_EQ(size.width, 11) << what;
    }
}

TEST(SceneMovie, RemovingAStateKeepsTheLaterSegments)
{
    struct Case {
        // All segments are 10 frames long, so whichever state goes, the rest are numbered 1, 11,
        // 21 again. Index 4 is past the end: nothing is removed, yet the call returns true.
        int index;
        std::vector<int> frames;
    } cases[] = {{1, {1, 11, 21}}, {0, {1, 11, 21}}, {3, {1, 11, 21}}, {2, {1, 11, 21}}, {4, {1, 11, 21, 31}}};
    for (const Case& c : cases) {
        MovieData3D movie;
        for (int f : {1, 11, 21, 31}) {
            movie.allocateMemoryForOneNewState(false, false, true, false);
            movie.states.back().frameNumber = f;
        }
        EXPECT_TRUE(movie.removeState(c.index));
        std::vector<int> frames;
        for (const SceneMovieState& s : movie.states)
            frames.push_back(s.frameNumber);
        EXPECT_EQ(frames, c.frames) << c.index;
    }
    MovieData3D one;
    one.allocateMemoryForOneNewState(false, false, true, false);
    // Removing the sole state is the case that returns false.
    EXPECT_FALSE(one.removeState(0));
}

TEST(SceneMovie, ScreenBitmapIsCentredAsNumpyCentresIt)
{
    QTemporaryDir dir;
    makePngs(dir.path());
    for (const char* name : {"wide", "small"}) {
        const QImage image(dir.filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
        ASSERT_FALSE(image.isNull());
        const std::vector<std::uint8_t> buffer = screenBitmapBuffer(image);
        const QByteArray expected = rawOf(dir.filePath(QString::fromLatin1(name) + QStringLiteral(".raw")));
        // Must stop the test on a mismatch, because memcmp below reads buffer.size() bytes from
        // both sides.
        ASSERT_EQ(buffer.size(), size_t(expected.size()));
        EXPECT_EQ(std::memcmp(buffer.data(), expected.constData(), buffer.size()), 0) << name;
    }
    // The rows and columns the two images cover.
    const QImage wide(dir.filePath(QStringLiteral("wide.png")));
    const std::vector<std::uint8_t> b = screenBitmapBuffer(wide);
    auto rowHasImage = [&b](int y) {
        for (int x = 0; x < 512; ++x)
            if (b[size_t(y) * 2048 + size_t(x) * 4 + 3])
                return true;
        return false;
    };
    // Centring 480 rows in 512 leaves (512 - 480) / 2 = 16 above and below, so the picture fills
    // rows 16 to 495.
    EXPECT_FALSE(rowHasImage(15));
    EXPECT_TRUE(rowHasImage(16));
    EXPECT_TRUE(rowHasImage(495));
    EXPECT_FALSE(rowHasImage(496));
    const std::vector<std::uint8_t> small = screenBitmapBuffer(QImage(dir.filePath(QStringLiteral("small.png"))));
    const QImage smallImage(dir.filePath(QStringLiteral("small.png")));
    // For 100 pixels the margin is (512 - 100) / 2 = 206, so rows and columns 206 to 305 are
    // covered. Pixel (0, 0) lands at row 206, which shows that the rows are not flipped.
    EXPECT_EQ(small[size_t(206) * 2048 + 206 * 4 + 1], std::uint8_t(qGreen(smallImage.pixel(0, 0)) | 0));
    EXPECT_EQ(small[size_t(205) * 2048 + 206 * 4 + 3], 0);
    EXPECT_EQ(small[size_t(306) * 2048 + 306 * 4 + 3], 0);
}

TEST(SceneMovie, FramesBlendLevelsCoordinatesAndColours)
{
    // Halves go up, not away from zero: -2.5 gives -2 while 2.5 gives 3. Values outside int are
    // held at its limits. The lowest int is written as a difference because the literal 2147483648
    // does not fit int and would change the pair's type.
    for (const auto& [blended, rounded] : {std::pair{-2.5f, -2}, std::pair{2.5f, 3}, std::pair{-2.6f, -3},
                                           std::pair{0.49f, 0}, std::pair{3e9f, 2147483647},
                                           std::pair{-3e9f, -2147483647 - 1}}) {
        EXPECT_EQ(roundSliceLevel(blended), rounded) << blended;
    }
    RecordingFeedback feedback;
    const MovieData3D movie = threeStates();
    SurfaceScene scene;
    scene.placeBuiltMesh(strip(6, 0), false);
    SceneMovies& movies = SceneMovies::of(scene);
    // Refers to the mesh that is current now. Once another mesh is placed further down, the test
    // asks scene.current() again.
    SurfaceMesh& mesh = *scene.current();

    ASSERT_TRUE(movie.setAnimationStateFrame(1, 0, scene, movies, false, QString(), false));
    EXPECT_EQ(mesh.vertexX, movie.states[1].x);
    EXPECT_EQ(mesh.colorCodes, movie.states[1].colorCodes);
    EXPECT_EQ(mesh.sagSlicePos, 110);
    EXPECT_FALSE(mesh.traSliceShown) << "off in state 1";
    EXPECT_EQ(mesh.activeSlicePlane, 1);
    EXPECT_DOUBLE_EQ(scene.view.rotationX, 90.0);

    // Sub-frame 5 of 10 from state 0 to 1: half way, perspective and sides of state 0.
    ASSERT_TRUE(movie.setAnimationStateFrame(0, 5, scene, movies, false, QString(), false));
    EXPECT_EQ(mesh.sagSlicePos, 105);
    // Vertex 2 has x = 2 in state 0 and 12 in state 1, so half way is 7.
    EXPECT_FLOAT_EQ(mesh.vertexX[2], 7.0f);
    EXPECT_EQ(mesh.colorCodes[0], colorcode::packed(50, 50, 25));
    EXPECT_DOUBLE_EQ(scene.view.translationZ, -305.0);
    // Keeping the viewpoint (placement edits) leaves it alone.
    scene.view.translationZ = 1;
    // The last sub-frame of segment 1 must equal state 2 exactly, but the tra slice stays off
    // because its visibility comes from state 1, although state 2 shows it.
    ASSERT_TRUE(movie.setAnimationStateFrame(1, 10, scene, movies, false, QString(), true));
    EXPECT_EQ(mesh.vertexX, movie.states[2].x);
    EXPECT_TRUE(mesh.traSliceShown == false);
    EXPECT_DOUBLE_EQ(scene.view.translationZ, 1.0);
    // State 2 is the last one, so no segment starts there, not even for sub-frame 0.
    EXPECT_FALSE(movie.setAnimationStateFrame(2, 0, scene, movies, false, QString(), false)) << "no segment";

    // Another vertex count: refused with the message, the mesh as it was.
    scene.placeBuiltMesh(strip(9, 4), false);
    const std::vector<float> before = scene.current()->vertexX;
    EXPECT_FALSE(movie.setAnimationStateFrame(0, 1, scene, movies, false, QString(), false));
    EXPECT_EQ(scene.current()->vertexX, before);
    EXPECT_TRUE(feedback.hasMessageContaining(
        QStringLiteral("INFO - Number of vertices in movie does not match number of vertices in current mesh.")));
    MovieData3D copy = threeStates();
    // The current mesh has nine vertices and the movie six. Storing its vertex data is refused
    // before anything in the state changes.
    EXPECT_FALSE(copy.changeInfoForState(0, scene.view, *scene.current(), true, false, true, true));
    EXPECT_TRUE(sameStates(copy, movie));
    // Without vertex data the count no longer matters, so the same mesh is accepted. The state
    // then loses the coordinates and slice planes it had.
    EXPECT_TRUE(copy.changeInfoForState(0, scene.view, *scene.current(), false, false, true, false));
    EXPECT_TRUE(copy.states[0].x.empty());
    EXPECT_EQ(copy.states[0].hasSlicePlanes, 0);
}

TEST(SceneMovie, ScreenBitmapFollowsTheFrames)
{
    QTemporaryDir dir;
    makePngs(dir.path());
    MovieData3D movie = threeStates();
    movie.setScreenBitmapForState(0, 0, dir.filePath(QStringLiteral("small.png")));
    movie.setScreenBitmapForState(1, 0, dir.filePath(QStringLiteral("small.png")));
    for (int s : {0, 1}) {
        movie.states[size_t(s)].bitmaps[0].use2D = 1;
        // Shifts of 0 and 10 make the blend visible: sub-frame 5 of 10 must give 5.
        movie.states[size_t(s)].bitmaps[0].upDownShift = 10.0f * float(s);
    }
    SurfaceScene scene;
    scene.placeBuiltMesh(strip(6, 0), false);
    SceneMovies& movies = SceneMovies::of(scene);
    ASSERT_TRUE(movie.setAnimationStateFrame(0, 0, scene, movies, false, QString(), false));
    ASSERT_TRUE(movies.screenBitmapQuad);
    // Both states show the same picture, so moving between them should change the quad alone. An
    // unchanged stamp is the sign of that.
    const auto stamp = movies.screenBitmapStamp;
    EXPECT_EQ(movies.screenBitmap, screenBitmapBuffer(movie.states[0].bitmaps[0].image));
    ASSERT_TRUE(movie.setAnimationStateFrame(0, 5, scene, movies, false, QString(), false));
    EXPECT_FLOAT_EQ(movies.screenBitmapQuad->upDownShift, 5.0f);
    EXPECT_EQ(movies.screenBitmapStamp, stamp) << "the buffer is not refilled";
    // Segment 1 from sub-frame 3: state 2 has no bitmap, so the quad stays.
    ASSERT_TRUE(movie.setAnimationStateFrame(1, 3, scene, movies, false, QString(), false));
    ASSERT_TRUE(movies.screenBitmapQuad);
    EXPECT_FLOAT_EQ(movies.screenBitmapQuad->upDownShift, 5.0f);
    // Exactly on state 1 there is nothing to blend with, so its own shift of 10 replaces the 5
    // left over from the earlier frame.
    ASSERT_TRUE(movie.setAnimationStateFrame(1, 0, scene, movies, false, QString(), false));
    EXPECT_FLOAT_EQ(movies.screenBitmapQuad->upDownShift, 10.0f);
    // A segment whose first state has no bitmap takes the bitmap away.
    movie.states[1].bitmaps.clear();
    ASSERT_TRUE(movie.setAnimationStateFrame(1, 3, scene, movies, false, QString(), false));
    EXPECT_FALSE(movies.screenBitmapQuad);
    EXPECT_TRUE(screenBitmapInScreenPlane(&movie, 0));
    // State 1 lost its bitmaps above, state 2 never had one, 7 is out of range and the last call
    // has no movie. Each must answer false.
    EXPECT_FALSE(screenBitmapInScreenPlane(&movie, 1));
    EXPECT_FALSE(screenBitmapInScreenPlane(&movie, 2));
    EXPECT_FALSE(screenBitmapInScreenPlane(&movie, 7));
    EXPECT_FALSE(screenBitmapInScreenPlane(nullptr, 0));
}
