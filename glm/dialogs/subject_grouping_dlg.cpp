/*
 * Runs a two-column table in which the user gives each GLM subject a group. runSubjectGrouping
 * sets doc before it calls initDlg, which sizes the table from the document and fills in the
 * starting groups. Once the dialog is accepted, groupTexts passes the second column to
 * readSubjectGroups, whose answer becomes the result.
 */
#include "glm/dialogs/subject_grouping_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "glm/contrast_edits.h"
#include "foundation/dialog_watch.h"

#include <QHeaderView>
#include <QTableWidgetItem>

SubjectGroupingDlg::SubjectGroupingDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    SubjectGroupAssignmentTblWdg->setColumnCount(2);
    SubjectGroupAssignmentTblWdg->setHorizontalHeaderLabels({QStringLiteral("Subjects"), QStringLiteral("Groups")});
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void SubjectGroupingDlg::initDlg()
{
    if (!doc)
        return;
    nrOfSubjects = doc->getNrOfGLMSubjects();
    const int rows = std::max(nrOfSubjects, 0);
    SubjectGroupAssignmentTblWdg->setRowCount(rows);
    const QStringList groups = initialGroupTexts(*doc, rows);
    for (int i = 0; i < rows; ++i) {
        // Subjects beyond the stored IDs get a blank name but keep their row, so row i stays
        // subject i.
        const QString name = i < doc->subjectIDs.size() ? doc->subjectIDs[i] : QString();
        SubjectGroupAssignmentTblWdg->setItem(i, 0, new QTableWidgetItem(name));
        SubjectGroupAssignmentTblWdg->setItem(i, 1, new QTableWidgetItem(groups[i]));
    }
    SubjectGroupAssignmentTblWdg->resizeRowsToContents();
}

QStringList SubjectGroupingDlg::groupTexts() const
{
    QStringList texts;
    for (int i = 0; i < SubjectGroupAssignmentTblWdg->rowCount(); ++i) {
        const QTableWidgetItem* item = SubjectGroupAssignmentTblWdg->item(i, 1);
        // A cell without an item counts as empty text, which keeps the list as long as the table.
        texts.append(item ? item->text() : QString());
    }
    return texts;
}

bool runSubjectGrouping(QWidget* parent, CerebrixZnDoc* doc)
{
    if (!doc)
        return false;
    SubjectGroupingDlg dlg(parent);
    dlg.setObjectName(QStringLiteral("SubjectGroupingDlg"));
    dlg.doc = doc;
    dlg.initDlg();
    if (!runDialogOver(dlg, doc).accepted())
        return false;
    return readSubjectGroups(*doc, dlg.nrOfSubjects, dlg.groupTexts());
}
