/*
 * Writes a computed movie frame into the scene, and keeps the movies that belong to it. applyFrame
 * makes its checks before its first write, so a refused frame leaves the scene as it was.
 * SceneMovies is attached to a scene the first time it is asked for, and later requests get that
 * same object.
 */
#include "surface/movies/movie_playback.h"

#include "foundation/feedback.h"
#include "surface/mesh/mesh_normals.h"
#include "surface/movies/movie_frames.h"
#include "surface/movies/scene_movie.h"
#include "surface/movies/vertex_movie.h"

bool applyFrame(SurfaceScene& scene, const MovieFrame& frame)
{
    SurfaceMesh* mesh = scene.current();
    if (!mesh)
        return false;
    // Only the first pointer of each triple is tested, so a frame must set x, y and z together.
    const bool coords = frame.fromXYZ[0] && frame.toXYZ[0];
    const bool colors = frame.fromColors && frame.toColors;
    const int n = frame.vertexCount;
    // A frame with nothing but a viewpoint or slice planes fits any mesh; the count matters only
    // when arrays are blended.
    if ((coords || colors) &&
        (mesh->nrOfVertices != n || mesh->vertexX.size() < size_t(n) || mesh->vertexY.size() < size_t(n) ||
         mesh->vertexZ.size() < size_t(n))) {
        if (!frame.mismatchMessage.isEmpty())
            showInfoMessageBox(frame.mismatchMessage);
        return false;
    }
    if (frame.viewpoint) {
        ViewingParams& v = scene.view;
        v.translationX = frame.viewpoint->translation[0];
        v.translationY = frame.viewpoint->translation[1];
        v.translationZ = frame.viewpoint->translation[2];
        v.rotationX = frame.viewpoint->rotation[0];
        v.rotationY = frame.viewpoint->rotation[1];
        v.rotationZ = frame.viewpoint->rotation[2];
        v.perspectiveProjection = frame.viewpoint->perspective;
    }
    if (frame.slices) {
        const MovieSliceFrame& s = *frame.slices;
        mesh->slicingOn = s.slicingOn;
        mesh->activeSlicePlane = s.activePlane;
        bool* shown[3] = {&mesh->sagSliceShown, &mesh->corSliceShown, &mesh->traSliceShown};
        int* level[3] = {&mesh->sagSlicePos, &mesh->corSlicePos, &mesh->traSlicePos};
        int* side[3] = {&mesh->sagCutSide, &mesh->corCutSide, &mesh->traCutSide};
        for (int p = 0; p < 3; ++p) {
            *shown[p] = s.shown[p];
            // A slice that is not shown keeps the level and side the mesh had.
            if (s.shown[p]) {
                *level[p] = s.level[p];
                *side[p] = s.side[p];
            }
        }
    }
    if (coords) {
        blendFloats(frame.fromXYZ[0], frame.toXYZ[0], frame.t, mesh->vertexX.data(), n);
        blendFloats(frame.fromXYZ[1], frame.toXYZ[1], frame.t, mesh->vertexY.data(), n);
        blendFloats(frame.fromXYZ[2], frame.toXYZ[2], frame.t, mesh->vertexZ.data(), n);
    }
    if (colors) {
        // The blend writes n codes through a bare pointer, so the array must be that long
        // beforehand.
        if (mesh->colorCodes.size() < size_t(n))
            mesh->colorCodes.resize(size_t(n), colorcode::kConvex);
        blendColorCodes(frame.fromColors, frame.toColors, frame.t, *mesh, scene.paint, mesh->colorCodes.data(), n);
    }
    // Follows the coordinate blend, as normals depend on the new positions, and precedes the
    // redraw that shows them.
    computeVertexNormals(*mesh, scene.workerThreads);
    if (frame.beforeRedraw)
        frame.beforeRedraw();
    scene.updateCurrentMesh();
    return true;
}

// Defined here because destroying the unique_ptr members needs the complete movie types, which the
// header only declares.
SceneMovies::SceneMovies() = default;
SceneMovies::~SceneMovies() = default;

SceneMovies& SceneMovies::of(SurfaceScene& scene)
{
    if (SceneMovies* existing = scene.component<SceneMovies>())
        return *existing;
    auto fresh = std::make_unique<SceneMovies>();
    // Taken before the pointer is moved away; the object itself stays where it is, so the
    // reference remains valid.
    SceneMovies& ref = *fresh;
    scene.addComponent(std::move(fresh));
    return ref;
}

void SceneMovies::freeVertexMovie()
{
    vertexMovie.reset();
}

void SceneMovies::freeMovieData3D()
{
    sceneMovie.reset();
    screenBitmapQuad.reset();   // the screen bitmap goes with its movie
}

bool screenBitmapInScreenPlane(const MovieData3D* movie, int currentPlayState)
{
    if (!movie || currentPlayState < 0 || currentPlayState >= movie->nrOfStates())
        return false;
    const SceneMovieState& state = movie->states[size_t(currentPlayState)];
    return !state.bitmaps.empty() && state.bitmaps[0].use2D == 1;
}
