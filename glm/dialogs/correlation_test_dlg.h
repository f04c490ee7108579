#pragma once
// The reference time course editor of a correlation: one value per time
// point (-1: none) drawn over the protocol, convolved, loaded and saved as
// an RTC file.
//
//   CorrelationTestDlg dlg(parent);
//   dlg.initVars(doc);
//   const DialogWatch docWatch(doc);
//   if (runDialogOver(dlg, docWatch).accepted()) use(dlg.model.values);

#include "glm/dialogs/editor_plot_dlg.h"

#include <QPointer>

#include <functional>
#include <memory>

class CerebrixZnDoc;
namespace Ui {
class CorrelationTestDlg;
}

// What the reference editor's options dialog shows and returns.
struct ReferenceOptionsValues {
    EditorHRF hrf = EditorHRF::TwoGamma;
    std::array<float, 6> twoGammaFields{5.0f, 15.0f, 0.0f, 6.0f, 1.0f, 1.0f};   // as in the design options
    int hemoDelay = 1;
    float hemoDelta = 2.5f, hemoTau = 1.25f;
    float repetitionTime = 0.0f;   // shown only
    int intensityThreshold = 100;
    QString maskFile;
    bool maskUsed = false;
    bool meshData = false;         // the mask group is disabled
};
// Runs the options dialog; true after OK.
using ReferenceOptionsHook = std::function<bool(QWidget* parent, ReferenceOptionsValues& values)>;

class CorrelationTestDlg : public EditorPlotDlg
{
    Q_OBJECT

public:
    explicit CorrelationTestDlg(QWidget* parent = nullptr);
    ~CorrelationTestDlg() override;

    void initVars(CerebrixZnDoc* doc);
    void initRun(int nrOfTimePoints, float repetitionTime, const ProtocolState& protocol);
    static void setOptionsHook(ReferenceOptionsHook hook);
    static bool hasOptionsHook();

    ReferenceEditorModel model;
    int dataMode = 0;
    QPointer<CerebrixZnDoc> editorDoc;   // none once the document went
    int editorIntensityThreshold = 100;

    bool crossCorrelation() const;
    int nrOfLags() const;

public slots:
    void slotApplyHRF();
    void slotClearTimeCourse();
    void slotLoadRTC();
    void slotSaveRTC();
    void callOptionsDlg();

protected:
    EditorPlotRun plotRun() const override;
    void fillPlot(EditorPlotInput& in) const override;
    void pickCondition(int c, bool right, Qt::KeyboardModifiers modifiers) override;
    void editSegment(int first, int last, bool right, bool shift) override;

private:
    std::unique_ptr<Ui::CorrelationTestDlg> ui;
};
