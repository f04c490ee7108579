#pragma once
// The CMV scene movie file: little-endian, int16 version 1, the counts, the
// render-size option, the mesh name, then per state four flags, the bitmap
// count, the present blocks (vertices, colours, viewpoint, slice planes),
// the bitmap records, the frame number and the state's mesh name. Bitmap
// images are looked up under their stored name, else beside the movie file.
// The reader checks every count against the bytes left, bounds every name to
// 1,024 characters, refuses frame numbers that do not rise and fails on a
// short file; it fills a fresh movie that the caller swaps in.
//
//   MovieData3D fresh; CmvRenderSize size; QString why;
//   if (readCmvFile(path, fresh, size, why) == CmvRead::Ok) movies.sceneMovie = ...;

#include "surface/movies/scene_movie.h"

#include <QString>

enum class CmvRead { Ok, UnknownVersion, Failed };

struct CmvRenderSize
{
    bool use = false;
    int width = 800, height = 600;
};

inline constexpr int kMaxCmvName = 1024;

[[nodiscard]] CmvRead readCmvFile(const QString& path, MovieData3D& out, CmvRenderSize& size, QString& why);
// Replaces the file only when the whole movie was written.
[[nodiscard]] bool writeCmvFile(const QString& path, const MovieData3D& movie, const CmvRenderSize& size,
                                QString& why);

// The movie operations: read into a new movie that replaces the scene's only
// on success (the render size then handed back), and write; each reports its
// failure once.
[[nodiscard]] bool loadSceneMovie(SceneMovies& movies, const QString& fileName, CmvRenderSize& size);
[[nodiscard]] bool saveSceneMovie(const MovieData3D& movie, const QString& fileName, const CmvRenderSize& size);

// Where a stored bitmap name is found: the name itself when it is an absolute
// file, else the name or its file-name part in the movie's folder.
QString resolveMovieBitmap(const QString& storedName, const QString& movieFolder);
