// TRF and TAL files against files written by an independent Python writer
// (data/trf_golden.py): byte-exact writing, reading of versions 3 to 5 and
// above, refusal of old and malformed files with the document unchanged.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "spatial/tal_file.h"
#include "spatial/transformation_model.h"
#include "spatial/trf_file.h"
#include "tests/support/golden_files_test.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// The tests compare TRF text with golden files byte for byte, load those files into fresh
// documents and check the resulting fields, then save and reload. TAL text is parsed both directly
// and through a document. The fixture supplies golden(), fileBytes(), the folder dir and the
// recorder rec, which is cleared before a message check that must not see earlier messages. The
// script name is a named array because a string literal cannot be a template argument.
inline constexpr char kTrfGoldenScript[] = "trf_golden.py";
using TrfFiles = GoldenFilesTest<kTrfGoldenScript>;

}  // namespace

TEST_F(TrfFiles, WritingMatchesTheIndependentWriter)
{
    // No field is set here, so the golden file pins the member defaults as well as the layout; a
    // changed default breaks the comparison.
    TrfTransformation t;
    EXPECT_EQ(trfFileText(t, false).toUtf8(), fileBytes(golden("default_params.trf")));

    TrfTransformation m;
    // Elements are given row by row, with the translation in the fourth column. The signs of the
    // two 0.75 entries differ, so a transposed matrix would not match: (1,2) is -0.75 and (2,1) is
    // 0.75.
    m.trfMatrix = C3dMatrix(1, 0, 0, 12.5f, 0, 0.5f, -0.75f, -3, 0, 0.75f, 0.5f, 7.25f, 0, 0, 0, 1);
    // Type 1 is the case whose file carries the slice, method and alignment fields and the extra
    // matrix, so all of them are set below.
    m.transformationType = 1;
    m.coordinateSystem = 2;
    m.nSlicesFMRVMR = 25;
    m.slThickFMRVMR = 3.5f;
    m.slGapFMRVMR = 0.5f;
    m.createFMR3DMethod = 23;
    m.alignmentStep = 2;
    m.extraVMRTransf(0, 0) = 2.0f;
    m.extraVMRTransf(0, 3) = 1.0f;
    m.trfSourceFile = QStringLiteral("run 1.fmr");
    m.trfTargetFile = QStringLiteral("anat.vmr");
    EXPECT_EQ(trfFileText(m, true).toUtf8(), fileBytes(golden("matrix_type1.trf")));

    // Type 2 goes from the coordinate system straight to the names; TRF axes are volume Z, X, Y.
    TrfTransformation p;
    // The file's x, y and z translations are therefore 1.5, -2 and 3. The three values differ, so
    // a swapped axis changes the bytes.
    p.translationZ = 1.5f;
    p.translationX = -2.0f;
    p.translationY = 3.0f;
    p.rotationZ = 10.0f;
    p.rotationX = 20.0f;
    p.rotationY = -30.0f;
    p.scaleZ = 200.0f;
    p.scaleY = 300.0f;
    p.scaleAsFoV = false;
    // The order is renamed letter by letter: volume Y is file Z, volume Z is file X and volume X
    // is file Y.
    p.orderOfRotations = QStringLiteral("YZX");   // "ZXY" in TRF names
    p.transformationType = 2;
    p.coordinateSystem = 1;
    p.trfSourceFile = QStringLiteral("a b.vmr");
    p.trfTargetFile = QStringLiteral("c.vmr");
    EXPECT_EQ(trfFileText(p, false).toUtf8(), fileBytes(golden("params_type2.trf")));
}

// Each golden file is loaded into its own document, so no value checked here can be left over from
// an earlier load.
TEST_F(TrfFiles, ReadingTakesEveryVersionFromThreeOn)
{
    CerebrixZnDoc doc;
    ASSERT_TRUE(doc.loadTransformation(golden("params_type2.trf"), false));
    EXPECT_EQ(doc.translationX, -2.0f);
    EXPECT_EQ(doc.translationZ, 1.5f);
    EXPECT_EQ(doc.rotationY, -30.0f);
    EXPECT_EQ(doc.scaleZ, 200.0f);
    EXPECT_FALSE(doc.scaleAsFoV);
    EXPECT_EQ(doc.orderOfRotations, "YZX");
    EXPECT_EQ(doc.transformationType, 2);
    EXPECT_EQ(doc.trfSourceFile, "a b.vmr");
    EXPECT_FALSE(doc.trfMatrixFormatLoaded);
    // Type 2 reads T(-t) Rx(-r) Ry(-r) Rz(-r) S(f/256).
    C3dMatrix expected;
    // The translations (-2, 3, 1.5) and rotations (20, -30, 10) enter with their signs turned, and
    // a scale of 256 means factor 1. The operations must keep this order, since matrix products do
    // not commute.
    expected.Translate(2.0f, -3.0f, -1.5f);
    expected.Rotate(-20.0f, 30.0f, -10.0f);
    expected.Scale(1.0f, 300.0f / 256.0f, 200.0f / 256.0f);
    EXPECT_TRUE(doc.trfMatrix == expected);

    CerebrixZnDoc v3;
    ASSERT_TRUE(v3.loadTransformation(golden("v3_params.trf"), false));
    EXPECT_EQ(v3.translationZ, 4.0f);
    EXPECT_EQ(v3.rotationY, 90.0f);   // file z rotation is volume Y
    EXPECT_EQ(v3.transformationType, 1);

    CerebrixZnDoc lower;
    ASSERT_TRUE(lower.loadTransformation(golden("v4_lower_case.trf"), false));
    EXPECT_TRUE(lower.scaleAsFoV);   // "xscale:" is not the exact "xScale:"
    // The translation shows that the file was read even though its scale key was not recognised.
    EXPECT_EQ(lower.translationX, 2.0f);

    CerebrixZnDoc v7;
    EXPECT_TRUE(v7.loadTransformation(golden("v7_params.trf"), false));
    // The recorder has seen every load in this test, so a version above 5 must not raise even a
    // warning.
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(TrfFiles, MatrixFileKeepsOrderAndRecomputesParameters)
{
    CerebrixZnDoc doc;
    // Both settings are made before the load because the matrix file must leave them as they are;
    // the checks below compare against these values.
    doc.orderOfRotations = QStringLiteral("ZXY");
    doc.scaleAsFoV = false;
    ASSERT_TRUE(doc.loadTransformation(golden("matrix_type1.trf"), false));
    EXPECT_TRUE(doc.trfMatrixFormatLoaded);
    EXPECT_EQ(doc.trfMatrix(1, 2), -0.75f);
    EXPECT_EQ(doc.trfMatrix(2, 3), 7.25f);
    EXPECT_EQ(doc.orderOfRotations, "ZXY");
    EXPECT_FALSE(doc.scaleAsFoV);
    EXPECT_EQ(doc.translationX, 12.5f);   // from the matrix, not the zeros of the file
    EXPECT_EQ(doc.createFMR3DMethod, 23);
    EXPECT_EQ(doc.alignmentStep, 2);
    EXPECT_EQ(doc.extraVMRTransf(0, 0), 2.0f);
    EXPECT_EQ(doc.trfSourceFile, "run 1.fmr");
}

TEST_F(TrfFiles, AppendModeCombinesTheFileTwice)
{
    CerebrixZnDoc doc;
    // In this mode a load multiplies the file's matrix into the one the document holds instead of
    // replacing it.
    doc.trfMode = 2;
    ASSERT_TRUE(doc.loadTransformation(golden("params_type2.trf"), false));
    const C3dMatrix once = doc.trfMatrix;
    ASSERT_TRUE(doc.loadTransformation(golden("params_type2.trf"), false));
    // Both factors are the same matrix, so this holds whichever side the new one is multiplied on.
    EXPECT_TRUE(doc.trfMatrix == once * once);
    EXPECT_EQ(doc.translationX, -2.0f);   // the parameters hold the file's values once
}

TEST_F(TrfFiles, OldAndMalformedFilesAreRefusedAndChangeNothing)
{
    // Each message is only a fragment, enough to tell which check refused the file.
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"v2_params.trf", "Old TRF file versions"},
        {"no_version.trf", "Old TRF file versions"},
        {"bad_number.trf", "\"one\" is not an integer"},
        {"short.trf", "ends before"},
        {"bad_order.trf", "unknown order of rotations"},
        {"empty_order_value.trf", "unknown order of rotations"},
    };
    for (const auto& c : cases) {
        CerebrixZnDoc doc;
        // These values come from three separate parts of the transformation, so a load that stored
        // some fields before failing would show up.
        doc.createFMR3DMethod = 13;
        doc.translationX = 9.0f;
        doc.trfMatrix(0, 3) = 4.0f;
        rec.clear();
        EXPECT_FALSE(doc.loadTransformation(golden(c.file), false)) << c.file;
        EXPECT_TRUE(rec.lastMessageText().contains(QString::fromLatin1(c.message)))
            << c.file << ": " << rec.lastMessageText().toStdString();
        EXPECT_EQ(doc.createFMR3DMethod, 13) << c.file;
        EXPECT_EQ(doc.translationX, 9.0f) << c.file;
        EXPECT_EQ(doc.trfMatrix(0, 3), 4.0f) << c.file;
    }
    // Without this the refusal of the last malformed file would still be recorded and the empty
    // check below would fail.
    rec.clear();
    CerebrixZnDoc doc;
    EXPECT_FALSE(doc.loadTransformation(golden("missing.trf"), false));
    EXPECT_TRUE(rec.messages.empty());   // an unreadable file is only a false result
}

TEST_F(TrfFiles, WrittenFilesReadBackWithEveryRotationOrder)
{
    // The unknown order belongs here because the reader refuses such names: saving has to write
    // the effective order instead, or the file could not be loaded again.
    for (const char* order : {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX", "bogus"}) {
        CerebrixZnDoc doc;
        doc.orderOfRotations = QString::fromLatin1(order);
        doc.rotationX = 12.0f;
        doc.scaleAsFoV = false;
        const QString path = dir->filePath(QStringLiteral("order.trf"));
        ASSERT_TRUE(doc.saveTransformation(path, false));
        CerebrixZnDoc back;
        ASSERT_TRUE(back.loadTransformation(path, false)) << order << rec.lastMessageText().toStdString();
        EXPECT_EQ(back.orderOfRotations, effectiveRotationOrder(QString::fromLatin1(order)));
        EXPECT_FALSE(back.scaleAsFoV);
        EXPECT_EQ(back.rotationX, 12.0f);
    }
}

TEST_F(TrfFiles, FailedSaveIsReportedAndNamesAreCompleted)
{
    CerebrixZnDoc doc;
    // Opening a file for writing does not create missing folders, so this path fails on every
    // platform.
    EXPECT_FALSE(doc.saveTransformation(dir->filePath(QStringLiteral("no/such/folder/x.trf")), true));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("Can not save TRF file")));
    EXPECT_FALSE(doc.saveTransformationCheckFilename(dir->filePath(QStringLiteral("no/such/x.trf")), true));

    const QString base = dir->filePath(QStringLiteral("named"));
    const struct {
        QString answer;
        QString written;
    } cases[] = {{base + ".TRF", base + ".TRF"}, {base, base + ".trf"}};
    for (const auto& c : cases) {
        rec.fileAnswers.push_back(c.answer);
        // The alignment mode decides the type that the save stores in the document: 1 when it is
        // on, 2 when it is off.
        doc.fmrVmrAlignmentMode = true;
        EXPECT_TRUE(doc.saveTransformationCheckFilename(QString(), false));
        EXPECT_TRUE(QFile::exists(c.written)) << c.written.toStdString();
        EXPECT_EQ(doc.transformationType, 1);
    }
    // Both queued answers are used up by now, which the recorder treats as a cancelled chooser.
    EXPECT_FALSE(doc.saveTransformationCheckFilename(QString(), false));   // chooser cancelled
    doc.fmrVmrAlignmentMode = false;
    EXPECT_TRUE(doc.saveTransformationCheckFilename(base, true));
    // A name passed in is used unchanged. Neither earlier save wrote this path, as both of those
    // names had an ending.
    EXPECT_TRUE(QFile::exists(base));
    EXPECT_EQ(doc.transformationType, 2);
}

TEST(TalFiles, RoundTripIgnoresLabelsAndTheProjectPath)
{
    TalairachLandmarks marks;
    marks.talAC = {120, 131, 127};
    marks.talLP = {125, 130, 190};
    TalairachLandmarks back;
    QString why;
    ASSERT_TRUE(parseTalText(talFileText(marks, QStringLiteral("/data/my subject/anat.vmr")), back, why));
    EXPECT_EQ(back, marks);
    // Section 1 is the second line, the first landmark after the project line.
    EXPECT_EQ(talFileText(marks, QStringLiteral("p")).section(QLatin1Char('\n'), 1, 1), "AC: 120 131 127");
    // Landmarks are taken by position, so the first line fills AC and the eighth fills LP whatever
    // their labels say.
    const QString misspelled = QStringLiteral(
        "Project: x y z\nA: 1 2 3\nB: 4 5 6\nC: 7 8 9\nD: 10 11 12\nE: 13 14 15\nF: 16 17 18\nG: 19 20 21\nH: 22 23 24\n");
    ASSERT_TRUE(parseTalText(misspelled, back, why));
    EXPECT_EQ(back.talAC, (TalairachPoint{1, 2, 3}));
    EXPECT_EQ(back.talLP, (TalairachPoint{22, 23, 24}));
}

TEST(TalFiles, ShortOrNonNumericFilesAreRefusedAndKeepTheLandmarks)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    const QString full = talFileText(TalairachLandmarks{}, QStringLiteral("p"));
    // Sections 0 to 6 keep the project line and six of the eight landmarks. The second case needs
    // a 170 among the default landmarks; without one the text would stay valid. It edits a copy
    // because replace() works in place.
    const QString cases[] = {full.section(QLatin1Char('\n'), 0, 6), QString(full).replace(QStringLiteral("170"),
                                                                                         QStringLiteral("1x0"))};
    for (const QString& text : cases) {
        const QString path = dir.filePath(QStringLiteral("bad.tal"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        // Closing flushes the buffered text, so the load below sees the whole file.
        f.close();
        CerebrixZnDoc doc;
        doc.talAC = {100, 101, 102};
        rec.clear();
        EXPECT_FALSE(doc.loadTalairachLandmarks(path));
        EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("Can not read TAL file")));
        EXPECT_EQ(doc.talAC, (TalairachPoint{100, 101, 102}));
    }
    CerebrixZnDoc doc;
    rec.clear();
    EXPECT_FALSE(doc.loadTalairachLandmarks(dir.filePath(QStringLiteral("missing.tal"))));
    // Unlike a missing TRF file, a missing TAL file is reported.
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("ERROR: Can not open TAL file")));
    EXPECT_FALSE(doc.saveTalairachLandmarks(dir.filePath(QStringLiteral("no/folder/a.tal"))));
    EXPECT_TRUE(doc.saveTalairachLandmarks(dir.filePath(QStringLiteral("a.tal"))));
    EXPECT_TRUE(doc.loadTalairachLandmarks(dir.filePath(QStringLiteral("a.tal"))));
}

TEST(TalFiles, LandmarkOrderIsCheckedAxisByAxis)
{
    QString why;
    // The defaults must pass first; only then can a refusal below be put down to the single change
    // of its case.
    EXPECT_TRUE(checkTalairachLandmarkOrder(TalairachLandmarks{}, why));
    // Equal coordinates count as out of order, hence the cases that put one landmark on another. Y
    // grows downwards, so SP at 140 lies below AC at 128.
    const struct {
        const char* name;
        void (*change)(TalairachLandmarks&);
    } cases[] = {
        {"AP on AC", [](TalairachLandmarks& m) { m.talAP.x = m.talAC.x; }},
        {"PC before AC", [](TalairachLandmarks& m) { m.talPC.x = 100; }},
        {"PP on PC", [](TalairachLandmarks& m) { m.talPP.x = m.talPC.x; }},
        {"SP below AC", [](TalairachLandmarks& m) { m.talSP.y = 140; }},
        {"IP on AC", [](TalairachLandmarks& m) { m.talIP.y = 128; }},
        {"RP and LP swapped", [](TalairachLandmarks& m) { std::swap(m.talRP.z, m.talLP.z); }},
    };
    for (const auto& c : cases) {
        TalairachLandmarks m;
        c.change(m);
        EXPECT_FALSE(checkTalairachLandmarkOrder(m, why)) << c.name;
        // The message states the whole expected order, whichever pair failed.
        EXPECT_TRUE(why.contains(QStringLiteral("AP < AC < PC < PP")));
    }
}
