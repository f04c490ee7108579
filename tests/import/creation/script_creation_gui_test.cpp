// A real functional project made by the CreateProjectFMR operation from a
// small DICOM series that pydicom wrote (data/creation_fixtures.py), with its
// first-volume slice-image project; a second creation into the same folder
// replaces nothing the user does not allow.
#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "import/import_globals.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>

#include <gtest/gtest.h>

namespace {

// Runs project creation through the real main window on a small DICOM series that a Python script
// writes into the suite's temporary folder. Without Python, numpy or pydicom the tests are
// skipped.
class ScriptCreationFromDicom : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        // Saved before the first statement that can leave SetUp early: googletest runs TearDown
        // after a skip or a failed assertion too, and TearDown needs a folder to go back to.
        m_cwd = QDir::currentPath();
        SKIP_WITHOUT_PYTHON("numpy", "pydicom");
        QFile script(testDataPath(QStringLiteral("creation_fixtures.py")));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        QString out;
        ASSERT_TRUE(runPython(QString::fromUtf8(script.readAll()), out, {dir.path()})) << out.toStdString();
        g_CreateNamingScheme = 4;
    }
    void TearDown() override
    {
        // The working directory belongs to the whole process, so a change made during a test would
        // otherwise reach the tests that run after it.
        QDir::setCurrent(m_cwd);
        MainWindowSuite::TearDown();
    }
    // Asks for 3 volumes with none skipped, 2 slices of 64 x 64 pixels at 2 bytes, and a project
    // of the first volume. The trailing zeros are mosaic sizes, unused while the mosaic flag is
    // false. The result is null when the creation is refused.
    CerebrixZnDoc* create(const QString& target)
    {
        return window->createProjectFromScriptFMR(false, QStringLiteral("DICOM"), dir.filePath("fmr/img-1.dcm"), 3, 0,
                                                  true, 2, QStringLiteral("run1-"), false, 64, 64, 2, target, false,
                                                  0, 0, 0);
    }
    RecordingFeedback rec;
    QString m_cwd;
};

TEST_F(ScriptCreationFromDicom, FunctionalProjectWithItsFirstVolumeProject)
{
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    CerebrixZnDoc* doc = create(out);
    ASSERT_NE(doc, nullptr) << rec.lastMessageText().toStdString();
    EXPECT_EQ(doc->NrOfVolumes, 3);
    EXPECT_EQ(doc->NrOfSlices, 2);
    // The prefix is passed as "run1-" and stored without its dash, which is why the data file
    // below is run1.stc.
    EXPECT_EQ(doc->Prefix, QStringLiteral("run1"));
    EXPECT_EQ(doc->DataStorageFormat, 2);
    for (const char* name : {"untitled.fmr", "untitled_firstvol.fmr", "untitled_firstvol_as_anat.amr", "run1.stc"})
        EXPECT_TRUE(QFile::exists(QDir(out).filePath(QLatin1String(name)))) << name;
    EXPECT_TRUE(doc->LoadAMRFile.endsWith(QLatin1String("untitled_firstvol_as_anat.amr")))
        << doc->LoadAMRFile.toStdString();
    EXPECT_TRUE(fileBytes(QDir(out).filePath("untitled.fmr")).contains("untitled_firstvol_as_anat.amr"));
    // The first-volume projects exist as files but open no window of their own.
    EXPECT_EQ(window->workspace()->subWindowList().size(), 1);
    EXPECT_TRUE(rec.logLines.contains(
        QStringLiteral("CerebrixZn.CreateProjectFMR( \"DICOM\", \"%1\", 3, 0, true, 2, \"run1-\", false, 64, 64, 2, "
                       "\"%2\" );")
            .arg(dir.filePath("fmr/img-1.dcm"), out)))
        << rec.logLines.join(u'\n').toStdString();

    // Again into the same folder, every replacement refused: nothing changes.
    const QByteArray amr = fileBytes(QDir(out).filePath("untitled_firstvol_as_anat.amr"));
    const QByteArray fmr = fileBytes(QDir(out).filePath("untitled.fmr"));
    // With no scripted answers left, each question falls back to this default, which is No.
    rec.defaultAnswer = false;
    rec.answers.clear();
    EXPECT_EQ(create(out), nullptr);
    EXPECT_EQ(fileBytes(QDir(out).filePath("untitled_firstvol_as_anat.amr")), amr);
    EXPECT_EQ(fileBytes(QDir(out).filePath("untitled.fmr")), fmr);
    // The one window is that of the first creation; the refused one adds none and closes none.
    EXPECT_EQ(window->workspace()->subWindowList().size(), 1);
}

}  // namespace
