// ANALYZE and NIfTI-1 pairs through the anatomical and functional creation
// and the ANALYZE export, judged by nibabel (data/analyze_pair_cases.py
// writes them): every voxel of a pair comes into the project where nibabel
// puts it in the world (within 0.01 mm) with its value, every export of the
// project lies where the project does in nibabel's view, and the program
// reads each export back to the same voxels and position. Damaged
// orientation files are refused naming the file and the reason.

#include "document/cerebrix_zn_doc.h"
#include "foundation/safe_write.h"
#include "import/headers/analyze_export.h"
#include "import/headers/analyze_export_readers.h"
#include "tests/import/creation/placement_judge.h"
#include "tests/import/import_test_support.h"

#include <QDir>
#include <QJsonArray>
#include <QFileInfo>

#include <algorithm>

#include <cmath>

namespace {

struct PairTag {};

class AnalyzePairCasesTest : public PythonFixtureTest<PairTag> {
protected:
    static void SetUpTestSuite() { runFixtureScript("analyze_pair_cases.py"); }
    void SetUp() override
    {
        PythonFixtureTest<PairTag>::SetUp();
        m_cwd = QDir::currentPath();
    }
    void TearDown() override
    {
        QDir::setCurrent(m_cwd);
        g_AnalyzeExportReaders = {};
        PythonFixtureTest<PairTag>::TearDown();
    }
    static QString target(const QString& name)
    {
        QDir(dir->path()).mkpath(name);
        return fixture(name);
    }
    QString m_cwd;
};

void requestVmr(CerebrixZnDoc& doc, const QString& hdr, const QString& out, const std::array<int, 3>& dims)
{
    doc.createVMR = true;
    doc.createSourceFormat = QStringLiteral("ANALYZE");
    doc.createSourceFolder = QFileInfo(hdr).absolutePath();
    doc.createFirstSourceFile = hdr;
    doc.createTargetFolder = out;
    doc.createImageColumns = dims[0];
    doc.createImageRows = dims[1];
    doc.createNrOfSlices = dims[2];
    doc.createBytesPerPixel = 2;
    doc.createInvertAnalyze = true;   // the SPM2 box: pairs placed by their own axes take no notice of it
}

void requestFmr(CerebrixZnDoc& doc, const QString& hdr, const QString& out, const std::array<int, 3>& dims, int bytes)
{
    requestVmr(doc, hdr, out, dims);
    doc.createVMR = false;
    doc.createFMR = true;
    doc.DataStorageFormat = 2;
    doc.createNrOfVolumes = 1;
    doc.createDataPrefix = QStringLiteral("run");
    doc.createDataExtension = QStringLiteral("stc");
    doc.createDelimiter = QStringLiteral("_");
    doc.createBytesPerPixel = bytes;
}

std::array<int, 3> headerDims(const QString& hdr)
{
    dsr h;
    QString order;
    QFile f(hdr);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly) && readAnalyzeHeaderBytes(f.read(348), order, h)) << hdr.toStdString();
    return {h.dime.dim[1], h.dime.dim[2], h.dime.dim[3]};
}

void expectSamePosition(const PositionBlock& p, const PositionBlock& q)
{
    EXPECT_EQ(p.PosInfosVerified, q.PosInfosVerified);
    const float got[14] = {p.Slice1CenterX, p.Slice1CenterY, p.Slice1CenterZ, p.SliceNCenterX, p.SliceNCenterY,
                           p.SliceNCenterZ, p.RowDirX, p.RowDirY, p.RowDirZ, p.ColDirX, p.ColDirY, p.ColDirZ,
                           float(p.NRows), float(p.NCols)};
    const float want[14] = {q.Slice1CenterX, q.Slice1CenterY, q.Slice1CenterZ, q.SliceNCenterX, q.SliceNCenterY,
                            q.SliceNCenterZ, q.RowDirX, q.RowDirY, q.RowDirZ, q.ColDirX, q.ColDirY, q.ColDirZ,
                            float(q.NRows), float(q.NCols)};
    for (int k = 0; k < 14; ++k)
        EXPECT_NEAR(got[k], want[k], 1e-4) << k;
}

std::vector<double> affineNumbers(const QJsonValue& v)
{
    std::vector<double> out;
    for (const QJsonValue x : v.toArray())
        out.push_back(x.toDouble());
    return out;
}

// Pair rows and the routes each takes: V the anatomical creation (and the
// VMR's export and its read back), F the functional one (and the FMR's).
struct PairRow {
    const char* row;
    bool functional;
    const char* convention;   // in the log line of the import
};
constexpr PairRow kPairRows[] = {
    {"axial", true, "placed by its orientation file"},
    {"sagittal", false, "placed by its orientation file"},
    {"coronal", false, "placed by its orientation file"},
    {"oblique", true, "placed by its orientation file"},
    {"offcentre", true, "placed by its orientation file"},
    {"nonsquare", false, "placed by its orientation file"},
    {"nonsquare_odd", true, "placed by its orientation file"},
    {"nifti_sform", true, "placed by its sform"},
    {"nifti_qform", false, "placed by its qform"},
    {"las_nomat", false, "without an orientation file read in ANALYZE's own axes"},
    {"orient_coronal", false, "coronal as its orient field says"},
    {"older_export", false, "older export of this program"},
    {"mat_v5", true, "placed by its orientation file"},
    {"mat_v5z", false, "placed by its orientation file"},
    {"mat_M", false, "placed by its orientation file"},
    {"mat_big", false, "placed by its orientation file"},
};

TEST_F(AnalyzePairCasesTest, EveryPairComesInWhereNibabelPutsItAndItsExportsGoBackOutThere)
{
    installAnalyzeExportReaders();
    std::vector<QStringList> judged;
    std::vector<std::string> what;
    const auto judge = [&](const std::string& name, const QStringList& args) {
        what.push_back(name);
        judged.push_back(args);
    };
    for (const PairRow& row : kPairRows) {
        const QString name = QLatin1String(row.row);
        SCOPED_TRACE(row.row);
        const QJsonObject r = reference[name].toObject();
        ASSERT_TRUE(r["placed"].toBool());
        const QString hdr = fixture(name + "/pair_0001.hdr");
        const std::array<int, 3> stored = headerDims(hdr);
        const std::vector<double> pairAffine = affineNumbers(r["affine"]);   // where nibabel has no say

        // The VMR: its 16-bit voxels where nibabel puts the pair's.
        const QString out = target(name + "_vmr");
        CerebrixZnDoc vmr;
        requestVmr(vmr, hdr, out, stored);
        vmr.createInvertAnalyze = name != QLatin1String("older_export");   // an older export keeps the box's sense
        rec.logLines.clear();
        ASSERT_TRUE(vmr.createProject(false)) << rec.lastMessageText().toStdString();
        QDir::setCurrent(m_cwd);
        const QString log = rec.logLines.join('\n');
        EXPECT_TRUE(log.contains(QLatin1String(row.convention))) << log.toStdString();
        EXPECT_EQ(log.contains(QLatin1String("\"Adjust axes to CX\" is not applied")), vmr.createInvertAnalyze);
        const std::array<int, 3> dims{vmr.ResolutionX, vmr.ResolutionY, vmr.DimZ};
        const std::array<double, 3> size{vmr.VoxelSizeX, vmr.VoxelSizeY, vmr.VoxelSizeZ};
        const AnalyzeAffine placed = projectAffine(vmr.AnatomicalPosition, dims, size);
        judge(name.toStdString() + " VMR",
              judgeArgs(hdr, saveRaw(QDir(out).filePath("v16.raw"), vmr.V16Data), "u2", dims, placed, pairAffine));
        // Its export: nibabel places the 8-bit voxels where the VMR has them.
        ASSERT_EQ(vmr.saveVMRFile(), 1) << rec.lastMessageText().toStdString();
        exportToAnalyze(vmr.FileName, QDir(out).filePath("anat"), false);
        QDir::setCurrent(m_cwd);
        judge(name.toStdString() + " VMR export",
              judgeArgs(QDir(out).filePath("anat.hdr"), saveRaw(QDir(out).filePath("v8.raw"), vmr.VMRData), "u1",
                        dims, placed));
        // And read back by the program: the same voxels and position.
        CerebrixZnDoc back;
        requestVmr(back, QDir(out).filePath("anat.hdr"), target(name + "_vmr_back"), headerDims(QDir(out).filePath("anat.hdr")));
        back.createBytesPerPixel = 1;
        ASSERT_TRUE(back.createProject(false)) << rec.lastMessageText().toStdString();
        QDir::setCurrent(m_cwd);
        EXPECT_EQ(back.V16Data, GrowingVolume<std::uint16_t>(vmr.VMRData.begin(), vmr.VMRData.end()));
        ASSERT_TRUE((std::array<int, 3>{back.ResolutionX, back.ResolutionY, back.DimZ}) == dims);
        // At the same place (a VMR the program placed about its centre now
        // has that place in its position record).
        const AnalyzeAffine backPlaced =
            projectAffine(back.AnatomicalPosition, dims, {back.VoxelSizeX, back.VoxelSizeY, back.VoxelSizeZ});
        for (size_t k = 0; k < backPlaced.size(); ++k)
            EXPECT_NEAR(backPlaced[k], placed[k], 1e-4) << k;
        // Exported again: the first export's orientation.
        ASSERT_EQ(back.saveVMRFile(), 1) << rec.lastMessageText().toStdString();
        exportToAnalyze(back.FileName, QDir(out).filePath("anat_again"), false);
        QDir::setCurrent(m_cwd);
        AnalyzeAffine first{}, second{};
        std::optional<AnalyzeAffine> source;
        QString why;
        ASSERT_TRUE(spmOrientationFromBytes(fileBytes(QDir(out).filePath("anat.mat")), first, source, why));
        ASSERT_TRUE(spmOrientationFromBytes(fileBytes(QDir(out).filePath("anat_again.mat")), second, source, why));
        for (size_t k = 0; k < first.size(); ++k)
            EXPECT_NEAR(second[k], first[k], 1e-4) << k;
        if (!row.functional)
            continue;

        // The FMR: its slices as stored, placed by its position record.
        const QString fout = target(name + "_fmr");
        CerebrixZnDoc fmr;
        requestFmr(fmr, hdr, fout, stored, 2);
        ASSERT_TRUE(fmr.createProject(false)) << rec.lastMessageText().toStdString();
        QDir::setCurrent(m_cwd);
        ASSERT_EQ(fmr.FunctionalPosition.PosInfosVerified, 1);
        const std::array<int, 3> fdims{fmr.ResolutionX, fmr.ResolutionY, fmr.NrOfSlices};
        const std::array<double, 3> fsize{fmr.InplaneResolutionX, fmr.InplaneResolutionY,
                                          fmr.SliceThickness + fmr.SliceGap};
        const AnalyzeAffine fplaced = projectAffine(fmr.FunctionalPosition, fdims, fsize);
        judge(name.toStdString() + " FMR", judgeArgs(hdr, QDir(fout).filePath("run.stc"), "i2", fdims, fplaced));
        ASSERT_EQ(fmr.saveFMRFile(), 1) << rec.lastMessageText().toStdString();
        EXPECT_TRUE(QFile::exists(QDir(fout).filePath("untitled_FMR.pos")));
        exportToAnalyze(fmr.FileName, QDir(fout).filePath("func"), false);
        QDir::setCurrent(m_cwd);
        ASSERT_TRUE(QFile::exists(QDir(fout).filePath("func_0001.mat")));
        judge(name.toStdString() + " FMR export",
              judgeArgs(QDir(fout).filePath("func_0001.hdr"), QDir(fout).filePath("run.stc"), "i2", fdims, fplaced));
        // Made into an FMR again: the same slices and position record, so
        // that its own export has the orientation file again.
        CerebrixZnDoc again;
        const QString aout = target(name + "_fmr_again");
        requestFmr(again, QDir(fout).filePath("func_0001.hdr"), aout, headerDims(QDir(fout).filePath("func_0001.hdr")),
                   2);
        ASSERT_TRUE(again.createProject(false)) << rec.lastMessageText().toStdString();
        QDir::setCurrent(m_cwd);
        EXPECT_EQ(rawU16(QDir(aout).filePath("run.stc")), rawU16(QDir(fout).filePath("run.stc")));
        expectSamePosition(again.FunctionalPosition, fmr.FunctionalPosition);
        ASSERT_EQ(again.saveFMRFile(), 1);
        exportToAnalyze(again.FileName, QDir(aout).filePath("func"), false);
        QDir::setCurrent(m_cwd);
        EXPECT_EQ(fileBytes(QDir(aout).filePath("func_0001.mat")), fileBytes(QDir(fout).filePath("func_0001.mat")));
    }

    // The program's own export without its orientation file: read in
    // ANALYZE's own axes, as nibabel reads it then.
    const QString bare = target("export_nomat");
    for (const char* ext : {".hdr", ".img"})
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("oblique_vmr/anat") + ext), QDir(bare).filePath(QStringLiteral("anat") + ext)));
    CerebrixZnDoc vmr;
    const std::array<int, 3> stored = headerDims(QDir(bare).filePath("anat.hdr"));
    requestVmr(vmr, QDir(bare).filePath("anat.hdr"), bare, stored);
    vmr.createBytesPerPixel = 1;
    rec.logLines.clear();
    ASSERT_TRUE(vmr.createProject(false)) << rec.lastMessageText().toStdString();
    QDir::setCurrent(m_cwd);
    EXPECT_TRUE(rec.logLines.join('\n').contains(QLatin1String("without an orientation file")));
    const std::array<int, 3> dims{vmr.ResolutionX, vmr.ResolutionY, vmr.DimZ};
    judge("own export without its .mat",
          judgeArgs(QDir(bare).filePath("anat.hdr"), saveRaw(QDir(bare).filePath("v16.raw"), vmr.V16Data), "u2", dims,
                    projectAffine(vmr.AnatomicalPosition, dims, {vmr.VoxelSizeX, vmr.VoxelSizeY, vmr.VoxelSizeZ})));

    // A pair whose axes in the plane of the VMR's slices (anterior and
    // superior) are sheared is no slice stack: its voxel sizes, and the log
    // says no scanner position is kept.
    CerebrixZnDoc sheared;
    requestVmr(sheared, fixture("sheared/pair_0001.hdr"), target("sheared_vmr"), {8, 8, 4});
    rec.logLines.clear();
    ASSERT_TRUE(sheared.createProject(false)) << rec.lastMessageText().toStdString();
    QDir::setCurrent(m_cwd);
    EXPECT_TRUE(rec.logLines.join('\n').contains(QLatin1String("not at right angles")));
    EXPECT_EQ(sheared.AnatomicalPosition.PosInfosVerified, 0);
    EXPECT_TRUE(sheared.VoxelResolutionVerified);
    EXPECT_FLOAT_EQ(sheared.VoxelSizeZ, 2.0f);   // the stored columns, to the left
    EXPECT_NEAR(sheared.VoxelSizeY, 3.0 * std::sqrt(1.25), 1e-5);

    const auto results = referenceLinesOfRuns(QString::fromLatin1(kPlacementJudge), judged);
    ASSERT_EQ(results.size(), judged.size());
    for (size_t k = 0; k < results.size(); ++k) {
        SCOPED_TRACE(what[k]);
        ASSERT_EQ(results[k].size(), 1u);
        ASSERT_EQ(results[k][0].size(), 3u);
        EXPECT_LE(results[k][0][0], 0.01);       // mm from where nibabel puts the voxel
        EXPECT_EQ(results[k][0][1], 0.0);        // values off
        EXPECT_GT(results[k][0][2], 100.0);      // voxels compared
    }
}

// Orientation files that cannot be used: each creation refused, naming the
// file and the reason, and nothing written.
TEST_F(AnalyzePairCasesTest, DamagedOrientationFilesAreRefusedNamingTheFileAndTheReason)
{
    for (const char* name : {"mat_nan", "mat_inf", "mat_singular", "mat_truncated", "mat_3x3", "mat_nomatrix",
                             "mat_empty", "mat_fifo", "mat_folder"}) {
        const QJsonObject r = reference[QLatin1String(name)].toObject();
        ASSERT_FALSE(r["placed"].toBool(true)) << name;
        const QString hdr = fixture(QLatin1String(name) + "/pair_0001.hdr");
        for (const bool functional : {false, true}) {
            SCOPED_TRACE(testing::Message() << name << (functional ? " FMR" : " VMR"));
            const QString out = target(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(int(functional)));
            CerebrixZnDoc doc;
            if (functional)
                requestFmr(doc, hdr, out, {12, 10, 7}, 2);
            else
                requestVmr(doc, hdr, out, {12, 10, 7});
            rec.clear();
            EXPECT_FALSE(doc.createProject(false));
            QDir::setCurrent(m_cwd);
            const QString shown = rec.lastMessageText();
            EXPECT_TRUE(shown.contains(QLatin1String("pair_0001.mat"))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(r["reason"].toString())) << shown.toStdString();
            EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
        }
    }
}

// The MATLAB reader on its own: level 4 in both byte orders and the
// level 5 files scipy writes give the same matrices; cut files are refused.
TEST(MatlabMatrices, BothLevelsReadTheSameMatrixAndCutFilesAreRefused)
{
    SKIP_WITHOUT_PYTHON("scipy");
    QTemporaryDir dir;
    QString out;
    ASSERT_TRUE(runPython(QStringLiteral(R"(
import sys, numpy as np, scipy.io as sio
m = np.arange(16, dtype=float).reshape(4, 4) * 0.5 - 3
sio.savemat(sys.argv[1] + "/le4.mat", {"mat": m, "n": np.int16([[7, -2]])}, format="4")
sio.savemat(sys.argv[1] + "/v5.mat", {"mat": m, "s": "text", "c": {"a": 1}, "n": np.int16([[7, -2]])}, format="5")
sio.savemat(sys.argv[1] + "/v5z.mat", {"mat": m, "n": np.int16([[7, -2]])}, format="5", do_compression=True)
big = open(sys.argv[1] + "/le4.mat", "rb").read()
print(len(big))
)"),
                          out, {dir.path()}))
        << out.toStdString();
    for (const char* file : {"le4.mat", "v5.mat", "v5z.mat"}) {
        SCOPED_TRACE(file);
        std::vector<MatlabMatrix> m;
        QString why;
        const QByteArray bytes = fileBytes(dir.filePath(QLatin1String(file)));
        ASSERT_TRUE(readMatlabMatrices(bytes, m, why)) << why.toStdString();
        const auto named = [&](const char* n) {
            return std::find_if(m.begin(), m.end(), [&](const MatlabMatrix& x) { return x.name == n; });
        };
        ASSERT_NE(named("mat"), m.end());
        EXPECT_EQ(named("mat")->dims, (std::vector<qint64>{4, 4}));
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_EQ(named("mat")->values[size_t(c * 4 + r)], (r * 4 + c) * 0.5 - 3);
        ASSERT_NE(named("n"), m.end());
        EXPECT_EQ(named("n")->values, (std::vector<double>{7, -2}));
        for (const qsizetype cut : {qsizetype(3), qsizetype(60), bytes.size() - 5}) {
            std::vector<MatlabMatrix> part;
            EXPECT_FALSE(readMatlabMatrices(bytes.left(cut), part, why)) << cut;
            EXPECT_FALSE(why.isEmpty());
        }
    }
}

}  // namespace
