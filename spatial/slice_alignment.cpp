/*
 * Stores per-slice placements as SBT text and draws placed slices into a picture. writeSbtFile and
 * readSbtFile mirror each other, so the order of values and the version number on one side must
 * match what the other expects. Both draw functions turn their parameters into a matrix that leads
 * from a picture pixel back to a volume position, and drawThrough samples the volume there. Pixels
 * without a visible sample keep what was drawn before, so the order in which a caller draws the
 * layers decides which one ends on top.
 */
#include "spatial/slice_alignment.h"

#include "foundation/regular_file.h"

#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/keyword_text.h"
#include "foundation/safe_write.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

// The text stream's default real form.
QString real(float v)
{
    // Six significant digits: 12.3456789 is stored as 12.3457, so a value read back can differ
    // slightly.
    return QString::number(double(v), 'g', 6);
}

// Trilinear sample at p, or -1 outside. A neighbour with weight 0 need not exist.
int sample(const AlignedVolume& v, const C3dVector& p)
{
    const auto axis = [](float c, int dim, int& c0, float& f) {
        // The negated range test also rejects NaN. With dim 10, 9.0 passes with c0 = 9 and f = 0,
        // while 9.25 fails because voxel 10 does not exist.
        if (!(c >= 0.0f && c < float(dim)))
            return false;
        c0 = int(c);
        f = c - float(c0);
        return c0 + 1 < dim || f == 0.0f;
    };
    int x0, y0, z0;
    float fx, fy, fz;
    if (!axis(p.x, v.dimX, x0, fx) || !axis(p.y, v.dimY, y0, fy) || !axis(p.z, v.dimZ, z0, fz))
        return -1;
    const qint64 sx = 1, sy = v.dimX, sz = qint64(v.dimX) * v.dimY;
    const qint64 base = z0 * sz + y0 * sy + x0;
    // A zero weight gets a zero offset, so on the last voxel of an axis the second read falls on
    // the same voxel instead of past the data.
    const qint64 dx = fx > 0.0f ? sx : 0, dy = fy > 0.0f ? sy : 0, dz = fz > 0.0f ? sz : 0;
    const std::uint8_t* d = v.data;
    const float c00 = d[base] * (1 - fx) + d[base + dx] * fx;
    const float c10 = d[base + dy] * (1 - fx) + d[base + dy + dx] * fx;
    const float c01 = d[base + dz] * (1 - fx) + d[base + dz + dx] * fx;
    const float c11 = d[base + dz + dy] * (1 - fx) + d[base + dz + dy + dx] * fx;
    const float c0 = c00 * (1 - fy) + c10 * fy;
    const float c1 = c01 * (1 - fy) + c11 * fy;
    return int(c0 * (1 - fz) + c1 * fz + 0.5f);
}

void drawThrough(QImage& image, const AlignedVolume& v, const C3dMatrix& m, float planeZ, float cz,
                 const VoxelColour& colour, SliceLayer layer)
{
    const float cx = float(v.dimX - 1) / 2.0f, cy = float(v.dimY - 1) / 2.0f;
    for (int y = 0; y < v.dimY && y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < v.dimX && x < image.width(); ++x) {
            // Rotation and scale act about the volume centre, so the pixel is taken relative to it
            // before the matrix and moved back after.
            C3dVector p = m * C3dVector(float(x) - cx, float(y) - cy, planeZ - cz);
            p = C3dVector(p.x + cx, p.y + cy, p.z + cz);
            const int value = sample(v, p);
            if (value < 0)
                continue;
            int r = value, g = value, b = value;
            if (colour)
                colour(value, r, g, b);
            // Red is tested after colouring: in plain grey, values 0 to 10 count as transparent.
            if (r <= 10)
                continue;
            // A grey of 100 becomes (50, 50, 150) behind and (50, 150, 50) before; 200 boosts to
            // 300 and is cut to 255.
            const auto boosted = [](int c) { return std::min(255, int(1.5f * float(c) + 0.5f)); };
            switch (layer) {
            case SliceLayer::Behind: line[x] = qRgb(r / 2, g / 2, boosted(b)); break;
            case SliceLayer::Before: line[x] = qRgb(r / 2, boosted(g), b / 2); break;
            case SliceLayer::Current: line[x] = qRgb(r, g, b); break;
            }
        }
    }
}

}   // namespace

bool writeSbtFile(const QString& path, const SbtContents& sbt, QString& why)
{
    // A name stands between double quotes: one holding a quote would read back as another.
    for (const SliceAlignmentRecord& r : sbt.records)
        if (r.name.contains(QLatin1Char('"'))) {
            why = QStringLiteral("ERROR: The slice name \"%1\" holds a double quote and can not be written to the SBT "
                                 "file.")
                      .arg(r.name);
            return false;
        }
    QString s;
    // Version 2 tells readSbtFile to expect quoted names and the block of nine numbers at the end.
    s += QStringLiteral("\nFileVersion:        2\n\n");
    s += QStringLiteral("NrOfSlices:         %1\n\n").arg(sbt.records.size());
    for (const SliceAlignmentRecord& r : sbt.records) {
        s += QStringLiteral("SliceName:    \"%1\"\n").arg(r.name);
        s += QStringLiteral("TranslationX: %1\n").arg(real(r.translationX));
        s += QStringLiteral("TranslationY: %1\n").arg(real(r.translationY));
        s += QStringLiteral("Angle:        %1\n\n").arg(real(r.angle));
    }
    s += QStringLiteral("VMR2ToVMR1AlignmentMatrix:\n");
    for (int row = 0; row < 3; ++row)
        s += QStringLiteral("%1 %2 %3\n")
                 .arg(real(sbt.secondVolume[size_t(3 * row)]), real(sbt.secondVolume[size_t(3 * row + 1)]),
                      real(sbt.secondVolume[size_t(3 * row + 2)]));
    s += QLatin1Char('\n');
    QString inner;
    if (!saveBytesSafely(path, s.toUtf8(), inner)) {
        why = QStringLiteral("WARNING: Can not open file: %1").arg(path);
        return false;
    }
    return true;
}

bool readSbtFile(const QString& path, int dimZ, SbtContents& out, QString& why)
{
    // Far above a transformation for each of thousands of slices.
    constexpr qint64 kMaxSbtFileSize = qint64(16) << 20;
    QFile file(path);
    QString reason;
    if (!openRegularFile(file, reason, kMaxSbtFileSize)) {
        why = withOpenReason(QStringLiteral("ERROR: Can not open file: \"%1\" !").arg(path), path, reason);
        return false;
    }
    KeywordText t(QString::fromUtf8(file.readAll()));
    const QString damaged = QStringLiteral("ERROR: The SBT file \"%1\" ends early or is damaged.").arg(path);
    int version = 0, count = 0;
    if (!t.pair(version) || !t.pair(count)) {
        why = damaged;
        return false;
    }
    // Checked before the records are resized, so a damaged count can not ask for a huge
    // allocation.
    if (count != dimZ) {
        why = QStringLiteral(
            "Number of slices described in SBT file does not correspond to number of slices in VMR file!");
        return false;
    }
    SbtContents read;
    read.secondVolume = out.secondVolume;
    read.records.resize(size_t(std::max(count, 0)));
    for (SliceAlignmentRecord& r : read.records) {
        // The first word is the label. A version 1 name is a single word, while a quoted one may
        // hold spaces.
        const bool named = t.word() && (version >= 2 ? t.quoted(r.name) : t.word(r.name));
        if (!named || !t.pair(r.translationX) || !t.pair(r.translationY) || !t.pair(r.angle)) {
            why = damaged;
            return false;
        }
        r.name.truncate(kMaxSliceNameLength);
    }
    if (version >= 2) {
        bool ok = t.word();
        for (float& v : read.secondVolume)
            ok = ok && t.number(v);
        if (!ok) {
            why = damaged;
            return false;
        }
    }
    // out is replaced after the last check, so each failing return above leaves it untouched.
    out = std::move(read);
    return true;
}

std::vector<SliceAlignmentRecord> emptySliceAlignment(int dimZ)
{
    SliceAlignmentRecord empty;
    empty.name = QStringLiteral("<noname> - Load SBT file");
    // A negative dimZ would become a huge size_t, so it counts as 0.
    return std::vector<SliceAlignmentRecord>(size_t(std::max(dimZ, 0)), empty);
}

void drawAlignedSliceLayer(QImage& image, const AlignedVolume& volume, int k, const SliceAlignmentRecord& placement,
                           SliceLayer layer, const VoxelColour& colour)
{
    if (!volume.data)
        return;
    C3dMatrix m;
    // The placement is negated because the matrix leads from picture to volume: with translation X
    // of 3 and no angle, pixel 10 takes voxel 7, which shows the slice moved by +3.
    m.Translate(-placement.translationX, -placement.translationY, 0.0f);
    m.Rotate(0.0f, 0.0f, -placement.angle);
    m.Scale(1.0f, 1.0f, 1.0f);
    drawThrough(image, volume, m, float(k), float(volume.dimZ - 1) / 2.0f, colour, layer);
}

void drawSecondVolumeSlice(QImage& image, const AlignedVolume& second, int s, const SecondVolumeParameters& params,
                           const VoxelColour& colour)
{
    if (!second.data)
        return;
    // A scale of 0 would divide by zero below. The reciprocal fits the picture-to-volume
    // direction: scale 2 halves the steps through the volume and so doubles its size.
    const auto scale = [&](int i) { return params[size_t(i)] == 0.0f ? 1.0f : params[size_t(i)]; };
    C3dMatrix m;
    m.Translate(-params[0], -params[1], params[2]);
    m.Rotate(-params[3], -params[4], -params[5]);
    m.Scale(1.0f / scale(6), 1.0f / scale(7), 1.0f / scale(8));
    drawThrough(image, second, m, float(s), float(second.dimZ - 1) / 2.0f, colour, SliceLayer::Current);
}
