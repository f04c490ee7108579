/*
 * Edits the design matrix of a single run as curves over time. The matrix, its names, the
 * conditions and the HRF settings live in model; the slots change it through the editor functions
 * and then call syncSpin and updatePlot where the number of predictors may have changed. That
 * order matters, as updatePlot takes the current predictor from the spin box. initVars loads a
 * document's settings, and copyDesignMatrixToDoc carries the edited design back.
 */
#include "glm/dialogs/glm_single_study_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/dialogs/editor_plot.h"
#include "glm/single_study_options.h"
#include "ui_glm_single_study_dlg.h"

#include <QFileInfo>

namespace {

// A static inside a function is built on first use, so the hook can be set at start-up whatever
// the order in which globals are built.
DesignOptionsHook& optionsHook()
{
    static DesignOptionsHook hook;
    return hook;
}

const QColor kIndexColors[6] = {QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(0, 0, 255),
                                QColor(255, 255, 0), QColor(255, 0, 255), QColor(0, 255, 255)};

}  // namespace

void GLMSingleStudyDlg::setOptionsHook(DesignOptionsHook hook)
{
    optionsHook() = std::move(hook);
}

bool GLMSingleStudyDlg::hasOptionsHook()
{
    return bool(optionsHook());
}

GLMSingleStudyDlg::GLMSingleStudyDlg(QWidget* parent)
    : EditorPlotDlg(parent, 565.0f, 145.0f), ui(std::make_unique<Ui::GLMSingleStudyDlg>())
{
    ui->setupUi(this);
    setUpPlot(ui->TopRow, editorPlotControlsOf(*ui));
    // Read only here: a hook installed later does not enable the button of a dialog that already
    // exists.
    ui->OptionsBtn->setEnabled(bool(optionsHook()));
    connect(ui->GoBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->HRFBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::slotApplyHRF);
    connect(ui->AutoDefinePredsBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::slotAutoDefinePredictors);
    // Unlike clicked, valueChanged is also emitted when code sets the value, which is why syncSpin
    // blocks the signals.
    connect(ui->m_CurrentPredictor, &QSpinBox::valueChanged, this, &GLMSingleStudyDlg::updatePlot);
    connect(ui->m_PredictorName, &QLineEdit::editingFinished, this, &GLMSingleStudyDlg::slotPredictorNameChanged);
    connect(ui->AddPredBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::slotAddPredictor);
    connect(ui->DelPredBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::slotDeletePredictor);
    connect(ui->DeleteAllPredsBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::slotDeleteAllPredictors);
    connect(ui->ClearPredBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::slotClearPredictorTimeCourse);
    connect(ui->m_ShowAllPredictors, &QCheckBox::clicked, this, &GLMSingleStudyDlg::slotShowAllPredictors);
    connect(ui->OptionsBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::slotOptions);
    connect(ui->LoadDMBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::slotLoadDM);
    connect(ui->AddDMBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::slotAddDM);
    connect(ui->SaveDMBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::slotSaveDM);
    ui->GoBtn->setFocus();
}

GLMSingleStudyDlg::~GLMSingleStudyDlg() = default;

void GLMSingleStudyDlg::initVars(CerebrixZnDoc* doc, int mode)
{
    // Stored even when null; the slots test editorDoc before they use the document.
    editorDoc = doc;
    dataMode = mode;
    if (!doc)
        return;
    const bool vmr = isDocumentKind(doc->TypeExtension, DocumentKind::VMR);
    // In a VMR document the time course is the linked VTC file, otherwise the document's own file.
    const QString file = getFileNameFromFullFileName(vmr ? doc->LinkedVTCFile : doc->FileName);
    ui->m_SegmentSize->setValue(doc->SegmentSize);
    ui->m_SegmentOffset->setValue(doc->SegmentOffset);
    doc->glmFileName.clear();
    doc->designFileName = QStringLiteral("<untitled>");
    glmOptions.intensityThreshold = doc->glmIntensityThreshold;
    glmOptions.ar1MapBefore = doc->glmAR1MapBefore;
    glmOptions.ar1MapAfter = doc->glmAR1MapAfter;
    // This editor knows the transformation only as on or off, and just mode 1 counts as on; a
    // document in mode 2 gives false.
    glmOptions.zTransformation = doc->mdmZTransformation == 1;
    glmOptions.pscTransformation = doc->glmPSCTransformation;
    glmOptions.maskFile = doc->glmMaskFile;
    glmOptions.maskUsed = doc->glmMaskUsed;
    // Must come before initRun, which builds a new model and takes over the HRF settings from the
    // old one.
    takeDocumentHRF(model, *doc);
    initRun(doc->getNrOfVolumes(), doc->TR, *doc, file);
}

void GLMSingleStudyDlg::initRun(int nrOfTimePoints, float repetitionTime, const ProtocolState& protocol,
                                const QString& fileName)
{
    // The new model would lose the HRF settings, so the old one is kept until they are copied.
    const DesignEditorModel keep = model;
    model = newDesignEditorModel(nrOfTimePoints, repetitionTime, protocol);
    copyEditorHRF(model, keep);
    model.rescaleMode = 0;   // two-gamma selected
    displayProtocol = protocol;
    dataFileName = fileName;
    setWindowTitle(fileName.isEmpty() ? QStringLiteral(" Single Study General Linear Model")
                                      : QStringLiteral(" Single Study General Linear Model - [%1]").arg(fileName));
    ui->m_UseProtocol->setChecked(!model.conditions.empty());
    // The spin box has to follow the new model first, or updatePlot would bring the old selection
    // into it.
    syncSpin();
    clickedProtocol();
    updatePlot();
}

int GLMSingleStudyDlg::currentPredictor() const
{
    // The spin box counts from 1, the model from 0. The value is clamped first: 5 with 3
    // predictors gives index 2, and an empty model gives 0.
    return std::max(1, std::min(ui->m_CurrentPredictor->value(), model.nrOfPredictors)) - 1;
}

void GLMSingleStudyDlg::syncSpin()
{
    // Without the block, a narrower range could change the value and run updatePlot, which would
    // overwrite model.currentPredictor before it is shown below.
    const QSignalBlocker block(ui->m_CurrentPredictor);
    ui->m_CurrentPredictor->setRange(1, std::max(1, model.nrOfPredictors));
    ui->m_CurrentPredictor->setValue(model.currentPredictor + 1);
    ui->NrOfPredictorsLbl->setText(QStringLiteral("/ %1").arg(model.nrOfPredictors));
}

void GLMSingleStudyDlg::updatePlot()
{
    // The spin box decides here, so code that selects a predictor through the model must call
    // syncSpin first.
    model.currentPredictor = currentPredictor();
    if (!ui->m_ShowAllPredictors->isChecked()) {
        const QSignalBlocker block(ui->m_PredictorName);
        // value() gives an empty text when there is no such name.
        ui->m_PredictorName->setText(model.names.value(model.currentPredictor));
    }
    requestRedraw();
}

void GLMSingleStudyDlg::slotPredictorNameChanged()
{
    // While all predictors are shown the name field is empty and belongs to none of them, so its
    // text must not reach the model.
    if (ui->m_ShowAllPredictors->isChecked() || model.nrOfPredictors < 1)
        return;
    model.names[currentPredictor()] = ui->m_PredictorName->text();
}

void GLMSingleStudyDlg::slotAddPredictor()
{
    addEditorPredictor(model);
    syncSpin();
    updatePlot();
}

void GLMSingleStudyDlg::slotDeletePredictor()
{
    const int v = ui->m_CurrentPredictor->value();
    // The last remaining predictor cannot be deleted this way.
    if (model.nrOfPredictors <= 1 || v < 1 || v > model.nrOfPredictors)
        return;
    deleteEditorPredictor(model, v - 1);
    // The next predictor moves into the gap and becomes current. Deleting number 3 of 3 leaves 2,
    // so min(3, 2) - 1 selects index 1; deleting number 1 of 3 selects index 0.
    model.currentPredictor = std::min(v, model.nrOfPredictors) - 1;
    syncSpin();
    updatePlot();
}

void GLMSingleStudyDlg::slotDeleteAllPredictors()
{
    deleteAllEditorPredictors(model);
    syncSpin();
    updatePlot();
}

void GLMSingleStudyDlg::slotClearPredictorTimeCourse()
{
    clearEditorPredictor(model, currentPredictor());
    updatePlot();
}

void GLMSingleStudyDlg::slotShowAllPredictors()
{
    const bool all = ui->m_ShowAllPredictors->isChecked();
    // fillPlot gives the curves their own colours only while the protocol is not in use, so it is
    // switched off for the joint view. Leaving that view does not switch it on again.
    if (all) {
        ui->m_PredictorName->clear();
        ui->m_UseProtocol->setChecked(false);
    }
    ui->m_PredictorName->setEnabled(!all);
    ui->m_CurrentPredictor->setEnabled(!all);
    updatePlot();
}

void GLMSingleStudyDlg::slotAutoDefinePredictors()
{
    showBusyCursor();
    autoFillOneFactor(model, exclusionMode(defaultExcludeFirst, defaultExcludeLast), false, true);
    hideBusyCursor();
    syncSpin();
    updatePlot();
}

void GLMSingleStudyDlg::slotApplyHRF()
{
    QString why;
    // On failure the reason is shown; the plot is redrawn in both cases.
    if (!applyEditorHRF(model, currentPredictor(), why))
        showWarningMessageBox(why, this);
    updatePlot();
}

void GLMSingleStudyDlg::slotOptions()
{
    if (!optionsHook())
        return;
    // The dialog works on a copy of the values, and the model changes only in applyDesignOptions.
    DesignOptionsValues v = designOptionsFromEditor(model, glmOptions, dataMode, defaultExcludeFirst, defaultExcludeLast);
    v.document = editorDoc;
    const int r = optionsHook()(this, v);
    showBusyCursor();
    // Called for every result, 0 included; r tells it how the dialog ended.
    applyDesignOptions(model, glmOptions, r, v);
    hideBusyCursor();
    // The convolution reads the document's HRF: a taken-over dialog sets it,
    // else the editor follows what "Show HRF" may have committed.
    if (editorDoc && r != 0) {
        storeHRFSettings(*editorDoc, model.twoGamma, model.hemoDelay, model.hemoDelta, model.hemoTau);
    } else if (editorDoc) {
        takeDocumentHRF(model, *editorDoc);
    }
    syncSpin();
    updatePlot();
}

void GLMSingleStudyDlg::loadDesign(bool append)
{
    const QString file = feedbackSink().openFileName(this, QStringLiteral("Open File"), getCurrentDir(),
                                                     QStringLiteral("Single-run design matrix files (*.sdm *.rtc)"));
    if (file.isEmpty())
        return;
    selectPath(file);
    QString why;
    if (!loadEditorDesignFile(model, file, append, why)) {
        // After a failed load the spin box and the plot are left as they are.
        showWarningMessageBox(why, this);
        return;
    }
    syncSpin();
    updatePlot();
}

void GLMSingleStudyDlg::slotLoadDM()
{
    loadDesign(false);
}

void GLMSingleStudyDlg::slotAddDM()
{
    loadDesign(true);
}

void GLMSingleStudyDlg::slotSaveDM()
{
    if (model.nrOfPredictors < 1 || !editorDoc)
        return;
    // Proposes the data file's name without its extension in the current folder, so "run1.vtc"
    // leads to "run1". A name without a dot leads to the folder alone.
    const QString proposal = dataFileName.contains(QLatin1Char('.'))
                                 ? combinePathAndFileName(getCurrentDir(), removeExtension(dataFileName))
                                 : getCurrentDir();
    QString file = feedbackSink().saveFileName(this, QStringLiteral("Save File"), proposal,
                                               QStringLiteral("Single-run design matrix files (*.sdm)"));
    if (file.isEmpty())
        return;
    file = sdmSaveName(file);
    selectPath(file);
    // The document writes the file from its own state, so the edited design must be copied there
    // first.
    copyDesignMatrixToDoc();
    editorDoc->saveSingleRunDesignMatrix(file);
}

void GLMSingleStudyDlg::copyDesignMatrixToDoc()
{
    if (!editorDoc)
        return;
    // Besides the matrix, the HRF settings and the segment values go to the document. All of it
    // replaces what the document held.
    copyDesignToGLMState(model, *editorDoc);
    editorDoc->HRFValues = model.twoGamma;
    editorDoc->HemoDelta = model.hemoDelta;
    editorDoc->HemoTau = model.hemoTau;
    editorDoc->HemoDelay = model.hemoDelay;
    editorDoc->SegmentSize = ui->m_SegmentSize->value();
    editorDoc->SegmentOffset = ui->m_SegmentOffset->value();
}

EditorPlotRun GLMSingleStudyDlg::plotRun() const
{
    // Passes the address of the conditions, not a copy, so the result must not outlive the model.
    return {model.nrOfTimePoints, model.timeResolution, model.repetitionTime, &model.conditions};
}

void GLMSingleStudyDlg::redraw()
{
    updatePlot();
}

void GLMSingleStudyDlg::pickCondition(int c, bool right, Qt::KeyboardModifiers modifiers)
{
    const int p = currentPredictor();
    // The right button starts from 1 and the left from 0, so by default one fills the condition's
    // intervals and the other empties them.
    const float v = askConditionValue(this, right ? 1.0f : 0.0f, modifiers);
    setConditionIntervals(model, c, v, p, modifiers & Qt::ShiftModifier);
    // Filling also names the predictor after the condition, by which fillPlot can later find its
    // colour.
    if (right) {
        model.names[p] = model.conditions[size_t(c)].name;
        ui->m_PredictorName->setText(model.names[p]);
    }
}

void GLMSingleStudyDlg::editSegment(int first, int last, bool right, bool shift)
{
    editDesignSegment(model, currentPredictor(), first, last, right, shift);
}

void GLMSingleStudyDlg::fillPlot(EditorPlotInput& in) const
{
    const bool all = ui->m_ShowAllPredictors->isChecked(), useProtocol = in.useProtocol;
    in.msCurveCentred = !all;
    const int c = currentPredictor();
    // Either all predictors or just the current one: with 4 predictors the range is 0 to 3, or c
    // to c. The same range serves for the axis and for the curves.
    const int first = all ? 0 : c, last = all ? model.nrOfPredictors - 1 : c;
    // As hi starts at 0, the upper end found is never below zero: values from -2 to -1 give lo =
    // -2 and hi = 0.
    float lo = 30000.0f, hi = 0.0f;
    for (int p = first; p <= last && model.nrOfTimePoints > 0; ++p)
        for (int t = 0; t < model.nrOfTimePoints; ++t) {
            lo = std::min(lo, model.value(p, t));
            hi = std::max(hi, model.value(p, t));
        }
    in.axis = editorAxisRange(lo, hi, model.lockYRange, model.yRangeMin, model.yRangeMax);
    const QColor tc = timeCourseColor();
    const bool haveConditions = !model.conditions.empty();
    for (int p = first; p <= last && model.nrOfTimePoints > 0; ++p) {
        QColor color = tc;
        // With protocol and conditions in use, the curves keep the common time course colour.
        // Otherwise a curve takes the colour of the condition its name points to, or, without
        // conditions, one of the six fixed colours; from the seventh on it stays with the common
        // one.
        if (!(useProtocol && haveConditions)) {
            // The names are indexed by p, so there must be exactly one for each predictor.
            if (haveConditions && model.names.size() == model.nrOfPredictors) {
                const int k = conditionIndexFromPredictorName(model, model.names[p]);
                if (k >= 0)
                    color = QColor(model.conditions[size_t(k)].red, model.conditions[size_t(k)].green,
                                   model.conditions[size_t(k)].blue);
            } else if (!haveConditions && p < 6) {
                color = kIndexColors[p];
            }
        }
        // The values lie predictor after predictor: with 100 time points, predictor 2 starts at
        // element 200. The curve points into the model, so it must be drawn before the model's
        // values change.
        in.curves.push_back({&model.values[size_t(p) * size_t(model.nrOfTimePoints)], color});
    }
    // The event bars belong to a single predictor, so they are added only when one is shown and
    // the model works in milliseconds.
    if (!all && model.milliseconds())
        for (const EditorMsEvent& e : model.msEvents)
            if (e.predictor == c)
                in.bars.push_back(e);
}
