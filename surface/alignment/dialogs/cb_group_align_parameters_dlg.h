#pragma once
// Edits the view's group-alignment parameter table (4 levels x align force,
// smooth force, iterations, updates) and loads or saves it as a GAP file.
// Load and Save act on the view at once; OK copies the cells back.
//
//   CbGroupAlignParametersDlg dlg(alignmentDlg, "CbGroupAlignParametersDlg", true);
//   dlg.m_View = view;
//   dlg.updateTable();
//   if (runDialogOver(dlg, view).accepted() && !dialogLetGoOfView(&dlg)) dlg.copyFromTable();

#include "foundation/form_dialog_base.h"
#include "ui_cb_group_align_parameters_dlg_base.h"

class CXZNOpenGLView;

class CbGroupAlignParametersDlgBase : public FormDialog<Ui::CbGroupAlignParametersDlgBase>
{
    Q_OBJECT
public:
    using FormDialog::FormDialog;
};

class CbGroupAlignParametersDlg : public CbGroupAlignParametersDlgBase
{
    Q_OBJECT
public:
    explicit CbGroupAlignParametersDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                       Qt::WindowFlags flags = Qt::WindowFlags());

    CXZNOpenGLView* m_View = nullptr;

    virtual void updateTable();
    virtual void copyFromTable();

public slots:
    virtual void loadGroupAlignParameters();
    virtual void saveGroupAlignParameters();
};
