#pragma once
// The VMV vertex movie file: little-endian, int16 version 1, the counts, the
// two option flags, the first mesh's name, then per state its vertices (x, y,
// z, nx, ny, nz and, with colours, the code), its viewpoint (with the option),
// its frame count and its name. The reader checks every count against the
// file's size, bounds the names and fails on a short file; it fills a fresh
// movie that the caller swaps in.
//
//   MeshVertexMovie fresh; QString why;
//   if (readVmvFile(path, fresh, why) == VmvRead::Ok) movies.vertexMovie = std::make_unique<...>(std::move(fresh));

#include "surface/movies/vertex_movie.h"

#include <QString>

enum class VmvRead { Ok, UnknownVersion, Failed };

// The longest first mesh name a file may hold.
inline constexpr int kMaxVmvMeshName = 1024;

[[nodiscard]] VmvRead readVmvFile(const QString& path, MeshVertexMovie& out, QString& why);
// Replaces the file only when the whole movie was written.
[[nodiscard]] bool writeVmvFile(const QString& path, const MeshVertexMovie& movie, QString& why);

// The operations of the 3D view: read into a new movie that replaces the
// scene's only on success, and write; each reports its failure once.
[[nodiscard]] bool loadVertexMovie(SceneMovies& movies, const QString& fileName);
[[nodiscard]] bool saveVertexMovie(const MeshVertexMovie& movie, const QString& fileName);

// Reads a zero-ended name of at most maxLength characters; false (stream
// kept in step) for a longer one or a short file.
class BinaryReader;
[[nodiscard]] bool readBoundedName(BinaryReader& in, int maxLength, QString& out);
