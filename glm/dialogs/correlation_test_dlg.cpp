/*
 * Edits one reference time course in a ReferenceEditorModel and passes each button or plot action
 * on to the model functions, followed by a redraw where the slot is the one that changed it.
 * initVars takes settings from the document and calls initRun, which builds a fresh model for the
 * run. The base class draws and handles the mouse, and calls back through plotRun, fillPlot,
 * pickCondition and editSegment. The document may go away while the dialog is open, so its pointer
 * is tested before each write.
 */
#include "glm/dialogs/correlation_test_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "document/functional_data_type.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/design_editor_options.h"
#include "glm/dialogs/editor_plot.h"
#include "glm/single_study_options.h"
#include "ui_correlation_test_dlg.h"

namespace {

// One hook shared by all dialogs of this class. As a local static it is created on first use, so
// it can be set at any time during start-up.
ReferenceOptionsHook& optionsHook()
{
    static ReferenceOptionsHook hook;
    return hook;
}

// The RTC file chosen in the open or the save chooser, with its extension; empty when cancelled.
QString chooseRTCFile(QWidget* parent, bool save)
{
    const QString title = QStringLiteral("Open File"), filter = QStringLiteral("Reference time course files (*.rtc)");
    QString file = save ? feedbackSink().saveFileName(parent, title, getCurrentDir(), filter)
                        : feedbackSink().openFileName(parent, title, getCurrentDir(), filter);
    if (file.isEmpty())
        return file;
    file = rtcSaveName(file);
    selectPath(file);
    return file;
}

}  // namespace

// Install the hook before creating a dialog: the constructor reads it once to enable the options
// button.
void CorrelationTestDlg::setOptionsHook(ReferenceOptionsHook hook)
{
    optionsHook() = std::move(hook);
}

bool CorrelationTestDlg::hasOptionsHook()
{
    return bool(optionsHook());
}

CorrelationTestDlg::CorrelationTestDlg(QWidget* parent)
    : EditorPlotDlg(parent, 520.0f, 140.0f), ui(std::make_unique<Ui::CorrelationTestDlg>())
{
    // Creates the widgets, so it has to precede each use of ui below.
    ui->setupUi(this);
    setObjectName(QStringLiteral("CorrelationTestDlg"));
    setUpPlot(ui->TopRow, editorPlotControlsOf(*ui));
    ui->OptionsBtn->setEnabled(bool(optionsHook()));
    connect(ui->GoBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->HRFBtn, &QPushButton::clicked, this, &CorrelationTestDlg::slotApplyHRF);
    connect(ui->RedrawBtn, &QPushButton::clicked, this, [this] { requestRedraw(); });
    connect(ui->ClearBtn, &QPushButton::clicked, this, &CorrelationTestDlg::slotClearTimeCourse);
    connect(ui->OptionsBtn, &QPushButton::clicked, this, &CorrelationTestDlg::callOptionsDlg);
    connect(ui->LoadRTCBtn, &QPushButton::clicked, this, &CorrelationTestDlg::slotLoadRTC);
    connect(ui->SaveRTCBtn, &QPushButton::clicked, this, &CorrelationTestDlg::slotSaveRTC);
    ui->GoBtn->setFocus();
}

// Defined here because the header only declares Ui::CorrelationTestDlg, and unique_ptr needs the
// complete type to delete it.
CorrelationTestDlg::~CorrelationTestDlg() = default;

void CorrelationTestDlg::initVars(CerebrixZnDoc* doc)
{
    editorDoc = doc;
    // Without a document only the pointer is cleared; the model and the fields stay as they were.
    if (!doc)
        return;
    doc->designFileName = QStringLiteral("<untitled>");
    editorIntensityThreshold = doc->glmIntensityThreshold;
    ui->m_SegmentSize->setValue(doc->SegmentSize);
    ui->m_SegmentOffset->setValue(doc->SegmentOffset);
    // Must run before initRun, which carries the model's HRF settings over into the new model.
    takeDocumentHRF(model, *doc);
    initRun(doc->getNrOfVolumes(), doc->TR, *doc);
}

// Can be called without a document: run length, repetition time and protocol all come in as
// arguments. The protocol display starts switched on only if there are conditions.
void CorrelationTestDlg::initRun(int nrOfTimePoints, float repetitionTime, const ProtocolState& protocol)
{
    // A full copy, since the next line replaces the whole model and the HRF settings would be lost
    // with it.
    const ReferenceEditorModel keep = model;
    model = newReferenceEditorModel(nrOfTimePoints, repetitionTime, protocol);
    copyEditorHRF(model, keep);
    displayProtocol = protocol;
    ui->m_UseProtocol->setChecked(!model.conditions.empty());
    ui->m_NrOfLags->setRange(1, 1000);
    ui->m_NrOfLags->setValue(1);
    clickedProtocol();
    requestRedraw();
}

bool CorrelationTestDlg::crossCorrelation() const
{
    return ui->m_CrossCorrelation->isChecked();
}

int CorrelationTestDlg::nrOfLags() const
{
    return ui->m_NrOfLags->value();
}

void CorrelationTestDlg::slotApplyHRF()
{
    QString why;
    // On failure the reason is shown, and the plot is redrawn in either case.
    if (!applyReferenceHRF(model, why))
        showWarningMessageBox(why, this);
    requestRedraw();
}

void CorrelationTestDlg::slotClearTimeCourse()
{
    clearReference(model);
    requestRedraw();
}

void CorrelationTestDlg::slotLoadRTC()
{
    const QString file = chooseRTCFile(this, false);
    if (file.isEmpty())
        return;
    // The document's rtcFileName is not changed by loading; only a successful save sets it.
    QString why;
    if (!loadReferenceRTC(model, file, why))
        showWarningMessageBox(why, this);
    requestRedraw();
}

void CorrelationTestDlg::slotSaveRTC()
{
    const QString file = chooseRTCFile(this, true);
    if (file.isEmpty())
        return;
    QString why;
    if (!saveReferenceRTC(model, file, why)) {
        showWarningMessageBox(why, this);
        // Leaves before the file name is stored, so the document does not point to a file that was
        // not written.
        return;
    }
    if (editorDoc)
        editorDoc->rtcFileName = file;
}

// Works on a copy of the settings: v is filled from the model, the editor and the document, and
// copied back only after OK. A cancelled dialog therefore changes nothing.
void CorrelationTestDlg::callOptionsDlg()
{
    if (!optionsHook())
        return;
    ReferenceOptionsValues v;
    hrfOptionsFromEditor(v, model);
    v.intensityThreshold = editorIntensityThreshold;
    v.meshData = dataMode == FunctionalDataType::MTC;
    if (editorDoc) {
        v.maskFile = editorDoc->glmMaskFile;
        v.maskUsed = editorDoc->glmMaskUsed;
    }
    if (!optionsHook()(this, v))
        return;
    hrfEditorFromOptions(model, v);
    editorIntensityThreshold = v.intensityThreshold;
    // Tested again because the document can be destroyed while the options dialog runs; the
    // QPointer is then null.
    if (editorDoc) {
        editorDoc->glmMaskFile = v.maskFile;
        editorDoc->glmMaskUsed = v.maskUsed;
        // Reads the HRF settings from the model, so it has to follow hrfEditorFromOptions.
        storeHRFSettings(*editorDoc, model.twoGamma, model.hemoDelay, model.hemoDelta, model.hemoTau);
    }
}

EditorPlotRun CorrelationTestDlg::plotRun() const
{
    // Hands out a pointer to the model's own conditions, so the result must not be used after the
    // dialog is gone.
    return {model.nrOfTimePoints, model.timeResolution, model.repetitionTime, &model.conditions};
}

void CorrelationTestDlg::fillPlot(EditorPlotInput& in) const
{
    in.axis = referenceAxisRange(model.values);
    // The curve refers to the model's values by pointer; resizing them while the input is in use
    // would leave it dangling. An empty run adds no curve.
    if (model.nrOfTimePoints > 0)
        in.curves.push_back({model.values.data(), timeCourseColor()});
    if (model.milliseconds())
        in.bars = model.msEvents;
}

void CorrelationTestDlg::pickCondition(int c, bool right, Qt::KeyboardModifiers modifiers)
{
    // The right button passes 1 and the left button 0 to askConditionValue; its result goes to the
    // intervals of condition c.
    setReferenceConditionIntervals(model, c, askConditionValue(this, right ? 1.0f : 0.0f, modifiers),
                                   modifiers & Qt::ShiftModifier);
}

void CorrelationTestDlg::editSegment(int first, int last, bool right, bool shift)
{
    editReferenceSegment(model, first, last, right, shift);
}
