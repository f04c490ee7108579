// DICOM renaming: pydicom's test files in every byte order, copied under
// meaningless names with their own numbers (data/dicom_renaming_fixtures.py),
// are renamed and then read back by pydicom, which checks every new name
// against the file's own series, acquisition and instance numbers. Clashes
// and a failure part way must leave the folder as it was.

#include "import/dialogs/projects_source_files.h"
#include "import/dicom_renaming.h"
#include "import/headers/dicom_series_numbers.h"
#include "tests/import/import_test_support.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QJsonArray>

namespace {

// Runs the Python script with the folder, plus any extra arguments, and parses what it prints as
// JSON. Output that is not JSON gives an empty object, which SetUp catches by requiring a filled
// "renamed" entry. The checks here are EXPECT because ASSERT can't be used in a function that
// returns a value.
QJsonObject runRenamingScript(const QString& folder, const QStringList& extra = {})
{
    QFile file(testDataPath(QStringLiteral("dicom_renaming_fixtures.py")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString out;
    EXPECT_TRUE(runPython(QString::fromUtf8(file.readAll()), out, QStringList{folder} + extra)) << out.toStdString();
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

// Hidden files count, folders do not, and the order is fixed by name, so two listings can be
// compared directly to show that no file was added, removed or renamed.
QStringList folderFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Returns void so that ASSERT_TRUE can leave early. An existing file of that name is truncated.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class DicomRenamingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_PYTHON("pydicom");
        ASSERT_TRUE(dir.isValid());
        written = runRenamingScript(dir.path());
        ASSERT_FALSE(written["renamed"].toObject().isEmpty());
        // The trailing slash matters: the tests build paths by plain concatenation of folder and
        // file name.
        folder = dir.path() + QLatin1Char('/');
        resetImportState();
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the process is not sitting inside
        // the temporary folder when QTemporaryDir removes it; some platforms refuse to delete the
        // current directory.
        QDir::setCurrent(QDir::tempPath());
        resetImportState();
    }

    QTemporaryDir dir;
    QString folder;
    // What the script reported in SetUp: "renamed" maps old name to expected new name, "kept"
    // lists the names that must survive.
    QJsonObject written;
    RecordingFeedback rec;
};

TEST_F(DicomRenamingTest, EveryNewNameFollowsTheFilesOwnNumbersAsPydicomReadsThem)
{
    const QJsonObject expected = written["renamed"].toObject();
    EXPECT_EQ(renameDicomFiles(folder, 10), expected.size()) << rec.logLines.join("\n").toStdString();   // the limit passed has no effect

    // Has to follow the renaming, since the script now inspects the renamed files in the same
    // folder.
    const QJsonObject check = runRenamingScript(dir.path(), {QStringLiteral("check")});
    EXPECT_TRUE(check["wrong"].toArray().isEmpty()) << QJsonDocument(check).toJson().toStdString();
    EXPECT_EQ(check["renamed"].toInt(), expected.size());
    QStringList names = folderFiles(folder);
    // Both halves are needed: a copy instead of a rename would leave the old name behind, and a
    // lost file would lack the new one.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        EXPECT_FALSE(names.contains(it.key())) << it.key().toStdString();
        EXPECT_TRUE(names.contains(it.value().toString())) << it.value().toString().toStdString();
    }
    // Numbers are padded and never cut; names are sanitised.
    for (const char* name : {"SMITH_J-0002-0001-00006.dcm", "A_B-0003-0001-00009.dcm", "_-12345-0001-00012.dcm",
                             "X_Y-0005-0001-123456.dcm"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
    for (const QJsonValue kept : written["kept"].toArray())
        EXPECT_TRUE(names.contains(kept.toString())) << kept.toString().toStdString();
    EXPECT_TRUE(QFileInfo(folder + "subfolder").isDir());

    // The log: a blank, the folder line, the kept files, one success line per file.
    ASSERT_GE(rec.logLines.size(), 2);
    EXPECT_EQ(rec.logLines[0], QStringLiteral(" "));
    EXPECT_EQ(rec.logLines[1], QStringLiteral("// RENAMING DICOM FILES IN FOLDER: \"%1\"").arg(folder));
    EXPECT_EQ(rec.logLines.filter(QStringLiteral("// Rename succeeded: ")).size(), expected.size());
    // QJsonObject iterates in key order, so begin() gives the same file on each run. The log line
    // shows the old name bare but the new one with its folder.
    const QString firstOld = expected.begin().key();
    EXPECT_TRUE(rec.logLines.contains(QStringLiteral("// Rename succeeded: %1 -> %2")
                                          .arg(firstOld, folder + expected.begin().value().toString())));
    EXPECT_TRUE(rec.logLines.contains(
        QStringLiteral("// INFO - The file \"notes.txt\" appears not to be a DICOM file!")));
    EXPECT_TRUE(rec.logLines.contains(
        QStringLiteral("// Name kept, no series, volume and image numbers found: no_instance")));

    // A second run finds every file named so already and renames nothing.
    EXPECT_EQ(renameDicomFiles(folder, 200000), 0);
    // The names were listed before the second run, so equality shows that it left the files alone.
    EXPECT_EQ(folderFiles(folder), names);
}

TEST_F(DicomRenamingTest, AClashRefusesTheWholePlanAndOverwritesNothing)
{
    const QJsonObject expected = written["renamed"].toObject();
    const QString firstOld = expected.begin().key();
    const QString firstNew = expected.begin().value().toString();
    // The lambdas capture by reference and run only inside the loop, after folder has been pointed
    // at that case's own directory. In the copy case both files carry the same numbers; the plan
    // gives the name to firstOld and reports zz_copy as the clash.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString clash;
    } cases[] = {
        {"the new name exists", [&] { writeFile(folder + firstNew, "keep me"); }, firstOld + " -> " + firstNew},
        {"two files map to one name", [&] { QFile::copy(folder + firstOld, folder + "zz_copy"); },
         "zz_copy -> " + firstNew},
        {"the new name is a folder", [&] { QDir(folder).mkdir(firstNew); }, firstOld + " -> " + firstNew},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir own;
        // The clash texts were built from SetUp's run, so they hold here only if the script
        // produces the same names again.
        ASSERT_TRUE(runRenamingScript(own.path())["renamed"].toObject() == expected);
        folder = own.path() + QLatin1Char('/');
        c.arrange();
        const QStringList before = folderFiles(folder);
        // In the first case this holds "keep me", and the comparison after the runs would expose
        // an overwrite that the name listing can't show.
        const QByteArray keptBytes = fileBytes(folder + firstNew);
        rec.logLines.clear();

        const DicomRenamePlan plan = planDicomRenaming(folder);
        EXPECT_EQ(plan.clashes, QStringList{c.clash});
        // The refusal is checked on both routes: applying a plan by hand, and the single call that
        // plans and applies.
        EXPECT_EQ(applyDicomRenamePlan(plan).renamed, 0);
        EXPECT_EQ(renameDicomFiles(folder, 200000), 0);
        EXPECT_EQ(folderFiles(folder), before);
        EXPECT_EQ(fileBytes(folder + firstNew), keptBytes);
        EXPECT_TRUE(rec.logLines.contains("//   " + c.clash));
        EXPECT_TRUE(rec.logLines.filter(QStringLiteral("// Rename succeeded")).isEmpty());
    }
}

TEST_F(DicomRenamingTest, AFailurePartWayUndoesTheRenamesBeforeIt)
{
    const DicomRenamePlan plan = planDicomRenaming(folder);
    // Index 2 is used below, and two renames must come before the failing one for there to be
    // anything to undo.
    ASSERT_GE(plan.renames.size(), 3u);
    const QStringList before = folderFiles(folder);
    // Another program takes the third new name after the plan was made.
    writeFile(folder + plan.renames[2].newName, "taken");
    const DicomRenameResult result = applyDicomRenamePlan(plan);
    EXPECT_EQ(result.failedOld, plan.renames[2].oldName);
    EXPECT_TRUE(result.undone);
    // The count is what remains in effect, so the two renames that were undone do not show up in
    // it.
    EXPECT_EQ(result.renamed, 0);
    EXPECT_TRUE(result.notUndone.isEmpty());
    QStringList expected = QStringList(before) << plan.renames[2].newName;
    // The intruding file was appended at the end, while folderFiles returns names in order.
    expected.sort();
    EXPECT_EQ(folderFiles(folder).join(' ').toStdString(), expected.join(' ').toStdString());
    EXPECT_EQ(fileBytes(folder + plan.renames[2].newName), QByteArray("taken"));
}

TEST_F(DicomRenamingTest, TheWizardsFolderListingRenamesOnYesAndListsEverySeries)
{
    const QJsonObject expected = written["renamed"].toObject();
    // Queued before the call, because the question about renaming is answered from this list.
    rec.answers.push_back(true);
    DicomSeriesMap series;
    ASSERT_EQ(analyzeDicomFolder(folder, series), DicomFolderOutcome::Listed);
    EXPECT_EQ(int(series.size()), expected.size());   // one series per file in this folder
    // The map is keyed by series number; at() throws if series 2 is missing. Its file is the one
    // renamed to end in 0002-0001-00006, hence volume 1.
    const DicomSeriesEntry& s2 = series.at(2);
    EXPECT_EQ(s2.files, 1);
    EXPECT_EQ(s2.highestVolume, 1);
    EXPECT_EQ(s2.firstFile, QString());   // instance 6, not image 1
    EXPECT_TRUE(series.count(12345));
    EXPECT_EQ(listDicomFileNames(folder).size(), expected.size());
}

TEST(DicomSeriesNumbers, TheWalkerStopsAtTheLimitAndOnBadInput)
{
    SKIP_WITHOUT_PYTHON("pydicom");
    QString path;
    ASSERT_TRUE(runPython("from pydicom.data import get_testdata_file; print(get_testdata_file('MR_small.dcm'))", path));
    // The path was printed by Python, so its line end has to be trimmed off.
    const QByteArray whole = fileBytes(path.trimmed());
    ASSERT_GT(whole.size(), 4000);
    RecordingFeedback rec;
    DicomSeriesNumbers full = readDicomSeriesNumbers(whole, "MR_small");
    ASSERT_TRUE(full.complete);
    EXPECT_EQ(full.byteOrder, 1);
    // The explicit length is needed because the bytes include zeros, at which a plain literal
    // would end. The position found is where the cases below cut or damage the data.
    const qsizetype tagAt = whole.indexOf(QByteArray("\x20\x00\x13\x00", 4));
    ASSERT_GT(tagAt, 0);
    // The cut at tagAt + 2 leaves half a tag. The huge length overwrites the two bytes after the
    // four of the tag and two of the value type, giving 32767 with the low byte first. Empty input
    // fails without a log line.
    struct Case {
        const char* what;
        QByteArray block;
        bool complete;
        QString logLine;
    } cases[] = {
        {"empty", {}, false, {}},
        {"text", QByteArray(300, 'a'), false, "// INFO - The file \"f\" appears not to be a DICOM file!"},
        {"cut inside the instance number", whole.left(tagAt + 2), false,
         "// INFO - The file \"f\" appears not to be a DICOM file!"},
        {"ends in a tag", whole.left(tagAt) + QByteArray("\xe0\x7f\x10\x00", 4), false,
         "// ERROR - Read past the end of file, can not read file as regular DICOM!"},
        {"a huge length", [&] { QByteArray b = whole; b.replace(tagAt + 6, 2, "\xff\x7f"); return b; }(), false,
         "ERROR - Read past the end of data, can not read file as regular DICOM!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DicomSeriesNumbers r = readDicomSeriesNumbers(c.block, "f");
        EXPECT_EQ(r.complete, c.complete);
        EXPECT_EQ(r.logLine.toStdString(), c.logLine.toStdString());
    }

    // The file version reads no more than the limit.
    int series = 0, volume = 0, image = 0;
    QString patient;
    EXPECT_TRUE(getDICOMSeriesVolumeImageNumbers(path.trimmed(), series, volume, image, patient, 200000));
    EXPECT_EQ(series, full.series);
    EXPECT_EQ(patient, full.patientName);
    // With the limit at tagAt the reader stops just short of the instance number. The -1 also
    // shows that the value left in image by the previous call is replaced.
    EXPECT_FALSE(getDICOMSeriesVolumeImageNumbers(path.trimmed(), series, volume, image, patient, int(tagAt)));
    EXPECT_EQ(image, -1);
    EXPECT_FALSE(getDICOMSeriesVolumeImageNumbers("/nonexistent/x", series, volume, image, patient, 200000));
    EXPECT_TRUE(rec.logLines.contains("// Error - Can not open file: \"/nonexistent/x\" !"));
}

TEST(DicomSeriesNumbers, FileNamesArePaddedAndSanitised)
{
    // Series and volume are padded to four digits and image to five, while longer numbers stay
    // whole. In the third case each ".." and each backslash becomes one underscore, four in all.
    // Trailing spaces and nulls are dropped, and an empty patient leaves the name starting with a
    // dash.
    struct Case {
        QString patient;
        int series, volume, image;
        const char* name;
    } cases[] = {
        {"DOE^JANE", 7, 12, 3, "DOE^JANE-0007-0012-00003.dcm"},
        {"SMITH/J ", 2, 1, 15, "SMITH_J-0002-0001-00015.dcm"},
        {"..\\..\\etc", 12345, 1, 123456, "____etc-12345-0001-123456.dcm"},
        {QString("A\nB") + QChar(0), 1, 1, 1, "A_B-0001-0001-00001.dcm"},
        {"", 1, 2, 3, "-0001-0002-00003.dcm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dicomSeriesFileName(c.patient, c.series, c.volume, c.image), QLatin1String(c.name));
}

TEST(DicomRenaming, AFolderWithoutFilesShowsTheInfoBoxAndLogsNothing)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    // A subfolder alone must still count as no files.
    QDir(dir.path()).mkdir("sub");
    EXPECT_EQ(renameDicomFiles(dir.path(), 200000), 0);
    EXPECT_TRUE(rec.hasMessageContaining("INFO: Could not find files in selected directory!"));
    EXPECT_TRUE(rec.logLines.isEmpty());
    QDir::setCurrent(QDir::tempPath());
}

}  // namespace
