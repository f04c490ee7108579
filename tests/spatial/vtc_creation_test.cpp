// VTC and VDW creation from a small FMR/DMR written by an independent Python
// writer: the file read back by a Python reader against a numpy/scipy
// reference, the same bytes for any worker-thread count, the Talairach box
// sizes, the VDW direction records, and the refusals that write nothing and
// leave the document as it was.

#include "app/settings_globals.h"
#include "spatial/trf_file.h"
#include "spatial/tal_file.h"
#include "spatial/vtc_script_calls.h"
#include "spatial_test_support.h"
#include "tests/support/test_paths.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

namespace {

// runPython() takes the script as text and not as a path, so the file is read here. The text is
// empty if the file cannot be opened.
QString functionalScript()
{
    QFile f(testDataPath(QStringLiteral("functional_runs.py")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Shifts and rotates about all three axes by unequal amounts, so that a swapped axis or a wrong
// sign changes the result. It contains no scaling, which lets the reference test invert it as a
// pure rotation and translation.
C3dMatrix obliqueIA()
{
    C3dMatrix m;
    m.Translate(2.5f, -1.5f, 3.0f);
    m.Rotate(6.0f, -4.0f, 9.0f);
    return m;
}

}  // namespace

class VtcCreation : public SpatialDocumentTest {
protected:
    void SetUp() override
    {
        SpatialDocumentTest::SetUp();
        // A skip in the base class only returns from that function, so it has to be checked here
        // before the volume is made.
        if (IsSkipped())
            return;
        // The thread count is a global which one test changes; TearDown() puts it back for the
        // tests that follow.
        m_threads = NrOfWorkerThreads;
        // The sizes 40, 36, 30 are repeated in the arguments of the Python reference and must
        // agree with them.
        makeVolume(doc, 40, 36, 30);
        doc.FileName = path("anat.vmr");
    }
    void TearDown() override
    {
        NrOfWorkerThreads = m_threads;
        SpatialDocumentTest::TearDown();
    }
    // The ASSERT leaves only this helper and not the calling test, so after a failed write the
    // test goes on and fails again at the missing run.
    void writeRun(const char* kind, int c, int r, int s, int v)
    {
        QString out;
        ASSERT_TRUE(runPython(functionalScript(), out,
                              {"write", dir.path(), QString::fromLatin1(kind), QString::number(c), QString::number(r),
                               QString::number(s), QString::number(v), "5"}))
            << out.toStdString();
    }
    // Stores the given matrix itself, while writeAcpcTrf() relies on default parameters. The
    // default cm of 2 is the method which the reference computation reproduces.
    QString writeTrf(const char* name, const C3dMatrix& m, int cm = 2)
    {
        TrfTransformation t;
        t.trfMatrix = m;
        t.transformationType = 1;
        t.createFMR3DMethod = cm;
        QString why;
        EXPECT_TRUE(writeTrfFile(path(name), t, true, why)) << why.toStdString();
        return path(name);
    }
    QString writeAcpcTrf()
    {
        TrfTransformation t;   // zero parameters, scales 256: the AC-PC step adds nothing
        t.transformationType = 2;
        QString why;
        EXPECT_TRUE(writeTrfFile(path("anat_ACPC.trf"), t, false, why));
        return path("anat_ACPC.trf");
    }
    QString writeTal()
    {
        QString why;
        EXPECT_TRUE(writeTalFile(path("anat.tal"), TalairachLandmarks{}, doc.FileName, why));
        return path("anat.tal");
    }
    // Puts the source, the file names and the main options back to a valid creation without AC-PC
    // or TAL. Tests change single fields afterwards, so this call must come first or it would undo
    // them.
    void settings(const QString& ia, const QString& target)
    {
        doc.vtcSourceFileName = path("run.fmr");
        doc.vtcIATRFFileName = ia;
        doc.vtcFATRFFileName.clear();
        doc.vtcACPCTRFFileName.clear();
        doc.vtcTALFileName.clear();
        doc.vtcTargetFileName = target;
        doc.vtcResolution = 3;
        doc.vtcInterpolationMethod = 1;
        doc.vtcIntensityThreshold = 100.0f;
        doc.vtcUseFixedBoundingBox = false;
    }
    // ASSERT cannot be used in a function that returns a value, so a failed script adds a failure
    // and gives an empty object; lookups in it yield defaults and the caller's checks fail too.
    // With raw given, the script gets a path for the sample values.
    QJsonObject readVtc(const QString& file, const char* kind, const QString& raw = QString())
    {
        QString out;
        QStringList args{"vtc", file, QString::fromLatin1(kind)};
        if (!raw.isEmpty())
            args << raw;
        if (!runPython(functionalScript(), out, args)) {
            ADD_FAILURE() << out.toStdString();
            return {};
        }
        return QJsonDocument::fromJson(out.toUtf8()).object();
    }

    CerebrixZnDoc doc;
    int m_threads = 1;
};

TEST_F(VtcCreation, AnatomicalSpaceVtcMatchesTheNumpyReferenceForAnyThreadCount)
{
    writeRun("fmr", 12, 10, 8, 5);
    const QString ia = writeTrf("run-TO-anat_IA.trf", obliqueIA());
    for (int r : {3, 2}) {
        settings(ia, QStringLiteral("run_r%1.vtc").arg(r));   // relative: beside the run
        doc.vtcResolution = r;
        // The single-thread file serves as the standard. Its bytes must be read before the second
        // run, which writes to the same name with six threads.
        NrOfWorkerThreads = 1;
        ASSERT_TRUE(doc.createVTC(true, false)) << rec.lastMessageText().toStdString();
        const QString file = path("run_r%1.vtc").arg(r);
        const QByteArray one = fileBytes(file);
        NrOfWorkerThreads = 6;
        ASSERT_TRUE(doc.createVTC(true, false));
        EXPECT_EQ(fileBytes(file), one) << "resolution " << r;
        EXPECT_FALSE(QFileInfo::exists(path("run.$$$")));
        EXPECT_EQ(doc.vtcTargetSpace, 1);
        // The header size must equal the file size minus the data: 5 volumes, times the voxels
        // along Y, Z and X, times 2 bytes a value. Each box side is divided by the resolution, and
        // the leading qint64 keeps the product in 64 bits.
        EXPECT_EQ(doc.VTCHeaderSize, one.size() - qint64(5) * ((doc.vtcBoxYEnd - doc.vtcBoxYStart) / r) *
                                                      ((doc.vtcBoxZEnd - doc.vtcBoxZStart) / r) *
                                                      ((doc.vtcBoxXEnd - doc.vtcBoxXStart) / r) * 2);

        const QJsonObject h = readVtc(file, "vtc", path("ours.raw"));
        EXPECT_EQ(h["version"].toInt(), 2);
        EXPECT_EQ(h["source"].toString(), path("run.fmr"));
        EXPECT_EQ(h["protocol"].toString(), "task.prt");
        EXPECT_EQ(h["volumes"].toInt(), 5);
        EXPECT_EQ(h["resolution"].toInt(), r);
        EXPECT_EQ(doubles(h["hemo"]), (std::vector<double>{1, 2000, 2.5, 1.25, 10, 0}));

        // The reference samples through L . IA^-1 (cm 2) with scipy and reduces in numpy.
        QStringList args{"reference", dir.path(), "12", "10", "8", "5", "40", "36", "30", QString::number(r), "100"};
        C3dMatrix m = obliqueIA();
        m.invertRotationTranslationMatrix();
        C3dMatrix l;
        l.Scale(1.0f / 3.5f, 1.0f / 3.5f, 1.0f / 4.0f);
        // The order matters: a point goes through the inverted alignment first and is scaled
        // afterwards.
        m = l * m;
        // Passes the upper three rows, row by row: i = 7 gives element (1, 3), the Y translation.
        // Nine significant digits are enough to restore a float exactly.
        for (int i = 0; i < 12; ++i)
            args << QString::number(double(m(i / 4, i % 4)), 'g', 9);
        args << path("ref.raw");
        QString out;
        ASSERT_TRUE(runPython(functionalScript(), out, args)) << out.toStdString();
        const std::vector<int> box = ints(QJsonDocument::fromJson(out.toUtf8()).object()["box"]);
        EXPECT_EQ(ints(h["box"]), box);
        EXPECT_EQ(box, (std::vector<int>{doc.vtcBoxYStart, doc.vtcBoxYEnd, doc.vtcBoxZStart, doc.vtcBoxZEnd,
                                         doc.vtcBoxXStart, doc.vtcBoxXEnd}));
        const auto ours = readRaw<std::int16_t>(path("ours.raw"));
        const auto ref = readRaw<std::int16_t>(path("ref.raw"));
        // Fatal, because the loop below indexes both vectors with the same i.
        ASSERT_EQ(ours.size(), ref.size());
        ASSERT_GT(ours.size(), 100u);
        int differ = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            EXPECT_NEAR(ours[i], ref[i], 1) << "value " << i;   // float and double round a half apart
            differ += ours[i] != ref[i];
        }
        // A constant offset of 1 would pass the check of the single values. Fewer than one value
        // in 50 may therefore differ at all, for instance fewer than 100 of 5000.
        EXPECT_LT(differ, int(ours.size()) / 50);
    }
}

TEST_F(VtcCreation, ScriptCallsMakeTalairachBoxesOfTheStandardAndExtendedSize)
{
    writeRun("fmr", 12, 10, 8, 3);
    const QString ia = writeTrf("ia.trf", C3dMatrix());
    const QString acpc = writeAcpcTrf();
    const QString tal = writeTal();
    VtcScriptCalls calls(&doc);
    // The target has no extension and becomes tal.vtc. The 5 stands where later calls pass a
    // resolution of 3, and the data size below shows that 3 was used: (231 - 57) / 3 = 58 voxels
    // along Y.
    ASSERT_TRUE(calls.CreateVTCInTALSpace(path("run.fmr"), ia, QString(), acpc, tal, path("tal"), 5, 9, 100));
    QJsonObject h = readVtc(path("tal.vtc"), "vtc");
    EXPECT_EQ(ints(h["box"]), (std::vector<int>{57, 231, 52, 172, 59, 197}));
    EXPECT_EQ(h["dataBytes"].toInt(), 58 * 40 * 46 * 3 * 2);
    EXPECT_EQ(doc.vtcTargetSpace, 3);
    EXPECT_EQ(doc.vtcInterpolationMethod, 2);   // limited to 0..2

    doc.vtcUseExtendedTALBox = true;
    ASSERT_TRUE(calls.CreateVTCInTALSpace(path("run.fmr"), ia, QString(), acpc, tal, path("ext.vtc"), 3, 1, 100));
    h = readVtc(path("ext.vtc"), "vtc");
    EXPECT_EQ(ints(h["box"]), (std::vector<int>{57, 231, 52, 196, 59, 197}));
    // Only Z grows with the extended box: (196 - 52) / 3 = 48 voxels instead of 40.
    EXPECT_EQ(h["dataBytes"].toInt(), 58 * 48 * 46 * 3 * 2);
    VtcFileRecord r;
    QString why;
    ASSERT_TRUE(readVtcFile(path("ext.vtc"), false, false, r, why));
    EXPECT_TRUE(vtcInTalairachSpace(r, doc));

    // A negative threshold keeps the preset box, clamped into the Talairach box.
    doc.vtcUseExtendedTALBox = false;
    // Y start 20 is raised to 57 and Z end 250 lowered to 172, while the other four values lie
    // inside and stay. The extended flag is cleared first because the Z limit depends on it.
    doc.vtcBoxYStart = 20;
    doc.vtcBoxYEnd = 120;
    doc.vtcBoxZStart = 100;
    doc.vtcBoxZEnd = 250;
    doc.vtcBoxXStart = 60;
    doc.vtcBoxXEnd = 90;
    ASSERT_TRUE(calls.CreateVTCInTALSpace(path("run.fmr"), ia, QString(), acpc, tal, path("fixed.vtc"), 3, 1, -1));
    EXPECT_EQ(ints(readVtc(path("fixed.vtc"), "vtc")["box"]), (std::vector<int>{57, 120, 100, 172, 60, 90}));
}

TEST_F(VtcCreation, VdwCarriesGradientsAndZeroToTwoDirectionRecords)
{
    writeRun("dmr", 12, 10, 8, 4);
    const QString ia = writeTrf("ia.trf", obliqueIA());
    const QString acpc = writeAcpcTrf();
    VtcScriptCalls calls(&doc);
    ASSERT_TRUE(calls.CreateVDWInVMRSpace(path("run.dmr"), ia, QString(), path("none"), 3, 1, 100));
    QJsonObject h = readVtc(path("none.vdw"), "vdw");
    EXPECT_EQ(h["version"].toInt(), 1);
    EXPECT_EQ(h["te"].toInt(), 30);
    EXPECT_EQ(ints(h["flags"]), (std::vector<int>{1, 2, 4, 6, 1}));
    EXPECT_EQ(doubles(h["gradients"].toArray()[1]), (std::vector<double>{0, 1, 0, 1000}));
    // The scanner position has not been marked as verified yet, so no direction record is written.
    EXPECT_EQ(h["records"].toArray().size(), 0);

    // A reference into the document, so the changes below take effect in the following calls.
    PositionBlock& p = doc.AnatomicalPosition;
    p.PosInfosVerified = 1;
    p.RowDirY = 1.0f;
    p.ColDirZ = -1.0f;
    p.Slice1CenterX = 10.0f;   // slices run towards -x, along row x column = (-1, 0, 0): kept
    ASSERT_TRUE(calls.CreateVDWInVMRSpace(path("run.dmr"), ia, QString(), path("one.vdw"), 3, 1, 100));
    h = readVtc(path("one.vdw"), "vdw");
    ASSERT_EQ(h["records"].toArray().size(), 1);
    QJsonObject first = h["records"].toArray()[0].toObject();
    EXPECT_EQ(first["name"].toString(), "From Scanner Space to Scanned 3D Space (DICOM)");
    // The three rows are the row direction, the column direction and the slice normal. Row (0, 1,
    // 0) x column (0, 0, -1) gives (-1, 0, 0).
    EXPECT_EQ(doubles(first["matrix"]), (std::vector<double>{0, 1, 0, 0, 0, -1, -1, 0, 0}));

    p.Slice1CenterX = -10.0f;   // now the normal points away from the last slice: negated
    ASSERT_TRUE(calls.CreateVDWInACPCSpace(path("run.dmr"), ia, QString(), acpc, path("two.vdw"), 3, 1, 100));
    h = readVtc(path("two.vdw"), "vdw");
    ASSERT_EQ(h["records"].toArray().size(), 2);
    // Moving the first slice to the other side changes the sign of the third row only.
    EXPECT_EQ(doubles(h["records"].toArray()[0].toObject()["matrix"]), (std::vector<double>{0, 1, 0, 0, 0, -1, 1, 0, 0}));
    const QJsonObject second = h["records"].toArray()[1].toObject();
    EXPECT_EQ(second["name"].toString(), "From Scanned 3D Space to AC-PC Space");
    EXPECT_EQ(second["first"].toInt(), 9);
    // The AC-PC file holds no rotation, so the second record is the identity.
    EXPECT_EQ(doubles(second["matrix"]), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(doc.VDWTransformations.size(), 2u);
}

// Breaks one setting at a time in an otherwise valid creation and checks the message, the files on
// disk and the document after each refusal.
TEST_F(VtcCreation, RefusalsWriteNothingAndLeaveTheDocumentAsItWas)
{
    writeRun("fmr", 12, 10, 8, 3);
    const QString ia = writeTrf("ia.trf", obliqueIA());
    const QString tal = writeTal();
    struct Case {
        const char* label;
        std::function<void(CerebrixZnDoc&)> set;
        QString message;   // empty: no message (a No or a cancel)
    };
    const Case cases[] = {
        {"no source", [](CerebrixZnDoc& d) { d.vtcSourceFileName.clear(); }, "ERROR: No FMR file specified !"},
        {"no target", [](CerebrixZnDoc& d) { d.vtcTargetFileName.clear(); }, "ERROR - No resulting VTC file specified !"},
        {"no alignment",
         [](CerebrixZnDoc& d) { d.vtcIATRFFileName.clear(); },
         "ERROR - Spatial transformation (TRF) file for aligning slice-based data to 3D VMR volume not specified !"},
        {"missing fine alignment",
         [this](CerebrixZnDoc& d) { d.vtcFATRFFileName = path("fa.trf"); },
         QStringLiteral("ERROR - Specified file \"%1\" not found!").arg(path("fa.trf"))},
        {"TAL without AC-PC", [tal](CerebrixZnDoc& d) { d.vtcTALFileName = tal; },
         "ERROR - Specified file \"\" not found!"},
        {"nothing above the threshold",
         [](CerebrixZnDoc& d) { d.vtcIntensityThreshold = 5000.0f; },
         "ERROR - No voxel of the first volume lies above the intensity threshold 5000: no VTC file written!"},
        {"unreadable source", [this](CerebrixZnDoc& d) { d.vtcSourceFileName = path("absent.fmr"); },
         QStringLiteral("ERROR - Can not open FMR file: \"%1\" !").arg(path("absent.fmr"))},
    };
    for (const Case& c : cases) {
        settings(ia, path("out.vtc"));
        c.set(doc);
        doc.trfMatrix.makeIdentity();
        // 42 and the box start 11 are marks that no step of the creation would produce, so finding
        // them afterwards shows that the old values were kept or restored.
        doc.trfMatrix(0, 3) = 42.0f;
        doc.vtcBoxYStart = 11;
        const C3dMatrix before = doc.trfMatrix;
        rec.clear();
        EXPECT_FALSE(doc.createVTC(true, false)) << c.label;
        EXPECT_EQ(rec.lastMessageText(), c.message) << c.label;
        EXPECT_FALSE(QFileInfo::exists(path("out.vtc"))) << c.label;
        EXPECT_FALSE(QFileInfo::exists(path("run.$$$"))) << c.label;
        EXPECT_TRUE(doc.trfMatrix == before) << c.label;
        EXPECT_EQ(doc.vtcBoxYStart, 11) << c.label;
        EXPECT_TRUE(doc.vtcWorkVolume.empty()) << c.label;
    }

    // No Talairach file, not scripted, answer No.
    settings(ia, path("out.vtc"));
    rec.clear();
    rec.answers.push_back(false);
    // The first argument is false here, meaning not scripted, so the missing TAL file leads to a
    // question; the calls with true go on without asking.
    EXPECT_FALSE(doc.createVTC(false, false));
    EXPECT_TRUE(rec.messages.back().text.startsWith("INFO - No Talairach landmark (TAL) file specified."));
    EXPECT_FALSE(QFileInfo::exists(path("out.vtc")));

    // A cancel during the volumes leaves no target and no temporary file.
    rec.clear();
    // The settings from the refused call above are still valid and are used again. The cancel
    // comes after work has begun, so this also covers the removal of the partly written temporary
    // file.
    rec.cancelProgressAfter = 2;
    EXPECT_FALSE(doc.createVTC(true, false));
    EXPECT_FALSE(QFileInfo::exists(path("out.vtc")));
    EXPECT_FALSE(QFileInfo::exists(path("run.$$$")));
    EXPECT_TRUE(rec.messages.empty());
}

// Writes the same record once as a whole and once as a header with appended data, for a VTC and a
// VDW. The creation can write volume by volume only if both ways give identical bytes.
TEST(VtcHeaderWrite, HeaderThenAppendedBlocksEqualTheWholeFileWriter)
{
    QTemporaryDir dir;
    RecordingFeedback rec;
    for (bool vdw : {false, true}) {
        VtcFileRecord r;
        r.IsVDW = vdw;
        r.SourceFile = QStringLiteral("run.fmr");
        r.NrOfVolumes = 2;
        r.Resolution = 3;
        // The box holds (63 - 57) / 3 = 2 voxels along Y and one each along Z and X, which gives 4
        // samples for the 2 volumes.
        r.YStart = 57;
        r.YEnd = 63;
        r.ZStart = 52;
        r.ZEnd = 55;
        r.XStart = 59;
        r.XEnd = 62;
        r.GradientInformationAvailable = vdw;
        r.GradientDirections.resize(2);
        r.BValues = {0.0f, 1000.0f};
        VdwTransformation t;
        t.Name = QStringLiteral("From Scanner Space to Scanned 3D Space (DICOM)");
        if (vdw)
            r.Transformations = {t};
        r.Data.resize(size_t(r.nrOfSamples()));
        for (size_t i = 0; i < r.Data.size(); ++i)
            r.Data[i] = std::uint16_t(i * 11);
        QString why;
        const QString whole = dir.filePath(vdw ? "whole.vdw" : "whole.vtc");
        ASSERT_TRUE(writeVtcFile(whole, r, why));
        QFile parts(dir.filePath("parts"));
        ASSERT_TRUE(parts.open(QIODevice::WriteOnly));
        ASSERT_TRUE(writeVtcHeader(parts, r));
        // The computed header size must match what was really written, as the data offset depends
        // on it.
        EXPECT_EQ(parts.pos(), vtcHeaderSize(r));
        const qint64 half = qint64(r.Data.size()) / 2;   // two appended blocks
        parts.write(reinterpret_cast<const char*>(r.Data.data()), half * 2);
        // The second block takes the remainder and not another half, so no sample would be lost
        // with an odd count.
        parts.write(reinterpret_cast<const char*>(r.Data.data() + half), (qint64(r.Data.size()) - half) * 2);
        // Closing flushes the buffered blocks before the file is read back for the comparison.
        parts.close();
        EXPECT_EQ(fileBytes(dir.filePath("parts")), fileBytes(whole));
        EXPECT_EQ(r.indexOf(1, 1, 0, 0), qint64(1 * 2 + 1));   // time fastest, then Y
    }
    VtcFileRecord broken;
    broken.IsVDW = true;
    broken.NrOfVolumes = 3;
    broken.GradientInformationAvailable = true;   // but no table
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    // A header that announces gradients for 3 volumes without having them must be refused.
    EXPECT_FALSE(writeVtcHeader(sink, broken));
}
