// The subject-to-SSM assignment dialog offscreen: the table from subject IDs,
// adding, removing and linking rows (a cancelled choice keeps the link), a
// loaded S2S file refreshing the table, and saving: a failed save is reported
// and keeps the dialog open; a saved file is read back by a small Python
// reader written from the format and by our own reader.

#include "foundation/recording_feedback.h"
#include "surface/alignment/cortex_alignment_info.h"
#include "surface/alignment/dialogs/subject_to_cba_data_assignment_dlg.h"
#include "surface/alignment/ssm_file.h"
#include "tests/support/python_reference.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString cell(const SubjectToCBADataAssignmentDlg& dlg, int row, int column)
{
    const QTableWidgetItem* item = dlg.SubjectsAndSSMTblWdg->item(row, column);
    return item ? item->text() : QString();
}

const std::map<QString, QString>& mapOf(SurfaceMesh& mesh)
{
    return alignmentInfoOf(mesh).m_SubjectToSSMFile;
}

}  // namespace

TEST(SubjectToCBADataAssignmentDlg, EditsTheMeshsTableAndSavesAnS2SFile)
{
    RecordingFeedback feedback;
    QTemporaryDir dir;
    QString why;
    const QString s1 = dir.filePath("S1.ssm"), s2 = dir.filePath("S2.ssm");
    ASSERT_TRUE(saveIdentitySSMFile(3, s1, why)) << why.toStdString();
    ASSERT_TRUE(saveIdentitySSMFile(3, s2, why));
    SurfaceMesh mesh;
    alignmentInfoOf(mesh).m_SubjectToSSMFile[QStringLiteral("old")] = s1;

    SubjectToCBADataAssignmentDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), " Subject To CBA Data Assignment");
    EXPECT_FALSE(dlg.SubjectsAndSSMTblWdg->showGrid());
    dlg.m_Mesh = &mesh;
    dlg.initTableFromSubjectIDs({QStringLiteral("S2"), QStringLiteral("S1"), QStringLiteral("S3")});
    ASSERT_EQ(dlg.SubjectsAndSSMTblWdg->rowCount(), 3);
    EXPECT_EQ(cell(dlg, 0, 0), "S2");
    EXPECT_EQ(cell(dlg, 2, 1), "IdentityMapping");
    EXPECT_EQ(mapOf(mesh).size(), 3u) << "the old entries are gone";
    EXPECT_EQ(mapOf(mesh).at("S3"), "IdentityMapping");

    // Linking needs a row; a cancelled choice keeps the row's link.
    dlg.LinkSSMFileBtn->click();
    EXPECT_TRUE(feedback.hasMessageContaining("You must select a subject"));
    dlg.SubjectsAndSSMTblWdg->setCurrentCell(1, 0);
    feedback.fileAnswers.push_back(s1);
    dlg.LinkSSMFileBtn->click();
    EXPECT_EQ(cell(dlg, 1, 1), "S1.ssm");
    EXPECT_EQ(mapOf(mesh).at("S1"), s1);
    dlg.LinkSSMFileBtn->click();  // no answer: cancelled
    EXPECT_EQ(mapOf(mesh).at("S1"), s1);
    EXPECT_EQ(cell(dlg, 1, 1), "S1.ssm");

    // An added row enters the map only when linked; removing drops its entry.
    dlg.AddSubjectBtn->click();
    ASSERT_EQ(dlg.SubjectsAndSSMTblWdg->rowCount(), 4);
    EXPECT_EQ(cell(dlg, 3, 0), "NN");
    EXPECT_EQ(mapOf(mesh).count("NN"), 0u);
    dlg.SubjectsAndSSMTblWdg->setCurrentCell(2, 0);
    dlg.RemoveSubjectBtn->click();
    EXPECT_EQ(dlg.SubjectsAndSSMTblWdg->rowCount(), 3);
    EXPECT_EQ(mapOf(mesh).count("S3"), 0u);
    dlg.SubjectsAndSSMTblWdg->setCurrentCell(0, 0);
    feedback.fileAnswers.push_back(s2);
    dlg.LinkSSMFileBtn->click();

    // A file that can not be written: said, nothing accepted, the dialog stays.
    dlg.show();
    feedback.clear();
    feedback.fileAnswers.push_back(dir.filePath("missing/folder/group.s2s"));
    dlg.SaveSubjectsSSMMapBtn->click();
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.m_S2SFileName.isEmpty());
    EXPECT_TRUE(feedback.hasMessageContaining("could not be written"));
    dlg.SaveSubjectsSSMMapBtn->click();  // cancelled: stays open
    EXPECT_TRUE(dlg.isVisible());

    const QString s2s = dir.filePath("group.s2s");
    feedback.fileAnswers.push_back(s2s);
    dlg.SaveSubjectsSSMMapBtn->click();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.m_S2SFileName, s2s);

    SKIP_WITHOUT_PYTHON();
    QString out;
    ASSERT_TRUE(runPython(QStringLiteral(R"py(
import os, re, sys
path = sys.argv[1]
lines = open(path).read().split('\n')
assert lines[0] == 'FileVersion: 1', lines[0]
n = int(lines[1].split(':')[1])
assert lines[2] == ''
folder = os.path.dirname(path)
for line in lines[3:3 + n]:
    subject, ssm = re.fullmatch(r'"([^"]*)"  "([^"]*)"', line).groups()
    if ssm.startswith('./'):
        ssm = os.path.join(folder, ssm[2:])
    print(subject, ssm)
)py"),
                          out, {s2s}))
        << out.toStdString();
    EXPECT_EQ(out.trimmed().split('\n'),
              QStringList({"S1 " + s1, "S2 " + s2}))
        << out.toStdString();

    // Read back: the subjects with existing files; IdentityMapping is none.
    CortexAlignementInfo back(nullptr);
    EXPECT_EQ(back.loadSubjectsToSSMMappingFile(s2s), CortexAlignementInfo::AllTaken);
    EXPECT_EQ(back.m_SubjectToSSMFile, (std::map<QString, QString>{{"S1", s1}, {"S2", s2}}));
}

TEST(SubjectToCBADataAssignmentDlg, LoadingAnS2SFileRefreshesTheRows)
{
    RecordingFeedback feedback;
    QTemporaryDir dir;
    QString why;
    const QString s1 = dir.filePath("S1.ssm");
    ASSERT_TRUE(saveIdentitySSMFile(3, s1, why));
    CortexAlignementInfo info(nullptr);
    info.m_SubjectToSSMFile = {{"S1", s1}, {"S9", s1}, {"S2", dir.filePath("gone.ssm")}};
    const QString s2s = dir.filePath("in.s2s");
    ASSERT_TRUE(info.saveSubjectsToSSMMappingFile(s2s, why)) << why.toStdString();

    SurfaceMesh mesh;
    SubjectToCBADataAssignmentDlg dlg;
    dlg.m_Mesh = &mesh;
    dlg.initTableFromSubjectIDs({QStringLiteral("S1"), QStringLiteral("S2")});
    dlg.LoadSubjectsSSMMapBtn->click();  // cancelled: nothing read
    EXPECT_EQ(cell(dlg, 0, 1), "IdentityMapping");
    feedback.fileAnswers.push_back(s2s);
    dlg.LoadSubjectsSSMMapBtn->click();
    EXPECT_EQ(dlg.SubjectsAndSSMTblWdg->rowCount(), 2);
    EXPECT_EQ(cell(dlg, 0, 1), "S1.ssm");
    EXPECT_EQ(cell(dlg, 1, 1), "") << "its SSM file does not exist";
    EXPECT_EQ(mapOf(mesh).count("S9"), 1u) << "kept in the map without a row";
}
