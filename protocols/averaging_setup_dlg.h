#pragma once

// What the two event-related averaging set-up windows share: the averaging
// options and their one-of-several check boxes, the condition list, the
// conditions' colours and durations from the runs' protocols, the expected
// response plot and the AVG writer. The windows differ in their run lists
// (a list of FMR/VTC files, a table of MTC files with SSM files).
//
//   EventRelatedAveragingDlg dlg(mainWindow);   // a derived window
//   dlg.m_Doc = doc;
//   dlg.initDlg();
//   (void)runDialogOver(dlg, doc);   // ends when doc goes with its window

#include "protocols/avg_setup.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class AveragingSurfaceView;
class CerebrixZnDoc;
class QCheckBox;
class QListWidget;
class QSpinBox;
class RenderArea;

class AveragingSetupDlg : public QDialog
{
    Q_OBJECT

public:
    explicit AveragingSetupDlg(QWidget* parent);

    QPointer<CerebrixZnDoc> m_Doc;                 // not owned; set by the opener
    RenderArea* m_RenderArea = nullptr;
    int m_ProtocolResolution = 0;                  // 0 until a run is accepted, then 1 or 2
    std::vector<int> m_ConditionRed, m_ConditionGreen, m_ConditionBlue, m_ConditionDuration;
    std::vector<float> m_ExpectedResponse;
    std::vector<float> m_ConditionBetas;
    float m_MaxTR = 0.0f;
    // Random source of the peak heights (my_random unless a test sets one).
    std::function<int(int)> m_Random;

    void addLoadedProtocolConditionsToConditionList();
    void createConditionBetas();
    void getColorAndDurationOfConditions();
    void drawExpectedResponsePlot();
    // The window's options as the AVG writer takes them.
    AvgSetupOptions setupOptions() const;
    // Selected condition names in list order.
    QStringList selectedConditions() const;

public slots:
    void generateAVGFile();
    void slotDataPointsInVolumes();
    void slotDataPointsInSeconds();
    void slotDataPointsInMsecs();
    void slotEnablePSC();
    void slotPSCBaselineEpochBased();
    void slotPSCBaselineConditionPerFileBased();
    void slotPSCBaselineFileBased();
    void slotStandardDeviation();
    void slotStandardErrors();
    void slotPreIntervalChanged(int);
    void slotPostIntervalChanged(int);
    void slotClickedPlot();
    void slotConditionListSelectionChanged();

protected:
    // Called by the derived constructor after its setupUi.
    void initCommon();
    bool eventFilter(QObject* obj, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // The runs in list order (full paths), their SSM files, and their kind.
    virtual QStringList runFiles() const = 0;
    virtual QStringList runSsmFiles() const { return {}; }
    virtual AvgDataKind runKind() const = 0;
    virtual bool includesSSM() const { return false; }
    virtual AveragingSurfaceView* surfaceView() const { return nullptr; }
    virtual QString noConditionMessage() const = 0;

    // "Add": after a chosen run was probed and its protocol loaded, the link
    // and unit checks (with their warnings); the first run sets the unit.
    bool acceptAddedRun(bool linked, bool loaded, int runCount, const QString& noLinkMessage);
    // Filling from a multi-study GLM: whether the study just loaded is taken.
    // The first study that can be used sets the unit.
    bool acceptStudy(bool& anyAccepted);

    QListWidget* m_conditionList = nullptr;
    QCheckBox* m_inVolumes = nullptr;
    QCheckBox* m_inSeconds = nullptr;
    QCheckBox* m_inMsecs = nullptr;
    QSpinBox* m_msecs = nullptr;
    QSpinBox* m_pre = nullptr;
    QSpinBox* m_post = nullptr;
    QCheckBox* m_psc = nullptr;
    QSpinBox* m_pscFrom = nullptr;
    QSpinBox* m_pscTo = nullptr;
    QCheckBox* m_epoch = nullptr;
    QCheckBox* m_conditionPerFile = nullptr;
    QCheckBox* m_fileBased = nullptr;
    QCheckBox* m_stdDev = nullptr;
    QCheckBox* m_stdErr = nullptr;
};
