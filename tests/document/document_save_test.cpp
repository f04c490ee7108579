// Saving documents and renaming the files a placeholder-named project takes
// along, in a temporary folder, including failures injected half-way (a folder
// where a renamed file must go, a folder where the project file must go).

#include "document/cerebrix_zn_doc.h"
#include "document/project_file.h"
#include "tests/document/document_test_support.h"

#include <QDir>

namespace {

// Saves real projects in a temporary folder and compares the file lists, file contents, document
// fields and re-read project files afterwards. Most tests build a project with
// makeUntitledProject(), call saveAs() and then check both sides, since the names in the document,
// the names inside the project file and the names on disk must change together or not at all.
class DocumentSave : public DocumentStateTest {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // The ASSERT leaves only this helper, not the test that called it. The file is closed when f
    // goes out of scope, so its content is on disk before a later save renames or copies it.
    void writeFile(const QString& name, const QByteArray& content)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Folders are left out, so one placed as an obstacle does not show up in the lists, and
    // sorting by name lets them be compared directly.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

    // untitled.fmr with 3 slices in per-slice files, its position file and, when
    // asked, the first-volume companion with its slice images.
    void makeUntitledProject(CerebrixZnDoc& doc, bool withCompanion)
    {
        doc.TypeExtension = ".fmr";
        doc.FileName = path("untitled.fmr");
        doc.DocumentName = "untitled.fmr";
        doc.ProjectFolder = dir.path() + "/";
        doc.NrOfVolumes = 2;
        doc.NrOfSlices = 3;
        doc.ResolutionX = 4;
        doc.ResolutionY = 4;
        // A slice file's name is the prefix, the slice number from 1 and the data extension, so
        // slice 2 is untitled-2.stc. The prefix and the names on disk have to agree.
        doc.Prefix = "untitled-";
        doc.DataStorageFormat = 1;
        doc.DataFileExtension = "stc";
        doc.ShowAMRFile = true;
        if (withCompanion)
            doc.LoadAMRFile = "untitled_firstvol_as_anat.amr";
        // Saving writes the fields set above to FileName, so they must be complete by now. The
        // call returns 1 on success.
        ASSERT_EQ(doc.saveFMRFile(), 1);
        // Each slice file gets its own content, so a test can see not only that a file has the new
        // name but that it is the right slice.
        for (int i = 1; i <= 3; ++i)
            writeFile(QStringLiteral("untitled-%1.stc").arg(i), QByteArray("slice") + QByteArray::number(i));
        writeFile("untitled_FMR.pos", "pos");
        if (withCompanion) {
            writeFile("untitled_firstvol_as_anat.amr", "amr");
            // The companion is a project of its own with its own prefix, so renaming its files is
            // not enough: the prefix stored inside untitled_firstvol.fmr must be rewritten too.
            ProjectFileRecord companion;
            companion.NrOfVolumes = 1;
            companion.NrOfSlices = 3;
            companion.ResolutionX = 4;
            companion.ResolutionY = 4;
            companion.Prefix = "untitled_firstvol-";
            QString why;
            ASSERT_TRUE(writeFmrFile(path("untitled_firstvol.fmr"), companion, why));
            for (int i = 1; i <= 3; ++i)
                writeFile(QStringLiteral("untitled_firstvol-%1.stc").arg(i), QByteArray("first") + QByteArray::number(i));
        }
        // Set last, after the save above, so that a cleared flag can be credited to the saveAs()
        // under test.
        doc.ModifiedFlag = true;
    }

    QTemporaryDir dir;
    RecordingFeedback rec;
};

TEST_F(DocumentSave, FirstSaveUnderANameTakesTheDataAndPositionFilesAlong)
{
    CerebrixZnDoc doc;
    makeUntitledProject(doc, false);
    ASSERT_TRUE(doc.saveAs(path("run1.fmr")));
    EXPECT_EQ(files(), (QStringList{"run1-1.stc", "run1-2.stc", "run1-3.stc", "run1.fmr", "run1_FMR.pos"}));
    EXPECT_EQ(fileBytes(path("run1-2.stc")), QByteArray("slice2"));
    EXPECT_EQ(doc.Prefix, "run1-");
    EXPECT_EQ(doc.FileName, path("run1.fmr"));
    EXPECT_EQ(doc.DocumentName, "run1.fmr");
    EXPECT_FALSE(doc.ModifiedFlag);

    // Reading the file back checks the prefix on disk separately from the one in the document. An
    // old prefix there would make the saved project look for files that no longer exist.
    ProjectFileRecord back;
    ProjectReadError error;
    QString why;
    ASSERT_TRUE(readFmrFile(path("run1.fmr"), back, error, why));
    EXPECT_EQ(back.Prefix, "run1-");
}

TEST_F(DocumentSave, TheLinkedSliceImagesAndTheCompanionFollow)
{
    CerebrixZnDoc doc;
    makeUntitledProject(doc, true);
    ASSERT_TRUE(doc.saveAs(path("run1.fmr")));
    EXPECT_EQ(doc.LoadAMRFile, "run1_firstvol_as_anat.amr");
    EXPECT_EQ(files(), (QStringList{"run1-1.stc", "run1-2.stc", "run1-3.stc", "run1.fmr", "run1_FMR.pos",
                                    "run1_firstvol-1.stc", "run1_firstvol-2.stc", "run1_firstvol-3.stc",
                                    "run1_firstvol.fmr", "run1_firstvol_as_anat.amr"}));
    EXPECT_EQ(fileBytes(path("run1_firstvol-3.stc")), QByteArray("first3"));
    ProjectFileRecord companion, project;
    ProjectReadError error;
    QString why;
    ASSERT_TRUE(readFmrFile(path("run1_firstvol.fmr"), companion, error, why));
    EXPECT_EQ(companion.Prefix, "run1_firstvol-");
    ASSERT_TRUE(readFmrFile(path("run1.fmr"), project, error, why));
    EXPECT_EQ(project.LoadAMRFile, "run1_firstvol_as_anat.amr");
}

TEST_F(DocumentSave, AnotherFolderTakesTheLinkedFilesAlongUnderTheNewName)
{
    CerebrixZnDoc doc;
    makeUntitledProject(doc, true);
    QDir(dir.path()).mkdir("other");
    // Counting from here leaves out messages from the setup, so the check below speaks for
    // saveAs() alone.
    const size_t before = rec.messages.size();
    ASSERT_TRUE(doc.saveAs(path("other/run1.fmr")));
    EXPECT_EQ(rec.messages.size(), before);   // nothing failed: nothing said
    EXPECT_EQ(files(), QStringList());        // a placeholder project moves along
    EXPECT_EQ(doc.Prefix, "run1-");
    EXPECT_EQ(doc.LoadAMRFile, "run1_firstvol_as_anat.amr");
    EXPECT_EQ(QDir(path("other")).entryList(QDir::Files, QDir::Name),
              (QStringList{"run1-1.stc", "run1-2.stc", "run1-3.stc", "run1.fmr", "run1_FMR.pos",
                           "run1_firstvol-1.stc", "run1_firstvol-2.stc", "run1_firstvol-3.stc",
                           "run1_firstvol.fmr", "run1_firstvol_as_anat.amr"}));
    EXPECT_EQ(fileBytes(path("other/run1-3.stc")), QByteArray("slice3"));
    EXPECT_EQ(fileBytes(path("other/run1_firstvol-2.stc")), QByteArray("first2"));
    EXPECT_EQ(fileBytes(path("other/run1_firstvol_as_anat.amr")), QByteArray("amr"));
    ProjectFileRecord companion, project;
    ProjectReadError error;
    QString why;
    ASSERT_TRUE(readFmrFile(path("other/run1_firstvol.fmr"), companion, error, why));
    EXPECT_EQ(companion.Prefix, "run1_firstvol-");
    ASSERT_TRUE(readFmrFile(path("other/run1.fmr"), project, error, why));
    EXPECT_EQ(project.Prefix, "run1-");
    EXPECT_EQ(project.LoadAMRFile, "run1_firstvol_as_anat.amr");
}

// Saved into another folder, a placeholder-named project moves its files
// there under the new name; a named one leaves a copy of each beside it.
TEST_F(DocumentSave, AnotherFolderGetsTheDataBesideTheProject)
{
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "placeholder");
        QTemporaryDir other;
        CerebrixZnDoc doc;
        makeUntitledProject(doc, false);
        if (named) {
            // Saving once as run0 gives the project a real name, so the next save must copy its
            // files instead of moving them.
            ASSERT_TRUE(doc.saveAs(path("run0.fmr")));
        }
        const QStringList before = files();
        {   // another project's data of the old name in the new folder
            // In the named round this file has the very name of the project's first slice before
            // the save. Copying under the old name and renaming afterwards would overwrite it, so
            // the data must go straight to the new name.
            QFile theirs(other.filePath("run0-1.stc"));
            ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
            theirs.write("theirs");
        }
        ASSERT_TRUE(doc.saveAs(other.filePath("run1.fmr"))) << rec.lastMessageText().toStdString();
        EXPECT_EQ(fileBytes(other.filePath("run0-1.stc")), QByteArray("theirs"));
        // Removed so that the list below holds only what the save produced.
        QFile::remove(other.filePath("run0-1.stc"));
        const QString prefix = "run1-";   // the data take the new project's name
        EXPECT_EQ(doc.Prefix, prefix);
        EXPECT_EQ(QDir(other.path()).entryList(QDir::Files, QDir::Name),
                  (QStringList{prefix + "1.stc", prefix + "2.stc", prefix + "3.stc", "run1.fmr", "run1_FMR.pos"}));
        EXPECT_EQ(fileBytes(other.filePath(prefix + "2.stc")), QByteArray("slice2"));
        if (named) {
            EXPECT_EQ(files(), before);   // the source keeps every file
        } else {
            EXPECT_TRUE(files().isEmpty()) << files().join(u' ').toStdString();   // moved along
        }
        // The source folder serves both rounds while the other folder is new each time, so
        // leftovers are removed here.
        for (const QString& f : files())
            QFile::remove(path(f));
    }
}

// A copy that can not be written (a folder in the way) saves nothing.
TEST_F(DocumentSave, AFailedCopyIntoAnotherFolderSavesNothing)
{
    CerebrixZnDoc doc;
    makeUntitledProject(doc, false);
    ASSERT_TRUE(doc.saveAs(path("run0.fmr")));
    QTemporaryDir other;
    // The folder takes the name the second slice needs, so the failure comes after the first slice
    // could already have been copied.
    QDir(other.path()).mkdir("run1-2.stc");
    EXPECT_FALSE(doc.saveAs(other.filePath("run1.fmr")));
    EXPECT_EQ(doc.FileName, path("run0.fmr"));
    // No file may remain, neither a copied slice nor the project file. The obstacle itself is a
    // folder and is not listed.
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files), QStringList());
    EXPECT_TRUE(rec.lastMessageText().contains("could not be copied")) << rec.lastMessageText().toStdString();
}

TEST_F(DocumentSave, OnlyAPlaceholderNameRenamesAndACopyKeepsTheDocumentsNames)
{
    CerebrixZnDoc doc;
    makeUntitledProject(doc, false);
    // With true as second argument the save writes a copy and the document stays where it was: its
    // names are unchanged and the slice files are not renamed.
    ASSERT_TRUE(doc.saveAs(path("copy.fmr"), true));
    EXPECT_EQ(doc.FileName, path("untitled.fmr"));
    EXPECT_EQ(doc.Prefix, "untitled-");
    EXPECT_TRUE(QFile::exists(path("untitled-1.stc")));
    EXPECT_TRUE(QFile::exists(path("copy.fmr")));

    // The document still has its placeholder name after the copy, so this save does rename its
    // files, and the next one starts from a named project.
    ASSERT_TRUE(doc.saveAs(path("run1.fmr")));
    ASSERT_TRUE(doc.saveAs(path("run2")));   // the extension is added
    EXPECT_EQ(doc.FileName, path("run2.fmr"));
    // Not a placeholder: run1 keeps its files, and the copy beside it gets
    // data of its own, so nothing done to run2 reaches run1's data.
    EXPECT_EQ(doc.Prefix, "run2-");
    EXPECT_TRUE(QFile::exists(path("run1.fmr")));
    EXPECT_TRUE(QFile::exists(path("run1-1.stc")));
    // Both sets must hold the same bytes, which shows the slices were copied and not moved.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(fileBytes(path(QStringLiteral("run1-%1.stc").arg(i))), QByteArray("slice") + QByteArray::number(i));
        EXPECT_EQ(fileBytes(path(QStringLiteral("run2-%1.stc").arg(i))), QByteArray("slice") + QByteArray::number(i));
    }
    EXPECT_EQ(fileBytes(path("run2_FMR.pos")), QByteArray("pos"));
    EXPECT_EQ(fileBytes(path("run1_FMR.pos")), QByteArray("pos"));
}

// A renamed file that can not go to its new name undoes every rename and
// removes the new project file; the document keeps its names and its mark.
TEST_F(DocumentSave, ARenameFailingHalfWayLeavesEveryOldFile)
{
    CerebrixZnDoc doc;
    makeUntitledProject(doc, true);
    // Recorded before the attempt, so the comparison afterwards finds both a missing old file and
    // a leftover new one, such as run1.fmr or run1-1.stc.
    const QStringList before = files();
    const QByteArray project = fileBytes(path("untitled.fmr"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("run1-2.stc"));   // in the way of the second slice file

    EXPECT_FALSE(doc.saveAs(path("run1.fmr")));
    EXPECT_TRUE(rec.hasMessageContaining("Nothing was renamed"));
    EXPECT_EQ(files(), before);
    EXPECT_EQ(fileBytes(path("untitled.fmr")), project);
    // The first slice had no obstacle in its way, so its old name and content show that a rename
    // already possible was not kept.
    EXPECT_EQ(fileBytes(path("untitled-1.stc")), QByteArray("slice1"));
    EXPECT_EQ(fileBytes(path("untitled_firstvol_as_anat.amr")), QByteArray("amr"));
    EXPECT_EQ(doc.FileName, path("untitled.fmr"));
    EXPECT_EQ(doc.Prefix, "untitled-");
    EXPECT_EQ(doc.LoadAMRFile, "untitled_firstvol_as_anat.amr");
    // The changes are still unsaved, so the mark must survive the failure.
    EXPECT_TRUE(doc.ModifiedFlag);
}

TEST_F(DocumentSave, AFailedWriteKeepsTheMarkAndRenamesNothing)
{
    CerebrixZnDoc doc;
    makeUntitledProject(doc, false);
    const QStringList before = files();
    ASSERT_TRUE(QDir(dir.path()).mkdir("run1.fmr"));   // the project file can not be written there
    EXPECT_FALSE(doc.saveAs(path("run1.fmr")));
    EXPECT_TRUE(rec.hasMessageContaining("Can not open FMR file"));
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(doc.ModifiedFlag);
    EXPECT_EQ(doc.FileName, path("untitled.fmr"));
    EXPECT_EQ(doc.Prefix, "untitled-");
}

TEST_F(DocumentSave, TheTypeExtensionIsAddedUnlessPresentInAnyCase)
{
    struct Case {
        const char* given;
        const char* written;
    };
    // A missing extension is added in lower case. One already there is recognised in any case and
    // kept as typed, so "scan.VMR" does not become "scan.VMR.vmr".
    for (const Case c : {Case{"scan", "scan.vmr"}, Case{"scan.VMR", "scan.VMR"}}) {
        CerebrixZnDoc doc;
        doc.TypeExtension = ".vmr";
        doc.ResolutionX = 2;
        doc.ResolutionY = 2;
        doc.DimZ = 2;
        // 2 * 2 * 2 voxels, matching the three sizes set above.
        doc.VMRData.assign(8, 5);
        ASSERT_TRUE(doc.saveAs(path(c.given))) << c.given;
        EXPECT_EQ(doc.FileName, path(c.written));
        EXPECT_TRUE(QFile::exists(path(c.written)));
    }
}

// Covers changeDWIPrefix(), which has to keep three things in step: the data file's name, the
// document's Prefix and the prefix stored in dti.dmr. The tests check all three after a success
// and after each kind of refusal.
class DwiPrefix : public DocumentSave {
protected:
    void makeDiffusionProject(CerebrixZnDoc& doc, int format)
    {
        doc.TypeExtension = ".dmr";
        doc.FileName = path("dti.dmr");
        doc.DocumentName = "dti.dmr";
        doc.ProjectFolder = dir.path() + "/";
        doc.NrOfVolumes = 2;
        doc.NrOfSlices = 2;
        doc.ResolutionX = 3;
        doc.ResolutionY = 3;
        doc.Prefix = "dti";
        doc.DataStorageFormat = format;
        doc.DataFileExtension = "dwi";
        ASSERT_EQ(doc.saveDMRFile(), 1);
        // The data are in one file named by prefix and extension without a slice number, so the
        // prefix "dti" gives dti.dwi.
        writeFile("dti.dwi", "data");
    }
    // Reads the prefix from the project file on disk, which can differ from the document's when a
    // change is only half done.
    QString prefixInFile()
    {
        ProjectFileRecord r;
        ProjectReadError error;
        QString why;
        EXPECT_TRUE(readDmrFile(path("dti.dmr"), r, error, why)) << why.toStdString();
        return r.Prefix;
    }
};

TEST_F(DwiPrefix, RenamesTheDataFileAndRewritesTheProject)
{
    CerebrixZnDoc doc;
    makeDiffusionProject(doc, 3);
    // A file already under the new name is replaced: afterwards new.dwi holds "data" and the old
    // content is gone.
    writeFile("new.dwi", "old target");
    ASSERT_TRUE(doc.changeDWIPrefix("new"));
    EXPECT_EQ(files(), (QStringList{"dti.dmr", "new.dwi"}));
    EXPECT_EQ(fileBytes(path("new.dwi")), QByteArray("data"));
    EXPECT_EQ(doc.Prefix, "new");
    EXPECT_EQ(prefixInFile(), "new");
}

TEST_F(DwiPrefix, TheSamePrefixOrPerSliceFilesChangeNothing)
{
    // Each round has just one reason to refuse: format 3 is given the prefix it already has, and
    // format 1 is given a different prefix but keeps its data per slice.
    for (const int format : {3, 1}) {
        CerebrixZnDoc doc;
        makeDiffusionProject(doc, format);
        EXPECT_FALSE(doc.changeDWIPrefix(format == 3 ? "dti" : "other"));
        EXPECT_EQ(fileBytes(path("dti.dwi")), QByteArray("data")) << format;
        EXPECT_EQ(doc.Prefix, "dti");
        EXPECT_EQ(prefixInFile(), "dti");
    }
}

TEST_F(DwiPrefix, AFailedRenameKeepsThePrefixAndReports)
{
    CerebrixZnDoc doc;
    makeDiffusionProject(doc, 4);
    // Unlike the ordinary file in the successful rename, a folder under the new name can not be
    // replaced, so the rename fails.
    ASSERT_TRUE(QDir(dir.path()).mkdir("new.dwi"));
    EXPECT_FALSE(doc.changeDWIPrefix("new"));
    EXPECT_TRUE(rec.hasMessageContaining("prefix not changed"));
    EXPECT_EQ(doc.Prefix, "dti");
    EXPECT_EQ(prefixInFile(), "dti");
    EXPECT_EQ(fileBytes(path("dti.dwi")), QByteArray("data"));

    // Cleared so that the message expected next can not be the one from the failed rename.
    rec.clear();
    // A prefix containing a path is refused with a message, so the data file can not be moved to
    // another folder through its prefix.
    EXPECT_FALSE(doc.changeDWIPrefix("../elsewhere"));
    EXPECT_FALSE(rec.messages.empty());
    EXPECT_EQ(doc.Prefix, "dti");
}

}   // namespace
