#pragma once
// The modeless head fiducials dialog: the point last picked on the mesh
// (Ctrl+click), the nasion and the two preauricular points of the view it
// follows with a Set box each, Reset, and the FDP file. One serves the
// application (the main window keeps it); Close only hides it.
//
//   auto* dlg = new FiducialsDlg(main, "FiducialsDlg", false);
//   dlg->view = view;
//   dlg->updateDlgVars();

#include "foundation/form_dialog_base.h"
#include "ui_fiducials_dlg.h"

#include <QPointer>

class CXZNOpenGLView;
class C3dVector;

class FiducialsDlgBase : public FormDialog<Ui::FiducialsDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class FiducialsDlg : public FiducialsDlgBase
{
    Q_OBJECT

public:
    FiducialsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                 Qt::WindowFlags flags = Qt::WindowFlags());

    QPointer<CXZNOpenGLView> view;

    // The three points of the view into their fields and Set boxes.
    virtual void updateDlgVars();
    // A picked point into the selected-vertex fields.
    void showSelectedVertex(const C3dVector& p);

public slots:
    virtual void fitFiducials();
    virtual void setNasion();
    virtual void setLeftPreauricularPoint();
    virtual void setRightPreauricularPoint();
    virtual void resetFiducials();
    virtual void loadMeshFiducials();
    virtual void saveMeshFiducials();
};
