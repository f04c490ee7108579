/*
 * Computes the values that lie between two movie states, and turns a picture into the fixed-size
 * buffer of the screen bitmap. Colour codes can not be blended as numbers, so they are split into
 * red, green and blue, mixed by channel and packed again, with a shortcut for pairs that are
 * packed already. Nothing is kept between calls, and blended arrays go into memory that the caller
 * owns.
 */
#include "surface/movies/movie_frames.h"

#include "views/slice/marker_tables.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <limits>

void blendFloats(const float* a, const float* b, float t, float* out, int n)
{
    const float u = 1.0f - t;
    // At t = 0.25 the values 10 and 20 give 7.5 + 5 = 12.5. Each element depends on its own index
    // alone, which is why out may be one of the inputs.
    for (int i = 0; i < n; ++i)
        out[i] = u * a[i] + t * b[i];
}

std::array<int, 3> movieChannelsOfCode(int code, const SurfaceMesh& mesh, const PaintColorTables& paint)
{
    using namespace colorcode;
    // Shifting and masking gives the channels back only as long as kPackedBase has its low 24 bits
    // clear.
    if (code >= kPackedBase)
        return {(code >> 16) & 255, (code >> 8) & 255, code & 255};
    if (code >= kLookUpTableBase && code < kPaintBase) {
        const size_t i = size_t(code - kLookUpTableBase);
        // A code beyond the end of the table falls through to colorOfCode instead of indexing out
        // of range.
        if (i < g_lut_r.size())
            return {int(g_lut_r[i]), int(g_lut_g[i]), int(g_lut_b[i])};
    }
    const Rgb c = colorOfCode(code, mesh, paint);
    return {int(c.r * 255.0f), int(c.g * 255.0f), int(c.b * 255.0f)};
}

int blendColorCode(int c1, int c2, float t, const SurfaceMesh& mesh, const PaintColorTables& paint)
{
    if (c1 < 0 || c2 < 0)
        return -1;
    const float u = 1.0f - t;
    const std::array<int, 3> a = movieChannelsOfCode(c1, mesh, paint);
    const std::array<int, 3> b = movieChannelsOfCode(c2, mesh, paint);
    // Truncated, not rounded: red 255 fading to 0 at t = 0.25 gives 191.25, so 191, which the
    // packing below moves to bits 16 to 23.
    const int r = int(float(b[0]) * t + float(a[0]) * u);
    const int g = int(float(b[1]) * t + float(a[1]) * u);
    const int bl = int(float(b[2]) * t + float(a[2]) * u);
    return colorcode::kPackedBase + r * 65536 + g * 256 + bl;
}

void blendColorCodes(const int* a, const int* b, float t, const SurfaceMesh& mesh, const PaintColorTables& paint,
                     int* out, int n)
{
    using namespace colorcode;
    const float u = 1.0f - t;
    for (int i = 0; i < n; ++i) {
        const int c1 = a[i], c2 = b[i];
        if (c1 < 0 || c2 < 0) {
            out[i] = -1;
        } else if (c1 >= kPackedBase && c2 >= kPackedBase) {
            // The common case (overlay colours) without the table look-ups.
            const int r = int(float((c2 >> 16) & 255) * t + float((c1 >> 16) & 255) * u);
            const int g = int(float((c2 >> 8) & 255) * t + float((c1 >> 8) & 255) * u);
            const int bl = int(float(c2 & 255) * t + float(c1 & 255) * u);
            out[i] = kPackedBase + r * 65536 + g * 256 + bl;
        } else {
            // Pairs with just one packed code come here as well. The result is a packed colour
            // even at t = 0, so the original code does not survive a blend.
            out[i] = blendColorCode(c1, c2, t, mesh, paint);
        }
    }
}

int roundSliceLevel(float blended)
{
    // Levels from a file may lie at the ends of the int range.
    const double rounded = std::floor(double(blended + 0.5f));
    // Clamped while still a double, since converting a value outside the int range is undefined
    // and a double holds both limits exactly.
    return int(std::clamp(rounded, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

std::vector<std::uint8_t> screenBitmapBuffer(const QImage& image)
{
    constexpr int S = kScreenBitmapSize;
    std::vector<std::uint8_t> buffer(size_t(S) * S * 4, 0);
    if (image.isNull())
        return buffer;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();
    // A 600 x 400 image gets the offsets -44 and 56: 44 columns are cut off at the left, and 56
    // rows stay transparent at the top.
    const int offsetX = (S - w) / 2, offsetY = (S - h) / 2;   // truncating, as C divides
    for (int y = 0; y < S; ++y) {
        const int iy = y - offsetY;
        if (iy < 0 || iy >= h)
            continue;
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(iy));
        std::uint8_t* row = buffer.data() + size_t(y) * S * 4;
        for (int x = 0; x < S; ++x) {
            const int ix = x - offsetX;
            if (ix < 0 || ix >= w)
                continue;
            const QRgb p = line[ix];
            std::uint8_t* px = row + size_t(x) * 4;
            px[0] = std::uint8_t(qRed(p));
            px[1] = std::uint8_t(qGreen(p));
            px[2] = std::uint8_t(qBlue(p));
            px[3] = (qRed(p) | qGreen(p) | qBlue(p)) == 0 ? 0 : 255;
        }
    }
    return buffer;
}

QString movieSnapshotName(const QString& baseName, int frameNumber)
{
    return QStringLiteral("%1-%2").arg(baseName).arg(frameNumber);
}
