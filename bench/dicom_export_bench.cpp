// Export of a 256 x 256 x 176 volume into copies of its 176 DICOM source
// files, beside copying the same files (read whole, written whole). The
// series is written here: explicit little-endian files with 16-bit pixels,
// or the files of CXZN_DICOM_EXPORT_BENCH_DIR when that is set.

#include "foundation/recording_feedback.h"
#include "import/export/dicom_export.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kDim = 256;
constexpr int kSlices = 176;

// Low byte first whatever the host's byte order: 0x7FE0 goes out as E0 7F.
void put16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xFF)).append(char(v >> 8));
}

void put32(QByteArray& b, quint32 v)
{
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}

// Explicit little-endian element with a 16-bit length.
void element(QByteArray& b, quint16 group, quint16 elem, const char* vr, const QByteArray& value)
{
    put16(b, group);
    put16(b, elem);
    b.append(vr, 2);
    // The length is cut to 16 bits, so a value must stay under 65536 bytes; dicomSlice therefore
    // writes the pixel element by hand.
    put16(b, quint16(value.size()));
    b.append(value);
}

QByteArray us(quint16 v)
{
    QByteArray b;
    put16(b, v);
    return b;
}

QByteArray dicomSlice(int instance)
{
    QByteArray meta;
    // The UID has 19 characters; the count of 20 takes in the literal's terminating null, which
    // pads the value to the even length DICOM requires.
    element(meta, 0x0002, 0x0010, "UI", QByteArray("1.2.840.10008.1.2.1", 20));
    QByteArray b(128, '\0');
    b.append("DICM");
    QByteArray length;
    // Written after meta is complete because the group length counts the bytes that follow it: 8
    // of element header and 20 of value, so 28.
    put32(length, quint32(meta.size()));
    element(b, 0x0002, 0x0000, "UL", length);
    b.append(meta);
    element(b, 0x0008, 0x0060, "CS", "MR");
    element(b, 0x0020, 0x0013, "IS", QByteArray::number(instance).leftJustified(4, ' '));
    element(b, 0x0028, 0x0010, "US", us(kDim));
    element(b, 0x0028, 0x0011, "US", us(kDim));
    element(b, 0x0028, 0x0100, "US", us(16));
    element(b, 0x0028, 0x0101, "US", us(12));
    put16(b, 0x7FE0);
    put16(b, 0x0010);
    // OW carries two reserved bytes and a 32-bit length, which the 131072 bytes of pixels need.
    // The explicit count of 4 keeps the two nulls that an append of a plain C string would drop.
    b.append("OW\0\0", 4);
    put32(b, quint32(kDim * kDim * 2));
    b.append(QByteArray(kDim * kDim * 2, '\x01'));
    return b;
}

struct Series
{
    // Stays null when the environment names a folder; otherwise it owns the temporary one, which
    // is removed when the static series is destroyed at exit.
    std::unique_ptr<QTemporaryDir> dir;
    QString folder;
    QStringList files;
};

const Series& series()
{
    // Built on the first call and shared by both benchmarks, which fetch it before their timed
    // loops, so writing the series is not measured.
    static const Series s = [] {
        Series r;
        r.folder = qEnvironmentVariable("CXZN_DICOM_EXPORT_BENCH_DIR");
        if (r.folder.isEmpty()) {
            r.dir = std::make_unique<QTemporaryDir>();
            r.folder = r.dir->path();
            for (int i = 1; i <= kSlices; ++i) {
                // Padding the number to four digits makes the order by name below the order by
                // instance: 7 becomes IM-0001-0007.dcm.
                QFile f(QStringLiteral("%1/IM-0001-%2.dcm").arg(r.folder).arg(i, 4, 10, QLatin1Char('0')));
                if (f.open(QIODevice::WriteOnly))
                    f.write(dicomSlice(i));
            }
        }
        // Copies land beside their sources and match the same pattern, so files with the output
        // endings are kept out; otherwise a second run on a given folder would take them for
        // sources.
        for (const QString& name : QDir(r.folder).entryList({QStringLiteral("IM-*.dcm")}, QDir::Files, QDir::Name))
            if (!name.contains(QLatin1String("_export")) && !name.contains(QLatin1String("_copy")))
                r.files << QDir(r.folder).filePath(name);
        return r;
    }();
    return s;
}

void BM_CopySourceFiles(benchmark::State& state)
{
    const Series& s = series();
    for (auto _ : state) {
        for (const QString& f : s.files) {
            QFile in(f);
            in.open(QIODevice::ReadOnly);
            const QByteArray bytes = in.readAll();
            QFile out(f.chopped(4) + QStringLiteral("_copy.dcm"));
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
        }
    }
    state.counters["files"] = double(s.files.size());
}
BENCHMARK(BM_CopySourceFiles)->Unit(benchmark::kMillisecond);

void BM_ExportVolumeIntoCopies(benchmark::State& state)
{
    const Series& s = series();
    if (s.files.size() < kSlices) {
        state.SkipWithError("fewer source files than slices");
        return;
    }
    RecordingFeedback quiet;
    std::vector<unsigned char> volume(size_t(kDim) * kDim * kSlices);
    // 31 is odd, so each run of 256 voxels holds every grey value once: 0, 31, 62, up to 248, then
    // 23 and so on.
    for (size_t i = 0; i < volume.size(); ++i)
        volume[i] = static_cast<unsigned char>(i * 31 % 256);
    DicomExportColours colours;
    for (int v = 0; v < 256; ++v)
        colours.greyRed[size_t(v)] = v;
    for (auto _ : state) {
        if (!exportVolumeIntoDicomCopies({volume.data(), kDim, kDim, kSlices}, colours, s.files.first(),
                                         QStringLiteral("_export.dcm")))
            state.SkipWithError(qPrintable(quiet.lastMessageText()));
    }
    state.counters["files"] = double(kSlices);
}
BENCHMARK(BM_ExportVolumeIntoCopies)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
