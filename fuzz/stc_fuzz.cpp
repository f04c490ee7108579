// Slice data (STC) in the four storage formats. The input's first five bytes
// pick the format and a geometry the header would give (which may promise more
// than the files hold); the rest is every data file of that format.
// Each reader must refuse files that do not fit before it copies anything.

#include "fuzz/fuzz_support.h"
#include "preprocessing/functional_data.h"
#include "preprocessing/stc_files.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".stc");
    const QByteArray& b = input.bytes();
    const auto byteAt = [&b](int i) { return i < b.size() ? int(static_cast<unsigned char>(b[i])) : 0; };
    const StcLocation at{QFileInfo(input.path()).absolutePath(), QStringLiteral("run"), QStringLiteral("stc"),
                         1 + byteAt(0) % 4};
    // With the first byte's high bit the geometry is large (up to 4096 x 4096
    // x 128 x 4096): a header promising gigabytes the files do not hold.
    const int scale = byteAt(0) & 0x80 ? 64 : 1;
    const StcGeometry g{(1 + byteAt(1) % 64) * scale, (1 + byteAt(2) % 64) * scale, (1 + byteAt(3) % 16) * (scale / 8 + 1),
                        (1 + byteAt(4) % 64) * scale};
    const QByteArray fileBytes = b.mid(5);
    for (const QString& name : stcFileNames(at, g.slices)) {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(fileBytes) != fileBytes.size())
            fuzzFinding("a data file could not be written");
    }
    QString why;
    for (int layout : {3, 4}) {
        FunctionalDataSet set;
        const bool ok = readStcDataSetAs(at, g, layout, set, why);
        input.requireReason(ok, why, "readStcDataSetAs");
        if (ok)
            input.require(qint64(set.samples.size()) == qint64(g.rows) * g.columns * g.slices * g.volumes,
                          "sample count differs from the geometry");
    }
    FunctionalDataSet set;
    input.requireReason(readStcDataSet(at, g, set, why), why, "readStcDataSet");
    std::vector<std::int16_t> images;
    input.requireReason(readStcSliceTimeCourse(at, g, g.slices - 1, images, why), why, "readStcSliceTimeCourse");
    // The caller sizes the volume buffer; only for a volume the input could hold.
    const qint64 volumeSamples = qint64(g.rows) * g.columns * g.slices;
    if (volumeSamples * 2 <= b.size() + 64) {
        std::vector<std::int16_t> volume(static_cast<size_t>(volumeSamples));
        input.requireReason(readStcVolume(at, g, g.volumes - 1, volume.data(), why), why, "readStcVolume");
    }
    for (const QString& name : stcFileNames(at, g.slices))
        QFile::remove(name);
    return 0;
}
