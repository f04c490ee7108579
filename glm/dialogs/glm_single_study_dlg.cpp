#include "glm/dialogs/glm_single_study_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/dialogs/editor_plot.h"
#include "glm/single_study_options.h"
#include "plots/render_area.h"
#include "ui_glm_single_study_dlg.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMouseEvent>
#include <QPainter>

namespace {

DesignOptionsHook& optionsHook()
{
    static DesignOptionsHook hook;
    return hook;
}

const QColor kIndexColors[6] = {QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(0, 0, 255),
                                QColor(255, 255, 0), QColor(255, 0, 255), QColor(0, 255, 255)};

QColor rgb(const std::array<int, 3>& c)
{
    return QColor(c[0], c[1], c[2]);
}

// Icon of a condition in the list: an 8 x 13 block of its colour on black.
QIcon conditionIcon(const ProtocolCondition& c)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::black);
    QPainter p(&pm);
    p.fillRect(5, 2, 8, 13, QColor(c.red, c.green, c.blue));
    return QIcon(pm);
}

}  // namespace

void fillConditionList(QListWidget* list, const std::vector<ProtocolCondition>& conditions)
{
    list->clear();
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, Qt::white);
    list->setPalette(pal);
    for (const ProtocolCondition& c : conditions)
        list->addItem(new QListWidgetItem(conditionIcon(c), c.name));
}

float askConditionValue(QWidget* parent, float value, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::ControlModifier))
        return value;
    bool ok = false;
    const QString text = QInputDialog::getText(parent, kCerebrixTitle, QStringLiteral("Enter a value for condition intervals"),
                                               QLineEdit::Normal, QString(), &ok);
    return ok && !text.isEmpty() ? text.toFloat() : value;
}

void GLMSingleStudyDlg::setOptionsHook(DesignOptionsHook hook)
{
    optionsHook() = std::move(hook);
}

bool GLMSingleStudyDlg::hasOptionsHook()
{
    return bool(optionsHook());
}

GLMSingleStudyDlg::GLMSingleStudyDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::GLMSingleStudyDlg>())
{
    ui->setupUi(this);
    renderArea = new RenderArea(this);
    renderArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    ui->TopRow->insertWidget(0, renderArea, 4);
    ui->m_ConditionList->hide();
    setMouseTracking(true);
    renderArea->setMouseTracking(true);
    ui->OptionsBtn->setEnabled(bool(optionsHook()));
    connect(ui->GoBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->HRFBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::slotApplyHRF);
    connect(ui->AutoDefinePredsBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::slotAutoDefinePredictors);
    connect(ui->m_CurrentPredictor, &QSpinBox::valueChanged, this, &GLMSingleStudyDlg::updatePlot);
    connect(ui->m_PredictorName, &QLineEdit::editingFinished, this, &GLMSingleStudyDlg::slotPredictorNameChanged);
    connect(ui->AddPredBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::slotAddPredictor);
    connect(ui->DelPredBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::slotDeletePredictor);
    connect(ui->DeleteAllPredsBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::slotDeleteAllPredictors);
    connect(ui->ClearPredBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::slotClearPredictorTimeCourse);
    connect(ui->m_ShowAllPredictors, &QCheckBox::clicked, this, &GLMSingleStudyDlg::slotShowAllPredictors);
    connect(ui->m_UseProtocol, &QCheckBox::clicked, this, &GLMSingleStudyDlg::updatePlot);
    connect(ui->m_SegmentSize, &QSpinBox::valueChanged, this, &GLMSingleStudyDlg::updatePlot);
    connect(ui->m_SegmentOffset, &QSpinBox::valueChanged, this, &GLMSingleStudyDlg::updatePlot);
    connect(ui->OptionsBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::slotOptions);
    connect(ui->ProtocolBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::clickedProtocol);
    connect(ui->LoadDMBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::slotLoadDM);
    connect(ui->AddDMBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::slotAddDM);
    connect(ui->SaveDMBtn, &QPushButton::clicked, this, &GLMSingleStudyDlg::slotSaveDM);
    ui->GoBtn->setFocus();
}

GLMSingleStudyDlg::~GLMSingleStudyDlg() = default;

void GLMSingleStudyDlg::initVars(CerebrixZnDoc* doc, int mode)
{
    editorDoc = doc;
    dataMode = mode;
    if (!doc)
        return;
    const bool vmr = isDocumentKind(doc->TypeExtension, DocumentKind::VMR);
    const QString file = getFileNameFromFullFileName(vmr ? doc->LinkedVTCFile : doc->FileName);
    ui->m_SegmentSize->setValue(doc->SegmentSize);
    ui->m_SegmentOffset->setValue(doc->SegmentOffset);
    doc->glmFileName.clear();
    doc->designFileName = QStringLiteral("<untitled>");
    glmOptions.intensityThreshold = doc->glmIntensityThreshold;
    glmOptions.ar1MapBefore = doc->glmAR1MapBefore;
    glmOptions.ar1MapAfter = doc->glmAR1MapAfter;
    glmOptions.zTransformation = doc->mdmZTransformation == 1;
    glmOptions.pscTransformation = doc->glmPSCTransformation;
    glmOptions.maskFile = doc->glmMaskFile;
    glmOptions.maskUsed = doc->glmMaskUsed;
    model.twoGamma = doc->HRFValues;
    model.hemoDelta = doc->HemoDelta;
    model.hemoTau = doc->HemoTau;
    model.hemoDelay = doc->HemoDelay;
    initRun(doc->getNrOfVolumes(), doc->TR, *doc, file);
}

void GLMSingleStudyDlg::initRun(int nrOfTimePoints, float repetitionTime, const ProtocolState& protocol,
                                const QString& fileName)
{
    const DesignEditorModel keep = model;
    model = newDesignEditorModel(nrOfTimePoints, repetitionTime, protocol);
    model.twoGamma = keep.twoGamma;
    model.hemoDelta = keep.hemoDelta;
    model.hemoTau = keep.hemoTau;
    model.hemoDelay = keep.hemoDelay;
    model.rescaleMode = 0;   // two-gamma selected
    displayProtocol = protocol;
    dataFileName = fileName;
    setWindowTitle(fileName.isEmpty() ? QStringLiteral(" Single Study General Linear Model")
                                      : QStringLiteral(" Single Study General Linear Model - [%1]").arg(fileName));
    ui->m_UseProtocol->setChecked(!model.conditions.empty());
    syncSpin();
    clickedProtocol();
    updatePlot();
}

int GLMSingleStudyDlg::currentPredictor() const
{
    return std::max(1, std::min(ui->m_CurrentPredictor->value(), model.nrOfPredictors)) - 1;
}

void GLMSingleStudyDlg::syncSpin()
{
    const QSignalBlocker block(ui->m_CurrentPredictor);
    ui->m_CurrentPredictor->setRange(1, std::max(1, model.nrOfPredictors));
    ui->m_CurrentPredictor->setValue(model.currentPredictor + 1);
    ui->NrOfPredictorsLbl->setText(QStringLiteral("/ %1").arg(model.nrOfPredictors));
}

void GLMSingleStudyDlg::updatePlot()
{
    model.currentPredictor = currentPredictor();
    if (!ui->m_ShowAllPredictors->isChecked()) {
        const QSignalBlocker block(ui->m_PredictorName);
        ui->m_PredictorName->setText(model.names.value(model.currentPredictor));
    }
    redrawPending = true;
    update();
}

void GLMSingleStudyDlg::slotPredictorNameChanged()
{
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
    if (model.nrOfPredictors <= 1 || v < 1 || v > model.nrOfPredictors)
        return;
    deleteEditorPredictor(model, v - 1);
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
    if (!applyEditorHRF(model, currentPredictor(), why))
        showWarningMessageBox(why, this);
    updatePlot();
}

void GLMSingleStudyDlg::slotOptions()
{
    if (!optionsHook())
        return;
    DesignOptionsValues v = designOptionsFromEditor(model, glmOptions, dataMode, defaultExcludeFirst, defaultExcludeLast);
    v.document = editorDoc;
    const int r = optionsHook()(this, v);
    showBusyCursor();
    applyDesignOptions(model, glmOptions, r, v);
    hideBusyCursor();
    // The convolution reads the document's HRF: a taken-over dialog sets it,
    // else the editor follows what "Show HRF" may have committed.
    if (editorDoc && r != 0) {
        storeHRFSettings(*editorDoc, model.twoGamma, model.hemoDelay, model.hemoDelta, model.hemoTau);
    } else if (editorDoc) {
        model.twoGamma = editorDoc->HRFValues;
        model.hemoDelay = editorDoc->HemoDelay;
        model.hemoDelta = editorDoc->HemoDelta;
        model.hemoTau = editorDoc->HemoTau;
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
    const QString proposal = dataFileName.contains(QLatin1Char('.'))
                                 ? combinePathAndFileName(getCurrentDir(), removeExtension(dataFileName))
                                 : getCurrentDir();
    QString file = feedbackSink().saveFileName(this, QStringLiteral("Save File"), proposal,
                                               QStringLiteral("Single-run design matrix files (*.sdm)"));
    if (file.isEmpty())
        return;
    file = sdmSaveName(file);
    selectPath(file);
    copyDesignMatrixToDoc();
    editorDoc->saveSingleRunDesignMatrix(file);
}

void GLMSingleStudyDlg::copyDesignMatrixToDoc()
{
    if (!editorDoc)
        return;
    copyDesignToGLMState(model, *editorDoc);
    editorDoc->HRFValues = model.twoGamma;
    editorDoc->HemoDelta = model.hemoDelta;
    editorDoc->HemoTau = model.hemoTau;
    editorDoc->HemoDelay = model.hemoDelay;
    editorDoc->SegmentSize = ui->m_SegmentSize->value();
    editorDoc->SegmentOffset = ui->m_SegmentOffset->value();
}

void GLMSingleStudyDlg::clickedProtocol()
{
    QListWidget* list = ui->m_ConditionList;
    if (list->isHidden()) {
        if (model.conditions.empty())
            return;
        fillConditionList(list, model.conditions);
        list->show();
        ui->ProtocolBtn->setText(QStringLiteral("Hide conds"));
        if (!listConnected) {
            connect(list, &QListWidget::itemPressed, this, &GLMSingleStudyDlg::slotConditionFromList);
            listConnected = true;
        }
    } else {
        list->hide();
        ui->ProtocolBtn->setText(QStringLiteral("Show conds"));
        updatePlot();
    }
}

void GLMSingleStudyDlg::fillCondition(int c, float value, int p, Qt::KeyboardModifiers modifiers)
{
    const float v = askConditionValue(this, value, modifiers);
    setConditionIntervals(model, c, v, p, modifiers & Qt::ShiftModifier);
}

void GLMSingleStudyDlg::slotConditionFromList(QListWidgetItem* item)
{
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    const int r = ui->m_ConditionList->row(item), c = currentPredictor();
    if (r < 0 || !(buttons & (Qt::LeftButton | Qt::RightButton)))
        return;
    const bool right = buttons & Qt::RightButton;
    fillCondition(r, right ? 1.0f : 0.0f, c, QGuiApplication::keyboardModifiers());
    if (right) {
        model.names[c] = model.conditions[size_t(r)].name;
        ui->m_PredictorName->setText(model.names[c]);
    }
    updatePlot();
}

EditorPlotLayout GLMSingleStudyDlg::plotLayout() const
{
    return editorPlotLayout(renderArea->width(), renderArea->height(), model.nrOfTimePoints, 565.0f, 145.0f);
}

void GLMSingleStudyDlg::drawPlot()
{
    if (renderArea->pixmap.size() != renderArea->size())
        renderArea->pixmap = QImage(renderArea->size(), QImage::Format_RGB32);
    if (renderArea->pixmap.isNull())
        return;
    EditorPlotInput in;
    const bool all = ui->m_ShowAllPredictors->isChecked(), useProtocol = ui->m_UseProtocol->isChecked();
    in.nrOfTimePoints = model.nrOfTimePoints;
    in.timeResolution = model.timeResolution;
    in.repetitionTime = model.repetitionTime;
    in.conditions = &model.conditions;
    in.useProtocol = useProtocol;
    in.segSize = ui->m_SegmentSize->value();
    in.segOffset = ui->m_SegmentOffset->value();
    in.timeCourseThick = displayProtocol.timeCourseThick;
    in.referenceFuncThick = displayProtocol.referenceFuncThick;
    in.referenceFuncColor = rgb(displayProtocol.referenceFuncColor);
    in.backgroundColor = rgb(displayProtocol.backgroundColor);
    in.textColor = rgb(displayProtocol.textColor);
    in.msCurveCentred = !all;
    const int c = currentPredictor();
    const int first = all ? 0 : c, last = all ? model.nrOfPredictors - 1 : c;
    float lo = 30000.0f, hi = 0.0f;
    for (int p = first; p <= last && model.nrOfTimePoints > 0; ++p)
        for (int t = 0; t < model.nrOfTimePoints; ++t) {
            lo = std::min(lo, model.value(p, t));
            hi = std::max(hi, model.value(p, t));
        }
    in.axis = editorAxisRange(lo, hi, model.lockYRange, model.yRangeMin, model.yRangeMax);
    const QColor tc = rgb(displayProtocol.timeCourseColor);
    const bool haveConditions = !model.conditions.empty();
    for (int p = first; p <= last && model.nrOfTimePoints > 0; ++p) {
        QColor color = tc;
        if (!(useProtocol && haveConditions)) {
            if (haveConditions && model.names.size() == model.nrOfPredictors) {
                const int k = conditionIndexFromPredictorName(model, model.names[p]);
                if (k >= 0)
                    color = QColor(model.conditions[size_t(k)].red, model.conditions[size_t(k)].green,
                                   model.conditions[size_t(k)].blue);
            } else if (!haveConditions && p < 6) {
                color = kIndexColors[p];
            }
        }
        in.curves.push_back({&model.values[size_t(p) * size_t(model.nrOfTimePoints)], color});
    }
    if (!all && model.milliseconds())
        for (const EditorMsEvent& e : model.msEvents)
            if (e.predictor == c)
                in.bars.push_back(e);
    drawEditorPlot(renderArea->pixmap, in);
}

void GLMSingleStudyDlg::paintEvent(QPaintEvent* event)
{
    if (redrawPending || renderArea->pixmap.size() != renderArea->size()) {
        drawPlot();
        renderArea->update();
        redrawPending = false;
    }
    QDialog::paintEvent(event);
}

void GLMSingleStudyDlg::mouseMoveEvent(QMouseEvent* event)
{
    QDialog::mouseMoveEvent(event);
    if (model.nrOfTimePoints == 0 || ui->m_ConditionList->isHidden() || event->buttons() != Qt::NoButton ||
        !ui->m_UseProtocol->isChecked())
        return;
    QPoint pos;
    if (canvasPoint(renderArea, event, pos))
        selectConditionUnderX(ui->m_ConditionList, model.conditions, plotLayout(), pos.x(), model.timeResolution,
                              model.repetitionTime);
}

void GLMSingleStudyDlg::mousePressEvent(QMouseEvent* event)
{
    QDialog::mousePressEvent(event);
    const bool left = event->button() == Qt::LeftButton, right = event->button() == Qt::RightButton;
    if (model.nrOfTimePoints == 0 || !(left || right))
        return;
    QPoint pos;
    if (!canvasPoint(renderArea, event, pos) || refuseWithoutTR(this, model.milliseconds(), model.repetitionTime))
        return;
    const EditorPlotLayout l = plotLayout();
    const int c = currentPredictor();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (ui->m_UseProtocol->isChecked()) {
        const int k = conditionUnderTimePoint(model.conditions, timePointUnderX(l, pos.x()), model.timeResolution,
                                              model.repetitionTime);
        if (k >= 0) {
            fillCondition(k, right ? 1.0f : 0.0f, c, event->modifiers());
            if (right) {
                model.names[c] = model.conditions[size_t(k)].name;
                ui->m_PredictorName->setText(model.names[c]);
            }
            updatePlot();
            return;
        }
    }
    const std::array<int, 2> seg = segmentUnderX(l, pos.x(), ui->m_SegmentSize->value(), ui->m_SegmentOffset->value());
    editDesignSegment(model, c, seg[0], seg[1], right, shift);
    updatePlot();
}
