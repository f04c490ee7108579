// Slice data operations of a functional project document: the project file
// follows a storage conversion, failures report and leave the document and
// files as they were, and output goes to the project folder only.

#include "document/cerebrix_zn_doc.h"
#include "document/project_file.h"
#include "tests/preprocessing/stc_test_support.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Each test works in the fixture's own temporary folder, and header() reads back the project file
// the document has written there. The golden data are 5 volumes of 2 slices with 3 rows and 4
// columns, so a slice has 12 samples and a volume 24.
class DocumentSliceDataTest : public GoldenStcTest {
protected:
    // A functional project over the golden data of `format`.
    void openProject(CerebrixZnDoc& doc, int format)
    {
        // Only fields are set here and no project.fmr is written, so header() has something to
        // read only after the document itself has saved the project.
        const StcLocation at = golden(format);
        doc.FileName = path(QStringLiteral("project.fmr"));
        doc.TypeExtension = QStringLiteral(".fmr");
        doc.ProjectFolder = dir->path() + QLatin1Char('/');
        doc.Prefix = at.prefix;
        doc.DataFileExtension = QStringLiteral("stc");
        doc.DataStorageFormat = format;
        // Y takes the rows and X the columns. Swapped, the 3 x 4 slices would keep their size, but
        // their samples would be addressed wrongly.
        doc.ResolutionY = kStcGeometry.rows;
        doc.ResolutionX = kStcGeometry.columns;
        doc.NrOfSlices = kStcGeometry.slices;
        doc.NrOfVolumes = kStcGeometry.volumes;
    }
    ProjectFileRecord header()
    {
        // EXPECT is used because ASSERT macros need a void function. After a failed read the
        // record is still returned, so the caller's checks fail as well.
        ProjectFileRecord r;
        ProjectReadError error;
        QString why;
        EXPECT_TRUE(readFmrFile(path(QStringLiteral("project.fmr")), r, error, why)) << why.toStdString();
        return r;
    }
};

TEST_F(DocumentSliceDataTest, ConversionRewritesTheProjectFileWithTheNewFormat)
{
    CerebrixZnDoc doc;
    openProject(doc, 1);
    ASSERT_TRUE(doc.convertAndSaveSTCDWIToStorageFormat(3));
    EXPECT_EQ(doc.Prefix, QStringLiteral("g1"));
    EXPECT_EQ(doc.DataStorageFormat, 3);
    EXPECT_EQ(doc.volumeTimeCourses.layout, kLayoutVolumeMajor);
    const ProjectFileRecord r = header();
    EXPECT_EQ(r.DataStorageFormat, 3);
    EXPECT_EQ(r.Prefix, QStringLiteral("g1"));
    QString out;
    // The files are read by numpy and not by the document's own reader, so an error made alike in
    // writing and reading can not hide.
    EXPECT_TRUE(numpyHoldsPattern(3, path(QStringLiteral("g1")), QStringLiteral("stc"), out)) << out.toStdString();

    // The project reads back through the document in its new format.
    ASSERT_TRUE(doc.loadTimeCourseSTC(2));
    EXPECT_EQ(doc.loadedSTCSlice, 2);
    // Index 4 * 12 + 11 = 59 is volume 4, row 2, column 3, as 2 * 4 + 3 = 11. Slices are loaded by
    // a number from 1, while the pattern counts them from 0, hence the 1 here for slice 2.
    EXPECT_EQ(doc.sliceTimeCourse[size_t(4 * 12 + 11)], stcPattern(4, 1, 2, 3));
    EXPECT_TRUE(doc.convertAndSaveSTCDWIToStorageFormat(3));   // already there: nothing to do
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(DocumentSliceDataTest, FailedProjectFileWriteKeepsDataFileAndFields)
{
    CerebrixZnDoc doc;
    openProject(doc, 2);
    // The bytes are taken before the attempt, since a conversion that stops at the project file
    // must leave the old data file exactly as it was.
    const QByteArray before = fileBytes(stcDataFileName(golden(2)));
    // The project file can not be replaced: its name is taken by a folder.
    ASSERT_TRUE(QDir(dir->path()).mkdir(QStringLiteral("project.fmr")));
    EXPECT_FALSE(doc.convertAndSaveSTCDWIToStorageFormat(4));
    EXPECT_EQ(doc.DataStorageFormat, 2);
    EXPECT_EQ(doc.Prefix, QStringLiteral("g2"));
    // A failed conversion must not leave data of the refused format in memory either.
    EXPECT_TRUE(doc.volumeTimeCourses.isEmpty());
    EXPECT_EQ(fileBytes(stcDataFileName(golden(2))), before);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.lastMessageText().contains(QStringLiteral("project.fmr")));
}

TEST_F(DocumentSliceDataTest, ShortDataFileFailsWithAMessageAndKeepsTheLoadedSlice)
{
    CerebrixZnDoc doc;
    openProject(doc, 3);
    // A good slice is loaded first, so that the later failure has something it could overwrite.
    ASSERT_TRUE(doc.loadTimeCourseSTC(1));
    const auto loaded = doc.sliceTimeCourse;
    QFile f(stcDataFileName(golden(3)));
    // In format 3 the 120 samples take 240 bytes. Half of that, 120 bytes, ends in the middle of
    // the third volume.
    ASSERT_TRUE(f.resize(f.size() / 2));
    EXPECT_FALSE(doc.loadTimeCourseSTC(2));
    EXPECT_EQ(doc.loadedSTCSlice, 1);
    EXPECT_EQ(doc.sliceTimeCourse, loaded);
    EXPECT_FALSE(doc.loadFullSTCDWIAsVolumeTC());
    EXPECT_TRUE(doc.volumeTimeCourses.isEmpty());
    EXPECT_FALSE(doc.averageVolumesFMR());
    // One message for each of the three failing calls: the slice, the whole set and the mean.
    ASSERT_EQ(rec.messages.size(), 3u);
    EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("promises")));
    EXPECT_EQ(rec.messages[0].kind, MessageKind::Critical);
}

TEST_F(DocumentSliceDataTest, OutputUnderANewPrefixLandsInTheProjectFolder)
{
    CerebrixZnDoc doc;
    openProject(doc, 3);
    // The saves below write from memory, so the set must be held first. Each save starts from what
    // the one before left there.
    ASSERT_TRUE(doc.loadFullSTCDWIAsVolumeTC());
    for (int format : {1, 2}) {
        const QString prefix = format == 1 ? QStringLiteral("mia_") : QStringLiteral("mia");
        ASSERT_TRUE(doc.saveDWISTCFromMemFormat3(format, prefix));
        EXPECT_EQ(doc.DataStorageFormat, format);
        EXPECT_EQ(doc.Prefix, QStringLiteral("g3"));   // the caller moves on to the new prefix
        QString out;
        EXPECT_TRUE(numpyHoldsPattern(format, path(prefix), QStringLiteral("stc"), out)) << out.toStdString();
    }
    // Without a prefix argument the name comes from newSTCPrefix, and unlike the saves above this
    // one also moves the document's Prefix on to it.
    doc.newSTCPrefix = QStringLiteral("gauss");
    ASSERT_TRUE(doc.saveDWISTCFromMemFormat3(4));   // empty prefix: the step's output name
    EXPECT_EQ(doc.Prefix, QStringLiteral("gauss"));
    EXPECT_EQ(doc.DataStorageFormat, 4);
    EXPECT_EQ(doc.volumeTimeCourses.layout, kLayoutVoxelMajor);
    QString out;
    EXPECT_TRUE(numpyHoldsPattern(4, path(QStringLiteral("gauss")), QStringLiteral("stc"), out)) << out.toStdString();

    // One name climbs out of the project folder, the other goes into a subfolder. Both are
    // refused, since output may lie only directly in the folder.
    for (const char* unsafe : {"../escape", "sub/x"}) {
        // Cleared so that the message checked below belongs to this attempt and not to the one
        // before.
        rec.clear();
        EXPECT_FALSE(doc.saveDWISTCFromMemFormat3(3, QLatin1String(unsafe)));
        EXPECT_TRUE(rec.lastMessageText().contains(QStringLiteral("inside the project folder")));
        EXPECT_EQ(doc.Prefix, QStringLiteral("gauss"));
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(dir->path()).filePath(QStringLiteral("../escape.stc"))));
}

TEST_F(DocumentSliceDataTest, SliceResultsAreWrittenIntoTheProjectFolderOnly)
{
    CerebrixZnDoc doc;
    openProject(doc, 3);
    QTemporaryDir elsewhere;
    // The save calls count slices from 0 and the load call from 1, hence s + 1. Each slice must be
    // loaded before it is saved, as the saves write the slice held.
    for (int s = 0; s < kStcGeometry.slices; ++s) {
        ASSERT_TRUE(doc.loadTimeCourseSTC(s + 1));
        // A bare prefix and one with the project folder name the same files.
        ASSERT_TRUE(doc.saveSliceTimeCourse(s, s == 0 ? QStringLiteral("out_") : path(QStringLiteral("out_"))));
        // Both slices go to the same file, so they are appended in ascending order, slice 0 first.
        ASSERT_TRUE(doc.saveSliceTimeCourseFormat2Append(s, s == 0 ? QStringLiteral("two.stc") : path(QStringLiteral("two.stc"))));
    }
    QString out;
    EXPECT_TRUE(numpyHoldsPattern(1, path(QStringLiteral("out_")), QStringLiteral("stc"), out)) << out.toStdString();
    EXPECT_TRUE(numpyHoldsPattern(2, path(QStringLiteral("two")), QStringLiteral("stc"), out)) << out.toStdString();
    EXPECT_TRUE(rec.messages.empty());

    // A parent folder, a foreign absolute path and a subfolder given as an absolute path: a full
    // path is accepted only if it names the project folder itself.
    const QString outside[] = {QStringLiteral("../out_"), elsewhere.filePath(QStringLiteral("out_")),
                               path(QStringLiteral("sub/out_"))};
    for (const QString& prefix : outside) {
        rec.clear();
        EXPECT_FALSE(doc.saveSliceTimeCourse(0, prefix)) << prefix.toStdString();
        EXPECT_FALSE(doc.saveSliceTimeCourseFormat2Append(0, prefix + QStringLiteral(".stc")));
        // Each of the two refused calls reports once.
        EXPECT_EQ(rec.messages.size(), 2u);
    }
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST_F(DocumentSliceDataTest, MemoryLayoutFollowsTheFormatAndRearrangesInPlace)
{
    CerebrixZnDoc doc;
    openProject(doc, 4);
    // Arguments 0 and -1 both end in the voxel-major layout of the project's format 4, while 2
    // gives volume-major whatever the project's format is.
    ASSERT_TRUE(doc.createVolumeTimeCourseMem(0));
    EXPECT_EQ(doc.volumeTimeCourses.layout, kLayoutVoxelMajor);
    ASSERT_TRUE(doc.createVolumeTimeCourseMem(-1));
    EXPECT_EQ(doc.volumeTimeCourses.layout, kLayoutVoxelMajor);
    ASSERT_TRUE(doc.createVolumeTimeCourseMem(2));
    EXPECT_EQ(doc.volumeTimeCourses.layout, kLayoutVolumeMajor);
    doc.freeVolumeTimeCourseMem();
    EXPECT_EQ(doc.volumeTimeCourses.layout, kLayoutNone);

    // From nothing held: the data are read first, then rearranged.
    ASSERT_TRUE(doc.convertSTCDWIToStorageFormatInMemOnly(3));
    EXPECT_EQ(doc.volumeTimeCourses.layout, kLayoutVolumeMajor);
    // Index 13 = 1 * 12 + 0 * 4 + 1 is slice 1, row 0, column 1 of volume 2.
    EXPECT_EQ(doc.volumeTimeCourses.volume(2)[13], stcPattern(2, 1, 0, 1));
    EXPECT_EQ(doc.DataStorageFormat, 4);   // files and header untouched

    ASSERT_TRUE(doc.createMemForSTCVolume(2, 3, 4));
    doc.stcVolume[5] = 9;
    // A second call of the same size must clear the 9 again, so memory that already fits can not
    // be kept as it is.
    ASSERT_TRUE(doc.createMemForSTCVolume(2, 3, 4));
    EXPECT_EQ(doc.stcVolume, std::vector<std::int16_t>(24, 0));
}

TEST_F(DocumentSliceDataTest, AverageOfTheProjectMatchesNumpy)
{
    CerebrixZnDoc doc;
    openProject(doc, 2);
    ASSERT_TRUE(doc.averageVolumesFMR());
    QString out;
    // Only the part of the golden script before its command line handling is kept, which supplies
    // pattern(). The added lines repeat the rounding in float32: a sum of 13 gives 2.6 + 0.5 = 3.1
    // and so 3, a sum of 12 gives 2.9 and so 2.
    const QString script = stcGoldenScript().section(QStringLiteral("\nif sys.argv[1]"), 0, 0) +
                           QStringLiteral("\na = pattern(3, 4, 2, 5).astype(np.float32)\n"
                                          "m = np.trunc(a.sum(axis=0, dtype=np.float32) / np.float32(5) + np.float32(0.5))\n"
                                          "print(' '.join(str(int(v)) for v in m.ravel()))\n");
    const std::vector<double> expected = referenceNumbers(script);
    ASSERT_EQ(expected.size(), doc.stcVolume.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(doc.stcVolume[i], std::int16_t(expected[i])) << i;
    // The mean must not leave the whole data set behind in memory.
    EXPECT_TRUE(doc.volumeTimeCourses.isEmpty());
}

}   // namespace
