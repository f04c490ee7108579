/*
 * Cuts parallel slices out of a byte volume and paints each as a 32-bit image. reslicedSliceImages
 * finds the length of the fixed axis, has reslicedSlicePositions spread the positions around its
 * middle, and calls reslicedSliceImage for each position that differs from the one before. For a
 * pixel, PlaneMapping gives the voxel, the base table its colour, and the optional mark and map
 * functions are then laid over it in that order. Unusable input gives null images rather than an
 * error.
 */
#include "spatial/resliced_amr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

int resliceAxisLength(const ResliceVolume& volume, int orientation)
{
    switch (orientation) {
    case kResliceAxial: return volume.dimY;
    case kResliceCoronal: return volume.dimX;
    case kResliceSagittal: return volume.dimZ;
    // The 0 makes every position fail the range test in reslicedSliceImage, so an unknown code
    // never reaches the voxel mapping.
    default: return 0;
    }
}

std::vector<int> reslicedSlicePositions(int length, int nrOfSlices, float sliceDistance)
{
    std::vector<int> positions;
    if (nrOfSlices < 1 || length < 1)
        return positions;
    // A distance that is no number, or beyond any axis, is taken as 0 or the
    // largest step; 64-bit sums keep huge steps from wrapping.
    const double d = std::isfinite(sliceDistance) ? std::clamp(double(sliceDistance), -1.0e9, 1.0e9) : 0.0;
    const auto step = std::int64_t(d);
    // Both halves are integer divisions: length 256, 25 slices and step 5 start at 128 - 12 * 5 =
    // 68 and end at 188. With an even count, one more slice comes before the middle than after it.
    const std::int64_t first = std::int64_t(length / 2) - std::int64_t(nrOfSlices / 2) * step;
    positions.reserve(size_t(nrOfSlices));
    for (int n = 0; n < nrOfSlices; ++n)
        positions.push_back(int(std::clamp<std::int64_t>(first + n * step, 0, length - 1)));
    return positions;
}

int blendColourChannel(int top, int below, float a)
{
    const float v = float(top) * a + float(below) * (1.0f - a) + 0.5f;
    // The negated test also sends NaN to 0, since converting NaN to int is undefined.
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : int(v);
}

namespace {

// Voxel of image pixel (i, j) on the slice at `position`.
struct PlaneMapping {
    int width = 0, height = 0;
    int orientation = 0;
    int position = 0;
    void voxel(int i, int j, int& x, int& y, int& z) const
    {
        switch (orientation) {
        case kResliceAxial: x = j, y = position, z = i; break;
        case kResliceCoronal: x = position, y = j, z = i; break;
        default: x = i, y = j, z = position; break;
        }
    }
};

}   // namespace

QImage reslicedSliceImage(const ResliceVolume& volume, int orientation, int position, const ResliceColours& colours)
{
    const int length = resliceAxisLength(volume, orientation);
    if (!volume.voxels || volume.dimX < 1 || volume.dimY < 1 || volume.dimZ < 1 || position < 0 || position >= length)
        return {};
    PlaneMapping plane;
    plane.orientation = orientation;
    plane.position = position;
    // Width and height must span the same axes that voxel() gives to i and j, or the voxel index
    // leaves the volume.
    plane.width = orientation == kResliceSagittal ? volume.dimX : volume.dimZ;
    plane.height = orientation == kResliceAxial ? volume.dimX : volume.dimY;
    QImage image(plane.width, plane.height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const qint64 rowStride = volume.dimX;
    const qint64 sliceStride = qint64(volume.dimX) * volume.dimY;
    const bool marks = bool(colours.mark);
    const bool maps = bool(colours.map);
    for (int j = 0; j < plane.height; ++j) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(j));
        for (int i = 0; i < plane.width; ++i) {
            int x = 0, y = 0, z = 0;
            plane.voxel(i, j, x, y, z);
            const int v = volume.voxels[z * sliceStride + y * rowStride + x];
            const QRgb c = colours.base[size_t(v)];
            int r = qRed(c), g = qGreen(c), b = qBlue(c);
            if (marks) {
                const MapColour m = colours.mark(x, y, z);
                if (m.isColour()) {
                    r = blendColourChannel(m.r, r, colours.markOpacity);
                    g = blendColourChannel(m.g, g, colours.markOpacity);
                    b = blendColourChannel(m.b, b, colours.markOpacity);
                }
            }
            // The test uses the raw voxel value, so a mark painted on a zero voxel does not let
            // the map through.
            if (maps && (!colours.mapsOnlyOnNonZeroVoxels || v != 0)) {
                const MapColour m = colours.map(x, y, z, r, g, b);
                if (m.isColour()) {
                    if (colours.mapOpacity != 1.0f) {
                        r = blendColourChannel(m.r, r, colours.mapOpacity);
                        g = blendColourChannel(m.g, g, colours.mapOpacity);
                        b = blendColourChannel(m.b, b, colours.mapOpacity);
                    } else {
                        // qRgb keeps just the low 8 bits of a channel, so 256 would turn into 0
                        // without the limit.
                        r = std::clamp(m.r, 0, 255), g = std::clamp(m.g, 0, 255), b = std::clamp(m.b, 0, 255);
                    }
                }
            }
            row[i] = qRgb(r, g, b);
        }
    }
    return image;
}

std::vector<QImage> reslicedSliceImages(const ResliceVolume& volume, int nrOfSlices, float sliceDistance,
                                        int orientation, const ResliceColours& colours)
{
    std::vector<QImage> slices(size_t(std::max(nrOfSlices, 0)));
    const int length = resliceAxisLength(volume, orientation);
    if (length < 1)
        return slices;
    const std::vector<int> positions = reslicedSlicePositions(length, nrOfSlices, sliceDistance);
    // Positions run in one direction, so equal ones are neighbours; the copied image shares its
    // pixels until one of them is changed.
    for (size_t n = 0; n < positions.size(); ++n) {
        // Slices past either end repeat the border plane: paint it once.
        if (n > 0 && positions[n] == positions[n - 1])
            slices[n] = slices[n - 1];
        else
            slices[n] = reslicedSliceImage(volume, orientation, positions[n], colours);
    }
    return slices;
}
