/*
 * Maps backwards: each pixel becomes a centred position, the matrix carries it into the volume,
 * and the voxel found there gives the grey.
 */
#include "spatial/orientation_preview.h"

#include <cmath>

QImage renderOrientationPreview(const std::uint8_t* volume, int dimX, int dimY, int dimZ, const C3dMatrix& m)
{
    QImage image(128, 128, QImage::Format_RGB32);
    image.fill(Qt::black);
    if (!volume || dimX <= 0 || dimY <= 0 || dimZ <= 0)
        return image;
    const float cx = float(dimX - 1) / 2.0f, cy = float(dimY - 1) / 2.0f, cz = float(dimZ - 1) / 2.0f;
    const qint64 plane = qint64(dimX) * dimY;
    for (int r = 0; r < 128; ++r) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(r));
        for (int q = 0; q < 128; ++q) {
            // Steps of 2 from -127.5 to 126.5. With an identity matrix and dimX 256, cx is 127.5,
            // so q = 0 reads voxel 0 and q = 127 reads voxel 254.
            const C3dVector p = m * C3dVector(2.0f * float(q) - 127.5f, 2.0f * float(r) - 127.5f, 0.5f);
            const float fx = std::floor(p.x + cx + 0.5f), fy = std::floor(p.y + cy + 0.5f),
                        fz = std::floor(p.z + cz + 0.5f);
            // Written as a negated inside test so that NaN is refused too, before the conversion
            // to an integer index.
            if (!(fx >= 0.0f && fx < float(dimX) && fy >= 0.0f && fy < float(dimY) && fz >= 0.0f && fz < float(dimZ)))
                continue;
            const int v = volume[qint64(fz) * plane + qint64(fy) * dimX + qint64(fx)];
            line[q] = qRgb(v, v, v);
        }
    }
    return image;
}
