#include "glm/dialogs/correlation_test_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "document/functional_data_type.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/design_editor_options.h"
#include "glm/dialogs/editor_plot.h"
#include "glm/single_study_options.h"
#include "plots/render_area.h"
#include "ui_correlation_test_dlg.h"

#include <QGuiApplication>
#include <QMouseEvent>

namespace {

ReferenceOptionsHook& optionsHook()
{
    static ReferenceOptionsHook hook;
    return hook;
}

QColor rgb(const std::array<int, 3>& c)
{
    return QColor(c[0], c[1], c[2]);
}

}  // namespace

void CorrelationTestDlg::setOptionsHook(ReferenceOptionsHook hook)
{
    optionsHook() = std::move(hook);
}

bool CorrelationTestDlg::hasOptionsHook()
{
    return bool(optionsHook());
}

CorrelationTestDlg::CorrelationTestDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::CorrelationTestDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("CorrelationTestDlg"));
    renderArea = new RenderArea(this);
    renderArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    ui->TopRow->insertWidget(0, renderArea, 4);
    ui->m_ConditionList->hide();
    setMouseTracking(true);
    renderArea->setMouseTracking(true);
    ui->OptionsBtn->setEnabled(bool(optionsHook()));
    auto repaint = [this] { requestRedraw(); };
    connect(ui->GoBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->HRFBtn, &QPushButton::clicked, this, &CorrelationTestDlg::slotApplyHRF);
    connect(ui->RedrawBtn, &QPushButton::clicked, this, repaint);
    connect(ui->m_UseProtocol, &QCheckBox::clicked, this, repaint);
    connect(ui->m_SegmentSize, &QSpinBox::valueChanged, this, repaint);
    connect(ui->m_SegmentOffset, &QSpinBox::valueChanged, this, repaint);
    connect(ui->ClearBtn, &QPushButton::clicked, this, &CorrelationTestDlg::slotClearTimeCourse);
    connect(ui->OptionsBtn, &QPushButton::clicked, this, &CorrelationTestDlg::callOptionsDlg);
    connect(ui->ProtocolBtn, &QPushButton::clicked, this, &CorrelationTestDlg::clickedProtocol);
    connect(ui->LoadRTCBtn, &QPushButton::clicked, this, &CorrelationTestDlg::slotLoadRTC);
    connect(ui->SaveRTCBtn, &QPushButton::clicked, this, &CorrelationTestDlg::slotSaveRTC);
    ui->GoBtn->setFocus();
}

CorrelationTestDlg::~CorrelationTestDlg() = default;

void CorrelationTestDlg::initVars(CerebrixZnDoc* doc)
{
    editorDoc = doc;
    if (!doc)
        return;
    doc->designFileName = QStringLiteral("<untitled>");
    editorIntensityThreshold = doc->glmIntensityThreshold;
    ui->m_SegmentSize->setValue(doc->SegmentSize);
    ui->m_SegmentOffset->setValue(doc->SegmentOffset);
    model.twoGamma = doc->HRFValues;
    model.hemoDelta = doc->HemoDelta;
    model.hemoTau = doc->HemoTau;
    model.hemoDelay = doc->HemoDelay;
    initRun(doc->getNrOfVolumes(), doc->TR, *doc);
}

void CorrelationTestDlg::initRun(int nrOfTimePoints, float repetitionTime, const ProtocolState& protocol)
{
    const ReferenceEditorModel keep = model;
    model = newReferenceEditorModel(nrOfTimePoints, repetitionTime, protocol);
    model.twoGamma = keep.twoGamma;
    model.hemoDelta = keep.hemoDelta;
    model.hemoTau = keep.hemoTau;
    model.hemoDelay = keep.hemoDelay;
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
    QString file = feedbackSink().openFileName(this, QStringLiteral("Open File"), getCurrentDir(),
                                               QStringLiteral("Reference time course files (*.rtc)"));
    if (file.isEmpty())
        return;
    file = rtcSaveName(file);
    selectPath(file);
    QString why;
    if (!loadReferenceRTC(model, file, why))
        showWarningMessageBox(why, this);
    requestRedraw();
}

void CorrelationTestDlg::slotSaveRTC()
{
    QString file = feedbackSink().saveFileName(this, QStringLiteral("Open File"), getCurrentDir(),
                                               QStringLiteral("Reference time course files (*.rtc)"));
    if (file.isEmpty())
        return;
    file = rtcSaveName(file);
    selectPath(file);
    QString why;
    if (!saveReferenceRTC(model, file, why)) {
        showWarningMessageBox(why, this);
        return;
    }
    if (editorDoc)
        editorDoc->rtcFileName = file;
}

void CorrelationTestDlg::callOptionsDlg()
{
    if (!optionsHook())
        return;
    ReferenceOptionsValues v;
    v.hrf = model.hrf;
    v.twoGammaFields = twoGammaFields(model.twoGamma);
    v.hemoDelay = model.hemoDelay;
    v.hemoDelta = model.hemoDelta;
    v.hemoTau = model.hemoTau;
    v.repetitionTime = model.repetitionTime;
    v.intensityThreshold = editorIntensityThreshold;
    v.meshData = dataMode == FunctionalDataType::MTC;
    if (editorDoc) {
        v.maskFile = editorDoc->glmMaskFile;
        v.maskUsed = editorDoc->glmMaskUsed;
    }
    if (!optionsHook()(this, v))
        return;
    model.hrf = v.hrf;
    setTwoGammaFromFields(model.twoGamma, v.twoGammaFields);
    model.hemoDelay = v.hemoDelay;
    model.hemoDelta = v.hemoDelta;
    model.hemoTau = v.hemoTau;
    editorIntensityThreshold = v.intensityThreshold;
    if (editorDoc) {
        editorDoc->glmMaskFile = v.maskFile;
        editorDoc->glmMaskUsed = v.maskUsed;
        storeHRFSettings(*editorDoc, model.twoGamma, model.hemoDelay, model.hemoDelta, model.hemoTau);
    }
}

void CorrelationTestDlg::clickedProtocol()
{
    QListWidget* list = ui->m_ConditionList;
    if (list->isHidden()) {
        if (model.conditions.empty())
            return;
        fillConditionList(list, model.conditions);
        list->show();
        ui->ProtocolBtn->setText(QStringLiteral("Hide conds"));
        if (!listConnected) {
            connect(list, &QListWidget::itemPressed, this, &CorrelationTestDlg::slotConditionFromList);
            listConnected = true;
        }
    } else {
        list->hide();
        ui->ProtocolBtn->setText(QStringLiteral("Show conds"));
        requestRedraw();
    }
}

void CorrelationTestDlg::fillCondition(int c, float value, Qt::KeyboardModifiers modifiers)
{
    setReferenceConditionIntervals(model, c, askConditionValue(this, value, modifiers),
                                   modifiers & Qt::ShiftModifier);
}

void CorrelationTestDlg::slotConditionFromList(QListWidgetItem* item)
{
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    const int r = ui->m_ConditionList->row(item);
    if (r < 0 || !(buttons & (Qt::LeftButton | Qt::RightButton)))
        return;
    fillCondition(r, (buttons & Qt::RightButton) ? 1.0f : 0.0f, QGuiApplication::keyboardModifiers());
    requestRedraw();
}

EditorPlotLayout CorrelationTestDlg::plotLayout() const
{
    return editorPlotLayout(renderArea->width(), renderArea->height(), model.nrOfTimePoints, 520.0f, 140.0f);
}

void CorrelationTestDlg::drawPlot()
{
    if (renderArea->pixmap.size() != renderArea->size())
        renderArea->pixmap = QImage(renderArea->size(), QImage::Format_RGB32);
    if (renderArea->pixmap.isNull())
        return;
    EditorPlotInput in;
    in.nrOfTimePoints = model.nrOfTimePoints;
    in.timeResolution = model.timeResolution;
    in.repetitionTime = model.repetitionTime;
    in.conditions = &model.conditions;
    in.useProtocol = ui->m_UseProtocol->isChecked();
    in.segSize = ui->m_SegmentSize->value();
    in.segOffset = ui->m_SegmentOffset->value();
    in.timeCourseThick = displayProtocol.timeCourseThick;
    in.referenceFuncThick = displayProtocol.referenceFuncThick;
    in.referenceFuncColor = rgb(displayProtocol.referenceFuncColor);
    in.backgroundColor = rgb(displayProtocol.backgroundColor);
    in.textColor = rgb(displayProtocol.textColor);
    in.widthDivisor = 520.0f;
    in.heightDivisor = 140.0f;
    in.axis = referenceAxisRange(model.values);
    if (model.nrOfTimePoints > 0)
        in.curves.push_back({model.values.data(), rgb(displayProtocol.timeCourseColor)});
    if (model.milliseconds())
        in.bars = model.msEvents;
    drawEditorPlot(renderArea->pixmap, in);
}

void CorrelationTestDlg::requestRedraw()
{
    redrawPending = true;
    update();
}

void CorrelationTestDlg::paintEvent(QPaintEvent* event)
{
    // Drawn when something changed or the canvas was resized: redrawing on
    // every paint would repaint the canvas, and so this dialog, for ever.
    if (redrawPending || renderArea->pixmap.size() != renderArea->size()) {
        drawPlot();
        renderArea->update();
        redrawPending = false;
    }
    QDialog::paintEvent(event);
}

void CorrelationTestDlg::mouseMoveEvent(QMouseEvent* event)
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

void CorrelationTestDlg::mousePressEvent(QMouseEvent* event)
{
    QDialog::mousePressEvent(event);
    const bool left = event->button() == Qt::LeftButton, right = event->button() == Qt::RightButton;
    if (model.nrOfTimePoints == 0 || !(left || right))
        return;
    QPoint pos;
    if (!canvasPoint(renderArea, event, pos) || refuseWithoutTR(this, model.milliseconds(), model.repetitionTime))
        return;
    const EditorPlotLayout l = plotLayout();
    if (ui->m_UseProtocol->isChecked()) {
        const int k = conditionUnderTimePoint(model.conditions, timePointUnderX(l, pos.x()), model.timeResolution,
                                              model.repetitionTime);
        if (k >= 0) {
            fillCondition(k, right ? 1.0f : 0.0f, event->modifiers());
            requestRedraw();
            return;
        }
    }
    const std::array<int, 2> seg = segmentUnderX(l, pos.x(), ui->m_SegmentSize->value(), ui->m_SegmentOffset->value());
    editReferenceSegment(model, seg[0], seg[1], right, event->modifiers() & Qt::ShiftModifier);
    requestRedraw();
}
