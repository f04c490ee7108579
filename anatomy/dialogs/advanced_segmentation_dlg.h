#pragma once
// The "Advanced Segmentation Tools" window: three pages of steps that turn
// one anatomical volume into white and grey matter for thickness
// measurement. It follows the active VMR window; the steps themselves run
// in SegmentationSteps, the window gathers their values and file names.
//
//   auto* dlg = new AdvancedSegmentationDlg(mainWindow);
//   dlg->m_Doc = doc;
//   dlg->updateSegmentationTools();

#include "ui_advanced_segmentation_dlg.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class CerebrixZnDoc;
class SegmentationStepHost;
class QCloseEvent;

class AdvancedSegmentationDlg : public QDialog, public Ui::AdvancedSegmentationDlg
{
    Q_OBJECT

public:
    explicit AdvancedSegmentationDlg(QWidget* parent);
    ~AdvancedSegmentationDlg() override;

    void updateSegmentationTools();
    void suggestWMOutputFileName();
    void suggestWMInputFileName();
    void suggestWMGMOutputFileName();
    // Becomes null when the bound document goes.
    QPointer<CerebrixZnDoc> m_Doc;
    QString m_PreparedInputFileName;
    QString m_WMOutputFileName;
    QString m_WMInputFileName;
    QString m_WMGMOutputFileName;
    QString m_GradsMagFileName;
    QString m_GradsVMPFileName;
    QString m_ACPCMaskFileName;

    // Called by destroy() to clear the main window's reference.
    std::function<void()> onDestroy;

public slots:
    void slotQuit();
    void slotToHalfMillimeterIsoVoxel();
    void slotPeelBrain();
    void slotEnhanceTissueContrastUsingSigmaFilter();
    void slotFillVentricles();
    void slotRemoveCerebellum();
    void slotLoadGradientFiles();
    void slotCannyEdgeFilter();
    void slotSegmentAdaptively();
    void slotCorrectWMBorder();
    void slotDilateToCSF();
    void slotCorrectGMBorder();
    void browsePreparedInputFile();
    void browseWMInputFile();
    void browseTalFile();
    void slotCreateACPCMask();
    void slotTalMasking();
    void slotACPCMasking();

protected slots:
    void destroy();
    void pageChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString maskFileName() const;
    // Runs a step with the window disabled and the document marked busy.
    void runStep(const std::function<void(CerebrixZnDoc&, SegmentationStepHost&)>& step);
};
