// The ANCOVA dialog's file buttons by object name: a typed table saved as
// ATD and a design with two covariates saved as ADS load back unchanged into
// another dialog; a table cell that is no number stops the save and keeps
// the old file; a damaged table file leaves the dialog as it was.

#include "ancova/dialogs/ancova_dlg.h"
#include "foundation/recording_feedback.h"

#include "tests/ancova/ancova_gui_test_support.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Flattens a table into one list, headers first and then the cells row by row, so that two tables
// can be compared at once. A column without header item adds an empty string, which keeps the
// positions aligned.
QStringList allCells(const QTableWidget* t)
{
    QStringList out;
    for (int c = 0; c < t->columnCount(); ++c)
        out << (t->horizontalHeaderItem(c) ? t->horizontalHeaderItem(c)->text() : QString());
    for (int r = 0; r < t->rowCount(); ++r)
        for (int c = 0; c < t->columnCount(); ++c)
            out << cellText(t, r, c);
    return out;
}

// A dialog in table mode with `subjects` rows.
void tableMode(ANCOVADlg& dlg, int subjects)
{
    // The number of subjects has to be set first, because entering the table mode takes its row
    // count from this box.
    dlg.ui.NrOfSubjectsForANCOVATableSpBx->setValue(subjects);
    dlg.clickedTableANCOVA(true);
}

// The name field belongs to the covariate chosen in the combo box, so the choice comes before the
// text. The slot is called directly, which makes the helper independent of the signal that a
// change by code sends.
void nameCovariate(ANCOVADlg& dlg, int k, const QString& name)
{
    dlg.ui.CovariatesCmBx->setCurrentIndex(k);
    dlg.selectedCovariate();
    dlg.ui.CovariateNameEd->setText(name);
}

class AncovaDlgFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
    // Stands in for the user: it hands out fileAnswers to the file dialogs in order and collects
    // the messages shown.
    RecordingFeedback rec;
};

} // namespace

TEST_F(AncovaDlgFiles, ATypedTableAndATwoCovariateDesignLoadBackUnchanged)
{
    ANCOVADlg typed;
    tableMode(typed, 3);
    // The count changes one covariate at a time, so the box is taken to 2 through 1.
    typed.ui.NrOfCovariatesSpBx->setValue(1);
    typed.ui.NrOfCovariatesSpBx->setValue(2);
    nameCovariate(typed, 0, "Age");
    nameCovariate(typed, 1, "IQ");
    typed.ui.ANCOVATabWidget->setCurrentWidget(typed.ui.TablePage);
    QTableWidget* full = typed.ui.ANCOVATblWdg;
    ASSERT_EQ(full->columnCount(), 4);   // covariates go without within factor: one value per subject
    const char* values[3][3] = {{"1.5", "31", "101.5"}, {"0.001", "45", "99"}, {"-2.25", "28", "-3"}};
    for (int s = 0; s < 3; ++s)
        for (int c = 0; c < 3; ++c)
            typeIntoCell(full, s, c + 1, values[s][c]);
    // Taken as text before saving, so the comparison at the end covers the headers, subject names
    // and number formatting too.
    const QStringList shown = allCells(full);
    // The answers are used in the order of the clicks: the table first, without an extension, then
    // the design.
    rec.fileAnswers = {path("typed"), path("design.ads")};
    typed.ui.SaveTableDataBtn->click();
    typed.ui.SaveDesignBtn->click();
    ASSERT_TRUE(QFile::exists(path("typed.atd")));   // the extension appended
    ASSERT_TRUE(QFile::exists(path("design.ads")));
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();

    ANCOVADlg loaded;
    // Ten rows against three in the file, so that loading has to report the difference and take
    // over the number from the file.
    tableMode(loaded, 10);
    // The design comes first because it brings the two covariates whose columns the table file
    // fills.
    rec.fileAnswers = {path("design.ads"), path("typed.atd")};
    loaded.ui.LoadDesignBtn->click();
    EXPECT_EQ(loaded.ui.NrOfCovariatesSpBx->value(), 2);
    EXPECT_EQ(loaded.covariateNames, (QStringList{"Age", "IQ"}));
    EXPECT_EQ(loaded.ui.CovariatesCmBx->count(), 2);
    loaded.ui.LoadTableDataBtn->click();
    EXPECT_TRUE(rec.hasMessageContaining("Expected number of subjects (10) differs from number (3)"));
    EXPECT_EQ(loaded.tableName, "typed");
    EXPECT_EQ(loaded.ui.NrOfSubjectsForANCOVATableSpBx->value(), 3);
    loaded.ui.ANCOVATabWidget->setCurrentWidget(loaded.ui.TablePage);
    EXPECT_EQ(allCells(loaded.ui.ANCOVATblWdg), shown);
}

TEST_F(AncovaDlgFiles, ACellThatIsNoNumberStopsTheSaveAndKeepsTheOldFile)
{
    ANCOVADlg dlg;
    tableMode(dlg, 2);
    dlg.ui.ANCOVATabWidget->setCurrentWidget(dlg.ui.TablePage);
    rec.fileAnswers = {path("t.atd")};
    dlg.ui.SaveTableDataBtn->click();
    // The bytes of a good save are the reference; comparing them also catches a file that was
    // opened and emptied before the cell was refused.
    const QByteArray before = fileBytes(path("t.atd"));
    ASSERT_FALSE(before.isEmpty());
    typeIntoCell(dlg.ui.ANCOVATblWdg, 1, 2, "1,5");
    rec.fileAnswers = {path("t.atd"), path("t.dpv")};
    dlg.ui.SaveTableDataBtn->click();
    EXPECT_TRUE(rec.hasMessageContaining("\"1,5\"")) << rec.lastMessageText().toStdString();
    EXPECT_EQ(fileBytes(path("t.atd")), before);
    // The same bad cell must stop the save of the dependent variables too, and here no file may
    // appear at all.
    dlg.ui.SaveDependentVariablesBtn->click();
    EXPECT_FALSE(QFile::exists(path("t.dpv")));
}

TEST_F(AncovaDlgFiles, ADamagedTableFileLeavesTheDialogAsItWas)
{
    ANCOVADlg dlg;
    tableMode(dlg, 2);
    dlg.ui.ANCOVATabWidget->setCurrentWidget(dlg.ui.TablePage);
    typeIntoCell(dlg.ui.ANCOVATblWdg, 0, 1, "4");
    rec.fileAnswers = {path("t.atd")};
    dlg.ui.SaveTableDataBtn->click();
    QByteArray damaged = fileBytes(path("t.atd"));
    // Cutting the end off leaves a file that starts out valid, so the error shows up only after
    // part of it could have been read.
    damaged.chop(20);
    QFile f(path("damaged.atd"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(damaged);
    f.close();
    // The file holds 4 and the table now shows 5. A load that changed the dialog before failing
    // would bring the 4 back.
    typeIntoCell(dlg.ui.ANCOVATblWdg, 0, 1, "5");
    const QStringList shown = allCells(dlg.ui.ANCOVATblWdg);
    // Drops earlier messages, so the check below can only be met by one from the load.
    rec.clear();
    rec.fileAnswers = {path("damaged.atd")};
    dlg.ui.LoadTableDataBtn->click();
    EXPECT_TRUE(rec.hasMessageContaining("INFO - Can not read table data file!"));
    EXPECT_TRUE(dlg.tableName.isEmpty());
    EXPECT_EQ(allCells(dlg.ui.ANCOVATblWdg), shown);
    EXPECT_EQ(dlg.dependentVariableName, "Dependent Variable");
}
