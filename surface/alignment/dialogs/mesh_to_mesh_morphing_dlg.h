#pragma once
// Asks for the two folded meshes of a mesh-to-mesh morph and, for each, an
// optional SSM file; only the browse buttons fill the names.
//
//   MeshToMeshMorphingDlg dlg(cxznMainWnd(), "MeshToMeshMorphingDlg", true);
//   const DialogWatch watch(view, &dlg);   // the dialog ends when the view goes
//   if (runDialogOver(dlg, watch).accepted()) morph(dlg.m_Mesh1File, dlg.m_Mesh2File, dlg.m_SSM1File, dlg.m_SSM2File);

#include "foundation/form_dialog_base.h"
#include "ui_mesh_to_mesh_morphing_dlg_base.h"

class MeshToMeshMorphingDlgBase : public FormDialog<Ui::MeshToMeshMorphingDlgBase>
{
    Q_OBJECT
public:
    using FormDialog::FormDialog;
};

class MeshToMeshMorphingDlg : public MeshToMeshMorphingDlgBase
{
    Q_OBJECT
public:
    explicit MeshToMeshMorphingDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                   Qt::WindowFlags flags = Qt::WindowFlags());

    QString m_SSM1File;
    QString m_Mesh1File;
    QString m_Mesh2File;
    QString m_SSM2File;

public slots:
    void clickedBrowseMesh1();
    void clickedBrowseMesh2();
    void clickedBrowseSSM1();
    void clickedBrowseSSM2();

private:
    void browse(const QString& caption, const QString& filter, const QString& extension, QString& field,
                QLineEdit* edit);
};
