#pragma once
// The table in which each subject of a multi-subject GLM gets group 1 or 2.
// The contrast overlay options and the region GLM open it the same way:
//
//   if (runSubjectGrouping(this, doc)) ...   // groups accepted and stored

#include "ui_subject_grouping_dlg.h"

#include <QDialog>
#include <QPointer>

class CerebrixZnDoc;

class SubjectGroupingDlg : public QDialog, public Ui::SubjectGroupingDlg
{
    Q_OBJECT

public:
    explicit SubjectGroupingDlg(QWidget* parent = nullptr);
    // Fills the table from doc (set before).
    void initDlg();
    // The group column, row after row.
    QStringList groupTexts() const;

    QPointer<CerebrixZnDoc> doc;   // none once the document went
    int nrOfSubjects = 0;
};

// Creates the dialog named "SubjectGroupingDlg" under parent, runs it and on
// OK reads the groups into the document. True when the grouping is accepted;
// Cancel changes nothing.
bool runSubjectGrouping(QWidget* parent, CerebrixZnDoc* doc);
