// The series analysis of a folder of DICOM files: grouping by the numbers of
// "[scan_info]-[series]-[volume]-[image].dcm", the project-kind guess and the
// renaming question before a folder in another naming is analysed.
#include "import/dialogs/projects_source_files.h"

#include "foundation/recording_feedback.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool writeFile(const QString& path, qint64 bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Opening for writing has already created or emptied the file, so 0 bytes needs no further
    // step; resize sets the length without writing data.
    return bytes == 0 || f.resize(bytes);
}

// Pads the numbers to 4, 4 and 5 digits: series 7, volume 1, image 1 gives
// "Scan-0007-0001-00001.dcm".
QString scanName(int series, int volume, int image)
{
    return QStringLiteral("Scan-%1-%2-%3.dcm")
        .arg(series, 4, 10, QLatin1Char('0'))
        .arg(volume, 4, 10, QLatin1Char('0'))
        .arg(image, 5, 10, QLatin1Char('0'));
}

// Restores the installed renamer after a test.
struct RenamerGuard {
    DicomFileRenamer previous;
    // The setter returns the renamer it replaces, so installing the new one and remembering the
    // old is one step. The destructor also runs when an ASSERT leaves the test early.
    explicit RenamerGuard(DicomFileRenamer r) : previous(setDicomFileRenamer(std::move(r))) {}
    ~RenamerGuard() { setDicomFileRenamer(std::move(previous)); }
};

}  // namespace

TEST(DicomSeriesNames, GroupsBySeriesWhateverTheListingOrder)
{
    // A functional run counting volume and image together, an anatomical
    // series of one volume, a series without image 1 and names outside the
    // scheme (one of them listed first).
    QStringList names{QStringLiteral("IM0001.dcm"), scanName(7, 3, 3), scanName(2, 1, 2), scanName(7, 1, 1),
                      scanName(2, 1, 1), QStringLiteral("a-b.dcm"), scanName(7, 2, 2), scanName(5, 1, 4),
                      scanName(0, 1, 1), QStringLiteral("Scan-xx-0001-00001.dcm")};
    const DicomSeriesMap series = analyzeDicomSeriesNames(names);
    ASSERT_EQ(series.size(), 3u);   // 2, 5 and 7; series 0 and names that are no number are not counted
    // The map is ordered by series number, so stepping through it meets 2, 5 and 7 whatever the
    // order of the names.
    auto it = series.begin();
    EXPECT_EQ(it->first, 2);
    EXPECT_EQ(it->second.files, 2);
    EXPECT_EQ(it->second.highestVolume, 1);
    EXPECT_EQ(it->second.firstFile, scanName(2, 1, 1));
    ++it;
    EXPECT_EQ(it->first, 5);
    // Series 5 holds only image 4. It is counted, but without an image 1 it has no first file.
    EXPECT_TRUE(it->second.firstFile.isEmpty());
    ++it;
    EXPECT_EQ(it->first, 7);
    EXPECT_EQ(it->second.files, 3);
    EXPECT_EQ(it->second.highestVolume, 3);
    EXPECT_EQ(it->second.firstFile, scanName(7, 1, 1));

    // Reversing the listing changes nothing.
    std::reverse(names.begin(), names.end());
    const DicomSeriesMap reversed = analyzeDicomSeriesNames(names);
    ASSERT_EQ(reversed.size(), series.size());
    for (const auto& [number, entry] : series) {
        // at() throws for a missing series, where operator[] would add an empty entry.
        EXPECT_EQ(reversed.at(number).files, entry.files);
        EXPECT_EQ(reversed.at(number).firstFile, entry.firstFile);
    }
}

TEST(DicomSeriesNames, HugeSeriesNumbersAllocateNothingPerNumber)
{
    // 2147483647 is the largest 32-bit int: a table indexed by series number would need that many
    // places, and adding 1 to it would overflow.
    const DicomSeriesMap series = analyzeDicomSeriesNames({QStringLiteral("Scan-2147483647-0001-00001.dcm"),
                                                           QStringLiteral("Scan-99999999-0001-00001.dcm")});
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series.rbegin()->first, 2147483647);
}

TEST(DicomSeriesNames, ProjectKindGuess)
{
    struct Case {
        int files, highestVolume;
        qint64 bytes;
        // The two leading spaces belong to the text and are compared as well.
        const char* guess;
    };
    // The size limit is held from both sides: 176 files of 524288 bytes are a VMR, 80 files of
    // 524289 bytes are not. With one volume the file count separates DMR (100) from FMR (150);
    // with several, the highest volume does, so 240 files give FMR at volume 240 but DMR at 119.
    const Case cases[] = {
        {3, 1, 200000, "  AMR"},           // localizer
        {176, 1, 200 * 1024, "  VMR"},     // one slice file each, small
        {176, 1, 524288, "  VMR"},         // up to 512 KiB
        {100, 1, 600 * 1024, "  DMR (FMR)"},
        {150, 1, 600 * 1024, "  FMR (DMR)"},
        {301, 1, 100, "  FMR (DMR)"},
        {80, 1, 524289, "  DMR (FMR)"},
        {300, 1, 524289, "  FMR (DMR)"},
        {64, 64, 100, "  DMR (FMR)"},      // one mosaic file per volume
        {240, 240, 100, "  FMR (DMR)"},
        {240, 119, 100, "  DMR (FMR)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guessProjectTypeText(c.files, c.highestVolume, c.bytes), QLatin1String(c.guess))
            << c.files << " files, volume " << c.highestVolume << ", " << c.bytes << " bytes";
}

TEST(DicomFolderAnalysis, ListsARenamedFolderWithoutAsking)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int k = 1; k <= 3; ++k)
        ASSERT_TRUE(writeFile(dir.filePath(scanName(4, k, k)), 10));
    // Another kind of file beside the scans must neither be counted nor bring up the renaming
    // question.
    ASSERT_TRUE(writeFile(dir.filePath("notes.txt"), 10));
    RecordingFeedback rec;
    DicomSeriesMap series;
    EXPECT_EQ(analyzeDicomFolder(dir.path(), series), DicomFolderOutcome::Listed);
    EXPECT_TRUE(rec.messages.empty());
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series.at(4).files, 3);

    DicomSeriesMap none;
    EXPECT_EQ(analyzeDicomFolder(QString(), none), DicomFolderOutcome::NoFolder);
}

TEST(DicomFolderAnalysis, AsksBeforeRenamingAndKeepsFilesWhenDeclined)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeFile(dir.filePath("IM0001.dcm"), 10));
    ASSERT_TRUE(writeFile(dir.filePath("IM0002.dcm"), 10));
    int renames = 0;
    // Really renames the files, so the analysis finds names in the scheme when it lists the folder
    // again. The guard is declared after the counter and thus destroyed first, so the installed
    // function never outlives what it refers to.
    RenamerGuard guard([&](const QString& folder, int maxBytes) {
        ++renames;
        EXPECT_EQ(maxBytes, 10000);
        QDir d(folder);
        return d.rename("IM0001.dcm", scanName(3, 1, 1)) && d.rename("IM0002.dcm", scanName(3, 1, 2));
    });
    RecordingFeedback rec;
    rec.answers.push_back(false);
    DicomSeriesMap series;
    EXPECT_EQ(analyzeDicomFolder(dir.path(), series), DicomFolderOutcome::RenamingDeclined);
    ASSERT_EQ(rec.messages.size(), 1u);   // the question only, no message after it
    EXPECT_EQ(rec.messages[0].kind, MessageKind::Question);
    EXPECT_TRUE(rec.messages[0].text.contains("[scan_info]-[series]-[volume]-[image].dcm"));
    EXPECT_EQ(renames, 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("IM0001.dcm")));
    EXPECT_TRUE(series.empty());

    rec.answers.push_back(true);
    // Same folder and same map as in the declined run, which left both unchanged, so only the
    // answer differs.
    EXPECT_EQ(analyzeDicomFolder(dir.path(), series), DicomFolderOutcome::Listed);
    EXPECT_EQ(renames, 1);
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series.at(3).files, 2);
    EXPECT_EQ(series.at(3).firstFile, scanName(3, 1, 1));
}

TEST(DicomFolderAnalysis, NoDicomFilesAfterRenamingIsReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Reports failure and changes nothing, so the folder is as empty after the renaming step as
    // before it.
    RenamerGuard guard([](const QString&, int) { return false; });
    RecordingFeedback rec;
    rec.answers.push_back(true);
    DicomSeriesMap series;
    EXPECT_EQ(analyzeDicomFolder(dir.path(), series), DicomFolderOutcome::NoDicomFiles);
    EXPECT_EQ(rec.lastMessageText(), QString::fromLatin1(kNoDicomFilesFound));
}
