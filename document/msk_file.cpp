/*
 * Reads and writes mask files and paints a mask into a byte volume. Reading checks the header,
 * then the file size, and only then allocates the cells; writing refuses a record whose cell count
 * disagrees with its box. Painting walks the voxels of the box and looks up the nearest cell of
 * each, with nearestMaskCell as the one place where the rounding is defined.
 */
#include "document/msk_file.h"

#include "foundation/regular_file.h"

#include "foundation/binary_stream.h"
#include "foundation/safe_write.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// A resolution of at least 1 keeps the divisions in cellsX() and its siblings defined. Equal start
// and end pass, as an empty box with no cells.
bool validHeader(const MskFileRecord& m)
{
    return m.resolution >= 1 && m.xEnd >= m.xStart && m.yEnd >= m.yStart && m.zEnd >= m.zStart;
}

// Cell of an anatomical coordinate: nearest cell centre, as floor(d / r + 0.5).
int cellOf(int d, int resolution)
{
    return nearestMaskCell(float(d), resolution);
}

}  // namespace

bool readMskFile(const QString& path, MskFileRecord& out, QString& why)
{
    QFile file(path);
    if (!openRegularFile(file)) {
        why = QStringLiteral("ERROR: Can not open specified mask file \"%1\" !").arg(path);
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    BinaryReader in(&file);
    qint16 h[7] = {0, 0, 0, 0, 0, 0, 0};
    for (qint16& v : h)
        in.read(v);
    if (!in.ok()) {
        why = QStringLiteral("mask file \"%1\" is shorter than its header promises").arg(name);
        return false;
    }
    MskFileRecord m;
    m.resolution = h[0];
    m.xStart = h[1];
    m.xEnd = h[2];
    m.yStart = h[3];
    m.yEnd = h[4];
    m.zStart = h[5];
    m.zEnd = h[6];
    if (!validHeader(m)) {
        why = QStringLiteral("mask file \"%1\" has an invalid header (resolution %2, box %3-%4, %5-%6, %7-%8)")
                  .arg(name)
                  .arg(m.resolution)
                  .arg(m.xStart)
                  .arg(m.xEnd)
                  .arg(m.yStart)
                  .arg(m.yEnd)
                  .arg(m.zStart)
                  .arg(m.zEnd);
        return false;
    }
    // Computed in 64 bits, as three int16 ranges can multiply beyond an int. The box 57-231,
    // 52-172, 59-197 at resolution 3 gives 58 * 40 * 46 = 106720 cells.
    const qint64 count = qint64(m.cellsX()) * m.cellsY() * m.cellsZ();
    // Compared before the resize, so a header promising more than the file holds costs no memory.
    // Surplus bytes at the end are accepted.
    if (count > file.size() - in.pos()) {
        why = QStringLiteral("mask file \"%1\" is shorter than its header promises").arg(name);
        return false;
    }
    try {
        m.cells.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory for creating mask volume!");
        return false;
    }
    if (!in.readArray(m.cells.data(), count)) {
        why = QStringLiteral("mask file \"%1\" is shorter than its header promises").arg(name);
        return false;
    }
    // The caller's record is replaced only here, so it keeps its content on every failure.
    out = std::move(m);
    return true;
}

bool writeMskFile(const QString& path, const MskFileRecord& m, QString& why)
{
    // -1 stands for an invalid header and also avoids dividing by a resolution of 0.
    const qint64 count = validHeader(m) ? qint64(m.cellsX()) * m.cellsY() * m.cellsZ() : -1;
    if (count < 0 || qint64(m.cells.size()) != count) {
        why = QStringLiteral("the mask's header does not fit its cells");
        return false;
    }
    return saveFileSafely(
        path,
        [&](QIODevice& device, QString& w) {
            BinaryWriter out(&device);
            for (int v : {m.resolution, m.xStart, m.xEnd, m.yStart, m.yEnd, m.zStart, m.zEnd})
                out.write(qint16(v));
            out.writeArray(m.cells.data(), count);
            if (!out.ok())
                w = device.errorString();
            return out.ok();
        },
        why);
}

std::int64_t countMaskCells(const MskFileRecord& mask)
{
    return std::count_if(mask.cells.begin(), mask.cells.end(), [](unsigned char c) { return c != 0; });
}

int nearestMaskCell(float offset, int resolution)
{
    // Rounds with floor because a cast alone would cut toward zero. At resolution 3, offset 4
    // gives floor(1.83) = 1 and offset 5 gives floor(2.17) = 2.
    return int(std::floor(offset / float(resolution) + 0.5f));
}

void markMaskVoxels(const MskFileRecord& m, int dimX, int dimY, int dimZ, unsigned char* volume,
                    unsigned char value)
{
    // The cells must match the header, as they do after readMskFile; their number is not checked
    // here.
    if (!validHeader(m) || !volume)
        return;
    const int nx = m.cellsX(), ny = m.cellsY(), nz = m.cellsZ();
    const qint64 sliceSize = qint64(dimX) * dimY;
    // Box and volume are intersected first, so a box reaching outside the volume never yields an
    // index outside it.
    for (int z = std::max(m.zStart, 0); z < std::min(m.zEnd, dimZ); ++z) {
        const int mz = cellOf(z - m.zStart, m.resolution);
        // Rounding can point past the last cell: in a box 0-6 at resolution 3 there are two cells,
        // and voxel 5 rounds to cell 2. Such voxels stay unmarked.
        if (mz >= nz)
            continue;
        for (int y = std::max(m.yStart, 0); y < std::min(m.yEnd, dimY); ++y) {
            const int my = cellOf(y - m.yStart, m.resolution);
            if (my >= ny)
                continue;
            const unsigned char* row = m.cells.data() + (qint64(mz) * ny + my) * nx;
            unsigned char* dst = volume + z * sliceSize + qint64(y) * dimX;
            for (int x = std::max(m.xStart, 0); x < std::min(m.xEnd, dimX); ++x) {
                const int mx = cellOf(x - m.xStart, m.resolution);
                // Voxels of zero cells keep their value, so several masks can be painted into one
                // volume.
                if (mx < nx && row[mx] != 0)
                    dst[x] = value;
            }
        }
    }
}
