/*
 * Stores the key states of one mesh in parallel vectors and plays the blends between neighbouring
 * states. States are added at the end by resizeStates and filled by copyStateFromMesh, which
 * writes to the last one. Playback turns a transition and a weight into a MovieFrame in
 * frameAtWeight and passes it to applyFrame. nrOfVertices and the two include flags decide the
 * array sizes, so they must be set before the first state and stay fixed while states exist.
 */
#include "surface/movies/vertex_movie.h"

#include "foundation/path_helpers.h"
#include "surface/mesh/surface_mesh.h"
#include "surface/movies/movie_frames.h"
#include "surface/scene/vwp_file.h"

#include <algorithm>

// The fill values reach new entries only; existing states keep their data and their inner length.
// Colour and viewpoint vectors stay empty when not included, so code that indexes them has to test
// the flag first.
void MeshVertexMovie::resizeStates(int n)
{
    const size_t count = size_t(n), v = size_t(std::max(0, nrOfVertices));
    for (auto* a : {&vertexX, &vertexY, &vertexZ, &normalX, &normalY, &normalZ})
        a->resize(count, std::vector<float>(v, 0.0f));
    vertexColor.resize(includeColor ? count : 0, std::vector<int>(v, 0));
    stateTranslation.resize(includePosition ? count : 0, std::array<float, 3>{});
    stateRotation.resize(includePosition ? count : 0, std::array<float, 3>{});
    statePerspective.resize(includePosition ? count : 0, 0);
    nrOfFrames.resize(count, 0);
    stateName.resize(count);
    nrOfStates = n;
}

bool MeshVertexMovie::allocateVertexMovieMemory(int n)
{
    if (n > 0)
        resizeStates(n);
    return true;
}

// The count is relative here: a movie of 3 states called with 2 ends with 5, while
// allocateVertexMovieMemory would set it to 2.
bool MeshVertexMovie::reAllocateVertexMovieMemory(int n)
{
    if (n > 0)
        resizeStates(nrOfStates + n);
    return true;
}

bool MeshVertexMovie::removeState(int index)
{
    if (index < 0 || index >= nrOfStates)
        return true;
    if (nrOfStates == 1)
        return false;
    // The size test lets the colour and viewpoint vectors pass when they are empty because the
    // movie does not include them.
    auto drop = [index](auto& v) {
        if (size_t(index) < v.size())
            v.erase(v.begin() + index);
    };
    for (auto* a : {&vertexX, &vertexY, &vertexZ, &normalX, &normalY, &normalZ})
        drop(*a);
    drop(vertexColor);
    drop(stateTranslation);
    drop(stateRotation);
    drop(statePerspective);
    // The transition leaving the removed state goes with it. With counts 30, 20, 10, removing the
    // middle state leaves 30, 10, so the first state now reaches the former third one in 30
    // frames.
    drop(nrOfFrames);
    drop(stateName);
    --nrOfStates;
    return true;
}

bool MeshVertexMovie::copyStateFromMesh(const ViewingParams& view, const SurfaceMesh& mesh)
{
    if (nrOfStates < 1)
        return false;
    const size_t s = size_t(nrOfStates - 1);
    if (nrOfStates == 1)
        firstMeshName = mesh.fileName;
    // The target arrays already have nrOfVertices entries, so the copy is held to the smaller of
    // the two counts. Entries past it keep their value, 0 in a fresh state.
    const size_t n = std::min(size_t(std::max(0, nrOfVertices)), size_t(std::max(0, mesh.nrOfVertices)));
    auto copy = [n](const std::vector<float>& from, std::vector<float>& to) {
        std::copy_n(from.begin(), std::min(n, from.size()), to.begin());
    };
    copy(mesh.vertexX, vertexX[s]);
    copy(mesh.vertexY, vertexY[s]);
    copy(mesh.vertexZ, vertexZ[s]);
    copy(mesh.normalX, normalX[s]);
    copy(mesh.normalY, normalY[s]);
    copy(mesh.normalZ, normalZ[s]);
    if (includeColor)
        std::copy_n(mesh.colorCodes.begin(), std::min(n, mesh.colorCodes.size()), vertexColor[s].begin());
    if (includePosition) {
        stateTranslation[s] = {float(view.translationX), float(view.translationY), float(view.translationZ)};
        stateRotation[s] = {float(view.rotationX), float(view.rotationY), float(view.rotationZ)};
        statePerspective[s] = view.perspectiveProjection ? 1 : 0;
    }
    const QString name = getFileNameFromFullFileName(mesh.fileName);
    // A name of 259 characters is kept; one of 260 is replaced.
    stateName[s] = name.size() > 259 ? QStringLiteral("LongFileName") : name;
    return true;
}

int MeshVertexMovie::getOverallNumberOfFrames() const
{
    int sum = 0;
    // The last state's count leads nowhere and is left out: counts 30, 20, 10 make a movie of 50
    // frames.
    for (int s = 0; s + 1 < nrOfStates; ++s)
        sum += nrOfFrames[size_t(s)];
    return sum;
}

// The count of state k itself is included. With 30, 20, 10, k = 0 gives 30 and k = 1 gives 50,
// while k = -1 gives 0, which lets callers ask for the frames before transition s with s - 1.
int MeshVertexMovie::getNumberOfFramesUpToState(int k) const
{
    if (k < 0)
        return 0;
    int sum = 0;
    const int last = std::min(k, nrOfStates - 1);
    for (int s = 0; s <= last; ++s)
        sum += nrOfFrames[size_t(s)];
    return sum;
}

std::optional<MovieFrame> MeshVertexMovie::frameOf(int s, int f) const
{
    if (s < 0 || s >= nrOfStates - 1 || nrOfFrames[size_t(s)] < 1)
        return std::nullopt;
    return frameAtWeight(s, movieWeight(f, nrOfFrames[size_t(s)]));
}

// Takes the weight directly, so no frame count is needed. The result points into the arrays of
// both states and is valid only until they are resized or removed.
std::optional<MovieFrame> MeshVertexMovie::frameAtWeight(int s, float t) const
{
    if (s < 0 || s >= nrOfStates - 1)
        return std::nullopt;
    const size_t a = size_t(s), b = size_t(s) + 1;
    MovieFrame frame;
    frame.vertexCount = nrOfVertices;
    frame.t = t;
    frame.mismatchMessage =
        QStringLiteral("INFO - Number of vertices in vertex movie does not match number of vertices in current mesh.");
    frame.fromXYZ = {vertexX[a].data(), vertexY[a].data(), vertexZ[a].data()};
    frame.toXYZ = {vertexX[b].data(), vertexY[b].data(), vertexZ[b].data()};
    if (includeColor) {
        frame.fromColors = vertexColor[a].data();
        frame.toColors = vertexColor[b].data();
    }
    if (includePosition) {
        const float t = frame.t, u = 1.0f - t;
        MovieViewpointFrame v;
        for (int i = 0; i < 3; ++i) {
            v.translation[size_t(i)] = double(u * stateTranslation[a][size_t(i)] + t * stateTranslation[b][size_t(i)]);
            v.rotation[size_t(i)] = double(u * stateRotation[a][size_t(i)] + t * stateRotation[b][size_t(i)]);
        }
        // The projection mode switches at a state and is not blended.
        v.perspective = statePerspective[a] != 0;
        frame.viewpoint = v;
    }
    return frame;
}

bool MeshVertexMovie::setAnimationStateFrame(SurfaceScene& scene, const MovieViewHooks& hooks, int s, int f,
                                             bool saveFrame, const QString& baseName) const
{
    const std::optional<MovieFrame> frame = frameOf(s, f);
    if (!frame || !applyFrame(scene, *frame))
        return false;
    if (hooks.takeFocus)
        hooks.takeFocus();
    if (includePosition && hooks.viewpointChanged)
        hooks.viewpointChanged();
    // With 30 frames in the first transition, frame 4 of the second is saved under 4 + 1 + 30 =
    // 35.
    if (saveFrame && hooks.saveSnapshot)
        return hooks.saveSnapshot(movieSnapshotName(baseName, frameNumber(s, f)));
    return true;
}

bool MeshVertexMovie::setAnimationState(SurfaceScene& scene, int state) const
{
    SurfaceMesh* mesh = scene.current();
    if (!mesh || state < 0 || state >= nrOfStates || mesh->nrOfVertices != nrOfVertices)
        return false;
    const size_t s = size_t(state), n = size_t(nrOfVertices);
    // Mesh arrays are grown when too short but not shrunk, so entries beyond the movie's vertices
    // survive.
    auto put = [n](const std::vector<float>& from, std::vector<float>& to) {
        to.resize(std::max(to.size(), n));
        std::copy_n(from.begin(), n, to.begin());
    };
    put(vertexX[s], mesh->vertexX);
    put(vertexY[s], mesh->vertexY);
    put(vertexZ[s], mesh->vertexZ);
    put(normalX[s], mesh->normalX);
    put(normalY[s], mesh->normalY);
    put(normalZ[s], mesh->normalZ);
    if (includeColor) {
        mesh->colorCodes.resize(std::max(mesh->colorCodes.size(), n));
        std::copy_n(vertexColor[s].begin(), n, mesh->colorCodes.begin());
    }
    return true;
}

bool MeshVertexMovie::runVertexMovie(SurfaceScene& scene, const MovieViewHooks& hooks, bool forward,
                                     bool saveFrames) const
{
    // Backward play runs p from 1 to 2 and uses 2 - p as the weight, so both directions share one
    // rising loop.
    const float start = forward ? 0.0f : 1.0f, end = forward ? 1.0f : 2.0f;
    int saved = 0;
    for (int s = 0; s + 1 < nrOfStates; ++s) {
        if (nrOfFrames[size_t(s)] < 1)
            return false;
        const float step = 1.0f / float(nrOfFrames[size_t(s)]);
        // The half step of slack keeps the closing frame when repeated float addition lands
        // slightly above the end. With 4 frames the step is 0.25 and p takes 0, 0.25, 0.5, 0.75
        // and 1, five frames in all.
        for (float p = start; p <= end + step / 2; p += step) {
            // Folding at 1 also keeps a forward p that has drifted just past 1 from giving a
            // weight above 1. The loop bound matches the range test in frameAtWeight, so a frame
            // is returned for each pass.
            std::optional<MovieFrame> frame = frameAtWeight(s, p > 1.0f ? 2.0f - p : p);
            frame->viewpoint.reset();
            if (!applyFrame(scene, *frame))
                return false;
            if (hooks.takeFocus)
                hooks.takeFocus();
            // The counter runs on across transitions, so names do not repeat within one run.
            if (saveFrames && hooks.saveSnapshot &&
                !hooks.saveSnapshot(movieSnapshotName(QStringLiteral("VertexMovie"), ++saved)))
                return false;
        }
    }
    return true;
}
