#pragma once
// Asks for the three files of a patch copy: the giving mesh's POI file, the
// receiving (source) mesh and the SSM file from its vertices to the giver's.
//
//   CopyPOILabelsDlg dlg(cxznMainWnd(), "CopyPOILabelsDlg", true);
//   dlg.m_RadiologicalConvention = radiological;
//   const DialogWatch watch(view, &dlg);   // the dialog ends when the view goes
//   if (runDialogOver(dlg, watch).accepted()) copy(dlg.m_TargetMeshPOIFileName, dlg.m_SSMFileName);

#include "foundation/form_dialog_base.h"
#include "ui_copy_poi_labels_dlg_base.h"

class CopyPOILabelsDlgBase : public FormDialog<Ui::CopyPOILabelsDlgBase>
{
    Q_OBJECT
public:
    using FormDialog::FormDialog;
};

class CopyPOILabelsDlg : public CopyPOILabelsDlgBase
{
    Q_OBJECT
public:
    explicit CopyPOILabelsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                              Qt::WindowFlags flags = Qt::WindowFlags());

    QString m_TargetMeshPOIFileName;
    QString m_SourceMeshFileName;
    QString m_SSMFileName;
    bool m_RadiologicalConvention = false;

    // Shows a name in the source-mesh field (full path kept).
    void setSourceMeshFile(const QString& fileName);

public slots:
    void clickedBrowseTargetMeshPOIFile();
    void clickedBrowseSourceMesh();
    void clickedBrowseSourceMeshMappingFile();
};
