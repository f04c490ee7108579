#pragma once
// The region dialog of functional projects: loads and saves the ".roi" file
// of the document's rectangle regions through its slice view. Ends with 1
// (Close) or 2 (Convert to VOIs, which the opener runs once it has closed).
//
//   RegionOfInterestFMRDlg dlg(mainWindow, "RegionOfInterestFMRDlg", true);
//   dlg.doc = fmrDocument;
//   dlg.ROIFileNameEd->setText(fmrDocument->roiFileName);
//   const DialogRun run = runDialogOver(dlg, doc);
//   if (!run.holderGone && run.result == 2) ...

#include "foundation/form_dialog_base.h"
#include "ui_region_of_interest_fmr_dlg_base.h"

#include <QPointer>

class CerebrixZnDoc;

class RegionOfInterestFMRDlgBase : public FormDialog<Ui::RegionOfInterestFMRDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class RegionOfInterestFMRDlg : public RegionOfInterestFMRDlgBase
{
    Q_OBJECT

public:
    RegionOfInterestFMRDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                           Qt::WindowFlags flags = Qt::WindowFlags());

    QPointer<CerebrixZnDoc> doc;   // not owned

public slots:
    void clickedLoadROIBtn();
    void clickedSaveROIBtn();
    void clickedConvertROIsToVOIsBtn();
};
