// Scene movies: the CMV reader (bitmap names resolved beside the input), a
// round trip of what it read, and every segment's first and last frames.

#include "fuzz/fuzz_support.h"
#include "fuzz/movie_fuzz_support.h"
#include "surface/movies/cmv_file.h"

// Reads the input as a movie, writes it to a scratch file and reads that back, then plays the
// movie first read on a scene built for its vertex and state counts. A step that yields no movie
// or no scene ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".cmv");
    MovieData3D movie;
    CmvRenderSize renderSize;
    QString why;
    const CmvRead result = readCmvFile(input.path(), movie, renderSize, why);
    input.requireReason(result != CmvRead::Failed, why, "readCmvFile");
    if (result != CmvRead::Ok)
        return 0;
    // Segment s - 1 runs from state s - 1 to state s, so three states give segments 0 and 1.
    for (int s = 1; s < movie.nrOfStates(); ++s)
        input.require(movie.segmentLength(s - 1) >= 1, "frame numbers that do not rise were read");
    const QString copy = input.scratchPath(".cmv");
    input.require(writeCmvFile(copy, movie, renderSize, why), "a movie read can not be written");
    MovieData3D back;
    CmvRenderSize backSize;
    input.require(readCmvFile(copy, back, backSize, why) == CmvRead::Ok, "a written movie can not be read");
    input.require(back.nrOfStates() == movie.nrOfStates() && backSize.width == renderSize.width,
                  "a written movie reads back differently");
    std::unique_ptr<SurfaceScene> shown = sceneForMovie(movie.nrOfVertices, movie.nrOfStates());
    if (!shown)
        return 0;
    SurfaceScene& scene = *shown;
    SceneMovies& movies = SceneMovies::of(scene);
    for (int s = 0; s + 1 < movie.nrOfStates(); ++s)
        for (int f : {0, 1, movie.segmentLength(s)})
            input.require(movie.setAnimationStateFrame(s, f, scene, movies, false, QString(), false),
                          "a frame is refused");
    return 0;
}
