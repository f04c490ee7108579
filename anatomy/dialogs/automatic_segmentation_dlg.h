#pragma once
// The automatic cortex segmentation's two modal dialogs: the steps, the
// masking space and mask file, the hemispheres and surfaces to reconstruct,
// and the options of the white/grey cut. They only collect values; the
// volume tools run the segmentation after "GO".
//
//   AutomaticSegmentationDlg dlg(tools);
//   dlg.m_Doc = doc;
//   dlg.init();
//   if (runDialogOver(dlg, doc).accepted()) use(dlg.BrainMaskFileEd->text(), dlg.m_RelativeCutPoint);

#include "ui_auto_segmentation_options_dlg.h"
#include "ui_automatic_segmentation_dlg.h"

#include <QDialog>
#include <QPointer>

class CerebrixZnDoc;

class AutoSegmentationOptionsDlg : public QDialog, public Ui::AutoSegmentationOptionsDlg
{
    Q_OBJECT

public:
    explicit AutoSegmentationOptionsDlg(QWidget* parent);

public slots:
    void slotSelectWhiteMatterWidthEstimationMethod();
    void slotSelectWhiteMatterGreyMatterPeakToPeakMethod();
};

class AutomaticSegmentationDlg : public QDialog, public Ui::AutomaticSegmentationDlg
{
    Q_OBJECT

public:
    explicit AutomaticSegmentationDlg(QWidget* parent);

    void init();

    QPointer<CerebrixZnDoc> m_Doc;
    bool m_UseWidthEstimation = false;
    bool m_UsePeakToPeakDistance = true;
    bool m_VerifyCutValue = true;
    float m_RelativeCutPoint = 0.5f;

    // The program folder's Talairach-space brain mask.
    static QString defaultBrainMask();

public slots:
    void useTalSpace();
    void useACPCSpace();
    void selectBrainMaskFile();
    void selectTalFileForUnTal();
    void calculateACPCMask();
    void slotAutoSegmentationOptionsDlg();
};
