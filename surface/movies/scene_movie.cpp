/*
 * Keeps a list of key states of the 3D view and plays the blends between them. A state is appended
 * empty, filled from the mesh and the viewpoint, and given its frame number by the caller; two
 * neighbouring states then span a segment. frameOf mixes such a pair into a MovieFrame, and
 * setAnimationStateFrame hands that to applyFrame, together with a callback for the screen bitmap,
 * before it runs the view hooks. nrOfVertices sizes the coordinate and colour arrays, so it has to
 * be set before states that carry them are added.
 */
#include "surface/movies/scene_movie.h"

#include "foundation/path_helpers.h"
#include "surface/mesh/surface_mesh.h"
#include "surface/movies/movie_frames.h"
#include "surface/scene/vwp_file.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

QString sceneMovieVertexCountMessage()
{
    return QStringLiteral(
        "INFO - Can not add information from current mesh\n\nThe existing movie expects a different number of vertices.");
}

namespace {

// Leaves the six arrays with exactly n entries whatever the mesh holds. With n = 5 and 3 mesh
// entries, three values are copied and two stay 0.
void takeCoords(SceneMovieState& st, const SurfaceMesh& mesh, size_t n)
{
    auto copy = [n](const std::vector<float>& from, std::vector<float>& to) {
        to.assign(n, 0.0f);
        std::copy_n(from.begin(), std::min(n, from.size()), to.begin());
    };
    copy(mesh.vertexX, st.x);
    copy(mesh.vertexY, st.y);
    copy(mesh.vertexZ, st.z);
    copy(mesh.normalX, st.nx);
    copy(mesh.normalY, st.ny);
    copy(mesh.normalZ, st.nz);
}

void takeColors(SceneMovieState& st, const SurfaceMesh& mesh, size_t n)
{
    // The same cut-or-pad rule as for the coordinates, with code 0 for entries the mesh lacks.
    st.colorCodes.assign(n, 0);
    std::copy_n(mesh.colorCodes.begin(), std::min(n, mesh.colorCodes.size()), st.colorCodes.begin());
}

void takeViewpoint(SceneMovieState& st, const ViewingParams& view)
{
    st.translation = {float(view.translationX), float(view.translationY), float(view.translationZ)};
    st.rotation = {float(view.rotationX), float(view.rotationY), float(view.rotationZ)};
    st.perspective = view.perspectiveProjection ? 1 : 0;
}

// A hidden plane is marked in its level alone. Its side keeps the old value, which frameOf does
// not read for such a plane.
void takeSlices(SceneMovieState& st, const SurfaceMesh& mesh)
{
    const bool shown[3] = {mesh.sagSliceShown, mesh.corSliceShown, mesh.traSliceShown};
    const int level[3] = {mesh.sagSlicePos, mesh.corSlicePos, mesh.traSlicePos};
    const int side[3] = {mesh.sagCutSide, mesh.corCutSide, mesh.traCutSide};
    for (size_t p = 0; p < 3; ++p) {
        if (shown[p]) {
            st.sliceLevel[p] = level[p];
            st.sliceSide[p] = std::uint8_t(side[p]);
        } else {
            st.sliceLevel[p] = kSliceOff;
        }
    }
}

}  // namespace

// The new state has frame number 0 until the caller sets one, and its slice levels are 0, not
// kSliceOff, until setInfoForNewState fills them.
bool MovieData3D::allocateMemoryForOneNewState(bool vertexCoords, bool vertexColors, bool viewpoint,
                                               bool slicePlanes)
{
    SceneMovieState st;
    st.hasVertexCoords = vertexCoords;
    st.hasVertexColors = vertexColors;
    st.hasViewpoint = viewpoint;
    st.hasSlicePlanes = slicePlanes;
    // A negative count becomes 0 here; cast directly, it would turn into a huge size.
    const size_t n = size_t(std::max(0, nrOfVertices));
    if (vertexCoords)
        for (auto* a : {&st.x, &st.y, &st.z, &st.nx, &st.ny, &st.nz})
            a->assign(n, 0.0f);
    if (vertexColors)
        st.colorCodes.assign(n, 0);
    states.push_back(std::move(st));
    return true;
}

bool MovieData3D::setInfoForNewState(const ViewingParams& view, const SurfaceMesh& mesh)
{
    if (states.empty())
        return false;
    SceneMovieState& st = states.back();
    // The movie takes its full mesh path from the first state; the states themselves keep only the
    // file name.
    if (states.size() == 1)
        meshFileName = mesh.fileName;
    const size_t n = size_t(std::max(0, nrOfVertices));
    if (st.hasVertexCoords)
        takeCoords(st, mesh, n);
    if (st.hasVertexColors)
        takeColors(st, mesh, n);
    if (st.hasViewpoint)
        takeViewpoint(st, view);
    if (st.hasSlicePlanes)
        takeSlices(st, mesh);
    st.meshName = getFileNameFromFullFileName(mesh.fileName);
    return true;
}

bool MovieData3D::changeInfoForState(int state, const ViewingParams& view, const SurfaceMesh& mesh, bool vertexCoords,
                                     bool vertexColors, bool viewpoint, bool slicePlanes)
{
    if (state < 0 || state >= nrOfStates())
        return false;
    // Viewpoint and slice levels do not depend on the vertex count, so they can be re-taken from a
    // mesh of another size. The test stands before the first write, so a refusal leaves the state
    // as it was.
    if ((vertexCoords || vertexColors) && mesh.nrOfVertices != nrOfVertices)
        return false;
    SceneMovieState& st = states[size_t(state)];
    const size_t n = size_t(std::max(0, nrOfVertices));
    st.hasVertexCoords = vertexCoords;
    if (vertexCoords) {
        takeCoords(st, mesh, n);
    } else {
        // frameOf needs a component in both states of a segment, so dropping it here removes it
        // from the segments on either side of this state.
        for (auto* a : {&st.x, &st.y, &st.z, &st.nx, &st.ny, &st.nz})
            a->clear();
    }
    st.hasVertexColors = vertexColors;
    if (vertexColors)
        takeColors(st, mesh, n);
    else
        st.colorCodes.clear();
    st.hasViewpoint = viewpoint;
    if (viewpoint)
        takeViewpoint(st, view);
    st.hasSlicePlanes = slicePlanes;
    if (slicePlanes)
        takeSlices(st, mesh);
    return true;
}

bool MovieData3D::removeState(int state)
{
    const int n = nrOfStates();
    if (state < 0 || state >= n)
        return true;
    if (n == 1)
        return false;
    if (state < n - 1) {
        // The segment that starts at the removed state disappears and the one before it keeps its
        // length. With frame numbers 1, 31, 61, 101, removing the second state gives length 30 and
        // leaves 1, 31, 71. Removing the first one also keeps the movie's starting number. The
        // lengths are read before the erase, while both neighbours still exist.
        const int length = states[size_t(state) + 1].frameNumber - states[size_t(state)].frameNumber;
        for (size_t k = size_t(state) + 1; k < states.size(); ++k)
            states[k].frameNumber -= length;
    }
    states.erase(states.begin() + state);
    return true;
}

void MovieData3D::setScreenBitmapForState(int state, int bitmap, const QString& imageFile)
{
    if (state < 0 || state >= nrOfStates() || bitmap < 0 || !QFileInfo(imageFile).isFile())
        return;
    QImageReader reader(imageFile);
    // Decoded before the list is touched, so an unreadable image leaves the state's bitmaps
    // unchanged.
    QImage image = reader.read();
    if (image.isNull())
        return;
    std::vector<ScreenBitmap>& list = states[size_t(state)].bitmaps;
    // Asking for bitmap 2 of an empty list makes three entries, the first two with null images.
    if (size_t(bitmap) >= list.size())
        list.resize(size_t(bitmap) + 1);
    ScreenBitmap& b = list[size_t(bitmap)];
    b = ScreenBitmap{};
    b.fileName = imageFile;
    b.image = std::move(image);
}

int MovieData3D::getNumberOfFramesUpToState(int state) const
{
    return state >= 0 && state < nrOfStates() ? states[size_t(state)].frameNumber : 0;
}

int MovieData3D::getOverallNumberOfFrames() const
{
    return states.empty() ? 0 : states.back().frameNumber;
}

int MovieData3D::segmentLength(int s) const
{
    if (s < 0 || s + 1 >= nrOfStates())
        return 0;
    return states[size_t(s) + 1].frameNumber - states[size_t(s)].frameNumber;
}

// The frame carries pointers into the arrays of the two states, not copies, so it must be used
// before the states are changed or removed. Normals are not passed on.
std::optional<MovieFrame> MovieData3D::frameOf(int s, int f, bool keepViewpoint) const
{
    const int length = segmentLength(s);
    if (length < 1)
        return std::nullopt;
    const SceneMovieState& a = states[size_t(s)];
    const SceneMovieState& b = states[size_t(s) + 1];
    MovieFrame frame;
    frame.vertexCount = nrOfVertices;
    frame.t = movieWeight(f, length);
    // With t = 0.25, a translation from 10 to 30 becomes 0.75 * 10 + 0.25 * 30 = 15. Angles are
    // mixed as plain numbers too, so 350 to 10 passes through 180.
    const float t = frame.t, u = 1.0f - t;
    frame.mismatchMessage =
        QStringLiteral("INFO - Number of vertices in movie does not match number of vertices in current mesh.");
    if (a.hasViewpoint && b.hasViewpoint && !keepViewpoint) {
        MovieViewpointFrame v;
        for (size_t i = 0; i < 3; ++i) {
            v.translation[i] = double(u * a.translation[i] + t * b.translation[i]);
            v.rotation[i] = double(u * a.rotation[i] + t * b.rotation[i]);
        }
        // A projection mode cannot be blended, so the starting state's holds for the whole
        // segment.
        v.perspective = a.perspective != 0;
        frame.viewpoint = v;
    }
    if (a.hasSlicePlanes && b.hasSlicePlanes) {
        MovieSliceFrame sl;
        for (size_t p = 0; p < 3; ++p) {
            // kSliceOff is a marker, not a position; blending it would give a meaningless level. A
            // plane therefore shows only when it is on in both states.
            if (a.sliceLevel[p] == kSliceOff || b.sliceLevel[p] == kSliceOff)
                continue;
            sl.shown[p] = true;
            sl.slicingOn = true;
            // The last plane shown wins: with sagittal and transversal on, this ends as 3.
            sl.activePlane = int(p) + 1;
            sl.side[p] = a.sliceSide[p];
            sl.level[p] = roundSliceLevel(u * float(a.sliceLevel[p]) + t * float(b.sliceLevel[p]));
        }
        frame.slices = sl;
    }
    const size_t n = size_t(std::max(0, nrOfVertices));
    // applyFrame gets bare pointers and one vertexCount, so arrays shorter than that must not be
    // handed over. takeCoords sizes y and z together with x.
    if (a.hasVertexCoords && b.hasVertexCoords && a.x.size() >= n && b.x.size() >= n) {
        frame.fromXYZ = {a.x.data(), a.y.data(), a.z.data()};
        frame.toXYZ = {b.x.data(), b.y.data(), b.z.data()};
    }
    if (a.hasVertexColors && b.hasVertexColors && a.colorCodes.size() >= n && b.colorCodes.size() >= n) {
        frame.fromColors = a.colorCodes.data();
        frame.toColors = b.colorCodes.data();
    }
    return frame;
}

std::optional<ScreenBitmapQuad> MovieData3D::stimulusQuad(int s, int f) const
{
    if (s < 0 || s >= nrOfStates() || states[size_t(s)].bitmaps.empty())
        return std::nullopt;
    const ScreenBitmap& a = states[size_t(s)].bitmaps[0];
    ScreenBitmapQuad q;
    q.size = a.displaySize;
    q.distance = a.distance;
    q.upDownShift = a.upDownShift;
    q.leftRightShift = a.leftRightShift;
    q.screenPlane = a.use2D == 1;
    const int length = segmentLength(s);
    // A length of at least 1 also proves that state s + 1 exists, so it is tested before that
    // state is read. Only the shifts are blended: -10 to 30 at t = 0.25 gives 0. Size and distance
    // stay those of state s.
    if (q.screenPlane && f >= 1 && length >= 1 && !states[size_t(s) + 1].bitmaps.empty()) {
        const ScreenBitmap& b = states[size_t(s) + 1].bitmaps[0];
        const float t = movieWeight(f, length), u = 1.0f - t;
        q.upDownShift = u * a.upDownShift + t * b.upDownShift;
        q.leftRightShift = u * a.leftRightShift + t * b.leftRightShift;
    }
    return q;
}

bool MovieData3D::setAnimationStateFrame(int s, int f, SurfaceScene& scene, SceneMovies& movies, bool saveSnapshot,
                                         const QString& baseName, bool keepViewpoint) const
{
    std::optional<MovieFrame> frame = frameOf(s, f, keepViewpoint);
    if (!frame)
        return false;
    const SceneMovieState& a = states[size_t(s)];
    const SceneMovieState& b = states[size_t(s) + 1];
    // The callback holds references to the two states and to movies, which is enough because the
    // frame lives only within this call.
    frame->beforeRedraw = [this, &movies, &a, &b, s, f] {
        if (!a.bitmaps.empty() && f == 0) {
            // The image buffer is built at sub-frame 0 only; the later sub-frames of the segment
            // at most move its quad. The stamp goes up with each new buffer.
            movies.screenBitmap = screenBitmapBuffer(a.bitmaps[0].image);
            movies.screenBitmapQuad = stimulusQuad(s, 0);
            ++movies.screenBitmapStamp;
        } else if (a.bitmaps.empty()) {
            movies.screenBitmapQuad.reset();
        } else if (!b.bitmaps.empty() && f > 0 && a.bitmaps[0].use2D == 1 && b.bitmaps[0].use2D == 1) {
            movies.screenBitmapQuad = stimulusQuad(s, f);
        }
    };
    if (!applyFrame(scene, *frame))
        return false;
    const MovieViewHooks& hooks = movies.hooks;
    if (hooks.takeFocus)
        hooks.takeFocus();
    if (a.hasViewpoint && b.hasViewpoint && hooks.viewpointChanged)
        hooks.viewpointChanged();
    // A segment starting at frame 31 saves its sub-frame 4 under number 35. Without a snapshot
    // hook the request is skipped and the call still succeeds.
    if (saveSnapshot && hooks.saveSnapshot)
        return hooks.saveSnapshot(movieSnapshotName(baseName, a.frameNumber + f));
    return true;
}
