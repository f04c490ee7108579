#pragma once
// The data files the studies of the document's GLM refer to, as one base
// folder and the names below it; OK moves them all to the base shown.
//
//   ReferencedVTCFilesDlg dlg(this, "ReferencedVTCFilesDlg", true);
//   dlg.doc = doc; dlg.fillDlg(); (void)runDialogOver(dlg, this);

#include "foundation/form_dialog_base.h"
#include "ui_referenced_vtc_files_dlg_base.h"
#include <QPointer>

class CerebrixZnDoc;

class ReferencedVTCFilesDlgBase : public FormDialog<Ui::ReferencedVTCFilesDlgBase>
{
    Q_OBJECT

public:
    ReferencedVTCFilesDlgBase(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                              Qt::WindowFlags flags = Qt::WindowFlags());
};

class ReferencedVTCFilesDlg : public ReferencedVTCFilesDlgBase
{
    Q_OBJECT

public:
    ReferencedVTCFilesDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                          Qt::WindowFlags flags = Qt::WindowFlags());
    void fillDlg();

    QPointer<CerebrixZnDoc> doc;   // none once the document went

public slots:
    void clickedBrowseDirectoryBtn();
    void clickedOkBtn();
};
