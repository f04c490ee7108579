#pragma once
// How a movie frame reaches the scene. A movie computes a MovieFrame (values
// and views into two of its states); applyFrame is the one place that writes
// a frame into the current mesh: it checks the vertex count first, then
// blends, recomputes the normals and asks for a redraw. SceneMovies is the
// scene's part that owns its two movies and the screen bitmap the renderer
// shows.
//
//   MovieFrame frame = movie.frameOf(s, f, *scene.current(), scene.paint);
//   if (!applyFrame(scene, frame)) player.stop();

#include "surface/scene/surface_scene.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MeshVertexMovie;
class MovieData3D;

struct MovieViewpointFrame
{
    std::array<double, 3> translation{}, rotation{};
    bool perspective = true;
};

struct MovieSliceFrame
{
    bool slicingOn = false;
    std::array<bool, 3> shown{};
    std::array<int, 3> level{}, side{};
    int activePlane = 0;
};

struct MovieFrame
{
    // The vertices the blended arrays need; the current mesh must have exactly as many.
    int vertexCount = 0;
    float t = 0;
    std::optional<MovieViewpointFrame> viewpoint;
    std::optional<MovieSliceFrame> slices;
    // Coordinates of the two states (x, y, z each), null when not blended.
    std::array<const float*, 3> fromXYZ{}, toXYZ{};
    const int* fromColors = nullptr;
    const int* toColors = nullptr;
    // Shown when the current mesh has another vertex count.
    QString mismatchMessage;
    // Runs after the frame is written, before the redraw (the screen bitmap).
    std::function<void()> beforeRedraw;
};

// Writes the frame into the scene's current mesh and viewpoint, recomputes
// the normals and redraws. False, with the frame's message, when the mesh's
// vertex count differs; false silently without a current mesh.
[[nodiscard]] bool applyFrame(SurfaceScene& scene, const MovieFrame& frame);

// What showing a frame needs of the 3D view besides its scene.
struct MovieViewHooks
{
    std::function<void()> takeFocus;
    // The viewpoint changed: an open viewpoint dialog follows (every frame
    // builds the projection anew).
    std::function<void()> viewpointChanged;
    // Saves the picture as now drawn; false (after a message) when it failed.
    std::function<bool(const QString& name)> saveSnapshot;
};

// Placement of the screen bitmap's quad.
struct ScreenBitmapQuad
{
    float size = 100, distance = 130, upDownShift = 0, leftRightShift = -10;
    bool screenPlane = false;   // the 2D flag: in the screen plane, not in the scene
};

class SceneMovies : public SceneComponent
{
public:
    SceneMovies();
    ~SceneMovies() override;
    static SceneMovies& of(SurfaceScene& scene);

    std::unique_ptr<MeshVertexMovie> vertexMovie;
    std::unique_ptr<MovieData3D> sceneMovie;
    MovieViewHooks hooks;

    // The screen bitmap (512 x 512 RGBA) and its quad; no quad: nothing is drawn.
    std::vector<std::uint8_t> screenBitmap;
    std::optional<ScreenBitmapQuad> screenBitmapQuad;
    // Changes whenever the texture must be made again from the buffer.
    std::uint64_t screenBitmapStamp = 0;

    void freeVertexMovie();
    // Also takes the screen bitmap out of the scene.
    void freeMovieData3D();
};

// Whether the screen bitmap goes into the screen plane: the player's state
// names a state of the movie with a bitmap whose first bitmap has the 2D flag.
bool screenBitmapInScreenPlane(const MovieData3D* movie, int currentPlayState);
