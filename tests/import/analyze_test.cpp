// ANALYZE 7.5 header and export against nibabel: nibabel's big-endian
// analyze.hdr and pairs it writes in both byte orders are read by us; our
// headers and exports are loaded by nibabel (data/analyze_fixtures.py).

#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/safe_write.h"
#include "import/headers/analyze_export.h"
#include "import/headers/analyze_export_readers.h"
#include "import/headers/analyze_header.h"
#include "document/project_file.h"
#include "preprocessing/stc_files.h"
#include "spatial/vtc_file.h"
#include "tests/import/import_test_support.h"
#include "tests/support/functional_project.h"
#include "tests/support/source_scan.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QRegularExpression>
#include <QJsonArray>

namespace {

struct AnalyzeTag {};

class AnalyzeTest : public PythonFixtureTest<AnalyzeTag> {
protected:
    static void SetUpTestSuite() { runFixtureScript("analyze_fixtures.py"); }
    void TearDown() override
    {
        g_AnalyzeExportReaders = {};
        PythonFixtureTest<AnalyzeTag>::TearDown();
    }

    // nibabel's view of our pairs, by base name.
    static QJsonObject nibabelReads(const QStringList& bases)
    {
        QFile file(testDataPath(QStringLiteral("analyze_fixtures.py")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QString out;
        EXPECT_TRUE(runPython(QString::fromUtf8(file.readAll()), out, QStringList{dir->path(), "check"} + bases))
            << out.toStdString();
        return QJsonDocument::fromJson(out.toUtf8()).object();
    }
};

// Where the program's voxel (x, y, z) of an n[0] x n[1] x n[2] grid lies in
// its pair, stored in ANALYZE's own axes: the program's z (left) first,
// then x (posterior) and y (inferior) backwards.
size_t storedIndex(int x, int y, int z, const std::array<int, 3>& n)
{
    return (size_t(n[1] - 1 - y) * size_t(n[0]) + size_t(n[0] - 1 - x)) * size_t(n[2]) + size_t(z);
}

std::vector<double> numbers(const QJsonValue& v)
{
    std::vector<double> out;
    for (const QJsonValue x : v.toArray())
        out.push_back(x.toDouble());
    return out;
}

// A functional project (one slice data file) made from the pairs
// folder/name_0001 on: its samples, slice after slice, each slice's
// volumes after each other (empty where the creation failed).
std::vector<std::int16_t> functionalProjectFromPairs(const QString& folder, const QString& name, int columns,
                                                     int rows, int slices, int volumes, CerebrixZnDoc& doc)
{
    doc.createFMR = true;
    doc.DataStorageFormat = 2;
    doc.createSourceFormat = QStringLiteral("ANALYZE");
    doc.createSourceFolder = folder;
    doc.createFirstSourceFile = QDir(folder).filePath(name + "_0001.hdr");
    const QString out = QDir(folder).filePath(name + "_again");
    QDir().mkpath(out);
    doc.createTargetFolder = out;
    doc.createNrOfSlices = slices;
    doc.createNrOfVolumes = volumes;
    doc.createImageColumns = columns;
    doc.createImageRows = rows;
    doc.createDataPrefix = QStringLiteral("again");
    doc.createDataExtension = QStringLiteral("stc");
    doc.createDelimiter = QStringLiteral("_");
    doc.createBytesPerPixel = 2;
    const QString cwd = QDir::currentPath();
    const bool made = doc.createProject(false);
    QDir::setCurrent(cwd);
    if (!made)
        return {};
    const QByteArray bytes = fileBytes(QDir(out).filePath("again.stc"));
    std::vector<std::int16_t> samples(size_t(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);   // little-endian machine
    return samples;
}

// Samples of a project of 2 volumes of 3 slices of 5 x 4 framed in 5 x 5
// (the fifth row 0) other than value(volume, slice, row, column).
template <typename Value>
size_t wrongFramedSamples(const std::vector<std::int16_t>& samples, const Value& value)
{
    size_t wrong = 0;
    for (int s = 0; s < 3; ++s)
        for (int v = 0; v < 2; ++v)
            for (int row = 0; row < 5; ++row)
                for (int c = 0; c < 5; ++c)
                    wrong += samples[size_t(((s * 2 + v) * 5 + row) * 5 + c)] == (row < 4 ? value(v, s, row, c) : 0)
                                 ? 0
                                 : 1;
    return wrong;
}

TEST_F(AnalyzeTest, HeadersNibabelWroteReadInEitherByteOrder)
{
    for (const char* name : {"nib_big_endian.hdr", "nib_little.hdr", "nib_big.hdr"}) {
        SCOPED_TRACE(name);
        const QJsonObject r = reference[name].toObject();
        dsr h;
        QString order;
        ASSERT_TRUE(readAnalyzeHeader(fixture(name), order, &h));
        EXPECT_EQ(order, r["endian"].toString() == ">" ? "BigEndian" : "LittleEndian");
        EXPECT_EQ(h.hk.sizeof_hdr, 348);
        const auto dim = numbers(r["dim"]);
        const auto pixdim = numbers(r["pixdim"]);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(h.dime.dim[size_t(i)], int(dim[size_t(i)])) << i;
            EXPECT_FLOAT_EQ(h.dime.pixdim[size_t(i)], float(pixdim[size_t(i)])) << i;
        }
        EXPECT_EQ(h.dime.datatype, r["datatype"].toInt());
        EXPECT_EQ(h.dime.bitpix, r["bitpix"].toInt());
        EXPECT_EQ(h.dime.glmax, r["glmax"].toInt());
        EXPECT_EQ(analyzeFieldText(h.hist.descrip), r["descrip"].toString());
        EXPECT_EQ(analyzeFieldText(h.hk.db_name), r["db_name"].toString());
    }
}

TEST_F(AnalyzeTest, ImageSlicesNibabelWroteLoadInEitherByteOrderAndTurned)
{
    // nibabel's voxel (x, y, z) holds (x + 7y + 35z) x 3 - 20.
    auto value = [](int x, int y, int z) { return std::uint16_t(qint16((x + 7 * y + 35 * z) * 3 - 20)); };
    for (const char* name : {"nib_little.img", "nib_big.img"}) {
        const bool big = QByteArray(name).contains("big");
        CerebrixZnDoc doc;
        doc.createSourceFormat = QStringLiteral("ANALYZE");
        for (int z = 0; z < 3; ++z) {
            doc.createInvertAnalyze = false;
            ASSERT_TRUE(doc.loadForeignFormat(fixture(name), 5, 7, 0, 0, 2, big, z, 0));
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 7; ++x)
                    ASSERT_EQ(doc.ImportBuffer[size_t(y * 7 + x)], value(x, y, z)) << name << x << y << z;
            doc.createInvertAnalyze = true;
            ASSERT_TRUE(doc.loadForeignFormat(fixture(name), 5, 7, 0, 0, 2, big, z, 0));
            EXPECT_EQ(doc.ImportBuffer[34], value(0, 0, z));   // the first value ends last
            EXPECT_EQ(doc.ImportBuffer[0], value(6, 4, z));
        }
        doc.setHighBitToZero = true;
        ASSERT_TRUE(doc.loadForeignFormat(fixture(name), 5, 7, 0, 0, 2, big, 0, 0));
        EXPECT_EQ(doc.ImportBuffer[34], 0);   // -20 cleared
    }
}

TEST_F(AnalyzeTest, WrittenHeadersReadBackAndLoadInNibabel)
{
    AnalyzeVolume v;
    v.dimX = 19;
    v.dimY = 17;
    v.dimZ = 13;
    v.datatype = 4;
    v.bitpix = 16;
    v.pixdimX = 1.5f;
    v.pixdimY = 2.0f;
    v.pixdimZ = 3.25f;
    v.glmax = 32767;
    const QString base = fixture("written_a_very_long_name");
    const dsr h = makeAnalyzeExportHeader(base, v);
    EXPECT_EQ(analyzeFieldText(h.hk.db_name), QStringLiteral("written_a_very_lo"));   // first 17 characters
    ASSERT_TRUE(saveAnalyzeHeader(base + ".hdr", &h));
    QByteArray image(19 * 17 * 13 * 2, 0);
    for (int i = 0; i < 19 * 17 * 13; ++i) {
        image[2 * i] = char(i & 0xFF);
        image[2 * i + 1] = char((i >> 8) & 0x7F);
    }
    QFile img(base + ".img");
    ASSERT_TRUE(img.open(QIODevice::WriteOnly));
    img.write(image);
    img.close();

    dsr back;
    QString order;
    ASSERT_TRUE(readAnalyzeHeader(base + ".hdr", order, &back));
    EXPECT_EQ(order, QStringLiteral("LittleEndian"));
    EXPECT_EQ(analyzeHeaderBytes(back), analyzeHeaderBytes(h));

    const QJsonObject r = nibabelReads({base})["written_a_very_long_name"].toObject();
    EXPECT_EQ(r["endian"].toString(), QStringLiteral("<"));
    EXPECT_EQ(numbers(r["dim"]), (std::vector<double>{4, 19, 17, 13, 1, 0, 0, 0}));
    EXPECT_EQ(numbers(r["pixdim"]), (std::vector<double>{0, 1.5, 2.0, 3.25, 0, 0, 0, 0}));
    EXPECT_EQ(r["datatype"].toInt(), 4);
    EXPECT_EQ(r["descrip"].toString(), QStringLiteral("Created by Cerebrix ZN"));
    const auto voxels = numbers(r["voxels"]);
    ASSERT_EQ(voxels.size(), size_t(19 * 17 * 13));
    for (int i = 0; i < 19 * 17 * 13; ++i)
        ASSERT_EQ(int(voxels[size_t(i)]), i & 0x7FFF) << i;
}

TEST_F(AnalyzeTest, ExportedVmrLoadsInNibabelWithItsVoxels)
{
    VmrFileRecord vmr;
    vmr.dimX = 19;
    vmr.dimY = 17;
    vmr.dimZ = 13;
    vmr.voxels.resize(19 * 17 * 13);
    for (int z = 0; z < 13; ++z)
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 19; ++x)
                vmr.voxels[size_t((z * 17 + y) * 19 + x)] = static_cast<unsigned char>((7 * x + 13 * y + 29 * z) % 256);
    vmr.hasTransformationTrailer = true;
    vmr.voxelSizeX = 1.0f;
    vmr.voxelSizeY = 1.2f;
    vmr.voxelSizeZ = 1.5f;
    QString why;
    const QString source = fixture("anat.vmr");
    ASSERT_TRUE(writeVmrFile(source, vmr, why)) << why.toStdString();
    const QString cwd = QDir::currentPath();
    exportToAnalyze(source, QStringLiteral("anat_export"), false);   // a bare name lands beside the source
    QDir::setCurrent(cwd);
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();

    // Stored in ANALYZE's own axes (left, anterior, superior), so readers
    // with and without the orientation file see the same sides: the
    // program's z (left) first, then x (posterior) and y (inferior) backwards.
    const QJsonObject r = nibabelReads({fixture("anat_export")})["anat_export"].toObject();
    EXPECT_EQ(numbers(r["dim"]), (std::vector<double>{4, 13, 19, 17, 1, 0, 0, 0}));
    EXPECT_EQ(numbers(r["pixdim"]), (std::vector<double>{0, 1.5, 1, double(1.2f), 0, 0, 0, 0}));
    EXPECT_EQ(r["datatype"].toInt(), 2);
    EXPECT_EQ(r["bitpix"].toInt(), 8);
    EXPECT_EQ(r["glmax"].toInt(), 255);
    EXPECT_EQ(r["db_name"].toString(), QStringLiteral("anat_export.hdr"));
    const auto voxels = numbers(r["voxels"]);
    ASSERT_EQ(voxels.size(), vmr.voxels.size());
    size_t wrong = 0;
    for (int k = 0; k < 17; ++k)
        for (int j = 0; j < 19; ++j)
            for (int i = 0; i < 13; ++i)
                // Export voxel (i, j, k) is the VMR's (x, y, z) = (18 - j, 16 - k, i).
                wrong += int(voxels[size_t((k * 19 + j) * 13 + i)]) == vmr.voxels[size_t((i * 17 + 16 - k) * 19 + 18 - j)]
                             ? 0
                             : 1;
    EXPECT_EQ(wrong, 0u);
    // nibabel's default load: the values unscaled, the voxel size, and the
    // same axes with the orientation file as without, the volume's centre
    // at the origin.
    EXPECT_EQ(numbers(r["values"]), voxels);
    EXPECT_EQ(r["axes"].toString(), QStringLiteral("LAS")) << r["class"].toString().toStdString();
    EXPECT_EQ(r["axes_without_mat"].toString(), QStringLiteral("LAS"));
    const auto zooms = numbers(r["zooms"]);
    ASSERT_EQ(zooms.size(), 3u);
    EXPECT_NEAR(zooms[0], 1.5, 1e-6);
    EXPECT_NEAR(zooms[1], 1.0, 1e-6);
    EXPECT_NEAR(zooms[2], 1.2, 1e-6);
    const auto a = numbers(r["affine"]);   // rows of R, A, S
    ASSERT_EQ(a.size(), 12u);
    // Voxel 0 is the VMR's voxel (18, 16, 0): 6 slices right of the centre
    // slice, 9 voxels behind the centre, 8 rows below it.
    EXPECT_NEAR(a[3], 1.5 * 6.0, 1e-5);
    EXPECT_NEAR(a[7], -1.0 * 9.0, 1e-5);
    EXPECT_NEAR(a[11], -1.2 * 8.0, 1e-5);
    EXPECT_NEAR(a[0], -1.5, 1e-6);
    EXPECT_NEAR(a[5], 1.0, 1e-6);
    EXPECT_NEAR(a[10], 1.2, 1e-6);

    // The pair made into a VMR again: its orientation file turns it back
    // into the program's axes, voxel for voxel.
    CerebrixZnDoc back;
    back.createVMR = true;
    back.createSourceFormat = QStringLiteral("ANALYZE");
    back.createSourceFolder = dir->path();
    back.createFirstSourceFile = fixture("anat_export.hdr");
    back.createTargetFolder = dir->path();
    back.createProjectFile = QStringLiteral("anat_again.vmr");
    back.createNrOfSlices = 17;
    back.createImageColumns = 13;
    back.createImageRows = 19;
    back.createBytesPerPixel = 1;
    const bool made = back.createProject(false);
    QDir::setCurrent(cwd);
    ASSERT_TRUE(made) << rec.lastMessageText().toStdString();
    EXPECT_EQ(back.ResolutionX, 19);
    EXPECT_EQ(back.ResolutionY, 17);
    EXPECT_EQ(back.DimZ, 13);
    EXPECT_EQ(back.V16Data, std::vector<std::uint16_t>(vmr.voxels.begin(), vmr.voxels.end()));
    EXPECT_FLOAT_EQ(back.VoxelSizeY, 1.2f);
    EXPECT_FLOAT_EQ(back.VoxelSizeZ, 1.5f);
}

TEST_F(AnalyzeTest, VolumeSeriesAndMapsExportOnePairEach)
{
    // VTC: box 12 x 9 x 6 at resolution 3 -> 4 x 3 x 2 voxels, 3 volumes.
    VtcExportSource vtc;
    vtc.volumes = 3;
    vtc.resolution = 3;
    vtc.xStart = 100, vtc.xEnd = 112, vtc.yStart = 30, vtc.yEnd = 39, vtc.zStart = 60, vtc.zEnd = 66;
    vtc.TR = 2000.0f;
    for (int i = 0; i < 24 * 3; ++i)
        vtc.data.push_back(std::uint16_t(i * 5));
    QString why;
    ASSERT_TRUE(exportVtcToAnalyze(vtc, fixture("run"), why)) << why.toStdString();

    // Anatomical-resolution maps: box 10..12 (3 voxels with the +1), full space 5 x 4 x 3.
    MapExportSource maps;
    maps.maps = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}};
    maps.xStart = 1, maps.xEnd = 3, maps.yStart = 0, maps.yEnd = 2, maps.zStart = 1, maps.zEnd = 3;
    maps.fullDimX = 5, maps.fullDimY = 4, maps.fullDimZ = 3;
    ASSERT_TRUE(exportMapsToAnalyze(maps, fixture("box"), false, why));
    ASSERT_TRUE(exportMapsToAnalyze(maps, fixture("full"), true, why));

    const QJsonObject r = nibabelReads({fixture("run_0001"), fixture("run_0003"), fixture("box_0001"),
                                        fixture("full_0001")});
    EXPECT_FALSE(QFile::exists(fixture("run_0004.hdr")));
    const QJsonObject v3 = r["run_0003"].toObject();
    EXPECT_EQ(numbers(v3["dim"]), (std::vector<double>{4, 2, 4, 3, 1, 0, 0, 0}));
    EXPECT_EQ(numbers(v3["pixdim"]), (std::vector<double>{0, 3, 3, 3, 2000, 0, 0, 0}));   // TR in the fourth
    EXPECT_EQ(v3["datatype"].toInt(), 4);
    EXPECT_EQ(v3["db_name"].toString(), QStringLiteral("run.hdr"));   // the name without the volume number
    EXPECT_EQ(v3["axes"].toString(), QStringLiteral("LAS"));
    EXPECT_EQ(v3["axes_without_mat"].toString(), QStringLiteral("LAS"));
    const auto t2 = numbers(v3["voxels"]), t0 = numbers(r["run_0001"].toObject()["voxels"]);
    ASSERT_EQ(t2.size(), 24u);
    ASSERT_EQ(t0.size(), 24u);
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const int i = (z * 3 + y) * 4 + x;   // voxel i of volume t at i x T + t
                EXPECT_EQ(int(t2[storedIndex(x, y, z, {4, 3, 2})]), (i * 3 + 2) * 5) << i;
                EXPECT_EQ(int(t0[storedIndex(x, y, z, {4, 3, 2})]), i * 3 * 5) << i;
            }

    const QJsonObject box = r["box_0001"].toObject();
    EXPECT_EQ(numbers(box["dim"]), (std::vector<double>{4, 3, 3, 3, 1, 0, 0, 0}));
    EXPECT_EQ(box["datatype"].toInt(), 16);
    EXPECT_EQ(box["axes"].toString(), QStringLiteral("LAS"));
    EXPECT_EQ(box["axes_without_mat"].toString(), QStringLiteral("LAS"));
    // A map voxel and the full-space voxel that holds it lie at one place:
    // box voxel (0, 0, 0) is full voxel (1, 0, 1).
    const auto boxAffine = numbers(box["affine"]), fullAffine = numbers(r["full_0001"].toObject()["affine"]);
    ASSERT_EQ(boxAffine.size(), 12u);
    ASSERT_EQ(fullAffine.size(), 12u);
    const size_t b0 = storedIndex(0, 0, 0, {3, 3, 3}), f0 = storedIndex(1, 0, 1, {5, 4, 3});
    const int bi = int(b0 % 3), bj = int(b0 / 3 % 3), bk = int(b0 / 9);
    const int fi = int(f0 % 3), fj = int(f0 / 3 % 5), fk = int(f0 / 15);
    for (int row = 0; row < 3; ++row) {
        const auto at = [row](const std::vector<double>& a, int i, int j, int k) {
            return a[size_t(row * 4 + 3)] + a[size_t(row * 4)] * i + a[size_t(row * 4 + 1)] * j +
                   a[size_t(row * 4 + 2)] * k;
        };
        EXPECT_NEAR(at(boxAffine, bi, bj, bk), at(fullAffine, fi, fj, fk), 1e-6) << row;
    }
    const auto boxVoxels = numbers(box["voxels"]);
    ASSERT_EQ(boxVoxels.size(), 27u);
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(boxVoxels[storedIndex(i % 3, i / 3 % 3, i / 9, {3, 3, 3})], double(i + 1)) << i;
    const QJsonObject full = r["full_0001"].toObject();
    EXPECT_EQ(numbers(full["dim"]), (std::vector<double>{4, 3, 5, 4, 1, 0, 0, 0}));
    const auto f = numbers(full["voxels"]);
    ASSERT_EQ(f.size(), 60u);
    // Full-space voxel (x, y, z) holds box voxel (x - 1, y, z - 1) inside the box, else 0.
    EXPECT_EQ(f[storedIndex(1, 0, 1, {5, 4, 3})], 1.0);
    EXPECT_EQ(f[storedIndex(3, 2, 2, {5, 4, 3})], 18.0);   // box voxel (2, 2, 1)
    EXPECT_EQ(f[storedIndex(0, 0, 0, {5, 4, 3})], 0.0);
    EXPECT_EQ(f[storedIndex(1, 0, 0, {5, 4, 3})], 0.0);   // z = 0 lies before the box
}

TEST_F(AnalyzeTest, HeadersPromisingMoreThanTheImageHoldAreRefused)
{
    dsr h;
    h.hk.sizeof_hdr = 348;
    h.dime.dim = {3, 32767, 32767, 32767, 1, 0, 0, 0};
    h.dime.bitpix = 16;
    h.dime.datatype = 4;
    const QString base = fixture("huge");
    ASSERT_TRUE(saveAnalyzeHeader(base + ".hdr", &h));
    QFile img(base + ".img");
    ASSERT_TRUE(img.open(QIODevice::WriteOnly));
    img.write(QByteArray(1000, 0));
    img.close();
    dsr out;
    out.dime.dim[1] = 42;
    QString order = QStringLiteral("unchanged");
    EXPECT_FALSE(readAnalyzeHeader(base + ".hdr", order, &out));
    EXPECT_TRUE(rec.lastMessageText().contains(QLatin1String("promises 70362301923326 bytes")))
        << rec.lastMessageText().toStdString();
    EXPECT_EQ(out.dime.dim[1], 42);
    EXPECT_EQ(order, QStringLiteral("unchanged"));

    h.dime.dim = {3, 4, -2, 1, 1, 0, 0, 0};
    ASSERT_TRUE(saveAnalyzeHeader(base + ".hdr", &h));
    EXPECT_FALSE(readAnalyzeHeader(base + ".hdr", order, &out));
    EXPECT_TRUE(rec.lastMessageText().contains(QLatin1String("negative")));

    QFile shortHeader(fixture("short.hdr"));
    ASSERT_TRUE(shortHeader.open(QIODevice::WriteOnly));
    shortHeader.write(QByteArray(200, 1));
    shortHeader.close();
    EXPECT_FALSE(readAnalyzeHeader(fixture("short.hdr"), order, &out));
    EXPECT_FALSE(readAnalyzeHeader(fixture("missing.hdr"), order, &out));
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("Can not open ANALYZE file !"));
}

TEST_F(AnalyzeTest, ExportedVtcFilesLoadInNibabelInAnalyzesOwnAxes)
{
    // Y box 4, Z box 3, X box 2 voxels at resolution 3, 3 volumes: the file's
    // Y axis is the fastest (the program's x), X the slowest (its z, left),
    // which becomes ANALYZE x.
    VtcFileRecord vtc;
    vtc.NrOfVolumes = 3;
    vtc.Resolution = 3;
    vtc.YStart = 30, vtc.YEnd = 42, vtc.ZStart = 60, vtc.ZEnd = 69, vtc.XStart = 90, vtc.XEnd = 96;
    vtc.TR = 1500.0f;
    vtc.Data.resize(size_t(vtc.nrOfSamples()));
    auto value = [](int t, int y, int z, int x) { return std::uint16_t(qint16(1000 * t + 100 * x + 10 * z + y - 7)); };
    for (int x = 0; x < 2; ++x)
        for (int z = 0; z < 3; ++z)
            for (int y = 0; y < 4; ++y)
                for (int t = 0; t < 3; ++t)
                    vtc.Data[size_t(vtc.indexOf(t, y, z, x))] = value(t, y, z, x);
    QString why;
    ASSERT_TRUE(writeVtcFile(fixture("series.vtc"), vtc, why)) << why.toStdString();
    installAnalyzeExportReaders();
    exportToAnalyze(fixture("series.vtc"), QStringLiteral("series"), false);
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
    EXPECT_FALSE(QFile::exists(fixture("series_0004.hdr")));

    const QJsonObject r = nibabelReads({fixture("series_0001"), fixture("series_0003")});
    for (int t : {0, 2}) {
        const QJsonObject v = r[QStringLiteral("series_000%1").arg(t + 1)].toObject();
        EXPECT_EQ(v["endian"].toString(), QStringLiteral("<"));
        EXPECT_EQ(numbers(v["dim"]), (std::vector<double>{4, 2, 4, 3, 1, 0, 0, 0}));
        EXPECT_EQ(numbers(v["pixdim"]), (std::vector<double>{0, 3, 3, 3, 1500, 0, 0, 0}));   // TR in the fourth
        EXPECT_EQ(v["datatype"].toInt(), 4);
        const auto voxels = numbers(v["voxels"]);   // x fastest
        ASSERT_EQ(voxels.size(), 24u);
        for (int x = 0; x < 2; ++x)
            for (int z = 0; z < 3; ++z)
                for (int y = 0; y < 4; ++y)
                    EXPECT_EQ(int(voxels[storedIndex(y, z, x, {4, 3, 2})]), qint16(value(t, y, z, x)))
                        << t << y << z << x;
        // nibabel's default load: the same values (no scale or intercept),
        // 3 mm voxels to left, anterior and superior with the orientation
        // file as without it; voxel 0 is the file's (Y, Z, X) = (3, 2, 0),
        // anatomical voxels 39..41, 66..68 and 90..92 of the 256 cube, whose
        // centre 127.5 is the origin: R = 127.5 - 91, A = 127.5 - 40, S = 127.5 - 67.
        EXPECT_EQ(numbers(v["values"]), voxels);
        EXPECT_EQ(v["axes"].toString(), QStringLiteral("LAS"));
        EXPECT_EQ(v["axes_without_mat"].toString(), QStringLiteral("LAS"));
        EXPECT_EQ(numbers(v["zooms"]), (std::vector<double>{3, 3, 3}));
        const auto a = numbers(v["affine"]);
        ASSERT_EQ(a.size(), 12u);
        EXPECT_NEAR(a[3], 36.5, 1e-6);
        EXPECT_NEAR(a[7], 87.5, 1e-6);
        EXPECT_NEAR(a[11], 60.5, 1e-6);
    }
    // Nothing another reader takes for a scale or an intercept.
    dsr h;
    QString order;
    ASSERT_TRUE(readAnalyzeHeader(fixture("series_0002.hdr"), order, &h));
    EXPECT_EQ(h.dime.funused1, 0.0f);
    EXPECT_EQ(h.dime.funused2, 0.0f);
    EXPECT_EQ(h.dime.funused3, 0.0f);

    QFile cut(fixture("cut.vtc"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(fileBytes(fixture("series.vtc")).left(100));
    cut.close();
    rec.clear();
    exportToAnalyze(fixture("cut.vtc"), QStringLiteral("cut"), false);
    EXPECT_TRUE(rec.lastMessageText().startsWith(QLatin1String("ERROR: Could not open VTC file"))) << rec.lastMessageText().toStdString();
    EXPECT_FALSE(QFile::exists(fixture("cut_0001.hdr")));
}

TEST_F(AnalyzeTest, ExportedFmrVolumesLoadInNibabelInBothStorageFormats)
{
    // 5 columns x 4 rows x 3 slices, 2 volumes.
    const StcGeometry g{4, 5, 3, 2};
    auto value = [](int v, int s, int r, int c) { return std::int16_t(1000 * v + 100 * s + 10 * r + c - 50); };
    const FunctionalDataSet data = sampledDataSet(g, value);
    ASSERT_EQ(data.samples.size(), 120u);
    QString why;
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        const QString prefix = QStringLiteral("fmrdata%1").arg(format);
        ASSERT_TRUE(writeStcDataSet(StcLocation{dir->path(), prefix, "stc", format}, g, data, why)) << why.toStdString();
        ProjectFileRecord fmr;
        fmr.NrOfVolumes = 2;
        fmr.NrOfSlices = 3;
        fmr.ResolutionX = 5;
        fmr.ResolutionY = 4;
        fmr.Prefix = prefix;
        fmr.DataStorageFormat = format;
        fmr.TR = 2000.0f;
        fmr.InplaneResolutionX = 2.5f;
        fmr.InplaneResolutionY = 2.0f;
        fmr.SliceThickness = 3.0f;
        fmr.SliceGap = 0.5f;
        fmr.VoxelResolutionVerified = format == 1;
        // Format 1: an axial stack placed by the scanner (rows to the left,
        // columns to posterior, slices 3.5 mm up from (10, -20, 30)); format
        // 2: no scanner position, and an orientation file of an older export.
        PositionBlock& p = fmr.position;
        p.PosInfosVerified = format == 1 ? 1 : 0;
        p.CoordinateSystem = 1;
        p.Slice1CenterX = 10.0f, p.Slice1CenterY = -20.0f, p.Slice1CenterZ = 30.0f;
        p.SliceNCenterX = 10.0f, p.SliceNCenterY = -20.0f, p.SliceNCenterZ = 37.0f;
        p.RowDirX = 1.0f, p.ColDirY = 1.0f;
        const QString name = QStringLiteral("func%1").arg(format);
        if (format == 2) {
            ASSERT_TRUE(saveBytesSafely(fixture(name + "_0002.mat"), "stale", why));
        }
        ASSERT_TRUE(writeFmrFile(fixture(name + ".fmr"), fmr, why)) << why.toStdString();
        installAnalyzeExportReaders();
        exportToAnalyze(fixture(name + ".fmr"), name, false);
        EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
        EXPECT_FALSE(QFile::exists(fixture(name + "_0003.hdr")));
        EXPECT_EQ(QFile::exists(fixture(name + "_0002.mat")), format == 1);
        const QJsonObject r = nibabelReads({fixture(name + "_0002")})[name + "_0002"].toObject();
        EXPECT_EQ(r["endian"].toString(), QStringLiteral("<"));
        EXPECT_EQ(numbers(r["dim"]), (std::vector<double>{4, 5, 4, 3, 1, 0, 0, 0}));
        // The TR in the fourth pixdim, the voxel size where it is verified.
        EXPECT_EQ(numbers(r["pixdim"]), format == 1 ? (std::vector<double>{0, 2.5, 2, 3.5, 2000, 0, 0, 0})
                                                    : (std::vector<double>{0, 3, 3, 3, 2000, 0, 0, 0}));
        const auto voxels = numbers(r["voxels"]);
        ASSERT_EQ(voxels.size(), 60u);
        for (int s = 0; format == 2 && s < 3; ++s)   // without a position: as the project holds them
            for (int row = 0; row < 4; ++row)
                for (int c = 0; c < 5; ++c)
                    EXPECT_EQ(int(voxels[size_t((s * 4 + row) * 5 + c)]), value(1, s, row, c));
        // nibabel's default load: the values unscaled; with the scanner
        // position, voxel 0 at the first slice's corner pixel centre
        // (LPS 10 - 2 x 2.5, -20 - 1.5 x 2, 30), axes to left, posterior and up.
        EXPECT_EQ(numbers(r["values"]), voxels);
        dsr h;
        QString order;
        ASSERT_TRUE(readAnalyzeHeader(fixture(name + "_0001.hdr"), order, &h));
        EXPECT_EQ(h.dime.funused1, 0.0f);
        EXPECT_EQ(h.dime.funused2, 0.0f);
        EXPECT_EQ(h.dime.funused3, 0.0f);
        // Made into a functional project again: its slices and volumes as
        // they were (the 5 x 4 images framed in 5 x 5, the fifth row 0).
        CerebrixZnDoc again;
        const std::vector<std::int16_t> samples = functionalProjectFromPairs(dir->path(), name, 5, 4, 3, 2, again);
        ASSERT_EQ(samples.size(), 150u) << rec.lastMessageText().toStdString();
        EXPECT_EQ(wrongFramedSamples(samples, value), 0u);
        EXPECT_EQ(again.NrOfSlices, 3);
        EXPECT_EQ(again.createImageRows, 4);   // the request stays as given
        if (format != 1)
            continue;
        EXPECT_FLOAT_EQ(again.InplaneResolutionX, 2.5f);
        EXPECT_FLOAT_EQ(again.InplaneResolutionY, 2.0f);
        // Stored in ANALYZE's own axes (left, anterior, superior): the rows,
        // which run to posterior, backwards; the same axes with the
        // orientation file and without it.
        for (int s = 0; s < 3; ++s)
            for (int row = 0; row < 4; ++row)
                for (int c = 0; c < 5; ++c)
                    EXPECT_EQ(int(voxels[size_t((s * 4 + 3 - row) * 5 + c)]), value(1, s, row, c));
        EXPECT_EQ(r["axes"].toString(), QStringLiteral("LAS"));
        EXPECT_EQ(r["axes_without_mat"].toString(), QStringLiteral("LAS"));
        EXPECT_EQ(numbers(r["zooms"]), (std::vector<double>{2.5, 2, 3.5}));
        const auto a = numbers(r["affine"]);   // rows of R, A, S
        // Voxel 0 at the first slice's last row, first column: LPS (10 - 2 x 2.5, -20 + 1.5 x 2, 30).
        const std::vector<double> want{-2.5, 0, 0, -5, 0, 2, 0, 17, 0, 0, 3.5, 30};
        ASSERT_EQ(a.size(), want.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i], want[i], 1e-5) << i;
    }
    // A pair of an older export, stored as the project holds its voxels with
    // an orientation file saying so, comes in as it is stored.
    AnalyzeVolume older;
    older.dimX = 5, older.dimY = 4, older.dimZ = 3;
    older.datatype = AnalyzeDataType::SignedShort;
    older.bitpix = 16;
    ScannerSliceStack stack;
    stack.firstCentre = {10, -20, 30};
    stack.lastCentre = {10, -20, 37};
    stack.rowDir = {1, 0, 0};
    stack.colDir = {0, 1, 0};
    stack.columns = 5, stack.rows = 4, stack.slices = 3;
    stack.size = {2.5, 2, 3.5};
    older.affine = scannerSliceAffine(stack);
    ASSERT_TRUE(writeAnalyzeVolumes(fixture("older"), older, 2, true, [&](int t) {
        QByteArray image;
        for (int s = 0; s < 3; ++s)
            for (int row = 0; row < 4; ++row)
                for (int c = 0; c < 5; ++c) {
                    const std::int16_t x = value(t, s, row, c);
                    image.append(reinterpret_cast<const char*>(&x), 2);   // little-endian machine
                }
        return image;
    }, why));
    ASSERT_TRUE(QFile::exists(fixture("older_0001.mat")));
    CerebrixZnDoc fromOlder;
    const std::vector<std::int16_t> samples = functionalProjectFromPairs(dir->path(), "older", 5, 4, 3, 2, fromOlder);
    ASSERT_EQ(samples.size(), 150u) << rec.lastMessageText().toStdString();
    EXPECT_EQ(wrongFramedSamples(samples, value), 0u);

    // Slice data missing: the message and no pair.
    QFile::remove(fixture("fmrdata2.stc"));
    rec.clear();
    exportToAnalyze(fixture("func2.fmr"), QStringLiteral("nodata"), false);
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR: Can not load time course data"));
    EXPECT_FALSE(QFile::exists(fixture("nodata_0001.hdr")));
    rec.clear();
    exportToAnalyze(fixture("missing.fmr"), QStringLiteral("nofmr"), false);
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR: Could not open FMR file \"%1\".").arg(fixture("missing.fmr")));
}

TEST_F(AnalyzeTest, AnObliqueFmrIsPlacedAsNibabelPlacesItsScannerImages)
{
    // An oblique stack of 5 columns x 4 rows x 3 slices (2.5 x 2 mm pixels,
    // 3.5 mm apart along rows x columns); nibabel's DICOM wrapper gives the
    // scanner's voxel-to-patient matrix of its first image, rows first.
    SKIP_WITHOUT_PYTHON("nibabel", "pydicom");
    const std::vector<double> nib = referenceNumbers(QStringLiteral(R"(
import warnings
warnings.simplefilter("ignore")
from pydicom.dataset import Dataset
import nibabel.nicom.dicomwrappers as dw
ds = Dataset()
ds.ImageOrientationPatient = [0.8, 0.6, 0.0, -0.36, 0.48, 0.8]
ds.ImagePositionPatient = [12.0, -30.0, 41.0]
ds.PixelSpacing = [2.0, 2.5]
ds.SpacingBetweenSlices = 3.5
ds.Rows, ds.Columns = 4, 5
print(*dw.wrapper_from_data(ds).affine[:3].ravel())
)"));
    ASSERT_EQ(nib.size(), 12u);
    const StcGeometry g{4, 5, 3, 1};
    const FunctionalDataSet data =
        sampledDataSet(g, [](int, int s, int r, int c) { return std::int16_t(s * 20 + r * 5 + c); });
    QString why;
    ASSERT_TRUE(writeStcDataSet(StcLocation{dir->path(), "oblique", "stc", 2}, g, data, why)) << why.toStdString();
    ProjectFileRecord fmr;
    fmr.NrOfVolumes = 1;
    fmr.NrOfSlices = 3;
    fmr.ResolutionX = 5;
    fmr.ResolutionY = 4;
    fmr.Prefix = QStringLiteral("oblique");
    fmr.DataStorageFormat = 2;
    fmr.InplaneResolutionX = 2.5f;
    fmr.InplaneResolutionY = 2.0f;
    fmr.SliceThickness = 3.5f;
    fmr.VoxelResolutionVerified = true;
    // Slice centres: the first pixel's centre plus half the image along
    // rows and columns; the last two slices further along rows x columns.
    const double r[3] = {0.8, 0.6, 0.0}, c[3] = {-0.36, 0.48, 0.8}, n[3] = {0.48, -0.64, 0.6};
    const double first[3] = {12.0 + 2.0 * 2.5 * r[0] + 1.5 * 2.0 * c[0], -30.0 + 2.0 * 2.5 * r[1] + 1.5 * 2.0 * c[1],
                             41.0 + 2.0 * 2.5 * r[2] + 1.5 * 2.0 * c[2]};
    PositionBlock& p = fmr.position;
    p.PosInfosVerified = 1;
    p.CoordinateSystem = 1;
    p.Slice1CenterX = float(first[0]), p.Slice1CenterY = float(first[1]), p.Slice1CenterZ = float(first[2]);
    p.SliceNCenterX = float(first[0] + 7.0 * n[0]), p.SliceNCenterY = float(first[1] + 7.0 * n[1]),
    p.SliceNCenterZ = float(first[2] + 7.0 * n[2]);
    p.RowDirX = 0.8f, p.RowDirY = 0.6f, p.RowDirZ = 0.0f;
    p.ColDirX = -0.36f, p.ColDirY = 0.48f, p.ColDirZ = 0.8f;
    ASSERT_TRUE(writeFmrFile(fixture("oblique.fmr"), fmr, why)) << why.toStdString();
    installAnalyzeExportReaders();
    exportToAnalyze(fixture("oblique.fmr"), QStringLiteral("oblique"), false);
    ASSERT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
    const QJsonObject v = nibabelReads({fixture("oblique_0001")})["oblique_0001"].toObject();
    const auto a = numbers(v["affine"]);   // rows of R, A, S
    ASSERT_EQ(a.size(), 12u);
    // Stored in ANALYZE's own axes, the nearest to left, anterior and
    // superior: the columns (mostly to the left), the slices (mostly
    // anterior), then the rows (mostly up), none backwards. nibabel's column
    // 0 runs along our rows, its 1 along our columns; patient left and
    // posterior are minus R and A.
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const double sign = row < 2 ? -1.0 : 1.0;
        EXPECT_NEAR(a[size_t(row * 4 + 0)], sign * nib[size_t(row * 4 + 1)], 1e-5);
        EXPECT_NEAR(a[size_t(row * 4 + 1)], sign * 3.5 * n[row], 1e-4);
        EXPECT_NEAR(a[size_t(row * 4 + 2)], sign * nib[size_t(row * 4 + 0)], 1e-5);
        EXPECT_NEAR(a[size_t(row * 4 + 3)], sign * nib[size_t(row * 4 + 3)], 1e-4);
    }
    EXPECT_EQ(v["axes"].toString(), QStringLiteral("LAS"));
    EXPECT_EQ(v["axes_without_mat"].toString(), QStringLiteral("LAS"));
    EXPECT_EQ(numbers(v["zooms"]), (std::vector<double>{2.5, 3.5, 2}));
    EXPECT_EQ(numbers(v["values"]), numbers(v["voxels"]));
    const auto voxels = numbers(v["voxels"]);   // voxel (c, s, r) at (r x 3 + s) x 5 + c
    ASSERT_EQ(voxels.size(), 60u);
    size_t misplaced = 0;
    for (int s = 0; s < 3; ++s)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c)
                misplaced += int(voxels[size_t((r * 3 + s) * 5 + c)]) == s * 20 + r * 5 + c ? 0 : 1;
    EXPECT_EQ(misplaced, 0u);

    // Made into a functional project again from the pair as stored (5 x 3
    // images, 4 of them): the 5 x 4 slices as they were, framed in 5 x 5.
    CerebrixZnDoc again;
    const std::vector<std::int16_t> samples = functionalProjectFromPairs(dir->path(), "oblique", 5, 3, 4, 1, again);
    ASSERT_EQ(samples.size(), 75u) << rec.lastMessageText().toStdString();
    size_t wrong = 0;
    for (int s = 0; s < 3; ++s)
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c)
                wrong += samples[size_t((s * 5 + r) * 5 + c)] == (r < 4 ? s * 20 + r * 5 + c : 0) ? 0 : 1;
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(again.NrOfSlices, 3);
    EXPECT_FLOAT_EQ(again.InplaneResolutionX, 2.5f);
    EXPECT_FLOAT_EQ(again.InplaneResolutionY, 2.0f);
    EXPECT_FLOAT_EQ(again.SliceThickness, 3.5f);
}

TEST_F(AnalyzeTest, ExportsWithoutTheirReaderSayWhatIsMissing)
{
    exportToAnalyze(fixture("maps.vmp"), QStringLiteral("out"), false);
    EXPECT_TRUE(rec.lastMessageText().contains(QLatin1String("VMP")));
    rec.clear();
    exportToAnalyze(fixture("notes.txt"), QStringLiteral("out"), false);   // other kinds: nothing
    EXPECT_TRUE(rec.messages.empty());
    exportToAnalyze(fixture("missing.vmr"), QStringLiteral("out"), false);
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR: Could not open file: \"%1\".").arg(fixture("missing.vmr")));
}

// ANALYZE pairs are written by one writer: outside the header code and the
// export, no program source builds or saves an ANALYZE header, so every
// export kind gets the zero funused fields, the TR place and the orientation
// file of writeAnalyzeVolumes.
TEST(AnalyzeWriters, EveryAnalyzeHeaderIsWrittenByTheOneExportWriter)
{
    const QRegularExpression writer(
        QStringLiteral("\\b(analyzeHeaderBytes|saveAnalyzeHeader|makeAnalyzeExportHeader)\\s*\\("));
    int scanned = 0;
    QStringList users = programSourcesMatching(writer, scanned);
    EXPECT_GT(scanned, 500);
    users.sort();
    EXPECT_EQ(users, (QStringList{"import/headers/analyze_export.cpp", "import/headers/analyze_export.h",
                                  "import/headers/analyze_header.cpp", "import/headers/analyze_header.h"}));
    // The export's kinds each write through it.
    QFile f(QDir(testSourceDir()).filePath("import/headers/analyze_export.cpp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_EQ(text.count(QStringLiteral("makeAnalyzeExportHeader(")), 2);   // its definition and writeAnalyzeVolumes
    EXPECT_EQ(text.count(QStringLiteral("analyzeHeaderBytes(")), 1);
    for (const char* kind : {"exportVmrToAnalyze", "exportVtcToAnalyze", "exportMapsToAnalyze", "exportFmrToAnalyze"}) {
        const qsizetype at = text.indexOf(QStringLiteral("bool %1(").arg(QLatin1String(kind)));
        ASSERT_GE(at, 0) << kind;
        const qsizetype end = text.indexOf(QStringLiteral("\n}\n"), at);
        EXPECT_TRUE(text.mid(at, end - at).contains(QLatin1String("writeAnalyzeVolumes("))) << kind;
    }
}

TEST(AnalyzeNames, TypeNamesAndPaddingHelpers)
{
    const struct {
        int code;
        const char* name;
    } types[] = {{1, "binary"}, {2, "unsigned char"}, {4, "signed short"}, {8, "signed int"}, {16, "float"},
                 {32, "complex"}, {64, "double"}, {128, "rgb"}, {256, "all"}, {3, "unknown"}};
    for (const auto& t : types)
        EXPECT_EQ(getAnalyzeDataTypeString(t.code), QLatin1String(t.name));
    EXPECT_EQ(getZeroPaddedNumber(7, 4), QStringLiteral("0007"));
    EXPECT_EQ(getZeroPaddedNumber(12345, 4), QStringLiteral("12345"));
    EXPECT_EQ(getBlankPaddedNumberString(QStringLiteral("12"), 5), QStringLiteral("   12"));
}

}  // namespace
