// Creation settings from script arguments, the log lines that repeat a
// creation, the files a creation would replace, and the gradient table file.
#include "foundation/recording_feedback.h"
#include "diffusion/grb_file.h"
#include "import/creation/script_creation.h"
#include "import/import_globals.h"
#include "import/project_creation_settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The base call the tests below vary: 100 volumes in the run, of which 2 are skipped. Flags not
// set here (big endian, diffusion, mosaic, time looping) keep the defaults of the struct, and the
// expected log lines rely on those being off.
ScriptFMRCreation functional()
{
    ScriptFMRCreation c;
    c.fileType = QStringLiteral("DICOM");
    c.firstFile = QStringLiteral("/scans/run1/0001.dcm");
    c.nrOfVolumes = 100;
    c.skipNVolumes = 2;
    c.pseudoAMR = true;
    c.nrOfSlices = 25;
    c.stcPrefix = QStringLiteral("run1-");
    c.xRes = 64;
    c.yRes = 64;
    c.bytesPerPixel = 2;
    c.targetFolder = QStringLiteral("/out");
    return c;
}

TEST(ScriptCreation, FunctionalSettingsAndGlobals)
{
    // This global and the storage format start at values the call has to change, so the 4 and the
    // 2 expected below can only come from fillScriptFMRCreation.
    g_CreateNamingScheme = 1;
    ProjectCreationSettings s;
    int storage = 1;
    ScriptFMRCreation c = functional();
    c.fileType = QStringLiteral("ima");
    c.bigEndian = true;
    ASSERT_TRUE(fillScriptFMRCreation(s, storage, c, QStringLiteral("/cwd")));
    EXPECT_TRUE(s.createFMR);
    EXPECT_FALSE(s.createDMR || s.createVMR || s.createAMR);
    // The settings hold the volumes to convert, not the length of the run: 100 - 2 = 98. The
    // skipped ones are kept beside it, so the total can be rebuilt.
    EXPECT_EQ(s.createNrOfVolumes, 98);
    EXPECT_EQ(s.createNrOfSkippedVolumes, 2);
    EXPECT_EQ(s.createDataPrefix, QStringLiteral("run1"));
    EXPECT_EQ(s.createDataExtension, QStringLiteral("stc"));
    EXPECT_EQ(storage, 2);
    // The script's "ima" becomes the format name SIEMENS in the settings, while
    // g_DefaultCreateType below keeps the word as the script gave it.
    EXPECT_EQ(s.createSourceFormat, QStringLiteral("SIEMENS"));
    // The path is split at its last slash: the name goes here and the folder into
    // createSourceFolder.
    EXPECT_EQ(s.createFirstSourceFile, QStringLiteral("0001.dcm"));
    EXPECT_EQ(s.createSourceFolder, QStringLiteral("/scans/run1"));
    EXPECT_EQ(s.createTargetFolder, QStringLiteral("/out"));
    // The dot of 0001.dcm turns into an underscore, so the extension stays part of the prefix.
    EXPECT_EQ(s.createFileNamePrefix, QStringLiteral("0001_dcm"));
    EXPECT_TRUE(s.createBigEndian);
    EXPECT_EQ(g_CreateNamingScheme, 4);
    EXPECT_EQ(RawDataEndianType, 2);
    EXPECT_EQ(g_CreateProjectSkipNVolumes, 2);
    EXPECT_EQ(g_DefaultCreateType, QStringLiteral("ima"));

    // Diffusion asks for storage format 3; a bare first file and no target use the current folder.
    c = functional();
    // The settings and the storage format are those left by the functional call above. The second
    // call must therefore clear createFMR as well as set createDMR, and move the storage format
    // from 2 to 3.
    c.dmr = true;
    c.firstFile = QStringLiteral("0001.dcm");
    c.targetFolder.clear();
    ASSERT_TRUE(fillScriptFMRCreation(s, storage, c, QStringLiteral("/cwd")));
    EXPECT_TRUE(s.createDMR);
    EXPECT_FALSE(s.createFMR);
    EXPECT_EQ(storage, 3);
    EXPECT_EQ(s.createDataExtension, QStringLiteral("dwi"));
    // The folder comes from the last argument, not from the working directory of the process, so
    // the test needs no real folder.
    EXPECT_EQ(s.createSourceFolder, QStringLiteral("/cwd"));
    EXPECT_EQ(s.createTargetFolder, QStringLiteral("/cwd"));
}

// At least one volume must remain after skipping: 6 - 5 = 1 passes, while 5 - 5 = 0 and 4 - 5 = -1
// are refused.
TEST(ScriptCreation, VolumesNotAboveSkippedAreRefused)
{
    const struct {
        int volumes, skipped;
        bool ok;
    } cases[] = {{5, 5, false}, {4, 5, false}, {6, 5, true}};
    for (const auto& c : cases) {
        ProjectCreationSettings s;
        // A value no creation would produce. Finding it again after a refusal shows that the check
        // comes before the volume count is written.
        s.createNrOfVolumes = -7;
        int storage = 1;
        ScriptFMRCreation f = functional();
        f.nrOfVolumes = c.volumes;
        f.skipNVolumes = c.skipped;
        EXPECT_EQ(fillScriptFMRCreation(s, storage, f, QStringLiteral("/cwd")), c.ok);
        EXPECT_EQ(s.createNrOfVolumes, c.ok ? 1 : -7);
    }
}

TEST(ScriptCreation, ImageSettings)
{
    ProjectCreationSettings s;
    // Flags left over from an earlier creation. Filling in an image creation has to switch them
    // off, or the project would be made as two kinds at once or its source files deleted.
    s.createMosaic = s.createDeleteSourceFiles = s.createFMR = true;
    fillScriptImageCreation(s,
                            {true, QStringLiteral("IMA"), QStringLiteral("/scans/t1/a.b.ima"), 176, false, 256, 240, 2},
                            QStringLiteral("/cwd"));
    EXPECT_TRUE(s.createAMR);
    EXPECT_FALSE(s.createVMR || s.createFMR || s.createMosaic || s.createDeleteSourceFiles);
    EXPECT_EQ(s.createSourceFormat, QStringLiteral("SIEMENS"));
    // Each dot is replaced, not just the last: a.b.ima gives a_b_ima.
    EXPECT_EQ(s.createFileNamePrefix, QStringLiteral("a_b_ima"));
    // An image creation takes no target folder, so the project goes where the first file lies.
    EXPECT_EQ(s.createTargetFolder, QStringLiteral("/scans/t1"));
    // The 176 images are the slices of a single volume.
    EXPECT_EQ(s.createNrOfVolumes, 1);
    EXPECT_EQ(s.createDelimiter, QStringLiteral("-"));
    EXPECT_EQ(s.createImageColumns, 256);
    EXPECT_EQ(s.createImageRows, 240);
}

TEST(ScriptCreation, EchoLines)
{
    ScriptFMRCreation c = functional();
    // The line is built from the call itself, so it keeps the total of 100 volumes and the prefix
    // with its dash, neither of which survives in the filled settings.
    EXPECT_EQ(fmrCreationEchoLine(c),
              QStringLiteral("CerebrixZn.CreateProjectFMR( \"DICOM\", \"/scans/run1/0001.dcm\", 100, 2, true, 25, "
                             "\"run1-\", false, 64, 64, 2, \"/out\" );"));
    // The two flags together select the name CreateProjectMosaicDMR. A mosaic call also carries
    // three more arguments after the target folder: the volumes per image and the two mosaic
    // sizes.
    c.dmr = true;
    c.mosaic = true;
    c.volsInIma = 3;
    c.mosaicXRes = 384;
    c.mosaicYRes = 384;
    c.fileType = QStringLiteral("ima");
    EXPECT_EQ(fmrCreationEchoLine(c),
              QStringLiteral("CerebrixZn.CreateProjectMosaicDMR( \"SIEMENS\", \"/scans/run1/0001.dcm\", 100, 2, true, "
                             "25, \"run1-\", false, 64, 64, 2, \"/out\", 3, 384, 384 );"));
    // Time looping repeats with its own call; quotes and backslashes are escaped.
    c = functional();
    c.slicesTimeLooping = true;
    c.firstFile = QStringLiteral("C:\\scans\\say \"hi\".dcm");
    EXPECT_EQ(fmrCreationEchoLine(c),
              QStringLiteral("CerebrixZn.CreateProjectFMRSlicesTimeLooping( \"DICOM\", \"C:\\\\scans\\\\say \\\"hi\\\".dcm\", 100, 2, "
                             "true, 25, \"run1-\", false, 64, 64, 2, \"/out\" );"));
    // The file type is matched without regard to case: "Ima" here, like "ima" and "IMA" above, is
    // written as SIEMENS. The first member chooses between CreateProjectVMR (false) and
    // CreateProjectAMR (true).
    EXPECT_EQ(imageCreationEchoLine({false, QStringLiteral("Ima"), QStringLiteral("t1.ima"), 176, true, 256, 256, 2}),
              QStringLiteral("CerebrixZn.CreateProjectVMR( \"SIEMENS\", \"t1.ima\", 176, true, 256, 256, 2 );"));
    EXPECT_EQ(imageCreationEchoLine({true, QStringLiteral("DICOM"), QStringLiteral("a.dcm"), 3, false, 128, 96, 1}),
              QStringLiteral("CerebrixZn.CreateProjectAMR( \"DICOM\", \"a.dcm\", 3, false, 128, 96, 1 );"));
}

// Here the line is made from filled settings instead of from the script call. They hold 98 volumes
// and 2 skipped, which add up to the 100 that is written; logging 98 would make a replay skip 2
// volumes once more and convert 96. The prefix appears as "run1", since the settings have already
// dropped its dash.
TEST(ScriptCreation, DialogEchoRepeatsTheTotalVolumeCount)
{
    ProjectCreationSettings s;
    int storage = 1;
    ASSERT_TRUE(fillScriptFMRCreation(s, storage, functional(), QStringLiteral("/cwd")));
    // The line a replay needs: the run's total, not the converted count.
    EXPECT_EQ(creationEchoLine(s, QStringLiteral("DICOM"), QStringLiteral("/scans/run1/0001.dcm")),
              QStringLiteral("CerebrixZn.CreateProjectFMR( \"DICOM\", \"/scans/run1/0001.dcm\", 100, 2, true, 25, "
                             "\"run1\", false, 64, 64, 2, \"/out\" );"));
    // An image line repeats the slice count, 176, and has neither skipped volumes nor a prefix or
    // target folder.
    ProjectCreationSettings v;
    fillScriptImageCreation(v, {false, QStringLiteral("DICOM"), QStringLiteral("/t1/a.dcm"), 176, false, 256, 256, 2},
                            QStringLiteral("/cwd"));
    EXPECT_EQ(creationEchoLine(v, QStringLiteral("DICOM"), QStringLiteral("/t1/a.dcm")),
              QStringLiteral("CerebrixZn.CreateProjectVMR( \"DICOM\", \"/t1/a.dcm\", 176, false, 256, 256, 2 );"));
}

TEST(ScriptCreation, FilesACreationWouldReplace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ProjectCreationSettings s;
    // The kind of project gives the extension looked for, here .dmr.
    s.createDMR = true;
    s.createTargetFolder = dir.path();
    EXPECT_TRUE(creationReplacedFiles(s).isEmpty());
    // Files a creation could write under the default name "untitled" and under the project name
    // "p". There is no p_firstvol.dmr, so that name must stay out of the result even when it is
    // asked for.
    for (const char* name : {"untitled.dmr", "untitled_firstvol_as_anat.amr", "untitled_firstvol.dmr", "p.dmr",
                             "p_firstvol_as_anat.amr"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The other four files exist as well, but without a first-volume project and without a project
    // file name this creation would not touch them.
    EXPECT_EQ(creationReplacedFiles(s), QStringList{dir.filePath(QStringLiteral("untitled.dmr"))});
    // Now the first-volume names count too, and the project file adds its own set. The list gives
    // the names from "untitled" first, then those from "p", and holds just the files found on
    // disk.
    s.createAMRFromFirstVolume = true;
    s.createProjectFile = dir.filePath(QStringLiteral("p.dmr"));
    EXPECT_EQ(creationReplacedFiles(s), (QStringList{dir.filePath(QStringLiteral("untitled.dmr")),
                                                     dir.filePath(QStringLiteral("untitled_firstvol_as_anat.amr")),
                                                     dir.filePath(QStringLiteral("untitled_firstvol.dmr")),
                                                     dir.filePath(QStringLiteral("p.dmr")),
                                                     dir.filePath(QStringLiteral("p_firstvol_as_anat.amr"))}));
}

TEST(GradientTableFile, ReadsWhatCreationWrites)
{
    // With IncludeBValues set to yes each row has four numbers; with no, as in the first refused
    // text below, it has three. Blank lines between the header entries are accepted.
    const QByteArray text = "\nFileVersion:          1\n\nIncludeBValues:       yes\n\nNrOfEntries:          2\n"
                            "X\tY\tZ\tb\n0\t0\t0\t0\n0.5\t-0.5\t0.707\t1000\n";
    GRBTable t;
    QString why;
    // Answers the question about a count that differs. It has nothing to decide here, as the text
    // announces 2 entries and 2 are expected.
    const auto yes = [](int) { return true; };
    ASSERT_EQ(parseGRB(text, 2, yes, t, why), GRBRead::Read) << why.toStdString();
    ASSERT_EQ(t.directions.size(), 2u);
    EXPECT_FLOAT_EQ(t.directions[1].y, -0.5f);
    EXPECT_FLOAT_EQ(t.bValues[1], 1000.0f);

    // One text for each way to fail: fewer rows than announced, a word where a number belongs, a
    // header that stops early and a negative count. The reason is a part of the message, which for
    // faulty rows counts entries from 1.
    const struct {
        QByteArray text;
        int expected;
        const char* reason;
    } bad[] = {
        {"FileVersion: 1\nIncludeBValues: no\nNrOfEntries: 2\nX Y Z\n1 0 0\n", 2, "entry 2 is incomplete"},
        {"FileVersion: 1\nIncludeBValues: yes\nNrOfEntries: 1\nX Y Z b\n1 0 x 5\n", 1, "entry 1"},
        {"FileVersion: 1\n", 0, "ends inside its header"},
        {"FileVersion: 1 IncludeBValues: yes NrOfEntries: -3\n", 0, "not valid"},
    };
    for (const auto& b : bad) {
        GRBTable kept;
        // The table starts with a value of its own, so a read that fails halfway would show if it
        // had already stored or cleared something.
        kept.bValues = {7.0f};
        EXPECT_EQ(parseGRB(b.text, b.expected, yes, kept, why), GRBRead::Failed) << b.reason;
        EXPECT_TRUE(why.contains(QLatin1String(b.reason))) << why.toStdString();
        EXPECT_EQ(kept.bValues, std::vector<float>{7.0f});
    }
    // A count that differs from the project's volumes is a question; No keeps the table.
    GRBTable kept;
    kept.bValues = {7.0f};
    // The file announces 2 entries against 3 expected, so the callback decides. Declined is a
    // result apart from Failed, and like it leaves the table alone.
    EXPECT_EQ(parseGRB(text, 3, [](int m) { return m == 3; }, kept, why), GRBRead::Declined);
    EXPECT_EQ(kept.bValues, std::vector<float>{7.0f});
}

}  // namespace

// A mosaic call gives two sizes, and the larger is taken as the whole image. Both orders of 896 x
// 768 and 128 x 96 must end as an image of 7 x 8 = 56 tiles, enough for the 48 slices. Without the
// mosaic flag nothing is swapped, even though 320 is larger than 64.
TEST(ScriptCreation, MosaicSizesAreTakenImageAndTileWhicheverComesFirst)
{
    const struct {
        bool mosaic;
        int xRes, yRes, mosaicXRes, mosaicYRes;
        int imageColumns, imageRows, tileColumns, tileRows;
    } cases[] = {
        {true, 896, 768, 128, 96, 896, 768, 128, 96},    // the image first
        {true, 128, 96, 896, 768, 896, 768, 128, 96},    // one tile first
        {false, 64, 64, 320, 320, 64, 64, 320, 320},     // not a mosaic: as given
    };
    for (const auto& c : cases) {
        ScriptFMRCreation call;
        call.fileType = QStringLiteral("DICOM");
        call.firstFile = QStringLiteral("/scans/m/0001.dcm");
        call.nrOfVolumes = 3;
        call.nrOfSlices = 48;
        call.mosaic = c.mosaic;
        call.volsInIma = 1;
        call.xRes = c.xRes;
        call.yRes = c.yRes;
        call.mosaicXRes = c.mosaicXRes;
        call.mosaicYRes = c.mosaicYRes;
        ProjectCreationSettings s;
        int storage = 0;
        ASSERT_TRUE(fillScriptFMRCreation(s, storage, call, QStringLiteral("/cwd")));
        EXPECT_EQ(s.createImageColumns, c.imageColumns) << c.xRes;
        EXPECT_EQ(s.createImageRows, c.imageRows) << c.xRes;
        EXPECT_EQ(s.createSliceColumns, c.tileColumns) << c.xRes;
        EXPECT_EQ(s.createSliceRows, c.tileRows) << c.xRes;
        // The log repeats the call as it was given.
        EXPECT_TRUE(fmrCreationEchoLine(call).contains(QStringLiteral(", %1, %2, 2, ").arg(c.xRes).arg(c.yRes)));
    }
}
