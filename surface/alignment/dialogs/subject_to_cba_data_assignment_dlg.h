#pragma once
// Assigns each subject of a mesh's maps the SSM file that carries its vertices
// into the aligned group, in the mesh's alignment record, and saves the table
// as an S2S file. Changes go straight into the mesh's record.
//
//   SubjectToCBADataAssignmentDlg dlg(optionsDlg);
//   dlg.m_Mesh = mesh;
//   dlg.initTableFromSubjectIDs(subjects);
//   if (runDialogOver(dlg, optionsDlg).accepted()) s2sField->setText(dlg.m_S2SFileName);   // or a watch of the view

#include "ui_subject_to_cba_data_assignment_dlg.h"

#include <QDialog>

struct SurfaceMesh;

class SubjectToCBADataAssignmentDlg : public QDialog, public Ui::SubjectToCBADataAssignmentDlg
{
    Q_OBJECT
public:
    explicit SubjectToCBADataAssignmentDlg(QWidget* parent = nullptr);

    void initTableFromSubjectIDs(const QStringList& subjects);

    SurfaceMesh* m_Mesh = nullptr;
    QString m_S2SFileName;

public slots:
    void addSubject();
    void removeSubject();
    void linkSSMFileForSubject();
    void loadSubjectsToSSMFile();
    void saveS2SAndAccept();

private:
    void setCell(int row, int column, const QString& text);
    void fitTable();
};
