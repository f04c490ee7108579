#pragma once
// Every slice of the project as a 32 x 32 thumbnail labelled with its place in
// the acquisition ("Scan: k"), with the scanning direction and interleaving
// boxes; each click relabels all thumbnails.
//
//   SliceScanOrderDlg dlg(this, "SliceScanOrderDlg", true);
//   dlg.doc = &doc;  dlg.m_DescendingSliceSampling->setChecked(true);
//   dlg.initDlg();   if (runDialogOver(dlg, this).accepted()) ...

#include "preprocessing/dialogs/preprocessing_option_forms.h"

class CerebrixZnDoc;

class SliceScanOrderDlg : public SliceScanOrderDlgBase
{
    Q_OBJECT

public:
    explicit SliceScanOrderDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                               Qt::WindowFlags flags = Qt::WindowFlags());

    const CerebrixZnDoc* doc = nullptr;   // its NrOfSlices and slice images

    void initDlg();
    void updateSliceOrder();

public slots:
    void slotAscending();
    void slotDescending();
    void slotInterleaved();
    void slotInterleaved2();
};
