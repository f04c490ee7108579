#pragma once
// The region details window: a fixed-width text report with a button that
// saves it as a text file. It belongs to its parent.
//
//   auto* dlg = new ROIDetailsDlg(plot, "ROIDetailsDlg", false, flags);
//   dlg->ROIDetailsTxEd->setPlainText(report);
//   dlg->show();

#include "foundation/form_dialog_base.h"
#include "ui_roi_details_dlg_base.h"

class ROIDetailsDlgBase : public FormDialog<Ui::ROIDetailsDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class ROIDetailsDlg : public ROIDetailsDlgBase
{
    Q_OBJECT

public:
    ROIDetailsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                  Qt::WindowFlags flags = Qt::WindowFlags());

    // Writes the text to fileName (".txt" appended when missing); false after the message.
    bool saveText(const QString& fileName);

public slots:
    void clickedSaveROIDetailsBtn();
};
