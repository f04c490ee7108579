// Resampling one slice image through a rigid 2D motion, and the alignment of
// a run of histological slices, each to its already aligned upper neighbour.

#include "document/cerebrix_zn_doc.h"
#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/feedback.h"
#include "foundation/safe_write.h"

#include <QByteArray>
#include <QImage>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kSliceEdge = 256;
constexpr int kSliceBytes = kSliceEdge * kSliceEdge;

QImage newSliceImage()
{
    QImage image(kSliceEdge, kSliceEdge, QImage::Format_Indexed8);
    QList<QRgb> colours(256);
    for (int i = 0; i < 256; ++i) {
        // Black below 10, a grey ramp, white from 246; the computation uses the indices only.
        const int grey = i < 10 ? 0 : i >= 246 ? 255 : std::min(255, (i - 10) * 255 / 215);
        colours[i] = qRgb(grey, grey, grey);
    }
    image.setColorTable(colours);
    return image;
}

void copySliceToImage(const unsigned char* slice, QImage& image)
{
    for (int y = 0; y < kSliceEdge; ++y)
        std::memcpy(image.scanLine(y), slice + y * kSliceEdge, kSliceEdge);
}

void copyImageToSlice(const QImage& image, unsigned char* slice)
{
    for (int y = 0; y < kSliceEdge; ++y)
        std::memcpy(slice + y * kSliceEdge, image.constScanLine(y), kSliceEdge);
}

// Appends text to a log held until the run is done.
void appendTo(QByteArray& log, const QString& text)
{
    log += text.toLatin1();
}

}  // namespace

void CerebrixZnDoc::resliceImage(const QImage& source, QImage& target, float tx, float ty, float rot)
{
    if (source.format() != QImage::Format_Indexed8 || target.format() != QImage::Format_Indexed8)
        return;
    C3dMatrix m;
    m.Translate(-tx, -ty, 0.0f);
    m.Rotate(0.0f, 0.0f, -rot);

    // Never outside either image, whatever the document's resolution fields hold.
    const int w = std::min({ResolutionX, source.width(), target.width()});
    const int h = std::min({ResolutionY, source.height(), target.height()});
    if (w <= 0 || h <= 0)
        return;
    const float halfW = float(w) * 0.5f, halfH = float(h) * 0.5f;
    // M times (px, py, 0), term by term as the matrix-vector product adds them.
    const float m00 = m(0, 0), m01 = m(0, 1), m03 = m(0, 3), m10 = m(1, 0), m11 = m(1, 1), m13 = m(1, 3);
    const unsigned char* src = source.constBits();
    const qsizetype srcLine = source.bytesPerLine();
    unsigned char* dstBits = target.bits();
    const qsizetype dstLine = target.bytesPerLine();
    for (int y = 0; y < h; ++y) {
        unsigned char* out = dstBits + y * dstLine;
        const float py = float(y) - halfH;
        for (int x = 0; x < w; ++x) {
            const float px = float(x) - halfW;
            const float sx = (m00 * px + m01 * py + m03) + halfW, sy = (m10 * px + m11 * py + m13) + halfH;
            const int ix = sx >= 0.0f ? int(sx) : int(sx - 1.0f);
            const int iy = sy >= 0.0f ? int(sy) : int(sy - 1.0f);
            const float fx = sx - float(ix), fy = sy - float(iy);
            unsigned char v = 0;
            if (ix >= 0 && ix < w && iy >= 0 && iy < h) {
                // On the last row or column the missing neighbour is the border pixel itself.
                const int ix1 = std::min(ix + 1, w - 1), iy1 = std::min(iy + 1, h - 1);
                const unsigned char* row0 = src + iy * srcLine;
                const unsigned char* row1 = src + iy1 * srcLine;
                const float value = (1.0f - fx) * (1.0f - fy) * float(row0[ix]) + fx * (1.0f - fy) * float(row0[ix1]) +
                                    fx * fy * float(row1[ix1]) + (1.0f - fx) * fy * float(row1[ix]);
                v = static_cast<unsigned char>(std::clamp(int(value), 0, 255));
            }
            out[x] = v;
        }
    }
}

void CerebrixZnDoc::alignHistologicalSlices()
{
    // The slice addressing below holds for 256 x 256 x 256 volumes only.
    if (ResolutionX != kSliceEdge || ResolutionY != kSliceEdge || DimZ != kSliceEdge ||
        VMRData.size() != size_t(kSliceBytes) * kSliceEdge) {
        showWarningMessageBox(
            QStringLiteral("ERROR: Alignment of histological slices needs a volume of 256 x 256 x 256 voxels."));
        return;
    }
    const int h = ResolutionY, w = ResolutionX;
    QImage reference = newSliceImage(), moving = newSliceImage(), target = newSliceImage();
    QByteArray summary, longLog;

    for (int s = 84; s > 46; --s) {
        copySliceToImage(VMRData.data() + size_t(s + 1) * kSliceBytes, reference);
        copySliceToImage(VMRData.data() + size_t(s) * kSliceBytes, moving);
        float tx = 0.0f, ty = 0.0f, rot = 0.0f;
        float e1 = 0.0f, e2 = 0.0f;
        int it = 0;
        while (true) {
            resliceImage(moving, target, tx, ty, rot);
            float e = 0.0f, gx = 0.0f, gy = 0.0f, gr = 0.0f;
            int n = 0;  // pixels compared; the error and the three gradients are means over them
            for (int y = 10; y < h - 5; ++y) {
                const unsigned char* r = reference.constScanLine(y);
                const unsigned char* t = target.constScanLine(y);
                const unsigned char* tUp = target.constScanLine(y - 1);
                const unsigned char* tDown = target.constScanLine(y + 1);
                for (int x = 10; x < w - 10; ++x) {
                    const float d = float(r[x]) - float(t[x]);
                    e += d * d;
                    ++n;
                    const float tX = 0.5f * d * (float(t[x + 1]) - float(t[x - 1]));
                    gx += tX;
                    const float tY = 0.5f * d * (float(tDown[x]) - float(tUp[x]));
                    gy += tY;
                    const float u = float(x) - 0.5f * float(w) + tx;
                    const float a = std::fabs(u) < 2.0f ? 0.0f : 2.0f * u / float(w);
                    const float v = float(y) - 0.5f * float(h) + ty;
                    const float b = std::fabs(v) < 2.0f ? 0.0f : -(2.0f * v / float(h));
                    gr += b * tX - a * tY;
                }
            }
            float stepX = 0.0f, stepY = 0.0f, stepR = 0.0f;
            if (n > 0) {
                e /= float(n);
                gx /= float(n);
                gy /= float(n);
                gr /= float(n);
                stepX = -0.01f * gx;
                stepY = -0.01f * gy;
                stepR = -0.01f * gr;
                tx += stepX;
                ty += stepY;
                rot += stepR;
            }
            ++it;
            appendTo(longLog, QString::asprintf("slice: %i  it: %i   Error: %f\nGradientX: %f   StepX: %f   TranslX: %f\n"
                                                "GradientY: %f   StepY: %f   TranslY: %f\nGradRot: %f   StepRot: %f   "
                                                "Rot: %f\n\n",
                                                s, it, double(e), double(gx), double(stepX), double(tx), double(gy),
                                                double(stepY), double(ty), double(gr),
                                                std::fabs(stepR) > 0.0001f ? double(std::fabs(stepR)) : 0.0,
                                                double(rot)));
            if (it - 1 > 2 && e > e1 && e1 > e2)
                break;
            e2 = e1;
            e1 = e;
            if (it == 100) {
                it = 101;
                break;
            }
        }
        appendTo(summary, QString::asprintf("slice: %i  n_its: %i   TranslX: %f   TranslY: %f   Rot: %f\n", s, it,
                                            double(tx), double(ty), double(rot)));
        copyImageToSlice(target, VMRData.data() + size_t(s) * kSliceBytes);
    }
    // The logs replace the old ones safely; a name that is no regular file
    // (a pipe would block) is left alone and its log dropped, as is a log
    // that can not be written.
    QString why;
    (void)saveBytesSafely(QStringLiteral("slice_alignment.log"), summary, why);
    (void)saveBytesSafely(QStringLiteral("slice_alignment_long.log"), longLog, why);

    ModifiedFlag = true;
    emit documentChanged();
}
