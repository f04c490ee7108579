/*
 * Edits a two-column table of subject IDs and SSM files and keeps the alignment record of m_Mesh,
 * a map keyed by subject ID, in step with it. The slots write to the record as soon as they act,
 * so Cancel closes the dialog without taking earlier changes back. The caller sets m_Mesh before
 * initTableFromSubjectIDs, which resets both sides; without a mesh only the table is filled.
 * Saving writes the record, not the table, and then accepts the dialog.
 */
#include "surface/alignment/dialogs/subject_to_cba_data_assignment_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/alignment/cortex_alignment_info.h"
#include "foundation/dialog_watch.h"

#include <QHeaderView>
#include <QTableWidgetItem>

namespace {
// Stored in the record as well as shown in the table, in the place where a linked subject has its
// file path.
const QString kIdentity = QStringLiteral("IdentityMapping");
}

SubjectToCBADataAssignmentDlg::SubjectToCBADataAssignmentDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    connect(AddSubjectBtn, &QPushButton::clicked, this, &SubjectToCBADataAssignmentDlg::addSubject);
    connect(RemoveSubjectBtn, &QPushButton::clicked, this, &SubjectToCBADataAssignmentDlg::removeSubject);
    connect(LinkSSMFileBtn, &QPushButton::clicked, this, &SubjectToCBADataAssignmentDlg::linkSSMFileForSubject);
    connect(LoadSubjectsSSMMapBtn, &QPushButton::clicked, this, &SubjectToCBADataAssignmentDlg::loadSubjectsToSSMFile);
    connect(SaveSubjectsSSMMapBtn, &QPushButton::clicked, this, &SubjectToCBADataAssignmentDlg::saveS2SAndAccept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    SubjectsAndSSMTblWdg->setShowGrid(false);
    SubjectsAndSSMTblWdg->setSelectionBehavior(QAbstractItemView::SelectRows);
}

// QTableWidget::item returns null for a cell that was never filled, as in rows just added by
// setRowCount, so the item is made on first use; setItem hands its ownership to the table.
void SubjectToCBADataAssignmentDlg::setCell(int row, int column, const QString& text)
{
    QTableWidgetItem* item = SubjectsAndSSMTblWdg->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        SubjectsAndSSMTblWdg->setItem(row, column, item);
    }
    item->setText(text);
}

void SubjectToCBADataAssignmentDlg::fitTable()
{
    SubjectsAndSSMTblWdg->resizeColumnsToContents();
    SubjectsAndSSMTblWdg->resizeRowsToContents();
}

void SubjectToCBADataAssignmentDlg::initTableFromSubjectIDs(const QStringList& subjects)
{
    // Rows left from an earlier call are overwritten in place and surplus ones dropped. A subject
    // listed twice gets two rows but one entry in the record.
    SubjectsAndSSMTblWdg->setRowCount(int(subjects.size()));
    std::map<QString, QString>* map = m_Mesh ? &alignmentInfoOf(*m_Mesh).m_SubjectToSSMFile : nullptr;
    if (map)
        map->clear();
    for (int i = 0; i < subjects.size(); ++i) {
        setCell(i, 0, subjects[i]);
        setCell(i, 1, kIdentity);
        if (map)
            (*map)[subjects[i]] = kIdentity;
    }
    fitTable();
}

void SubjectToCBADataAssignmentDlg::addSubject()
{
    // The old row count is the index of the new last row: with 3 rows, row 3 is added. Only the
    // table changes here; linking a file to the row puts it into the record.
    const int row = SubjectsAndSSMTblWdg->rowCount();
    SubjectsAndSSMTblWdg->setRowCount(row + 1);
    setCell(row, 0, QStringLiteral("NN"));
    setCell(row, 1, kIdentity);
    fitTable();
}

void SubjectToCBADataAssignmentDlg::removeSubject()
{
    const int row = SubjectsAndSSMTblWdg->currentRow();
    if (row < 0)
        return;
    if (m_Mesh) {
        // The ID is read from the row, so the entry has to be erased before removeRow deletes the
        // row's items.
        const QTableWidgetItem* id = SubjectsAndSSMTblWdg->item(row, 0);
        alignmentInfoOf(*m_Mesh).m_SubjectToSSMFile.erase(id ? id->text() : QString());
    }
    SubjectsAndSSMTblWdg->removeRow(row);
}

void SubjectToCBADataAssignmentDlg::linkSSMFileForSubject()
{
    const int row = SubjectsAndSSMTblWdg->currentRow();
    if (row < 0) {
        showInfoMessageBox(
            QStringLiteral("INFO - You must select a subject (row in table) before loading the associcated SSM file."),
            this);
        return;
    }
    const QString file = chooseOpenFileName(this, QStringLiteral("Select SSM File"), getCurrentDir(),
                                            QStringLiteral("Sphere-to-sphere vertex mapping files (*.ssm)"));
    if (file.isEmpty() || dialogLetGoOfView(this))
        return;  // a cancelled choice keeps the subject's link; a gone mesh is not read
    // The table shows the bare file name, while the record below keeps the full path as chosen.
    setCell(row, 1, getFileNameFromFullFileName(file));
    fitTable();
    if (m_Mesh) {
        const QTableWidgetItem* id = SubjectsAndSSMTblWdg->item(row, 0);
        alignmentInfoOf(*m_Mesh).m_SubjectToSSMFile[id ? id->text() : QString()] = file;
    }
}

void SubjectToCBADataAssignmentDlg::loadSubjectsToSSMFile()
{
    const QString file = chooseOpenFileName(this, QStringLiteral("Select S2S File"), getCurrentDir(),
                                            QStringLiteral("Subject ID to SSM assignment files (*.s2s)"));
    if (file.isEmpty() || !m_Mesh || dialogLetGoOfView(this))
        return;
    CortexAlignementInfo& info = alignmentInfoOf(*m_Mesh);
    info.loadSubjectsToSSMMappingFile(file);
    // Rows are matched by subject ID, not by position. A subject without an entry gets an empty
    // cell, and entries without a row add none.
    for (int row = 0; row < SubjectsAndSSMTblWdg->rowCount(); ++row) {
        const QTableWidgetItem* id = SubjectsAndSSMTblWdg->item(row, 0);
        const auto it = info.m_SubjectToSSMFile.find(id ? id->text() : QString());
        setCell(row, 1, it == info.m_SubjectToSSMFile.end() ? QString() : getFileNameFromFullFileName(it->second));
    }
    fitTable();
}

void SubjectToCBADataAssignmentDlg::saveS2SAndAccept()
{
    if (!m_Mesh || !m_Mesh->alignmentInfo)
        return;
    const QString file = chooseSaveFileName(this, QStringLiteral("Save S2S File"), getCurrentDir(),
                                            QStringLiteral("Subject ID to SSM mapping files (*.s2s)"));
    if (file.isEmpty() || dialogLetGoOfView(this))
        return;
    QString why;
    if (!alignmentInfoOf(*m_Mesh).saveSubjectsToSSMMappingFile(file, why)) {
        // Nothing was written: the dialog stays open for another name.
        showWarningMessageBox(QStringLiteral("ERROR - The S2S file \"%1\" could not be written: %2").arg(file, why),
                              this);
        return;
    }
    // Set only after a successful save and before accept, so a caller reading it after acceptance
    // gets the file just written.
    m_S2SFileName = file;
    accept();
}
