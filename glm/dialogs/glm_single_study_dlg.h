#pragma once
// The single-study design editor: predictors drawn over the protocol, edited
// with the mouse and the buttons, built from the protocol, convolved, loaded
// and saved as design files. The opener hands the design over after OK.
//
//   GLMSingleStudyDlg dlg(parent);
//   dlg.initVars(doc, 1);
//   const DialogWatch docWatch(doc);
//   if (runDialogOver(dlg, docWatch).accepted()) dlg.copyDesignMatrixToDoc();

#include "glm/design_editor_options.h"
#include "glm/dialogs/editor_plot_dlg.h"

#include <QPointer>

#include <memory>

class CerebrixZnDoc;
namespace Ui {
class GLMSingleStudyDlg;
}

class GLMSingleStudyDlg : public EditorPlotDlg
{
    Q_OBJECT

public:
    explicit GLMSingleStudyDlg(QWidget* parent = nullptr);
    ~GLMSingleStudyDlg() override;

    // Document case (dataMode 1 FMR, 2 VMR with a VTC).
    void initVars(CerebrixZnDoc* doc, int dataMode);
    // Any run: its length, TR, protocol and data file name (mesh runs too).
    void initRun(int nrOfTimePoints, float repetitionTime, const ProtocolState& protocol, const QString& dataFileName);
    // The design, with a constant, into the document's design.
    void copyDesignMatrixToDoc();

    // The options dialog; without one the Options button is disabled.
    static void setOptionsHook(DesignOptionsHook hook);
    static bool hasOptionsHook();

    DesignEditorModel model;
    EditorGLMOptions glmOptions;
    int dataMode = 0;
    QPointer<CerebrixZnDoc> editorDoc;   // none once the document went
    QString dataFileName;
    bool defaultExcludeFirst = true;    // stored preferences
    bool defaultExcludeLast = false;

public slots:
    void updatePlot();
    void slotPredictorNameChanged();
    void slotAddPredictor();
    void slotDeletePredictor();
    void slotDeleteAllPredictors();
    void slotClearPredictorTimeCourse();
    void slotShowAllPredictors();
    void slotAutoDefinePredictors();
    void slotApplyHRF();
    void slotOptions();
    void slotLoadDM();
    void slotAddDM();
    void slotSaveDM();

protected:
    EditorPlotRun plotRun() const override;
    void fillPlot(EditorPlotInput& in) const override;
    void redraw() override;
    // Fills the current predictor from condition c, asking for the value while
    // Control is held; a right pick also names the predictor after it.
    void pickCondition(int c, bool right, Qt::KeyboardModifiers modifiers) override;
    void editSegment(int first, int last, bool right, bool shift) override;

private:
    int currentPredictor() const;
    void syncSpin();
    void loadDesign(bool append);

    std::unique_ptr<Ui::GLMSingleStudyDlg> ui;
};
