#pragma once
// The " Mesh Time Courses" dialog: link an MTC file (by reference or into
// memory) or an SSM file, create an MTC from the document's VTC along the
// normals and save it, or detach the time course. The opener applies the
// choices after OK. Also the time-course selection options dialog.

#include "foundation/form_dialog_base.h"
#include "ui_mesh_time_courses_dlg_base.h"
#include "ui_time_course_selection_options_dlg.h"

class MeshTimeCourseService;

class MeshTimeCoursesDlgBase : public FormDialog<Ui::MeshTimeCoursesDlgBase>
{
    Q_OBJECT
public:
    using FormDialog::FormDialog;
};

class MeshTimeCoursesDlg : public MeshTimeCoursesDlgBase
{
    Q_OBJECT
public:
    MeshTimeCoursesDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                       Qt::WindowFlags flags = Qt::WindowFlags());

    MeshTimeCourseService* view = nullptr;
    bool mtcFileChosen = false;
    bool ssmFileChosen = false;
    bool detachRequested = false;

    void setCreateMTCFileName();

public slots:
    void slotCreateMTC();
    void slotDetachMTC();
    void slotBrowseMTCFileName();
    void slotBrowseSSMFileName();
};

// The view's mesh time courses command for the current mesh; the dialog
// closes (as cancelled) when the view closes or lets go of all its meshes.
void runMeshTimeCoursesDlg(MeshTimeCourseService& service, QWidget* parent);

class TimeCourseSelectionOptionsDlg : public QDialog, public Ui::TimeCourseSelectionOptionsDlg
{
    Q_OBJECT
public:
    explicit TimeCourseSelectionOptionsDlg(QWidget* parent = nullptr);
public slots:
    void languageChange() { retranslateUi(this); }
};

// The view's selection options command: maximal spread area and VTC access.
void runTimeCourseSelectionOptionsDlg(MeshTimeCourseService& service, QWidget* parent);
