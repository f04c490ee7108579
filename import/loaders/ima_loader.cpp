/*
 * Loads a square 16-bit image stored behind a fixed-size header and, when the settings ask for it,
 * takes the slice geometry from that header. loadImaImage first checks the file size, then lets
 * applyImaHeaderGeometry fill a copy of the caller's geometry, brings the pixels into machine byte
 * order, computes statistics and shrinks large images. The caller's geometry and image are
 * assigned only at the end, so a refused file leaves both as they were.
 */
#include "import/loaders/scanner_loaders.h"

#include "import/loaders/loader_internals.h"

#include "import/headers/byte_view.h"
#include "import/headers/ima_ge_headers.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

void applyImaHeaderGeometry(const QByteArray& bytes, bool bigEndian, int stage, ScanGeometry& geo)
{
    using namespace scanpos;
    const ByteView v(bytes, bigEndian);
    const double t = v.f64(imaoffset::SliceThickness);
    geo[headerSliceThickness] = double(float(t));
    geo.SliceThickness = float(t);
    // The gap is stored as a fraction of the thickness: thickness 5 and factor 0.2 give a gap of
    // 1. A factor outside 0 to 10 counts as no gap.
    double f = v.f64(imaoffset::GapFactor);
    if (f < 0.0 || f > 10.0)
        f = 0.0;
    geo[headerGapThickness] = f * t;
    geo.SliceGap = float(f * t);
    geo.FoVRows = float(v.f64(imaoffset::FoVY));
    geo.FoVCols = float(v.f64(imaoffset::FoVX));
    // Pixel sizes from the size of the previous load (the tile size for mosaics).
    if (geo.ResolutionY > 0)
        geo.InplaneResolutionY = geo.FoVRows / float(geo.ResolutionY);
    if (geo.ResolutionX > 0)
        geo.InplaneResolutionX = geo.FoVCols / float(geo.ResolutionX);
    // Stage 1 fills the first slice's centre, any other stage the last one's; the normal and
    // directions are overwritten either way.
    const int centre = stage == 1 ? Slice1CenterX : SliceNCenterX;
    for (int i = 0; i < 3; ++i) {
        geo[centre + i] = v.f64(imaoffset::Center + 8 * i);
        geo[sliceNormalX + i] = v.f64(imaoffset::Normal + 8 * i);
        geo[RowDirX + i] = v.f64(imaoffset::RowVector + 8 * i);
        geo[ColDirX + i] = v.f64(imaoffset::ColumnVector + 8 * i);
    }
    if (stage == 2)
        geo.scanPosInfoRead = true;
}

bool loadImaImage(const QByteArray& bytes, const QString& fileName, const LoaderSettings& set, ScanGeometry& geo,
                  LoadedImage& image, ImportReport& report)
{
    const qint64 size = bytes.size();
    const qint64 remainder = size - imaoffset::HeaderSize;
    // The root is rounded, so the integer check below decides: 131072 bytes give n = 256, while
    // 131074 also round to 256 and are refused. Files shorter than the header get n = 0.
    const qint64 n = remainder >= 2 ? qint64(std::llround(std::sqrt(double(remainder / 2)))) : 0;
    if (n < 1 || n * n * 2 != remainder)
        return report.warn(QStringLiteral("ERROR: The file \"%1\" is no IMA image: the %2 bytes after its 6144-byte "
                                          "header are no square 16-bit image!")
                               .arg(fileName)
                               .arg(std::max<qint64>(remainder, 0)));
    const bool big = set.rawDataEndian != 1;
    ScanGeometry g = geo;
    const int stage = set.scanPosReadMode;
    if (stage == 1 || stage == 2)
        applyImaHeaderGeometry(bytes, big, stage, g);

    LoadedImage full;
    full.rows = full.columns = int(n);
    full.pixels.resize(size_t(n * n));
    std::memcpy(full.pixels.data(), bytes.constData() + imaoffset::HeaderSize, size_t(remainder));
    if ((big ? 2 : 1) != set.machineEndian)
        for (auto& v : full.pixels)
            v = quint16((v >> 8) | (v << 8));
    // With n = 256 the first 32 rows stay out of the mean and deviation.
    const int s = set.autoThreshold ? int(n) / 8 : 0;
    full.stats = computeImageStatistics(full.pixels.data(), full.rows, full.columns,
                                        statisticsRule(StatisticsLoader::Ima), s, set.blackThreshold);

    // k is the smallest step that brings the side to 256 or less: 512 gives k = 2 and side 256,
    // 600 gives k = 3 and side 200.
    if (n > 256) {
        // Plain subsampling by k; the statistics stay those of the full image.
        const int k = int(n - 1) / 256 + 1;
        LoadedImage reduced;
        reduced.rows = int(n) / k;
        reduced.columns = int(n) / k;
        reduced.stats = full.stats;
        reduced.pixels.resize(size_t(reduced.rows) * size_t(reduced.columns));
        for (int y = 0; y < reduced.rows; ++y)
            for (int x = 0; x < reduced.columns; ++x)
                reduced.pixels[size_t(y) * size_t(reduced.columns) + size_t(x)] =
                    full.pixels[size_t(y) * size_t(k) * size_t(n) + size_t(x) * size_t(k)];
        full = std::move(reduced);
    }
    // Set after the header geometry, which divides by the earlier resolution.
    g.ResolutionX = full.columns;
    g.ResolutionY = full.rows;
    geo = g;
    image = std::move(full);
    return true;
}
