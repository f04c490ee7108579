#pragma once
// The arithmetic both kinds of movie share, as pure functions over plain
// arrays: linear blending of coordinates and of colour codes, the rounding of
// blended slice levels, the screen-bitmap buffer and snapshot names.
//
//   blendFloats(a.data(), b.data(), t, mesh.vertexX.data(), n);
//   blendColorCodes(ca.data(), cb.data(), t, mesh, paint, mesh.colorCodes.data(), n);

#include "surface/mesh/color_codes.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class QImage;

// The weight of frame f of a transition of `frames` frames, in single precision.
inline float movieWeight(int f, int frames)
{
    return float(f) / float(frames);
}

// out[i] = (1 - t) a[i] + t b[i]; out may be a or b.
void blendFloats(const float* a, const float* b, float t, float* out, int n);

// Red, green and blue (0..255) of a colour code as a movie blends it:
// packed and look-up-table codes give their bytes, paint and curvature
// colours their 0..1 channels times 255, truncated.
std::array<int, 3> movieChannelsOfCode(int code, const SurfaceMesh& mesh, const PaintColorTables& paint);

// The packed blend of two codes at weight t; -1 when either is negative.
int blendColorCode(int c1, int c2, float t, const SurfaceMesh& mesh, const PaintColorTables& paint);
void blendColorCodes(const int* a, const int* b, float t, const SurfaceMesh& mesh, const PaintColorTables& paint,
                     int* out, int n);

// A blended slice level rounded half up: -2.5 -> -2, 2.5 -> 3.
int roundSliceLevel(float blended);

// The screen bitmap: 512 x 512 RGBA bytes, rows of 2048.
inline constexpr int kScreenBitmapSize = 512;
// The image centred (cropped when larger, transparent black around it when
// smaller); a pure black pixel gets alpha 0, every other one alpha 255. A
// null image gives a transparent buffer.
std::vector<std::uint8_t> screenBitmapBuffer(const QImage& image);

// "%1-%2" of the base name and the frame number, no leading zeros.
QString movieSnapshotName(const QString& baseName, int frameNumber);
